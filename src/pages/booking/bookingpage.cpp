#include "pages/booking/bookingpage.h"
#include "state/yield.h"
#include "state/clock.h"
#include "layout/recordsource.h"
#include "pos/window/poswindow.h"
#include "print/printrun.h"
#include "print/transactiondocs.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "layout/loader.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/printdialogs.h"
#include "mainwindow/services.h"
#include "pages/booking/pagetable.h"
#include "records/commit.h"
#include "records/booking.h"
#include "records/bookingmode.h"
#include "records/bookingforms.h"
#include "records/components.h"
#include "pages/booking/bookingrun.h"
#include "pages/booking/fieldframes.h"
#include "records/datastore.h"
#include "startpages/clone.h"
#include "startpages/depositpage.h"
#include "records/itemlookup.h"
#include "records/listrun.h"
#include "records/lookuputil.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "records/locmove.h"
#include "records/reserve.h"
#include "records/save.h"
#include "records/useritems.h"
#include "records/userlookup.h"
#include "pickers/listwindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Canvas.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStaticText>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace mainwin {

namespace {

main &win() { return instance(); }
using bookingpage::Page;

// What the page reads of the settings it was handed.
Dictionary &prefs(const Page &p) { return p.settings.prefs; }
bool prefBool(const Page &p, const char *key) { return Dictionary::boolOf(prefs(p).Lookup(QString::fromLatin1(key), false)); }
using datastore::BookingMode;
using datastore::bookingMode;
QString prefText(const Page &p, const char *key) { return prefs(p).Lookup(QString::fromLatin1(key), QString()).toString(); }

QString itemWord(const Page &p) { return wordforms::titleCase(p.settings.titles.item); }
QString userWord(const Page &p) { return wordforms::titleCase(p.settings.titles.user); }
QString locationWord(const Page &p) { return wordforms::titleCase(p.settings.titles.location); }

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A failure that reached one of the page's handlers: logged with where it
// happened and shown as "<where> exception"; the page goes on.
void reportCaught(const char *where)
{
    errors::logCaught(where);
    ui::msgbox(QString::fromLatin1(where) + QStringLiteral(" exception"));
}
bool startsWith(const QString &text, const QString &start) { return text.startsWith(start, Qt::CaseInsensitive); }
bool endsWith(const QString &text, const QString &end) { return text.endsWith(end, Qt::CaseInsensitive); }

QString action(const Page &p) { return p.Toplabel ? p.Toplabel->text() : QString(); }
bool onBookingPage(const Page &p) { return p.TabPanel1 && p.TabPanel1->value() == Page::PanelValue; }
// Null-safe steps: an edition may lack a control of the page.
template <class C>
void setText(C *control, const QString &text)
{
    if (control)
        control->setText(text);
}
void setShown(QWidget *control, bool visible)
{
    if (control)
        control->setVisible(visible);
}
// A control's own visibility flag: one on a page not shown still counts.
bool shown(const QWidget *control) { return control && !control->isHidden(); }
void focus(QWidget *w)
{
    if (w)
        w->setFocus(Qt::OtherFocusReason);
}
// The quantity box takes the focus with what it holds selected, as a Tab
// into it would: the count the user types then replaces the "1" the look-up
// proposed, or the quantity just refused, rather than going after it.
void focusQuantity(QLineEdit *quantity)
{
    focus(quantity);
    if (quantity)
        quantity->selectAll();
}
bool isConfirmKey(const QString &key)
{
    return key == QChar(uicommon::key::Return) || key == QChar(uicommon::key::Enter) || key == QChar(uicommon::key::Tab);
}

// The six booking actions of the item and user fields.
bool isBookingAction(const QString &a)
{
    static const char *const actions[] = {"Book In/Out", "Book Out", "Book In", "Quick Quote", "Process", "Book Tickets"};
    for (const char *x : actions)
        if (same(a, QString::fromLatin1(x)))
            return true;
    return false;
}

void showTransactionNumber(Page &p)
{
    setText(p.transactionid, QStringLiteral("Transaction ID: ") + prefText(p, "dispnumpre") + prefText(p, "dispnumbody"));
}

// Text with no number is 0; the sign decides the direction.
double quantityValue(const QString &text) { return Dictionary::leadingNumber(text.trimmed()); }

// A quantity typed where it counts units must be a whole number of them,
// one or more (empty is the engine's one unit): why not, or empty when it
// is. Serial numbers (despatch with serial numbers) and stages (the process
// manager) are free text.
QString quantityRefusal(const Page &p, const QString &text)
{
    const BookingMode mode = bookingMode(prefs(p));
    if (mode == BookingMode::DespatchWithSerialNumbers || mode == BookingMode::ProcessManager)
        return {};
    // "++++" brings the user's loan of the item back: where the page only
    // lends, it is no count of units to lend (it lent one).
    if (text.trimmed().startsWith(QLatin1String("++++"))) {
        const QString a = action(p);
        if (same(a, QStringLiteral("Book Out")) || same(a, QStringLiteral("Quick Quote")))
            return QStringLiteral("\"++++\" books a loan back in. To book out, type the number of units.");
        return {};
    }
    return datastore::quantityRefusal(text);
}

// Said before anything is booked or asked, with the quantity box to type
// it again; false when the quantity books units.
bool refusedQuantity(Page &p)
{
    if (!shown(p.bookquancan))
        return false;
    const QString why = quantityRefusal(p, p.BookQuantity->text());
    if (why.isEmpty())
        return false;
    ui::msgbox(why);
    focusQuantity(p.BookQuantity);
    return true;
}

// A quantity booked on the "Book In/Out" page goes the way a single item
// would: units the user holds come back in, anything else goes out to the
// user (a new item goes in first when new items start "IN"). A negative
// quantity always books out. Adding units to an item on the shelf is the
// "Book In" page's work: a user booking an item that is in never adds to its
// stock, whatever the quantity box holds, nor does a return of more units
// than the user holds: the rest would go on the shelf on paper while no one
// ever lent them, and the stock would count more than there are. When the
// loans cannot be read the direction is unknown: that is said, and nothing
// is booked.
std::optional<bool> quantityBooksIn(Page &p, const QString &quantityText)
try {
    if (quantityValue(quantityText) < 0)
        return false;
    main &m = p.window;
    const QString item = p.itemid->text().trimmed();
    if (same(itemlookup::storedStatus(item, p.settings), QStringLiteral("NEW")))
        return same(prefText(p, "initialbooking"), QStringLiteral("IN"));
    databaseutils::DbHandle db;
    databaseutils::RecordSetPtr rs;
    const lookuputil::ClosesOnExit closing(rs, db);
    db = databaseutils::dbopen(p.settings.names.logbase, p.settings);
    if (!db)
        throw std::runtime_error("the loans could not be opened");
    rs = databaseutils::datasqlselect(db, QStringLiteral("SELECT units FROM curlist WHERE itemid = ? AND userid = ?"),
                                      {item, p.userid->text().trimmed()});
    if (!rs)
        throw std::runtime_error("the loans could not be read");
    const bool wholeLoan = quantityText.trimmed().startsWith(QLatin1String("++++"));
    if (!lookuputil::hasRow(rs)) {
        // "++++" asks for the user's loan back whole: a user who holds none
        // of the item has nothing to give back, and nothing goes out either.
        if (wholeLoan) {
            ui::msgbox(QStringLiteral("This ") + p.settings.titles.user + QStringLiteral(" has none of this ") +
                       p.settings.titles.item + QStringLiteral(" booked out"));
            focusQuantity(p.BookQuantity);
            return std::nullopt;
        }
        return false;
    }
    // The units the engine books: the size of the whole number typed, an
    // empty box one (any other text was refused before); "++++" the loan.
    const databaseutils::FieldPtr f = databaseutils::firstcolumn(rs);
    const int held = f ? f->IntegerValue() : 0;
    if (wholeLoan)
        return true;
    const int units = datastore::bookingforms::typedunits(quantityText).value_or(1);
    if (units > held) {
        ui::msgbox(datastore::onlyHeldMessage(held, p.settings));
        focusQuantity(p.BookQuantity);
        return std::nullopt;
    }
    return true;
} catch (...) {
    ui::tellCaught("quantityBooksIn");
    return std::nullopt;
}

// The quantity booking of the "Book In/Out" page; false when nothing was
// booked.
bool bookQuantity(Page &p, bool extendUnasked = false)
{
    const std::optional<bool> in = quantityBooksIn(p, p.BookQuantity->text());
    if (!in)
        return false;
    return *in ? dbbookin(p, 0, QString()) : dbbookout(p, 0, QString(), extendUnasked);
}

// The reservation date typed into dueback as "yyyy-MM-dd"; empty when it
// cannot be read. It is read as the due date of a loan is, so a date the
// Book In/Out page takes (15/03/2027, 15.03.27, 15 March 2027...) is taken
// here too.
QString reservationDate(const Page &p)
{
    const QString text = p.dueback ? p.dueback->text().trimmed() : QString();
    if (text.isEmpty())
        return {};
    const std::optional<QDateTime> moment = datastore::bookingforms::parsetypeddate(text);
    return moment ? datastore::bookingforms::sqldate(moment->date()) : QString();
}

bool reserve(Page &p)
{
    const QString date = reservationDate(p);
    if (date.isEmpty()) {
        // Said with what to type: the box may have been emptied, or hold a
        // date in a form the page does not read.
        const QString typed = p.dueback ? p.dueback->text().trimmed() : QString();
        const QString example = datastore::stampdate(label::now());
        ui::msgbox(typed.isEmpty()
                       ? QStringLiteral("Type the reservation date into the Reserve Date box, such as %1.").arg(example)
                       : QStringLiteral("The reservation date \"%1\" cannot be read as a date. Type a date such as %2.")
                             .arg(typed, example));
        focus(p.dueback);
        return false;
    }
    return dbreserve(p, date);
}

// Master in the user id field, component in the item id field; the field
// the refusal names takes the focus, and the page is cleared after a change
// (or a refusal of the pair itself).
void attachComponent(Page &p, int remove)
{
    if (datastore::refuseReadOnly(p.settings))
        return;
    main &m = p.window;
    switch (datastore::dbattachcomponent(p.userid->text(), p.itemid->text(), remove, p.settings)) {
    case datastore::ComponentOutcome::NoMaster:
        focus(p.userid);
        return;
    case datastore::ComponentOutcome::NoComponent:
    case datastore::ComponentOutcome::NotListed:
        focus(p.itemid);
        return;
    case datastore::ComponentOutcome::Failed:
        return;
    case datastore::ComponentOutcome::Done:
    case datastore::ComponentOutcome::Itself:
        break;
    }
    resetbookingscreen(p);
    m.QWidget::update();
}

// The two required fields of a sub-mode; false (after the message and the
// focus) when one is empty.
bool filledIn(Page &p, const QString &userMessage, const QString &itemMessage)
{
    main &m = p.window;
    if (p.userid->text().trimmed().isEmpty()) {
        ui::msgbox(userMessage);
        focus(p.userid);
        return false;
    }
    if (p.itemid->text().trimmed().isEmpty()) {
        ui::msgbox(itemMessage);
        focus(p.itemid);
        return false;
    }
    return true;
}

const QString kFilled = QStringLiteral(" ID field must be filled in");

// The sub-modes of the page, by the action its title names.
enum class SubMode { None, Deposit, Reserve, CancelReservation, Location, AddComponent, RemoveComponent };

SubMode subModeOf(const Page &p, const QString &a)
{
    const QString item = itemWord(p);
    if (same(a, QStringLiteral("Withdraw Deposit")) || same(a, QStringLiteral("Add Deposit")))
        return SubMode::Deposit;
    if (a.left(7).compare(QLatin1String("Reserve"), Qt::CaseInsensitive) == 0)
        return SubMode::Reserve;
    if (a.left(18).compare(QLatin1String("Cancel Reservation"), Qt::CaseInsensitive) == 0)
        return SubMode::CancelReservation;
    if (same(a, QStringLiteral("Set An ") + item + QStringLiteral("s Location")))
        return SubMode::Location;
    if (same(a, QStringLiteral("Set ") + item + QStringLiteral(" Component")))
        return SubMode::AddComponent;
    if (same(a, QStringLiteral("Remove ") + item + QStringLiteral(" Component")))
        return SubMode::RemoveComponent;
    return SubMode::None;
}

// The sub-modes of the item field and the booking run; true when the action
// named one (and it ran or refused).
bool runSubMode(Page &p, bool deposits, bool &result)
{
    const QString a = action(p);
    const QString item = itemWord(p);
    const SubMode mode = subModeOf(p, a);
    switch (mode) {
    case SubMode::None:
        return false;
    case SubMode::Deposit:
        if (!deposits)
            return false;
        if (filledIn(p, userWord(p) + kFilled, QStringLiteral("Amount field must be filled in")) &&
            startpages::bookDeposit(same(a, QStringLiteral("Add Deposit")) ? 1 : 0))
            resetbookingscreen(p);
        return true;
    case SubMode::Reserve:
        if (filledIn(p, userWord(p) + kFilled, item + kFilled))
            result = reserve(p);
        return true;
    case SubMode::CancelReservation:
        if (filledIn(p, userWord(p) + kFilled, item + kFilled))
            result = dbcancelreserveitem(p);
        return true;
    case SubMode::Location:
        if (filledIn(p, locationWord(p) + kFilled, item + kFilled))
            result = dbchangelocation(p);
        return true;
    case SubMode::AddComponent:
    case SubMode::RemoveComponent:
        if (filledIn(p, QStringLiteral("Master ") + item + kFilled, QStringLiteral("Component ") + item + kFilled))
            attachComponent(p, mode == SubMode::RemoveComponent ? 1 : 0);
        return true;
    }
    return false;
}

// ---- itemid ----

// The page waits for the next user: the last one's id, name and comment
// (or overdue warning), current items and pictures go, as after a single
// booking, and the next transaction's number shows.
void waitForNextUser(Page &p)
{
    main &m = p.window;
    setText(p.itemid, QString());
    setText(p.userid, QString());
    if (p.ListBox9)
        p.ListBox9->DeleteAllRows();
    p.listedUser.clear();
    setText(p.copycat[0], QString());
    setText(p.copycat[2], QString());
    setText(p.copycat[12], QString());
    setText(p.comment, QString());
    m.userpic = QPixmap();
    m.itempic = QPixmap();
    advanceTransactionNumber(p);
    m.QWidget::update();
    if (p.Canvas13)
        p.Canvas13->update();
    if (p.Canvas17)
        p.Canvas17->update();
    focus(p.userid);
}

// The booking look-up of an item (an empty id: the one typed). Reserving,
// the due-back box holds the reserve date the user set: the look-up's
// proposed due date is for a booking and must not take its place, whether
// Return, "=" or a pick from the list looked the item up.
bool lookUpItemKeepingReserveDate(Page &p, const QString &id = QString(), bool *failed = nullptr)
{
    const bool reserving = subModeOf(p, action(p)) == SubMode::Reserve;
    const QString reserveDate = reserving && p.dueback ? p.dueback->text() : QString();
    const bool found = MainMod::lookupitem(p, 0, id, failed);
    if (reserving)
        setText(p.dueback, reserveDate);
    return found;
}

bool itemidKey(Page &p, const QString &key)
{
    main &m = p.window;
    kinds::TextField *itemid = p.itemid;
    // A look-up the database could not answer (said already) is no answer
    // about the item: the id typed stays for another try.
    bool failed = false;
    if (key == QLatin1String("=")) {
        if (lookUpItemKeepingReserveDate(p, QString(), &failed))
            return true;
        if (!failed)
            itemid->clear();
        return false;
    }
    if (!isConfirmKey(key))
        return false;
    const QString text = itemid->text();
    if (text == QLatin1String("----")) {
        m.extramode = QStringLiteral("----");
        itemid->clear();
        return false;
    }
    const QString a = action(p);
    if (text != QLatin1String("****") && !text.startsWith(QLatin1String("+++")) && !same(a, QStringLiteral("Withdraw Deposit")) &&
        !same(a, QStringLiteral("Add Deposit"))) {
        const bool found = lookUpItemKeepingReserveDate(p, QString(), &failed);
        if (!found) {
            if (failed) {
                focus(itemid);
                return false;
            }
            if (!prefBool(p, "createitems")) {
                itemid->clear();
                return false;
            }
            // No item is made in a read-only database, and the booking it
            // was made for is not tried.
            if (datastore::refuseReadOnly(p.settings)) {
                focus(itemid);
                return false;
            }
            // A look-up refused because another one runs answers False too:
            // an id already on file is never created a second time.
            const QString id = itemid->text();
            try {
                if (!datastore::recordalreadyexists(QStringLiteral("items"), id, 1))
                    startpages::createnewitem(id);
            } catch (const datastore::RecordCheckFailed &) {
                // Said and logged; unknown is not "not there": nothing is
                // created and nothing is booked.
                focus(itemid);
                return false;
            }
        }
    }
    if (!(onBookingPage(p) && isBookingAction(a))) {
        bool ignored = false;
        runSubMode(p, true, ignored);
        return true;
    }
    const bool multi = multiItemMode(p);
    if (multi && text == QLatin1String("****")) {
        multiitemmodeendbatch(p);
        return true;
    }
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        ui::msgbox(itemWord(p) + kFilled);
        focus(itemid);
        return true;
    }
    if (s.startsWith(QLatin1String("+++"))) {
        bool ok = false;
        if (s == QLatin1String("++++")) {
            setText(p.BookQuantity, QStringLiteral("++++"));
            ok = dbbookallin(p, p.userid->text());
        } else if (s == QLatin1String("+++1")) {
            ok = dbextendall(p, p.userid->text());
        }
        if (ok) {
            setText(p.ItemStatus, QString());
            setText(p.dueback, QString());
            setText(p.BookQuantity, QString());
        }
        if (multi)
            multiitemmodeendbatch(p);
        else
            waitForNextUser(p);
        return true;
    }
    if (shown(p.bookquancan)) {
        focusQuantity(p.BookQuantity);
        return true;
    }
    if (key == QChar(uicommon::key::Tab) && shown(p.due)) {
        focus(p.dueback);
        return true;
    }
    const QString status = p.ItemStatus->text();
    if (endsWith(status, QStringLiteral("NEW")) && same(prefText(p, "initialbooking"), QStringLiteral("IN")))
        setText(p.ItemStatus, QStringLiteral("OUT"));
    const BookingMode mode = bookingMode(prefs(p));
    // A scan in the batch location manager or the ticket match books
    // without the question whether to extend an item already out.
    const bool extendUnasked = mode == BookingMode::BatchLocationManager || mode == BookingMode::TicketMatch;
    const QString st = p.ItemStatus->text();
    const bool dueStep = m.extramode != QLatin1String("----") &&
                         (st.trimmed().isEmpty() || endsWith(st, QStringLiteral("IN")) || endsWith(st, QStringLiteral("NEW")) ||
                          same(a, QStringLiteral("Book Out")) || same(a, QStringLiteral("Quick Quote")) ||
                          same(a, QStringLiteral("Process")) || mode == BookingMode::LocationManager || mode == BookingMode::BatchLocationManager || mode == BookingMode::TicketMatch);
    if (dueStep) {
        if (shown(p.due) && !prefBool(p, "skipdueback"))
            focus(p.dueback);
        else
            processbookinout(p, extendUnasked);
    } else {
        processbookinout(p, extendUnasked);
        m.extramode.clear();
    }
    return true;
}

