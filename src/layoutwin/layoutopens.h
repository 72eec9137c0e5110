#pragma once
// How a layout chosen or made in the layout windows opens. The windows act
// for the label editor whose layout they are handed; whoever opens them
// (the label editor's page, a test) hands them its opens with it, and each
// window hands them on to the windows it opens in turn (the library to its
// new-layout wizard, duplicate and password prompts; the password prompt to
// the layout settings form).
#include <QString>

namespace parselabels {
struct OpenLayout;
}

namespace layoutwin {

// Opening the layout chosen in the library (its Open, a duplicate) and what
// the library's other commands show of it.
class LibraryOpen {
public:
    virtual ~LibraryOpen() = default;
    virtual void openLayout(parselabels::OpenLayout &layout, const QString &name) = 0;
    // The editor's layout caption (a duplicate names itself there).
    virtual void showLayoutCaption(const QString &caption) = 0;
    // The current layout was deleted from the library: the editor shows
    // none.
    virtual void currentLayoutDeleted() = 0;
    // The folder chooser of the export; empty when cancelled.
    virtual QString chooseExportFolder() = 0;
};

// Opening a layout just written (the new-layout wizard's Create, the
// layout settings' OK, the step-by-step creator's Create) for the label
// editor whose layout the window was handed, in edit mode.
class NewLayoutOpen {
public:
    virtual ~NewLayoutOpen() = default;
    virtual void openInEditMode(parselabels::OpenLayout &layout, const QString &name) = 0;
    // The same, the editor's caption given: the step-by-step creator names
    // its layout by the name alone, or by the group, " > " and the name,
    // where the layout choice would always put the group first.
    virtual void openCaptionedInEditMode(parselabels::OpenLayout &layout, const QString &name, const QString &caption)
    {
        (void)caption;
        openInEditMode(layout, name);
    }
};

// Both, as the windows are handed them.
class LayoutOpens : public LibraryOpen, public NewLayoutOpen {};

// The windows' own opens, for a layout that shows on no editor's page
// (the windows opened alone, as their tests open them): the chosen layout
// made current in the layout handed, nothing selected; no caption to show
// and no folder chooser; a new layout read into the layout handed.
class InPlaceOpens : public LayoutOpens {
public:
    void openLayout(parselabels::OpenLayout &layout, const QString &name) override;
    void showLayoutCaption(const QString &) override {}
    void currentLayoutDeleted() override {}
    QString chooseExportFolder() override { return {}; }
    void openInEditMode(parselabels::OpenLayout &layout, const QString &name) override;
};
// One shared instance of those (it keeps nothing).
LayoutOpens &inPlaceOpens();

} // namespace layoutwin
