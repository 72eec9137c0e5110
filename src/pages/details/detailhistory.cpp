// The item page's tabs, history menu, date range and history list
// (ListBox2), and the current-item lists of the user, location and booking
// pages (ListBox4, ListBox3, ListBox9): their row colours and the
// double-click that opens the record a row names.
//
// What a list holds is read back from the detail panel's page and the
// history heading (historytag), as the lists are filled by the record
// layer's history routines.
#include "pages/details/detailpages.h"
#include "pages/details/steps.h"

#include "uicommon/drawutils.h"
#include "state/runstate.h"
#include "layout/datatext.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "records/commit.h"
#include "records/bookingmode.h"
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

#include <QFontMetrics>
#include <QTextDocument>
#include <QItemSelectionModel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace details {

namespace {

mainwin::main &win() { return mainwin::instance(); }

QString Item() { return wordforms::titleCase(init::data1title); }
QString User() { return wordforms::titleCase(init::data2title); }
QString Location() { return wordforms::titleCase(init::data3title); }

QString itemId()
{
    LimitedField *box = win().Itemfield(0);
    return box ? box->text() : QString();
}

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

// What the item page's detail panel shows, by its page.
enum class DetailView : int { History = 0, Holders = 1, Depreciation = 2 };

void setPanel(DetailView view)
{
    if (kinds::PagePanel *panel = win().DetailPanel())
        panel->setValue(int(view));
}

// The panel's page; -1 without the panel.
int panelValue()
{
    kinds::PagePanel *panel = win().DetailPanel();
    return panel ? panel->value() : -1;
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The item list (ListBox2) stays in view whatever the panel shows: what it
// was last filled with, the holders or the list the heading names, and for
// which item, so that an item opened on the depreciation shows its own.
struct Listed {
    bool holders = false;
    QString item;
};
Listed &listed()
{
    static Listed l;
    return l;
}

void listHolders(const QString &id)
{
    listed() = {true, id};
    databaseentry::getitemusers(id);
}

// Runs the list the history heading names again (the date range applies).
void rerunList()
{
    const QString tag = heading();
    const QString id = itemId();
    listed() = {false, id};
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

QSize cellSize(const kinds::Listbox *list, int row, int column)
{
    return {list->columnWidth(column), list->rowHeight(row)};
}

// The selected row's column 2, or nothing (no selection, a blank cell).
std::optional<std::pair<int, QString>> chosenRow(const kinds::Listbox *list)
{
    const int row = list ? list->listIndex() : -1;
    if (row < 0 || row >= list->ListCount())
        return std::nullopt;
    const QString id = list->Cell(row, 2);
    if (id.trimmed().isEmpty())
        return std::nullopt;
    return std::make_pair(row, id);
}

// Commits the record shown and shows the record of that id on its page.
void openRecord(const QString &id, const QString &table, int row, int page, const QString &title)
{
    mainwin::main &w = win();
    // A record the database refused stays shown with its edits. A row whose
    // record has gone since (a user deleted, the history kept) opens nothing:
    // the page would show the record it showed before under this one's title.
    if (!datastore::updateorleave() || !datastore::recordOnFile(id, table))
        return;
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
    // The holders' rows name users, whatever list the history heading still
    // names from before (and also beside the depreciation, where the list
    // keeps them): read by the heading, a holder opened the item or the
    // location of the user's id, or only a box with the heading's text.
    const bool holders = panelValue() == int(DetailView::Holders) ||
        (panelValue() == int(DetailView::Depreciation) && listed().holders);
    if (holders) {
        openRecord(id, QStringLiteral("users"), row, 5, User() + QStringLiteral(" Details"));
    } else if (panelValue() == int(DetailView::History) && tag == Location() + QLatin1String(" History")) {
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

// The lists' cells: g the cell's painter, the row and the column. A cell
// handler answers whether it drew the cell itself; a cell another receiver
// has drawn already stays drawn.
using CellPaint = bool (*)(kinds::Listbox *list, QPainter *g, int row, int column);

bool stripes(kinds::Listbox *list, QPainter *g, int row, int column)
{
    if (g && list->ListCount() > 0)
        init::drawcellline(*g, cellSize(list, row, column), row, rowSelected(list, row));
    return false;
}

// The location page's list: a loan past due in red, for the items on loan
// only (the list tags their rows "OUT"): an item brought back keeps the day
// of its return in its due box. Its hidden last column holds the loan's due
// moment, so a loan hired by the hour turns red once its hour has passed,
// and one imported with a dotted date once its moment has.
bool overdueOnLoan(kinds::Listbox *list, QPainter *g, int row, int)
{
    if (!g || row < 0 || row >= list->ListCount() || list->RowTag(row).toString() != QLatin1String("OUT"))
        return false;
    if (MainMod::isoverdue(list->Cell(row, 4), list->Cell(row, 5)))
        g->setPen(QColor(255, 0, 0));
    return false;
}

// The user page's list: an overdue loan in red, except in the location
// managers' modes, whose loans have no due date that counts. Its current items come tagged "O" when
// overdue, as the booking page's list has them: the due box holds only the
// loan's day, so the day alone left a drill hired until 11 am black all
// afternoon. The history and the reservations tag no row overdue.
bool overdueUnlessLocations(kinds::Listbox *list, QPainter *g, int row, int)
{
    using datastore::BookingMode;
    const auto mode = BookingMode(lookuputil::prefInt(QStringLiteral("bookingmode")));
    if (mode == BookingMode::LocationManager || mode == BookingMode::BatchLocationManager)
        return false;
    if (g && row >= 0 && row < list->ListCount() && list->RowTag(row).toString() == QLatin1String("O"))
        g->setPen(QColor(255, 0, 0));
    return false;
}

// The booking page's list: an overdue row (tag "O") tinted pink, red when
// selected; the others striped. The list draws no background of its own.
bool bookingRow(kinds::Listbox *list, QPainter *painter, int row, int column)
{
    if (!painter || list->ListCount() < 1)
        return true;
    QPainter &g = *painter;
    const QSize cell = cellSize(list, row, column);
    if (row < list->ListCount() && list->RowTag(row).toString() == QLatin1String("O")) {
        g.save();
        g.fillRect(QRect(QPoint(0, 0), cell), rowSelected(list, row) ? QColor(255, 116, 120) : QColor(255, 203, 211));
        g.setOpacity(uicommon::opacityFor(90));
        g.setPen(QColor(0, 0, 0));
        g.drawLine(cell.width() - 1, 0, cell.width() - 1, cell.height());
        g.setOpacity(uicommon::opacityFor(70));
        g.setPen(QColor(255, 255, 255));
        g.drawLine(0, 0, 0, cell.height());
        g.restore();
    } else {
        init::drawcellline(g, cell, row, rowSelected(list, row));
    }
    return true;
}

// Connects a list's cell signal to its handler.
template <class Signal>
void paintCells(QObject *page, kinds::Listbox *list, Signal signal, CellPaint paint)
{
    QObject::connect(list, signal, page, [list, paint](QPainter *g, int row, int column, bool *handled) {
        const bool drawn = paint(list, g, row, column);
        if (handled)
            *handled = *handled || drawn;
    });
}

bool captionEditingItems()
{
    return shown(win().itemlabels());
}

void openMenu(int choice, const QStringList &rows)
{
    mainwin::main &w = win();
    popmenu *menu = w.NavMenu();
    if (!menu)
        return;
    w.navlistchoice = choice;
    menu->DeleteAllRows();
    for (const QString &row : rows)
        menu->Addrow(row);
    menu->open(&w);
}

} // namespace

namespace {

// The depreciation label is drawn for a few years' lines; a longer schedule
// (ten years at 10 %) ran past its foot, and the current value, its last
// line, was never seen. The label keeps its drawn size when the lines fit,
// else takes the height they need down to the foot of its page; lines that
// still do not fit go on in columns across the page, drawn a little smaller
// (down to three quarters) when the columns are wider than the page.
QSizeF laidOut(const QFont &font, const QString &shown, bool rich)
{
    // As the label lays its text out: no margin around it.
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setDocumentMargin(0);
    if (rich)
        doc.setHtml(shown);
    else
        doc.setPlainText(shown);
    return QSizeF(doc.idealWidth(), doc.size().height());
}

void fitDepreciation(kinds::Label &label, const QString &text)
{
    QVariant drawn = label.property("hxDrawnGeometry");
    if (!drawn.isValid()) {
        drawn = label.geometry();
        label.setProperty("hxDrawnGeometry", drawn);
    }
    const QRect design = drawn.toRect();
    const QWidget *page = label.parentWidget();
    const QMargins m = label.contentsMargins();
    const int extraW = m.left() + m.right() + 2 * label.margin();
    const int extraH = m.top() + m.bottom() + 2 * label.margin();
    const int roomW = (page ? std::max(design.width(), page->width() - design.x()) : design.width()) - extraW;
    const int roomH = (page ? std::max(design.height(), page->height() - design.y()) : design.height()) - extraH;
    auto place = [&](const QSizeF &size) {
        label.setGeometry(QRect(design.topLeft(),
                                QSize(std::clamp(int(std::ceil(size.width())) + extraW, design.width(), roomW + extraW),
                                      std::max(design.height(), int(std::ceil(size.height())) + extraH))));
    };
    const QStringList lines = text.split(QChar(13), Qt::SkipEmptyParts);
    const QSizeF plain = laidOut(label.font(), uicommon::linesForDisplay(text), false);
    if (lines.size() < 2 || plain.height() <= roomH) {
        label.setText(text);
        place(plain);
        return;
    }
    QList<QStringList> split;
    QSizeF size;
    double scale = 1.0;
    for (qsizetype columns = 2; columns <= lines.size(); ++columns) {
        const qsizetype rows = (lines.size() + columns - 1) / columns;
        split.clear();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i % rows == 0)
                split << QStringList();
            split.last() << lines.at(i);
        }
        size = laidOut(label.font(), kinds::Label::columnsText(split, label.font(), 1.0), true);
        if (size.height() <= roomH)
            break;
    }
    // Letter sizes go in steps, so the width is measured again after each.
    for (double want = roomW / size.width(); size.width() > roomW && scale > 0.75; want -= 0.01) {
        scale = std::max(0.75, want);
        size = laidOut(label.font(), kinds::Label::columnsText(split, label.font(), scale), true);
    }
    label.setTextInColumns(text, split, scale);
    place(size);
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
        fitDepreciation(*values, text);
}

void historyMenuChosen(int menu, const QString &row)
{
    mainwin::main &w = win();
    if (menu == 41) {
        // The menu's rows carry the word in title case: compared ignoring case.
        const QString word = init::data1title;
        auto is = [&row, &word](const char *tail) {
            return row.compare(word + QLatin1String(tail), Qt::CaseInsensitive) == 0;
        };
        doitemslayer(is(" Booking History") ? 11 : is(" Component List") ? 13 : is(" Reservation List") ? 14 : 12);
    } else if (menu == 42) {
        // The user page's list: history, current items or reservations.
        const QString word = init::data2title;
        const QString user = User();
        const QString items = Item() + w.ending;
        const QString id = w.Userfield(0) ? w.Userfield(0)->text() : QString();
        const bool person = QStringList{"User", "Person", "Student", "Pupil", "Borrower"}.contains(user);
        auto caption = [&w](const QString &text) {
            if (w.ScreenText(9))
                w.ScreenText(9)->setText(text);
        };
        if (row.compare(word + QLatin1String(" Booking History"), Qt::CaseInsensitive) == 0) {
            caption(items + " This " + user + " Has Had");
            MainMod::getuseritems(id);
            init::prefsdictionary.setValue(QStringLiteral("userdefault"), QStringLiteral("0"));
        } else if (row.compare(word + QLatin1String(" Current"), Qt::CaseInsensitive) == 0) {
            caption(items + (person ? " Currently With This " : " Currently At This ") + user);
            MainMod::getuseritemscurrent(id, w.ListBox4());
            init::prefsdictionary.setValue(QStringLiteral("userdefault"), QStringLiteral("1"));
        } else {
            caption(items + " Currently Reserved By " + user);
            databaseentry::getreservationlist(id, 1);
            init::prefsdictionary.setValue(QStringLiteral("userdefault"), QStringLiteral("1"));
        }
    }
}

void relistBookedItem(const QString &id)
{
    const Listed was = listed();
    if (was.item.isEmpty() || !same(was.item, id) || !same(itemId(), id))
        return;
    if (was.holders)
        listHolders(id);
    else if (dateRangeReadable())
        rerunList();
}

void relistBookedUser(const QString &id)
{
    mainwin::main &w = win();
    if (!w.Userfield(0) || !same(w.Userfield(0)->text(), id) || !w.ScreenText(9))
        return;
    // The caption the list was filled under says which list it is.
    const QString caption = w.ScreenText(9)->text();
    if (caption.endsWith(QLatin1String(" Has Had"), Qt::CaseInsensitive))
        MainMod::getuseritems(id);
    else if (caption.contains(QLatin1String(" Currently Reserved By "), Qt::CaseInsensitive))
        databaseentry::getreservationlist(id, 1);
    else if (caption.contains(QLatin1String(" Currently "), Qt::CaseInsensitive))
        MainMod::getuseritemscurrent(id, w.ListBox4());
}

void doitemslayer(int code)
{
    if (init::tagora == 1)
        return;
    mainwin::main &w = win();
    switch (code) {
    case 0:
        setPanel(DetailView::Holders);
        listHolders(itemId());
        if (Canvas *well = w.Canvas8())
            well->update();
        break;
    case 2:
        setPanel(DetailView::Depreciation);
        showDepreciation();
        // Another item's rows beside its depreciation: the list it showed,
        // for this item.
        if (listed().item != itemId()) {
            if (listed().holders)
                listHolders(itemId());
            else
                rerunList();
        }
        break;
    case 11:
        setHeading(QStringLiteral("Booking History"));
        setPanel(DetailView::History);
        listed() = {false, itemId()};
        databaseentry::getitemhistory(itemId(), QStringLiteral("seconds"));
        break;
    case 12:
        setHeading(Location() + QStringLiteral(" History"));
        setPanel(DetailView::History);
        listed() = {false, itemId()};
        databaseentry::getlocationhistory(itemId());
        break;
    case 13:
        setHeading(QStringLiteral("Component List"));
        setPanel(DetailView::History);
        listed() = {false, itemId()};
        databaseentry::getcomponentlist(itemId());
        break;
    case 14:
        setHeading(QStringLiteral("Reservation List"));
        setPanel(DetailView::History);
        listed() = {false, itemId()};
        databaseentry::getreservationlist(itemId(), 0);
        break;
    default:
        break;
    }
}

void Page::connectHistory()
{
    using Box = std::pair<const int, ButtonBox *>;
    for (const Box &tab : Box5) {
        const int i = tab.first;
        // "History" of the item and user pages opens its menu as it is
        // pressed; the item page's other tabs act on their release.
        if (i == 1)
            connect(tab.second, &ButtonBox::MouseDown, this, [] {
                const QString item = Item();
                openMenu(41, {item + QStringLiteral(" Booking History"), item + QStringLiteral(" Location History"),
                              item + QStringLiteral(" Component List"), item + QStringLiteral(" Reservation List")});
            });
        else if (i == 5)
            connect(tab.second, &ButtonBox::MouseDown, this, [] {
                const QString user = User();
                openMenu(42, {user + QStringLiteral(" Booking History"), user + QStringLiteral(" Current"),
                              user + QStringLiteral(" Reservations")});
            });
        connect(tab.second, &ButtonBox::MouseUp, this, [i] {
            if (captionEditingItems())
                return;
            if (i == 0)
                doitemslayer(0);
            else if (i == 2)
                doitemslayer(2);
            else if (i == 3)
                doitemslayer(11);
        });
    }
    if (datesearchstart)
        connect(datesearchstart, &kinds::TextField::KeyDown, this, [](const QString &key, bool *handled) {
            mainwin::main &m = win();
            bool taken = false;
            if (key == QString(QChar(uicommon::key::Return))) {
                if (m.datesearchend() && !m.datesearchend()->text().trimmed().isEmpty()) {
                    if (!refusesDateRange())
                        rerunList();
                    taken = true;
                }
            } else if (key == QString(QChar(uicommon::key::Tab))) {
                // The end box comes first in the Tab order, so a Tab left to
                // run on after the move would go on from the end box straight
                // back to this one: the key stops where it put the focus.
                if (m.datesearchend()) {
                    m.datesearchend()->setFocus(Qt::TabFocusReason);
                    taken = true;
                }
            }
            if (handled)
                *handled = taken;
        });
    if (datesearchend)
        connect(datesearchend, &kinds::TextField::KeyDown, this, [](const QString &key, bool *handled) {
            const bool taken = key == QString(QChar(uicommon::key::Return));
            if (handled)
                *handled = taken;
            if (taken && !refusesDateRange())
                rerunList();
        });
    if (ListBox2) {
        // The first column's heading runs the panel's list again.
        connect(ListBox2, &kinds::Listbox::HeaderPressed, this, [](int column, bool *handled) {
            if (handled)
                *handled = column == 0;
            if (column != 0)
                return;
            switch (DetailView(panelValue())) {
            case DetailView::Depreciation:
                showDepreciation();
                break;
            case DetailView::Holders:
                listHolders(itemId());
                if (Canvas *well = win().Canvas8())
                    well->update();
                break;
            case DetailView::History:
                if (!refusesDateRange())
                    rerunList();
                break;
            }
        });
        paintCells(this, ListBox2, &kinds::Listbox::CellBackgroundPaint, stripes);
        connect(ListBox2, &kinds::Listbox::DoubleClick, this, [] {
            try {
                historyDoubleClick();
            } catch (...) {
                // A load that failed: the page stays as far as it got.
                ui::tellCaught("history");
            }
        });
    }
    // The user's and the location's lists show a loan's stored dates,
    // "2027-01-31", in their first and fifth columns, whose 54 pixels cut
    // them short in the lists' 10-point font: those columns are widened to
    // fit a date in the list's own font.
    for (kinds::Listbox *list : {ListBox4, ListBox3})
        if (list)
            for (int column : {0, 4})
                list->widenColumnFor(column, QStringLiteral("8888-88-88"));
    if (ListBox4) {
        paintCells(this, ListBox4, &kinds::Listbox::CellBackgroundPaint, stripes);
        paintCells(this, ListBox4, &kinds::Listbox::CellTextPaint, overdueUnlessLocations);
    }
    if (ListBox3) {
        paintCells(this, ListBox3, &kinds::Listbox::CellBackgroundPaint, stripes);
        paintCells(this, ListBox3, &kinds::Listbox::CellTextPaint, overdueOnLoan);
    }
    if (ListBox9)
        paintCells(this, ListBox9, &kinds::Listbox::CellBackgroundPaint, bookingRow);
    for (kinds::Listbox *list : {ListBox4, ListBox3, ListBox9})
        if (list)
            connect(list, &kinds::Listbox::DoubleClick, this, [list] { openItemOfRow(list); });
}

} // namespace details
