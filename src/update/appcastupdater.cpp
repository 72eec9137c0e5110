/*
 * Keeps the update settings in the preference store, fetches the appcast feed and turns it into
 * one result for the handler. Init or CheckNow leads to CheckForUpdate on a single engine; the
 * network reply comes back to replied(), which passes the body to checkPage, and that parses it
 * into a small tree and compares versions. A body that is refused or not understood goes to
 * checkFailed instead, so a check that ends calls the handler once and then emits checkEnded. The
 * static methods share one run-wide record holding the version, the waiting flag, the handler and
 * the engine. The application version must be set before a check starts, since CheckNow throws
 * without it.
 */
#include "update/appcastupdater.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

#include "plist/smartpreferences.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/exceptions.h"
#include "state/numbertext.h"
#include "state/yield.h"
#include "update/updatewin.h"

namespace update {

namespace {

constexpr int kDefaultInterval = 172800;  // 48 hours
constexpr qint64 kMaxBody = 1024 * 1024;
constexpr int kTimeoutMs = 30000;

const QString kFeedURL = QStringLiteral("SUFeedURL");
const QString kAutomatic = QStringLiteral("SUEnableAutomaticChecks");
const QString kInterval = QStringLiteral("SUScheduledCheckInterval");
const QString kLastCheck = QStringLiteral("SULastCheckTime");

// The engine is owned here and deleted by resetRun. The handler is only borrowed: whoever sets it
// keeps it alive while checks can report, or sets nullptr first.
struct RunValues {
    QString appVersion;
    bool hasUpdateWaiting = false;
    UpdateCheckHandler *handler = nullptr;
    AppcastUpdater *engine = nullptr;
};
RunValues &run()
{
    static RunValues v;
    return v;
}

class DefaultHandler : public UpdateCheckHandler {
public:
    void updateCheckResult(const CheckResult &result) override { AppcastUpdater::DefaultUpdateHandler(result); }
};

// The value of a text's leading number, as an integer: a feed can write a
// number past the 64-bit range ("1e300", a version part of twenty digits),
// which holds at the range's end instead of overflowing the conversion.
qint64 val(const QString &text) { return numbertext::wholeNumber<qint64>(Dictionary::leadingNumber(text)); }

// An enclosure's length in bytes; one no file can have (negative, past the
// 64-bit range) is no size at all and reads 0, as a missing one does.
qint64 lengthOf(const QString &text)
{
    // The upper bound lies just under 2^63 (about 9.223e18), so the conversion has room. Both
    // comparisons are false for a NaN, which therefore reads 0 too.
    const double n = Dictionary::leadingNumber(text);
    return n >= 0 && n < 9.2e18 ? numbertext::wholeNumber<qint64>(n) : 0;
}

// ---- A small tree of the feed: elements and their non-blank texts ----
struct Node {
    // An element owns its children in document order; a text node has neither name, attributes nor
    // children. Ownership runs from the root down, so releasing the root releases the tree.
    bool isText = false;
    QString name;  // qualified name as written
    QString text;  // a text node's text
    QXmlStreamAttributes attributes;
    std::vector<std::unique_ptr<Node>> children;