// ---- userid ----

bool userLookupAction(const QString &a)
{
    return isBookingAction(a) || a.left(7).compare(QLatin1String("Reserve"), Qt::CaseInsensitive) == 0;
}

bool useridKey(Page &p, const QString &key)
{
    main &m = p.window;
    const QString a = action(p);
    if (isConfirmKey(key)) {
        if (userLookupAction(a)) {
            if (MainMod::lookupuser(p, 0))
                focus(p.itemid);
        } else {
            focus(p.itemid);
        }
        return true;
    }
    if (key == QLatin1String("=")) {
        if (userLookupAction(a))
            MainMod::lookupuser(p, 0);
        return true;
    }
    if (m.dispctrl == main::TillQuickQuote) {
        ui::msgbox(QStringLiteral("Cannot alter user in Dispatch Mode"));
        return true;
    }
    return false;
}

// The due date the last item look-up wrote (proposed for the loan of that
// item to that user, or the due date of the loan it found) belongs to them:
// once either field is typed into, a booking made from the button would
// lend the next item under it (another loan's date, long past). While it
// stands untouched it becomes the proposal for a loan made now; a date the
// operator typed stays.
void renewProposedDue(Page &p)
{
    if (p.lookedUpDue.isEmpty() || p.dueback->text() != p.lookedUpDue)
        return;
    if (!shown(p.due) || subModeOf(p, action(p)) != SubMode::None)
        return;
    MainMod::proposeDueDate(p);
}

