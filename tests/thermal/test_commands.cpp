// The native label commands of each printer language, byte for byte, and
// record data that cannot become a command.
#include "thermalfixture.h"

#include "state/enginestate.h"

#include <functional>

using namespace ThermalPrinter;

using Commands = ThermalTest;

// Each setting becomes one command ending in CR. Density 7 is padded to two digits, ^H07, speed 3
// gives ^S3, and plain paper writes 0 in the middle field of ^Q, where the marked stock further
// down writes its gap of 3.
TEST_F(Commands, EzplHeader)
{
    set({{"make", "Korvane"}, {"density", "7"}, {"prspeed", "3"}, {"sensing", "Plain Paper"}, {"FeedLength", "18"},
         {"type", "Direct Thermal"}, {"peeler", "Ignore"}, {"cutter", "0"}});
    // The argument is width|length|a third field. With 0 in that field the header closes with ^L;
    // the later run with 1 closes with ~G.
    EXPECT_EQ(job([] { dostart("38|18|0"); }), "^H07\r^S3\r^Q18,0,18\r^W38\r^AD\r^O0\r^P1\r^L\r");
    EXPECT_EQ(graphicsmode, 0);

    set({{"sensing", "Mark"}, {"Gap", "3"}, {"peeler", "3"}, {"cutter", " 5 "}});
    // The adjustment goes out as a magnitude with its sign behind it: -2 becomes 2- and 1.5
    // becomes 1.5+. Zero, an empty text and a text without a number all give 0+, so the field is
    // filled whatever was typed.
    const std::pair<const char *, const char *> adjusts[] = {
        {"-2", "^Q18,3,2-\r"}, {"1.5", "^Q18,3,1.5+\r"}, {"0", "^Q18,3,0+\r"}, {"", "^Q18,3,0+\r"}, {"abc", "^Q18,3,0+\r"}};
    // Direct Thermal from the first set() is still in force here, hence ^AD: set() changes just
    // the names it is given.
    for (auto [adjust, media] : adjusts) {
        set("adjust", QString::fromLatin1(adjust));
        // The width 38.9 is cut to 38, not rounded to 39, and the blanks around the cutter's 5 do
        // not reach ^D5.
        EXPECT_EQ(job([] { dostart("38.9|18|1"); }),
                  QByteArray("^H07\r^S3\r") + media + "^W38\r^AD\r^O1\r^E3\r^D5\r^P1\r~G\r")
            << adjust;
    }
}

// The third field of dostart picks the part of the DPL header to write: "o" the printer setup, "p"
// the label start, an empty field both in that order, and 0 nothing.
TEST_F(Commands, DplHeaderAndQuantities)
{
    set({{"make", "datamax"}, {"density", "7"}, {"prspeed", "Ignore"}, {"type", "Ignore"}, {"DMsens", "Edge sensing"}});
    // The literals are split after \x02 where an e or c follows, because a C++ hex escape takes in
    // as many hex digits as it finds and would swallow the letter.
    EXPECT_EQ(job([] { dostart("38|18|o"); }), "\x02n\r\x02V0\r\x02" "e\r\x02" "c0000\r\x02M0500\r");
    // DPL counts in hundredths of an inch: 18 mm / 25.4 * 100 = 70.87, kept as 71.
    EXPECT_EQ(glength, 71);
    set("DMsens", "Continuous paper");
    set("type", "Direct Thermal");
    // 50 mm gives 197 hundredths, which continuous paper also writes as c0197. M0591 is three
    // times 197, whereas three times the 71 above would be 213 and M0500 went out instead.
    EXPECT_EQ(job([] { dostart("38|50|"); }),
              "\x02n\r\x02V0\r\x02" "e\r\x02" "c0197\r\x02KcMTD\r\x02M0591\r\x02L\rn\rA2\rP\rH07\r");
    // The setup part has already fixed the length, so the 1000 passed with "p" must not replace
    // it.
    EXPECT_EQ(job([] { dostart("38|1000|p"); }), "\x02L\rn\rA2\rP\rH07\r");
    EXPECT_EQ(glength, 197); // the label part leaves the length alone
    EXPECT_EQ(job([] { dostart("38|1000|0"); }), "");

    // A quantity is always four digits. 12345 is capped at 9999; keeping its last four digits, as
    // convertlength does, would print 2345 labels.
    const std::pair<const char *, const char *> quantities[] = {
        {"5", "Q0005\rE\r"}, {"12345", "Q9999\rE\r"}, {"00012", "Q0012\rE\r"}, {"", "Q0000\rE\r"}};
    for (auto [q, want] : quantities)
        EXPECT_EQ(job([q] { doprin(QString::fromLatin1(q)); }), want) << q;
}

