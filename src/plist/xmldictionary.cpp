/*
 * Turns a Dictionary into XML text and back, in two forms: a property list ("plist" around one
 * "dict") and an "xmldict" whose root holds the keys directly. Writing goes from SaveXML through
 * ExportXMLString to a Writer, which recurses over nested values and lays out the lines itself.
 * Reading goes from LoadXML through LoadXMLText and parse to a Reader, whose methods share one
 * stream cursor and must each leave it at the end of the element they were given. A document
 * counts only as a whole: the caller's dictionary is changed after the complete text has been read
 * without an error.
 */
#include "plist/xmldictionary.h"
#include "platform/savefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <QLocale>
#include <QRegularExpression>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <limits>

#include "plist/values.h"

namespace plist {

namespace {

// Only written, never checked: the Reader passes over the document type and tells the two forms
// apart by the root element's name.
const char kPlistDoctype[] =
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
const char kXmldictDoctype[] =
    "<!DOCTYPE xmldict PUBLIC \"-//Orvendel//DTD XMLDICT 1.1//EN\" \"http://www.orvendel.com/DTDs/XMLDictionary-1.1.dtd\">";

// Deeper documents are refused rather than read on the stack.
constexpr int kMaxDepth = 256;

// ---- Writing ----
class Writer {
public:
    // Automatic formatting stays off because indent() writes every line break and tab; with both,
    // the layout would be doubled.
    Writer(QString *out, bool asPlist) : m_plist(asPlist), m_x(out) { m_x.setAutoFormatting(false); }

    void document(const Dictionary &dict)
    {
        // The XML declaration is already in the output string when this runs, so the document type
        // has to be the first thing written here.
        m_x.writeDTD(QString::fromLatin1(m_plist ? kPlistDoctype : kXmldictDoctype));
        m_x.writeCharacters(QStringLiteral("\n"));
        if (m_plist) {
            m_x.writeStartElement(QStringLiteral("plist"));
            m_x.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
            indent(0);
            m_x.writeStartElement(QStringLiteral("dict"));
            entries(dict, 1);
            indent(0);
            m_x.writeEndElement();
            indent(0);
            m_x.writeEndElement();
        } else {
            m_x.writeStartElement(QStringLiteral("xmldict"));
            m_x.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
            // The root stands for the top dictionary itself, so there is no "dict" element around
            // the entries as in the other form.
            entries(dict, 1);
            indent(0);
            m_x.writeEndElement();
        }
        m_x.writeCharacters(QStringLiteral("\n"));
    }

private:
    // Starts a new line with depth tabs. m_tabs keeps one line end followed by spare tabs, and the
    // first depth + 1 characters of it are written. It is rebuilt only when too short: the first
    // call at depth 0 makes 9 characters, enough up to depth 8, and depth 9 makes it 18.
    void indent(int depth)
    {
        if (m_tabs.size() < depth + 1) {
            m_tabs = QStringLiteral("\n");
            m_tabs += QString(depth + 8, QLatin1Char('\t'));
        }
        m_x.writeCharacters(QStringView(m_tabs).left(depth + 1).toString());
    }

    // Each entry is a "key" element followed by its value at the same depth. The value method must
    // write exactly one element for whatever it gets, or the reader would pair later keys wrongly.
    void entries(const Dictionary &dict, int depth)
    {
        for (int i = 0; i < dict.Count(); ++i) {
            const QString key = dict.Key(i);
            indent(depth);
            textElement(QStringLiteral("key"), key);
            value(dict.Value(key), depth);
        }
    }

    void empty(const char *name, int depth)
    {
        indent(depth);
        m_x.writeEmptyElement(QString::fromLatin1(name));
    }

    void text(const char *name, const QString &content, int depth)
    {
        indent(depth);
        textElement(QString::fromLatin1(name), content);
    }

    // A reader folds a CR written as it is into LF (XML's line-end rule):
    // each CR goes out as a character reference, so it comes back a CR.
    void textElement(const QString &name, const QString &content)
    {
        if (!content.contains(QLatin1Char('\r'))) {
            m_x.writeTextElement(name, content);
            return;
        }
        // The text is cut at each CR: "a", CR, "b" goes out as "a&#13;b". Runs of no characters,
        // as between two CRs in a row, are skipped.
        m_x.writeStartElement(name);
        qsizetype from = 0;
        for (qsizetype cr = content.indexOf(QLatin1Char('\r')); cr >= 0;
             from = cr + 1, cr = content.indexOf(QLatin1Char('\r'), from)) {
            if (cr > from)
                m_x.writeCharacters(content.mid(from, cr - from));
            m_x.writeEntityReference(QStringLiteral("#13"));
        }
        if (from < content.size())
            m_x.writeCharacters(content.mid(from));
        m_x.writeEndElement();
    }

