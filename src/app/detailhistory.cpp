// The item page's tabs, history menu, date range and history list
// (ListBox2), and the current-item lists of the user, location and booking
// pages (ListBox4, ListBox3, ListBox9): their row colours and the
// double-click that opens the record a row names.
//
// What a list holds is read back from the detail panel's page and the
// history heading (historytag), as the lists are filled by the record
// layer's history routines.
#include "app/detailpages.h"
#include "app/controlsteps.h"

#include "uicommon/drawutils.h"
#include "state/runstate.h"
#include "layout/datatext.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "state/wordforms.h"
#include "startpages/itemtabs.h"
#include "records/lookuputil.h"
#include "records/useritems.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

#include <QItemSelectionModel>
#include <QPainter>

namespace app {

namespace {

mainwin::main &win() { return mainwin::instance(); }

// These words also serve as keys: the heading doitemslayer writes from Location() is later
// compared with a fresh Location(), so both sides must be built the same way. A word "room" gives
// "Room History" each time.
QString Item() { return wordforms::titleCase(init::data1title); }
QString User() { return wordforms::titleCase(init::data2title); }
QString Location() { return wordforms::titleCase(init::data3title); }

// The id is what the first item box shows at the moment of the call, so a list is asked for the
// item on the page. Without the box the id is empty.
QString itemId()
{
    LimitedField *box = win().Itemfield(0);
    return box ? box->text() : QString();
}

// The heading is more than a caption: rerunList and historyDoubleClick tell from its text which
// list is loaded. A missing label reads as empty text, which matches none of the lists.
QString heading()
{
    kinds::Label *tag = win().historytag();
    return tag ? tag->text() : QString();
}

void setHeading(const QString &text)
{
    if (kinds::Label *tag = win().historytag())
        tag->setText(text);
}

void setPanel(int value)
{
    if (kinds::PagePanel *panel = win().DetailPanel())
        panel->setValue(value);
}

int panelValue()
{
    kinds::PagePanel *panel = win().DetailPanel();
    return panel ? panel->value() : -1;
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Runs the list the history heading names again (the date range applies).
void rerunList()
{
    // The text is compared exactly, case included, so these names must stay the same as those
    // doitemslayer sets. The id is read afresh, and a heading that names none of the four lists
    // loads nothing.
    const QString tag = heading();
    const QString id = itemId();
    if (tag == QLatin1String("Booking History"))
        databaseentry::getitemhistory(id, QStringLiteral("seconds"));
    else if (tag == Location() + QLatin1String(" History"))
        databaseentry::getlocationhistory(id);
    else if (tag == QLatin1String("Component List"))
        databaseentry::getcomponentlist(id);
    else if (tag == QLatin1String("Reservation List"))
        databaseentry::getreservationlist(id, 0);
}

bool rowSelected(const kinds::Listbox *list, int row)
{
    return list->selectionModel() && list->selectionModel()->isRowSelected(row, QModelIndex());
}

QSize cellSize(const kinds::Listbox *list, const mainwin::ControlEvent &e)
{
    return {list->columnWidth(e.x), list->rowHeight(e.code)};
}

// The selected row's column 2, or nothing (no selection, a blank cell).
std::optional<std::pair<int, QString>> chosenRow(const kinds::Listbox *list)
{
    const int row = list ? list->listIndex() : -1;
    // The index is checked against the count as well, so an index past the last row counts as no
    // selection.
    if (row < 0 || row >= list->ListCount())
        return std::nullopt;
    // Blanks are trimmed only for the test; the id goes on exactly as the cell holds it.
    const QString id = list->Cell(row, 2);
    if (id.trimmed().isEmpty())
        return std::nullopt;
    return std::make_pair(row, id);
}

// Commits the record shown and shows the record of that id on its page.
void openRecord(const QString &id, const QString &table, int row, int page, const QString &title)
{
    mainwin::main &w = win();
    // The commit works on the record still shown, so it has to come before the three current
    // values are cleared and dbitemgoto loads another one.
    datastore::updateornot();
    w.currentitem = w.currentperson = w.currentlocation = 0;
    datastore::dbitemgoto(id, table, row);
    if (kinds::PagePanel *pages = w.TabPanel1())
        pages->setValue(page);
    if (w.Toplabel())
        w.Toplabel()->setText(title);
}

// The current-item lists' double-click: the item of the row on the item page.
void openItemOfRow(kinds::Listbox *list)
{
    try {
        if (const auto chosen = chosenRow(list))
            openRecord(chosen->second, QStringLiteral("items"), chosen->first, 4, Item() + QStringLiteral(" Details"));
    } catch (...) {
        // A list changed underneath or a load that failed: the page stays.
        ui::tellCaught("open record");
    }
}

void historyDoubleClick()
{
    kinds::Listbox *list = win().ListBox2();
    const auto chosen = chosenRow(list);
    if (!chosen)
        return;
    const auto [row, id] = *chosen;
    const QString tag = heading();
    // Column 2 holds an id of a different table depending on the heading: locations, users or
    // items. The location case also asks for panel 0, because codes 0 and 2 of doitemslayer change
    // the panel and leave the old heading in place.
    if (panelValue() == 0 && tag == Location() + QLatin1String(" History")) {
        openRecord(id, QStringLiteral("locations"), row, 7, Location() + QStringLiteral(" Details"));
        MainMod::getlocitems(id);
    } else if (tag == QLatin1String("Booking History") || tag == QLatin1String("Reservation List")) {
        openRecord(id, QStringLiteral("users"), row, 5, User() + QStringLiteral(" Details"));
    } else if (tag == QLatin1String("Component List")) {
        openRecord(id, QStringLiteral("items"), row, 4, Item() + QStringLiteral(" Details"));
    } else {
        ui::msgbox(tag);
    }
}

void stripes(mainwin::ControlEvent &e)
{
    auto *list = qobject_cast<kinds::Listbox *>(e.control);
    // The row itself is not checked against the count, so a row painted below the last one is
    // striped too, while a list with no rows gets no stripes.
    if (list && e.g && list->ListCount() > 0)
        init::drawcellline(*e.g, cellSize(list, e), e.code, rowSelected(list, e.code));
    e.result = false;
}

// The user and location lists: a row due back before today in red.
void overdueText(mainwin::ControlEvent &e, bool followsBookingMode)
{
    e.result = false;
    auto *list = qobject_cast<kinds::Listbox *>(e.control);
    if (!list || !e.g || e.code < 0 || e.code >= list->ListCount())
        return;
    if (followsBookingMode) {
        // The preference is read again for each cell, so a changed mode shows at the next repaint.
        // In modes 6 and 13 the list keeps its normal text colour.
        const int mode = lookuputil::prefInt(QStringLiteral("bookingmode"));
        if (mode == 6 || mode == 13)
            return;
    }
    if (MainMod::isoverdue(list->Cell(e.code, 4)))
        e.g->setPen(QColor(255, 0, 0));
}

// The booking page's list: an overdue row (tag "O") tinted pink, red when
// selected; the others striped.
void bookingRow(mainwin::ControlEvent &e)
{
    auto *list = qobject_cast<kinds::Listbox *>(e.control);
    e.result = true;
    if (!list || !e.g || list->ListCount() < 1)
        return;
    const QSize cell = cellSize(list, e);
    if (e.code < list->ListCount() && list->RowTag(e.code).toString() == QLatin1String("O")) {
        // Opacity and pen are put back by the restore below, so they do not carry over into what
        // is painted next with this painter.
        e.g->save();
        e.g->fillRect(QRect(QPoint(0, 0), cell),
                      rowSelected(list, e.code) ? QColor(255, 116, 120) : QColor(255, 203, 211));
        e.g->setOpacity(uicommon::opacityFor(90));
        e.g->setPen(QColor(0, 0, 0));
        // The edge lines copy those of drawcellline, so tinted and striped rows keep the same
        // column borders: in a cell 80 wide the black line is at x 79 and the white one at x 0.
        e.g->drawLine(cell.width() - 1, 0, cell.width() - 1, cell.height());
        e.g->setOpacity(uicommon::opacityFor(70));
        e.g->setPen(QColor(255, 255, 255));
        e.g->drawLine(0, 0, 0, cell.height());
        e.g->restore();
    } else {
        init::drawcellline(*e.g, cell, e.code, rowSelected(list, e.code));
    }
}

bool captionEditingItems()
{
    return controls::shown(win().itemlabels());
}

void openMenu(int choice, const QStringList &rows)
{
    mainwin::main &w = win();
    popmenu *menu = w.NavMenu();
    if (!menu)
        return;
    // Both caption menus share the one NavMenu, so the choice number is what tells them apart, and
    // it is set before the menu opens. The old rows are removed first, or they would be listed
    // along with the new ones.
    w.navlistchoice = choice;
    menu->DeleteAllRows();
    for (const QString &row : rows)
        menu->Addrow(row);
    menu->open(&w);
}

} // namespace

void showDepreciation()
{
    mainwin::main &w = win();
    const auto box = [&w](int n) {
        LimitedField *f = w.Itemfield(n);
        return f ? f->text() : QString();
    };
    // The boxes as typed, not the stored record: the page shows what the
    // values being edited give.
    const QString text = parselabels::depreciationTable(box(32), box(33), box(34));
    if (kinds::Label *values = w.depvalues())
        values->setText(text);
}

// For codes 11 to 14 the heading is set before the list is loaded, since later reloads and
// double-clicks go by it. Code 12, for example, writes the location heading, shows panel 0 and
// loads the location history. A code without a case changes nothing.
void doitemslayer(int code)
{
    if (init::tagora == 1)
        return;
    mainwin::main &w = win();
    switch (code) {
    case 0:
        setPanel(1);
        databaseentry::getitemusers(itemId());
        if (Canvas *well = w.Canvas8())
            well->update();
        break;
    case 2:
        setPanel(2);
        showDepreciation();
        break;
    case 11:
        setHeading(QStringLiteral("Booking History"));
        setPanel(0);
        databaseentry::getitemhistory(itemId(), QStringLiteral("seconds"));
        break;
    case 12:
        setHeading(Location() + QStringLiteral(" History"));
        setPanel(0);
        databaseentry::getlocationhistory(itemId());
        break;
    case 13:
        setHeading(QStringLiteral("Component List"));
        setPanel(0);
        databaseentry::getcomponentlist(itemId());
        break;
    case 14:
        setHeading(QStringLiteral("Reservation List"));
        setPanel(0);
        databaseentry::getreservationlist(itemId(), 0);
        break;
    default:
        break;
    }
}

void installHistoryLists(mainwin::main &w)
{
    using mainwin::ControlEvent;
    // Boxes 1 and 5 open their menu on the press and answer false. The others answer true, and 0,
    // 2 and 3 do their work on the release.
    w.setHandler(QStringLiteral("Box5_MouseDown"), [](ControlEvent &e) {
        if (e.index == 1) {
            const QString item = Item();
            openMenu(41, {item + QStringLiteral(" Booking History"), item + QStringLiteral(" Location History"),
                          item + QStringLiteral(" Component List"), item + QStringLiteral(" Reservation List")});
            e.result = false;
        } else if (e.index == 5) {
            const QString user = User();
            openMenu(42, {user + QStringLiteral(" Booking History"), user + QStringLiteral(" Current"),
                          user + QStringLiteral(" Reservations")});
            e.result = false;
        } else {
            e.result = true;
        }
    });
    w.setHandler(QStringLiteral("Box5_MouseUp"), [](ControlEvent &e) {
        // While the item captions are being edited, a click on a tab must not change the panel or
        // reload a list.
        if (captionEditingItems())
            return;
        if (e.index == 0)
            doitemslayer(0);
        else if (e.index == 2)
            doitemslayer(2);
        else if (e.index == 3)
            doitemslayer(11);
    });
    // Return in the start box runs the list only when the end box holds something; otherwise the
    // key is answered false and nothing is loaded. Tab moves the focus by hand and still answers
    // false.
    w.setHandler(QStringLiteral("datesearchstart_KeyDown"), [](ControlEvent &e) {
        mainwin::main &m = win();
        e.result = false;
        if (e.text == QString(QChar(uicommon::key::Return))) {
            if (m.datesearchend() && !m.datesearchend()->text().trimmed().isEmpty()) {
                rerunList();
                e.result = true;
            }
        } else if (e.text == QString(QChar(uicommon::key::Tab))) {
            if (m.datesearchend())
                m.datesearchend()->setFocus(Qt::TabFocusReason);
        }
    });
    w.setHandler(QStringLiteral("datesearchend_KeyDown"), [](ControlEvent &e) {
        // The end box does not ask for a start date: Return here reloads in either case.
        e.result = e.text == QString(QChar(uicommon::key::Return));
        if (e.result)
            rerunList();
    });
    w.setHandler(QStringLiteral("ListBox2_HeaderPressed"), [](ControlEvent &e) {
        // Only code 0 reloads what the panel shows: panel 2 the depreciation, 1 the holders, 0 the
        // list the heading names.
        if (e.code != 0) {
            e.result = false;
            return;
        }
        e.result = true;
        switch (panelValue()) {
        case 2:
            showDepreciation();
            break;
        case 1:
            databaseentry::getitemusers(itemId());
            if (Canvas *well = win().Canvas8())
                well->update();
            break;
        case 0:
            rerunList();
            break;
        default:
            break;
        }
    });
    w.setHandler(QStringLiteral("ListBox2_CellBackgroundPaint"), stripes);
    w.setHandler(QStringLiteral("ListBox2_DoubleClick"), [](ControlEvent &) {
        try {
            historyDoubleClick();
        } catch (...) {
            // A load that failed: the page stays as far as it got.
            ui::tellCaught("history");
        }
    });

    w.setHandler(QStringLiteral("ListBox4_CellBackgroundPaint"), stripes);
    w.setHandler(QStringLiteral("ListBox3_CellBackgroundPaint"), stripes);
    w.setHandler(QStringLiteral("ListBox9_CellBackgroundPaint"), bookingRow);
    // In booking mode 6 an overdue row stays uncoloured in ListBox4 but is still red in ListBox3,
    // which ignores the mode.
    w.setHandler(QStringLiteral("ListBox4_CellTextPaint"), [](ControlEvent &e) { overdueText(e, true); });
    w.setHandler(QStringLiteral("ListBox3_CellTextPaint"), [](ControlEvent &e) { overdueText(e, false); });
    w.setHandler(QStringLiteral("ListBox9_CellTextPaint"), [](ControlEvent &e) { e.result = false; });
    for (const char *name : {"ListBox4", "ListBox3", "ListBox9"})
        w.setHandler(QString::fromLatin1(name) + QStringLiteral("_DoubleClick"),
                     [](ControlEvent &e) { openItemOfRow(qobject_cast<kinds::Listbox *>(e.control)); });
}

} // namespace app