TEST_F(Commands, ZplAndEpl2Headers)
{
    set({{"make", "Zebra"}, {"resolution", "203"}, {"prspeed", "4"}, {"type", "Direct Thermal"}, {"medadj", " -5 "}});
    // ^LL is the length in dots: 18 * 203 / 25.4 = 143.9, so 144. The media adjustment typed as "
    // -5 " loses its blanks in ^MD-5.
    EXPECT_EQ(job([] { dostart("38|18|0"); }), "^XA^CI28^MNY^MTD^PON^MD-5^LH0,0^PR4^LL144^FWN");
    set("orientation", "Rotated");
    // After a rotated label a second, empty format sends ^PON. ZPL printers keep the print
    // orientation until told otherwise, so without it later jobs would come out turned.
    EXPECT_EQ(job([] { doprin("2"); }), "^PQ2^XZ^XA^PON^XZ");

    set({{"make", "Intermec C4"}, {"sensing", "Mark"}, {"adjust", "0"}, {"Gap", "3"}, {"density", "7"},
         {"orientation", "Normal"}});
    // B24 is the gap of 3 mm in dots (23.98) and q304 the width of 38 mm (303.7), both rounded to
    // the nearest dot.
    EXPECT_EQ(job([] { dostart("38|18|0"); }), "N\nI8,0,001\nQ144,B24\nq304\nS\nD7\nZT\n");
}

// dostart, dotext and dobarcode must run in this order within one job, since the field number is
// state they share: the three text lines take H0 to H2 and the barcode goes on with B3.
TEST_F(Commands, IplFieldsNumberedFromTheHeader)
{
    set("make", "Intermec IPL");
    set("resolution", "203");
    set("sensing", "Plain Paper");
    const QByteArray bytes = job([] {
        dostart("38|18|0");
        // A carriage return in the text starts a new field, 12 dots lower each time (20, 32, 44).
        // The ";" and \x03 are dropped, as IPL ends a field's data with the first and the whole
        // message with the second.
        dotext("10|20|8||one\rtwo;\x03\rthree|0|");
        dobarcode("5|6|10|4|CODE39|Y|A;B|0|");
        doprin("3");
    });
    // Where a digit, or a letter from A to F, follows a control code, the literal is broken in two
    // so that the character does not become part of the hex escape.
    EXPECT_EQ(bytes, "\x02\x0fT0\x03\x02\x10\x03\x02\x0f" "144\x03\x02\x0f" "304\x03"
                     "\x02\x1b" "C\x03\x02\x1bP\x03\x02\x1b" "E1;F1;\x03"
                     "\x02H0;o10,20;c25;d3,one;8;\x03"
                     "\x02H1;o10,32;c25;d3,two;8;\x03"
                     "\x02H2;o10,44;c25;d3,three;8;\x03"
                     "\x02" "B3;o5,6;c0;d3,AB;i1;h80;w4;\x03"
                     "\x02R\x03\x02\x1e" "3\x17\x03");
}

TEST_F(Commands, TextLinesAndPositions)
{
    set("make", "Korvane");
    // The y given is the bottom of the text, and the command gets it less size times scaler: 100 -
    // 10 * 4.16 = 58.4.
    EXPECT_EQ(job([] { dotext("120|100|10||Hi|0|", 4.16); }), "AD,120,58.4,1,1,1,0,Hi\r");
    // 10 - 41.6 would be negative, so y stops at 0. The empty line after the final carriage return
    // is still written, 15 below the first.
    EXPECT_EQ(job([] { dotext("120|10|10||a\r|0|", 4.16); }), "AD,120,0,1,1,1,0,a\rAD,120,15,1,1,1,0,\r");

    set("make", "DataMax");
    set("resolution", "203");
    glength = 100;
    // DPL measures rows from the bottom, so the row is glength less y: 406 dots are 200 hundredths
    // of an inch, and 100 - 200 = -100. The column is 203 dots, or 0100, and both follow the font
    // A12 in four characters each.
    EXPECT_EQ(job([] { dotext("203|406|12||x|0|"); }), "1911A12-1000100x\r");

    set("make", "Zebra");
    set("defaultfont", "0");
    // A lower-case r is enough for reversed print (^FR), and size 8 is raised to 10.
    EXPECT_EQ(job([] { dotext("5|7|8|r|ab|0|"); }), "^FO5,7^A0N,10,10^FR^FH^FDab^FS");
    set("make", "Zebra ZPL");
    // This make has a ZPL bitmap family but no native one, so a label command writes nothing.
    EXPECT_EQ(job([] { dotext("5|7|8||ab|0|"); }), "");
}

