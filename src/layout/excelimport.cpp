#include "layout/excelimport.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <limits>
#include <zip.h>

namespace excelimport {

QString excelfile;
std::shared_ptr<CellMap> celldata;
int excelColCount = -1;
int excelmaxlines = 0;
int excelline = 0;
bool exceleof = false;

void resetState()
{
    excelfile.clear();
    celldata.reset();
    excelColCount = -1;
    excelmaxlines = 0;
    excelline = 0;
    exceleof = false;
}

namespace {

// The widest sheet Excel makes: column XFD.
constexpr int kMaxColumn = 16384;

bool named(QStringView name, const char *want) { return name.compare(QLatin1String(want), Qt::CaseInsensitive) == 0; }

// An attribute by its local name, letter case aside; empty when missing.
QString attribute(const QXmlStreamReader &x, const char *want)
{
    for (const QXmlStreamAttribute &a : x.attributes())
        if (named(a.name(), want))
            return a.value().toString();
    return {};
}

QString xmlProblem(const QXmlStreamReader &x)
{
    return QStringLiteral("line %1: %2").arg(x.lineNumber()).arg(x.errorString());
}

bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The archive, closed without writing when it goes.
struct Archive {
    zip_t *z = nullptr;
    ~Archive()
    {
        if (z)
            zip_discard(z);
    }
};

QString workbookName(const QString &path) { return QFileInfo(path).fileName(); }

// Opens the workbook; the reason on failure.
QString openWorkbook(const QString &path, Archive &a)
{
    int code = 0;
    a.z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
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
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return QStringLiteral("it cannot be opened (%1)").arg(text);
}

// Inflates one part into out, never past kPartLimit. missing is set when
// the archive has no such part (the reason is then empty).
QString readPart(const Archive &a, const char *name, QByteArray &out, bool &missing)
{
    missing = false;
    out.clear();
    const zip_int64_t index = zip_name_locate(a.z, name, ZIP_FL_NOCASE);
    if (index < 0) {
        missing = true;
        return {};
    }
    const QString part = QString::fromLatin1(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(a.z, zip_uint64_t(index), 0, &st) != 0)
        return QStringLiteral("the part %1 cannot be read (%2)").arg(part, QString::fromLocal8Bit(zip_strerror(a.z)));
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return QStringLiteral("it is encrypted");
    const QString tooLarge =
        QStringLiteral("the part %1 is larger than %2 MB").arg(part).arg(kPartLimit / (1024 * 1024));
    // The stored size is only a claim; the read below counts what arrives.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kPartLimit))
        return tooLarge;
    zip_file_t *f = zip_fopen_index(a.z, zip_uint64_t(index), 0);
    if (!f)
        return QStringLiteral("the part %1 cannot be read (%2)").arg(part, QString::fromLocal8Bit(zip_strerror(a.z)));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > 0)
        out.reserve(qsizetype(st.size));
    char buffer[65536];
    QString problem;
    for (;;) {
        const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
        if (n < 0) {
            problem = QStringLiteral("the part %1 is damaged (%2)").arg(part, QString::fromLocal8Bit(zip_file_strerror(f)));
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
    zip_fclose(f);
    if (!problem.isEmpty())
        out.clear();
    return problem;
}

// The text of a string item ("si" of the shared strings, "is" of an inline
// string), the reader on its start: a "t" child is the text, the "t"s of the
// "r" runs are joined to it, anything else (phonetic runs) is passed over.
// Ends on the item's end.
QString itemText(QXmlStreamReader &x)
{
    QString text;
    int depth = 1;
    bool inRun = false;
    while (depth > 0 && !x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && named(x.name(), "t")) {
                text = x.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;
            } else if (depth == 2 && named(x.name(), "r")) {
                inRun = true;
            } else if (depth == 3 && inRun && named(x.name(), "t")) {
                text += x.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;
            } else {
                x.skipCurrentElement();
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2)
                inRun = false;
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

QString cannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("The workbook \"%1\" cannot be read: %2.").arg(workbookName(path), reason);
}

} // namespace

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

bool readworksheetnames(const QByteArray &xml, QStringList &names, QString *error)
{
    QStringList found;
    QXmlStreamReader x(xml);
    int depth = 0;
    bool inSheets = false, sheetsHadChild = false;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && named(x.name(), "sheets")) {
                inSheets = true;
                sheetsHadChild = false;
            } else if (depth == 3 && inSheets) {
                sheetsHadChild = true;
                if (named(x.name(), "sheet"))
                    found << attribute(x, "name");
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 2 && inSheets) {
                if (!sheetsHadChild)
                    found << QStringLiteral("Sheet 1");
                inSheets = false;
            }
            --depth;
            break;
        default:
            break;
        }
    }
    if (x.hasError())
        return setError(error, QStringLiteral("the workbook part is not well-formed XML (%1)").arg(xmlProblem(x)));
    names = found;
    return true;
}

bool readstringtable(const QByteArray &xml, QStringList &strings, QString *error)
{
    QStringList table;
    QXmlStreamReader x(xml);
    int depth = 0;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2 && named(x.name(), "si")) {
                table << itemText(x);
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (x.hasError())
        return setError(error, QStringLiteral("the shared strings are not well-formed XML (%1)").arg(xmlProblem(x)));
    strings = table;
    return true;
}

