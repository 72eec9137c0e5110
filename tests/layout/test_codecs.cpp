// The Mac Roman table against iconv, the layout file decoding, and the RTF
// subset: what the writer makes is read back by unrtf and by our reader, and
// hostile input ends in bounded time.
#include "layout/macroman.h"
#include "layout/rtf.h"
#include "support/testutil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parselabels;

TEST(MacRoman, UpperHalfMatchesIconv)
{
    QByteArray upper;
    for (int b = 0x80; b <= 0xFF; ++b)
        upper.append(char(b));
    QByteArray out;
    ASSERT_EQ(testutil::run(QStringLiteral("iconv"), {"-f", "MACINTOSH", "-t", "UTF-8"}, &out, nullptr, upper), 0);
    const QString ref = QString::fromUtf8(out);
    const QString ours = fromMacRoman(upper);
    ASSERT_EQ(ref.size(), 128);
    for (int k = 0; k < 128; ++k) {
        // 0xF0, the Apple logo: glibc gives a private code of its own.
        const char16_t want = k + 0x80 == 0xF0 ? char16_t(0xF8FF) : ref[k].unicode();
        EXPECT_EQ(ours[k].unicode(), want) << "byte " << std::hex << (k + 0x80);
    }
    EXPECT_EQ(toMacRoman(ours), upper);
}

TEST(MacRoman, LayoutBytesDecoding)
{
    const QString title = QStringLiteral("<Label|T=0|>\r<Title=\u00C9tiquette>");
    const QByteArray utf8 = title.toUtf8();
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"mac roman", toMacRoman(title)},
        {"utf-8, mark EF BB BF", QByteArray("\xEF\xBB\xBF") + utf8},
        {"utf-8, six-byte mark", QByteArray("\xC3\xAF\xC2\xBB\xC2\xBF") + utf8},
        {"utf-8, no mark", utf8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeLayoutBytes(c.bytes), title) << c.name;
    // Plain ASCII without a mark is the same either way; bytes that are not
    // UTF-8 are Mac Roman.
    EXPECT_EQ(decodeLayoutBytes("<Label|>"), QStringLiteral("<Label|>"));
    EXPECT_EQ(decodeLayoutBytes(QByteArray("\x8E\xC3", 2)), QStringLiteral("\u00E9\u221A"));
}

namespace {

QString unrtf(const QString &rtfText, const char *mode)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("t.rtf"));
    testutil::writeFile(f, rtfText.toUtf8());
    QByteArray out;
    EXPECT_EQ(testutil::run(QStringLiteral("unrtf"), {QString::fromLatin1(mode), f}, &out), 0);
    return QString::fromUtf8(out);
}

} // namespace

TEST(Rtf, WriterOutputReadByUnrtf)
{
    rtf::Document d = rtf::fromPlain(QStringLiteral("a|b=c caf\u00E9 \u00A7"));
    d.format(0, d.length(), [](rtf::Run &r) {
        r.bold = true;
        r.font = QStringLiteral("Helvetica");
        r.halfPoints = 28;
    });
    d.setAlignment(rtf::AlignCentre);
    const QString out = rtf::write(d);
    EXPECT_TRUE(out.startsWith(QLatin1String("{\\rtf1")));
    EXPECT_FALSE(out.contains(QLatin1Char('\r')) || out.contains(QLatin1Char('\n')));
    EXPECT_FALSE(out.contains(QLatin1Char('|')) || out.contains(QLatin1Char('=')));
    EXPECT_TRUE(out.contains(QLatin1String("\\'7c")) && out.contains(QLatin1String("\\'3d")));
    EXPECT_TRUE(out.contains(QLatin1String("\\u167")));
    EXPECT_EQ(rtf::write(rtf::read(out)), out); // same document, same bytes

    const QString html = unrtf(out, "--html");
    EXPECT_TRUE(html.contains(QLatin1String("<b>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("<center>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("Helvetica")));
    EXPECT_TRUE(html.contains(QLatin1String("caf&eacute;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("&sect;")));
    EXPECT_TRUE(unrtf(out, "--text").contains(QLatin1String("a|b=c caf")));

    // Italic and underline on their own ranges.
    rtf::Document two = rtf::fromPlain(QStringLiteral("it und"));
    two.format(0, 2, [](rtf::Run &r) { r.italic = true; });
    two.format(3, 3, [](rtf::Run &r) { r.underline = true; });
    const QString h2 = unrtf(rtf::write(two), "--html");
    EXPECT_TRUE(h2.contains(QLatin1String("<i>it</i>"))) << h2.toStdString();
    EXPECT_TRUE(h2.contains(QLatin1String("<u>und</u>"))) << h2.toStdString();
}

TEST(Rtf, ReaderSubset)
{
    struct Case {
        const char *rtf;
        const char *text;
    } cases[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0\fs20 Hello\par World})", "Hello\nWorld"},
        {R"({\rtf1 caf\'e9 \u8364? \uc0\u8364 x})", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x82\xACx"},
        {R"({\rtf1 a{\*\unknown hidden}b\foo c})", "abc"},
        {R"({\rtf1 \{x\}\\})", "{x}\\"},
        {R"({\rtf1 unclosed {\b bold)", "unclosed bold"},
        {R"({\rtf1 cut)", "cut"},
        {R"({\rtf1 x}}} y})", "x y"},
        {R"({\rtf1\uc0 \u99999999 z})", "\xEF\xBF\xBDz"},
        {R"({\rtf1 \'zz ok})", "zz ok"},
        {R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtf::read(QString::fromUtf8(c.rtf)).plainText(), QString::fromUtf8(c.text)) << c.rtf;

    const rtf::Document d = rtf::read(QStringLiteral(
        R"({\rtf1{\fonttbl{\f0 Times;}{\f1 Courier;}}{\colortbl;\red255\green0\blue0;}\pard\qr\f1\fs30\cf1\b\i\ul R\ul0 S})"));
    ASSERT_EQ(d.paragraphs.size(), 1);
    EXPECT_EQ(d.paragraphs[0].align, rtf::AlignRight);
    const rtf::Run &r = d.paragraphs[0].runs[0];
    EXPECT_EQ(r.font, QStringLiteral("Courier"));
    EXPECT_EQ(r.halfPoints, 30);
    EXPECT_TRUE(r.bold && r.italic && r.underline && r.hasColour);
    EXPECT_EQ(r.colour, qRgb(255, 0, 0));
    EXPECT_FALSE(d.paragraphs[0].runs[1].underline);
    EXPECT_TRUE(rtf::read(rtf::write(d)).paragraphs[0].runs[0].sameFormat(r));
}

TEST(Rtf, DeepNestingIsBounded)
{
    QString deep = QStringLiteral("{\\rtf1 a");
    deep += QString(100000, QLatin1Char('{')) + QStringLiteral("\\b x") + QString(100000, QLatin1Char('}'));
    deep += QStringLiteral(" b}");
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rtf::read(deep).plainText(), QStringLiteral("ax b"));
    EXPECT_LT(t.elapsed(), 2000);
}