    // The name must match exactly, case included. A missing attribute and an empty one both come
    // back as an empty string, so a caller that must tell them apart has to walk the attributes
    // itself, as checkPage does for the version.
    QString attribute(const QString &qualified) const
    {
        for (const QXmlStreamAttribute &a : attributes)
            if (a.qualifiedName() == qualified)
                return a.value().toString();
        return QString();
    }
    bool named(const char *n) const { return !isText && name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; }
    // The text of the first child, which must be a text.
    QString firstText() const
    {
        // An empty element such as <title/> throws here; checkPage catches that and the whole feed
        // counts as not understood.
        if (children.empty() || !children.front()->isText)
            throw RuntimeException("element without text");
        return children.front()->text;
    }
};

// Returns the root element, or nullptr for a feed that is malformed, nested too deeply or uses an
// undefined entity. The vector "open" is the path from the root to the element being read; its
// pointers borrow nodes the tree owns.
std::unique_ptr<Node> parseFeed(const QByteArray &body)
{
    QXmlStreamReader x(body);
    x.setNamespaceProcessing(false);  // "sparkle:" is read as part of the names
    std::unique_ptr<Node> root;
    std::vector<Node *> open;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement: {
            // Elements may nest 65 deep; the next level is refused. Nodes free their children
            // recursively, so this also bounds the stack used when the tree is destroyed.
            if (open.size() > 64)
                return nullptr;
            auto n = std::make_unique<Node>();
            n->name = x.qualifiedName().toString();
            n->attributes = x.attributes();
            // Taken before the move empties n. The node itself stays where it is on the heap, so
            // the pointer holds while the vectors of children grow.
            Node *raw = n.get();
            if (open.empty()) {
                if (root)
                    return nullptr;
                root = std::move(n);
            } else {
                open.back()->children.push_back(std::move(n));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements makes no node. Without this an indented feed would have
            // a text as the root's first child, where checkPage expects the channel.
            if (!open.empty() && !x.isWhitespace()) {
                Node *parent = open.back();
                // Adjacent pieces (text and CDATA) make one text.
                if (!parent->children.empty() && parent->children.back()->isText) {
                    // A comment makes no node either, so the pieces on both sides of it join:
                    // "a<!-- x -->b" reads "ab".
                    parent->children.back()->text += x.text();
                } else {
                    auto t = std::make_unique<Node>();
                    t->isText = true;
                    t->text = x.text().toString();
                    parent->children.push_back(std::move(t));
                }
            }
            break;
        case QXmlStreamReader::EntityReference:
            return nullptr;  // an entity the document does not define
        default:
            break;
        }
    }
    // The loop also ends when the reader meets an error, leaving a partial tree that must not be
    // used.
    if (x.hasError())
        return nullptr;
    return root;
}

} // namespace

// ---- Settings ----
plist::SmartPreferences &AppcastUpdater::prefs()
{
    // The name is read once, on first use. AppState::Name has to be set before any setting is
    // touched, as a later change does not move the store.
    static plist::SmartPreferences *store = nullptr;
    if (!store) {
        const QString name = AppState::Name.isEmpty() ? QCoreApplication::applicationName() : AppState::Name;
        store = new plist::SmartPreferences(name, false);  // kept for the run
    }
    return *store;
}

QString AppcastUpdater::AppcastURL() { return prefs().Value(kFeedURL, QString()).toString(); }
void AppcastUpdater::setAppcastURL(const QString &url)
{
    prefs().setValue(kFeedURL, url);
    prefs().Sync(false);
}

bool AppcastUpdater::AutomaticChecksEnabled() { return prefs().Value(kAutomatic, true).toBool(); }
void AppcastUpdater::setAutomaticChecksEnabled(bool on)
{
    prefs().setValue(kAutomatic, on);
    prefs().Sync(false);
}

int AppcastUpdater::CheckIntervalInSeconds() { return prefs().Value(kInterval, kDefaultInterval).toInt(); }
void AppcastUpdater::setCheckIntervalInSeconds(int seconds)
{
    prefs().setValue(kInterval, seconds <= 0 ? kDefaultInterval : seconds);
    prefs().Sync(false);
}

// Reads "2013-05-07T13:03:09Z" by turning the T into a space and dropping the last character. A
// text that does not parse counts as no check yet, so Init takes one as due.
std::optional<QDateTime> AppcastUpdater::LastCheckTime()
{
    QString text = prefs().Value(kLastCheck, QString()).toString();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    text.chop(1);
    QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return std::nullopt;
    // Changes only what the clock digits mean, not the digits: 13:03:09 becomes 13:03:09 UTC,
    // which is then shown as 15:03:09 on a machine two hours ahead.
    at.setTimeSpec(Qt::UTC);
    return at.toLocalTime();
}

void AppcastUpdater::setLastCheckTime(const std::optional<QDateTime> &when)
{
    // An invalid date is treated as none. The written form must keep its single closing character,
    // because LastCheckTime cuts one off.
    if (!when || !when->isValid())
        prefs().Remove(kLastCheck);
    else
        prefs().setValue(kLastCheck, when->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    prefs().Sync(false);
}

// ---- Run-wide values ----
QString AppcastUpdater::AppVersion() { return run().appVersion; }
void AppcastUpdater::setAppVersion(const QString &version) { run().appVersion = version; }
bool AppcastUpdater::HasUpdateWaiting() { return run().hasUpdateWaiting; }
void AppcastUpdater::setHasUpdateWaiting(bool waiting) { run().hasUpdateWaiting = waiting; }

// Never returns nullptr, so report() can call through it directly; setting a null handler brings
// the default one back.
UpdateCheckHandler *AppcastUpdater::UpdateCheckDelegate()
{
    static DefaultHandler fallback;
    return run().handler ? run().handler : &fallback;
}
void AppcastUpdater::setUpdateCheckDelegate(UpdateCheckHandler *handler) { run().handler = handler; }
AppcastUpdater *AppcastUpdater::engine() { return run().engine; }

void AppcastUpdater::resetRun()
{
    // Must come before the record is overwritten, or the pointer to the engine would be lost. The
    // stored settings are not touched.
    delete run().engine;
    run() = RunValues();
}

// ---- Checks ----
void AppcastUpdater::Init()
{
    if (!AutomaticChecksEnabled() || AppcastURL().isEmpty())
        return;
    // With no last time a check is due at once. Only a check that understood the feed records the
    // time, so after a failed one the next Init still finds a check due.
    if (const auto last = LastCheckTime()) {
        const qint64 elapsed = last->secsTo(QDateTime::currentDateTime());
        // The interval must be exceeded: with 172800 seconds, an elapsed time of 172800 is not yet
        // due and 172801 is. A last time in the future gives a negative elapsed time and is not
        // due.
        if (!(CheckIntervalInSeconds() < elapsed))
            return;
    }
    CheckNow(false);
}

void AppcastUpdater::CheckNow(bool userInitiated)
{
    if (!run().engine)
        run().engine = new AppcastUpdater();
    if (AppVersion().isEmpty())
        throw RuntimeException("no application version to compare");
    run().engine->CheckForUpdate(userInitiated);
}

AppcastUpdater::AppcastUpdater() : m_net(new QNetworkAccessManager(this)) {}

void AppcastUpdater::CheckForUpdate(bool userInitiated)
{
    // A second request starts nothing but joins the running check. If the user asked, the running
    // check becomes user-initiated, which works because mVerbose is read only when the result is
    // made up.
    if (mBusy) {
        if (userInitiated)
            mVerbose = true;
        return;
    }
    mBusy = true;
    mVerbose = userInitiated;
    const QUrl url(AppcastURL());
    // An empty or malformed address has no https scheme and ends here as well.
    if (url.scheme() != QLatin1String("https")) {
        // Only a feed over TLS is asked; the failure arrives as a reply would.
        yielding::atRest(this, [this] {
            if (!mBusy)
                return;
            // Cleared before the handler runs, here and in replied(), so that a handler may start
            // another check.
            mBusy = false;
            checkFailed();
            Q_EMIT checkEnded();
        });
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTimeoutMs);
    m_reply = m_net->get(request);
    QNetworkReply *reply = m_reply;
    // Refuses a feed that announces more than the limit before its body is taken in. The abort
    // makes the reply finish with an error, so replied() still runs and reports the failure.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxBody)
            reply->abort();
    });
    // Covers a reply that announces no length, or a smaller one than it sends.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > kMaxBody)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &AppcastUpdater::replied);
}

