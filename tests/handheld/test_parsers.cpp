// The readers of what the handheld readers send, on bytes alone: the
// portable reader's dump in its text and XML forms and passed on whole, the
// handheld terminal's reply, the frames and the clock command.
#include "devices/handheld/parsers.h"

#include <gtest/gtest.h>

using handheld::DumpResult;
using handheld::parseDump;
using handheld::parseTerminalReply;
using handheld::TerminalReply;

namespace {

QByteArray textDump(const QByteArray &stamp, const QByteArray &scans, bool end = true)
{
    return QByteArrayLiteral("\nFlic Reader\r\nConfig :5B01\r\nUnit 7\r\nStamp:") + stamp +
           QByteArrayLiteral("\r\nScans\r") + scans + (end ? QByteArrayLiteral("\nDownload Done\r") : QByteArray());
}
QByteArray scan(const char *code, const char *offset)
{
    return QByteArrayLiteral("\nS") + code + '\x11' + offset + '\r';
}

QByteArray xmlDump(const QByteArray &stamp, const QByteArray &tags, bool end = true)
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?><Flic>\r\n<a/>\r\n<info/>\r\n<list>\r\n<device a b c d e stamp=\"") +
           stamp + QByteArrayLiteral("\" f>\r") + tags + (end ? QByteArrayLiteral("\n</device>\r") : QByteArray());
}
QByteArray tag(const char *offset, const char *code)
{
    return QByteArrayLiteral("\n<tag type=\"b\" dt=\"") + offset + QByteArrayLiteral("\" id=\"") + code +
           QByteArrayLiteral("\" />\r");
}

struct DumpCase {
    const char *name;
    QByteArray dump;
    bool ok;
    QString list;
};

TEST(Parsers, DumpsAsTheirLinesOrRefusedWhole)
{
    const QString error = QString::fromLatin1(handheld::kDumpError);
    const QList<DumpCase> cases = {
        {"text form: offsets in 1/250 s from the stamp", textDump("120315093000", scan("C1", "1F4") + scan("C2", "FA")),
         true, QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r")},
        {"text form: below 250 adds nothing, 499 one second",
         textDump("120315093000", scan("A", "F9") + scan("B", "1F3")), true,
         QStringLiteral("15/03/2012,09:30:00,A\r15/03/2012,09:30:01,B\r")},
        {"text form: noise before the model word is dropped",
         QByteArrayLiteral("\x00\x02junk") + textDump("120315093000", scan("C1", "0")), true,
         QStringLiteral("15/03/2012,09:30:00,C1\r")},
        {"text form: the end line at line 6 gives an empty list", textDump("120315093000", {}), true, QString()},
        {"text form: month 13", textDump("121315093000", scan("C1", "1")), false, error},
        {"text form: hour 24", textDump("120315243000", scan("C1", "1")), false, error},
        {"text form: minute 60", textDump("120315096000", scan("C1", "1")), false, error},
        {"text form: the all-zero stamp is no date", textDump("000000000000", scan("C1", "1")), false, error},
        {"text form: no end line", textDump("120315093000", scan("C1", "1F4"), false), false, error},
        {"xml: the all-zero stamp is 1 January 2000, 01:00", xmlDump("000000000000", tag("3C", "A1")), true,
         QStringLiteral("01/01/2000,01:01:00,A1\r")},
        {"xml: offsets accumulate", xmlDump("120315080000", tag("A", "A1") + tag("14", "A2") + tag("1E", "A3")), true,
         QStringLiteral("15/03/2012,08:00:10,A1\r15/03/2012,08:00:30,A2\r15/03/2012,08:01:00,A3\r")},
        {"xml: a t tag with an offset adds nothing",
         xmlDump("120315080000", tag("A", "A1") + QByteArrayLiteral("\n<tag type=\"t\" dt=\"FF\" id=\"x\" />\r") +
                                     tag("A", "A2")),
         true, QStringLiteral("15/03/2012,08:00:10,A1\r15/03/2012,08:00:20,A2\r")},
        {"xml: no offset, code only; \"/>\" is No Scan",
         xmlDump("120315080000", QByteArrayLiteral("\n<tag type=\"t\" id=\"X9\" />\r\n<tag a=\"b\" c=\"/>\r")), true,
         QStringLiteral("X9\rNo Scan\r")},
        {"xml: no end line", xmlDump("120315080000", tag("A", "A1"), false), false, error},
        {"neither form: passed on with our words, character 2 dropped", QByteArrayLiteral("FLIC\x02 by microvision"),
         true, QStringLiteral("Pellory by Korvane")},
        {"\"chk: \" first", QByteArrayLiteral("chk: 1234\r"), true, QStringLiteral("chk: 1234\r")},
    };
    for (const DumpCase &c : cases) {
        const DumpResult r = parseDump(c.dump);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.ok ? r.scanList : r.message, c.list) << c.name;
    }
}

