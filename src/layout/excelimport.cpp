#include "layout/excelimport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <expat.h>
#include <limits>
#include <zip.h>

#include "platform/plugins.h"

namespace excelimport {

namespace {

// The widest sheet Excel makes: column XFD.
constexpr int kMaxColumn = 16384;

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// libzip, loaded with the first workbook opened, not at every start;
// missing says why it could not be loaded (its functions are then null).
struct ZipLibrary {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_name_locate) name_locate = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_file_strerror) file_strerror = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    QString missing;
};

const ZipLibrary &zipLibrary()
{
    static const ZipLibrary library = [] {
        ZipLibrary z;
        auto find = [&z](auto &f, const char *name) { platform::librarySymbolInto(f, HX_LIBZIP, name, z.missing); };
        find(z.open, "zip_open");
        find(z.discard, "zip_discard");
        find(z.error_init_with_code, "zip_error_init_with_code");
        find(z.error_strerror, "zip_error_strerror");
        find(z.error_fini, "zip_error_fini");
        find(z.name_locate, "zip_name_locate");
        find(z.stat_init, "zip_stat_init");
        find(z.stat_index, "zip_stat_index");
        find(z.strerror, "zip_strerror");
        find(z.fopen_index, "zip_fopen_index");
        find(z.fread, "zip_fread");
        find(z.file_strerror, "zip_file_strerror");
        find(z.fclose, "zip_fclose");
        return z;
    }();
    return library;
}

// The archive, closed without writing when it goes.
struct Archive {
    zip_t *z = nullptr;
    ~Archive()
    {
        if (z)
            zipLibrary().discard(z);
    }
};

QString workbookName(const QString &path) { return QFileInfo(path).fileName(); }

// Opens the workbook; the reason on failure.
QString openWorkbook(const QString &path, Archive &a)
{
    if (const QString &missing = zipLibrary().missing; !missing.isEmpty())
        return QStringLiteral("it cannot be opened (%1)").arg(missing);
    int code = 0;
    a.z = zipLibrary().open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (a.z)
        return {};
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS) {
        // A workbook saved with a password is an OLE compound file holding
        // the encrypted package, not a ZIP archive; so is the older .xls.
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1"))
            return QStringLiteral("it is encrypted or not an .xlsx workbook");
        return QStringLiteral("it is not a ZIP archive");
    }
    zip_error_t e;
    zipLibrary().error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zipLibrary().error_strerror(&e));
    zipLibrary().error_fini(&e);
    return QStringLiteral("it cannot be opened (%1)").arg(text);
}

// Inflates one part into out, never past kPartLimit. missing is set when
// the archive has no such part (the reason is then empty).
QString readPart(const Archive &a, const char *name, QByteArray &out, bool &missing)
{
    missing = false;
    out.clear();
    const zip_int64_t index = zipLibrary().name_locate(a.z, name, ZIP_FL_NOCASE);
    if (index < 0) {
        missing = true;
        return {};
    }
    const QString part = QString::fromLatin1(name);
    zip_stat_t st;
    zipLibrary().stat_init(&st);
    if (zipLibrary().stat_index(a.z, zip_uint64_t(index), 0, &st) != 0)
        return QStringLiteral("the part %1 cannot be read (%2)").arg(part, QString::fromLocal8Bit(zipLibrary().strerror(a.z)));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return QStringLiteral("it is encrypted");
    const QString tooLarge =
        QStringLiteral("the part %1 is larger than %2 MB").arg(part).arg(kPartLimit / (1024 * 1024));
    // The stored size is only a claim; the read below counts what arrives.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kPartLimit))
        return tooLarge;
    zip_file_t *f = zipLibrary().fopen_index(a.z, zip_uint64_t(index), 0);
    if (!f)
        return QStringLiteral("the part %1 cannot be read (%2)").arg(part, QString::fromLocal8Bit(zipLibrary().strerror(a.z)));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > 0)
        out.reserve(qsizetype(st.size));
    char buffer[65536];
    QString problem;
    for (;;) {
        const zip_int64_t n = zipLibrary().fread(f, buffer, sizeof buffer);
        if (n < 0) {
            problem = QStringLiteral("the part %1 is damaged (%2)").arg(part, QString::fromLocal8Bit(zipLibrary().file_strerror(f)));
            break;
        }
        if (n == 0)
            break;
        if (out.size() + n > kPartLimit) {
            problem = tooLarge;
            break;
        }
        out.append(buffer, qsizetype(n));
    }
    zipLibrary().fclose(f);
    if (!problem.isEmpty())
        out.clear();
    return problem;
}

QString cannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(workbookName(path), reason);
}

} // namespace

