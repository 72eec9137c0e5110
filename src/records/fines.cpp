#include "records/fines.h"
#include "ui/uiservice.h"
#include "state/clock.h"

#include "state/dictionary.h"
#include "state/numbertext.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "db/databaseutils.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/emailreminder.h"
#include "records/lookuputil.h"
#include "prefs/prefs.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <limits>
#include <stdexcept>

namespace datastore {

namespace du = databaseutils;

namespace {

Dictionary &prefs() { return init::prefsdictionary; }

// A date text of the booking tables: year, month and day joined by "-".
QDate tableDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() < 3)
        return {};
    return QDate(int(Dictionary::leadingNumber(parts.at(0))), int(Dictionary::leadingNumber(parts.at(1))),
                 int(Dictionary::leadingNumber(parts.at(2))));
}

// The fine amount as the settings window keeps it: the text typed, in the
// user's number form ("12,50" under a decimal comma) or with a point; and
// a single comma that no grouping explains ("12,50" under a decimal point)
// as the decimal point it was meant for, not as the end of the number.
double typedFineAmount()
{
    return numbertext::typedAmount(prefs().Text(QStringLiteral("fineamount")))
        .value_or(prefs().Double(QStringLiteral("fineamount")));
}

QString abbreviated(const QDate &date) { return QLocale::system().toString(date, QStringLiteral("d MMM yyyy")); }

// The fine total as the reader of the reminder writes numbers: the letter
// reads it as money (two decimals, "2,10" under a decimal comma), the
// subject as a plain number ("2,1"). Written with "." whatever the user's
// form, a letter under a decimal comma showed the fine in a form its reader
// does not write money in.
QString letterMoney(double amount)
{
    double cents = std::round(amount * 100.0);
    if (cents == 0)
        cents = 0; // never "-0,00"
    return QLocale().toString(cents / 100.0, 'f', 2);
}

// The fine total in the subject: plain digits when it is a whole amount
// ("3"), else money as the letter writes it, without grouping: a total of
// one and a half read "1.5", which is no way to write money.
QString subjectNumber(double value)
{
    QLocale user;
    user.setNumberOptions(QLocale::OmitGroupSeparator);
    double cents = std::round(value * 100.0);
    if (cents == 0)
        cents = 0; // never "-0"
    if (std::fmod(cents, 100.0) == 0 && std::fabs(cents) < 1e15)
        return user.toString(qint64(cents / 100.0));
    return user.toString(cents / 100.0, 'f', 2);
}

// Each message waits for its outcome, so that a run whose reminders did not
// all go out is offered again.
class MailConnection : public ReminderMail {
public:
    mail::Delivery emailreminder(const QString &address, const QString &body, const QString &subject) override
    {
        return mail::deliver(address, body, subject);
    }
};

