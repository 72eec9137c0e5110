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

// A data text is cut at every "^" where it prints: one between two double
// quotes (a literal, over a line break too) is written escaped, the joins
// outside them and one after the last, unclosed, quote raw.
TEST(Rtf, CaretsOfLiteralsAreWrittenEscaped)
{
    const QString text = QStringLiteral("[itemfield1]^\"a^b\n^c\"^\"d\"^\"e^f");
    const QString out = rtf::write(rtf::fromPlain(text));
    EXPECT_TRUE(out.endsWith(QLatin1String("[itemfield1]^\"a\\'5eb\\par\\pard\\plain \\'5ec\"^\"d\"^\"e^f}")))
        << out.toStdString();
    EXPECT_EQ(rtf::read(out).plainText(), text);
    EXPECT_EQ(rtf::write(rtf::read(out)), out);
    EXPECT_TRUE(unrtf(out, "--text").contains(QLatin1String("\"a^b"))) << unrtf(out, "--text").toStdString();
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

namespace {

// A document as text that shows every paragraph, alignment and run format,
// so two documents compare equal exactly when they are the same document.
std::string shape(const rtf::Document &d)
{
    QString s;
    for (const rtf::Paragraph &p : d.paragraphs) {
        s += QStringLiteral("[align %1:").arg(p.align);
        for (const rtf::Run &r : p.runs)
            s += QStringLiteral(" <%1|%2|%3%4%5|%6> \"%7\"")
                     .arg(r.font)
                     .arg(r.halfPoints)
                     .arg(r.bold ? "b" : "")
                     .arg(r.italic ? "i" : "")
                     .arg(r.underline ? "u" : "")
                     .arg(r.hasColour ? QString::number(r.colour, 16) : QString())
                     .arg(r.text);
        s += QLatin1Char(']');
    }
    return s.toStdString();
}

} // namespace

// Read, write, read again gives the same document; what the first read
// keeps is what the writer can write.
TEST(Rtf, ReadWriteReadGivesTheSameDocument)
{
    struct Case {
        const char *name;
        const char *rtf;
        const char *text; // the plain text of the first read
    } cases[] = {
        {"a run before the first \\f", R"({\rtf1{\fonttbl{\f0 Times;}{\f1 Courier;}}x\f1 y})", "xy"},
        {"\\deff names the default", R"({\rtf1\deff1{\fonttbl{\f0 Times;}{\f1 Courier;}}\plain x\f0 y})", "xy"},
        {"a control byte", R"({\rtf1\uc0 a\'01b\u2 c\'09d})", "abc\td"},
        {"the serial mark before a dropped byte and a digit", R"({\rtf1\uc0 \u167\'0c1})", "\xC2\xA7"
                                                                                             "1"},
        {"the serial mark before a blank", R"({\rtf1\uc0 \u167  x})", "\xC2\xA7 x"},
        {"a trailing empty paragraph", R"({\rtf1 a\par\pard\qc\par})", "a\n"},
        {"two trailing empty paragraphs", R"({\rtf1 a\par\par\par})", "a\n\n"},
        {"only an empty paragraph", R"({\rtf1\pard\qr\par})", ""},
        {"every script", "{\\rtf1 Caf\\'e9 Stra\\u223?e \\u8364? \\u26085?\\u26412? \\u-10179?\\u-8704? e\\u769?}",
         "Caf\xC3\xA9 Stra\xC3\x9F" "e \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 e\xCC\x81"},
    };
    for (const Case &c : cases) {
        const rtf::Document first = rtf::read(QString::fromUtf8(c.rtf));
        EXPECT_EQ(first.plainText(), QString::fromUtf8(c.text)) << c.name;
        const QString written = rtf::write(first);
        const rtf::Document again = rtf::read(written);
        EXPECT_EQ(shape(again), shape(first)) << c.name << "\n  written: " << written.toStdString();
        EXPECT_EQ(rtf::write(again), written) << c.name;
    }
    // The run before the first \f keeps the reader's default, not the
    // table's first font.
    const rtf::Document fonts = rtf::read(rtf::write(rtf::read(QString::fromUtf8(cases[0].rtf))));
    ASSERT_EQ(fonts.paragraphs.size(), 1);
    ASSERT_EQ(fonts.paragraphs[0].runs.size(), 2);
    EXPECT_EQ(fonts.paragraphs[0].runs[0].font, QString());
    EXPECT_EQ(fonts.paragraphs[0].runs[1].font, QStringLiteral("Courier"));

    // Font names: accented and CJK names come back whole; a name is kept
    // without control characters or ";", trimmed, a blank one is no font,
    // the same after a save and a reopen as after the first.
    const struct {
        QString font, back;
    } names[] = {
        {QString::fromUtf8("Mélange Sans"), QString::fromUtf8("Mélange Sans")},
        {QString::fromUtf8("ヒラギノ角ゴ ProN"), QString::fromUtf8("ヒラギノ角ゴ ProN")},
        {QString::fromUtf8("Ünï 9"), QString::fromUtf8("Ünï 9")},
        {QStringLiteral("A\x01" "B\tC"), QStringLiteral("ABC")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral(" Pad "), QStringLiteral("Pad")},
        {QStringLiteral("Semi;colon"), QStringLiteral("Semicolon")},
    };
    for (const auto &n : names) {
        rtf::Document d = rtf::fromPlain(QStringLiteral("x"));
        d.format(0, 1, [&](rtf::Run &r) { r.font = n.font; });
        const QString written = rtf::write(d);
        const rtf::Document back = rtf::read(written);
        ASSERT_EQ(back.paragraphs.size(), 1);
        ASSERT_EQ(back.paragraphs[0].runs.size(), 1);
        EXPECT_EQ(back.paragraphs[0].runs[0].font, n.back) << written.toStdString();
        EXPECT_EQ(rtf::write(back), written);
    }
    // What the writer wrote before: each character of the name in a group.
    const rtf::Document earlier =
        rtf::read(QStringLiteral("{\\rtf1\\uc0{\\fonttbl{\\f0\\fnil M{\\u233}lange {\\u-32767}Sans;}}\\plain\\f0 x}"));
    ASSERT_EQ(earlier.paragraphs.size(), 1);
    EXPECT_EQ(earlier.paragraphs[0].runs.value(0).font, QStringLiteral("M\u00E9lange \u8001Sans"));

    // Documents made in the program: every paragraph, empty ones too.
    for (const QString &plain : {QStringLiteral("a\n"), QStringLiteral("\na\n\n"), QStringLiteral(""),
                                 QStringLiteral("\u00A7") + QStringLiteral("\x0c") + QStringLiteral("12")}) {
        const rtf::Document d = rtf::fromPlain(plain);
        const rtf::Document back = rtf::read(rtf::write(d));
        EXPECT_EQ(back.paragraphs.size(), d.paragraphs.size()) << rtf::write(d).toStdString();
        EXPECT_EQ(back.plainText(), QString(plain).remove(QChar(0x0c))) << rtf::write(d).toStdString();
    }
}