// A key typed into the user field: what the page showed of the user looked
// up before (name, details, comment or overdue warning, picture) is not
// about the id being typed, and goes with the first key, not at the next
// Return (nor stays when that Return finds no such user). The current items
// stay listed until the look-up lists the next user's: retyped, the same
// user's rows are not drawn again for nothing.
void userEdited(Page &p)
{
    main &m = p.window;
    setText(p.copycat[0], QString());
    setText(p.copycat[12], QString());
    setText(p.comment, QString());
    if (!m.userpic.isNull()) {
        m.userpic = QPixmap();
        if (p.Canvas13)
            p.Canvas13->update();
    }
    renewProposedDue(p);
}

// The same for the item field: the description, status line, comment or
// overdue note and picture of the item looked up before go with the first
// key typed over its id (the button would otherwise book the id typed with
// the other item's comment).
void itemEdited(Page &p)
{
    main &m = p.window;
    setText(p.copycat[3], QString());
    setText(p.ItemStatus, QString());
    setText(p.comment1, QString());
    if (!m.itempic.isNull()) {
        m.itempic = QPixmap();
        if (p.Canvas17)
            p.Canvas17->update();
    }
    renewProposedDue(p);
}

// The operator leaves the user box (a click into the item box) with an id
// typed over the one looked up: the current items listed are the user's
// before, whose name went with the first key, and the next item would be
// booked to the id typed beside that user's loans. The list goes with the
// name; the look-up of the id typed lists its own. Retyped as it was, the
// list stays as it is.
void userLeft(Page &p)
{
    if (p.listedUser.trimmed().isEmpty() || !p.userid || p.userid->text().trimmed() == p.listedUser.trimmed())
        return;
    if (p.ListBox9)
        p.ListBox9->DeleteAllRows();
    p.listedUser.clear();
}

void endOpenBatch(Page &p)
{
    if (p.batchOpen && multiItemMode(p))
        multiitemmodeendbatch(p);
}

// ---- BookQuantity ----

bool bookQuantityKey(Page &p, const QString &key)
{
    if (!isConfirmKey(key))
        return false;
    main &m = p.window;
    if (!onBookingPage(p))
        return true;
    // The reservation, location, component and deposit pages book no
    // quantity: Return there does what the page is for, as its button does.
    if (subModeOf(p, action(p)) != SubMode::None) {
        processbookinout(p, false);
        return true;
    }
    // A quantity that books nothing is said at once, in its own box, not
    // after the due date was typed for it.
    if (refusedQuantity(p))
        return true;
    const BookingMode mode = bookingMode(prefs(p));
    if (shown(p.due) && !prefBool(p, "skipdueback") && mode != BookingMode::ProcessManager) {
        focus(p.dueback);
        return true;
    }
    if (p.userid->text().trimmed().isEmpty() || p.itemid->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("User and Item fields must be filled in"));
        focus(m.dispctrl == main::TillQuickQuote ? p.itemid : p.userid);
        return true;
    }
    // As for a booking by status: the user field's focus would end the
    // multi-item run this booking belongs to.
    focus(m.dispctrl == main::TillQuickQuote || multiItemMode(p) ? p.itemid : p.userid);
    const QString a = action(p);
    bool result = false;
    if (mode == BookingMode::ProcessManager) {
        const QString st = p.ItemStatus->text();
        const bool out = st.trimmed().isEmpty() || endsWith(st, QStringLiteral("IN")) || endsWith(st, QStringLiteral("NEW")) ||
                         same(a, QStringLiteral("Book Out")) || same(a, QStringLiteral("Quick Quote")) ||
                         same(a, QStringLiteral("Process"));
        if (out) {
            if (shown(p.due) && !prefBool(p, "skipdueback"))
                focus(p.dueback);
            else
                result = dbbookout(p, 0, QString());
        } else {
            result = dbbookin(p, 0, QString());
        }
        if (result) {
            setText(p.ItemStatus, QString());
            setText(p.dueback, QString());
            setText(p.BookQuantity, QString());
        }
    } else {
        if (shown(p.bookquancan) && !same(a, QStringLiteral("Book Out")) && !same(a, QStringLiteral("Quick Quote")) &&
            !same(a, QStringLiteral("Book In")))
            result = bookQuantity(p);
        else if (shown(p.bookquancan) && same(a, QStringLiteral("Book In")))
            result = dbbookin(p, 0, QString());
        else
            result = dbbookout(p, 0, QString());
        // A booking made moves the page on to the next one, as a booking by
        // status does: without it the user stayed in its box (the next
        // scanned id ran on after it) and the next user's bookings went
        // under this one's transaction number.
        if (result)
            resetbookingscreen(p);
    }
    if (m.dispctrl == main::PlainBooking && result)
        setText(p.dueback, QString());
    setText(p.BookQuantity, QString());
    return true;
}