// Each language shields its own special characters. ZPL turns ^, ~ and _ into hex, the underscore
// too because ^FH makes it the mark of a hex code; EPL2 puts a backslash before quotes and
// backslashes; EZPL takes the rest as it is. The control character \x01 becomes _01 in ZPL and is
// dropped in the other two.
TEST_F(Commands, RecordDataStaysInItsField)
{
    const QString data = QStringLiteral("A^XZ~JR_B\"q\\;\x01|x");
    struct Case {
        const char *make;
        QByteArray text, barcode;
    } cases[] = {
        {"Zebra", "^FO1,2^AAN,10,10^FH^FDA_5EXZ_7EJR_5FB\"q\\;_01|x^FS",
         "^BY2,2^FO1,2^BCN,80,Y,N,N,N^FH^FDA_5EXZ_7EJR_5FB\"q\\;_01|x^FS"},
        {"Intermec C4", "A1,2,0,3,1,1,,\"A^XZ~JR_B\\\"q\\\\;|x\"\n",
         "B1,2,0,1,2,4,80,B,\"A^XZ~JR_B\\\"q\\\\;|x\"\n"},
        {"Korvane", "AB,1,2,1,1,1,0,A^XZ~JR_B\"q\\;|x\r", "BQ,1,2,2,4,56,0,1,A^XZ~JR_B\"q\\;|x\r"},
    };
    set("resolution", "203");
    set("defaultfont", "A");
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        // The fields are passed as a struct because the data holds a "|", which a joined string
        // would split into two fields.
        TextFields t{"1", "2", "8", "", data, "0", "", ""};
        BarcodeFields b{"1", "2", "10", "2", "COD128", "Y", data, "0"};
        if (QByteArray(c.make) == "Korvane")
            b.type = QStringLiteral("Code 128");
        EXPECT_EQ(job([&] { dotext(t); }), c.text) << c.make;
        EXPECT_EQ(job([&] { dobarcode(b); }), c.barcode) << c.make;
    }
    // Characters past 255 go out as "?"; the EPL2 pound exchange.
    set("make", "Intermec C4");
    // The pound sign and \x9c change places, and the euro sign, beyond 255, becomes "?".
    EXPECT_EQ(job([] { dotext(TextFields{"0", "0", "6", "N", QStringLiteral("\u00a3\u009c\u20ac"), "0", "", ""}); }),
              "A0,0,0,1,1,1,N,\"\x9c\xa3?\"\n");
}

TEST_F(Commands, MakesWithoutCommands)
{
    // Some of these makes can print bitmaps, but none has a native family, so all four calls must
    // fall through.
    for (const char *make : {"C.ITOH EZ Series", "GODEX EZ Series", "Eltron", "TSC", "Zebra ZPL", ""}) {
        set("make", QString::fromLatin1(make));
        // Values no header would leave behind by chance, so that a dostart which touches the
        // shared state without writing bytes is noticed too.
        graphicsmode = 7;
        inmecfld = 4;
        EXPECT_EQ(job([] {
                      dostart("38|18|0");
                      dotext("1|2|10||x|0|");
                      dobarcode("1|2|10|4|CODE39|Y|x|0|");
                      doprin("1");
                  }),
                  "")
            << make;
        EXPECT_EQ(graphicsmode, 7);
        EXPECT_EQ(inmecfld, 4);
    }
}