// The reminders of an unfinished run that went out, kept in the preference
// "emailRemSent" until the run is done: a run offered again because some of
// its messages failed sends only those, not once more every reminder the
// users already have. Each entry is one message (whose reminder, to which
// address, when it went), and holds until the run's next one would be due
// after its sending ("emailRemDays" days on, at the start of the day), so
// that a message that keeps failing does not keep the others from their
// next reminder for ever.
// The value is a JSON array; a file without the key has no messages of an
// unfinished run, and neither has one whose value cannot be read (logged).
class DeliveredReminders {
public:
    explicit DeliveredReminders(double now) : m_now(now)
    {
        const int days = prefs().Int(QStringLiteral("emailRemDays"));
        const QString text = prefs().Lookup(QLatin1String(kKey), QString()).toString();
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!text.isEmpty() && !doc.isArray())
            qWarning().noquote() << "reminders: the record of the reminders sent is unreadable and is dropped:"
                                 << text.left(200);
        const QJsonArray stored = doc.array();
        for (const QJsonValue &v : stored) {
            const QJsonObject o = v.toObject();
            const double at = o.value(QLatin1String("at")).toDouble();
            // One that has lapsed is the users' next reminder, sent again: it
            // lapses when the run's next one would be due, at the start of
            // the day the interval's days after its sending. A clock set
            // back is no reason to keep one longer.
            const double lapses =
                days > 0 ? double(bookingforms::totalsecondsof(
                               QDateTime(bookingforms::fromtotalseconds(at).date().addDays(days), QTime(0, 0))))
                         : at;
            if (!o.value(QLatin1String("to")).isString() || !(at <= m_now && m_now < lapses))
                continue;
            m_earlier.insert(keyOf(o.value(QLatin1String("user")).toString(), o.value(QLatin1String("to")).toString()));
            m_entries.append(o);
        }
        m_changed = m_entries.size() != stored.size() || (!text.isEmpty() && stored.isEmpty());
    }

    // Sent by an earlier start of this run (not by this one: a user whose
    // loans come in two groups gets both).
    bool sentBefore(const QString &userid, const QString &to) const { return m_earlier.contains(keyOf(userid, to)); }

    void add(const QString &userid, const QString &to)
    {
        m_entries.append(QJsonObject{{QStringLiteral("at"), m_now},
                                     {QStringLiteral("user"), userid},
                                     {QStringLiteral("to"), to.trimmed()}});
        m_changed = true;
        store();
        // On disk before the next message goes: a program that ends in the
        // middle of a run (killed, its power lost) does not send what went
        // out once more at its next start.
        init::saveprefs();
    }

    // The run is done: the next one sends every reminder.
    void clear()
    {
        m_changed = m_changed || !m_entries.isEmpty() || prefs().HasKey(QLatin1String(kKey));
        m_entries = {};
        store();
    }

    bool changed() const { return m_changed; }

private:
    static constexpr const char *kKey = "emailRemSent";

    static QString keyOf(const QString &userid, const QString &to)
    {
        return userid.toCaseFolded() + QLatin1Char('\n') + to.trimmed().toCaseFolded();
    }

    void store()
    {
        if (m_entries.isEmpty())
            prefs().Remove(QLatin1String(kKey));
        else
            prefs().setValue(QLatin1String(kKey),
                             QString::fromUtf8(QJsonDocument(m_entries).toJson(QJsonDocument::Compact)));
    }

    double m_now;
    QSet<QString> m_earlier;
    QJsonArray m_entries;
    bool m_changed = false;
};

// One user's reminder while it is being built.
struct Reminder {
    QString userid;
    QString body;     // the letter's template
    QString subject;  // the subject's template
    // The user's title, first name and surname as the letter shows them
    // (escaped in an HTML letter) and as the subject shows them (on one
    // line).
    QString names[3];
    QString subjectNames[3];
    QString list;
    int count = 0;
    double total = 0;
    QString address;
    QString name; // first name and surname, as the run names the user
};

// What the sending has met so far in one run.
struct Sending {
    // A message failed for the connection's sake.
    bool connection = false;
    // The user's Cancel ended a message on its way: the run ends there.
    bool cancelled = false;
    // The CC address was refused (its form, or by the server): every
    // further copy would be refused the same way, each with a box of its
    // own, one for every reminder of the run. The copies left wait for the
    // run offered again.
    bool ccRefused = false;
    // The CC address was refused for good (no address, or the server's
    // permanent refusal): the copies left would be refused the same way
    // at every run, so they do not hold the run back.
    bool ccRejected = false;
    // The users without an e-mail address, named, so that the run can say
    // who got no reminder.
    QStringList unaddressed;
    // The users whose address was refused for good, each named with that
    // address. Their reminders do not hold the run back either: held, the
    // run was offered again at every start, each time to be refused the
    // same way, until somebody put the record right.
    QStringList rejected;
    // The messages the server took in this run.
    int taken = 0;
    // Addresses the server's policy refused (5.7.x) before it took any
    // message of the run: a domain it will not deliver to, or relaying
    // denied, which meets every address. A message taken later shows they
    // were the addresses' own and they count as refused for good; with none
    // taken by the end there is no telling, and the run is offered again.
    // The sending goes on either way: ended at the first or the second such
    // refusal, two blocked addresses at the head of the list kept every
    // other user from their reminder.
    QStringList policyHeld;
    bool ccPolicyHeld = false;
};