    // Writes the Base64 text in lines of 45 characters: 100 bytes give 136 characters, so lines of
    // 45, 45, 45 and 1. As 45 is no multiple of 4, a line cannot be decoded alone; the reader
    // removes the blanks first and decodes the whole. Empty data gives an element with only a line
    // break in it, which reads back as empty data.
    void base64(const char *name, const QByteArray &bytes, int depth)
    {
        indent(depth);
        m_x.writeStartElement(QString::fromLatin1(name));
        const QByteArray b64 = bytes.toBase64();
        for (qsizetype at = 0; at < b64.size(); at += 45) {
            indent(depth);
            m_x.writeCharacters(QString::fromLatin1(b64.mid(at, 45)));
        }
        indent(depth);
        m_x.writeEndElement();
    }

    // A value without an element of its own in the form.
    void none(int depth) { empty(m_plist ? "false" : "null", depth); }

    // Writes one element for any value. Simple types are chosen by their type id; dictionaries,
    // lists and file references are tested after the switch. What the form cannot express becomes
    // "false" in a property list and "null" in an xmldict, so a property list does not bring a nil
    // value back as nil.
    void value(const QVariant &v, int depth)
    {
        if (!v.isValid())
            return none(depth);
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            return empty(v.toBool() ? "true" : "false", depth);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return text("integer", QString::number(v.toLongLong()), depth);
        // Unsigned 64-bit values have a branch of their own because those above
        // 9223372036854775807 do not fit the signed conversion above.
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return text("integer", QString::number(v.toULongLong()), depth);
        case QMetaType::Double:
        // A float is widened first, so 0.1f is written with the digits of its double,
        // .10000000149011612.
        case QMetaType::Float:
            return text("real", XMLDictionary::realText(v.toDouble()), depth);
        case QMetaType::QString:
            return text("string", v.toString(), depth);
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return none(depth);
            // A property list carries the instant in UTC, marked by "Z"; an xmldict carries the
            // local clock time without a mark. The reader's date() uses that mark to tell them
            // apart. Fractions of a second are not written in either form.
            if (m_plist)
                return text("date", dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")), depth);
            return text("date", dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), depth);
        }
        case QMetaType::QByteArray:
            return base64("data", v.toByteArray(), depth);
        case QMetaType::QColor: {
            if (m_plist)
                return none(depth);
            // The mask drops the alpha part. Leading zeros are not written: pure blue is "#FF",
            // which the reader takes as the hexadecimal number 255 and so as blue again.
            const QColor c = v.value<QColor>();
            return text("color", QLatin1Char('#') + QString::number(c.rgb() & 0xFFFFFF, 16).toUpper(), depth);
        }
        default:
            break;
        }
        if (isDictionary(v)) {
            indent(depth);
            m_x.writeStartElement(QStringLiteral("dict"));
            entries(toDictionary(v), depth + 1);
            indent(depth);
            m_x.writeEndElement();
            return;
        }
        if (isList(v)) {
            indent(depth);
            m_x.writeStartElement(QStringLiteral("array"));
            for (const QVariant &item : toList(v))
                value(item, depth + 1);
            indent(depth);
            m_x.writeEndElement();
            return;
        }
        // The path is stored as Base64 of its UTF-8 bytes, not the file's contents. The reader
        // gives the value back only while a file exists at that path.
        if (v.metaType() == QMetaType::fromType<FileRef>() && !m_plist)
            return base64("file", v.value<FileRef>().path.toUtf8(), depth);
        none(depth);
    }

    bool m_plist;
    QXmlStreamWriter m_x;
    QString m_tabs;
};

// ---- Reading ----
class Reader {
public:
    explicit Reader(const QByteArray &text) : m_x(text) {}