TEST_F(Commands, SettingsTypedAnyHow)
{
    const char *controls[] = {"type",   "prspeed", "density",     "sensing", "Gap",    "resolution", "cutter",
                              "peeler", "adjust",  "orientation", "medadj",  "DMsens", "defaultfont", "FeedLength"};
    for (const char *make : {"Korvane", "DataMax", "Intermec C4", "Intermec IPL", "Zebra"}) {
        // The texts cover empty, no number, negative, fraction, beyond 64 bits, and the word the
        // settings use for "leave alone". Each goes into all the controls and nearly all the
        // record fields at once.
        for (const char *typed : {"", "abc", "-5", "2.5", "99999999999999999999", "Ignore"}) {
            set("make", QString::fromLatin1(make));
            for (const char *c : controls)
                set(c, QString::fromLatin1(typed));
            const QString t = QString::fromLatin1(typed);
            const QByteArray bytes = job([&] {
                dostart(t + QLatin1Char('|') + t + QLatin1Char('|') + t);
                dotext(TextFields{t, t, t, t, QStringLiteral("x\ry"), t, t, t});
                dobarcode(BarcodeFields{t, t, t, t, t, t, QStringLiteral("1"), t});
                doprin(t);
            });
            // Only the presence of output is checked, not its bytes: bad settings may alter a
            // command but must not silence the whole label or show the user a message.
            EXPECT_FALSE(bytes.isEmpty()) << make << " " << typed;
        }
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// The label walk's typed commands write what the "|"-joined fields of the
// same values write, in every language; the symbology value names the
// printers' own symbologies whichever alias the layout uses, and a "|" in the
// text or data stays in its field.
TEST_F(Commands, TypedCommandsWriteTheirFields)
{
    set({{"resolution", "203"}, {"defaultfont", "0"}, {"sensing", "Plain Paper"}});
    // The data as the fields carry it: ITF with the check digit the picture
    // adds, EAN filled with zeros to the digits before its check digit.
    struct Barcode {
        // type is what the layout names, command what the joined fields name; humans and readable
        // are the same flag in their two spellings, and sent is the data after preparation. For
        // 1234567 the check digit is 0, because the weighted sum 21+6+15+4+9+2+3 is 60.
        const char *type, *command, *humans, *readable, *data, *sent;
    } barcodes[] = {
        {"code 128", "COD128", "1", "Y", "ABC", "ABC"},        {"GS1 14", "ITF_14", "0", "0", "1234-567", "12345670"},
        {"JAN 13", "EAN_13", "1", "Y", "400638", "400638000000"}, {"GS1 128", "GS1 128", "", "", "ABC", "ABC"},
        {"Codeblock Z", "Codeblock Z", "1", "Y", "ABC", "ABC"},  {"ITF No Check Digit", "ITF_14", "1", "Y", "1234 56", "123456"},
    };
    // IPL numbers its fields from the label's header on: each job starts over.
    const auto fresh = [this](const std::function<void()> &f) {
        return job([&] {
            // Without this the second of two compared jobs would go on counting, and its IPL field
            // numbers would differ from the first job's.
            inmecfld = -1;
            f();
        });
    };
    for (const char *make : {"Korvane", "DataMax", "Intermec C4", "Intermec IPL", "Zebra"}) {
        set("make", QString::fromLatin1(make));
        // DPL rows are reckoned from glength, so both jobs of a pair need the same known value.
        glength = 100;
        EXPECT_EQ(fresh([] { dotext(labelcommands::Text{.x = 12, .y = 30, .size = 10, .text = QStringLiteral("Hello"), .scaler = 4.16}); }),
                  fresh([] { dotext(QStringLiteral("12|30|10||Hello|0|"), 4.16); }))
            << make;
        // Covers the optional fields: reverse stands for R, rotation for the sixth field and
        // spacing for the eighth, with the seventh left empty.
        EXPECT_EQ(fresh([] { dotext(labelcommands::Text{.x = 1, .y = 2, .size = 12, .reverse = true, .text = "x", .rotation = 90, .spacing = 3, .scaler = 4.16}); }),
                  fresh([] { dotext(QStringLiteral("1|2|12|R|x|90||3"), 4.16); }))
            << make;
        for (const Barcode &b : barcodes) {
            const labelcommands::Barcode typed{.x = 12, .y = 30, .height = 12.5, .narrow = 2, .type = b.type,
                                               .symbology = barcodes::symbology(b.type), .humans = b.humans,
                                               .data = QString::fromLatin1(b.data)};
            const QString joined = QStringLiteral("12|30|12.5|2|%1|%2|%3|0|").arg(b.command, b.readable, QString::fromLatin1(b.sent));
            EXPECT_EQ(fresh([&] { dolayoutbarcode(typed); }), fresh([&] { dobarcode(joined); })) << make << " " << b.type;
        }
    }
    // A "|" and characters beyond ASCII stay in their fields.
    set("make", "Zebra");
    // ZPL gets the é as its two UTF-8 bytes in hex, matching the ^CI28 of its header; EZPL below
    // gets the single Latin-1 byte \xe9.
    EXPECT_EQ(job([] { dotext(labelcommands::Text{.x = 5, .y = 7, .size = 12, .text = QStringLiteral("a|b\u00e9"), .scaler = 4.16}); }),
              "^FO5,7^A0N,12,10^FH^FDa|b_C3_A9^FS");
    EXPECT_EQ(job([] {
                  dolayoutbarcode(labelcommands::Barcode{.x = 5, .y = 7, .height = 10, .narrow = 2, .type = "Code 128",
                                                         .symbology = barcodes::symbology("Code 128"), .humans = "1",
                                                         .data = QStringLiteral("A|B")});
              }),
              "^BY2,2^FO5,7^BCN,80,Y,N,N,N^FH^FDA|B^FS");
    set("make", "Korvane");
    EXPECT_EQ(job([] { dotext(labelcommands::Text{.x = 120, .y = 100, .size = 10, .text = QStringLiteral("a|b\u00e9"), .scaler = 4.16}); }),
              "AD,120,58.4,1,1,1,0,a|b\xe9\r");
}