CellMap::CellMap(std::initializer_list<std::pair<QString, QString>> cells)
{
    for (const auto &c : cells)
        insert(c.first, c.second);
}

bool CellMap::parse(QStringView reference, quint64 &k)
{
    qsizetype digit = 0;
    while (digit < reference.size() && !reference.at(digit).isDigit())
        ++digit;
    const int column = columnNumber(reference.left(digit));
    qint64 row = 0;
    for (qsizetype i = digit; i < reference.size() && reference.at(i).isDigit(); ++i) {
        row = row * 10 + (reference.at(i).unicode() - u'0');
        if (row > std::numeric_limits<int>::max())
            return false;
    }
    if (column < 0)
        return false;
    k = key(column, int(row));
    return true;
}

void CellMap::insert(int column, int row, QStringView text)
{
    const quint64 k = key(column, row);
    if (!m_entries.empty() && m_entries.back().key >= k)
        m_ordered = false;
    m_entries.push_back({k, m_text.size(), text.size()});
    m_text += text;
}

void CellMap::insert(QStringView reference, QStringView text)
{
    quint64 k = 0;
    if (parse(reference, k))
        insert(int(k >> 32), int(k & 0xFFFFFFFFu), text);
}

// Sorted by reference, the last of equal references kept.
void CellMap::order() const
{
    if (m_ordered)
        return;
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (const Entry &e : m_entries) {
        if (!kept.empty() && kept.back().key == e.key)
            kept.back() = e;
        else
            kept.push_back(e);
    }
    m_entries.swap(kept);
    m_ordered = true;
}

const CellMap::Entry *CellMap::find(quint64 k) const
{
    order();
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), k,
                                     [](const Entry &e, quint64 key) { return e.key < key; });
    return it != m_entries.end() && it->key == k ? &*it : nullptr;
}

qsizetype CellMap::size() const
{
    order();
    return qsizetype(m_entries.size());
}

QString CellMap::value(QStringView reference) const
{
    quint64 k = 0;
    if (!parse(reference.trimmed(), k))
        return {};
    const Entry *e = find(k);
    return e ? m_text.mid(e->offset, e->length) : QString();
}

bool CellMap::contains(QStringView reference) const
{
    quint64 k = 0;
    return parse(reference.trimmed(), k) && find(k);
}

int columnNumber(QStringView letters)
{
    int n = 0;
    for (const QChar ch : letters) {
        const char16_t c = ch.unicode();
        int v;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            v = c - u'a' + 1;
        else
            return -1;
        n = n * 26 + v;
        if (n > kMaxColumn)
            return -1;
    }
    return n;
}

namespace {

// The three walks share one pass of expat over a part: elements are matched
// by local name without regard to letter case (the namespace, or a prefix,
// aside), at the depth each walk names; everything else is passed over.
// A string item ("si", or a cell's inline "is") is built from its children:
// a "t" is the text, the "t"s of its "r" runs are appended, anything else
// (phonetic runs) is passed over.
struct Walk {
    enum Kind { Names, Strings, Cells, Styles, Relations } kind;
    XML_Parser parser = nullptr;
    int depth = 0;
    QString problem; // set when the walk stops the parse

    // The workbook part: the names, each sheet's relationship id, and the
    // date system its serial numbers count in.
    QStringList names;
    QStringList ids;
    bool date1904 = false;
    bool inSheets = false, sheetsHadChild = false;

    // The workbook's relationships: id to target part.
    QHash<QString, QString> targets;

    // The styles part: the number format of each cell format, and the
    // workbook's own format codes by id.
    bool inFormats = false, inCellFormats = false;
    QHash<int, QString> formatCodes;
    QList<int> cellFormats;

    // A string item being built, and the text being captured.
    int itemDepth = 0; // depth of the "si" / "is" element, 0 when none
    bool inRun = false;
    bool runText = false; // the captured "t" is a run's
    QByteArray item;
    int captureDepth = 0; // depth of the element whose text is captured, 0 when none
    QByteArray text;

    // The shared strings.
    QStringList strings;

    // The worksheet.
    const QStringList *table = nullptr;
    const Numbers *numbers = nullptr;
    Sheet sheet;
    bool inData = false, inRow = false, inCell = false;
    QString ref;
    bool sharedType = false;
    bool numberType = false; // no type, or "n": the value is a number
    int style = 0;
    // Where the last row and cell stood, for the ones that give no
    // reference of their own.
    qint64 lastRow = 0;
    int lastColumn = 0;

