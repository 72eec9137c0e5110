// The window's sides for the layout engine and the list run: the window as
// the page a command starts from (its boxes read once into a record source,
// the criteria rows, the record list's place, the report title and copies),
// and the list run's list layouts, read and evaluated by the engine. Each
// reads and writes the window only once it exists: asking must not build
// it.
#include "mainwindow/kinds.h"
#include "mainwindow/layoutsides.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "layout/datatext.h"
#include "layout/loader.h"
#include "layout/printtimerows.h"
#include "layout/recordsource.h"
#include "records/listrun.h"
#include "records/openlayout.h"
#include "state/wiring.h"
#include "uicommon/ButtonBox.h"

#include <QFileInfo>
#include <QTextEdit>

namespace mainwin {

namespace {

QObject *windowControl(const QString &name, int index)
{
    if (!exists())
        return nullptr;
    main &w = instance();
    return index < 0 ? w.ControlByName(name) : w.ControlByNameIndex(name, index);
}

QString textOf(const QString &name, int index)
{
    // A control of a page not made yet reads as it will show once made (the
    // text set on it meanwhile, else its table's): the label canvas reads
    // the shown record inside its paint, where no page is made.
    const main &w = instance();
    if (w.isHeldBack(name, index))
        return w.heldText(name, index);
    QObject *o = windowControl(name, index);
    if (auto *t = qobject_cast<QTextEdit *>(o))
        return t->toPlainText();
    return o ? o->property("text").toString() : QString();
}

class WindowRecordPage : public parselabels::RecordPage {
public:
    parselabels::RecordSource shownRecord() override { return mainwin::shownRecord(); }
    int shownPage() override { return exists() ? instance().TabPanel1()->value() : 0; }
    // A control's own flag: one on a page not shown still counts as set visible.
    bool criteriaCaptionShown(int row) override { return shown(caption(row)); }
    bool criteriaEntryShown(int row) override { return shown(entry(row)); }
    void fillCriteriaRow(int row, const QString &text, const QString &start, bool show) override
    {
        setText(caption(row), text);
        setText(entry(row), start);
        if (show) {
            showWidget(caption(row));
            showWidget(entry(row));
        }
    }
    // The list keeps its bottom edge above the page's buttons, whatever the
    // window's height: the height follows from the top.
    void placeRecordList(int top, int) override
    {
        if (exists())
            mainwin::placeRecordList(top);
    }
    void showChooseDataFile(bool show) override
    {
        if (!exists())
            return;
        if (QWidget *b = instance().Box4(29)) {
            b->setVisible(show);
            b->update();
        }
    }
    void showReportTitle(const QString &title) override { setText(windowControl(QStringLiteral("repTitleLbl"), -1), title); }
    void keepCopies(const QString &copies) override { setText(windowControl(QStringLiteral("repeatlabel"), -1), copies); }

private:
    // Criteria row r: its caption (startlabel) and entry (labstart).
    static QObject *caption(int row)
    {
        static const int captions[6] = {10, 11, 12, 9, 13, 14};
        return row >= 0 && row < 6 ? windowControl(QStringLiteral("startlabel"), captions[row]) : nullptr;
    }
    static QObject *entry(int row)
    {
        return windowControl(QStringLiteral("labstart"), parselabels::kCriteriaEntryFirst + row);
    }
    static void setText(QObject *o, const QString &text)
    {
        if (auto *t = qobject_cast<QTextEdit *>(o))
            t->setPlainText(text);
        else if (o)
            o->setProperty("text", text);
    }
    static bool shown(QObject *o)
    {
        auto *w = qobject_cast<QWidget *>(o);
        return w && !w->isHidden();
    }
    static void showWidget(QObject *o)
    {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            w->setVisible(true);
            w->update();
        }
    }
};

class WindowListLayouts : public listrun::LayoutEngine {
public:
    void loadtemplate(parselabels::OpenLayout &layout, const QString &path, bool bodyOnly) override
    {
        // The list run hands over the layout it lists: the record list's
        // own, or the editor's for "View As List".
        parselabels::RunState &run = layout.run;
        const bool editors = layout.editor != nullptr;
        label::Document &doc = layout.doc;
        // Read for the record list: without the records, which the list
        // reads in windows (on any page; a find reads its layout before the
        // record list page shows).
        parselabels::loadtemplate(layout, run, path, bodyOnly, true);
        // The record list's own layout takes its print-time fields as the
        // layout gives them; the editor's inspector fills the editor's.
        if (!editors)
            parselabels::fillPrintTimeFields(doc);
        // On the record list page the list layout's header is read too: its
        // record query and the criteria rows it names (none left over from
        // the listing before).
        const bool read = QFileInfo(doc.file.labellayoutname).isFile() && !doc.text().isEmpty();
        if (read && exists() && instance().TabPanel1()->value() == RecordListPanelValue) {
            hideListCriteria();
            parselabels::parselabellayout(layout, run, doc.headerLine());
        } else if (read && !editors) {
            // The record list's own layout, read before its page shows (a
            // find from another page), has its record query all the same:
            // no canvas of the editor's reads its header.
            parselabels::parselabellayout(layout, run, doc.headerLine());
        }
    }
    QString builddata(parselabels::OpenLayout &layout, My_RecordSet *record, const QString &dataText,
                      int column) override
    {
        return parselabels::builddata(layout, layout.run, record, dataText, nullptr, column, dataText, 0);
    }
    QString builddataCsv(parselabels::OpenLayout &layout, CSVRecordSet *record, const QString &dataText,
                         int column) override
    {
        return parselabels::builddata(layout, layout.run, nullptr, dataText, record, column, dataText, 0);
    }
};

} // namespace