void AppcastUpdater::replied()
{
    // sender() is set only while a signal is being delivered, so a direct call of this method does
    // nothing.
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // The reply is still emitting its signal, so it can't be deleted on the spot.
    reply->deleteLater();
    // Only the reply of the check under way counts; another one is dropped without a report.
    if (!mBusy || reply != m_reply)
        return;
    mBusy = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Success means exactly 200: a 204, for instance, is no network error but brings no feed.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        checkFailed();
    } else {
        // Asking for one byte beyond the limit lets an oversized body show itself: 1048576 bytes
        // pass, 1048577 do not.
        const QByteArray body = reply->read(kMaxBody + 1);
        if (body.size() > kMaxBody || !checkPage(body))
            checkFailed();
    }
    Q_EMIT checkEnded();
}

// Lets no exception out. checkPage calls this inside its own try block, where an escaping one
// would make it return false and so have a failure reported after the real result.
void AppcastUpdater::report(const CheckResult &result)
{
    try {
        UpdateCheckDelegate()->updateCheckResult(result);
    } catch (const std::exception &e) {
        // The check itself is done; a handler's fault is noted, not reported
        // to the handler a second time.
        qWarning("update check: the result handler failed: %s", e.what());
    } catch (...) {
        qWarning("update check: the result handler failed");
    }
}

// Leaves the last check time and the waiting flag as they were.
void AppcastUpdater::checkFailed()
{
    CheckResult r;
    r.userInitiated = mVerbose;
    report(r);
}