// ---- Painting ----

void drawCentred(QPainter &g, int width, int baseline, const QString &text)
{
    const int w = QFontMetrics(g.font()).horizontalAdvance(text);
    g.drawText((width - w) / 2, baseline, text);
}

QFont panelFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

void paintCanvas10(const Page &p, QPainter &g, QWidget *c, int index)
{
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 200, 200));
    g.drawRoundedRect(QRectF(0, 0, c->width(), c->height()), 5, 5);
    g.setFont(panelFont());
    g.setPen(QColor(255, 255, 255));
    if (index != 1)
        return;
    for (const PanelLine &l : instructionLines(p.settings.titles, action(p), shown(p.due), bookingMode(prefs(p))))
        drawCentred(g, c->width(), l.baseline, l.text);
}

// A heading's glyphs laid out once for its text and font, where they can
// lay a pixel, and the part of the panel where its frame draws none.
struct KeptHeading {
    QString text;
    QFont font;
    QStaticText glyphs;
    int advance = 0;
    qreal ascent = 0;
    QRect ink;
    // The frame and band drawn for a size, scale and render hints, and
    // what they were drawn for.
    QPixmap frame;
    QSize frameSize;
    qreal frameRatio = 0;
    int frameHints = -1;
    QRegion clear;
};

// r when the picture has no pixel in r that is not wholly see-through.
QRegion seeThrough(const QPixmap &picture, const QRect &r)
{
    if (r.isEmpty())
        return {};
    const qreal ratio = picture.devicePixelRatio();
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect at = QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect() & image.rect();
    for (int y = at.top(); y <= at.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = at.left(); x <= at.right(); ++x)
            if (qAlpha(line[x]) != 0)
                return {};
    }
    return r;
}

// The panel behind the page's fields is repainted under every field and
// label that changes, a scan at a time: its frame and band are drawn once
// for its size and copied after, its heading's glyphs laid out once for
// its text, and each is drawn only where a part repainted reaches it.
void paintCanvas18(const Page &p, QPainter &g, QWidget *c, KeptHeading &heading)
{
    constexpr int bandTop = 115, bandHeight = 20, baseline = 130;
    const qreal ratio = g.device() ? g.device()->devicePixelRatio() : 1.0;
    // Kept by the panel itself: a key of its size, scale and hints, made as
    // a text at each paint to look it up among the program's pictures, cost
    // more than the look-up saved.
    if (heading.frame.isNull() || heading.frameSize != c->size() || heading.frameRatio != ratio ||
        heading.frameHints != int(g.renderHints())) {
        QPixmap frame(c->size() * ratio);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::transparent);
        QPainter f(&frame);
        f.setRenderHints(g.renderHints());
        f.setPen(QColor(220, 220, 220));
        f.setBrush(Qt::NoBrush);
        f.drawRoundedRect(QRectF(0, 0, c->width() - 1, c->height() - 1), 7.5, 7.5);
        f.fillRect(QRect(0, bandTop, c->width(), bandHeight), QColor(220, 220, 220));
        f.end();
        // The fields and labels on the panel lie inside its frame and away
        // from its band: a part of them repainted shows nothing of the
        // frame, which was drawn beneath each of them for nothing. Inside
        // the frame's corners, above and below the band.
        const int inset = 8;
        const int right = c->width() - 1 - inset, bottom = c->height() - 1 - inset;
        heading.clear = seeThrough(frame, QRect(QPoint(inset, inset), QPoint(right, bandTop - 1))) +
                        seeThrough(frame, QRect(QPoint(inset, bandTop + bandHeight), QPoint(right, bottom)));
        heading.frame = frame;
        heading.frameSize = c->size();
        heading.frameRatio = ratio;
        heading.frameHints = int(g.renderHints());
    }
    const QPixmap &frame = heading.frame;
    g.setPen(Qt::black);
    g.setFont(panelFont());
    const QString text = QStringLiteral("Currently allocating ") + p.settings.titles.item + QStringLiteral(" below");
    if (heading.text != text || heading.font != g.font()) {
        heading.text = text;
        heading.font = g.font();
        heading.glyphs = QStaticText(text);
        heading.glyphs.setTextFormat(Qt::PlainText);
        heading.glyphs.prepare(QTransform(), heading.font);
        const QFontMetrics metrics(heading.font);
        heading.advance = metrics.horizontalAdvance(text);
        heading.ascent = QFontMetricsF(heading.font).ascent();
        // Its glyphs' boxes and its whole line, from the start of its
        // baseline, with a few pixels more for the blend of their edges.
        heading.ink = metrics.boundingRect(text).adjusted(-3, -3, 3, 3) |
                      QRect(-3, -metrics.ascent() - 3, heading.advance + 6, metrics.height() + 6);
    }
    // Centred on its advance with its baseline at 130, where drawCentred
    // puts a text (a static text is placed by its top).
    const int left = (c->width() - heading.advance) / 2;
    // A paint whose parts are not known reaches all of it.
    const auto *canvas = qobject_cast<const Canvas *>(c);
    const QRegion painted = canvas ? canvas->paintedRegion() : QRegion();
    if (painted.isEmpty() || !painted.subtracted(heading.clear).isEmpty())
        g.drawPixmap(0, 0, frame);
    if (painted.isEmpty() || painted.intersects(heading.ink.translated(left, baseline)))
        g.drawStaticText(QPointF(left, baseline - heading.ascent), heading.glyphs);
}

// A picture fitted into its canvas: scaled down keeping its proportions
// when larger, at its own size otherwise, centred.
void paintPicture(QPainter &g, QWidget *c, const QPixmap &picture)
{
    g.eraseRect(c->rect());
    if (picture.isNull())
        return;
    QPixmap p = picture;
    if (p.width() > c->width() || p.height() > c->height())
        p = p.scaled(c->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    g.drawPixmap((c->width() - p.width()) / 2, (c->height() - p.height()) / 2, p);
}

// ---- Browsing a multi-pick ----

void browse(Page &p, int step)
{
    main &m = p.window;
    const QStringList ids = p.itemid->text().trimmed().split(QLatin1Char(','));
    const int last = int(ids.size()) - 1;
    int at = m.bookingViewingItem;
    // An edited list may be shorter than the remembered place.
    if (at > last)
        at = last + 1;
    const int next = at + step;
    if (next < 0 || next > last)
        return;
    m.bookingViewingItem = next;
    setText(p.recordBrowseLbl, QString::number(next + 1));
    MainMod::lookupitem(p, 0, ids.at(next));
    if (p.recordBrowsePrev)
        p.recordBrowsePrev->setEnabled(next > 0);
    if (p.recordBrowseNext)
        p.recordBrowseNext->setEnabled(next < last);
}

// ---- Calendar ----

void openCalendar(Page &p)
{
    main &m = p.window;
    CalBlock *cal = m.CalBlock1(0);
    ButtonBox *button = p.Canvas15;
    if (!cal || !button)
        return;
    const QDateTime now = label::now();
    cal->iddate2 = now;
    cal->setIddate(QDate(now.date().year(), now.date().month(), 1));
    cal->update();
    cal->setVisible(true);
    const QPoint corner = button->mapTo(cal->parentWidget(), QPoint(0, 0));
    cal->move(corner.x(), corner.y() - cal->height());
    cal->raise();
}

// A day picked in a main-window calendar: its short date goes into the
// field that opened a print-time pick (imposcre 2), otherwise into the
// booking page's due date; the calendar then closes.
void calendarDateMade(Page &p, CalBlock *cal)
{
    main &m = p.window;
    const QString picked = datastore::bookingforms::shortdate(cal->iddate2.date());
    if (m.imposcre == 2 && m.impofield)
        m.impofield->setProperty("text", picked);
    else if (p.dueback) {
        p.dueback->setText(picked);
        p.chosenDue = picked;
    }
    m.imposcre = 0;
    cal->setVisible(false);
}

// Return, Enter or Tab in the due-back field books.
bool duebackKey(Page &p, const QString &key)
{
    if (!isConfirmKey(key))
        return false;
    processbookinout(p, false);
    return true;
}

// "Clear Screen": the page emptied for a new booking, the user field next.
void clearScreen(Page &p)
{
    try {
        resetbookingscreen(p);
        focus(p.userid);
    } catch (...) {
        reportCaught("BookingBox2_MouseUp");
    }
}

// The look-up button beside the user field: the master item of a
// component, a location on the location pages, else a user (closing an
// open multi-item transaction first).
void pickUserOrMaster(Page &p)
{
    main &m = p.window;
    m.imposcre = 1;
    const QString a = action(p);
    if (a.contains(QLatin1String("Component"), Qt::CaseInsensitive)) {
        pickers::openPicker(QStringLiteral("halvxitem"), 1, &pageLookups());
    } else if (p.ScreenText[0] && p.ScreenText[0]->text().contains(p.settings.titles.location, Qt::CaseInsensitive) &&
               !p.settings.titles.location.isEmpty()) {
        pickers::openPicker(QStringLiteral("halvxloc"), 0, &pageLookups());
    } else {
        endOpenBatch(p);
        pickers::openPicker(QStringLiteral("halvxuser"), 0, &pageLookups());
    }
    p.window.imposcre = 0;
}

// The look-up button beside the item field.
void pickItem(Page &p)
{
    p.window.imposcre = 1;
    pickers::openPicker(QStringLiteral("halvxitem"), 0, &pageLookups());
    p.window.imposcre = 0;
}

void pause10ms()
{
    if (QCoreApplication::instance())
        yielding::pump(10);
}

} // namespace

