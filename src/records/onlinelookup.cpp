#include "records/onlinelookup.h"
#include "state/yield.h"

#include "db/quiet.h"
#include "records/datastore.h"
#include "records/insertnumbering.h"
#include "records/picturedecode.h"
#include "records/recordscreen.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uitable/kinds.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStringDecoder>
#include <QTimer>

#include <optional>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace datastore {

namespace {

const QString kNoConnection = QStringLiteral("Invalid Internet Connection, please check your connection");
const QString kUnreadableReply = QStringLiteral(
    "The product lookup service sent a reply that could not be read, so nothing was filled in. Try again later.");
const QLatin1String kUpstreamError("Error getting XML from Amazon");
const QLatin1String kUnknownCode("<ErrorMsg>Invalid Asin");
// The connection test asks for this book and looks for its title.
const QLatin1String kTestCode("9780552154901");
const QLatin1String kTestTitle("Making Money");

bool waiting = false;
bool lastCancelled = false;

QString prefText(const char *key, const QString &fallback = {})
{
    return Dictionary::textOf(init::prefsdictionary.Lookup(QString::fromLatin1(key), fallback));
}

QString serviceBase()
{
    QString base = prefText("lookupbase").trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// A reply page as text: UTF-8 where its bytes are valid UTF-8, else
// Windows-1252 (an older page in Latin-1), as a CSV file is read; read as
// UTF-8 regardless, every accent of such a page would become a replacement
// mark in the item's fields.
QString replyText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? QString(cp1252(bytes)) : QString::fromLatin1(bytes);
}

// Lets the window breathe for ms milliseconds without blocking it.
void pause(int ms)
{
    yielding::waitUntil([] { return false; }, ms);
}

// The text after the first <tag> and before the next </tag> (or a second
// <tag>); empty without the opening tag. HTML's tags are read in either
// case ("<BODY>", "<br>"), as a page's writer or a proxy on the way may
// give them, and an opening tag may carry attributes (<body class="x">):
// read in one form only, such a page was no reply at all.
QString htmlElement(const QString &text, const QString &tag)
{
    const QRegularExpression open(QStringLiteral("<%1(?:\\s[^>]*)?>").arg(QRegularExpression::escape(tag)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch first = open.match(text);
    if (!first.hasMatch())
        return {};
    const qsizetype from = first.capturedEnd();
    qsizetype end = text.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), from, Qt::CaseInsensitive);
    const QRegularExpressionMatch second = open.match(text, from);
    const qsizetype again = second.hasMatch() ? second.capturedStart() : -1;
    if (end < 0 || (again >= 0 && again < end))
        end = again;
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

QString digitsAndStops(const QString &text)
{
    QString out;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            out += c;
    return out;
}

// The recommended price as the item's price fields hold it: digits and a
// full stop. A price written with a decimal comma ("12,99 €", "1.299,00")
// keeps its pence: the comma is its decimal point and the stops group its
// thousands. Any other comma groups thousands ("$1,299.00", "1,299") and
// is dropped. Read digit by digit alone, "12,99 €" became a price of 1299.
QString priceText(const QString &text)
{
    QString kept;
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept += c;
    const qsizetype comma = kept.lastIndexOf(QLatin1Char(','));
    const qsizetype stop = kept.lastIndexOf(QLatin1Char('.'));
    qsizetype after = 0;
    for (qsizetype i = comma + 1; comma >= 0 && i < kept.size() && kept[i] != QLatin1Char('.') && kept[i] != QLatin1Char(','); ++i)
        ++after;
    if (comma > stop && (after == 1 || after == 2) && comma + 1 + after == kept.size()) {
        kept.remove(QLatin1Char('.'));
        kept[kept.lastIndexOf(QLatin1Char(','))] = QLatin1Char('.');
    }
    return digitsAndStops(kept);
}

bool isParticle(const QString &w)
{
    static const QStringList particles{"Du", "Von", "Da", "Le", "La", "De", "Van"};
    return particles.contains(w);
}

QString surnameFirst(const QString &name)
{
    const QStringList w = name.split(QLatin1Char(' '));
    const qsizetype k = w.size(), L = name.size();
    const QString &last = w[k - 1];
    if (k >= 2) {
        const QString &before = w[k - 2];
        if (!before.isEmpty() && before[0] >= QLatin1Char('a') && before[0] <= QLatin1Char('z'))
            return before + QLatin1Char(' ') + last + QStringLiteral(", ") + name.left(L - last.size() - before.size() - 1);
        if (k >= 3 && isParticle(w[k - 3]))
            return w[k - 3] + QLatin1Char(' ') + before + QLatin1Char(' ') + last + QStringLiteral(", ") +
                   name.left(L - last.size() - before.size() - w[k - 3].size() - 2);
        if (isParticle(before))
            return before + QLatin1Char(' ') + last + QStringLiteral(", ") + name.left(L - last.size() - before.size() - 1);
    }
    return last + QStringLiteral(", ") + name.left(L - last.size());
}

// The track list as the item's field 36 shows it: "Disc n", then a tabbed
// "n. title" line per track, a blank line after each disc.
bool formatTracks(const QString &value, QString &out, QString &error)
{
    QString xml = value;
    const int item = xml.indexOf(QLatin1String("</Item>"));
    if (item >= 0)
        xml.truncate(item);
    xml.replace(QLatin1Char('|'), QLatin1String("</Track>"));
    QXmlStreamReader r(xml);
    int depth = 0;
    QString trackNumber, title;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            if (depth == 2) {
                out += QStringLiteral("Disc ") + r.attributes().value(QLatin1String("Number")).toString() + QLatin1Char('\r');
            } else if (depth == 3) {
                trackNumber = r.attributes().value(QLatin1String("Number")).toString();
                title = r.readElementText(QXmlStreamReader::IncludeChildElements);
                out += QLatin1Char('\t') + trackNumber + QStringLiteral(". ") + title + QLatin1Char('\r');
                --depth;
            }
        } else if (r.isEndElement()) {
            if (depth == 2)
                out += QLatin1Char('\r');
            --depth;
        }
    }
    if (r.hasError()) {
        error = r.errorString();
        return false;
    }
    return true;
}