// The addresses of a user record's e-mail field as mail programs write
// them, where offices copy them from: separated by commas or semicolons,
// each alone or behind a name ("Bob Day <bob@example.org>", "\"Day, Bob\"
// <bob@example.org>"). An address behind a name was refused as no address,
// and the user got no reminder.
QStringList recordAddresses(const QString &field)
{
    static const QRegularExpression named(QStringLiteral("^[^<>]*<([^<>]*)>$"));
    QStringList addresses;
    const auto take = [&](const QString &part) {
        const QString t = part.trimmed();
        if (t.isEmpty())
            return;
        const QRegularExpressionMatch m = named.match(t);
        addresses << (m.hasMatch() && !m.captured(1).trimmed().isEmpty() ? m.captured(1).trimmed() : t);
    };
    QString part;
    bool quoted = false;
    int bracketed = 0;
    for (const QChar c : field) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('<'))
            ++bracketed;
        else if (!quoted && c == QLatin1Char('>') && bracketed > 0)
            --bracketed;
        if (!quoted && bracketed == 0 && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            take(part);
            part.clear();
            continue;
        }
        part += c;
    }
    take(part);
    return addresses;
}

// The template with each of its tags replaced by its value, in one pass
// from left to right: a value goes in as it is and is never read again for
// tags. Replaced one tag after another, a user named "<FineTotal>", or an
// item called "<ItemCount>", got a letter with that name filled in as if it
// had been the template's own tag.
QString filledTags(const QString &text, std::initializer_list<std::pair<QLatin1String, QString>> values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool matched = false;
        if (text.at(i) == QLatin1Char('<'))
            for (const auto &[tag, value] : values)
                if (QStringView(text).mid(i).startsWith(tag)) {
                    out += value;
                    i += tag.size();
                    matched = true;
                    break;
                }
        if (!matched)
            out += text.at(i++);
    }
    return out;
}