bool lookupitemForPage(Page &p, const QString &id) { return lookUpItemKeepingReserveDate(p, id); }

bool multiItemMode(const Page &p)
{
    const BookingMode mode = bookingMode(prefs(p));
    return prefBool(p, "multiitem") || mode == BookingMode::DespatchWithSerialNumbers || mode == BookingMode::BatchLocationManager || mode == BookingMode::TicketMatch;
}

bool advanceTransactionNumber() { return advanceTransactionNumber(bookingpage::current()); }

bool advanceTransactionNumber(Page &p)
{
    const QString body = prefText(p, "dispnumbody");
    const std::optional<QString> next = nextTransactionCounter(body);
    if (!next) {
        ui::msgbox(QStringLiteral("The transaction number ") + body + QStringLiteral(" is too large to be advanced"));
        showTransactionNumber(p);
        return false;
    }
    prefs(p).setValue(QStringLiteral("dispnumbody"), *next);
    showTransactionNumber(p);
    return true;
}

QList<PanelLine> instructionLines(const init::RecordTitles &titles, const QString &a, bool dueShown, BookingMode mode)
{
    const QString item = wordforms::titleCase(titles.item), user = wordforms::titleCase(titles.user),
                  loc = wordforms::titleCase(titles.location);
    const QString typeOrScan = QStringLiteral("Type Or Scan The Numbers");
    const QString boxes = QStringLiteral("Into The Boxes To The Left");
    // The deposit pages take a user's id and an amount of money: headed as
    // the location page they told a user paying money in to change an
    // item's location from the user and the item.
    const bool withdraw = same(a, QStringLiteral("Withdraw Deposit"));
    if (withdraw || same(a, QStringLiteral("Add Deposit")))
        return {{60, withdraw ? QStringLiteral("To Withdraw A Deposit") : QStringLiteral("To Add A Deposit")},
                {76, QStringLiteral("Type Or Scan The ") + user + QStringLiteral(" ID")},
                {92, QStringLiteral("And Type The Amount")},
                {108, boxes}};
    QString title;
    // "Cancel Reservation" holds no "Reserve", and the page would otherwise
    // tell a user cancelling a reservation to change an item's location.
    if (a.startsWith(QLatin1String("Cancel Reservation"), Qt::CaseInsensitive))
        title = QStringLiteral("To Cancel A Reservation");
    else if (a.contains(QLatin1String("Reserve"), Qt::CaseInsensitive))
        title = QStringLiteral("To Reserve A ") + item;
    else if (a.contains(QLatin1String("Component"), Qt::CaseInsensitive))
        title = QStringLiteral("To Allocate A Component");
    else if (dueShown)
        title = QStringLiteral("To Book ") + item + QStringLiteral("s In Or Out");
    else if (mode == BookingMode::TicketMatch)
        title = QStringLiteral("To Check A ") + item;
    else
        title = QStringLiteral("To Change An ") + item + QStringLiteral("s ") + loc;
    QString pairing;
    if (a.contains(QLatin1String("Component"), Qt::CaseInsensitive))
        pairing = QStringLiteral("From The ") + item + QStringLiteral(" And The Other ") + item;
    else if (dueShown)
        pairing = QStringLiteral("From The ") + item + QStringLiteral(" And ") + user;
    else
        pairing = QStringLiteral("From The ") + user + QStringLiteral(" And ") + item;
    if (!dueShown)
        return {{60, title}, {76, typeOrScan}, {92, pairing}, {108, boxes}};
    return {{20, title},
            {36, typeOrScan},
            {52, pairing},
            {68, boxes},
            {100, QStringLiteral("To Look Up Details In Database")},
            {116, QStringLiteral("Press = After The ID Number")},
            {132, QStringLiteral("To Alter The Return Date")},
            {148, QStringLiteral("Tab To The Due Back Field")}};
}

void bookingsetup()
{
    main &m = win();
    const Page &p = bookingpage::current();
    if (init::numusers == 0 || init::numitems == 0) {
        const bool users = init::numusers == 0;
        const QString word = users ? p.settings.titles.user : p.settings.titles.item;
        ui::msgbox(QStringLiteral("You don't have any ") + wordforms::titleCase(word) + QStringLiteral("s to track, I am creating you ") +
                   (users ? QStringLiteral("a ") : QStringLiteral("an ")) + word);
        datastore::clearscreen(users ? 6 : 4);
        m.TabPanel1()->setValue(users ? 5 : 4);
        // Marked new once its page shows: the page change commits what was
        // pending on the page it leaves, not this record.
        m.newrec = 1;
        datastore::addnewrecord();
        setText(m.Toplabel(), wordforms::titleCase(word) + QStringLiteral(" Register"));
        return;
    }
    setShown(m.BookingBox1(), true);
    setShown(m.BookingBox2(), true);
    setShown(m.currentListList(), true);
    setShown(m.Canvas3(), false);
    setShown(m.Canvas14(), false);
    const BookingMode mode = bookingMode(prefs(p));
    if (mode == BookingMode::DespatchSalesManager) {
        setShown(m.bookquancan(), true);
        poswin::POS::openFor(m.Toplabel() ? m.Toplabel()->text() : QString(), &pageLookups());
        return;
    }
    m.TabPanel1()->setValue(Page::PanelValue);
    if (m.ListBox9())
        m.ListBox9()->DeleteAllRows();
    bookingpage::current().listedUser.clear();
    setText(m.ScreenText(0), userWord(p) + QStringLiteral(" ID"));
    setText(m.ScreenText(1), itemWord(p) + QStringLiteral(" ID"));
    setShown(m.transactionid(), true);
    setText(m.ScreenText(2), QStringLiteral("Quantity"));
    bool pickers = true, itemPicker = true;
    QWidget *focusTo = m.userid();
    // A hidden user box holds the marker of the mode before ("**TIME", or
    // the single scan's user), never a user someone typed.
    const bool userBoxWasHidden = m.userid() && m.userid()->isHidden();
    switch (mode) {
    case BookingMode::TimeKeeperNoBookIn:
    case BookingMode::TimeKeeperBookInOut:
        setText(m.ScreenText(0), QString());
        setShown(m.due(), false);
        setShown(m.userid(), false);
        setText(m.userid(), QStringLiteral("**TIME"));
        pickers = itemPicker = false;
        focusTo = m.itemid();
        break;
    case BookingMode::LocationManager:
    case BookingMode::OperationManager:
    case BookingMode::BatchLocationManager:
        setText(m.ScreenText(3), QString());
        setShown(m.due(), false);
        setShown(m.userid(), true);
        setText(m.dueback(), QStringLiteral("**LOC"));
        break;
    case BookingMode::DespatchWithSerialNumbers:
    case BookingMode::ProcessManager:
        setText(m.ScreenText(2), mode == BookingMode::DespatchWithSerialNumbers ? QStringLiteral("Serial Number") : QStringLiteral("Stage"));
        setText(m.ScreenText(3), QStringLiteral("Due Back"));
        setShown(m.bookquancan(), true);
        setShown(m.due(), false);
        setShown(m.userid(), true);
        break;
    case BookingMode::SingleScan:
        setText(m.ScreenText(0), QString());
        setText(m.ScreenText(2), QString());
        setText(m.ScreenText(3), QStringLiteral("Due Back"));
        setShown(m.bookquancan(), false);
        setShown(m.due(), false);
        setShown(m.userid(), false);
        setText(m.userid(), QStringLiteral("000001"));
        pickers = false;
        focusTo = m.itemid();
        break;
    case BookingMode::TicketMatch:
        setShown(m.bookquancan(), false);
        setShown(m.due(), false);
        setShown(m.userid(), true);
        break;
    default: // book in/out, despatch, separate book in/out, attendance
        setText(m.ScreenText(3), QStringLiteral("Due Back"));
        setShown(m.due(), true);
        setShown(m.userid(), true);
        if (m.BookingBox())
            m.BookingBox()->setText(QStringLiteral("Book In/Out"));
        break;
    }
    if (userBoxWasHidden && shown(m.userid()))
        setText(m.userid(), QString());
    // Nor is the location modes' marker a due date: a mode that shows the
    // due box again shows it empty until a look-up proposes one.
    if (shown(m.due()) && m.dueback() && m.dueback()->text() == QLatin1String("**LOC"))
        setText(m.dueback(), QString());
    // The caption goes with its box: the single scan's reset hides both.
    setShown(m.ScreenText(0), shown(m.userid()));
    focus(focusTo);
    setShown(m.Canvas3(), pickers);
    setShown(m.Canvas14(), itemPicker);
}

