#include "net/webshare.h"

#include "net/openfailures.h"
#include "net/requestchecks.h"

#include "plist/smartpreferences.h"
#include "plist/wrappers.h"
#include "state/exceptions.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "state/yield.h"
#include "records/bookingforms.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/save.h"
#include "records/savekinds.h"
#include "records/itemlookup.h"
#include "records/lookuputil.h"
#include "startpages/webbooking.h"
#include "pages/booking/bookingpage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace net {

// Every answer says "Connection: close": the share ends each connection
// once its answer is sent, and a client not told so keeps the connection
// for its next request, which then meets a closed one and is lost.
const QByteArray kNotFound = QByteArrayLiteral(
    "HTTP/1.1 404 File not found.\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
    "<body><p>The requested file could not be found.</p></body>");
const QByteArray kForbidden = QByteArrayLiteral(
    "HTTP/1.1 403 Forbidden\r\nContent-Type: text/html\r\nContent-Length: 69\r\nConnection: close\r\n\r\n"
    "<body><p>Bookings are taken only from this server's pages.</p></body>");

namespace {

// Pages are filled whole; a bigger file is not served.
constexpr qint64 kPageLimit = 4 * 1024 * 1024;
// The longest id a form stores: the width of the id column.
constexpr int kIdLimit = 50;
// How often a form whose database file is held is tried again.
constexpr int kHeldRetryMs = 40;

QString g_pages;

// A refusal a browser shows: the status and one line saying what became of
// the request, since an empty answer leaves the peer at a blank page with
// no word of whether the form was booked.
QByteArray plainAnswer(const char *status, const char *why, const QByteArray &headers = {})
{
    const QByteArray body = QByteArrayLiteral("<html><body><p>") + why + "</p></body></html>";
    return QByteArray("HTTP/1.1 ") + status + "\r\n" + headers + "Content-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}


QByteArray contentType(const QString &name)
{
    const QString end = name.right(3).toLower();
    if (end == QLatin1String("jpg"))
        return "Content-Type: image/jpeg";
    if (end == QLatin1String("gif"))
        return "Content-Type: image/gif";
    return "Content-Type: text/html";
}

// A page whose tags were filled is UTF-8 whatever the file was, and says
// so: a page that does not name its characters itself would otherwise be
// read by the browser in its own default ones, showing an accented name as
// other letters and sending its form back in them, naming no stored user.
const QByteArray kFilledType = QByteArrayLiteral("Content-Type: text/html; charset=utf-8");

// The entry of that name in the folder, its letter case ignored when no
// entry is spelled exactly so: the pages are linked and typed as
// "bookout.html" as often as "Bookout.html", and the folders they come
// from did not tell the two apart.
QString childIgnoringCase(const QString &folder, const QString &name)
{
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder + QLatin1Char('/') + entry;
    return exact;
}

// The file a request path names inside the page folder: a folder gives its
// "default.html", a trailing "/" too. Empty when there is none, or when it
// lies outside the folder once links are followed.
QString pageFile(const QStringList &parts)
{
    const QString root = QFileInfo(WebShareServer::pagesFolder()).canonicalFilePath();
    if (root.isEmpty())
        return {};
    QStringList p = parts;
    if (p.isEmpty() || p.last().isEmpty()) {
        if (!p.isEmpty())
            p.removeLast();
        p << QStringLiteral("default.html");
    }
    QString path = root;
    for (const QString &part : std::as_const(p))
        path = childIgnoringCase(path, part);
    QFileInfo info(path);
    if (info.isDir())
        info = QFileInfo(childIgnoringCase(info.filePath(), QStringLiteral("default.html")));
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return {};
    return real;
}

// The whole file, or none when it cannot be read or is too big.
std::optional<QByteArray> readPage(const QString &file)
{
    QFile f(file);
    if (f.size() > kPageLimit || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.read(kPageLimit + 1);
    if (bytes.size() > kPageLimit || f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

struct Values {
    QString item, user, due, message;
    QString report;  // HTML already
};

// The name a page gives the forms it shows ("%formtoken", sent back as the
// field "formtoken"): a fresh one each time a page is filled, so that a
// form sent twice from one showing of its page (a double click on its
// button, the browser posting again as the first answer arrives) is known
// as the same form, while the same values sent from a fresh page are a
// booking of their own.
const QString kTokenField = QStringLiteral("formtoken");
constexpr int kTokenChars = 32;

QString newFormToken()
{
    return QStringLiteral("%1%2")
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// Fills the tags of an HTML page: the shared menu first (its own tags are
// filled with the page's), then, in one pass so that no value is read
// again as a tag, the kind words and the values, HTML-escaped.
QByteArray fill(const QByteArray &page, const Values &v)
{
    QString text = QString::fromUtf8(page);
    if (text.contains(QLatin1String("%include"), Qt::CaseInsensitive)) {
        const std::optional<QByteArray> menu = readPage(pageFile({QStringLiteral("menu.html")}));
        text.replace(QLatin1String("%include"), menu ? QString::fromUtf8(*menu) : QString(), Qt::CaseInsensitive);
    }
    // A page written before forms were named (a folder kept from an older
    // installation) gets the name in each form it posts, so that a double
    // click on its button books once there too. It goes at the form's end:
    // a form's first field is its action.
    if (!text.contains(QLatin1String("%formtoken"), Qt::CaseInsensitive)) {
        static const QRegularExpression postForm(
            QStringLiteral("<form\\b[^>]*\\bmethod\\s*=\\s*[\"']?post\\b[^>]*>"),
            QRegularExpression::CaseInsensitiveOption);
        static const QString field = QStringLiteral("<input type=\"hidden\" name=\"formtoken\" value=\"%formtoken\">");
        qsizetype from = 0;
        for (QRegularExpressionMatch m = postForm.match(text); m.hasMatch(); m = postForm.match(text, from)) {
            const qsizetype end = text.indexOf(QLatin1String("</form"), m.capturedEnd(), Qt::CaseInsensitive);
            if (end < 0)
                break;
            text.insert(end, field);
            from = end + field.size();
        }
    }
    QString due = v.due;
    due.replace(QLatin1String("%2F"), QLatin1String("/"), Qt::CaseInsensitive);
    const QList<QPair<QString, QString>> tags{
        {QStringLiteral("%data1title"), htmlEscape(wordforms::titleCase(init::data1title))},
        {QStringLiteral("%data2title"), htmlEscape(wordforms::titleCase(init::data2title))},
        {QStringLiteral("%itemid"), htmlEscape(v.item)},
        {QStringLiteral("%userid"), htmlEscape(v.user)},
        {QStringLiteral("%message"), htmlEscape(v.message) + QStringLiteral("<BR><BR>")},
        {QStringLiteral("%dueback"), htmlEscape(due)},
        {QStringLiteral("%report"), v.report},
        {QStringLiteral("%formtoken"), newFormToken()},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool matched = false;
        if (text.at(i) == QLatin1Char('%')) {
            for (const auto &t : tags) {
                if (QStringView(text).mid(i, t.first.size()).compare(t.first, Qt::CaseInsensitive) == 0) {
                    out += t.second;
                    i += t.first.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched)
            out += text.at(i++);
    }
    return out.toUtf8();
}

bool isHtml(const QString &file) { return file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive); }

// The outcomes of the latest forms, each kept under a name of its own that
// the answer to the form sends the browser on to: a browser refreshing the
// page it was sent to, or coming back to it, asks for that page again and
// is shown the same outcome, where an answer given to the post itself
// would have the browser post the form again, booking a stock item twice
// or refusing a booking that went through. The oldest are let go first,
// past a number and past a size (a form may carry ids of the body's whole
// length); a page asked for under a name no longer kept is the plain page.
constexpr int kOutcomesKept = 200;
constexpr qsizetype kOutcomeCharsKept = 2 * 1024 * 1024;
const QByteArray kOutcomeKey = QByteArrayLiteral("outcome=");
QHash<QByteArray, Values> g_outcomes;
QList<QByteArray> g_outcomeOrder;
qsizetype g_outcomeChars = 0;

qsizetype charsOf(const Values &v)
{
    return v.item.size() + v.user.size() + v.due.size() + v.message.size() + v.report.size();
}

QByteArray keepOutcome(const Values &v, QByteArray name = {})
{
    if (name.isEmpty())
        name = QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
               QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    if (g_outcomes.contains(name))
        return name;
    g_outcomes.insert(name, v);
    g_outcomeOrder << name;
    g_outcomeChars += charsOf(v);
    while (g_outcomeOrder.size() > 1 && (g_outcomeOrder.size() > kOutcomesKept || g_outcomeChars > kOutcomeCharsKept))
        g_outcomeChars -= charsOf(g_outcomes.take(g_outcomeOrder.takeFirst()));
    return name;
}

// The forms done lately (booked or added), by the name their page gave
// them: the form's bytes and the name its outcome is kept under. A form
// that comes again under the same name with the same bytes is the same
// press of its button, and is answered with the outcome of the first, not
// done again; changed on a page the browser stepped back to, it is a form
// of its own. Let go oldest first past the number of outcomes kept.
//
// They are kept in the program's preferences domain as well, and read back
// at the first request after a start: a browser that sends its form again
// once the program was started again (its first answer lost as the program
// stopped, or a step back and a resend) would otherwise have it done a
// second time, lending a stock item twice.
struct DoneForm {
    QByteArray digest;
    QByteArray outcome;
    Values values;  // what its answer showed, for the outcome after a start
};
QHash<QString, DoneForm> g_doneForms;
QList<QString> g_doneOrder;
bool g_doneLoaded = false;

const QString kDoneFormsKey = QStringLiteral("webshareforms");
// A form's values are kept whole up to this size; past it (ids as long as
// a body may be) its message alone, so the domain stays small.
constexpr qsizetype kKeptValuesChars = 4096;

void loadDoneForms()
{
    if (g_doneLoaded)
        return;
    g_doneLoaded = true;
    QString stored;
    try {
        stored = plist::CFPreferences::Value(kDoneFormsKey, QString()).toString();
    } catch (...) {
        qWarning().noquote() << errors::caughtText("the web share's reading of the forms it has done");
        return;
    }
    if (stored.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (!doc.isArray()) {
        qWarning().noquote() << QStringLiteral("The web share could not read the forms it has done (%1); a form "
                                               "sent again from before the start may be done again.")
                                    .arg(error.errorString());
        return;
    }
    for (const QJsonValue &entry : doc.array()) {
        const QJsonObject o = entry.toObject();
        const QString token = o.value(QStringLiteral("token")).toString();
        const QByteArray digest = QByteArray::fromHex(o.value(QStringLiteral("digest")).toString().toLatin1());
        const QByteArray outcome = o.value(QStringLiteral("outcome")).toString().toLatin1();
        if (token.isEmpty() || digest.isEmpty() || outcome.isEmpty() || g_doneForms.contains(token))
            continue;
        Values v;
        v.item = o.value(QStringLiteral("item")).toString();
        v.user = o.value(QStringLiteral("user")).toString();
        v.due = o.value(QStringLiteral("due")).toString();
        v.message = o.value(QStringLiteral("message")).toString();
        v.report = o.value(QStringLiteral("report")).toString();
        keepOutcome(v, outcome);
        g_doneForms.insert(token, {digest, outcome, v});
        g_doneOrder << token;
    }
}

void saveDoneForms()
{
    QJsonArray entries;
    for (const QString &token : std::as_const(g_doneOrder)) {
        const DoneForm &done = g_doneForms[token];
        const bool whole = charsOf(done.values) <= kKeptValuesChars;
        QJsonObject o{{QStringLiteral("token"), token},
                      {QStringLiteral("digest"), QString::fromLatin1(done.digest.toHex())},
                      {QStringLiteral("outcome"), QString::fromLatin1(done.outcome)},
                      {QStringLiteral("message"), done.values.message.left(kKeptValuesChars)}};
        if (whole) {
            o.insert(QStringLiteral("item"), done.values.item);
            o.insert(QStringLiteral("user"), done.values.user);
            o.insert(QStringLiteral("due"), done.values.due);
            o.insert(QStringLiteral("report"), done.values.report);
        }
        entries.append(o);
    }
    bool written = false;
    try {
        const QString text = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
        plist::CFPreferences::SetValue(kDoneFormsKey, plist::SmartPreferences::toCFType(text));
        written = plist::CFPreferences::Sync();
    } catch (...) {
        errors::logCaught("the web share's keeping of the forms it has done");
    }
    if (!written)
        qWarning().noquote() << QStringLiteral("The web share could not keep the forms it has done in the "
                                               "preferences; a form sent again after the next start may be done "
                                               "again.");
}

QString formTokenOf(const QList<QPair<QString, QString>> &fields)
{
    QString token;
    for (const auto &field : fields)
        if (field.first.compare(kTokenField, Qt::CaseInsensitive) == 0)
            token = field.second;
    if (token.size() != kTokenChars)
        return {};
    for (const QChar c : std::as_const(token))
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return {};
    return token;
}

void rememberForm(const QString &token, const QByteArray &digest, const QByteArray &outcome, const Values &v)
{
    if (token.isEmpty())
        return;
    if (!g_doneForms.contains(token))
        g_doneOrder << token;
    g_doneForms.insert(token, {digest, outcome, v});
    while (g_doneOrder.size() > kOutcomesKept)
        g_doneForms.remove(g_doneOrder.takeFirst());
    saveDoneForms();
}

// The outcome a page's address names, if it is still kept; `named` tells
// whether the address names one at all.
std::optional<Values> keptOutcome(const QByteArray &target, bool *named = nullptr)
{
    if (named)
        *named = false;
    const qsizetype query = target.indexOf('?');
    if (query < 0)
        return std::nullopt;
    loadDoneForms();
    for (const QByteArray &field : target.mid(query + 1).split('&')) {
        if (!field.startsWith(kOutcomeKey))
            continue;
        if (named)
            *named = true;
        const auto found = g_outcomes.constFind(field.mid(kOutcomeKey.size()));
        if (found != g_outcomes.cend())
            return *found;
    }
    return std::nullopt;
}

// A page filled with a form's outcome, whole, with its length.
QByteArray outcomePage(const QString &file, const QByteArray &bytes, const Values &v)
{
    const QByteArray body = isHtml(file) ? fill(bytes, v) : bytes;
    return "HTTP/1.1 200 OK\r\n" + (isHtml(file) ? kFilledType : contentType(file)) +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The answer to a form: the browser is sent on to the page that shows its
// outcome (303: it asks for it with a GET), so that its history holds no
// post to be sent again by a refresh or by going back.
QByteArray seeOther(const QStringList &parts, const QByteArray &outcome, const QString &message)
{
    QByteArray location;
    for (const QString &part : parts)
        location += '/' + QUrl::toPercentEncoding(part);
    if (location.isEmpty())
        location = "/";
    location += '?' + kOutcomeKey + outcome;
    const QByteArray body =
        "<html><body><p><a href=\"" + location + "\">" + htmlEscape(message).toUtf8() + "</a></p></body></html>";
    return "HTTP/1.1 303 See Other\r\nLocation: " + location + "\r\n" + kFilledType + "\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The error page with status 404: the folder's "htmlfile2.html", or our own.
QByteArray errorPage()
{
    std::optional<QByteArray> body = readPage(pageFile({QStringLiteral("htmlfile2.html")}));
    if (!body)
        body = QByteArrayLiteral("<html><body><p>The page could not be found, or the request was not one this "
                                 "server takes.</p></body></html>");
    return "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body->size()) +
           "\r\nConnection: close\r\n\r\n" + *body;
}

// A host and port as a Host header or an address writes them.
struct HostPort {
    QString host;
    int port = 80;
    bool ok = false;
};

HostPort hostHeader(const QByteArray &value)
{
    HostPort h;
    QUrl url(QStringLiteral("http://") + QString::fromLatin1(value));
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || !url.userInfo().isEmpty())
        return h;
    h.host = url.host().toLower();
    h.port = url.port(80);
    h.ok = true;
    return h;
}

HostPort origin(const QByteArray &value)
{
    HostPort h;
    const QUrl url(QString::fromLatin1(value));
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return h;
    h.host = url.host().toLower();
    h.port = url.port(80);
    h.ok = true;
    return h;
}

bool thisMachine(const QString &host)
{
    if (isOwnName(host))
        return true;
    const QHostAddress address(host);
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : own)
        if (a.isEqual(address, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    return false;
}


// True when the form's item id holds a character "Add Item" refuses; read
// from the body's own bytes, since decoding drops a leading byte-order mark.
bool itemIdIsOdd(const QByteArray &body)
{
    for (const QByteArray &field : body.split('&')) {
        const qsizetype eq = field.indexOf('=');
        if (eq < 0 || percentDecode(field.left(eq), true).compare("itemid", Qt::CaseInsensitive) != 0)
            continue;
        if (idBytesHaveOddCharacter(percentDecode(field.mid(eq + 1), true)))
            return true;
    }
    return false;
}

// A database, opened for a request; none (logged once, and known as such
// for a few seconds) when it cannot be.
databaseutils::DbHandle openRemembered(const QString &database)
{
    if (OpenFailures::known(database))
        return nullptr;
    // A file found held is no database that cannot be opened: the request
    // is tried again, and the next one opens it as soon as it is let go.
    std::optional<databaseutils::HeldFilesNotWaited> held;
    if (databaseutils::HeldFilesNotWaited::active())
        held.emplace();
    databaseutils::DbHandle db = databaseutils::dbopen(database);
    if (db) {
        OpenFailures::opened(database);
    } else if (!held || !held->met()) {
        OpenFailures::failed(database);
        qWarning().noquote() << QStringLiteral("The web share could not open the database %1.").arg(database);
    }
    return db;
}

databaseutils::DbHandle openItems() { return openRemembered(init::dbNames.itemsbase); }

// Whether both databases a booking reads can be opened now, remembered as
// the items' are: a booking the booking code refused may have met one that
// cannot be opened, which the next bookings are then told at once.
bool bookingDatabasesOpen()
{
    databaseutils::Quiet quiet;
    for (const QString &database : {init::dbNames.userbase, init::dbNames.itemsbase}) {
        const databaseutils::DbHandle db = openRemembered(database);
        if (!db)
            return false;
        databaseutils::dbclose(db);
    }
    return true;
}

bool bookingDatabaseKnownClosed()
{
    return OpenFailures::known(init::dbNames.userbase) || OpenFailures::known(init::dbNames.itemsbase);
}

// What a booking says while one of its databases cannot be opened, rather
// than "No such ..." for an item or user that may well be stored.
const QString kNotBooked = QStringLiteral("The booking was not made.");

// A form's new item: the id it sends, refused as the IP share refuses an
// insert (an id already stored), and as the details page refuses an empty
// one; the row is a new item as the details page adds one with only its
// id typed, and the record count moves once it is stored.
bool addItem(const QString &id, QString &message)
{
    if (id.trimmed().isEmpty()) {
        message = QStringLiteral("You cannot enter empty id numbers");
        return false;
    }
    databaseutils::Quiet quiet;
    // Opened first: a database known lately as one that cannot be opened is
    // said at once, without the open's retries.
    const databaseutils::DbHandle db = openItems();
    if (!db) {
        message = QStringLiteral("Error adding record");
        return false;
    }
    try {
        if (datastore::recordalreadyexists(QStringLiteral("items"), id, 2)) {
            databaseutils::dbclose(db);
            message = QStringLiteral("Record already exists");
            return false;
        }
    } catch (const datastore::RecordCheckFailed &) {
        // Logged by the test; the page says nothing was added.
        databaseutils::dbclose(db);
        message = QStringLiteral("Error adding record");
        return false;
    }
    const QDateTime now = lookuputil::now();
    const QString date = datastore::stampdate(now), time = datastore::stamptime(now);
    // The row is read back before it is kept: an id the database layer
    // stored otherwise than it was sent (a mark stripped, a byte order
    // read into it) is rolled back, never answered as added.
    const bool began = db->BeginTransaction();
    if (!began)
        db->clearError();
    bool ok = databaseutils::datasqlexecute(
        db,
        QStringLiteral("INSERT INTO items (itemfield0, itemfield7, itemfield13, itemfield14, itemfield28, itemfield29, "
                       "itemfield36) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {id, QStringLiteral("NEW"), date, time, date + QLatin1Char('|') + time, QStringLiteral("1"),
         databaseutils::textvalue()});
    bool same = true;
    if (ok && began) {
        const databaseutils::FieldPtr stored = databaseutils::firstcolumn(databaseutils::datasqlselect(
            db, QStringLiteral("SELECT itemfield0 FROM items WHERE itemfield0 = ?"), {id}));
        same = stored && stored->StringValue() == id;
        ok = databaseutils::endtransaction(db, same) && same;
    } else if (began) {
        databaseutils::endtransaction(db, false);
    }
    const QString error = db->ErrorMessage();
    // A hold met on a try is said once, by the caller, when it gives up.
    const bool heldForLater = db->HeldRows() && databaseutils::HeldFilesNotWaited::active();
    databaseutils::dbclose(db);
    if (!same) {
        qWarning().noquote() << QStringLiteral("The web share did not add an item whose id the database stored "
                                               "otherwise than it was sent.");
        message = QStringLiteral("The id holds characters that cannot be stored");
        return false;
    }
    if (!ok) {
        if (!heldForLater)
            qWarning().noquote() << QStringLiteral("The web share could not add an item: %1").arg(error);
        message = QStringLiteral("Error adding record");
        return false;
    }
    ++init::numitems;
    return true;
}

// "%report": the item the form named, as it is stored after the request:
// its id and name, its status and, while it is out, to whom and until when.
// Empty when the form named no stored item.
QString itemReport(const QString &id)
{
    // The numbering row is no item to report on.
    if (id.isEmpty() || id.trimmed() == datastore::savekinds::numberingRowId())
        return {};
    databaseutils::Quiet quiet;
    // The answer to a form the share gave up on for a held file: the item
    // is not reported rather than the file waited for once more.
    databaseutils::HeldFilesNotWaited notWaited;
    databaseutils::DbHandle db = openItems();
    if (!db)
        return {};
    databaseutils::RecordSetPtr rs = databaseutils::datasqlselect(
        db,
        QStringLiteral(
            "SELECT itemfield0, itemfield1, itemfield7, itemfield9, itemfield12, itemfield17 FROM items WHERE itemfield0 = ?"),
        {id});
    const lookuputil::ClosesOnExit closes(rs, db);
    if (!lookuputil::hasRow(rs))
        return {};
    const auto field = [&rs](int n) {
        const databaseutils::FieldPtr f = rs->IdxField(n);
        return f ? f->StringValue() : QString();
    };
    QString text = field(1);
    if (!field(2).isEmpty())
        text += QLatin1Char(' ') + field(2);
    text += QStringLiteral(": ") + field(3);
    if (field(3).compare(QLatin1String("OUT"), Qt::CaseInsensitive) == 0) {
        if (!field(5).isEmpty())
            text += QStringLiteral(", ") + wordforms::titleCase(init::data2title) + QLatin1Char(' ') + field(5);
        // Read as the booking page reads it, so that a loan an import
        // wrote in another date form shows the day the desk shows.
        if (const std::optional<QDate> due = itemlookup::dueday(field(4), field(6)))
            text += QStringLiteral(", due back ") + datastore::bookingforms::shortdate(*due);
    }
    return htmlEscape(text);
}

} // namespace

WebShareServer::WebShareServer(QObject *parent)
    : Server(QStringLiteral("web-share server"), QStringLiteral("websharepeers"), parent)
{
    Port = 2080;
    RequestTime = 30000;
    AnswersCutShort = true;
    // A request too large to be read is answered as soon as that is known,
    // while its client may still be sending it: a client that sends all of
    // it before it reads (a script's socket, some libraries) met a reset
    // once the share stopped letting go of the rest, and lost the answer
    // that told it why. As much as a large upload is let go (for the 2 s
    // of lingering at most), so the 413 or 431 reaches it.
    LingerLimit = 16 * 1024 * 1024;
    AnswersTooLarge = true;
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kHeldRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] { tryAgain(); });
}

QString WebShareServer::pagesFolder()
{
    if (!g_pages.isEmpty())
        return g_pages;
    // share/HalvexPro one or two folders above the program (install tree:
    // bin/; build tree: src/app/).
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &up : {QStringLiteral("/.."), QStringLiteral("/../..")}) {
        const QString candidate = QDir::cleanPath(appDir + up + QStringLiteral("/share/HalvexPro/webshare"));
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return {};
}

void WebShareServer::setPagesFolder(const QString &folder) { g_pages = folder; }

QByteArray WebShareServer::page(const QByteArray &target) const
{
    bool ok = false;
    const QStringList parts = pathParts(target, &ok);
    if (!ok)
        return kNotFound;
    const QString file = pageFile(parts);
    if (file.isEmpty())
        return kNotFound;
    const std::optional<QByteArray> bytes = readPage(file);
    if (!bytes)
        return kNotFound;
    // Tags are filled when the name asked for is a page: "/forms/" fills
    // forms/default.html, "/forms" sends it as it is.
    const QString asked = parts.isEmpty() || parts.last().isEmpty() ? QStringLiteral("default.html") : parts.last();
    bool named = false;
    if (const std::optional<Values> kept = keptOutcome(target, &named))
        return outcomePage(file, *bytes, *kept);
    QByteArray body = *bytes;
    if (isHtml(asked)) {
        Values v;
        // A database in read-only mode takes no form: the page says so
        // before the user fills one in, not only once it is sent.
        if (datastore::readonlymode())
            v.message = QStringLiteral("This database is read only");
        // The page of a form's outcome asked for again once that outcome is
        // let go (the program started again since, or many forms came
        // after): an empty form here would read as a form that was never
        // sent, and sending it again may book a second time.
        else if (named)
            v.message = QStringLiteral("The outcome of the form sent from this page is no longer known here: the "
                                       "program may have been started again since. Check the %1 before you send the "
                                       "form again.")
                            .arg(init::data1title);
        if (asked.compare(QLatin1String("Bookout.html"), Qt::CaseInsensitive) == 0) {
            bool timed = false;
            const Dictionary &p = init::prefsdictionary;
            const QDateTime due = itemlookup::proposeddue(lookuputil::now(),
                                                          p.Lookup(QStringLiteral("loanperiod"), QString()).toString(),
                                                          p.Lookup(QStringLiteral("loanoptions"), 0).toInt(), true, &timed);
            v.due = itemlookup::duebacktext(due, timed);
        }
        body = fill(body, v);
    }
    return "HTTP/1.1 200 \r\n" + (isHtml(asked) ? kFilledType : contentType(file)) + "\r\nConnection: close\r\n\r\n" +
           body;
}

bool WebShareServer::sameSite(const HttpRequest &request) const
{
    const HostPort host = hostHeader(request.header("host"));
    if (!host.ok || host.port != Port || !thisMachine(host.host))
        return false;
    const QByteArray from = request.header("origin");
    const HostPort sender = origin(from.isEmpty() ? request.header("referer") : from);
    return sender.ok && sender.host == host.host && sender.port == host.port;
}

QByteArray WebShareServer::form(const HttpRequest &request) const
{
    if (!sameSite(request))
        return kForbidden;
    // A page whose form sends its fields otherwise (as a file upload's
    // parts, or as plain text) is told so: read as an encoded form, its
    // fields give no action, and the browser would show "not found".
    const QByteArray type = request.header("content-type").split(';').first().trimmed().toLower();
    if (!type.isEmpty() && type != "application/x-www-form-urlencoded")
        return plainAnswer("415 Unsupported Media Type",
                           "The form was sent in a form this server does not read. Nothing was booked or added.");
    QStringList unclean;
    const QList<QPair<QString, QString>> fields = formFields(request.body, &unclean);
    const QString action = fields.isEmpty() ? QString() : fields.first().second;
    const bool out = action.compare(QLatin1String("bookout"), Qt::CaseInsensitive) == 0;
    const bool in = action.compare(QLatin1String("bookin"), Qt::CaseInsensitive) == 0;
    const bool insert = action.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0;
    if (!out && !in && !insert)
        return errorPage();
    Values v;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString &name = fields.at(i).first;
        // An id typed into a page with a blank before or after it is the
        // id without them, as the desk takes a typed id: an item added as
        // " W300 " could never be found at the desk again.
        if (name.compare(QLatin1String("userid"), Qt::CaseInsensitive) == 0)
            v.user = fields.at(i).second.trimmed();
        else if (name.compare(QLatin1String("itemid"), Qt::CaseInsensitive) == 0)
            v.item = fields.at(i).second.trimmed();
        else if (name.compare(QLatin1String("dueback"), Qt::CaseInsensitive) == 0)
            v.due = fields.at(i).second.toUpper();
    }
    // The answer is the page that sent the form; a browser that sends no
    // Referer is answered with the page the form was posted to, which is
    // the page itself for this folder's forms, rather than the home page.
    QStringList parts{QStringLiteral("default.html")};
    const QUrl referer(QString::fromLatin1(request.header("referer")));
    const QByteArray sender = referer.isValid() && !referer.path(QUrl::FullyEncoded).isEmpty()
                                  ? referer.path(QUrl::FullyEncoded).toLatin1()
                                  : request.header("referer").isEmpty() ? request.target : QByteArray();
    if (!sender.isEmpty()) {
        bool ok = false;
        parts = pathParts(sender, &ok);
        if (!ok)
            return errorPage();
    }
    // A page that cannot be read (too big, or unreadable) is said before
    // anything is booked: said after, the browser showed "not found" for a
    // form that was done, and sending it again did it twice.
    const QString file = pageFile(parts);
    if (file.isEmpty() || !readPage(file))
        return errorPage();
    // The same form again (the button pressed twice before the first answer
    // came) after it was done: the first one's outcome, nothing done a second
    // time. A form that was refused changed nothing and is tried again.
    loadDoneForms();
    const QString token = formTokenOf(fields);
    const QByteArray digest = QCryptographicHash::hash(request.body, QCryptographicHash::Sha256);
    if (const auto done = g_doneForms.constFind(token); !token.isEmpty() && done != g_doneForms.cend() &&
                                                        done->digest == digest) {
        const auto kept = g_outcomes.constFind(done->outcome);
        return seeOther(parts, done->outcome, kept != g_outcomes.cend() ? kept->message : QString());
    }
    bool done = false;
    if (datastore::readonlymode()) {
        v.message = QStringLiteral("This database is read only");
    } else if (insert) {
        QString message;
        // An id is what the scanner would type: text without control
        // characters that fits the column.
        if (unclean.contains(QStringLiteral("itemid"), Qt::CaseInsensitive) || itemIdIsOdd(request.body)) {
            v.message = QStringLiteral("The id holds characters that cannot be stored");
            v.item.clear();
        } else if (v.item.size() > kIdLimit) {
            v.message = QStringLiteral("The id is longer than %1 characters").arg(kIdLimit);
            v.item.clear();
        } else if (v.item == datastore::savekinds::numberingRowId()) {
            // That row keeps the numbering of new ids: an item added under
            // it would be read as the numbering, and the next new ids given
            // from its empty fields.
            v.message = QStringLiteral("The id %1 is kept for the numbering of new ids; choose another id")
                            .arg(datastore::savekinds::numberingRowId());
            v.item.clear();
        } else {
            // As a booking: an item file another connection holds (or, on
            // a server, the place of the new row another station holds) is
            // not waited for here, on the window's thread; the form is tried
            // again once the window has run. Held past the file's wait, it
            // is refused as an insert that waited that long was.
            bool held = false;
            {
                databaseutils::HeldFilesNotWaited notWaited;
                done = addItem(v.item, message);
                held = !done && notWaited.met();
            }
            if (held && !m_lastTry) {
                m_foundHeld = true;
                return {};
            }
            if (held)
                qWarning().noquote() << QStringLiteral("The web share's adding of %1 found its records held by "
                                                       "another station past their wait; nothing was added.")
                                            .arg(v.item.left(kIdLimit));
            v.message = done ? QStringLiteral("Last ") + wordforms::titleCase(init::data1title) + QStringLiteral(" Added")
                             : message;
        }
    } else if (bookingDatabaseKnownClosed()) {
        v.message = kNotBooked;
    } else {
        QString message;
        bool booked = false;
        bool held = false;
        {
            databaseutils::HeldFilesNotWaited notWaited;
            booked = out ? startpages::webdbbookout(v.user, v.item, v.due, message, false, &m_checks)
                         : startpages::webdbbookin(v.user, v.item, v.due, message, &m_checks);
            held = !booked && notWaited.met();
        }
        // Nothing was stored: the form is tried again once the window has
        // run, and answered then.
        if (held && !m_lastTry) {
            m_foundHeld = true;
            return {};
        }
        // Held past the file's wait (on a server, the rows past the same
        // time): whatever a read that found the file held made of it ("No
        // such user"), the booking was refused for the hold.
        if (held) {
            qWarning().noquote() << QStringLiteral("The web share's booking of %1 found its records held by "
                                                   "another station past their wait; nothing was booked.")
                                        .arg(v.item.left(kIdLimit));
            message = databaseutils::heldRowsText();
        } else if (!booked && !bookingDatabasesOpen()) {
            message = kNotBooked;
        }
        // The booking page on this screen lists what its user holds now.
        // So do the booking page's item and the item page, when they show
        // the item booked.
        if (booked) {
            bookingpage::relistUserItems();
            bookingpage::rereadItem(v.item);
            datastore::rereadShownRecord(v.item, QStringLiteral("items"));
            datastore::rereadShownRecord(v.user, QStringLiteral("users"));
        }
        done = booked;
        // A booking made keeps its answer, and what the booking noted for
        // the operator follows it: the item is reserved by another user.
        v.message = booked ? QStringLiteral("Last ") + wordforms::titleCase(init::data1title) +
                                 (out ? QStringLiteral(" Booked Out") : QStringLiteral(" Booked In")) +
                                 (message.isEmpty() ? QString() : QStringLiteral(". ") + message)
                           : message;
    }
    v.report = itemReport(v.item);
    const QByteArray outcome = keepOutcome(v);
    if (done)
        rememberForm(token, digest, outcome, v);
    return seeOther(parts, outcome, v.message);
}

QByteArray WebShareServer::answer(const HttpRequest &sent) const
{
    // A request may name its target whole ("GET http://host:2080/page"), as
    // a client sends it to a proxy and some send it to every server; HTTP/1.1
    // has a server take it so. The host it names stands in for the Host
    // header, and the path after it is the page asked for: read as a path
    // alone it named no page, and such a client was told there was none.
    HttpRequest request = sent;
    if (request.state == HttpRequest::Complete && request.target.size() > 7 &&
        request.target.left(7).compare("http://", Qt::CaseInsensitive) == 0) {
        const QByteArray rest = request.target.mid(7);
        qsizetype end = rest.size();
        for (const char c : {'/', '?', '#'})
            if (const qsizetype at = rest.indexOf(c); at >= 0 && at < end)
                end = at;
        const QByteArray authority = rest.left(end);
        QByteArray path = rest.mid(end);
        if (authority.isEmpty() || path.startsWith('#'))
            return plainAnswer("400 Bad Request", "The request could not be read. Nothing was booked or added.");
        if (!path.startsWith('/'))
            path.prepend('/');
        request.target = path;
        // Only a request that names a host at all is read this way: one
        // with no Host header is refused below as before, one with two too.
        for (auto &h : request.headers)
            if (h.first == "host")
                h.second = authority;
    }
    switch (request.state) {
    case HttpRequest::NeedMore:
        return {};
    case HttpRequest::Bad:
        return plainAnswer("400 Bad Request", "The request could not be read. Nothing was booked or added.");
    case HttpRequest::TooLarge:
        return request.method.isEmpty()
                   ? plainAnswer("431 Request Header Fields Too Large",
                                 "The request's headers were too long to be read. Nothing was booked or added.")
                   : plainAnswer("413 Content Too Large",
                                 "The form was too long to be read. Nothing was booked or added.");
    case HttpRequest::NoLength:
        return plainAnswer("411 Length Required",
                           "The form was sent without its length. Nothing was booked or added.");
    case HttpRequest::NotHandled:
        return plainAnswer("501 Not Implemented",
                           "The form was sent in a form this server does not read. Nothing was booked or added.");
    case HttpRequest::Complete:
        break;
    }
    // A request for another site's name, which a rebinding name server
    // points at this machine, gets no page and books nothing.
    QList<QByteArray> hosts;
    for (const auto &h : request.headers)
        if (h.first == "host")
            hosts << h.second;
    if (hosts.size() > 1)
        return plainAnswer("400 Bad Request", "The request named more than one host. Nothing was booked or added.");
    // A browser always names the host it opened; a request that names
    // none is not one of a page of this machine, and HTTP/1.1 has it
    // refused.
    if (hosts.isEmpty())
        return plainAnswer("400 Bad Request", "The request named no host. Nothing was booked or added.");
    if (!namesThisMachine(hosts))
        return request.method == "POST"
                   ? kForbidden
                   : plainAnswer("421 Misdirected Request",
                                 "This share answers only when it is opened by this machine's own name or address.");
    // A peer's request, not the operator's: a database that cannot be
    // opened or a failed statement is logged and said on the page, never
    // shown here or allowed to end the program.
    databaseutils::Quiet quiet;
    try {
        if (request.method == "GET")
            return page(request.target);
        // The headers a GET would get, without its page: a client reads
        // no body after a HEAD's answer and would take the page's bytes
        // for the start of its next answer.
        if (request.method == "HEAD") {
            const QByteArray whole = page(request.target);
            return whole.left(whole.indexOf("\r\n\r\n") + 4);
        }
        if (request.method == "POST")
            return form(request);
        // The methods it does take, which a client is to be told with the
        // refusal (an OPTIONS a tool sends first is answered so too).
        return plainAnswer("405 Method Not Allowed", "This share takes only its pages and their forms.",
                           QByteArrayLiteral("Allow: GET, HEAD, POST\r\n"));
    } catch (...) {
        qWarning().noquote() << QStringLiteral("The web share could not answer a request for %1.")
                                    .arg(QString::fromLatin1(request.target.left(200)));
        return errorPage();
    }
}

QByteArray WebShareServer::busyReply() const
{
    return plainAnswer("503 Service Unavailable", "The share is busy. Nothing was booked or added; try again in a moment.");
}

Outcome WebShareServer::take(const QByteArray &buffer, bool ended)
{
    const HttpRequest request = parseHttp(buffer);
    // The peer stopped sending before the end of its request (a form's body
    // shorter than its length): told so, rather than closed with no word of
    // whether the form was booked.
    if (request.state == HttpRequest::NeedMore && ended)
        return Outcome::answer(plainAnswer("400 Bad Request", request.method == "POST"
                                                                  ? "The form arrived cut short. Nothing was booked "
                                                                    "or added."
                                                                  : "The request arrived cut short. Nothing was "
                                                                    "booked or added."));
    if (request.state == HttpRequest::NeedMore) {
        // A client that asks first whether its form is wanted waits for
        // this before it sends the form; without it some wait until the
        // share's time limit closes the connection with nothing booked.
        if (request.method == "POST" &&
            request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            return Outcome::moreAfter(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
        return Outcome::more();
    }
    m_foundHeld = false;
    m_lastTry = false;
    m_checks = {};
    const QByteArray bytes = answer(request);
    if (!m_foundHeld)
        return Outcome::answer(bytes);
    m_held = HeldForm{currentTicket(), request, {}};
    m_held->since.start();
    m_retry->start();
    return Outcome::later();
}

void WebShareServer::tryAgain()
{
    if (!m_held)
        return;
    QByteArray bytes;
    m_foundHeld = false;
    // The last try once the file's wait has passed since the first.
    m_lastTry = m_held->since.elapsed() >= databaseutils::kLocalBusyWaitMs;
    const HttpRequest request = m_held->request;
    if (yielding::inYield() || !handleAgain([&] { bytes = answer(request); })) {
        m_retry->start();
        return;
    }
    m_lastTry = false;
    // The connection may have closed meanwhile (abandoned).
    if (!m_held)
        return;
    if (m_foundHeld) {
        m_retry->start();
        return;
    }
    const quint64 ticket = m_held->ticket;
    m_held.reset();
    finish(ticket, Outcome::answer(bytes));
}

void WebShareServer::abandoned(quint64 ticket, bool peerLeft)
{
    Q_UNUSED(peerLeft);
    if (m_held && m_held->ticket == ticket) {
        m_held.reset();
        m_retry->stop();
    }
}

} // namespace net