// Cancelled: the user pressed the progress window's Cancel while waiting.
enum class Sent { Nothing, NoReply, Answered, Cancelled };

} // namespace

// ---- Fetch ----------------------------------------------------------------

QString lookupAddress(const QString &code, bool usDollars)
{
    const QString base = serviceBase();
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/ama.php?it=") + QString::fromLatin1(QUrl::toPercentEncoding(code)) +
           QStringLiteral("&la=") + (usDollars ? QStringLiteral("com") : QStringLiteral("co.uk"));
}

bool lookupWaiting() { return waiting; }

bool lookupCancelled() { return lastCancelled; }

QByteArray fetchPage(const QString &address, bool post, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (waiting || address.isEmpty())
        return {};
    const QScopedValueRollback<bool> busy(waiting, true);

    QNetworkAccessManager net;
    const QString proxy = prefText("webproxy").trimmed();
    if (proxy.isEmpty()) {
        net.setProxy(QNetworkProxy::NoProxy);
    } else {
        // host:port; a missing or bad port is 0, which Qt takes as the default.
        const int port = proxy.section(QLatin1Char(':'), 1).toInt();
        // The user name and password entered with the proxy are the
        // proxy's: Qt sends them to it when it asks, and to nobody else. A
        // proxy that refuses them is not asked again (nothing answers the
        // manager's question), and a page that asks for a login gets none.
        net.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.section(QLatin1Char(':'), 0, 0), quint16(port),
                                   prefText("webuser"), prefText("webpass")));
    }
    QNetworkRequest request(QUrl::fromEncoded(address.toLatin1()));
    // A service that has moved answers with a redirect to its new address:
    // followed, as far as a few hops and never from https down to plain
    // http, the page it leads to is the reply. Left unfollowed, every
    // lookup of a moved service read as a connection that failed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    QNetworkReply *reply = post ? net.post(request, QByteArray()) : net.get(request);

    const int seconds = Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("timeout"), 30));
    QObject loop; // the context of this wait's connections
    QTimer idle;
    idle.setSingleShot(true);
    QByteArray body;
    bool failed = false;
    // In milliseconds, held to what a timer takes: a time-out typed in
    // months would otherwise wrap round to a moment.
    const int idleMs = int(std::min<qint64>(qint64(seconds) * 1000, std::numeric_limits<int>::max()));
    auto restart = [&] {
        if (seconds > 0)
            idle.start(idleMs);
    };
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        failed = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, restart);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        if (body.size() > kMaxReplyBytes) {
            failed = true;
            reply->abort();
        }
        restart();
    });
    restart();
    bool stopped = false;
    {
        // The reply and its idle clock are what this wait lets through, and
        // the progress window's Cancel: with no time-out ("timeout" 0) a
        // service that never answers would otherwise hold the window for
        // good.
        const yielding::Allow own(reply);
        const yielding::Allow clock(&idle);
        yielding::waitUntil(
            [&] {
                stopped = !reply->isFinished() && ui::service().progressCancelled();
                return stopped || reply->isFinished();
            },
            -1);
    }
    if (stopped) {
        failed = true;
        reply->abort();
        if (cancelled)
            *cancelled = true;
    }
    idle.stop();
    if (reply->isOpen())
        body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No answer at all (refused, unreachable, cut off): the main window's
    // HTTP client reports it, as it reports every connection it could not
    // make; its own time-out and size limit are the caller's to tell.
    if (!failed && status == 0 && reply->error() != QNetworkReply::NoError &&
        reply->error() != QNetworkReply::OperationCanceledError)
        if (kinds::HTTPSocket *socket = recordscreen()->httpSocket())
            Q_EMIT socket->Error(-static_cast<int>(reply->error()));
    const bool ok = !failed && body.size() <= kMaxReplyBytes && reply->error() == QNetworkReply::NoError &&
                    status >= 200 && status < 300;
    delete reply;
    return ok ? body : QByteArray();
}