void bookingModeStored()
{
    // The page's look and the marker in its hidden user field belong to one
    // mode; left as they were, the page would go on booking for the old mode
    // (the single scan's hidden user, or no user box in Book In/Out). The
    // location, component, reservation and deposit pages arrange themselves
    // for their command and have no mode of their own to follow.
    if (!bookingpage::Page::of(win()))
        return;
    Page &p = bookingpage::current();
    // The next booking is stored under the number the settings hold now, and
    // the transaction's documents print the number the page shows: a number
    // typed on the Serial Numbers page shows at once, not after the next
    // transaction has taken it under the old one.
    showTransactionNumber(p);
    if (!onBookingPage(p) || !isBookingAction(action(p)))
        return;
    // The set-up empties the current-items list; a user it leaves in the box
    // (a transaction going on) is listed again with what the user holds, as
    // the details beside the box still show that user.
    const QString listed = p.listedUser.trimmed();
    bookingsetup();
    if (!listed.isEmpty() && p.userid && shown(p.userid) && p.userid->text().trimmed() == listed) {
        p.listedUser = listed;
        MainMod::getuseritemscurrent(listed, p.ListBox9, p.settings);
    }
}

void resetbookingscreen() { resetbookingscreen(bookingpage::current()); }

void resetbookingscreen(Page &p)
{
    main &m = p.window;
    // The pictures the wells show now: a well is repainted below only when
    // its picture goes.
    const qint64 userShown = m.userpic.cacheKey();
    const qint64 itemShown = m.itempic.cacheKey();
    try {
        p.pricing.clear();
        p.chosenDue.clear();
        const BookingMode mode = bookingMode(prefs(p));
        if (mode != BookingMode::DespatchWithSerialNumbers && mode != BookingMode::ProcessManager)
            setShown(p.bookquancan, false);
        if (mode == BookingMode::SingleScan) {
            setShown(p.userid, false);
            setShown(p.ScreenText[0], false);
        } else if (mode == BookingMode::TimeKeeperNoBookIn || mode == BookingMode::TimeKeeperBookInOut) {
            setShown(p.due, false);
            setText(p.ScreenText[0], QString());
            setShown(p.userid, false);
            setText(p.userid, QStringLiteral("**TIME"));
        } else {
            setShown(p.userid, true);
            setShown(p.ScreenText[0], true);
        }
        if (p.ListBox9)
            p.ListBox9->DeleteAllRows();
        p.listedUser.clear();
        setText(p.StaticText18, QString());
        setText(p.BookQuantity, QString());
        // A quick quote handled by the point of sale keeps its user and its
        // number.
        const bool quick = m.dispctrl == main::TillQuickQuote;
        const bool multiPref = prefBool(p, "multiitem");
        if (!multiPref) {
            m.userpic = QPixmap();
            setText(p.copycat[12], QString());
            setText(p.comment, QString());
        }
        setText(p.copycat[3], QString());
        setText(p.copycat[4], QString());
        setText(p.comment1, QString());
        if (!quick) {
            setText(p.comment, QString());
            if (!multiPref && mode != BookingMode::TimeKeeperNoBookIn && mode != BookingMode::TimeKeeperBookInOut && mode != BookingMode::DespatchWithSerialNumbers && mode != BookingMode::BatchLocationManager && mode != BookingMode::TicketMatch) {
                setText(p.userid, QString());
                setText(p.copycat[0], QString());
                setText(p.copycat[2], QString());
            }
            if (mode == BookingMode::SingleScan)
                setText(p.userid, QStringLiteral("000001"));
        }
        setText(p.itemid, QString());
        setText(p.ItemStatus, QString());
        if (quick || multiItemMode(p)) {
            focus(p.itemid);
        } else {
            advanceTransactionNumber(p);
            focus(mode == BookingMode::TimeKeeperNoBookIn || mode == BookingMode::TimeKeeperBookInOut || mode == BookingMode::SingleScan ? p.itemid : p.userid);
        }
        m.itempic = QPixmap();
        // Only the two picture wells draw the cleared pictures, and only
        // when they showed one; every field and label above repaints itself
        // as its text changes. An update of the whole window here repainted
        // all of it after each booking, the most of what the operator waited
        // for between two scans.
        if (p.Canvas13 && m.userpic.cacheKey() != userShown)
            p.Canvas13->update();
        if (p.Canvas17 && m.itempic.cacheKey() != itemShown)
            p.Canvas17->update();
    } catch (...) {
        errors::logCaught("resetbookingscreen");
        ui::msgbox(QStringLiteral("resetbookingscreen exception"));
    }
}

void processbookinout() { processbookinout(bookingpage::current(), false); }

void processbookinout(bool extendUnasked) { processbookinout(bookingpage::current(), extendUnasked); }

void processbookinout(Page &p, bool extendUnasked)
{
    main &m = p.window;
    if (!onBookingPage(p))
        return;
    if (p.userid->text().trimmed().isEmpty() || p.itemid->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("User and Item fields must be filled in"));
        focus(m.dispctrl == main::TillQuickQuote ? p.itemid : p.userid);
        return;
    }
    const QString a = action(p);
    const bool panel = shown(p.bookquancan);
    // The quantity panel a look-up showed for a stock item books nothing
    // on the reservation, location, component and deposit pages: their
    // button and the reserve date's Return do what the page is for (the
    // Reserve button booked the item out to the user instead).
    const bool quantityBooking = panel && !same(a, QStringLiteral("Quick Quote")) && !same(a, QStringLiteral("Book Out")) &&
                                 !same(a, QStringLiteral("Book In")) && subModeOf(p, a) == SubMode::None;
    // Every booking action books the quantity the panel shows ("Book Out",
    // "Book In" and quotes as much as "Book In/Out").
    if (isBookingAction(a) && refusedQuantity(p))
        return;
    // The user field's focus ends an open multi-item run: a booking of such
    // a run keeps the focus with the item, or it would end its own run and
    // book the next scan with the user already gone. The batch modes are
    // multi-item runs without the "multiitem" preference.
    focus(m.dispctrl == main::TillQuickQuote || multiItemMode(p) ? p.itemid : p.userid);
    if (!same(a, QStringLiteral("Book Out")) && !same(a, QStringLiteral("Quick Quote")) && !same(a, QStringLiteral("Process")) &&
        endsWith(p.ItemStatus->text(), QStringLiteral("NEW")) && same(prefText(p, "initialbooking"), QStringLiteral("IN")))
        setText(p.ItemStatus, QStringLiteral("OUT"));
    bool result = false;
    if (quantityBooking) {
        result = bookQuantity(p, extendUnasked);
        // Made, it moves the page on to the next booking as the booking by
        // status below does (a refusal leaves the page as it stands).
        if (result)
            resetbookingscreen(p);
    } else if (!runSubMode(p, true, result)) {
        // (The deposit pages' item box holds an amount: the button moves the
        // money as Return does, and never books an item of that id.)
        const QString items = p.itemid->text().trimmed();
        const QStringList ids = items.contains(QLatin1Char(',')) ? items.split(QLatin1Char(',')) : QStringList{items};
        // "Book In" and "Book Out" decide the direction themselves; the
        // other actions follow the stored status. The attendance and
        // operation managers book nothing in: their one menu row opens the
        // page as "Book In", yet each scan there is a record the stored
        // status decides, as on "Book In/Out" (taken as a book-in, every
        // item that is in was refused and nothing could be recorded).
        const BookingMode mode = bookingMode(prefs(p));
        const bool recordsEveryScan = mode == BookingMode::AttendanceManager || mode == BookingMode::OperationManager;
        auto booksIn = [&a, &p, recordsEveryScan](const QString &id) {
            if (same(a, QStringLiteral("Book In")) && !recordsEveryScan)
                return true;
            if (same(a, QStringLiteral("Book Out")))
                return false;
            return same(itemlookup::storedStatus(id, p.settings), QStringLiteral("OUT"));
        };
        // Checked before any of the list is booked, so that a refusal books
        // none of it.
        if (dueDateUnreadable(p) && !std::all_of(ids.begin(), ids.end(), booksIn)) {
            refuseDueDate(p);
            return;
        }
        for (const QString &id : ids) {
            const bool in = booksIn(id);
            result = in ? dbbookin(p, 0, id) : dbbookout(p, 0, id, extendUnasked);
            if (ids.size() > 1 && QCoreApplication::instance())
                yielding::yield();
        }
        resetbookingscreen(p);
    }
    if (prefBool(p, "multiitem")) {
        p.listedUser = p.userid->text().trimmed();
        MainMod::getuseritemscurrent(p.listedUser, p.ListBox9, p.settings);
    }
    m.itempic = QPixmap();
    // On the Reserve page the box holds the reserve date, which the next
    // reservation takes as a reservation by Return does (emptied, the next
    // one was refused as a date that cannot be read).
    if (m.dispctrl == main::PlainBooking && result && subModeOf(p, a) != SubMode::Reserve)
        setText(p.dueback, QString());
    setText(p.BookQuantity, QString());
}