// How a reminder went: nothing of it left to send again (every message out,
// or refused for good), or some of it waiting for the run offered again.
bool sendReminder(const Reminder &r, const QString &cc, DeliveredReminders &delivered, Sending &sending)
{
    // A user without an e-mail address has no reminder to send: not a
    // message that failed, which would hold the run back, offer it again at
    // every start and send everybody else's reminders once more each time.
    // The copy to the CC address still goes.
    //
    // A record may hold more than one address, as mail programs list them
    // ("ann@example.org, office@example.org"): each is sent the reminder.
    // Taken whole, the list was refused as no address, and nobody was.
    const QStringList addresses = recordAddresses(r.address);
    const bool toUser = !addresses.isEmpty();
    const QString who = r.name.isEmpty() ? r.userid : r.name + QStringLiteral(" (") + r.userid + QLatin1Char(')');
    if (!toUser)
        sending.unaddressed << who;
    const QString fineAmount = prefs().Text(QStringLiteral("fineamount"));
    const QString fineDays = prefs().Int(QStringLiteral("fineperiod")) == 1
                                 ? QStringLiteral("day")
                                 : prefs().Text(QStringLiteral("fineperiod")) + QStringLiteral(" days");
    const QString count = QString::number(r.count);
    const QString subject = filledTags(r.subject, {{QLatin1String("<Title>"), r.subjectNames[0]},
                                                   {QLatin1String("<FirstName>"), r.subjectNames[1]},
                                                   {QLatin1String("<SurName>"), r.subjectNames[2]},
                                                   {QLatin1String("<FineTotal>"), subjectNumber(r.total)},
                                                   {QLatin1String("<ItemCount>"), count},
                                                   {QLatin1String("<FineAmount>"), fineAmount},
                                                   {QLatin1String("<FineDays>"), fineDays}});
    const QString body = filledTags(r.body, {{QLatin1String("<Title>"), r.names[0]},
                                             {QLatin1String("<FirstName>"), r.names[1]},
                                             {QLatin1String("<SurName>"), r.names[2]},
                                             {QLatin1String("<ItemList>"), r.list},
                                             {QLatin1String("<FineTotal>"), letterMoney(r.total)},
                                             {QLatin1String("<FineAmount>"), fineAmount},
                                             {QLatin1String("<FineDays>"), fineDays},
                                             {QLatin1String("<ItemCount>"), count}});
    auto deliver = [&](const QString &to) {
        if (delivered.sentBefore(r.userid, to))
            return mail::Delivery::Sent;
        const mail::Delivery d = remindermail()->emailreminder(to, body, subject);
        if (d == mail::Delivery::ConnectionFailed)
            sending.connection = true;
        if (d == mail::Delivery::Cancelled)
            sending.cancelled = true;
        if (d == mail::Delivery::Sent) {
            delivered.add(r.userid, to);
            ++sending.taken;
        }
        return d;
    };
    // Whether nothing of the reminder is left to send again: each message
    // went, or was refused for good.
    bool sent = true;
    for (const QString &to : addresses) {
        if (sending.connection || sending.cancelled) {
            sent = false;
            break;
        }
        const mail::Delivery d = deliver(to);
        const QString whoAt = who + QStringLiteral(" at \"") + to + QLatin1Char('"');
        if (d == mail::Delivery::Rejected)
            sending.rejected << whoAt;
        else if (d == mail::Delivery::RefusedByPolicy)
            (sending.taken > 0 ? sending.rejected : sending.policyHeld) << whoAt;
        else if (d != mail::Delivery::Sent)
            sent = false;
    }
    if (!cc.trimmed().isEmpty() && !sending.connection && !sending.cancelled) {
        if (sending.ccRefused && !delivered.sentBefore(r.userid, cc))
            return (sending.ccRejected || sending.ccPolicyHeld) && sent;
        const mail::Delivery d = deliver(cc);
        const bool byPolicy = d == mail::Delivery::RefusedByPolicy;
        sending.ccRefused =
            sending.ccRefused || (d != mail::Delivery::Sent && !sending.connection && !sending.cancelled);
        sending.ccRejected = sending.ccRejected || d == mail::Delivery::Rejected || (byPolicy && sending.taken > 0);
        sending.ccPolicyHeld = sending.ccPolicyHeld || (byPolicy && sending.taken == 0);
        sent = (d == mail::Delivery::Sent || d == mail::Delivery::Rejected || byPolicy) && sent;
    }
    return sent;
}

} // namespace

wiring::Slot<ReminderMail> &remindermail()
{
    return wiring::slotOf<ReminderMail, MailConnection, "datastore::ReminderMail">();
}

namespace {

// The fine of a loan due back at that date text ("yyyy-mm-dd").
double fineSince(const QString &dueBack)
{
    const double amount = typedFineAmount();
    const double period = std::trunc(prefs().Double(QStringLiteral("fineperiod")));
    const QDate due = tableDate(dueBack);
    if (!due.isValid() || period < 1)
        return 0;
    const qint64 days = due.daysTo(label::now().date());
    if (days < 1)
        return 0;
    return amount * std::floor(double(days) / period);
}

// The items a loan's fine is charged for: each unit of a stock item lent
// is an item out, fined on its own, as the letter says ("for each item").
// Under hire by time a loan's units count the hours, days, weeks or months
// hired, not items: such a loan is one item.
int finedItems(const QString &unitsText)
{
    const QString unit = prefs().Text(QStringLiteral("duedatequantity")).trimmed();
    if (!unit.isEmpty() && unit.compare(QLatin1String("Do not evaluate"), Qt::CaseInsensitive) != 0)
        return 1;
    bool ok = false;
    const int units = unitsText.trimmed().toInt(&ok);
    return ok && units > 1 ? units : 1;
}

} // namespace

double calcfineforline(const du::RecordSetPtr &rs)
{
    if (!rs)
        throw std::runtime_error("no record set");
    const du::FieldPtr f = rs->Field(QStringLiteral("itemfield9"));
    if (!f)
        throw std::runtime_error("no itemfield9");
    return fineSince(f->StringValue());
}