// ---- Parse ----------------------------------------------------------------

namespace {
// html: hexadecimal and named references too, not decimal ones alone.
QString decodeRefs(const QString &text, bool html)
{
    static const std::pair<QLatin1String, char16_t> named[] = {
        {QLatin1String("amp"), u'&'},  {QLatin1String("lt"), u'<'},   {QLatin1String("gt"), u'>'},
        {QLatin1String("quot"), u'"'}, {QLatin1String("apos"), u'\''}, {QLatin1String("nbsp"), u'\u00a0'},
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('&')) {
            if (text.mid(i, 2) == QLatin1String("&#")) {
                const bool hex = html && i + 2 < text.size() && (text[i + 2] == QLatin1Char('x') || text[i + 2] == QLatin1Char('X'));
                const qsizetype digits = i + (hex ? 3 : 2);
                qsizetype j = digits;
                while (j < text.size() && j - digits < 10 &&
                       (hex ? QStringLiteral("0123456789abcdefABCDEF").contains(text[j]) : text[j].isDigit()))
                    ++j;
                if (j > digits && j < text.size() && text[j] == QLatin1Char(';')) {
                    bool ok = false;
                    const qulonglong code = text.mid(digits, j - digits).toULongLong(&ok, hex ? 16 : 10);
                    const bool character = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
                    if (character) {
                        const char32_t c = char32_t(code);
                        out += QString::fromUcs4(&c, 1);
                        i = j + 1;
                        continue;
                    }
                }
            } else if (html) {
                bool replaced = false;
                for (const auto &[name, c] : named) {
                    if (text.mid(i + 1, name.size()) == name && text.mid(i + 1 + name.size(), 1) == QLatin1String(";")) {
                        out += QChar(c);
                        i += name.size() + 2;
                        replaced = true;
                        break;
                    }
                }
                if (replaced)
                    continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

} // namespace

QString decodeCharacterRefs(const QString &text)
{
    // The service's page is HTML: besides decimal references it may write
    // hexadecimal ones ("&#x263A;") and the named forms of the characters
    // HTML must escape ("&amp;", "&quot;"). Each stands for its character;
    // left as they came, a title read "Tom &amp; Jerry" on the item and its
    // labels. One pass, left to right: a decoded character is not read again.
    return decodeRefs(text, true);
}

QString authorSurnameFirst(const QString &authors)
{
    QString all = authors;
    all.replace(QLatin1Char(','), QLatin1String(" and "));
    QStringList names = all.split(QLatin1String(" and "));
    for (QString &name : names)
        name = surnameFirst(name);
    return names.join(QLatin1String(" and "));
}

ProductReply parseProductReply(const QString &reply)
{
    ProductReply p;
    // The cover comes with a found reply and with one that has no title.
    const QString coverStart = QStringLiteral("Image:<BR>");
    const int from = reply.indexOf(coverStart, 0, Qt::CaseInsensitive);
    const int to = reply.indexOf(QLatin1String("End Image:"), 0, Qt::CaseInsensitive);
    if (from >= 0 && to >= from + coverStart.size()) {
        // Base64 is often sent in lines (76 characters and a line break, as
        // mail and many web scripts write it): the breaks and spaces between
        // them are no part of the picture. Anything else outside the
        // alphabet still refuses the cover.
        QString text = reply.mid(from + coverStart.size(), to - from - coverStart.size());
        text.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            p.cover = *decoded;
    }

    const QString body = htmlElement(reply, QStringLiteral("body"));
    if (body.contains(kUpstreamError)) {
        p.outcome = ProductReply::Outcome::UpstreamError;
        p.cover.clear();
        return p;
    }
    const QStringList pieces = body.split(QLatin1String("<BR>"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (body.isEmpty() || pieces.size() < 4) {
        p.cover.clear();
        return p;
    }
    QMap<QString, QString> lines;
    for (qsizetype i = 1; i < pieces.size() - 3; ++i) {
        const int colon = pieces[i].indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString label = pieces[i].left(colon).trimmed();
        // The track list is XML, whose own escapes ("Two &amp; Three") its
        // parser reads: decoded first, they would break it.
        const QString value = pieces[i].mid(colon + 1).trimmed();
        lines.insert(label, (label == QLatin1String("Tracks") ? decodeRefs(value, false) : decodeCharacterRefs(value)).trimmed());
    }
    const QString title = lines.value(QStringLiteral("Title"));
    if (title.isEmpty()) {
        p.outcome = ProductReply::Outcome::NotFound;
        return p;
    }
    for (const char *needed : {"Author", "Group", "Media", "Publisher", "Publish Date", "RRP"})
        if (!lines.contains(QLatin1String(needed))) {
            p.outcome = ProductReply::Outcome::Incomplete;
            p.cover.clear();
            return p;
        }
    auto put = [&](int n, const QString &value) {
        if (!value.isEmpty())
            p.fields.insert(n, value);
    };
    put(1, title);
    if (!lines.value(QStringLiteral("Author")).isEmpty())
        put(2, authorSurnameFirst(lines.value(QStringLiteral("Author"))));
    put(3, lines.value(QStringLiteral("Publisher")));
    put(4, lines.value(QStringLiteral("Media")));
    const QString price = priceText(lines.value(QStringLiteral("RRP")));
    put(5, price);
    put(6, lines.value(QStringLiteral("Publish Date")));
    put(16, lines.value(QStringLiteral("Group")));
    put(15, QStringLiteral("1"));
    put(29, QStringLiteral("1"));
    put(31, price);
    const QString tracks = lines.value(QStringLiteral("Tracks"));
    if (!tracks.isEmpty()) {
        QString formatted;
        if (!formatTracks(tracks, formatted, p.xmlError)) {
            p.outcome = ProductReply::Outcome::Incomplete;
            p.fields.clear();
            p.cover.clear();
            return p;
        }
        put(36, formatted);
    }
    p.outcome = ProductReply::Outcome::Found;
    return p;
}

// ---- Apply ----------------------------------------------------------------

namespace {
// The re-order level and the stock quantity: a lookup only starts them.
bool fillOnlyWhenEmpty(int n) { return n == 15 || n == 29; }

// Each value cut to the width of its column where the database holds its
// columns to one (a server): a product's title runs past a hundred
// characters often enough, and stored whole it made the server refuse the
// item's row, on the page's save and in the batch alike. The cut is the
// one a paste into the box makes.
void fitToColumns(const databaseutils::DbHandle &db, QMap<int, QString> &fields)
{
    QHash<QString, int> widths;
    if (!db || !databaseutils::columnwidths(db, QStringLiteral("items"), widths))
        return;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const int width = widths.value(QStringLiteral("itemfield%1").arg(it.key()), 0);
        if (width <= 0 || it.value().size() <= width)
            continue;
        qsizetype keep = width;
        // Half of a character written as two code units is no character.
        if (it.value().at(keep - 1).isHighSurrogate())
            --keep;
        it.value().truncate(keep);
    }
}
} // namespace

void applyToItemPage(const ProductReply &found)
{
    ProductReply reply = found;
    {
        const databaseutils::Quiet quiet;
        if (const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase)) {
            fitToColumns(db, reply.fields);
            databaseutils::dbclose(db);
        }
    }
    RecordScreen &screen = recordscreen().get();
    // A new item's page starts the re-order level at "0": that is no level
    // the user chose, so the lookup's "1" takes its place.
    const bool fresh = screenState().newrec != 0;
    for (auto it = reply.fields.cbegin(); it != reply.fields.cend(); ++it) {
        if (it.key() < 1 || it.key() > 36)
            continue;
        const QString held = screen.fieldText(0, it.key()).value_or(QString()).trimmed();
        const bool startValue = fresh && it.key() == 15 && held == QLatin1String("0");
        if (fillOnlyWhenEmpty(it.key()) && !held.isEmpty() && !startValue)
            continue;
        screen.setFieldText(0, it.key(), it.value());
    }
    screenState().update = 1;
}

namespace {
// The item's row, made with only its id when missing; the values of fields
// 15 and 29 it holds. False when the database could not be used.
bool ensureItemRow(const databaseutils::DbHandle &db, const QString &id, QString *f15 = nullptr, QString *f29 = nullptr)
{
    const databaseutils::RecordSetPtr rs = databaseutils::datasqlselect(
        db, QStringLiteral("SELECT itemfield15, itemfield29 FROM items WHERE itemfield0 = ?"), {id});
    if (rs && !rs->atEOF()) {
        auto text = [&](const char *c) {
            const databaseutils::FieldPtr f = databaseutils::getfield(rs, QLatin1String(c));
            return f ? f->StringValue() : QString();
        };
        if (f15)
            *f15 = text("itemfield15");
        if (f29)
            *f29 = text("itemfield29");
        rs->Close();
        return true;
    }
    if (rs)
        rs->Close();
    return databaseutils::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0, itemfield36) VALUES (?, ?)"),
                                         {id, databaseutils::textvalue()});
}
} // namespace

bool applyToItemRow(const QString &id, const ProductReply &found, bool newItem)
{
    return applyToItemRow(id, found, newItem, nullptr);
}

bool applyToItemRow(const QString &id, const ProductReply &found, bool newItem, bool *held)
{
    const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase);
    if (!db)
        return false;
    // Rows another station kept held are said by the caller, naming the
    // item; any other refusal is shown as the database gives it.
    std::optional<databaseutils::Quiet> quiet;
    if (held)
        quiet.emplace();
    ProductReply reply = found;
    fitToColumns(db, reply.fields);
    QString f15, f29;
    bool ok = ensureItemRow(db, id, &f15, &f29);
    QStringList sets;
    QVariantList values;
    for (auto it = reply.fields.cbegin(); ok && it != reply.fields.cend(); ++it) {
        const int n = it.key();
        if (n < 1 || n > 36)
            continue;
        const QString held = n == 15 ? f15 : n == 29 ? f29 : QString();
        const bool startValue = newItem && n == 15 && held.trimmed() == QLatin1String("0");
        if (fillOnlyWhenEmpty(n) && !held.trimmed().isEmpty() && held != QLatin1String("-1") && !startValue)
            continue;
        sets << QStringLiteral("itemfield%1 = ?").arg(n);
        values << it.value();
    }
    if (ok && !sets.isEmpty()) {
        values << id;
        ok = databaseutils::datasqlexecute(
            db, QStringLiteral("UPDATE items SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE itemfield0 = ?"),
            values);
    }
    if (!ok && held) {
        quiet.reset();
        *held = db->HeldRows();
        if (!*held && !db->ErrorMessage().isEmpty()) {
            if (databaseutils::Quiet::active())
                qWarning().noquote() << db->ErrorMessage();
            else
                ui::msgbox(db->ErrorMessage());
        }
    }
    databaseutils::dbclose(db);
    return ok;
}