void multiitemmodeendbatch() { multiitemmodeendbatch(bookingpage::current()); }

void multiitemmodeendbatch(Page &p)
{
    main &m = p.window;
    try {
        p.batchOpen = false;
        const char *const keys[] = {"receipt", "PrintInvoice", "PrintAddressNote"};
        for (int type = 0; type < 3; ++type) {
            pause10ms();
            if (prefBool(p, keys[type]))
                shippinglabel(type);
        }
        waitForNextUser(p);
    } catch (...) {
        reportCaught("multiitemmodeendbatch");
    }
}

void shippinglabel(int type)
{
    Page &p = bookingpage::current();
    main &m = p.window;
    // The page's fields show what the document is for, as the layout's
    // custom values.
    const QString customer = p.userid->text().trimmed();
    const QString transaction = p.transactionid->text().mid(15).trimmed();
    setText(m.labstart(3), customer);
    setText(m.labstart(2), transaction);
    printrun::printTransactionDocument(type, customer, transaction, mainwin::printDialogs());
}

void installBookingPage(main &w)
{
    // Made with the page's controls: at start when the start shows the
    // page, else when it is first shown or looked up.
    w.whenMade(QStringLiteral("itemid"), -1, [&w] { new bookingpage::Page(w); });
}

} // namespace mainwin

