#pragma once
// The windows the layout engine reaches (layout/layoutlinks.h) and the page
// a command starts from (layout/recordsource.h), answered by functions a
// test sets over the main window's controls by name; an empty function
// answers as no window does. The library lists are handed by the test to
// the changes of the templates index it makes; the page is installed only
// from installControls() on, since without it a data text that names a box
// of the page fails.
#include "layout/layoutlinks.h"
#include "layout/recordsource.h"

#include <cstring>
#include <functional>
#include <optional>

namespace testutil {

class EngineWindows : public parselabels::RecordPage,
                      public parselabels::LayoutListWindows {
public:
    void installControls() { m_controls.emplace(parselabels::recordpage(), this); }

    std::function<int()> page;
    std::function<QString(const QString &name, int index)> text;
    std::function<void(const QString &name, int index, const QString &text)> setText;
    std::function<bool(const QString &name, int index)> shown;
    std::function<void(const QString &name, int index, bool shown)> show;
    std::function<void(int top, int height)> place;
    std::function<void(bool hide)> listChanged;
    std::function<void()> groupsChanged;

    // The page's record source answers each code from the control it names.
    parselabels::RecordSource shownRecord() override
    {
        return parselabels::RecordSource(page ? page() : 0, [this](const QString &code) -> QString {
            if (!text)
                return {};
            const QString c = code.toLower();
            if (c == QLatin1String("search"))
                return text(QStringLiteral("Search"), -1);
            if (c == QLatin1String("copies"))
                return text(QStringLiteral("repeatlabel"), -1);
            for (const auto &[prefix, name] : {std::pair{"entry", "labstart"}, std::pair{"itemfield", "Itemfield"},
                                               std::pair{"userfield", "Userfield"}})
                if (c.startsWith(QLatin1String(prefix)))
                    return text(QString::fromLatin1(name), c.mid(qsizetype(strlen(prefix))).toInt());
            return {};
        });
    }
    bool criteriaCaptionShown(int row) override { return shown && shown(QStringLiteral("startlabel"), caption(row)); }
    bool criteriaEntryShown(int row) override
    {
        return shown && shown(QStringLiteral("labstart"), parselabels::kCriteriaEntryFirst + row);
    }
    void fillCriteriaRow(int row, const QString &c, const QString &e, bool visible) override
    {
        const int entry = parselabels::kCriteriaEntryFirst + row;
        if (setText) {
            setText(QStringLiteral("startlabel"), caption(row), c);
            setText(QStringLiteral("labstart"), entry, e);
        }
        if (visible && show) {
            show(QStringLiteral("startlabel"), caption(row), true);
            show(QStringLiteral("labstart"), entry, true);
        }
    }
    void placeRecordList(int top, int height) override
    {
        if (place)
            place(top, height);
    }
    void showChooseDataFile(bool visible) override
    {
        if (show)
            show(QStringLiteral("Box4"), 29, visible);
    }
    void showReportTitle(const QString &title) override
    {
        if (setText)
            setText(QStringLiteral("repTitleLbl"), -1, title);
    }
    void keepCopies(const QString &copies) override
    {
        if (setText)
            setText(QStringLiteral("repeatlabel"), -1, copies);
    }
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
    void indexChanged() override {}

private:
    // The main window's criteria captions (startlabel) by row.
    static int caption(int row)
    {
        static const int captions[6] = {10, 11, 12, 9, 13, 14};
        return row >= 0 && row < 6 ? captions[row] : -1;
    }
    std::optional<wiring::Installing<parselabels::RecordPage>> m_controls;
};

} // namespace testutil