    // Fills out with the top dictionary; false when there is no element, the version is too new or
    // the text is malformed. out may already hold entries when this returns false, which is why
    // parse() passes a dictionary of its own.
    bool document(Dictionary &out)
    {
        if (!nextElement())
            return false;
        // Copied, because the name is a view into the reader that is no longer valid once it moves
        // on.
        const QString root = m_x.name().toString();
        const double version = Dictionary::leadingNumber(m_x.attributes().value(QStringLiteral("version")).toString());
        if (root.compare(QStringLiteral("plist"), Qt::CaseInsensitive) == 0) {
            if (version > 1.0)
                return false;
            if (!nextChildElement() || m_x.name().compare(QStringLiteral("dict"), Qt::CaseInsensitive) != 0)
                return false;
            readDict(out, 1);
            // Whatever follows the "dict" is not read, but the text must
            // still be well-formed.
            while (!m_x.atEnd())
                m_x.readNext();
        } else {
            // Every root not named "plist" is read as an xmldict, whatever its name. Version 1.1
            // passes here but is refused for a property list, where the limit is 1.0.
            if (version > 1.1)
                return false;
            readDict(out, 1);
            while (!m_x.atEnd())
                m_x.readNext();
        }
        // One test covers malformed text, a text that ends too early and the error raised by
        // tooDeep().
        return !m_x.hasError();
    }

private:
    bool nextElement()
    {
        while (!m_x.atEnd()) {
            if (m_x.readNext() == QXmlStreamReader::StartElement)
                return true;
        }
        return false;
    }
    // The next child element of the current element; false at its end.
    bool nextChildElement()
    {
        // Text and comments between the elements are passed over. The first end element met is
        // taken as the parent's, so a caller must have read each child through to its own end
        // before asking for the next.
        while (!m_x.atEnd()) {
            const auto t = m_x.readNext();
            if (t == QXmlStreamReader::StartElement)
                return true;
            if (t == QXmlStreamReader::EndElement)
                return false;
        }
        return false;
    }

    // Raising an error on the stream is what stops the recursion: atEnd() becomes true, the loops
    // of all open containers end, and document() returns false. The top dictionary is level 1, so
    // 256 nested containers pass and the 257th fails.
    void tooDeep(int depth)
    {
        if (depth > kMaxDepth)
            m_x.raiseError(QStringLiteral("nested too deeply"));
    }

    // The current token is the container's start; reads to its end.
    void readDict(Dictionary &d, int depth)
    {
        // The check comes before any child is read, so the recursion goes no deeper than the
        // refused container.
        tooDeep(depth);
        QString key;
        bool pending = false;
        while (!m_x.hasError() && nextChildElement()) {
            const QStringView name = m_x.name();
            // A key waits for the next element, which uses it up whether or not it gives a value.
            // With "key a, key b, integer 1", the second key goes to value(), which gives nothing
            // and clears the first; the integer then has no key and is dropped as well.
            if (!pending && name.compare(QLatin1String("key"), Qt::CaseInsensitive) == 0) {
                key = m_x.readElementText(QXmlStreamReader::IncludeChildElements);
                pending = true;
                continue;
            }
            QVariant v;
            const bool gave = value(v, depth);
            // A value without a key is still read to its end, only not stored, so that the cursor
            // stays right for the next child.
            if (gave && pending)
                storeMerged(d, key, v);
            pending = false;
        }
    }

    // Items that give no value are left out rather than kept as nil, so later items move up; a
    // "null" element does give a value and keeps its place.
    void readList(QVariantList &l, int depth)
    {
        tooDeep(depth);
        while (!m_x.hasError() && nextChildElement()) {
            if (m_x.name().compare(QLatin1String("key"), Qt::CaseInsensitive) == 0) {
                m_x.skipCurrentElement();  // a key before a list item is ignored
                continue;
            }
            QVariant v;
            if (value(v, depth))
                l << v;
        }
    }