namespace bookingpage {

using mainwin::main;

void link()
{
    class Part : public mainwin::PagePart {
    public:
        tablewin::LayoutTable table(mainwin::PageTable which) override
        {
            return which == mainwin::PageTable::Booking ? bookingTable() : tablewin::LayoutTable{};
        }
        void installHandlers(main &w) override { mainwin::installBookingPage(w); }
    };
    static Part part;
    mainwin::addPage(part);
}

Page::Page(main &w, bool connected, datastore::RunSettings &settings)
    : QObject(&w),
      window(w),
      settings(settings),
      itemid(w.itemid()),
      userid(w.userid()),
      dueback(w.dueback()),
      BookQuantity(w.BookQuantity()),
      BookingBox(w.BookingBox()),
      BookingBox1(w.BookingBox1()),
      BookingBox2(w.BookingBox2()),
      Canvas3(w.Canvas3()),
      Canvas14(w.Canvas14()),
      Canvas15(w.Canvas15()),
      Canvas10{w.Canvas10(0), w.Canvas10(1)},
      Canvas13(w.Canvas13()),
      Canvas17(w.Canvas17()),
      Canvas18(w.Canvas18()),
      recordBrowseNext(w.recordBrowseNext()),
      recordBrowsePrev(w.recordBrowsePrev()),
      recordBrowseLbl(w.recordBrowseLbl()),
      Toplabel(w.Toplabel()),
      TabPanel1(w.TabPanel1()),
      due(w.due()),
      bookquancan(w.bookquancan()),
      transactionid(w.transactionid()),
      ItemStatus(w.ItemStatus()),
      StaticText18(w.StaticText18()),
      comment(w.comment()),
      comment1(w.comment1()),
      ListBox9(w.ListBox9()),
      ScreenText{w.ScreenText(0), w.ScreenText(1), w.ScreenText(2), w.ScreenText(3)}
{
    setObjectName(QStringLiteral("bookingPage"));
    for (int i : {0, 2, 3, 4, 12})
        copycat[i] = w.copycat(i);
    if (!connected)
        return;
    // A key the page takes goes no further; a failure in a handler is said
    // and the key is left to the field.
    auto keys = [this](kinds::TextField *field, bool (*handler)(Page &, const QString &), const char *name) {
        if (!field)
            return;
        connect(field, &kinds::TextField::KeyDown, this, [this, handler, name](const QString &key, bool *handled) {
            bool taken = false;
            // A booking's look-ups open their databases one by one: a
            // server away is said once for the key, not by each of them.
            // The key's state is kept in the page's settings, which those
            // opens are handed.
            const databaseutils::OneCommand command(this->settings);
            try {
                taken = handler(*this, key);
            } catch (...) {
                mainwin::reportCaught(name);
            }
            if (handled)
                *handled = taken;
        });
    };
    keys(itemid, mainwin::itemidKey, "itemid_KeyDown");
    keys(userid, mainwin::useridKey, "userid_KeyDown");
    keys(BookQuantity, mainwin::bookQuantityKey, "BookQuantity_KeyDown");
    keys(dueback, mainwin::duebackKey, "dueback_KeyDown");
    for (QLineEdit *field : {static_cast<QLineEdit *>(itemid), static_cast<QLineEdit *>(userid),
                             static_cast<QLineEdit *>(dueback), static_cast<QLineEdit *>(BookQuantity)})
        keepFieldFrames(field);
    // The page's own writes now and then set a field's text and take it
    // back within one key (a book-in's look-up shows the loan's due date,
    // which the booking clears at once): nothing but the text sets a
    // field's look, so one put back as it was repaints nothing.
    for (kinds::TextField *field : {itemid, userid, dueback, BookQuantity})
        if (field)
            field->setKeepsLookForTextPutBack(true);
    // The labels beside and under the fields are drawn again at each
    // booking, most of them with the texts they had (the user's name set
    // again at the look-up, a label beneath one whose text changed).
    for (kinds::Label *label : {transactionid, ItemStatus, StaticText18, comment, comment1})
        keepLabelPictures(label);
    for (kinds::Label *label : copycat)
        keepLabelPictures(label);
    if (userid) {
        connect(userid, &kinds::TextField::GotFocus, this, [this] { mainwin::endOpenBatch(*this); });
        connect(userid, &kinds::TextField::LostFocus, this, [this] { mainwin::userLeft(*this); });
    }
    // Only keys typed or scanned into the fields: the page's own writes
    // (a reset, a browse, the pickers) show what they write.
    auto edited = [this](kinds::TextField *field, void (*handler)(Page &), const char *name) {
        if (field)
            connect(field, &QLineEdit::textEdited, this, [this, handler, name] {
                try {
                    handler(*this);
                } catch (...) {
                    mainwin::reportCaught(name);
                }
            });
    };
    edited(userid, mainwin::userEdited, "userid_TextChange");
    edited(itemid, mainwin::itemEdited, "itemid_TextChange");
    if (dueback)
        connect(dueback, &QLineEdit::textEdited, this, [this](const QString &text) { chosenDue = text; });
    // The current items list is emptied after each booking and filled
    // again at the next look-up, mostly with the rows it showed before. Its
    // cells' colours (the details pages' row colours: a tint by the row's
    // number, the overdue colour by its tag, the selection) follow from the
    // cell alone, so each cell is drawn once and copied after.
    // Its scroll bars, hidden when it is emptied and shown at the fill, and
    // its heading, repainted with it, are copied from their pictures too.
    if (kinds::Listbox *list = ListBox9) {
        // The first column shows the booking's stored date, "2027-01-31";
        // the page's 60 pixels cut it short in the list's 12-pixel font.
        list->widenColumnFor(0, QStringLiteral("8888-88-88"));
        // Emptied (Clear Screen, a booking, the page opened again) the list
        // goes back to its first column: scrolled along to see a loan's
        // quantity, it would otherwise show the next user's loans by their
        // blank last columns, a row of nothing under blank headings.
        connect(list->model(), &QAbstractItemModel::rowsRemoved, list, [list] {
            if (list->rowCount() == 0)
                list->horizontalScrollBar()->setValue(0);
        });
        list->setCellPicturesKept(true);
        // Its frame, heading, view and scroll bars cover it whole: painted
        // opaque, the box and the page behind it are not painted again
        // beneath it each time a scroll bar comes or goes.
        list->setAutoFillBackground(true);
        bookingpage::keepScrollBarPictures(list);
        bookingpage::keepHeadingPictures(list->horizontalHeader());
    }

    auto released = [this](ButtonBox *button, void (*handler)(Page &)) {
        if (button)
            connect(button, &ButtonBox::MouseUp, this, [this, handler] { handler(*this); });
    };
    released(BookingBox, [](Page &p) { mainwin::processbookinout(p, false); });
    released(BookingBox1, [](Page &p) { mainwin::multiitemmodeendbatch(p); });
    released(BookingBox2, mainwin::clearScreen);

    auto pressed = [this](ButtonBox *button, void (*handler)(Page &)) {
        if (button)
            connect(button, &ButtonBox::Action, this, [this, handler] { handler(*this); });
    };
    pressed(Canvas3, mainwin::pickUserOrMaster);
    pressed(Canvas14, mainwin::pickItem);
    pressed(Canvas15, mainwin::openCalendar);
    // The label editor's calendar is made with its page, which the start
    // may hold back.
    for (int i = 0; i < 2; ++i)
        w.withControl(QStringLiteral("CalBlock1"), i, [this](QObject *o) {
            if (auto *cal = qobject_cast<CalBlock *>(o))
                connect(cal, &CalBlock::DateMade, this, [this, cal] { mainwin::calendarDateMade(*this, cal); });
        });

    // Every field and label that changes on a panel repaints the part of
    // it beneath, and the window's surface, the page holder and the page
    // were painted first under that part, though only the surface shows
    // through the panel. A panel draws the surface itself where it is
    // repainted and covers all its pixels: the holder and the page beneath
    // it are not painted at all for what stands on it. (A panel not marked
    // so leaves the surface to the window.)
    const auto overSurface = [this](Canvas *c, QPainter &g) {
        if (!c->testAttribute(Qt::WA_OpaquePaintEvent))
            return;
        const QRegion part = c->paintedRegion();
        window.paintSurfaceBeneath(g, c, part.isEmpty() ? c->rect() : part.boundingRect());
    };
    for (int i = 0; i < 2; ++i) {
        Canvas *panel = Canvas10[i];
        if (!panel)
            continue;
        // The transaction's number changes on the strip at each booking.
        panel->setAttribute(Qt::WA_OpaquePaintEvent);
        connect(panel, &Canvas::Paint, this, [this, panel, i, overSurface](QPainter *g) {
            if (!g)
                return;
            overSurface(panel, *g);
            mainwin::paintCanvas10(*this, *g, panel, i);
        });
        // The panels take their own presses.
        connect(panel, &Canvas::MouseDown, this, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
    }
    if (Canvas18) {
        Canvas18->setAttribute(Qt::WA_OpaquePaintEvent);
        connect(Canvas18, &Canvas::Paint, this,
                [this, c = Canvas18, heading = std::make_shared<mainwin::KeptHeading>(), overSurface](QPainter *g) {
            if (!g)
                return;
            overSurface(c, *g);
            mainwin::paintCanvas18(*this, *g, c, *heading);
        });
    }
    if (Canvas13)
        connect(Canvas13, &Canvas::Paint, this, [this, c = Canvas13](QPainter *g) {
            if (g)
                mainwin::paintPicture(*g, c, window.userpic);
        });
    if (Canvas17)
        connect(Canvas17, &Canvas::Paint, this, [this, c = Canvas17](QPainter *g) {
            if (g)
                mainwin::paintPicture(*g, c, window.itempic);
        });
    // The browse arrows step through a multi-pick and leave the press to
    // the arrow.
    auto browseWith = [this](kinds::PopupArrow *arrow, int step) {
        if (!arrow)
            return;
        connect(arrow, &Canvas::MouseDown, this, [this, step](int, int, bool *accept) {
            mainwin::browse(*this, step);
            if (accept)
                *accept = false;
        });
    };
    browseWith(recordBrowseNext, 1);
    browseWith(recordBrowsePrev, -1);
    if (TabPanel1) {
        shownPage = TabPanel1->value();
        connect(TabPanel1, &kinds::PagePanel::Change, this, &Page::pageChanged);
    }
}

void Page::pageChanged()
{
    const int was = shownPage;
    shownPage = TabPanel1->value();
    if (shownPage != PanelValue || was == shownPage)
        return;
    pricing.clear();
    if (bookquancan)
        bookquancan->hide();
    // Through the labels' own setText, which keeps the text they report.
    for (kinds::Label *label :
         {StaticText18, copycat[0], copycat[2], copycat[3], copycat[12], copycat[4], comment, comment1, ItemStatus})
        if (label)
            label->clear();
    for (kinds::TextField *field : {itemid, dueback, userid})
        if (field)
            field->setText(QString());
    if (transactionid) {
        auto pref = [this](const char *key, const char *fallback) {
            return Dictionary::textOf(settings.prefs.Lookup(QLatin1String(key), QString::fromLatin1(fallback)));
        };
        transactionid->setText(QStringLiteral("Transaction ID: ") + pref("dispnumpre", "") + pref("dispnumbody", "1"));
    }
}

void Page::ShownPricing::clear()
{
    price.clear();
    discount.clear();
    tax.clear();
}

Page *Page::of(const main &w) { return w.findChild<Page *>(QStringLiteral("bookingPage"), Qt::FindDirectChildrenOnly); }

Page &current()
{
    main &w = mainwin::instance();
    if (Page *page = Page::of(w))
        return *page;
    // Where the application installs the page, it is made with its
    // controls, which a lookup makes.
    w.itemid();
    if (Page *page = Page::of(w))
        return *page;
    return *new Page(w, false);
}

namespace {

void lookUpItemAgain(const QString &id)
{
    // A look-up of the page's own is under way: it shows what it reads.
    if (!mainwin::exists() || mainwin::instance().lookingUp)
        return;
    Page *p = Page::of(mainwin::instance());
    // The description shows while the look-up's item stands in the box; a
    // key typed over the id takes it away.
    if (!p || !p->itemid || !p->copycat[3] || !p->dueback || p->copycat[3]->text().isEmpty() ||
        !lookuputil::same(p->itemid->text().trimmed(), id.trimmed()))
        return;
    const QString due = p->dueback->text();
    const bool typed = due != p->lookedUpDue;
    mainwin::lookupitemForPage(*p, QString());
    if (typed)
        p->dueback->setText(due);
}

} // namespace

void rereadItem(const QString &id)
{
    if (!mainwin::exists())
        return;
    // Once the peer has its answer: the look-up may say something in a box
    // (none of a stock item left), which must not hold the peer's reply.
    QTimer::singleShot(0, &mainwin::instance(), [id] { lookUpItemAgain(id); });
}

void relistUserItems()
{
    if (!mainwin::exists())
        return;
    Page *p = Page::of(mainwin::instance());
    if (!p || !p->ListBox9 || !p->userid || p->listedUser.trimmed().isEmpty() ||
        p->userid->text().trimmed() != p->listedUser.trimmed())
        return;
    MainMod::getuseritemscurrent(p->listedUser, p->ListBox9, p->settings);
    // The note beside the user follows what the user holds now, as the
    // user's look-up sets it: a loan a peer ended, or made already past its
    // date, would otherwise leave the page saying the opposite of the list.
    if (!p->comment)
        return;
    const QString overdueNote = QStringLiteral("This user has overdue items");
    try {
        const bool overdue = userlookup::holdsOverdue(p->listedUser, lookuputil::now(), p->settings);
        if (overdue && p->comment->text() != overdueNote) {
            p->comment->setText(overdueNote);
        } else if (!overdue && p->comment->text() == overdueNote) {
            const userlookup::UserRecord user = userlookup::find(p->listedUser, false, p->settings);
            if (user.found)
                p->comment->setText(user.comment);
        }
    } catch (...) {
        // The peer's booking is made and answered; the note stays as it was.
        errors::logCaught("the overdue note of the booking page");
    }
}

} // namespace bookingpage
