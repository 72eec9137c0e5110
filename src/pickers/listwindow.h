#pragma once
// ListWindow, the record picker: a modal dialog that lists users, items,
// locations or history transactions and hands the picked rows back to the
// screen that opened it (the booking page, the item details page, the till,
// the label editor's print-time field list, the label count window's batch).
//
// Items are listed in the data-on-demand list ListBox1 over the shared row
// → record mapping (records/recordrows.h): only the rows on screen are ever
// read, and a pick is the selected data rows in display order with the id
// of each taken from the mapping, wherever the list is scrolled. Users,
// locations and transactions are listed whole in the plain list ListBox1O.
//
// One picker at a time: instance() gives the open one or builds a new one;
// every use ends by closing it, so each opening starts fresh.
#include "db/querycodes.h"
#include "mainwindow/lb_dataondemand.h"
#include "uicommon/Quantity.h"
#include "state/wiring.h"
#include "uitable/tablewindow.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class ButtonBox;
class My_RecordSet;
namespace datastore {
class LoanFines;
}
class Canvas;
class RectBox;

namespace kinds {
class Label;
class Listbox;
class Rectangle;
class ScrollBar;
class TextField;
} // namespace kinds

namespace datastore {
class PointOfSale;
}
namespace listrun {
class RecordRows;
}
namespace parselabels {
struct OpenLayout;
}

