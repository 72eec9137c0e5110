/*
 * Opens the till by reading or making its small files, and saves the counter and settings again
 * later. The folder is looked up, and made if need be, whenever a path is built, so an empty path
 * means there is nowhere to write. Counter and settings go through the same packing and unpacking
 * of length-prefixed values, and each save replaces the whole file. Opening collects its failures
 * as messages and carries on with defaults, except that it stops at once when there is no folder.
 * Files already there are not overwritten on opening.
 */
#include "pos/files.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUuid>

#include "layout/macroman.h"
#include "records/bookingforms.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"

namespace pos {

namespace {

const QString kCounter = QStringLiteral("TamselPrefs");
const QString kSettings = QStringLiteral("SettingsPrefs");
const QString kProducts = QStringLiteral("TamselDB");

QString pathOf(const QString &name)
{
    const QString folder = tillFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

// Returns false with the reason in error, which may be null. The checks run in order and stop at
// the first failure, so a short write never reaches the commit and the old file stays in place.
bool writeWhole(const QString &name, const QByteArray &bytes, QString *error)
{
    const QString path = pathOf(name);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no folder for the till's files");
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !platform::commitWhole(out)) {
        if (error)
            *error = QStringLiteral("\"") + name + QStringLiteral("\" could not be written: ") + platform::failureText(out);
        return false;
    }
    return true;
}

// A whole number of a value, when it begins with one.
std::optional<int> numberIn(const QString &text)
{
    // Reads an optional minus and the digits after it, ignoring what follows: "12 rolls" gives 12.
    // A lone "-", a text with no leading digit and a number too large for an int all give nothing,
    // which lets the caller choose its default.
    const QString t = text.trimmed();
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int start = i;
    while (i < t.size() && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9')
        ++i;
    if (i == start)
        return std::nullopt;
    bool ok = false;
    const int v = t.left(i).toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The order is the file format: openTillFiles reads these six back by position, with endLines
// before startLines. A change here must be made there too.
QStringList settingsValues(const ReceiptSettings &s)
{
    return {s.business, s.header2, s.vatNumber, QString::number(s.endLines), QString::number(s.startLines),
            QString::number(s.cashDrawer)};
}

void createProducts(const QString &path, QStringList &messages)
{
    // A fresh connection name for each call keeps this from replacing a connection that is already
    // registered.
    const QString name = QStringLiteral("hxtill-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block makes the query and the database handle go out of scope before
        // removeDatabase, which must not run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            messages << db.lastError().text();
        } else {
            QStringList cols;
            for (int i = 0; i <= 32; ++i)
                cols << QStringLiteral("e%1 VARCHAR").arg(i);
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("CREATE TABLE products (") + cols.join(QStringLiteral(", ")) +
                        QStringLiteral(", PRIMARY KEY (e1))")))
                messages << q.lastError().text();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// A day file that exists is left as it is, so reopening the till on the same day keeps its rows.
void createDayFile(const QString &name, const QString &header, QStringList &messages)
{
    const QString path = pathOf(name);
    if (path.isEmpty() || QFile::exists(path))
        return;
    QString error;
    if (!writeWhole(name, (header + QLatin1Char('\n')).toUtf8(), &error))
        messages << error;
}

} // namespace

QString tillFolder()
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return {};
    const QString folder = support + QStringLiteral("/Personalities");
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

namespace {

bool validUtf8(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end count as an error instead of being held for a
    // next call. The decoding happens on conversion to QString, so hasError has to be asked after
    // it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    (void)QString(utf8(bytes));
    return !utf8.hasError();
}

// A value's bytes: UTF-8; a text that only fits its length byte in Mac
// Roman (a heading an older till wrote and this one read) goes back in
// Mac Roman, provided it reads back as the same text.
std::optional<QByteArray> valueBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= 255)
        return utf8;
    // 200 letters "é" take 400 bytes in UTF-8 but 200 in Mac Roman, so they still fit. Bytes that
    // also happen to be valid UTF-8 are refused, because unpackValues tries UTF-8 first and would
    // read another text.
    const QByteArray legacy = parselabels::toMacRoman(text);
    if (legacy.size() <= 255 && !validUtf8(legacy) && parselabels::fromMacRoman(legacy) == text)
        return legacy;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> packValues(const QStringList &texts)
{
    QByteArray out;
    for (const QString &t : texts) {
        const std::optional<QByteArray> value = valueBytes(t);
        if (!value)
            return std::nullopt;
        const QByteArray &b = *value;
        // valueBytes allows at most 255 bytes, so the size fits the one byte. An empty text is
        // written as a single zero byte and keeps its place in the order.
        out.append(char(quint8(b.size())));
        out.append(b);
    }
    return out;
}

QStringList unpackValues(const QByteArray &bytes, int count)
{
    QStringList out;
    qsizetype at = 0;
    while (out.size() < count && at < bytes.size()) {
        const int n = quint8(bytes.at(at));
        // A length of 5 with only 3 bytes after it ends the list here, keeping the values already
        // read.
        if (at + 1 + n > bytes.size())
            break;
        // UTF-8 where valid, else the Mac Roman the older till wrote.
        const QByteArray value = bytes.mid(at + 1, n);
        out << (validUtf8(value) ? QString::fromUtf8(value) : parselabels::fromMacRoman(value));
        at += 1 + n;
    }
    return out;
}

QString dayFileName(const QString &stem, const QDate &day)
{
    QString date = datastore::bookingforms::shortdate(day);
    // A "/" in the date would be taken as a folder separator in the path.
    date.replace(QLatin1Char('/'), QLatin1Char('-'));
    return stem + date + QStringLiteral(".csv");
}

bool saveCounter(int counter, QString *error)
{
    // The digits of an int always fit a length byte, so packValues has a value here to
    // dereference.
    return writeWhole(kCounter, *packValues({QString::number(counter)}), error);
}

bool saveSettings(const ReceiptSettings &settings, QString *error)
{
    // Packing comes before any writing, so one heading that is too long leaves the whole settings
    // file untouched.
    const auto bytes = packValues(settingsValues(settings));
    if (!bytes) {
        if (error)
            *error = QStringLiteral("A receipt heading is longer than 255 bytes: the settings were not saved");
        return false;
    }
    return writeWhole(kSettings, *bytes, error);
}

namespace {

// The receipt head's stand-in texts give way to the organisation's own
// (its name, town and sales tax number) where the settings name them: a
// till opened after the organisation was named shows them, and Save keeps
// them. Texts typed into the receipt settings are kept as they are.
void takeOrganisation(ReceiptSettings &s)
{
    const ReceiptSettings stand;
    auto org = [](int n) {
        const QString key = QStringLiteral("companyinfo(%1)").arg(n);
        return init::prefsdictionary.HasKey(key) ? init::prefsdictionary.Text(key).trimmed() : QString();
    };
    const struct {
        QString *text;
        QString standIn;
        int info;
    } heads[] = {{&s.business, stand.business, 0}, {&s.header2, stand.header2, 4}, {&s.vatNumber, stand.vatNumber, 10}};
    for (const auto &h : heads) {
        if (*h.text == h.standIn && !org(h.info).isEmpty())
            *h.text = org(h.info);
    }
}

} // namespace

TillFiles openTillFiles(const QDate &today)
{
    TillFiles f;
    if (tillFolder().isEmpty()) {
        f.messages << QStringLiteral("There is no folder for the till's files");
        return f;
    }
    QString error;
    QFile counter(pathOf(kCounter));
    if (counter.exists()) {
        // A file there that fails as it is read (a disk or share giving an
        // input/output error) is said as one that does not open: read as
        // empty, the till would number its sales from 1 again, the
        // numbers of sales already made, without a word.
        const QByteArray bytes = counter.open(QIODevice::ReadOnly) ? counter.read(256) : QByteArray();
        if (counter.isOpen() && counter.error() == QFileDevice::NoError) {
            const QStringList v = unpackValues(bytes, 1);
            if (!v.isEmpty())
                f.counter = numberIn(v.first()).value_or(1);
        } else {
            f.messages << QStringLiteral("\"TamselPrefs\" could not be read: ") + counter.errorString();
        }
    } else if (!saveCounter(1, &error)) {
        f.messages << error;
    }

    QFile settings(pathOf(kSettings));
    if (settings.exists()) {
        const QByteArray bytes = settings.open(QIODevice::ReadOnly) ? settings.read(6 * 256) : QByteArray();
        if (settings.isOpen() && settings.error() == QFileDevice::NoError) {
            const QStringList v = unpackValues(bytes, 6);
            ReceiptSettings &s = f.settings;
            // Each position is checked by itself, so a file holding three values sets the headings
            // and leaves the three numbers at their defaults.
            if (v.size() > 0)
                s.business = v.at(0);
            if (v.size() > 1)
                s.header2 = v.at(1);
            if (v.size() > 2)
                s.vatNumber = v.at(2);
            if (v.size() > 3)
                s.endLines = numberIn(v.at(3)).value_or(s.endLines);
            if (v.size() > 4)
                s.startLines = numberIn(v.at(4)).value_or(s.startLines);
            if (v.size() > 5)
                s.cashDrawer = numberIn(v.at(5)).value_or(s.cashDrawer);
        } else {
            f.messages << QStringLiteral("\"SettingsPrefs\" could not be read: ") + settings.errorString();
        }
    } else {
        // Filled in before the save, so that a newly made file already holds the organisation's
        // texts.
        takeOrganisation(f.settings);
        if (!saveSettings(f.settings, &error))
            f.messages << error;
    }
    // This also covers settings read from an existing file; the change stays in memory until
    // saveSettings is called.
    takeOrganisation(f.settings);

    const QString products = pathOf(kProducts);
    if (!QFile::exists(products))
        createProducts(products, f.messages);

    createDayFile(dayFileName(QStringLiteral("ReceiptsDB"), today),
                  QStringLiteral("Transaction Num,Date,Time,Quantity,ItemCode,Amount,Line Total,Vat Total"),
                  f.messages);
    createDayFile(dayFileName(QStringLiteral("ReceiptTotalsDB"), today),
                  QStringLiteral("Transaction Num,Date,Time,Amount,User"), f.messages);
    return f;
}

} // namespace pos
