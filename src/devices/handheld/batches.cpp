#include "devices/handheld/batches.h"
#include "state/yield.h"

#include "db/database.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "devices/handheld/parsers.h"
#include "records/bookingforms.h"
#include "records/bookingmode.h"
#include "records/booking.h"
#include "records/datastore.h"
#include "records/onlinelookup.h"
#include "records/recordscreen.h"
#include "state/dictionary.h"
#include "uitable/kinds.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "ui/uiservice.h"
#include "uicommon/progresswindows.h"
#include "state/clock.h"

#include <QPointer>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace handheld {

namespace {

constexpr Qt::CaseSensitivity ci = Qt::CaseInsensitive;

QString pref(const char *key)
{
    return init::prefsdictionary.Lookup(QString::fromLatin1(key), QString()).toString();
}
int prefInt(const char *key) { return init::prefsdictionary.Lookup(QString::fromLatin1(key), 0).toInt(); }

bool is(const QString &a, const char *b) { return a.compare(QLatin1String(b), ci) == 0; }

// The shared "please wait" window for the length of a run.
class WaitingShown {
public:
    WaitingShown() { Waiting::instance(); }
    ~WaitingShown() { Waiting::closeIfOpen(); }
};

// Collects the ids the booking engine did not find during a run: every
// unknown user it booked to "0000" instead (not only the last), and the
// unknown items, each once in the order first met.
class Missing {
public:
    // After each book-out.
    void take(const BatchPage::NotFound &missing)
    {
        add(m_users, missing.user);
        add(m_items, missing.item);
    }
    void report(BatchPage &page)
    {
        if (!m_users.isEmpty() || !m_items.isEmpty())
            page.reportMissing(m_users, m_items);
    }

private:
    static void add(QStringList &list, const QString &id)
    {
        const QString t = id.trimmed();
        if (t.isEmpty() || t == QLatin1String("0000"))
            return;
        for (const QString &have : list)
            if (have.compare(t, ci) == 0)
                return;
        list << t;
    }
    QStringList m_users;
    QStringList m_items;
};

// A scan's own moment as the booking reads it: a date the date parser
// takes and a time of hours, minutes and perhaps seconds that is a time of
// day. The booking would otherwise stamp it with a moment no one scanned
// at (today for a date it cannot read, midnight for an hour past 23).
//
// The reader writes its dates in the user's short form, and a date keyed on
// it or typed into the window is the user's own: each reads as a date typed
// at the desk does, three numbers in the user's order only, so a scan dated
// "15/03/2012" under a month-first setting is not booked on the 15th of
// March as if the order did not matter.
bool readableMoment(const QString &date, const QString &time)
{
    if (!datastore::bookingforms::parsetypeddate(date))
        return false;
    const QStringList hms = time.trimmed().split(QLatin1Char(':'));
    if (hms.size() < 2 || hms.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    for (int k = 0; k < int(hms.size()); ++k) {
        const QString part = hms.at(k).trimmed();
        if (part.isEmpty() || !part.at(0).isDigit())
            return false;
        v[k] = int(Dictionary::leadingNumber(part));
    }
    return QTime(v[0], v[1], v[2]).isValid();
}

// The scans a run handed on that were not booked (refused, not found by
// the look-up, or an extension declined), each as it stands in the list.
// Each refusal said why as it came, in words that do not name the scan;
// named once at the end, the run's closing words do not pass them off as
// processed.
class NotBooked {
public:
    void add(const QString &line) { m_lines << line; }
    // A book-out: an item the engine did not find is listed with the
    // missing ids instead.
    void take(const QString &line, const BatchPage::NotFound &outcome)
    {
        if (!outcome.booked && outcome.item.trimmed().isEmpty())
            add(line);
    }
    void report() const
    {
        if (!m_lines.isEmpty())
            ui::msgbox(QStringLiteral("These scans were not booked:") + kCR + m_lines.join(kCR));
    }

private:
    QStringList m_lines;
};

// While a batch runs: its boxes go on to the program's service as they
// come, but the sentence for rows another station held only the first
// time. Every held scan's booking says it; said once, the scans it stopped
// are named at the end with those not booked.
class HeldSaidOnce : public ui::UiService {
public:
    HeldSaidOnce() : m_next(ui::service()) { ui::install(this); }
    ~HeldSaidOnce() override { ui::install(&m_next); }
    HeldSaidOnce(const HeldSaidOnce &) = delete;
    HeldSaidOnce &operator=(const HeldSaidOnce &) = delete;

    void message(const QString &text, const QString &title) override
    {
        if (text == databaseutils::heldRowsText()) {
            if (m_said)
                return;
            m_said = true;
        }
        m_next.message(text, title);
    }
    ui::Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
    {
        return m_next.question(text, title, withCancel, parent);
    }
    bool prompt(const QString &text, const QString &title, QString &value, bool password) override
    {
        return m_next.prompt(text, title, value, password);
    }
    int login(const QString &heading, const QString &caption, const QString &userCaption, QString &user,
              QString &password) override
    {
        return m_next.login(heading, caption, userCaption, user, password);
    }
    void progressShow(const QString &caption) override { m_next.progressShow(caption); }
    void progressSetCaption(const QString &caption) override { m_next.progressSetCaption(caption); }
    void progressClose() override { m_next.progressClose(); }
    bool progressVisible() const override { return m_next.progressVisible(); }
    void progressShowCancellable(const QString &caption) override { m_next.progressShowCancellable(caption); }
    bool progressCancelled() const override { return m_next.progressCancelled(); }
    QString chooseFile(const QString &caption, const QString &filter, const QString &lookIn) override
    {
        return m_next.chooseFile(caption, filter, lookIn);
    }
    QString chooseFileIn(const QString &caption, const QString &filter, const QString &lookIn,
                         const QString &startIn) override
    {
        return m_next.chooseFileIn(caption, filter, lookIn, startIn);
    }

private:
    ui::UiService &m_next;
    bool m_said = false;
};

QString stopped(int line, const std::exception &e)
{
    return QStringLiteral("The batch stopped at line ") + QString::number(line) + QStringLiteral(": ") +
           QString::fromUtf8(e.what());
}

// The code of a time-stamped scan (date, time, code): all that follows the
// time, commas and all, as the reader scanned it. A code may hold commas;
// its first part alone is another item's id, or none.
QString stampedCode(const QString &line)
{
    const qsizetype first = line.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : line.indexOf(QLatin1Char(','), first + 1);
    return second < 0 ? QString() : line.mid(second + 1);
}

} // namespace

bool timeStamped(const QString &scanList) { return scanLines(scanList).value(0).count(QLatin1Char(',')) >= 2; }

// ---- Batch booking ----

BatchRun batchbooking(BatchPage &page, int mode, const BatchInput &input)
{
    BatchRun run;
    const QStringList lines = scanLines(input.scanList);
    const int n = int(lines.size());
    const QString first = lines.value(0);
    page.clearPricing();

    if (timeStamped(input.scanList)) {
        // Date, time and code: booked with their moments only by the timed
        // batches.
        const QString item = wordforms::titleCase(init::data1title);
        ui::msgbox(QStringLiteral("These scans carry their dates and times. Book them with \"Process ") + item +
                   datastore::screenState().ending + QStringLiteral("\" or \"Record Attendance For ") + item +
                   datastore::screenState().ending + QStringLiteral("\" (booking modes 9, 10 and 12)."));
        return run;
    }
    // A list without a scan books nothing: no user is asked for, and no
    // transaction is closed, which would skip its number and print its
    // documents (receipt, invoice, address label) with nothing on them.
    if (std::all_of(lines.begin(), lines.end(), blank)) {
        run.closeWindow = true;
        return run;
    }
    const bool paired = first.count(QLatin1Char(',')) == 1;
    const bool out = mode == 1;
    const datastore::BookingMode bookingmode = datastore::BookingMode(prefInt("bookingmode"));
    const bool inOut = bookingmode == datastore::BookingMode::BookInOut
        || bookingmode == datastore::BookingMode::TimeKeeperBookInOut;

    // The book-outs carry the due-back panel's date. One that cannot be read
    // would be booked as due today, every item then overdue by tomorrow: the
    // run is refused before the user pick and before any booking, as the
    // booking page refuses it, and the window keeps its list for the date to
    // be corrected.
    if (out) {
        const QString due = input.dueback.trimmed();
        if (!due.isEmpty() && !due.startsWith(QLatin1String("**")) && !datastore::bookingforms::parsetypeddate(due)) {
            ui::msgbox(QStringLiteral("The due date \"") + due + QStringLiteral("\" cannot be read as a date"));
            return run;
        }
    }

    QString user;
    int start = 0;
    if (!paired) {
        if (bookingmode == datastore::BookingMode::TimeKeeperBookInOut) {
            user = QStringLiteral("**TIME");
        } else if (out && page.optionKey()) {
            user = blank(first) ? QStringLiteral("0000") : first;
            start = 1;
        } else if (out) {
            if (!page.pickUser())
                return run;
            user = page.user();
        } else {
            user = QStringLiteral("0000");
        }
    }

    Missing missing;
    NotBooked notBooked;
    {
        WaitingShown waiting;
        // A scan whose rows another station holds waits for them; the scans
        // after it do not wait again, so a list of held scans is given up
        // on in one wait, each named at the end.
        const databaseutils::OneLockWait oneWait;
        const HeldSaidOnce heldSaid;
        const QString discount = input.discount;
        page.setDiscount(discount);
        QString body = pref("dispnumbody");
        bool closed = false;
        const bool initialIn = is(pref("initialbooking"), "IN");
        for (int i = start; i < n; ++i) {
            try {
                QString code;
                if (paired) {
                    const QString u = field(lines.at(i), QLatin1Char(','), 1);
                    user = blank(u) ? QStringLiteral("0000") : u;
                    code = field(lines.at(i), QLatin1Char(','), 2);
                    // A scan whose user was not scanned before it (a code
                    // alone on its line) books nothing: named at the end
                    // among the scans not booked, not let go without a word
                    // under "processed".
                    if (blank(code) && !blank(lines.at(i)) && !lines.at(i).contains(QLatin1Char(','))) {
                        notBooked.add(lines.at(i));
                        continue;
                    }
                } else {
                    code = lines.at(i);
                }
                if (blank(code))
                    continue;
                // Every booking of one transaction carries its number.
                init::prefsdictionary.setValue(QStringLiteral("dispnumbody"), body);
                page.setTransaction(QStringLiteral("Transaction ID: ") + pref("dispnumpre") + body);
                closed = false;
                if (is(code, "****")) {
                    page.setUser(user);
                    page.endbatch();
                    body = pref("dispnumbody");
                    closed = true;
                    ++run.processed;
                    // A plain list names the next user on the line after;
                    // each paired line carries its own.
                    if (!paired) {
                        ++i;
                        user = lines.value(i);
                    }
                    continue;
                }
                page.setItem(code);
                page.setUser(user);
                if (i + 1 < n && is(lines.at(i + 1), "del")) {
                    ++i;
                    continue;
                }
                ++run.processed;
                if (inOut) {
                    page.setDiscount(discount);
                    if (!page.lookupitem()) {
                        notBooked.add(lines.at(i));
                        continue;
                    }
                    const QString top = page.toplabel();
                    QString status = page.itemstatus();
                    const bool outPage = is(top, "Book Out") || is(top, "Quick Quote") || is(top, "Process");
                    if (!outPage && status.endsWith(QLatin1String("NEW"), ci) && initialIn) {
                        page.setItemstatus(QStringLiteral("OUT"));
                        status = QStringLiteral("OUT");
                    }
                    const bool bookOut = blank(status) || status.endsWith(QLatin1String("IN"), ci) ||
                                         (status.endsWith(QLatin1String("NEW"), ci) && !initialIn) || outPage;
                    if (bookOut) {
                        // Lent with the window's due-back date, as a book-out
                        // to users is: shown and typed, it was dropped.
                        if (!blank(input.dueback))
                            page.setDueback(input.dueback);
                        const BatchPage::NotFound o = page.bookout(paired);
                        missing.take(o);
                        notBooked.take(lines.at(i), o);
                    } else if (!page.bookin()) {
                        notBooked.add(lines.at(i));
                    }
                } else if (out) {
                    page.setDiscount(discount);
                    if (!page.lookupitem()) {
                        notBooked.add(lines.at(i));
                        continue;
                    }
                    if (i + 1 < n && is(lines.at(i + 1), "ret")) {
                        if (!page.bookin())
                            notBooked.add(lines.at(i));
                        ++i;
                    } else {
                        // A field left holding blanks is an emptied one:
                        // copied, it would lend the item as due today.
                        if (!blank(input.dueback))
                            page.setDueback(input.dueback);
                        const BatchPage::NotFound o = page.bookout(paired);
                        missing.take(o);
                        notBooked.take(lines.at(i), o);
                    }
                } else if (!page.bookin()) {
                    notBooked.add(lines.at(i));
                }
            } catch (const std::exception &e) {
                ui::msgbox(stopped(i + 1, e));
                return run;
            }
            yielding::yield();
        }
        if (out && !paired && !closed) {
            page.setUser(user);
            page.endbatch();
        }
    }
    run.closeWindow = true;
    notBooked.report();
    missing.report(page);
    return run;
}

// ---- Timed batches ----

BatchRun timedbatchprocess(BatchPage &page, int mode, const BatchInput &input)
{
    BatchRun run;
    const QStringList lines = scanLines(input.scanList);
    const int n = int(lines.size());
    const QDateTime clock = label::now();
    auto line = [&](int i1) { return i1 >= 1 && i1 <= n ? lines.at(i1 - 1) : QString(); };
    // A withdrawal is the word alone; a code that holds it ("MODEL7") is a
    // code.
    auto isDel = [](const QString &l) { return l.trimmed().compare(QLatin1String("del"), ci) == 0; };
    auto userOf = [](const QString &l) { return l.contains(QLatin1Char(',')) ? stampedCode(l) : l; };
    QString gbdateLocal, gbtimeLocal;
    QString &gbdate = input.gbdate ? *input.gbdate : gbdateLocal;
    QString &gbtime = input.gbtime ? *input.gbtime : gbtimeLocal;

    QString user = QStringLiteral("0000");
    int i = 1;
    if (mode == 1) {
        user = userOf(line(1));
        i = 2;
    }
    Missing missing;
    NotBooked notBooked;
    QStringList unreadable;
    // Held rows are waited for once in the run, as in batchbooking.
    std::optional<databaseutils::OneLockWait> oneWait;
    oneWait.emplace();
    std::optional<HeldSaidOnce> heldSaid;
    heldSaid.emplace();
    for (; i <= n; ++i) {
        try {
            QString current = line(i);
            if (blank(current))
                continue;
            if (current.contains(QLatin1String("****"))) {
                ++i;
                user = userOf(line(i));
                continue;
            }
            if (current.size() == 1) {
                // A date keyed one character a line.
                QString date = current;
                if (i < n) {
                    for (;;) {
                        ++i;
                        if (i >= n)
                            break;
                        const QString l = line(i);
                        if (isDel(l))
                            date.clear();
                        else if (l.size() == 1) {
                            date += l;
                            if (date.size() == 2 || date.size() == 5)
                                date += QLatin1Char('/');
                        }
                        current = l;
                        if (l.size() > 1)
                            break;
                    }
                    if (i == n)
                        current = line(n);
                }
                // Its two-digit year is the one every date the user types
                // gets: "87" was long ago, not sixty years ahead.
                if (bool digits = false; date.size() == 8) {
                    const int twoDigits = date.right(2).toInt(&digits);
                    date = date.left(6) + (digits && date.at(6).isDigit()
                                               ? QString::number(label::yearOfTwoDigits(twoDigits))
                                               : QString::number(clock.date().year()).left(2) + date.right(2));
                }
                date = date.left(10);
                if (const auto d = datastore::bookingforms::parsetypeddate(date)) {
                    gbdate = datastore::bookingforms::shortdate(d->date());
                    gbtime = datastore::bookingforms::shorttime(clock.time());
                }
                if (blank(current))
                    continue;
            }
            if (isDel(current))
                continue;
            QString code = current;
            if (current.contains(QLatin1Char(','))) {
                const QString date = field(current, QLatin1Char(','), 1);
                const QString time = field(current, QLatin1Char(','), 2);
                if (!readableMoment(date, time)) {
                    // Not booked at a moment made up for it: the scan is
                    // named at the end, and the moment above it stays for
                    // the lines after it, as after a keyed date that is no
                    // date. A scan withdrawn by the line after it is not.
                    if (!isDel(line(i + 1)))
                        unreadable << current;
                    continue;
                }
                gbdate = date;
                gbtime = time;
                code = stampedCode(current);
            }
            page.setItem(code);
            page.setUser(user);
            if (isDel(line(i + 1)))
                continue;
            const BatchPage::NotFound o = page.bookout(false);
            missing.take(o);
            notBooked.take(current, o);
            ++run.processed;
        } catch (const std::exception &e) {
            gbdate.clear();
            gbtime.clear();
            ui::msgbox(stopped(i, e));
            return run;
        }
        yielding::yield();
    }
    heldSaid.reset();
    oneWait.reset();
    gbdate.clear();
    gbtime.clear();
    run.closeWindow = true;
    if (!unreadable.isEmpty())
        ui::msgbox(QStringLiteral("These scans were not booked: their date or time cannot be read") + kCR +
                   unreadable.join(kCR));
    notBooked.report();
    missing.report(page);
    return run;
}

// ---- The till ----

BatchRun batchinout(const QString &scanList, datastore::PointOfSale *till)
{
    BatchRun run;
    for (const QString &line : scanLines(scanList)) {
        if (blank(line))
            continue;
        if (till) {
            till->setposproductcode(line);
            if (till->poslookupitem(0, till->posproductcode())) {
                till->booktolist();
                till->setposquantity(QStringLiteral("1"));
            }
        }
        ++run.processed;
        yielding::yield();
    }
    if (till)
        till->setposproductcode(QString());
    run.closeWindow = true;
    return run;
}

// ---- New items ----

BatchRun itemautoimport(int mode, QString *scanList, kinds::Label *statusLabel)
{
    BatchRun run;
    const QPointer<kinds::Label> label(statusLabel);
    auto show = [&label](const QString &text) {
        if (label)
            label->setText(text);
    };
    const QDateTime clock = label::now();
    const QStringList lines = scanLines(*scanList);
    const int count = int(lines.size());
    datastore::unfounditems.clear();
    WaitingShown waiting;
    databaseutils::DbHandle db;
    if (mode != 0) {
        db = databaseutils::dbopen(init::dbNames.itemsbase);
        if (!db) {
            // dbopen has said why; nothing was imported.
            show(QStringLiteral("Finished"));
            return run;
        }
    }
    // A failed insert has shown the database's own message, and a lookup
    // that got no answer has said so; the run goes on, but the closing
    // message would then claim what did not happen.
    bool everyInsert = true;
    QStringList unanswered;
    bool cancelled = false;
    databaseutils::RecordSetPtr rs;
    // Codes whose rows another station kept held are waited for once in the
    // run, and said once at its end, naming them: said as each came, a list
    // of two hundred such codes gave two hundred boxes (and waits).
    QStringList held;
    std::optional<databaseutils::OneLockWait> oneWait;
    oneWait.emplace();
    std::optional<datastore::HeldSaidAtEnd> heldSaid;
    heldSaid.emplace();
    const auto sayHeld = [&held, &heldSaid, &oneWait] {
        oneWait.reset();
        heldSaid.reset();
        if (held.size() == 1)
            ui::msgbox(QStringLiteral("Another station was changing the item \"%1\" and did not let go of it in time: "
                                      "it was not added. Try again in a moment.")
                           .arg(held.first()));
        else if (!held.isEmpty())
            ui::msgbox(QStringLiteral("Another station was changing these items and did not let go of them in time: "
                                      "they were not added. Try again in a moment.\n") +
                       held.join(QLatin1Char('\n')));
    };
    try {
        for (int i = 0; i < count; ++i) {
            const QString trimmed = lines.at(i).trimmed();
            if (trimmed.isEmpty())
                continue;
            // A time-stamped scan (date, time, code) gives its code. Its date
            // is the system's short date, which has no slash in every
            // country ("15.03.12", "2012-03-15"): one the date parser reads
            // counts as well, or the whole line would become an item's id.
            // A short date always has marks between its numbers: digits
            // alone (which the parser also reads as a date, 20250315) are
            // a code, such as an EAN-8 item's.
            QString code = trimmed;
            static const QRegularExpression allDigits(QStringLiteral("^\\d+$"));
            if (const QString first = field(trimmed, QLatin1Char(','), 1);
                trimmed.count(QLatin1Char(',')) >= 2 &&
                (first.contains(QLatin1Char('/')) ||
                 (!allDigits.match(first.trimmed()).hasMatch() && datastore::bookingforms::parsedate(first))))
                code = stampedCode(trimmed);
            // Cancelled while a lookup waited: the codes not looked up stay
            // in the box with it.
            if (cancelled) {
                unanswered << code;
                continue;
            }
            if (mode == 0) {
                datastore::ifield = code;
                datastore::onscreen = 0;
            }
            show(QStringLiteral("Processing ") + QString::number(i + 1) + QStringLiteral(" of ") +
                 QString::number(count));
            if (mode == 0) {
                if (!datastore::ilookup(code, 1)) {
                    unanswered << code;
                    cancelled = datastore::lookupCancelled();
                }
                datastore::onscreen = 1;
            } else {
                rs = databaseutils::datasqlselect(
                    db, QStringLiteral("select itemfield0 from items where itemfield0 = ?"), {code});
                const bool exists = rs && !rs->atEOF();
                if (rs)
                    rs->Close();
                rs.reset();
                if (!exists) {
                    using databaseutils::textvalue;
                    QString refusal;
                    bool added = false;
                    {
                        // Refused, it is said here: held rows once at the end.
                        const databaseutils::Quiet quiet;
                        added = databaseutils::datasqlexecute(
                            db,
                            QStringLiteral("insert into items (itemfield0, itemfield7, itemfield13, itemfield14, "
                                           "itemfield15, itemfield29, itemfield36) values (?, ?, ?, ?, ?, ?, ?)"),
                            {textvalue(code), textvalue(QStringLiteral("NEW")),
                             textvalue(datastore::bookingforms::shortdate(clock.date())),
                             textvalue(datastore::bookingforms::shorttime(clock.time())),
                             textvalue(QStringLiteral("1")), textvalue(QStringLiteral("1")), textvalue()},
                            &refusal);
                    }
                    if (!added) {
                        everyInsert = false;
                        if (refusal == databaseutils::heldRowsText())
                            held << code;
                        else if (!refusal.isEmpty())
                            ui::msgbox(refusal);
                    }
                }
            }
            ++run.processed;
            yielding::yield();
        }
    } catch (const std::exception &e) {
        // The records written so far stay; the run ends here and says so.
        qWarning("itemautoimport stopped: %s", e.what());
        if (rs)
            rs->Close();
        if (db)
            databaseutils::dbclose(db);
        sayHeld();
        ui::msgbox(QStringLiteral("An error occured"));
        show(QStringLiteral("Finished"));
        run.processed = 0;
        return run;
    }
    // The lookups' held items are the run's as well, and stay in the box
    // with the codes not found, to be looked up again.
    const QStringList heldLookups = datastore::HeldSaidAtEnd::items();
    sayHeld();
    if (mode != 0) {
        databaseutils::dbclose(db);
        if (everyInsert)
            ui::msgbox(QStringLiteral("The items have been imported and set as NEW items"));
        else
            run.processed = 0;
    } else {
        if (!datastore::unfounditems.isEmpty() || !heldLookups.isEmpty()) {
            // The codes whose lookup got no answer were not found either:
            // they stay in the box with the unknown ones, the only list of
            // them that is left.
            QString left = datastore::unfounditems;
            for (const QString &c : heldLookups + unanswered)
                left += c + QLatin1Char('\r');
            *scanList = left;
            if (!datastore::unfounditems.isEmpty())
                ui::msgbox(QStringLiteral("The items left in the box to the left were not found automatically"));
        }
        if (!unanswered.isEmpty() || !heldLookups.isEmpty())
            run.processed = 0;
    }
    show(QStringLiteral("Finished"));
    return run;
}

} // namespace handheld
