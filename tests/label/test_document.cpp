// A document read from a layout file's bytes is written back to the same
// bytes, whatever form the file had; its element lines read as typed
// elements with each kind's fields by name.
#include "label/document.h"
#include "label/elements.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "support/testutil.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The bytes as the layout engine reads a file into a document: the mark
// kept apart, the text decoded (UTF-8 or Mac Roman), blanks before the
// header kept apart, the header tag's start supplied when missing.
label::Document read(const QByteArray &bytes)
{
    label::LayoutSourceForm form;
    const QString text = parselabels::layoutTextOf(bytes, parselabels::decodeLayoutBytes(bytes), form);
    label::Document doc;
    doc.parse(text, form);
    return doc;
}

QByteArray written(const label::Document &doc) { return parselabels::documentBytes(doc); }

QStringList layoutsUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && parselabels::decodeLayoutBytes(f.read(64)).trimmed().startsWith(QLatin1String("<Label")))
            found << path;
    }
    found.sort();
    return found;
}

const QByteArray kSmall = "<Label|T=0|L=0|A=1|D=1|W=50|H=25|||PW=50|PH=25|>\r<Title=Small>\r<Header>\r</Header>\r"
                          "<Text|X=1|Y=2|W=30|H=8|Data=Hello|Font=Arial|Size=9|Style=Bold|Align=Left|>\r";

} // namespace

TEST(Document, EveryShippedLayoutAndEveryFormIsWrittenBackByteForByte)
{
    const QStringList shipped = layoutsUnder(QStringLiteral(HX_SOURCE_ROOT "/share/HalvexPro"));
    // The sixteen bundled layouts at least: a walk that finds nothing proves nothing.
    ASSERT_GE(shipped.size(), 16) << shipped.join('\n').toStdString();
    struct Case {
        QString name;
        QByteArray bytes;
    };
    QList<Case> cases;
    for (const QString &path : shipped)
        cases.append({path, testutil::readFile(path)});

    QByteArray lf = kSmall, crlf = kSmall, blanks = kSmall;
    lf.replace('\r', '\n');
    crlf.replace("\r", "\r\n");
    blanks.replace("\r<Header>\r", "\r\r  <Header>  \r\n\r");
    cases.append({"BOM", "\xEF\xBB\xBF" + kSmall});
    cases.append({"BOM written through a converting stream", "\xC3\xAF\xC2\xBB\xC2\xBF" + kSmall});
    cases.append({"LF", lf});
    cases.append({"CR LF", crlf});
    cases.append({"mixed line ends, blank and indented lines", blanks});
    cases.append({"UTF-8 without a mark", QStringLiteral("<Label|T=0|>\r<Header>\r</Header>\r<Text|X=1|Y=1|W=9|H=9|Data=\u20AC \u4E2D|>\r").toUtf8()});
    cases.append({"Mac Roman", parselabels::toMacRoman(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|||PW=50|PH=25|>\r"
                                                                      "<Title=\u00C9t\u00E9>\r<Header>\r</Header>\r"
                                                                      "<Text|X=1|Y=1|W=9|H=9|Data=Caf\u00E9|>\r"))});
    cases.append({"blanks before the header, no last line end", " \r\n\t" + kSmall.left(kSmall.size() - 1)});
    cases.append({"no header tag start", kSmall.mid(3)});

    for (const Case &c : std::as_const(cases)) {
        const label::Document doc = read(c.bytes);
        EXPECT_FALSE(doc.items().isEmpty()) << c.name.toStdString();
        EXPECT_EQ(written(doc), c.bytes) << c.name.toStdString();
    }
    // The Mac Roman file is known as one and its accents read right.
    const label::Document roman = read(cases.at(cases.size() - 3).bytes);
    EXPECT_TRUE(roman.form().macRoman);
    EXPECT_EQ(roman.header().value(1), QStringLiteral("<Title=\u00C9t\u00E9>"));
}

TEST(Document, AChangedLineIsWrittenInItsNewTextAndEveryOtherAsRead)
{
    QByteArray crlf = kSmall;
    crlf.replace("\r", "\r\n");
    label::Document doc = read("\xEF\xBB\xBF" + crlf);
    // The header lines up to "<Header>", then "</Header>" and the text.
    ASSERT_EQ(doc.itemCount(), 2);
    doc.setField(1, 1, QStringLiteral("X=12"));
    doc.appendItem(QStringLiteral("<Line|X=0|Y=0|W=5|H=0|WW=1||||>"));
    QByteArray want = "\xEF\xBB\xBF" + crlf;
    want.replace("<Text|X=1|", "<Text|X=12|");
    // A changed line keeps the end it was read with; an added one ends
    // with CR, as the layout writer ends lines.
    want += "<Line|X=0|Y=0|W=5|H=0|WW=1||||>\r";
    EXPECT_EQ(written(doc), want);
}