bool readworksheet(const QByteArray &xml, const QStringList &strings, Sheet &sheet, QString *error)
{
    Sheet s;
    QXmlStreamReader x(xml);
    int depth = 0;
    bool inData = false, inRow = false, inCell = false;
    QString ref, type;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            const QStringView name = x.name();
            if (depth == 2 && named(name, "sheetData")) {
                inData = true;
            } else if (depth == 3 && inData && named(name, "row")) {
                inRow = true;
            } else if (depth == 4 && inRow && named(name, "c")) {
                inCell = true;
                ref = attribute(x, "r").toUpper();
                type = attribute(x, "t");
            } else if (depth == 5 && inCell && (named(name, "v") || named(name, "is"))) {
                // An inline string holds its text itself (as openpyxl writes
                // every text); it is read like a shared string.
                const bool inlineText = named(name, "is");
                const QString value =
                    inlineText ? itemText(x) : x.readElementText(QXmlStreamReader::SkipChildElements);
                --depth;
                if (x.hasError() || value.isEmpty())
                    break;
                // The reference: column letters, then the row number.
                qsizetype digit = 0;
                while (digit < ref.size() && !ref.at(digit).isDigit())
                    ++digit;
                const int column = columnNumber(QStringView(ref).left(digit));
                qint64 row = 0;
                for (qsizetype i = digit; i < ref.size() && ref.at(i).isDigit(); ++i) {
                    row = row * 10 + (ref.at(i).unicode() - u'0');
                    if (row > std::numeric_limits<int>::max())
                        return setError(error, QStringLiteral("the row number of cell %1 is out of range").arg(ref));
                }
                if (column < 0)
                    return setError(error, QStringLiteral("the cell reference \"%1\" is out of range").arg(ref));
                s.columns = std::max(s.columns, column);
                s.rows = std::max(s.rows, int(row));
                if (!inlineText && type.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0) {
                    qsizetype end = 0;
                    while (end < value.size() && value.at(end).isDigit())
                        ++end;
                    bool ok = false;
                    const qlonglong index = QStringView(value).left(end).toLongLong(&ok);
                    if (!ok || index >= strings.size())
                        return setError(error, QStringLiteral("cell %1 names shared string %2, which does not exist")
                                                   .arg(ref, value));
                    s.cells.insert(ref, strings.at(qsizetype(index)));
                } else {
                    s.cells.insert(ref, value);
                }
            } else if (depth >= 2 && !inData) {
                // Columns, merged cells, formatting: nothing of them is used.
                x.skipCurrentElement();
                --depth;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth == 4)
                inCell = false;
            else if (depth == 3)
                inRow = false;
            else if (depth == 2)
                inData = false;
            --depth;
            break;
        default:
            break;
        }
    }
    if (x.hasError())
        return setError(error, QStringLiteral("the worksheet is not well-formed XML (%1)").arg(xmlProblem(x)));
    sheet = std::move(s);
    return true;
}

QString readxlsx(QStringList &names)
{
    if (excelfile.isEmpty() || !QFileInfo(excelfile).isFile())
        return QStringLiteral("You need to choose an excel file");
    Archive a;
    if (const QString problem = openWorkbook(excelfile, a); !problem.isEmpty())
        return cannotRead(excelfile, problem);
    QByteArray xml;
    bool missing = false;
    if (const QString problem = readPart(a, "xl/workbook.xml", xml, missing); !problem.isEmpty())
        return cannotRead(excelfile, problem);
    if (missing)
        return cannotRead(excelfile, QStringLiteral("it has no workbook part (xl/workbook.xml)"));
    QString problem;
    if (!readworksheetnames(xml, names, &problem))
        return cannotRead(excelfile, problem);
    return {};
}

QString selectworksheet(int n)
{
    if (excelfile.isEmpty() || !QFileInfo(excelfile).isFile())
        return QStringLiteral("You need to choose an excel file");
    if (n < 1)
        return cannotRead(excelfile, QStringLiteral("no worksheet is chosen"));
    Archive a;
    if (const QString problem = openWorkbook(excelfile, a); !problem.isEmpty())
        return cannotRead(excelfile, problem);
    QByteArray xml;
    bool missing = false;
    QStringList strings;
    QString problem = readPart(a, "xl/sharedStrings.xml", xml, missing);
    if (!problem.isEmpty())
        return cannotRead(excelfile, problem);
    // A workbook whose cells hold no text has no shared strings: an empty table.
    if (!missing && !readstringtable(xml, strings, &problem))
        return cannotRead(excelfile, problem);
    const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(n) + ".xml";
    problem = readPart(a, part.constData(), xml, missing);
    if (!problem.isEmpty())
        return cannotRead(excelfile, problem);
    if (missing)
        return cannotRead(excelfile, QStringLiteral("it has no worksheet part %1").arg(QString::fromLatin1(part)));
    Sheet sheet;
    if (!readworksheet(xml, strings, sheet, &problem))
        return cannotRead(excelfile, problem);
    celldata = std::make_shared<CellMap>(std::move(sheet.cells));
    excelColCount = sheet.columns;
    excelmaxlines = sheet.rows;
    return {};
}

QString getcell(const QString &letters, const QString &row)
{
    if (!celldata)
        return {};
    return celldata->value(letters.toUpper() + row.trimmed());
}

} // namespace excelimport