parselabels::RecordSource shownRecord()
{
    // Asking must not build the window.
    if (!exists())
        return parselabels::RecordSource(0);
    // The highest numbers the codes reach in the window's sets, plus one (a
    // code naming a box the window does not have reads empty).
    constexpr int kEntries = 16, kItemFields = 40, kUserFields = 100;
    main &w = instance();
    parselabels::RecordSource source(w.TabPanel1()->value());
    source.set(QStringLiteral("search"), textOf(QStringLiteral("Search"), -1));
    source.set(QStringLiteral("copies"), textOf(QStringLiteral("repeatlabel"), -1));
    source.set(QStringLiteral("batch"), w.globquant);
    for (int i = 0; i < kEntries; ++i)
        source.set(QStringLiteral("entry%1").arg(i), textOf(QStringLiteral("labstart"), i));
    for (int i = 0; i < kItemFields; ++i)
        source.set(QStringLiteral("itemfield%1").arg(i), textOf(QStringLiteral("Itemfield"), i));
    for (int i = 0; i < kUserFields; ++i)
        source.set(QStringLiteral("userfield%1").arg(i), textOf(QStringLiteral("Userfield"), i));
    return source;
}

void placeRecordList(int top)
{
    main &w = instance();
    QWidget *list = w.ListBox1();
    if (!list)
        return;
    // The tops are the window's; the controls lie on the page, which
    // starts lower. Each keeps its own bottom edge, which follows the
    // window's height.
    QWidget *page = list->parentWidget();
    const int offset = page && page != w.content() ? page->mapTo(w.content(), QPoint(0, 0)).y() : 0;
    auto placeTop = [offset](QWidget *control, int y) {
        if (!control)
            return;
        y -= offset;
        control->setGeometry(control->x(), y, control->width(), qMax(0, control->geometry().bottom() + 1 - y));
    };
    placeTop(list, top);
    placeTop(w.ScrollBar4(), top + 1);
    placeTop(w.ScrollBack(), top);
}

void hideListCriteria()
{
    main &w = instance();
    for (int member : {10, 11, 12})
        if (QWidget *caption = w.startlabel(member))
            caption->setVisible(false);
    for (int member : {5, 6, 7})
        if (QWidget *entry = w.labstart(member))
            entry->setVisible(false);
    placeRecordList(132);
}

void linkLayoutSides()
{
    wiring::installStatic<WindowRecordPage>(parselabels::recordpage());
    wiring::installStatic<WindowListLayouts>(listrun::layoutengine());
}

} // namespace mainwin
