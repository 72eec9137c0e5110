// Typed text on paper: quoted literals of styled texts, beside record and
// CSV values and alone, and the human-readable lines of barcodes, each
// holding accents, "\u00DF", "\u20AC", CJK and a combining mark, printed by
// bench/printrun to a PDF; pdftotext reads every line back as it was typed
// or stored, with no styled-text escape in it.
#include "support/printrunfolder.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

namespace {

// The PDF's lines of text, blanks around them and empty lines left out.
QStringList printedLines(const QString &pdf)
{
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT: if
    // pdftotext fails, the failure is recorded and the caller compares against an empty list. The
    // final "-" sends the text to standard output, where run() collects it.
    QByteArray text;
    EXPECT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text), 0);
    QStringList out;
    // trimmed() also strips the form feed that pdftotext writes at each page end, so a page break
    // never counts as a line.
    for (const QString &l : QString::fromUtf8(text).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

QByteArray layoutBytes(const QString &header, const QStringList &elements)
{
    QStringList lines{header, QStringLiteral("<Vers=0>"), QStringLiteral("<Title=Typed>"), QStringLiteral("<Header=0>"),
                      QStringLiteral("</Header>")};
    lines << elements << QStringLiteral("<Footer=0>") << QStringLiteral("</Footer>");
    // join() puts a carriage return only between lines, so one more is added to end the last. The
    // UTF-8 byte order mark goes in front as raw bytes, after the encoding.
    return "\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8();
}

QString text(int y, const QString &data)
{
    // The data is filled in last, so a percent sign and digit inside it would not be taken for a
    // placeholder.
    return QStringLiteral("<Text|X=2|Y=%1|W=150|H=6|Data=%2|Font=Arial|Size=10|Style=|Align=Left|>").arg(y).arg(data);
}

QString code128(int y, const QString &data)
{
    // Humans=1 prints the data as text with the bars; that text is what pdftotext can read back.
    return QStringLiteral("<Barcode|X=2|Y=%1|W=100|H=14|Data=%2|Type=Code 128|Width=120|Align=Left|Item=100|Humans=1|>")
        .arg(y)
        .arg(data);
}

const QString kAccents = QStringLiteral("Caf\u00E9 \u00DF Zo\u00EB");
// The last character is an e followed by U+0301, two code points. The comparisons are exact, so
// output composed to a single U+00E9 would fail.
const QString kWide = QStringLiteral("\u20AC5 \u65E5\u672C e\u0301");

} // namespace

TEST(TypedText, LiteralsAndCsvValuesPrintAsTyped)
{
    // Only a negative result counts as missing; whatever exit status -v itself gives is accepted.
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    testutil::PrintRunFolder printing;
    ASSERT_EQ(printing.create({}), QString());
    const QString csv = printing.file(QStringLiteral("names.csv"));
    // One row without a heading line, so Item 1 is "Müller €" and Item 2 is "Zoë Müller".
    ASSERT_TRUE(testutil::writeFile(csv, (QStringLiteral("M\u00FCller \u20AC,Zo\u00EB M\u00FCller\r\n")).toUtf8()));
    const QString layout = printing.layout(QStringLiteral("Typed"));
    // A caret joins the parts of a text, and quotes enclose a literal whose inner blanks are kept:
    // the second text prints kWide, a blank, then Item 1. The boxes do not overlap (2 to 8, 9 to
    // 15, 16 to 22, 23 to 29, 32 to 46, 52 to 66 mm), so each gives its own line, in this order.
    ASSERT_TRUE(testutil::writeFile(
        layout, layoutBytes(QStringLiteral("<Label|T=10|L=10|A=1|D=1|W=160|H=120||~|PW=210|PH=297|False|>"),
                            {text(2, "\"Lit: " + kAccents + "\""), text(9, "\"" + kWide + " \"^~CSV Column Item 1~"),
                             text(16, "~CSV Column Item 2~^\" \u00C5\u00F8\""), text(23, "Plain " + kWide),
                             code128(32, "\"" + kAccents + "\""), code128(52, "~CSV Column Item 2~")})));
    const QString pdf = printing.file(QStringLiteral("typed.pdf"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), layout, QStringLiteral("--data"), csv, QStringLiteral("--output"), pdf},
                            nullptr, &err),
              0)
        << err.toStdString();
    // Joined to one string, the comparison also fails on a missing, extra or reordered line. The
    // barcodes' text comes last, without the quotes of its literal.
    EXPECT_EQ(printedLines(pdf).join("\n").toStdString(), (QStringList{"Lit: " + kAccents, kWide + QStringLiteral(" M\u00FCller \u20AC"),
                                              QStringLiteral("Zo\u00EB M\u00FCller \u00C5\u00F8"), "Plain " + kWide, kAccents,
                                              QStringLiteral("Zo\u00EB M\u00FCller")}).join("\n").toStdString());
}

TEST(TypedText, LiteralsBesideRecordValuesPrintAsTyped)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    testutil::PrintRunFolder printing;
    // The record's two values come back as itemfield0 and itemfield1 in the layout below.
    ASSERT_EQ(printing.create({{QStringLiteral("I1"), QStringLiteral("Perceuse \u00E0 main \u20AC \u65E5\u672C e\u0301")}}),
              QString());
    const QString layout = printing.layout(QStringLiteral("Typed"));
    ASSERT_TRUE(testutil::writeFile(
        layout,
        layoutBytes(QStringLiteral("<Label|T=10|L=10|A=1|D=1|W=160|H=60|select * from items|halvxitems|PW=210|PH=297|False|>"),
                    {text(2, "\"R\u00E9f " + kAccents + ": \"^[itemfield1]"), code128(12, "\"\u00C9t\u00E9 \"^[itemfield0]")})));
    const QString pdf = printing.file(QStringLiteral("typed.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();
    EXPECT_EQ(printedLines(pdf), (QStringList{QStringLiteral("R\u00E9f ") + kAccents +
                                                  QStringLiteral(": Perceuse \u00E0 main \u20AC \u65E5\u672C e\u0301"),
                                              QStringLiteral("\u00C9t\u00E9 I1")}));
}
