#pragma once
// The till window POS: the product code entry, the line list, the product
// pane that edits one line, the totals, the customer block and the keys that
// finish, cancel or refund a transaction. Built from its table; what the
// operator types is read into the till's model (hx_pos), and the model's
// figures are shown back. One window at a time.
#include <QDialog>
#include <QImage>
#include <QString>

#include "pos/cycle.h"
#include "pos/files.h"
#include "pos/lines.h"
#include "pos/receipts.h"
#include "state/wiring.h"
#include "uitable/tablewindow.h"

namespace kinds {
class Label;
class Listbox;
class TextArea;
class TextField;
}
class ButtonBox;

namespace datastore {
class PointOfSale;
}
namespace pickers {
class BookingLookups;
}

namespace poswin {

class POS : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    // The open till, or nullptr.
    static POS *current();
    // Opens the till for the booking command the booking page shows
    // ("Book Out", "Refund", "Quick Quote", anything else Goods In): reads
    // its files, clears the page under the next number and asks for the
    // operator. The main window waits behind it. The till's picks of a
    // customer go back to lookups, the booking page's (none: the pick only
    // fills the till's field).
    static POS *openFor(const QString &command, pickers::BookingLookups *lookups = nullptr);
    // The page of the main window the till shows over and the title that
    // page had before the booking command wrote its own over it: closing the
    // till gives the page that title back while it is still the page shown.
    void keepPageTitle(int page, const QString &title);
    ~POS() override;

    QWidget *content() const override { return const_cast<POS *>(this); }
    QObject *windowObject() override { return this; }

    // ---- The till's steps ----
    // Looks the code up and fills the pane; false when not found (or a
    // look-up is running already: the pane then is not this code's).
    bool poslookupitem(int mode, const QString &code);
    // Adds the pane's item to the lines.
    void booktolist();
    // The product-code field's confirm: look up, add, next entry.
    bool scan(const QString &code);
    // Shows a row in the pane.
    void fillproductpane(int row);
    // Writes the pane into the selected line (the "Update Item" key).
    void updatecurrentitem();
    // Finishes (resetonly 0) or only clears the page for the next
    // transaction. False when the finish stopped short (a refusal said, the
    // tender abandoned) and the transaction stays on the page.
    bool newtransaction(int resetonly, int forceinvoice);
    // Clears the page; keepnumber 0 advances the transaction number.
    void resetscreen(int keepnumber);
    // Looks the customer of the customer field up; false when unknown.
    bool lookupcustomer();
    // The "/" key: asks the percentage and applies it to the pane's line.
    void percentdiscount();
    void setMode(pos::Mode mode);
    void setOperator(const QString &name);
    // Opens the operator chooser over the till; the name chosen becomes the
    // till's operator.
    void askOperator();
    // Saves the receipt settings from the settings fields; false when the
    // file was not written (the reason was shown).
    bool saveSettings();
    // The receipt settings as the settings page shows them, read as Save
    // reads them.
    pos::ReceiptSettings typedSettings() const;
    // The settings page left (its OK, the close box) with changes its Save
    // has not written: asks whether to save them. Yes saves, No puts back
    // what the file holds, Cancel stays. True when the page may be left.
    bool leaveSettings();
    // The settings page's fields filled from m_settings.
    void showSettings();
    // The Print key (Ctrl+P): finishes the transaction on the page with its
    // invoice; a quick quote only when its quote lines are already stored.
    void printcurrentscreen();
    // The Total key: the end-of-day report, behind the supervisor password
    // when one is set.
    void printendofday();
    // What the receipts read of the page at this moment.
    pos::ReceiptValues receiptValues(const pos::Sale &sale) const;

    pos::Mode mode() const { return m_mode; }
    const pos::Lines &lines() const { return m_lines; }
    const pos::Pane &pane() const { return m_pane; }
    int counter() const { return m_counter; }
    QString customerDiscount() const { return m_customerDiscount; }

    kinds::TextField *EditField(int n) const;
    // The customer block's areas, EditField8 to EditField11.
    kinds::TextArea *EditArea(int n) const;
    // The page of TabPanel1 shown: 0 the till, 2 the receipt settings.
    void showPage(int page);
    int page() const;
    kinds::TextField *EditField3(int index) const;
    kinds::Label *StaticText1(int index) const;
    kinds::Listbox *ListBox1() const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit POS(QWidget *parent);
    void init();
    void readPane();
    // In refund mode, the pane on the terms of the customer's sale of its
    // item, when the sale can be found.
    void takeSoldTerms(pos::Pane &pane);
    // The pane's confirm keys: the pane, calculated, into the selected line.
    void writeBackPane();
    // The selected line in the pane, its quantity selected for typing.
    void editSelectedQuantity();
    // The Main Menu key: back to the main window's first page.
    void mainMenu();
    void showPane();
    void showLines();
    void showTotals();
    void recalculate();
    pos::Sale sale() const;
    // True once the transaction is recorded and the page cleared.
    bool finish(int forceinvoice);
    void showClock();
    void pick(const QString &datalist);

    pos::Lines m_lines;
    pos::Pane m_pane;
    pos::Mode m_mode = pos::Mode::Sales;
    QString m_operator;
    int m_counter = 1;
    pos::ReceiptSettings m_settings;
    pos::ReceiptSettings m_stored;  // what the settings file holds
    QString m_customerDiscount;
    QImage m_picture;
    bool m_inlookup = false;
    pickers::BookingLookups *m_lookups = nullptr;
    bool m_showing = false;  // the page is being filled from the model
    int m_delmode = 0;       // the settings page's last user key: 1 delete, 2 add
    bool m_quantityFraction = false;  // the pane's quantity is past a refused decimal point
    int m_titledPage = -1;   // keepPageTitle's page, -1 when none was kept
    bool m_dropAnswered = false;  // the drop of the lines was asked (Main Menu key, close box)
    QString m_pageTitle;
};

// The open till as the booking engine, the record picker and the handheld
// import window take it (the till, or the booking page, hands it to them);
// with no till open it has no lines and keeps nothing handed to it.
datastore::PointOfSale &till();

} // namespace poswin