// ---- The commands -----------------------------------------------------------

namespace {

// The items a lookup could not write because another station kept their
// rows held: those not filled in at all, and those filled in whose cover
// was not stored. Said once, when the lookup or the whole batch ends, in
// place of a box per item saying that nothing was stored.
QStringList heldItems, heldCovers;
// How many runs (HeldSaidAtEnd) are open: the held items are said when the
// last one ends.
int heldRuns = 0;

void sayHeld()
{
    const auto quoted = [](const QStringList &ids) {
        return ids.size() == 1 ? QStringLiteral("\"") + ids.first() + QStringLiteral("\"") : QString();
    };
    if (heldItems.size() == 1)
        ui::msgbox(QStringLiteral("Another station was changing the item %1 and did not let go of it in time: it was "
                                  "not filled in. Try again in a moment.")
                       .arg(quoted(heldItems)));
    else if (!heldItems.isEmpty())
        ui::msgbox(QStringLiteral("Another station was changing these items and did not let go of them in time: they "
                                  "were not filled in. Try again in a moment.\n") +
                   heldItems.join(QLatin1Char('\n')));
    if (heldCovers.size() == 1)
        ui::msgbox(QStringLiteral("The item %1 was filled in, but another station was changing its picture and did not "
                                  "let go of it in time: its cover was not stored. Look it up again on its page in a "
                                  "moment to store it.")
                       .arg(quoted(heldCovers)));
    else if (!heldCovers.isEmpty())
        ui::msgbox(QStringLiteral("These items were filled in, but another station was changing their pictures and did "
                                  "not let go of them in time: their covers were not stored. Look them up again on "
                                  "their pages in a moment to store them.\n") +
                   heldCovers.join(QLatin1Char('\n')));
    heldItems.clear();
    heldCovers.clear();
}

// One lookup; whether anything was sent and answered.
Sent lookupOne(const QString &code, int batch)
{
    oifield = code;
    // The code is asked for without the spaces around it (a code pasted or
    // typed with a space after it): sent with them, the service knew no
    // such product. The item keeps its id as it is.
    const QString sent = code.trimmed();
    // An ISBN-10 with a five-digit add-on is asked for without the add-on;
    // what comes back belongs to the item's full id.
    ifield = sent.size() == 15 ? sent.left(10) : sent;
    const QString address = lookupAddress(ifield, Dictionary::boolOf(init::prefsdictionary.Lookup(QStringLiteral("usdollars"), false)));
    if (address.isEmpty())
        return Sent::Nothing;
    const int mode = onscreen;
    ui::UiService &progress = ui::service();
    // The item page's lookup, and a reader's import that has no progress
    // window of its own, show theirs for the wait and close it afterwards:
    // shown and left, it would stay over the window after the import.
    const bool reader = mode != 2 && batch != 0;
    const bool ownsProgress = (mode == 1 || reader) && !progress.progressVisible();
    if (ownsProgress)
        progress.progressShowCancellable(QStringLiteral("Internet Search In Progress..."));
    else if (reader)
        showmessage(QStringLiteral("Internet Search In Progress..."));
    struct Close {
        bool owns;
        ~Close()
        {
            if (owns)
                ui::service().progressClose();
        }
    } close{ownsProgress};

    // The window stays live while the request waits: a reply for the item
    // page is dropped when the user has left the page or its record.
    const QString shownItem = currentitemdbindex;
    auto pageLeft = [&] {
        return mode == 1 && (recordscreen()->shownPage() != 4 || currentitemdbindex != shownItem);
    };

    bool cancelled = false;
    QString reply = replyText(fetchPage(address, false, &cancelled));
    if (!cancelled && reply.contains(kUpstreamError)) {
        // The service's own source failed: one more try after a moment.
        pause(500);
        reply = replyText(fetchPage(address, false, &cancelled));
    }
    // The user stopped the wait: nothing came, and nothing is wrong to say.
    if (cancelled)
        return Sent::Cancelled;
    if (reply.isEmpty())
        return Sent::NoReply;
    if (reply.contains(kUnknownCode)) {
        if (batch == 0)
            ui::msgbox(QStringLiteral("Unable to find this item in online database"));
        else
            unfounditems += oifield + QLatin1Char('\r');
        return Sent::Answered;
    }

    if (pageLeft())
        return Sent::Answered;
    const ProductReply p = parseProductReply(reply);
    switch (p.outcome) {
    case ProductReply::Outcome::NotAReply:
    case ProductReply::Outcome::Incomplete:
        if (!p.xmlError.isEmpty())
            ui::msgbox(QStringLiteral("XML error: ") + p.xmlError);
        // The person who asked from the item page is told: the progress
        // window closing with the boxes as they were looked like a lookup
        // that found nothing new, or one that never ran.
        else if (mode == 1)
            ui::msgbox(kUnreadableReply);
        // Nothing to write: a list of codes keeps this one with those not
        // found, or a reader's scan would leave its box with nothing made;
        // an import makes its item with only its id, as for a code the
        // service does not know, rather than lose it.
        if (batch != 0) {
            unfounditems += oifield + QLatin1Char('\r');
        } else if (mode != 1) {
            if (const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase)) {
                ensureItemRow(db, oifield);
                databaseutils::dbclose(db);
            }
        }
        return Sent::Answered;
    case ProductReply::Outcome::UpstreamError:
        ui::msgbox(QStringLiteral("Error in lookup"));
        [[fallthrough]];
    case ProductReply::Outcome::NotFound:
        if (mode == 1) {
            ui::msgbox(QStringLiteral("Unable to locate this on the internet, it may be out of print or deleted"));
        } else if (batch != 0) {
            unfounditems += oifield + QLatin1Char('\r');
        } else if (const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase)) {
            ensureItemRow(db, oifield);
            databaseutils::dbclose(db);
        }
        break;
    case ProductReply::Outcome::Found:
        if (mode == 1)
            applyToItemPage(p);
        // The batch takes new items only (no title, never booked): the
        // same as a new item's page, whose starting level gives way.
        else if (bool held = false; !applyToItemRow(oifield, p, mode == 2, &held)) {
            if (held)
                heldItems << oifield;
            return Sent::Answered;
        }
        break;
    }

    if (p.cover.isEmpty())
        return Sent::Answered;
    const QImage cover = decodePicture(p.cover, QStringLiteral("the cover of item \"%1\"").arg(oifield)).image;
    if (cover.isNull())
        return Sent::Answered;
    if (mode == 1) {
        // The page's slot: stored with the record when the page is saved.
        CurrentPicture = cover;
        screenState().update = 1;
        recordscreen()->pictureChanged(0);
    } else if (const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase)) {
        // The item's values are stored by now: a cover whose row another
        // station holds is said as that, not as a store that kept nothing.
        bool stored = false;
        {
            const databaseutils::Quiet quiet;
            stored = AddPictureToDatabase(db, oifield, cover, 0);
        }
        if (!stored && db->HeldRows())
            heldCovers << oifield;
        else if (!stored && !db->ErrorMessage().isEmpty()) {
            if (databaseutils::Quiet::active())
                qWarning().noquote() << db->ErrorMessage();
            else
                ui::msgbox(db->ErrorMessage());
        }
        databaseutils::dbclose(db);
    }
    return Sent::Answered;
}

} // namespace