    // Reads the value element at hand; false when it gives nothing.
    bool value(QVariant &out, int depth)
    {
        // Lower case, so element names match in any case. It is a copy because the name is needed
        // after the element's text has been read.
        const QString name = m_x.name().toString().toLower();
        if (name == QLatin1String("dict")) {
            Dictionary d;
            readDict(d, depth + 1);
            out = fromDictionary(d);
            return true;
        }
        if (name == QLatin1String("array")) {
            QVariantList l;
            readList(l, depth + 1);
            out = l;
            return true;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            m_x.skipCurrentElement();
            out = name == QLatin1String("true");
            return true;
        }
        // Gives a nil value and returns true, so the key is stored; returning false would drop the
        // key.
        if (name == QLatin1String("null")) {
            m_x.skipCurrentElement();
            out = QVariant();
            return true;
        }
        static const QStringList leaves = {QStringLiteral("string"), QStringLiteral("integer"), QStringLiteral("real"),
                                           QStringLiteral("date"),   QStringLiteral("data"),    QStringLiteral("file"),
                                           QStringLiteral("color"),  QStringLiteral("key")};
        // An unknown element is skipped with all its children and gives nothing, so newer or
        // foreign elements do not make the document fail.
        if (!leaves.contains(name)) {
            m_x.skipCurrentElement();
            return false;
        }
        // Child elements inside a leaf add their text instead of raising an error, which would
        // refuse the whole document.
        const QString text = m_x.readElementText(QXmlStreamReader::IncludeChildElements);
        if (name == QLatin1String("string"))
            out = text;
        else if (name == QLatin1String("integer"))
            return integer(text, out);
        else if (name == QLatin1String("real"))
            out = real(text);
        else if (name == QLatin1String("date"))
            return date(text, out);
        else if (name == QLatin1String("data"))
            return data(text, out);
        else if (name == QLatin1String("file")) {
            QVariant bytes;
            if (!data(text, bytes))
                return false;
            const QString path = QString::fromUtf8(bytes.toByteArray());
            if (path.isEmpty() || !QFileInfo::exists(path))
                return false;  // a file that is no longer there gives no value
            out = QVariant::fromValue(FileRef{path});
        } else if (name == QLatin1String("color")) {
            bool ok = false;
            // The "#" is optional. The mask keeps the low 24 bits, so "#80FF0000" is plain red;
            // text that is no hexadecimal number gives black rather than no value.
            const uint rgb = QStringView(text).trimmed().mid(text.trimmed().startsWith(QLatin1Char('#')) ? 1 : 0).toUInt(&ok, 16);
            out = QColor::fromRgb(ok ? (rgb & 0xFFFFFF) : 0);
        } else {
            return false;  // a second key in a row gives nothing
        }
        return true;
    }

    // The number as other writers write it: blanks and line ends around
    // it, an exponent, "inf"; a text that is none still gives its leading
    // number.
    static double real(const QString &text)
    {
        const QString t = text.trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
        // A number past the double's range ("1e400") is the infinity of its
        // sign, one below it ("1e-400") is zero, as other readers read them.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const QByteArray bytes = t.toLatin1();
        // The comparison holds only for pure ASCII text, since any other character has different
        // bytes in the two encodings. Other text goes on to the leading number.
        if (c && !bytes.isEmpty() && bytes == t.toUtf8()) {
            char *end = nullptr;
            // strtod_l sets errno only on a range error and never clears it, so an old value would
            // be mistaken for one. The result counts only if the whole text was used: "1e400"
            // gives infinity, "1e400 x" does not end here.
            errno = 0;
            const double out = strtod_l(bytes.constData(), &end, c);
            if (errno == ERANGE && end == bytes.constData() + bytes.size())
                return out;
        }
        return Dictionary::leadingNumber(t);
    }