namespace pickers {

// The statement of a picker search for a record kind ("halvxuser",
// "halvxitem", "halvxloc", "halvxlog"): the kind's base query and one
// "like ?" term per searched column, joined by " or ", each bound to the
// pattern "%" + text + "%". The typed text is a bound value, never SQL text;
// "%" and "_" keep their LIKE meaning, and where LIKE reads a backslash as
// its escape (MySQL) a typed backslash is doubled, so it stands for itself.
// The statement is kept and run again (datastore::gsearch) with its values.
// Empty for any other kind.
databaseutils::BoundQuery searchQuery(const QString &datalist, const QString &text, int serverType);

// Writes the missing-ids list: one line per row, column 0, a blank and
// column 2, LF line ends, UTF-8, replacing the file only when the whole text
// is written. A failed write is told to the user, naming the file.
bool writeMissingIds(const QString &path, const QList<QStringList> &rows);

class BookingLookups;
class PrintTimeFieldList;

class ListWindow : public QDialog,
                   public tablewin::TableWindow,
                   public QuantityPicker,
                   public mainwin::LB_DataOnDemand::Owner {
    Q_OBJECT
public:
    // The open picker, or a new one built and shown for the label editor
    // whose layout is given, or for none (the booking page, the till, the
    // details pages, an import's missing ids). A picker for an editor
    // evaluates the item list's columns in the editor's layout, as a print
    // of it reads them, and hands a pick for a print-time field to fields,
    // by default that layout's own list (LayoutPrintTimeFields); without an
    // editor's layout it evaluates in a layout of its own and has no
    // print-time fields, so such a pick writes nothing.
    static ListWindow *instance(parselabels::OpenLayout *edited, PrintTimeFieldList *fields = nullptr);
    // The open picker, or null.
    static ListWindow *current();
    ~ListWindow() override;

    QWidget *content() const override { return const_cast<ListWindow *>(this); }
    QObject *windowObject() override { return this; }

    // ---- Properties ----
    QString datalist;
    int mode = 0;
    int import = 0;
    QString returnField;
    QStringList OSFVals;
    // The picked rows in list order: data rows of ListBox1, or rows of
    // ListBox1O.
    QList<int> selectedRows;
    bool oldStyle() const { return m_oldStyle; }
    void setOldStyle(bool on);
    // The look-ups a pick for the booking page or the till goes back to
    // (none: nothing is looked up).
    void setLookups(BookingLookups *lookups) { m_lookups = lookups; }
    // The till a pick for the till goes back to (none: nothing is handed
    // back to it).
    void setTill(datastore::PointOfSale *till) { m_till = till; }

    // ---- Controls ----
    RectBox *RoundRectangle11() const;
    mainwin::LB_DataOnDemand *ListBox1() const;
    kinds::Rectangle *ScrollBack() const;
    kinds::ScrollBar *ScrollBar1() const;
    ButtonBox *PushButton1() const;
    ButtonBox *PushButton2() const;
    RectBox *RoundRectangle111() const;
    kinds::Label *StaticText1() const;
    ButtonBox *Box1() const;
    Canvas *Canvas1() const;
    kinds::TextField *TextField1() const;
    ButtonBox *batchbutton() const;
    kinds::Listbox *ListBox1O() const;

    // ---- Fillers: a whole SELECT with its bound values, or empty for the
    // kind's whole list ----
    void getcustomerlist(const databaseutils::BoundQuery &query);
    void getlocationlist(const databaseutils::BoundQuery &query);
    void getloglist(const databaseutils::BoundQuery &query);
    // Items: the columns of the layout "Item List" at the top of the label
    // templates folder (each cell its column's data text evaluated for the
    // row's record, under the layout's headings); the search becomes the
    // record lists' search (datastore::gsearch). Without that layout the
    // user is told so, naming it, and the list stays empty.
    void gettheitemlist(const databaseutils::BoundQuery &query);
    void pResetListBox(int rowCount, int scrollPosition);
    // The filler of datalist with a query; false for an unknown kind.
    bool fill(const databaseutils::BoundQuery &query);
    // The item list's columns: the data texts and headings of "Item List".
    const QStringList &itemColumns() const { return m_dataTexts; }

    // ---- Handlers ----
    void PushButton1_Action(); // OK
    void PushButton2_Action(); // Cancel
    void Box1_MouseUp();       // Show All
    // Return, line feed or Enter in the search field.
    void runSearch();
    void ListBox1O_Change();
    void batchbutton_Action();
    void cancelit();
    // Escape and the window's close box: the same as Cancel.
    void reject() override;
    // Hands the pick back; false (the window stays open) when nothing is picked.
    bool returnit();

    // The item list's rows (the shared mapping); null before an item fill.
    listrun::RecordRows *rows() const { return m_rows.get(); }

    // ---- QuantityPicker ----
    int ListIndexDOD() const override;
    int ListCountDOD() const override;
    void ScrollPositionDataRow(int row) override;
    bool Selected(int row) const override;
    QList<int> SelectedDataRows() const override;
    QString Cell(int row, int column) const override;

    // ---- LB_DataOnDemand::Owner ----
    void Open(QScrollBar *&scrollBar) override;
    void BeforeRefresh() override;
    void AfterRefresh() override;
    void RequestRowData(int dataRow) override;
    void DoubleClick(int x, int y) override;
    bool KeyDown(const QString &key) override;
    // The picker sorts: its rows are read again in the column's order.
    bool SortColumn(int column) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    ListWindow(QWidget *parent, parselabels::OpenLayout *edited, PrintTimeFieldList *fields);
    void fillPlain(const QString &base, const databaseutils::BoundQuery &query, const QString &defaultQuery, int kind);
    // Reads the columns of "Item List"; false (told) when it is not there.
    bool readItemColumns();
    // One cell of the item list: the column's data text for the record.
    QString cellText(My_RecordSet *record, const QString &dataText) const;
    // The ids the pick hands back, in list order.
    QStringList pickedIds() const;
    void handBackItems(const QStringList &ids);
    void handBackPointOfSale(const QString &id);
    // The value a print-time field row receives: the picked id, or with a
    // returnField the picked record's column under that heading (the id
    // when there is no such record). None when the heading names no column
    // of the kind, the kind has no table, or the query gives no result.
    std::optional<QString> printTimeValue(const QString &id) const;
    // Writes every row of the print-time field list back as it was when the
    // picker was made and the value into the row that opened it (impoind);
    // false, with nothing written, when there is no value or no such row.
    bool handBackPrintTimeField(const QString &id);
    void handBackLocation(const QString &id);

    bool m_oldStyle = false;
    BookingLookups *m_lookups = nullptr;
    datastore::PointOfSale *m_till = nullptr;
    // The layout the item list's columns are evaluated in: the editor's
    // handed over, else the picker's own (m_ownLayout).
    std::unique_ptr<parselabels::OpenLayout> m_ownLayout;
    parselabels::OpenLayout *m_evaluated = nullptr;
    // The print-time field list a pick goes to (null: none), and the
    // editor's layout's own when no other was handed.
    std::unique_ptr<PrintTimeFieldList> m_ownFields;
    PrintTimeFieldList *m_fields = nullptr;
    // True while a hand-back (OK, Return in the list) closes the picker:
    // that close is no cancel.
    bool m_handingBack = false;
    std::shared_ptr<listrun::RecordRows> m_rows;
    int m_columns = 0;
    QStringList m_dataTexts;
    QStringList m_headings;
    // The relationship lines of "Item List", which its related columns run.
    QStringList m_relationships;
    // While the rows on screen are filled: the loans their fine column
    // reads, on one connection for all of them.
    std::shared_ptr<datastore::LoanFines> m_loanFines;
    // The entries of its "<Colwidths" line.
    QStringList m_widths;
    // Ids collected by OK, in list order.
    QStringList m_picked;

    static QPointer<ListWindow> s_open;
};

// What a pick hands back to the booking page, whose look-ups and location
// move live with the page (pages/booking/): the user or item id already
// in the page's field looked up, the customer of the till given looked up
// (its address written into the till; true when found), the location in the page's user field booked for the item in its
// item field. The one who opens the picker hands them over with the
// opening; a picker opened without them looks nothing up and books nothing.
class BookingLookups {
public:
    virtual ~BookingLookups() = default;
    virtual void lookupUser() = 0;
    // An empty id takes the page's item field.
    virtual void lookupItem(const QString &id) = 0;
    virtual bool lookupCustomer(datastore::PointOfSale &till) = 0;
    virtual void changeLocation() = 0;
};

// Opens the picker modally for a kind, as the booking page's look-up buttons
// do (mode 1: the master item of a component), its picks handed back to
// lookups, and for the till that opens it to till; it is for no label
// editor (no print-time fields).
void openPicker(const QString &datalist, int mode, BookingLookups *lookups, datastore::PointOfSale *till = nullptr);

} // namespace pickers