std::optional<double> loanfines(const QString &itemid) { return LoanFines().of(itemid); }

double userloanfines(const QString &userid) { return LoanFines().ofUser(userid); }

LoanFines::~LoanFines() { du::dbclose(m_log); }

std::optional<double> LoanFines::of(const QString &itemid) { return sum(QStringLiteral("itemid"), itemid); }

double LoanFines::ofUser(const QString &userid) { return sum(QStringLiteral("userid"), userid).value_or(0); }

std::optional<double> LoanFines::sum(const QString &column, const QString &id)
{
    if (!m_log && !m_unopened) {
        m_log = du::dbopen(init::dbNames.logbase);
        m_unopened = !m_log;
    }
    if (!m_log)
        throw std::runtime_error("the current loans could not be opened");
    du::RecordSetPtr loans =
        du::datasqlselect(m_log, QStringLiteral("SELECT seconds, units FROM curlist WHERE %1 = ?").arg(column), {id});
    if (!loans)
        throw std::runtime_error("the current loans could not be read: " + m_log->ErrorMessage().toStdString());
    std::optional<double> total;
    for (; !loans->atEOF(); loans->MoveNext())
        total = total.value_or(0) + fineSince(lookuputil::text(loans, QStringLiteral("seconds"))) *
                                        finedItems(lookuputil::text(loans, QStringLiteral("units")));
    loans->Close();
    return total;
}

int calcquantityfromdate(const QString &dueback) { return calcquantityfromdate(dueback, runSettings()); }

int calcquantityfromdate(const QString &dueback, const RunSettings &settings)
{
    const auto parsed = bookingforms::parsedate(dueback);
    if (!parsed)
        return 1;
    const QDateTime due = *parsed;
    const QDateTime now = label::now();
    const QString unit = settings.prefs.Text(QStringLiteral("duedatequantity"));
    // Days and weeks run on the wall clock, as the booking tables count
    // them: a day is a calendar day, also the one the clocks change in.
    const qint64 span = bookingforms::totalsecondsof(due) - bookingforms::totalsecondsof(now);
    auto started = [](qint64 seconds, qint64 length) {
        return qint64(std::ceil(double(seconds) / double(length)));
    };
    qint64 quantity = 0;
    // Hours are the hours the item is held: a hire over the night the
    // clocks go forward is an hour shorter than the clock faces say, one
    // over the night they go back an hour longer.
    if (unit.compare(QLatin1String("Hourly"), Qt::CaseInsensitive) == 0)
        quantity = started(now.secsTo(due), 3600);
    else if (unit.compare(QLatin1String("Daily"), Qt::CaseInsensitive) == 0)
        quantity = started(span, 86400);
    else if (unit.compare(QLatin1String("Weekly"), Qt::CaseInsensitive) == 0)
        quantity = started(span, 604800);
    else if (unit.compare(QLatin1String("Monthly"), Qt::CaseInsensitive) == 0)
        quantity = qint64(due.date().year() - now.date().year()) * 12 + (due.date().month() - now.date().month());
    if (quantity < 1)
        return 1;
    return quantity > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(quantity);
}

namespace {
const QString kRemindersCaption = QStringLiteral("Reminders In Progress...");
} // namespace

