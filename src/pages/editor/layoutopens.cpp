#include "pages/editor/editorpage.h"
#include "pages/editor/layoutcommands.h"

#include "layout/labelmodel.h"
#include "layoutwin/layoutopens.h"
#include "layoutwin/librarywindows.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "uicommon/Canvas.h"
#include "uicommon/smallcontrols.h"

#include <QDir>
#include <QFileDialog>

namespace editorpage {

namespace {

namespace pl = parselabels;

mainwin::main *window() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

template <class C>
void setText(C *control, const QString &text)
{
    if (control)
        control->setText(text);
}

// The layout windows' opens on the label page: what they open becomes the
// page's layout through the layout choice, whichever layout they were
// handed (the page's own).
class LabelPageOpens final : public layoutwin::LayoutOpens {
public:
    // The library's Open: the layout of the group it was listed in.
    void openLayout(pl::OpenLayout &, const QString &name) override { app::runLayoutChoice(34, name); }
    void showLayoutCaption(const QString &caption) override
    {
        if (mainwin::main *w = window())
            setText(w->StaticText22(), caption);
    }
    void currentLayoutDeleted() override
    {
        // The deleted layout is no longer the open one anywhere: its lines,
        // its model and its name go, so the label page shows no layout and
        // nothing prints or saves it again.
        pl::OpenLayout &layout = pageLayout();
        label::Document &doc = layout.doc;
        LabelManager::setCurrentLabelLayout(doc, nullptr);
        doc.clear();
        pl::EditorState &ed = *layout.editor;
        ed.editmode = false;
        ed.changes = false;
        ed.cfield = ed.cfield2 = ed.selection = ed.selecteditem = -1;
        if (mainwin::main *w = window()) {
            setText(w->StaticText22(), QString());
            if (navInfoBar *bar = w->RoundRectangle13()) {
                bar->title = QStringLiteral("Print Mode - ");
                bar->update();
            }
            if (Canvas *canvas = w->canvas6())
                canvas->update();
        }
    }
    QString chooseExportFolder() override
    {
        // From the user's home folder, as the import's windows start.
        QFileDialog chooser(window(), QStringLiteral("Export Label Layout"), QDir::homePath());
        chooser.setFileMode(QFileDialog::Directory);
        chooser.setOption(QFileDialog::ShowDirsOnly);
        chooser.setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
        chooser.setLabelText(QFileDialog::LookIn, QStringLiteral("Please select a location to export to"));
        return chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty() ? chooser.selectedFiles().first()
                                                                                         : QString();
    }

    // A layout just written: chosen, then edit mode.
    void openInEditMode(pl::OpenLayout &, const QString &name) override
    {
        app::runEditLayouts(34, name);
        app::runEditLayouts(30, QStringLiteral("Edit Layout"));
    }
    // Edit mode reads its caption from the name holder when it starts.
    void openCaptionedInEditMode(pl::OpenLayout &, const QString &name, const QString &caption) override
    {
        app::runEditLayouts(34, name);
        if (mainwin::main *w = window())
            setText(w->StaticText22(), caption);
        app::runEditLayouts(30, QStringLiteral("Edit Layout"));
    }
};

class PageLibraryEditor final : public pl::LibraryEditor {
public:
    pl::OpenLayout &layout() override { return pageLayout(); }
    layoutwin::LayoutOpens &opens() override { return pageOpens(); }
};

} // namespace

layoutwin::LayoutOpens &pageOpens()
{
    static LabelPageOpens opens;
    return opens;
}

pl::LibraryEditor &libraryEditor()
{
    static PageLibraryEditor editor;
    return editor;
}

} // namespace editorpage