TEST(Parsers, DumpBadInput)
{
    // Nothing at all: the list stays and the reader had nothing.
    EXPECT_FALSE(parseDump({}).ok);
    EXPECT_EQ(parseDump({}).message, QStringLiteral("No Data To Download"));
    // Ten megabytes of noise with a text-form header: no end line, refused.
    QByteArray big = textDump("120315093000", {}, false);
    big += QByteArray(10 * 1024 * 1024, 'x');
    EXPECT_FALSE(parseDump(big).ok);
    // Zero bytes and a cut stamp.
    EXPECT_FALSE(parseDump(textDump(QByteArray(12, '\0'), scan("C1", "1"))).ok);
    EXPECT_FALSE(parseDump(textDump("1203", scan("C1", "1"))).ok);
    EXPECT_EQ(handheld::hexOffset(QStringLiteral("FFFFFFFF")), -1);
    EXPECT_EQ(handheld::hexOffset(QStringLiteral("zz")), 0);
    EXPECT_TRUE(handheld::dumpEnded("abc download DONE"));
}

QByteArray reply(const QByteArray &hex) { return QByteArray::fromHex(hex); }

TEST(Parsers, TerminalReplies)
{
    // The 18-byte reply: one record "12345678".
    const QByteArray one = reply("060200000c0c") + "12345678" + reply("01020355");
    TerminalReply r = parseTerminalReply(one, true);
    EXPECT_EQ(r.state, TerminalReply::Complete);
    EXPECT_EQ(r.datalen, 18);
    EXPECT_EQ(r.codes, QStringList{QStringLiteral("12345678")});
    // Without the check byte it is still whole; without its ACK the same.
    EXPECT_EQ(parseTerminalReply(one.left(17), true).codes, r.codes);
    EXPECT_EQ(parseTerminalReply(one.mid(1), true).codes, r.codes);
    // A record cut short waits for more, and before the first second a
    // short reply may still be coming.
    EXPECT_EQ(parseTerminalReply(one.left(12), true).state, TerminalReply::NeedMore);
    EXPECT_EQ(parseTerminalReply(one.left(4), false).state, TerminalReply::NeedMore);
    EXPECT_EQ(parseTerminalReply(one.left(4), true).state, TerminalReply::NoHeader);
    EXPECT_EQ(parseTerminalReply("noise!", true).state, TerminalReply::NoHeader);
    // The high byte weighs 256: H = 1, L = 4 expects 266.
    EXPECT_EQ(parseTerminalReply(reply("0602000104") + "x", true).datalen, 266);
    // Status 100, or a length past 32767: no barcodes.
    EXPECT_EQ(parseTerminalReply(reply("0602640001") + "xx", true).state, TerminalReply::NoBarcodes);
    EXPECT_EQ(parseTerminalReply(reply("060200807a") + "xx", true).state, TerminalReply::NoBarcodes);
    // A zero byte skips the byte after it; short and blank records give no
    // line; a code keeps its blanks.
    const QByteArray mixed = reply("0602000016") + reply("00ff") + reply("04aabbcc") + reply("08") + "    " +
                             reply("010203") + reply("08") + " A1 " + reply("010203") + reply("5599");
    r = parseTerminalReply(mixed, true);
    EXPECT_EQ(r.state, TerminalReply::Complete);
    EXPECT_EQ(r.codes, QStringList{QStringLiteral(" A1 ")});
    EXPECT_EQ(r.records, 3);
}

TEST(Parsers, FramesAndTheClockCommand)
{
    EXPECT_EQ(handheld::terminalFrame(handheld::kTerminalDownload), reply("02c003c1"));
    EXPECT_EQ(handheld::terminalFrame(handheld::kTerminalClear), reply("02c403c5"));
    EXPECT_EQ(handheld::clockCommand(QDateTime(QDate(2009, 1, 2), QTime(3, 4, 5))), QByteArray("I090102030405\r"));
    EXPECT_EQ(handheld::clockCommand(QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59))),
              QByteArray("I301231235959\r"));
}

} // namespace