// Returns true once the handler has been called and false when it has not, in which case the
// caller reports the failure. Items are tried in feed order and the first one higher than the
// running version is offered, even if a later one is higher still: at 1.0, a feed listing 1.1 and
// then 1.2 offers 1.1.
bool AppcastUpdater::checkPage(const QByteArray &body)
{
    CheckResult offer;
    QString feedLink;
    bool found = false;
    try {
        const std::unique_ptr<Node> root = parseFeed(body);
        if (!root || root->children.empty())
            return false;
        const Node &channel = *root->children.front();
        if (channel.children.empty())
            return false;
        for (const auto &child : channel.children) {
            if (child->named("link")) {
                // The search ends at the first item offered, so an offer carries the link only if
                // it stands before that item.
                feedLink = child->firstText();
                continue;
            }
            if (!child->named("item"))
                continue;
            QString title, notes;
            QDateTime date;
            const Node *enclosure = nullptr;
            for (const auto &part : child->children) {
                if (part->named("title")) {
                    title = part->firstText();
                } else if (part->named("sparkle:releaseNotesLink")) {
                    notes = part->firstText();
                } else if (part->named("pubDate")) {
                    date = ParseRFC2822Date(part->firstText());
                } else if (part->named("enclosure") || part->named("sparkle:enclosure")) {
                    // Takes the item's first enclosure that names no system or names osx; those
                    // for other systems are passed over.
                    const QString os = part->attribute(QStringLiteral("sparkle:os"));
                    if (!enclosure && (os.isEmpty() || os.compare(QLatin1String("osx"), Qt::CaseInsensitive) == 0))
                        enclosure = part.get();
                }
            }
            if (!enclosure)
                continue;
            // Set before the version is compared, so it tells a feed with nothing newer (a
            // success) from one with no usable item at all (a failure).
            found = true;
            // An enclosure without the attribute makes the feed a failure, while one with an empty
            // value goes on to be compared.
            bool hasVersion = false;
            for (const QXmlStreamAttribute &a : enclosure->attributes)
                hasVersion = hasVersion || a.qualifiedName() == QLatin1String("sparkle:version");
            if (!hasVersion)
                return false;
            const QString version = enclosure->attribute(QStringLiteral("sparkle:version"));
            if (!isHigherVersion(version))
                continue;
            // Both values are stored before the report, so a handler that reads them sees the
            // outcome of this check.
            setHasUpdateWaiting(true);
            setLastCheckTime(QDateTime::currentDateTime());
            offer.userInitiated = mVerbose;
            offer.checkSucceeded = true;
            // The short version is for display only; the comparison above used sparkle:version.
            const QString shown = enclosure->attribute(QStringLiteral("sparkle:shortVersionString"));
            offer.version = shown.isEmpty() ? version : shown;
            offer.title = title;
            offer.releaseDate = date;
            offer.releaseNotesURL = notes;
            offer.downloadURL = enclosure->attribute(QStringLiteral("url"));
            offer.sizeInBytes = lengthOf(enclosure->attribute(QStringLiteral("length")));
            offer.feedLink = feedLink;
            report(offer);
            return true;
        }
    } catch (const std::exception &) {
        return false;
    }
    if (!found)
        return false;
    setLastCheckTime(QDateTime::currentDateTime());
    setHasUpdateWaiting(false);
    CheckResult none;
    none.userInitiated = mVerbose;
    none.checkSucceeded = true;
    none.feedLink = feedLink;
    report(none);
    return true;
}

// ---- Versions ----
void AppcastUpdater::normalizeVersion(QStringList &parts)
{
    // Longer versions stay as they are; isHigherVersion looks at the first five parts only.
    if (parts.size() > 5)
        return;
    if (parts.size() <= 3) {
        if (parts.isEmpty())
            parts << QString();
        // Only the last part is searched for a stage letter, and this must happen before the zeros
        // are added, which would otherwise be the last part.
        const QString last = parts.last().trimmed();
        qsizetype i = 0;  // first character that is not a digit (0-based)
        while (i < last.size() && last.at(i) >= QLatin1Char('0') && last.at(i) <= QLatin1Char('9'))
            ++i;
        parts.last() = last.left(i);
        while (parts.size() < 3)
            parts << QStringLiteral("0");
        if (i >= last.size()) {
            parts << QStringLiteral("3");
        } else {
            const QChar c = last.at(i).toLower();
            parts << (c == QLatin1Char('d')   ? QStringLiteral("0")
                      : c == QLatin1Char('a') ? QStringLiteral("1")
                      : c == QLatin1Char('b') ? QStringLiteral("2")
                                              : QStringLiteral("3"));
            // Skips the rest of the stage's word: in "2beta3" the letters "eta" are passed over
            // and "3" is the stage's number.
            qsizetype j = i + 1;
            while (j < last.size() && !(last.at(j) >= QLatin1Char('0') && last.at(j) <= QLatin1Char('9')))
                ++j;
            parts << last.mid(j);
        }
    }
    while (parts.size() < 5)
        parts << QStringLiteral("0");
}