bool ilookup(const QString &code, int batch, bool quietWithoutService)
{
    if (waiting)
        return false;
    lastCancelled = false;
    // Return in an empty code box moves on to the next box: there is no
    // code to ask for, and a box saying none was found would only stand in
    // the way.
    if (quietWithoutService && code.trimmed().isEmpty())
        return false;
    try {
        const Sent sent = lookupOne(code, batch);
        if (heldRuns == 0)
            sayHeld();
        lastCancelled = sent == Sent::Cancelled;
        if (sent == Sent::NoReply || (sent == Sent::Nothing && !quietWithoutService))
            ui::msgbox(kNoConnection);
        return sent == Sent::Answered;
    } catch (...) {
        // What it wrote stays; the failure is said, not taken for an answer.
        ui::tellCaught("ilookup");
        return false;
    }
}

HeldSaidAtEnd::HeldSaidAtEnd() { ++heldRuns; }

HeldSaidAtEnd::~HeldSaidAtEnd()
{
    if (--heldRuns == 0)
        sayHeld();
}

QStringList HeldSaidAtEnd::items() { return heldItems; }

void ilookupallnew()
{
    if (waiting)
        return;
    if (serviceBase().isEmpty()) {
        ui::msgbox(kNoConnection);
        return;
    }
    ui::UiService &progress = ui::service();
    progress.progressShowCancellable(QStringLiteral("Lookup In Progress..."));
    // The codes this run could not fill in: the list keeps those of earlier
    // runs too, which are not this run's to report.
    const qsizetype missedBefore = unfounditems.size();
    // An item or cover another station holds is waited for once in the
    // batch: those after it are given up on at once when theirs are held.
    std::optional<databaseutils::OneLockWait> oneWait;
    oneWait.emplace();
    try {
        QStringList candidates;
        if (const databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase)) {
            // An item without a status (an imported one) is not new: the
            // comparisons leave it out.
            const databaseutils::RecordSetPtr rs = databaseutils::datasqlselect(
                db, QStringLiteral("SELECT itemfield0, itemfield1 FROM items WHERE itemfield7 <> 'IN' AND itemfield7 <> 'OUT'"));
            for (; rs && !rs->atEOF(); rs->MoveNext()) {
                const databaseutils::FieldPtr id = databaseutils::getfield(rs, QStringLiteral("itemfield0"));
                const databaseutils::FieldPtr title = databaseutils::getfield(rs, QStringLiteral("itemfield1"));
                const QString code = id ? id->StringValue() : QString();
                const bool untitled = !title || title->IsNull() || title->StringValue().trimmed().isEmpty();
                if (untitled && (code.size() == 10 || code.size() == 12 || code.size() == 13))
                    candidates << code;
            }
            if (rs)
                rs->Close();
            databaseutils::dbclose(db);
        }
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            onscreen = 2;
            const Sent sent = lookupOne(candidates[i], 1);
            onscreen = 1;
            // Cancel ends the batch: the items answered so far are written.
            if (sent == Sent::Cancelled || progress.progressCancelled())
                break;
            if (sent != Sent::Answered) {
                // No service: the rest would fail the same way.
                ui::msgbox(kNoConnection);
                break;
            }
            progress.progressSetCaption(QStringLiteral("Lookup In Progress, item %1 of %2").arg(i + 1).arg(candidates.size()));
            yielding::yield();
        }
    } catch (...) {
        onscreen = 1;
        ui::tellCaught("ilookupallnew");
    }
    oneWait.reset();
    progress.progressClose();
    sayHeld();
    // The items found are filled in for all to see; those that were not
    // would otherwise stay untitled without a word, as if the lookup had
    // never reached them.
    const QStringList missed = unfounditems.mid(missedBefore).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    if (!missed.isEmpty())
        ui::msgbox(QStringLiteral("The lookup service did not find these items, which were left as they were:\n") +
                   missed.join(QLatin1Char('\n')));
}