    void stop(const QString &why)
    {
        if (problem.isEmpty())
            problem = why;
        XML_StopParser(parser, XML_FALSE);
    }
};

// A column's letters from its number (1 A, 27 AA).
QString columnLetters(int n)
{
    QString letters;
    for (; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// The local name: after the prefix, if any.
const char *localName(const char *name)
{
    const char *local = name;
    for (const char *c = name; *c; ++c)
        if (*c == ':')
            local = c + 1;
    return local;
}

bool is(const char *name, const char *want) { return qstricmp(localName(name), want) == 0; }

// A text as the workbook means it. XML cannot hold most control characters,
// so Excel, xlsxwriter and the Open XML SDK write one as "_x" and its four
// hex digits and "_" ("_x000D_" for the CR of a line break pasted from
// Windows), and an underscore that would begin such a code as "_x005F_";
// taken as written, a cell of two lines came out with "_x000D_" in it and
// a text typed as "_x0041_" as "_x005F_x0041_".
QString unescaped(QString text)
{
    if (!text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    const auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool code = i + 6 < text.size() && text.at(i) == QLatin1Char('_') &&
                          (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) &&
                          hex(text.at(i + 2)) && hex(text.at(i + 3)) && hex(text.at(i + 4)) && hex(text.at(i + 5)) &&
                          text.at(i + 6) == QLatin1Char('_');
        if (code) {
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

QString attributeValue(const char **atts, const char *want)
{
    for (int i = 0; atts[i]; i += 2)
        if (is(atts[i], want))
            return QString::fromUtf8(atts[i + 1]);
    return {};
}

// Marks, in a cell format's date code, the formats Excel shows in the
// system's own short date (and time): a control character, which no code
// read from XML can hold.
const QString kShortDate = QStringLiteral("\x01" "D");
const QString kShortDateTime = QStringLiteral("\x01" "T");
// Marks a percentage format; the fewest and the most decimals it shows
// follow as two digits.
const QString kPercent = QStringLiteral("\x01" "%");

// The built-in number formats that show a date, a time or a percentage;
// empty for any other id.
QString builtInDateCode(int id)
{
    switch (id) {
    case 9:
        return kPercent + QStringLiteral("00"); // 0%
    case 10:
        return kPercent + QStringLiteral("22"); // 0.00%
    case 14:
        return kShortDate;
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return kShortDateTime;
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    default:
        // The East Asian date formats, shown in the system's short date.
        return (id >= 27 && id <= 36) || (id >= 50 && id <= 58) ? kShortDate : QString();
    }
}

// The first section of a format code (up to a ";" outside quotes).
QString firstSection(const QString &code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        else if (c == u'\\' && !quoted)
            ++i;
        else if (c == u';' && !quoted)
            return code.left(i);
    }
    return code;
}

// A workbook's own format code shows a date or time when, outside quoted
// text, escapes and bracketed sections (colours, locales), it holds a
// day, month, year, hour or second code.
bool isDateCode(const QString &code)
{
    const QString section = firstSection(code);
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"') {
            while (++i < section.size() && section.at(i) != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            // [h], [mm], [ss]: elapsed time; anything else is no date part.
            const qsizetype end = section.indexOf(u']', i);
            const QString inside = section.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size() &&
                QStringLiteral("hms").contains(inside.at(0)))
                return true;
            if (end < 0)
                return false;
            i = end;
        } else if (QStringLiteral("dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

// A number as Excel shows it under the General format: at most 15
// significant digits, so a stored 0.30000000000000004 (0.1 + 0.2) is 0.3
// and 1E-3 is 0.001. A value that needs no change keeps its text exactly
// (3.50 stays 3.50), and so does a whole number too long to show in full
// (an article number kept as a number reads as stored).
QString generalNumber(const QString &v)
{
    qsizetype mantissaEnd = 0;
    int first = -1, last = -1, position = 0;
    for (; mantissaEnd < v.size(); ++mantissaEnd) {
        const QChar c = v.at(mantissaEnd);
        if (c == u'e' || c == u'E')
            break;
        if (c.isDigit()) {
            if (c != u'0') {
                if (first < 0)
                    first = position;
                last = position;
            }
            ++position;
        }
    }
    const bool exponent = mantissaEnd < v.size();
    const int significant = first < 0 ? 0 : last - first + 1;
    if (significant <= 15 && !exponent)
        return v;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return v;
    if (d == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(d))));
    if (magnitude >= 21 || magnitude < -15)
        return QString::number(d, 'g', 15);
    if (magnitude >= 15) {
        if (!exponent)
            return v;
        // A whole number written with an exponent (1.234567890123457e+16):
        // its 15 digits, then zeros, as Excel shows it.
        const QString scientific = QString::number(std::fabs(d), 'e', 14);
        const qsizetype e = scientific.indexOf(u'e');
        const int power = scientific.mid(e + 1).toInt(); // after rounding
        const QString digits = scientific.left(e).remove(u'.');
        return (d < 0 ? QStringLiteral("-") : QString()) + digits + QString(std::max(0, power - 14), u'0');
    }
    QString text = QString::number(d, 'f', std::max(0, 14 - magnitude));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// A format that shows its number as a percentage: a "%" outside quoted
// text, escapes and bracketed sections of its first section, as Excel
// reads it. The mark holds the decimals its digit codes after the point
// allow: the "0"s always shown, with the "#"s and "?"s at most.
QString percentCode(const QString &code)
{
    const QString section = firstSection(code);
    bool percent = false, fraction = false;
    int fewest = 0, most = 0;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'"') {
            while (++i < section.size() && section.at(i) != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'%') {
            percent = true;
        } else if (c == u'.') {
            fraction = true;
        } else if (fraction && (c == u'0' || c == u'#' || c == u'?')) {
            most = std::min(most + 1, 9);
            if (c == u'0')
                fewest = std::min(fewest + 1, 9);
        }
    }
    return percent ? kPercent + QString::number(fewest) + QString::number(most) : QString();
}

// A number under a percentage format: a hundred times the value, rounded
// half away from zero as Excel rounds, with its decimals and the sign.
QString percentText(const QString &v, const QString &mark)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || mark.size() < kPercent.size() + 2)
        return generalNumber(v);
    const int fewest = mark.at(kPercent.size()).digitValue();
    const int most = mark.at(kPercent.size() + 1).digitValue();
    // Through the General digits first, so 0.1 (stored as
    // 0.1000000000000000055…) is a hundred times 0.1, not a hair above.
    const double scaled = generalNumber(QString::number(d * 100.0, 'g', 17)).toDouble();
    const double factor = std::pow(10.0, most);
    double rounded = std::round(scaled * factor) / factor;
    if (rounded == 0)
        rounded = 0; // -0% shows as 0%
    QString text = QString::number(rounded, 'f', most);
    if (most > fewest && text.contains(u'.')) {
        const qsizetype keep = text.indexOf(u'.') + 1 + fewest;
        while (text.size() > keep && text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text + u'%';
}

// A date format code applied to a moment, as Excel shows it: y, m, d, h,
// s runs (an m after an hour or before a second is minutes), AM/PM and
// A/P, quoted text and escapes kept, bracketed sections left out but an
// elapsed hour's.
QString applyDateCode(const QString &code, const QDateTime &at, qint64 totalSeconds)
{
    const QString section = firstSection(code);
    const QLocale locale;
    const bool twelve = section.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                        section.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString out;
    QChar lastTimePart; // 'h' or 's' or 'd' (any date part), for minutes
    // Whether the next date or time code after i is a second.
    auto secondFollows = [&section](qsizetype i) {
        for (; i < section.size(); ++i) {
            const QChar c = section.at(i).toLower();
            if (c == u's')
                return true;
            if (c == u'"') {
                while (++i < section.size() && section.at(i) != u'"') {
                }
            } else if (c == u'\\') {
                ++i;
            } else if (QStringLiteral("dmyh").contains(c)) {
                return false;
            }
        }
        return false;
    };
    const QDate date = at.date();
    const QTime time = at.time();
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < section.size() && section.at(i + run).toLower() == lower)
            ++run;
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            out += section.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < section.size())
                out += section.at(i + 1);
            i += 2;
            continue;
        }
        if (c == u'_') {
            out += u' ';
            i += 2;
            continue;
        }
        if (c == u'*') {
            i += 2;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = section.indexOf(u']', i);
            const QString inside = section.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(u'h') == inside.size())
                out += QString::number(totalSeconds / 3600).rightJustified(inside.size(), u'0');
            else if (!inside.isEmpty() && inside.count(u'm') == inside.size())
                out += QString::number(totalSeconds / 60).rightJustified(inside.size(), u'0');
            else if (!inside.isEmpty() && inside.count(u's') == inside.size())
                out += QString::number(totalSeconds).rightJustified(inside.size(), u'0');
            if (!inside.isEmpty() && QStringLiteral("hms").contains(inside.at(0)))
                lastTimePart = inside.at(0);
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        if (section.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (section.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            i += 3;
            continue;
        }
        if (lower == u'y') {
            out += run <= 2 ? QString::number(date.year() % 100).rightJustified(2, u'0') : QString::number(date.year());
            lastTimePart = u'd';
        } else if (lower == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += QString::number(date.day()).rightJustified(2, u'0');
            else
                out += locale.dayName(date.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            lastTimePart = u'd';
        } else if (lower == u'h') {
            int hour = time.hour();
            if (twelve)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += run == 1 ? QString::number(hour) : QString::number(hour).rightJustified(2, u'0');
            lastTimePart = u'h';
        } else if (lower == u's') {
            out += run == 1 ? QString::number(time.second()) : QString::number(time.second()).rightJustified(2, u'0');
            lastTimePart = u's';
        } else if (lower == u'm') {
            if (run <= 2 && (lastTimePart == u'h' || secondFollows(i + run))) {
                out += run == 1 ? QString::number(time.minute()) : QString::number(time.minute()).rightJustified(2, u'0');
                lastTimePart = u'm';
            } else {
                if (run == 1)
                    out += QString::number(date.month());
                else if (run == 2)
                    out += QString::number(date.month()).rightJustified(2, u'0');
                else if (run == 3)
                    out += locale.monthName(date.month(), QLocale::ShortFormat);
                else if (run == 4)
                    out += locale.monthName(date.month(), QLocale::LongFormat);
                else
                    out += locale.monthName(date.month(), QLocale::LongFormat).left(1);
                lastTimePart = u'd';
            }
        } else {
            out += section.mid(i, run);
        }
        i += run;
    }
    return out;
}

// A date cell's serial number (days, the fraction the time of day) as its
// format shows it. Serials count from 1900 (with Excel's 29 February 1900,
// so serial 61 is 1 March 1900), or from 1904 in a workbook that says so.
// A text that is no serial is kept.
QString dateText(const QString &v, const QString &code, bool date1904)
{
    bool ok = false;
    const double serial = v.toDouble(&ok);
    if (!ok || !std::isfinite(serial) || serial < 0 || serial >= 2958466) // past 9999-12-31
        return v;
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400)
        ++days, seconds -= 86400;
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else
        base = days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDateTime at(base.addDays(days), QTime(0, 0).addSecs(int(seconds)), Qt::UTC);
    const qint64 total = qint64(std::llround(serial * 86400.0));
    const QLocale locale;
    if (code == kShortDate)
        return locale.toString(at.date(), QLocale::ShortFormat);
    if (code == kShortDateTime)
        return locale.toString(at.date(), QLocale::ShortFormat) + u' ' + locale.toString(at.time(), QLocale::ShortFormat);
    return applyDateCode(code, at, total);
}

void storeCell(Walk &w, const QString &value, bool inlineText)
{
    if (value.isEmpty())
        return;
    // The reference: column letters, then the row number.
    const QString &ref = w.ref;
    qsizetype digit = 0;
    while (digit < ref.size() && !ref.at(digit).isDigit())
        ++digit;
    const int column = columnNumber(QStringView(ref).left(digit));
    qint64 row = 0;
    for (qsizetype i = digit; i < ref.size() && ref.at(i).isDigit(); ++i) {
        row = row * 10 + (ref.at(i).unicode() - u'0');
        if (row > std::numeric_limits<int>::max())
            return w.stop(QStringLiteral("the row number of cell %1 is out of range").arg(ref));
    }
    if (column < 0)
        return w.stop(QStringLiteral("the cell reference \"%1\" is out of range").arg(ref));
    w.sheet.columns = std::max(w.sheet.columns, column);
    w.sheet.rows = std::max(w.sheet.rows, int(row));
    if (!inlineText && w.sharedType) {
        qsizetype end = 0;
        while (end < value.size() && value.at(end).isDigit())
            ++end;
        bool ok = false;
        const qlonglong index = QStringView(value).left(end).toLongLong(&ok);
        if (!ok || index >= w.table->size())
            return w.stop(QStringLiteral("cell %1 names shared string %2, which does not exist").arg(ref, value));
        w.sheet.cells.insert(column, int(row), w.table->at(qsizetype(index)));
    } else if (!inlineText && w.numberType) {
        // A number cell shows as its format shows it: a date as a date, any
        // other number as the General format does.
        const QString code = w.numbers && w.style >= 0 && w.style < w.numbers->dateFormats.size()
                                 ? w.numbers->dateFormats.at(w.style)
                                 : QString();
        w.sheet.cells.insert(column, int(row),
                             code.isEmpty()                ? generalNumber(value)
                             : code.startsWith(kPercent) ? percentText(value, code)
                                                         : dateText(value, code, w.numbers->date1904));
    } else {
        w.sheet.cells.insert(column, int(row), value);
    }
}

void XMLCALL onStart(void *data, const char *name, const char **atts)
{
    Walk &w = *static_cast<Walk *>(data);
    const int d = ++w.depth;
    if (w.captureDepth)
        return; // inside a captured text: its children's text counts
    if (w.itemDepth) {
        const int rel = d - w.itemDepth;
        if (rel == 1 && is(name, "t")) {
            w.captureDepth = d, w.runText = false, w.text.clear();
        } else if (rel == 1 && is(name, "r")) {
            w.inRun = true;
        } else if (rel == 2 && w.inRun && is(name, "t")) {
            w.captureDepth = d, w.runText = true, w.text.clear();
        }
        return;
    }
    switch (w.kind) {
    case Walk::Names:
        if (d == 2 && is(name, "sheets")) {
            w.inSheets = true;
            w.sheetsHadChild = false;
        } else if (d == 3 && w.inSheets) {
            w.sheetsHadChild = true;
            if (is(name, "sheet")) {
                w.names << attributeValue(atts, "name");
                w.ids << attributeValue(atts, "id");
            }
        } else if (d == 2 && is(name, "workbookPr")) {
            const QString v = attributeValue(atts, "date1904");
            w.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        break;
    case Walk::Relations:
        if (d == 2 && is(name, "Relationship"))
            w.targets.insert(attributeValue(atts, "Id"), attributeValue(atts, "Target"));
        break;
    case Walk::Styles:
        if (d == 2 && is(name, "numFmts")) {
            w.inFormats = true;
        } else if (d == 2 && is(name, "cellXfs")) {
            w.inCellFormats = true;
        } else if (d == 3 && w.inFormats && is(name, "numFmt")) {
            w.formatCodes.insert(attributeValue(atts, "numFmtId").toInt(), attributeValue(atts, "formatCode"));
        } else if (d == 3 && w.inCellFormats && is(name, "xf")) {
            w.cellFormats << attributeValue(atts, "numFmtId").toInt();
        }
        break;
    case Walk::Strings:
        if (d == 2 && is(name, "si"))
            w.itemDepth = d, w.item.clear();
        break;
    case Walk::Cells:
        if (d == 2 && is(name, "sheetData")) {
            w.inData = true;
        } else if (d == 3 && w.inData && is(name, "row")) {
            w.inRow = true;
            // A row's number is optional: without one it follows the row
            // before.
            bool ok = false;
            const qint64 r = attributeValue(atts, "r").toLongLong(&ok);
            w.lastRow = ok && r > 0 ? r : w.lastRow + 1;
            w.lastColumn = 0;
        } else if (d == 4 && w.inRow && is(name, "c")) {
            w.inCell = true;
            w.ref.clear();
            for (int i = 0; atts[i]; i += 2)
                if (is(atts[i], "r")) {
                    // References are ASCII: upper-cased as they are copied.
                    for (const char *c = atts[i + 1]; *c; ++c)
                        w.ref += QChar::fromLatin1(*c >= 'a' && *c <= 'z' ? char(*c - 32) : *c);
                    break;
                }
            if (w.ref.isEmpty()) {
                // A cell's reference is optional too (programs built on the
                // Open XML SDK often leave it out, and Excel reads such a
                // sheet): the cell stands next to the one before, in the
                // row's own line.
                if (w.lastColumn < kMaxColumn)
                    w.ref = columnLetters(w.lastColumn + 1) + QString::number(w.lastRow);
                ++w.lastColumn;
            } else {
                qsizetype digit = 0;
                while (digit < w.ref.size() && !w.ref.at(digit).isDigit())
                    ++digit;
                w.lastColumn = std::max(columnNumber(QStringView(w.ref).left(digit)), 0);
                bool ok = false;
                const qint64 r = QStringView(w.ref).mid(digit).toLongLong(&ok);
                if (ok)
                    w.lastRow = r;
            }
            const QString type = attributeValue(atts, "t");
            w.sharedType = type.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0;
            w.numberType = type.isEmpty() || type.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0;
            w.style = attributeValue(atts, "s").toInt();
        } else if (d == 5 && w.inCell && is(name, "v")) {
            w.captureDepth = d, w.text.clear();
        } else if (d == 5 && w.inCell && is(name, "is")) {
            // An inline string holds its text itself (as openpyxl writes
            // every text); it is read like a shared string.
            w.itemDepth = d, w.item.clear();
        }
        break;
    }
}

void XMLCALL onEnd(void *data, const char *)
{
    Walk &w = *static_cast<Walk *>(data);
    const int d = w.depth--;
    if (w.captureDepth) {
        if (d != w.captureDepth)
            return;
        w.captureDepth = 0;
        if (w.itemDepth) {
            if (w.runText)
                w.item += w.text;
            else
                w.item = w.text;
        } else if (w.kind == Walk::Cells) {
            // A number's value is digits; a formula's text result is text.
            storeCell(w, w.numberType || w.sharedType ? QString::fromUtf8(w.text) : unescaped(QString::fromUtf8(w.text)),
                      false);
        }
        return;
    }
    if (w.itemDepth) {
        if (d == w.itemDepth + 1)
            w.inRun = false;
        if (d != w.itemDepth)
            return;
        w.itemDepth = 0;
        w.inRun = false;
        if (w.kind == Walk::Strings)
            w.strings << unescaped(QString::fromUtf8(w.item));
        else
            storeCell(w, unescaped(QString::fromUtf8(w.item)), true);
        return;
    }
    if (w.kind == Walk::Names && d == 2 && w.inSheets) {
        if (!w.sheetsHadChild)
            w.names << QStringLiteral("Sheet 1");
        w.inSheets = false;
    } else if (w.kind == Walk::Styles && d == 2) {
        w.inFormats = w.inCellFormats = false;
    } else if (w.kind == Walk::Cells) {
        if (d == 4)
            w.inCell = false;
        else if (d == 3)
            w.inRow = false;
        else if (d == 2)
            w.inData = false;
    }
}

void XMLCALL onText(void *data, const char *s, int len)
{
    Walk &w = *static_cast<Walk *>(data);
    if (w.captureDepth)
        w.text.append(s, len);
}

// A part's document declaring its own entities could make a small part
// expand without bound: such a part is refused.
void XMLCALL onDoctype(void *data, const char *, const char *, const char *, int)
{
    static_cast<Walk *>(data)->stop(QStringLiteral("it declares a document type"));
}

// Runs the walk over the part; false with the reason in *error.
bool run(Walk &w, const QByteArray &xml, const char *what, QString *error)
{
    w.parser = XML_ParserCreate(nullptr);
    if (!w.parser)
        return setError(error, QStringLiteral("out of memory"));
    XML_SetUserData(w.parser, &w);
    XML_SetElementHandler(w.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(w.parser, onText);
    XML_SetStartDoctypeDeclHandler(w.parser, onDoctype);
    const bool ok = XML_Parse(w.parser, xml.constData(), int(xml.size()), XML_TRUE) == XML_STATUS_OK;
    const QString why = w.problem.isEmpty() ? QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(w.parser))) : w.problem;
    const unsigned long line = XML_GetCurrentLineNumber(w.parser);
    XML_ParserFree(w.parser);
    w.parser = nullptr;
    if (ok && w.problem.isEmpty())
        return true;
    if (!w.problem.isEmpty())
        return setError(error, w.problem);
    return setError(error, QStringLiteral("%1 is not well-formed XML (line %2: %3)").arg(QLatin1String(what)).arg(line).arg(why));
}

// Walks a part that gives a list (the sheet names, the shared strings) into
// out; out is left as it was when the part cannot be read.
bool readList(const QByteArray &xml, Walk::Kind kind, QStringList Walk::*list, const char *what, QStringList &out,
              QString *error)
{
    Walk w{kind};
    if (!run(w, xml, what, error))
        return false;
    out = w.*list;
    return true;
}

} // namespace

bool readworksheetnames(const QByteArray &xml, QStringList &names, QString *error)
{
    return readList(xml, Walk::Names, &Walk::names, "the workbook part", names, error);
}

bool readstringtable(const QByteArray &xml, QStringList &strings, QString *error)
{
    return readList(xml, Walk::Strings, &Walk::strings, "the shared strings", strings, error);
}

bool readnumberformats(const QByteArray &xml, Numbers &numbers, QString *error)
{
    Walk w{Walk::Styles};
    if (!run(w, xml, "the styles", error))
        return false;
    numbers.dateFormats.clear();
    for (const int id : std::as_const(w.cellFormats)) {
        // A workbook's own code may reuse a built-in id for another format.
        const auto own = w.formatCodes.constFind(id);
        if (own != w.formatCodes.constEnd())
            numbers.dateFormats << (isDateCode(*own) ? *own : percentCode(*own));
        else
            numbers.dateFormats << builtInDateCode(id);
    }
    return true;
}

bool readworksheet(const QByteArray &xml, const QStringList &strings, Sheet &sheet, QString *error,
                   const Numbers *numbers)
{
    Walk w{Walk::Cells};
    w.table = &strings;
    w.numbers = numbers;
    if (!run(w, xml, "the worksheet", error))
        return false;
    sheet = std::move(w.sheet);
    return true;
}

namespace {

// The workbook part's walk: the sheet names, their relationship ids and
// the date system.
QString readWorkbookPart(const Archive &a, Walk &w)
{
    QByteArray xml;
    bool missing = false;
    if (const QString problem = readPart(a, "xl/workbook.xml", xml, missing); !problem.isEmpty())
        return problem;
    if (missing)
        return QStringLiteral("it has no workbook part (xl/workbook.xml)");
    QString problem;
    if (!run(w, xml, "the workbook part", &problem))
        return problem;
    return {};
}

// The part of the sheet at position n (from 1): the one the workbook's
// relationship for that sheet names, as Excel and every other reader find
// it; a sheet's file number need not be its position (a workbook whose
// sheets were reordered by a program that keeps their files, or one that
// begins with a chart sheet, which lives in a folder of its own). Without
// a relationship to follow, the sheet file numbered n.
QString sheetPartName(const Archive &a, const Walk &book, int n, QByteArray &part)
{
    part = "xl/worksheets/sheet" + QByteArray::number(n) + ".xml";
    if (n > book.ids.size() || book.ids.at(n - 1).isEmpty())
        return {};
    QByteArray xml;
    bool missing = false;
    if (const QString problem = readPart(a, "xl/_rels/workbook.xml.rels", xml, missing); !problem.isEmpty())
        return problem;
    if (missing)
        return {};
    Walk rels{Walk::Relations};
    QString problem;
    if (!run(rels, xml, "the workbook's relationships", &problem))
        return problem;
    const QString target = rels.targets.value(book.ids.at(n - 1));
    if (target.isEmpty())
        return {};
    // A target is relative to the workbook part's folder, or from the root.
    const QString path = QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
    if (path.startsWith(QLatin1String("../")) || path == QLatin1String(".."))
        return QStringLiteral("the sheet %1 names a part outside the workbook (%2)").arg(n).arg(target);
    part = path.toUtf8();
    return {};
}

} // namespace

QString readxlsx(QStringList &names)
{
    if (excelfile().isEmpty() || !QFileInfo(excelfile()).isFile())
        return QStringLiteral("You need to choose an excel file");
    Archive a;
    if (const QString problem = openWorkbook(excelfile(), a); !problem.isEmpty())
        return cannotRead(excelfile(), problem);
    Walk book{Walk::Names};
    if (const QString problem = readWorkbookPart(a, book); !problem.isEmpty())
        return cannotRead(excelfile(), problem);
    names = book.names;
    return {};
}

QString selectworksheet(int n)
{
    if (excelfile().isEmpty() || !QFileInfo(excelfile()).isFile())
        return QStringLiteral("You need to choose an excel file");
    if (n < 1)
        return cannotRead(excelfile(), QStringLiteral("no worksheet is chosen"));
    Archive a;
    if (const QString problem = openWorkbook(excelfile(), a); !problem.isEmpty())
        return cannotRead(excelfile(), problem);
    // The workbook part gives the sheet's part and the date system; a
    // workbook without one still has its sheet files read by number.
    Walk book{Walk::Names};
    if (const QString problem = readWorkbookPart(a, book);
        !problem.isEmpty() && !problem.startsWith(QLatin1String("it has no workbook part")))
        return cannotRead(excelfile(), problem);
    QByteArray xml;
    bool missing = false;
    QStringList strings;
    QString problem = readPart(a, "xl/sharedStrings.xml", xml, missing);
    if (!problem.isEmpty())
        return cannotRead(excelfile(), problem);
    // A workbook whose cells hold no text has no shared strings: an empty table.
    if (!missing && !readstringtable(xml, strings, &problem))
        return cannotRead(excelfile(), problem);
    // The cell formats tell a date from a number; without them every
    // number reads as General.
    Numbers numbers;
    numbers.date1904 = book.date1904;
    problem = readPart(a, "xl/styles.xml", xml, missing);
    if (!problem.isEmpty())
        return cannotRead(excelfile(), problem);
    if (!missing && !readnumberformats(xml, numbers, &problem))
        return cannotRead(excelfile(), problem);
    QByteArray part;
    if (problem = sheetPartName(a, book, n, part); !problem.isEmpty())
        return cannotRead(excelfile(), problem);
    problem = readPart(a, part.constData(), xml, missing);
    if (!problem.isEmpty())
        return cannotRead(excelfile(), problem);
    if (missing)
        return cannotRead(excelfile(), QStringLiteral("it has no worksheet part %1").arg(QString::fromLatin1(part)));
    Sheet sheet;
    if (!readworksheet(xml, strings, sheet, &problem, &numbers))
        return cannotRead(excelfile(), problem);
    celldata() = std::make_shared<CellMap>(std::move(sheet.cells));
    excelColCount() = sheet.columns;
    excelmaxlines() = sheet.rows;
    return {};
}

QString getcell(const QString &letters, const QString &row)
{
    if (!celldata())
        return {};
    return celldata()->value(QString(letters.trimmed() + row.trimmed()));
}

} // namespace excelimport