    // Always gives a value, in the narrowest type that holds it: int, then qint64, then an
    // unsigned 64-bit number (hexadecimal only) or a double.
    static bool integer(const QString &text, QVariant &out)
    {
        bool ok = false;
        const QString t = text.trimmed();
        // Other writers may write an integer in hexadecimal after "0x".
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            const qulonglong hex = QStringView(t).mid(2).toULongLong(&ok, 16);
            // The conversion would accept a sign after the prefix, so "0x-5" is turned away here
            // and goes on to the decimal steps.
            if (ok && !t.mid(2).startsWith(QLatin1Char('+')) && !t.mid(2).startsWith(QLatin1Char('-'))) {
                // 0x7FFFFFFF becomes an int, 0x80000000 the qint64 2147483648, and
                // 0xFFFFFFFFFFFFFFFF stays unsigned.
                if (hex <= qulonglong(INT_MAX))
                    out = int(hex);
                else if (hex <= qulonglong(std::numeric_limits<qint64>::max()))
                    out = qint64(hex);
                else
                    out = hex;
                return true;
            }
        }
        // The exact conversion comes before the one through a double, which has only 53 bits of
        // precision: 9007199254740993 would come back as 9007199254740992.
        const qint64 exact = t.toLongLong(&ok);
        if (ok) {
            out = (exact >= INT_MIN && exact <= INT_MAX) ? QVariant(int(exact)) : QVariant(exact);
            return true;
        }
        const double d = std::trunc(Dictionary::leadingNumber(text));
        // Digits alone that 64 bits do not hold are beyond them, though the
        // nearest double may be in range (-2^63 - 1 rounds to -2^63).
        static const QRegularExpression kDigits(QStringLiteral("^[+-]?[0-9]+$"));
        const bool beyond = kDigits.match(t).hasMatch();
        // Digits alone reach this point only when toLongLong refused them, so they are out of
        // range and stay a double. In the tests below the upper bound is strict: 2^63 is a valid
        // double but no valid qint64, and converting it would be undefined.
        if (beyond)
            out = d;
        else if (d >= INT_MIN && d <= INT_MAX)
            out = int(d);
        else if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            out = qint64(d);
        else
            out = d;  // beyond 64 bits: the number as a real
        return true;
    }

    // Reads both written forms: "2024-01-02T03:04:05Z" loses its "Z", its "T" becomes a blank, and
    // the rest is parsed by one pattern. Text that does not fit the pattern gives no value.
    static bool date(const QString &text, QVariant &out)
    {
        QString t = text.trimmed();
        const bool utc = t.endsWith(QLatin1Char('Z'));
        if (utc)
            t.chop(1);
        const qsizetype at = t.indexOf(QLatin1Char('T'));
        if (at >= 0)
            t[at] = QLatin1Char(' ');
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            return false;
        // The parsed clock time is first taken as local; with the mark, the same date and time are
        // set anew as UTC and then converted, so the result is in local time either way.
        if (utc) {
            dt = QDateTime(dt.date(), dt.time(), Qt::UTC).toLocalTime();
        }
        out = dt;
        return true;
    }

    static bool data(const QString &text, QVariant &out)
    {
        QByteArray b = text.toLatin1();
        // Line breaks and tabs from the layout must go first, because the strict decoding below
        // stops at any character outside the Base64 alphabet.
        b.replace('\n', QByteArray()).replace('\r', QByteArray()).replace('\t', QByteArray()).replace(' ', QByteArray());
        auto decoded = QByteArray::fromBase64Encoding(b, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;  // bad Base64 gives no value
        out = *decoded;
        return true;
    }

    // The one cursor all methods share. Its error state also serves as the signal to stop.
    QXmlStreamReader m_x;
};

} // namespace

QString XMLDictionary::realText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    // The shortest text that reads back as the same double: in plain
    // decimals where that stays short, else with an exponent, so that a
    // tiny value is never written as 0 nor a long one cut.
    const double a = std::fabs(value);
    QString s = a == 0 || (a >= 1e-4 && a < 1e16) ? QString::number(a, 'f', QLocale::FloatingPointShortest)
                                                   : QString::number(a, 'g', QLocale::FloatingPointShortest);
    // Without a point or an exponent the text would look like an integer.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QLatin1String(".0");
    // Works because s is made from the magnitude and has no sign yet; the sign is put in front
    // afterwards. Both zeros become ".0".
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (value < 0 && s != QLatin1String(".0"))
        s.prepend(QLatin1Char('-'));
    return s;
}

QByteArray XMLDictionary::ExportXMLString(const Dictionary &dict, bool asPlist)
{
    // Written as text first: a QString grows by doubling, where a buffer
    // device would grow the byte array on every write.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    Writer w(&out, asPlist);
    w.document(dict);
    // The writer's declaration names UTF-8; the text is encoded once here.
    return out.toUtf8();
}

// The text goes to a temporary file that replaces the target only on commit, so a failure to open
// or write leaves the existing file as it was.
bool XMLDictionary::SaveXML(const Dictionary &dict, const QString &file, bool asPlist)
{
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = ExportXMLString(dict, asPlist);
    if (f.write(text) != text.size()) {
        f.cancelWriting();
        return false;
    }
    return platform::commitWhole(f);
}

// out is assigned only after the whole document was read; on false it keeps its old contents.
bool XMLDictionary::parse(const QByteArray &text, Dictionary &out)
{
    Reader r(text);
    Dictionary d;
    if (!r.document(d))
        return false;
    out = d;
    return true;
}

// Adds to dict instead of replacing it: each top-level entry read is handed to storeMerged, and
// only once the parse has succeeded, so a bad text leaves dict unchanged.
bool XMLDictionary::LoadXMLText(Dictionary &dict, const QByteArray &text)
{
    Dictionary read;
    if (!parse(text, read))
        return false;
    for (int i = 0; i < read.Count(); ++i) {
        const QString k = read.Key(i);
        storeMerged(dict, k, read.Value(k));
    }
    return true;
}

// False for a file that cannot be opened, and also for an empty one, as it has no root element;
// dict is untouched in both cases.
bool XMLDictionary::LoadXML(Dictionary &dict, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return LoadXMLText(dict, f.readAll());
}

} // namespace plist