void checkinternetconnection()
{
    if (waiting)
        return;
    ui::UiService &progress = ui::service();
    progress.progressShowCancellable(QStringLiteral("Checking Internet Connection..."));
    QString reply;
    bool cancelled = false;
    try {
        const QString base = serviceBase();
        if (!base.isEmpty())
            reply = replyText(fetchPage(
                base + QStringLiteral("/ama.php?it=") + kTestCode + QStringLiteral("&la=co.uk"), true, &cancelled));
    } catch (...) {
        progress.progressClose();
        ui::tellCaught("checkinternetconnection");
        return;
    }
    progress.progressClose();
    // Stopped by the user: the test has no verdict to give.
    if (cancelled)
        return;
    if (reply.isEmpty())
        ui::msgbox(QStringLiteral(
            "There is a problem with your internet connection from Halvex. Check Halvex is allowed to connect to the "
            "internet in your firewall and proxy settings. Or try alternate connection method checkbox"));
    else if (reply.contains(kTestTitle))
        ui::msgbox(QStringLiteral("Your connection is working"));
    else
        ui::msgbox(QStringLiteral(
            "There is a problem with your internet connect from Halvex. Check Halvex is allowed to connect to the "
            "internet in your firewall and proxy settings. Or try alternate connection method checkbox"));
}

} // namespace datastore