TEST(Document, ElementLinesReadAsTypedElements)
{
    const QByteArray bytes =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=50|||PW=100|PH=50|>\r<Header>\r</Header>\r"
        "<Text=90.|X=10.5|Y=8|W=40|H=8|Data=\"Hello\" ^itemfield1^|Font=Arial|Size=12|Style=Bold|Align=Center|>\r"
        "<Barcode|X=5|Y=6|W=100|H=10|Data=^itemfield0^|Type=Code 128|Width=39.5|Align=Right|Item=100|Humans=1|>\r"
        "<Picture|X=1|Y=2|W=10|H=11|Data=%CompanyInfo20%|Scale to fit|||||>\r"
        "<Line|X=0|Y=20|W=25|H=0|WW=2||||>\r"
        "<Rectangle|X=3|Y=4|W=25|H=10|WW=1|Fill=red|CR=2|||>\r"
        "<Circle|X=6|Y=7|W=12|H=12|WW=3|Fill=blue|||>\r"
        "<Int|X=8|Y=9|W=5|H=5|Data=^itemfield4^|C=In-green~Out-red~|1|>\r"
        "<Footer=10>\r</Footer>\r";
    const label::Document doc = read(bytes);
    const QList<label::Element> all = label::elements(doc);
    ASSERT_EQ(all.size(), 7) << doc.items().join('\n').toStdString();

    using K = label::ElementKind;
    const K kinds[] = {K::Text, K::Barcode, K::Picture, K::Line, K::Box, K::Circle, K::Indicator};
    const double xs[] = {10.5, 5, 1, 0, 3, 6, 8};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(all[i].kind(), kinds[i]) << i;
        EXPECT_EQ(all[i].x(), xs[i]) << i;
        // Each element is its document line, in the document's order.
        EXPECT_TRUE(doc.item(all[i].index()).startsWith(QLatin1Char('<'))) << i;
    }
    const label::Element &text = all[0];
    EXPECT_EQ(text.rotation(), 90);
    EXPECT_EQ(text.y(), 8);
    EXPECT_EQ(text.width(), 40);
    EXPECT_EQ(text.height(), 8);
    EXPECT_EQ(text.data(), QStringLiteral("\"Hello\" ^itemfield1^"));
    EXPECT_EQ(text.font(), QStringLiteral("Arial"));
    EXPECT_EQ(text.size(), 12);
    EXPECT_EQ(text.style(), QStringLiteral("Bold"));
    EXPECT_EQ(text.align(), QStringLiteral("Center"));

    const label::Element &barcode = all[1];
    EXPECT_EQ(barcode.rotation(), 0);
    EXPECT_EQ(barcode.data(), QStringLiteral("^itemfield0^"));
    EXPECT_EQ(barcode.symbology(), QStringLiteral("Code 128"));
    EXPECT_EQ(barcode.barWidth(), 39.5);
    EXPECT_EQ(barcode.align(), QStringLiteral("Right"));
    EXPECT_EQ(barcode.item(), QStringLiteral("100"));
    EXPECT_EQ(barcode.humans(), QStringLiteral("1"));

    EXPECT_EQ(all[2].data(), QStringLiteral("%CompanyInfo20%"));
    EXPECT_EQ(all[2].height(), 11);
    EXPECT_EQ(all[3].pen(), QStringLiteral("2"));
    EXPECT_EQ(all[4].pen(), QStringLiteral("1"));
    EXPECT_EQ(all[4].fill(), QStringLiteral("red"));
    EXPECT_EQ(all[4].corner(), QStringLiteral("2"));
    EXPECT_EQ(all[5].fill(), QStringLiteral("blue"));
    EXPECT_EQ(all[5].pen(), QStringLiteral("3"));
    EXPECT_EQ(all[6].data(), QStringLiteral("^itemfield4^"));
    EXPECT_EQ(all[6].colours(), QStringLiteral("In-green~Out-red~"));
    EXPECT_EQ(all[6].outline(), QStringLiteral(""));
    EXPECT_EQ(all[6].value(7), QString());

    // The view reads the line as it is now.
    label::Document edited = doc;
    edited.setField(all[0].index(), 7, QStringLiteral("Size=14"));
    EXPECT_EQ(label::elements(edited).at(0).size(), 14);
    EXPECT_EQ(text.size(), 12);
}
