#pragma once
// The windows the layout engine reaches (layout/layoutlinks.h), answered by
// functions a test sets; an empty function answers as no window does. The
// file dialogs and library lists are installed for the object's life; the
// main window's controls only from installControls() on, since without them
// a data text that names a control fails.
#include "layout/layoutlinks.h"

#include <functional>
#include <optional>

namespace testutil {

class EngineWindows : public parselabels::WindowControls,
                      public parselabels::LayoutFileDialogs,
                      public parselabels::LayoutListWindows {
public:
    EngineWindows() : m_dialogs(parselabels::layoutfiledialogs(), this), m_lists(parselabels::layoutlistwindows(), this) {}
    void installControls() { m_controls.emplace(parselabels::windowcontrols(), this); }

    std::function<int()> page;
    std::function<QString(const QString &name, int index)> text;
    std::function<void(const QString &name, int index, const QString &text)> setText;
    std::function<bool(const QString &name, int index)> shown;
    std::function<void(const QString &name, int index, bool shown)> show;
    std::function<void(int top, int height)> place;
    std::function<QString()> layoutFile;
    std::function<QString()> layoutFolder;
    std::function<void(bool hide)> listChanged;
    std::function<void()> groupsChanged;

    int currentPage() override { return page ? page() : 0; }
    QString controlText(const QString &name, int index) override { return text ? text(name, index) : QString(); }
    void setControlText(const QString &name, int index, const QString &t) override
    {
        if (setText)
            setText(name, index, t);
    }
    bool controlShown(const QString &name, int index) override { return shown && shown(name, index); }
    void showControl(const QString &name, int index, bool s) override
    {
        if (show)
            show(name, index, s);
    }
    void placeRecordList(int top, int height) override
    {
        if (place)
            place(top, height);
    }
    QString chooseLayoutFile() override { return layoutFile ? layoutFile() : QString(); }
    QString chooseLayoutFolder() override { return layoutFolder ? layoutFolder() : QString(); }
    void layoutListChanged(bool hide) override
    {
        if (listChanged)
            listChanged(hide);
    }
    void importGroupsChanged() override
    {
        if (groupsChanged)
            groupsChanged();
    }

private:
    wiring::Installing<parselabels::LayoutFileDialogs> m_dialogs;
    wiring::Installing<parselabels::LayoutListWindows> m_lists;
    std::optional<wiring::Installing<parselabels::WindowControls>> m_controls;
};

} // namespace testutil