bool AppcastUpdater::isHigherVersion(const QString &feedVersion) const
{
    QStringList mine = AppVersion().split(QLatin1Char('.'));
    QStringList theirs = feedVersion.split(QLatin1Char('.'));
    normalizeVersion(mine);
    normalizeVersion(theirs);
    // The first differing part decides, compared as a number, so 1.10 is higher than 1.9. Equal
    // versions are not higher.
    for (int i = 0; i < 5; ++i) {
        const qint64 a = val(mine.value(i)), b = val(theirs.value(i));
        if (a != b)
            return a < b;
    }
    return false;
}

// ---- Dates ----
namespace {
// The order gives the month's number (index plus one), and the English names are fixed because the
// date format does not follow the user's language.
const QStringList kMonths = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                             QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                             QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
}

// For "Tue, 07 May 2013 14:03:09 +0100" the weekday is cut at the comma, leaving day, month, year,
// clock and zone as fields 0 to 4. The result keeps the offset of 3600 seconds and is the instant
// 13:03:09 UTC.
QDateTime AppcastUpdater::ParseRFC2822Date(const QString &input)
{
    QString text = input;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text = text.mid(comma + 1).trimmed();
    // A doubled space would make an empty field and shift the ones after it.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    const QStringList f = text.split(QLatin1Char(' '));
    if (f.size() < 4)
        throw RuntimeException("date with too few fields");
    // Used when the date has no zone field: the machine's present offset from UTC.
    int offsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    if (f.size() >= 5) {
        QString zone = f.at(4);
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
            zone.remove(0, 1);
            // A numeric zone is four digits, hours and minutes; "+9999" would
            // read as +100:39 and be written back as another instant.
            static const QRegularExpression kZone(QStringLiteral("^([0-9]{2})([0-9]{2})$"));
            const QRegularExpressionMatch m = kZone.match(zone);
            if (!m.hasMatch() || m.captured(1).toInt() > 23 || m.captured(2).toInt() > 59)
                throw RuntimeException("impossible time zone");
        }
        // The sign applies to hours and minutes together: "-0330" is -(3 * 3600 + 30 * 60) =
        // -12600 seconds.
        offsetSeconds = int(sign * (val(zone.mid(0, 2)) * 3600 + val(zone.mid(2, 2)) * 60));
    }
    const int day = int(val(f.at(0)));
    // Stays 0 for an unknown name, which makes the date invalid and throws below.
    int month = 0;
    for (int i = 0; i < kMonths.size(); ++i)
        if (f.at(1).compare(kMonths.at(i), Qt::CaseInsensitive) == 0)
            month = i + 1;
    int year = int(val(f.at(2)));
    if (year >= 0 && year < 100)
        year += year < 50 ? 2000 : 1900;  // RFC 2822's reading of two-digit years
    const QStringList clock = f.at(3).split(QLatin1Char(':'));
    if (clock.size() < 2)
        throw RuntimeException("time without minutes");
    const QDate date(year, month, day);
    const QTime time(int(val(clock.at(0))), int(val(clock.at(1))), clock.size() > 2 ? int(val(clock.at(2))) : 0);
    if (!date.isValid() || !time.isValid())
        throw RuntimeException("not a date");
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
}

// Writes no weekday, a form ParseRFC2822Date reads back. The zone is built from the absolute
// offset with its sign put in front: -12600 seconds are 210 minutes and give "-0330".
QString AppcastUpdater::DateToRFC2822(const QDateTime &date)
{
    const int offset = date.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("%1 %2 %3 %4 %5%6%7")
        .arg(date.date().day(), 2, 10, QLatin1Char('0'))
        .arg(kMonths.value(date.date().month() - 1))
        .arg(date.date().year())
        .arg(date.time().toString(QStringLiteral("HH:mm:ss")))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// ---- The default handler ----
void AppcastUpdater::DefaultUpdateHandler(const CheckResult &result)
{
    // Only an offer carries a version, so a failure or a check that found nothing newer shows no
    // window, even when the user asked.
    if (result.version.isEmpty())
        return;
    updateWin w;
    w.fill(result, AppVersion(), AppState::Name);
    // The engine emits checkEnded only after this returns.
    w.exec();
}

} // namespace update