void checkforreminders()
{
    du::DbHandle items, users, log;
    du::RecordSetPtr loans;
    auto closeAll = [&] {
        if (loans)
            loans->Close();
        loans.reset();
        du::dbclose(items);
        du::dbclose(users);
        du::dbclose(log);
    };
    try {
        const QString cc = prefs().Text(QStringLiteral("emailNotifCCAddr"));
        const QDateTime now = label::now();
        const double storedSeconds = prefs().Double(QStringLiteral("emailSendDate"));
        if (!(bookingforms::fromtotalseconds(storedSeconds) < now))
            return;
        items = du::dbopen(init::dbNames.itemsbase);
        users = items ? du::dbopen(init::dbNames.userbase) : nullptr;
        log = users ? du::dbopen(init::dbNames.logbase) : nullptr;
        if (!items || !users || !log) {
            closeAll();
            return;
        }
        loans = du::datasqlselect(
            log, QStringLiteral("SELECT * FROM curlist WHERE seconds < ? ORDER BY usernamef, username"),
            {bookingforms::sqldate(now.date())});
        // The database refusing a read (a server gone away meanwhile) is
        // said; the run is not done, and is offered again next time.
        const auto unread = [&](const du::DbHandle &db) {
            const QString error = db->ErrorMessage();
            closeAll();
            ui::msgbox(QStringLiteral("The overdue items could not be read, so no reminder was sent: %1").arg(error));
        };
        if (!loans) {
            unread(log);
            return;
        }
        if (loans->atEOF()) {
            closeAll();
            return;
        }
        // The question window shows its title as its heading: without one
        // the heading band stood empty over the question.
        if (!yesnobox(QStringLiteral("Do you want to send reminders for overdue items."),
                      QStringLiteral("Send Reminders?"))) {
            closeAll();
            return;
        }
        // The next run is the start of the day the interval's days after
        // today: reminders every day go on the next day's first start, every
        // three days on the third day's. Counted from the stored moment, the
        // next run fell at that moment's hour of the day: a start before it
        // sent none that day, and a start after it on a day the program had
        // already sent them (after a pause, or after a start earlier than
        // that hour) sent every user the same reminder a second time.
        const double nowSeconds = double(bookingforms::totalsecondsof(now));
        const int days = prefs().Int(QStringLiteral("emailRemDays"));
        double nextRun = storedSeconds + days * 86400.0;
        if (days > 0)
            nextRun = double(bookingforms::totalsecondsof(QDateTime(now.date().addDays(days), QTime(0, 0))));
        DeliveredReminders delivered(nowSeconds);

        // A letter in HTML (as the mail connection tells one: it holds
        // "<html") takes the records' text as text: an item "Cable <5m> &
        // plug" or a name with an ampersand is escaped, not read as markup
        // and lost, and each item of the list is a line of its own, where
        // the line end alone would run them together.
        const QString letter = prefs().Text(QStringLiteral("emailNotifMessage"));
        const QString subjectLine = prefs().Text(QStringLiteral("emailNotifSubj"));
        const bool html = letter.contains(QLatin1String("<html")) || letter.contains(QLatin1String("<HTML"));
        const auto shown = [html](const QString &text) { return html ? text.toHtmlEscaped() : text; };
        const QString lineEnd = html ? QStringLiteral("<br>\r") : QStringLiteral("\r");

        bool allSent = true;
        // Each user's reminder, in the order of the user's first overdue
        // loan. The loans come by name, and the rows of one user need not
        // follow each other: two users of one name (two Ann Lees) whose
        // loans were made in turns, or a user renamed between two loans.
        // Gathered by id, every user gets one reminder with all of their
        // items and the sum of all their fines, not a message for each run
        // of rows with part of the list and part of the total.
        QList<Reminder> reminders;
        // The ids met, as compared ignoring case: the index of the user's
        // reminder, or -1 when no such user is on file (whose rows go into
        // no reminder).
        QHash<QString, qsizetype> byUser;
        // A run over many overdue loans reads two records per loan and then
        // waits on the mail server for each message: its progress window
        // says how far it has come, and its Cancel ends the run after the
        // message in hand. What went out is kept, as after a failed
        // message, and the rest wait for the run offered again.
        ui::service().progressShowCancellable(kRemindersCaption);
        const auto closeProgress = qScopeGuard([] { ui::service().progressClose(); });
        bool cancelled = false;
        int loansRead = 0;
        for (; !loans->atEOF() && !cancelled; loans->MoveNext()) {
            if (++loansRead % 50 == 0)
                ui::service().progressSetCaption(
                    kRemindersCaption + QStringLiteral("\rChecking loan %1").arg(QLocale().toString(loansRead)));
            yielding::yield();
            cancelled = ui::service().progressCancelled();
            const QString userid = lookuputil::text(loans, QStringLiteral("userid"));
            du::RecordSetPtr item = du::datasqlselect(
                items, QStringLiteral("SELECT * FROM items WHERE itemfield7 = ? AND itemfield0 = ?"),
                {QStringLiteral("OUT"), lookuputil::text(loans, QStringLiteral("itemid"))});
            // A look-up that failed is no answer: taken for an item back in
            // or a user gone, the whole run was counted as sent and its
            // reminders never went out.
            if (!item) {
                unread(items);
                return;
            }
            if (item->atEOF()) {
                item->Close();
                continue;
            }
            // A loan is fined and listed by its own due date. The item's
            // due date is that of its latest loan: units of a stock item
            // lent to several users, each loan has a date of its own, and
            // by the item's an earlier loan long overdue owed nothing yet.
            const QString loanDue = lookuputil::text(loans, QStringLiteral("seconds"));
            const int itemsOut = finedItems(lookuputil::text(loans, QStringLiteral("units")));
            const double fine = fineSince(loanDue) * itemsOut;
            const QString name = lookuputil::text(item, QStringLiteral("itemfield1"));
            const QString key = userid.toLower();
            const auto met = byUser.constFind(key);
            if (met != byUser.constEnd()) {
                if (*met >= 0) {
                    Reminder &r = reminders[*met];
                    r.list += lineEnd + shown(name) + QChar(9) + QStringLiteral(" | Due Back: ") +
                              shown(abbreviated(tableDate(loanDue)));
                    r.count += itemsOut;
                    r.total += fine;
                }
            } else {
                du::RecordSetPtr user =
                    du::datasqlselect(users, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {userid});
                if (!user) {
                    item->Close();
                    unread(users);
                    return;
                }
                if (!user->atEOF()) {
                    Reminder r;
                    r.userid = userid;
                    r.body = letter;
                    r.subject = subjectLine;
                    // The subject names the user as the letter does: the
                    // tags list offers the names for both, and a subject
                    // "<FirstName>, your loans" went out with the tag in it.
                    const QString names[] = {lookuputil::text(user, QStringLiteral("userfield1")),
                                             lookuputil::text(user, QStringLiteral("userfield2")),
                                             lookuputil::text(user, QStringLiteral("userfield3"))};
                    for (int n = 0; n < 3; ++n) {
                        r.names[n] = shown(names[n]);
                        r.subjectNames[n] = names[n].simplified();
                    }
                    r.list = shown(name) + QChar(9) + QStringLiteral(" | Due Back: ") +
                             shown(abbreviated(tableDate(loanDue)));
                    r.count = itemsOut;
                    r.total = fine;
                    r.address = lookuputil::text(user, QStringLiteral("userfield19"));
                    r.name = QStringList{lookuputil::text(user, QStringLiteral("userfield2")).trimmed(),
                                         lookuputil::text(user, QStringLiteral("userfield3")).trimmed()}
                                 .join(QLatin1Char(' '))
                                 .trimmed();
                    byUser.insert(key, reminders.size());
                    reminders << r;
                } else {
                    byUser.insert(key, -1);
                }
                user->Close();
            }
            item->Close();
        }
        // A connection that fails (a server that never answers, a refused
        // login, no server set) would fail every further message too, after
        // another wait of the window and another box each: the rest stay
        // for the run offered again.
        Sending sending;
        int sent = 0;
        // A Cancel counts while a reminder is left to send: one pressed as
        // the last message went out ends a run that is whole.
        for (qsizetype i = 0; i < reminders.size(); ++i) {
            cancelled = cancelled || ui::service().progressCancelled();
            if (cancelled)
                break;
            ui::service().progressSetCaption(kRemindersCaption + QStringLiteral("\rSending reminder %1 of %2")
                                                                     .arg(QLocale().toString(i + 1),
                                                                          QLocale().toString(reminders.size())));
            const bool whole = sendReminder(reminders.at(i), cc, delivered, sending);
            sent += whole ? 1 : 0;
            allSent = whole && allSent;
            cancelled = sending.cancelled;
            if (sending.connection || cancelled)
                break;
        }
        if (cancelled)
            allSent = false;
        // Addresses the server's policy refused before it took a message:
        // once it took one, they were refused for themselves; with none
        // taken there is no telling, and the run is offered again.
        QStringList policyUntold;
        if (sending.taken > 0) {
            sending.rejected << sending.policyHeld;
            sending.ccRejected = sending.ccRejected || sending.ccPolicyHeld;
        } else if (!sending.policyHeld.isEmpty() || sending.ccPolicyHeld) {
            allSent = false;
            policyUntold = sending.policyHeld;
        }
        // A run whose messages did not all go out is offered again, for
        // those that did not.
        //
        // A run done with addresses refused for good keeps what went out
        // until the next run is due: once the records are put right, Send
        // Now sends only the reminders that did not go, not once more those
        // the others have.
        if (allSent) {
            prefs().setValue(QStringLiteral("emailSendDate"), nextRun);
            if (sending.rejected.isEmpty() && !sending.ccRejected)
                delivered.clear();
        }
        // What went out is kept at once, not only at the next Quit: a
        // program that ends another way must not send it again either.
        if (delivered.changed())
            init::saveprefs();
        // Users whose records hold no e-mail address are said, once the
        // others' reminders have gone: left out in silence, the desk took
        // them for reminded.
        const QStringList &unaddressed = sending.unaddressed;
        if (!unaddressed.isEmpty()) {
            ui::service().progressClose();
            ui::msgbox(unaddressed.size() == 1
                           ? QStringLiteral("No reminder was sent to %1: the user's record has no e-mail address.")
                                 .arg(unaddressed.first())
                           : QStringLiteral("No reminder was sent to these users, whose records have no e-mail "
                                            "address:\r%1")
                                 .arg(unaddressed.join(QLatin1Char('\r'))));
        }
        // Users whose address was refused for good: each refusal was said
        // as it came; what is left to do is said once.
        const QStringList &rejected = sending.rejected;
        if (!rejected.isEmpty()) {
            ui::service().progressClose();
            ui::msgbox(rejected.size() == 1
                           ? QStringLiteral("No reminder was sent to %1: the address was refused. Put the address "
                                            "right in the user's record, then send the reminders with Send Now in "
                                            "the settings.")
                                 .arg(rejected.first())
                           : QStringLiteral("No reminder was sent to these users, whose addresses were refused. Put "
                                            "the addresses right in the users' records, then send the reminders "
                                            "with Send Now in the settings:\r%1")
                                 .arg(rejected.join(QLatin1Char('\r'))));
        }
        // Users whose address the server's policy refused while it took no
        // message of the run: either their addresses are ones it will not
        // deliver to, or it takes no address from this sender at all.
        if (!policyUntold.isEmpty()) {
            ui::service().progressClose();
            ui::msgbox(policyUntold.size() == 1
                           ? QStringLiteral("No reminder was sent to %1: the mail server refused the address by "
                                            "its policy and took no other message. If it refuses every address, "
                                            "check the login on the e-mail page of the settings. The reminder is "
                                            "sent when the reminders are offered again.")
                                 .arg(policyUntold.first())
                           : QStringLiteral("No reminder was sent to these users: the mail server refused their "
                                            "addresses by its policy and took no other message. If it refuses "
                                            "every address, check the login on the e-mail page of the settings. "
                                            "The reminders are sent when the reminders are offered again:\r%1")
                                 .arg(policyUntold.join(QLatin1Char('\r'))));
        }
        if (cancelled) {
            ui::service().progressClose();
            ui::msgbox(sent == 0 ? QStringLiteral("Reminders cancelled: none was sent. They are sent when the "
                                                  "reminders are offered again.")
                       : sent == 1 ? QStringLiteral("Reminders cancelled: 1 reminder was sent. The others are sent "
                                                    "when the reminders are offered again.")
                                   : QStringLiteral("Reminders cancelled: %1 reminders were sent. The others are sent "
                                                    "when the reminders are offered again.")
                                         .arg(QLocale().toString(sent)));
        }
    } catch (...) {
        ui::tellCaught("overdue reminders");
    }
    closeAll();
}

} // namespace datastore
