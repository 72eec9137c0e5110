// The bitmap output: each family's worked job byte for byte, the make
// dispatch, the darkness tests, the copy count, and labels that fail or are
// refused (taken back whole, one message).
#include "bitmapfixture.h"

#include "state/enginestate.h"

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace ThermalPrinter;

namespace {

const QByteArray kLfNul("\n\0", 2);

} // namespace

using Bitmap = BitmapTest;

TEST_F(Bitmap, TsplWorkedCase)
{
    const QByteArray expected = "SIZE 38.00 mm, 18.00 mm\r\nGAP 3 mm, 0 mm\r\nSPEED 3\r\nDENSITY 7\r\nSET TEAR ON\r\n"
                                "DIRECTION 0,0\r\nSET CUTTER OFF\rCLS\r\nBITMAP 0,0,38,144,1," +
                                ff(5472) + "\r\nPRINT 1,1\r\n";
    EXPECT_EQ(pictureSize(), QSize(304, 144));
    EXPECT_EQ(label(blank(pictureSize())), expected);
    // The log setting has no say over this family.
    set({{"logit", "Log ('Printlog')"}, {"width1", "50.5"}, {"FeedLength", "0.5"}, {"peeler", "Peeler On"},
         {"cutter", " 5 "}, {"sensing", "Mark"}});
    const QByteArray j = label(blank({8, 1}));
    EXPECT_TRUE(j.startsWith("SIZE 50.50 mm, .50 mm\r\nBLINE 0.5 mm,3 mm\r\n")) << j.toStdString();
    EXPECT_TRUE(j.contains("DIRECTION 0,0\r\nSET PEEL ON\r\nSET PEEL OFF\r\nSET CUTTER 5\r\nCLS\r\n"));
    EXPECT_FALSE(j.contains("SET TEAR ON"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(Bitmap, Epl2WorkedCase)
{
    set("make", "Zebra EPL");
    const QByteArray expected = "I8,0,001\r\nJF\r\nWN\r\nQ144,024\r\nq304\r\nD7\r\nS3\r\nO\r\nZT\r\nN\r\nGW10,0,38,56," + ff(2128) +
                                "\r\nGW10,56,38,56," + ff(2128) + "\r\nGW10,112,38,32," + ff(1216) + "\r\nP1\r\n";
    EXPECT_EQ(label(blank(pictureSize())), expected);
    set("make", "Argox PPLB");
    const QByteArray argox = label(blank({304, 57}));
    EXPECT_TRUE(argox.contains("\r\nQ144,24\r\nq304\r\nD7\r\nS\r\n")) << argox.left(80).toStdString();
    EXPECT_TRUE(argox.contains("GW10,0,38,56,") && argox.contains("\r\nGW10,56,38,1,"));
    set("sensing", "Mark");
    set("adjust", "-2.7");
    EXPECT_TRUE(label(blank({8, 1})).contains("\r\nQ144,B24-2\r\n"));
}

TEST_F(Bitmap, ZplWorkedCase)
{
    set("make", "Zebra ZPL");
    set("printersettings", "Yes");
    const QByteArray tail = "\r\n^XA\r\n^FO4,6\r\n^XGR:GFX1.GRF,1,1\r\n^FS\r\n^PQ1\r\n^XZ\r\n^XA\r\n^IDR:GFX1.GRF^FS\r\n^XZ\r\n";
    EXPECT_EQ(label(blank(pictureSize())), "^XA\r\n^JMA\r\n^MCY\r\n^PMN\r\n^PW304\r\n^JZY\r\n^LH0,0\r\n^LRN\r\n^XZ\r\n"
                                           "~DGR:GFX1.GRF,5472,38,," +
                                               QByteArray(143, ':') + tail);
    set({{"printersettings", "No"}, {"sensing", "Plain Paper"}, {"barbell", "3"}, {"type", "Direct Thermal"},
         {"prspeed", "12"}, {"reverse", "50 percent after print"}, {"cutter", "2"}});
    const QByteArray own = label(blank(pictureSize()));
    EXPECT_TRUE(own.startsWith("^XA\r\n^MTD\r^PR12,12,12\r\n^SZ2\r\n~SD07\r\n^JMA\r\n^MCY\r\n^PMN\r\n^PW304\r\n^LL144\r\n"
                               "^MNN\r\n~TA024\r\n~JS50\r\n^MMC\r\n^JZY\r\n"))
        << own.left(160).toStdString();
    EXPECT_TRUE(own.contains("^PQ1,2,1,Y\r\n"));
    set("resolution", "300");
    set("barbell", "20");
    EXPECT_TRUE(label(blank({8, 1})).contains("\r\n~TA120\r\n"));
}

TEST_F(Bitmap, ZplRowsAndRuns)
{
    struct Case {
        QByteArray digits, out;
    } cases[] = {
        {"0000", ","},   {"FFFF", "!"},   {"0008", "I08"}, {"00FF", "H0!"}, {"A0A0", "A0A0"},
        {"F0", "F0"},    {"0F", "0F"},    {"000F", "I0F"}, {"FFF0", "IF0"},
        {QByteArray(21, 'A'), "gGA"},     {QByteArray(320, '7'), "v7"},
        {QByteArray(800, 'A') + "B", "zygAB"},
        {QByteArray(800, '0') + "B", "zyg0B"}, // a run of 0 in mid-row takes a count
        {QByteArray(4219, 'C'), zplCount(4219) + "C"},
        {QByteArray(4220, 'C'), zplCount(4219) + "CC"},
        {QByteArray(4221, 'C'), zplCount(4219) + "CHC"},
        {QByteArray(9000, '0'), ","},
    };
    for (const Case &c : cases) {
        QByteArray out;
        zplCompressRow(c.digits.constData(), int(c.digits.size()), out);
        EXPECT_EQ(out, c.out) << c.digits.left(12).toStdString() << " x" << c.digits.size();
    }
    EXPECT_EQ(zplCount(4219), "zyxwvutsrqponmlkjihgY");
}

TEST_F(Bitmap, ZebraencodeRowsAndDarkness)
{
    // Row 0: red, blue, green, grey 130, grey 129, a byte of value 10 …
    QImage pic = blank({16, 3});
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    pic.setPixel(1, 0, qRgb(0, 0, 255));
    pic.setPixel(2, 0, qRgb(0, 255, 0));
    pic.setPixel(3, 0, qRgb(130, 130, 130));
    pic.setPixel(4, 0, qRgb(129, 129, 129));
    pic.setPixel(12, 0, qRgb(0, 0, 0));
    pic.setPixel(14, 0, qRgb(0, 0, 0));
    // … then two rows equal to it.
    for (int x = 0; x < 16; ++x)
        pic.setPixel(x, 1, pic.pixel(x, 0)), pic.setPixel(x, 2, pic.pixel(x, 0));
    lastscanline.clear();
    EXPECT_EQ(zebraencode(pic, 0, 16, pic), "C80A::");
    EXPECT_EQ(lastscanline, "C80A");
    // The caller's row width of 8 dots reads the first byte only.
    lastscanline.clear();
    EXPECT_EQ(zebraencode(pic, 0, 8, pic), "C8::");
    // Pictures of every row length from 1 to 70 bytes, rows of random dots
    // repeated at random: the same at the widest vectors and at 256 bits
    // (the runs written 64 at a time, and one by one), the last row's
    // digits those of its bytes.
    QRandomGenerator rng(57);
    for (int bytes = 1; bytes <= 70; ++bytes) {
        QImage rows = blank({8 * bytes, 6});
        for (int y = 0; y < rows.height(); ++y)
            for (int x = 0; x < rows.width(); ++x)
                if (y > 0 && rng.bounded(3) == 0)
                    rows.setPixel(x, y, rows.pixel(x, y - 1));
                else if (rng.bounded(2))
                    rows.setPixel(x, y, qRgb(0, 0, 0));
        QByteArray wide;
        for (const int widest : {512, 256}) {
            widestVectors() = widest;
            lastscanline.clear();
            const QByteArray out = zebraencodeBytes(rows, 8 * bytes, rows);
            if (widest == 512)
                wide = out;
            else
                EXPECT_EQ(wide, out) << bytes << " bytes";
        }
        const QByteArray lastRow = LabelBitmap(rows, Darkness::Luminance).row(rows.height() - 1).toHex().toUpper();
        EXPECT_EQ(lastscanline.toLatin1(), lastRow) << bytes << " bytes";
    }
    widestVectors() = 512;
}

TEST_F(Bitmap, DplWorkedCase)
{
    set({{"make", "Datamax"}, {"sensing", "Plain Paper"}, {"FeedLength", "50.8"}, {"prspeed", "4"}});
    QByteArray j = label(blank({304, 144}));
    EXPECT_TRUE(j.startsWith("\x02n\r\x02M9999\r\x02O0220\r\x02V0\r\x02SG\r\x01" "D\r\x02" "c0200\r\x02ICPgfx1\r"))
        << j.left(60).toStdString();
    const int at = int(j.indexOf("ICPgfx1\r")) + 8;
    const QByteArray header = j.mid(at, 128);
    EXPECT_EQ(header.left(16), QByteArray("\x0a\x05\x01\x01\0\0\0\0\x3e\x01\x8e\0\xcb\0\xcb\0", 16));
    EXPECT_EQ(header.mid(16, 48), QByteArray(3, char(255)) + QByteArray(45, '\0'));
    EXPECT_EQ(header.mid(64, 10), QByteArray("\0\x01\x28\0\x01\0\0\0\0\0", 10));
    EXPECT_EQ(header.mid(74), QByteArray(54, '\0'));
    // 144 white rows of 40 bytes: C0+40 FF each.
    EXPECT_EQ(j.mid(at + 128, 144 * 2), QByteArray("\xe8\xff").repeated(144));
    EXPECT_TRUE(j.endsWith("\r\x02L\rH07\rD11\rPG\rpE\rSG\rA2\r1Y1100000000000gfx1\rQ0001\rE\r\x02xCGgfx1\r\x02zC\r"))
        << j.right(80).toStdString();
    set("make", "argox ppla");
    set("cutter", "2");
    int repeats = 12345;
    j = label(blank({304, 144}), repeats);
    EXPECT_TRUE(j.startsWith("\x02n\r\x02M9999\r\x02O0220\r\x02V1\r\x02" "f295\r\x02SG\r\x01" "D\r"));
    EXPECT_TRUE(j.endsWith("\r\x02L\rH07\rD11\rP\rpE\rS\r:0002\rA2\r1Y1100000010000gfx1\rQ9999\rE\r\x02xCGgfx1\r\x02zC\r"))
        << j.right(80).toStdString();
}

TEST_F(Bitmap, PcxRowsAsTheByteLoopWritesThem)
{
    // The run-length form one byte at a time: a run of up to 63 equal bytes
    // as C0 + its length and the byte, a single byte below C0 as itself.
    auto byteLoop = [](const QByteArray &row) {
        QByteArray out;
        for (qsizetype i = 0; i < row.size();) {
            const uchar v = uchar(row[i]);
            qsizetype run = 1;
            while (run < 63 && i + run < row.size() && uchar(row[i + run]) == v)
                ++run;
            if (run > 1 || v >= 0xC0)
                out += char(0xC0 | run);
            out += char(v);
            i += run;
        }
        return out;
    };
    // Rows of short and long runs and single bytes, below and from C0, so
    // that runs and stretches of single bytes begin and end at every place
    // of the 16- and 64-byte blocks the encoder reads.
    // Each at both run writers: 64 bytes at once, and run by run.
    for (const int widest : {512, 256}) {
        widestVectors() = widest;
        QRandomGenerator rng(21);
        const uchar values[] = {0x00, 0xFF, 0xC0, 0xBF, 0xC1, 0x7E};
        for (int r = 0; r < 4000; ++r) {
            const int n = 1 + int(rng.bounded(300));
            QByteArray row;
            while (row.size() < n) {
                const bool single = rng.bounded(2);
                const uchar v = rng.bounded(3) ? values[rng.bounded(6)] : uchar(rng.bounded(256));
                row += QByteArray(single ? 1 : 1 + int(rng.bounded(rng.bounded(2) ? 4 : 140)), char(v));
            }
            row.truncate(n);
            ASSERT_EQ(PCXEncode(row, n).toHex(), byteLoop(row).toHex()) << row.toHex().toStdString() << " in " << widest;
        }
    }
    widestVectors() = 512;
}

TEST_F(Bitmap, ZplRowsAsTheDigitLoopWritesThem)
{
    // Compressed hex one run at a time: a single digit as itself, a run of
    // 0 or F to the row's end as "," or "!", any other run as its count
    // letters and the digit, in chunks of at most 4,219.
    auto digitLoop = [](const QByteArray &d) {
        QByteArray out;
        for (qsizetype i = 0; i < d.size();) {
            const char c = d[i];
            qsizetype run = 1;
            while (i + run < d.size() && d[i + run] == c)
                ++run;
            if (run == 1) {
                out += c;
            } else if (i + run == d.size() && (c == '0' || c == 'F')) {
                out += c == '0' ? ',' : '!';
            } else {
                for (qsizetype left = run; left > 0;) {
                    const int chunk = int(std::min<qsizetype>(left, kLongestZplRun));
                    left -= chunk;
                    if (chunk > 1)
                        out += zplCount(chunk);
                    out += c;
                }
            }
            i += run;
        }
        return out;
    };
    // Rows of single digits, short runs, runs about the one-letter limit of
    // 19 and long ones, ending in every way, at both run writers.
    for (const int widest : {512, 256}) {
        widestVectors() = widest;
        QRandomGenerator rng(33);
        const char digits[] = "0F7A";
        for (int r = 0; r < 4000; ++r) {
            const int n = 1 + int(rng.bounded(r % 50 == 0 ? 9000 : 400));
            QByteArray row;
            while (row.size() < n) {
                const int kind = int(rng.bounded(4));
                const int run = kind == 0 ? 1 : kind == 1 ? 1 + int(rng.bounded(4)) : kind == 2 ? 15 + int(rng.bounded(10))
                                                                                          : 1 + int(rng.bounded(150));
                row += QByteArray(run, rng.bounded(3) ? digits[rng.bounded(4)] : "0123456789ABCDEF"[rng.bounded(16)]);
            }
            row.truncate(n);
            QByteArray out;
            zplCompressRow(row.constData(), int(row.size()), out);
            ASSERT_EQ(out, digitLoop(row)) << row.toStdString() << " in " << widest;
        }
    }
    widestVectors() = 512;
}

TEST_F(Bitmap, TecWorkedCase)
{
    set("make", "TEC");
    set("prspeed", "4");
    set("peeler", "Tear Bar");
    QByteArray j = label(blank({304, 144}));
    const QByteArray head = "\x1b" "D0210,0380,0180" + kLfNul + "\x1b" "AX;+000,+000,+00" + kLfNul + "\x1b" "AY;+07,0" + kLfNul +
                            "\x1b" "C" + kLfNul + "\x1b" "SG;0000,0000,0304,0144,6,";
    EXPECT_TRUE(j.startsWith(head)) << j.left(80).toStdString();
    const QByteArray header = j.mid(head.size(), 128);
    EXPECT_EQ(header.mid(8, 8), QByteArray("\x30\x01\x90\0\xcb\0\xcb\0", 8));
    EXPECT_EQ(header.mid(66, 2), QByteArray("\x26\0", 2));
    // Rows of 38 bytes, as the header says (not the 40 of the padded width).
    EXPECT_EQ(j.mid(head.size() + 128, 288), QByteArray("\xe6\xff").repeated(144));
    EXPECT_TRUE(j.endsWith(kLfNul + "\x1b" "XS;I,0001,0002C4100" + kLfNul)) << j.right(40).toStdString();
    set({{"resolution", "300"}, {"cutter", "5"}, {"peeler", "Peeler On"}, {"prspeed", "10"}});
    j = label(blank({456, 216}));
    EXPECT_TRUE(j.contains("SG;0000,0000,0456,0213,6,"));
    EXPECT_TRUE(j.endsWith("\x1b" "XS;I,0001,0052DA100" + kLfNul + "\x1b" "IB" + kLfNul)) << j.right(40).toStdString();
}

TEST_F(Bitmap, IntermecWorkedCase)
{
    set("make", "Intermec DP");
    set("prspeed", "4");
    QByteArray j = label(blank({304, 144}));
    EXPECT_TRUE(j.startsWith("'Vozazev:2.1:DP\r\nINPUT OFF\r\nVERBOFF\r\nINPUT ON\r\nSYSVAR(48) = 0\r\nERROR 15,\"FONT NOT FOUND\"\r\n"));
    EXPECT_TRUE(j.contains("SYSVAR(35)=0\r\nOPEN\"tmp:setup.sys\"FOR OUTPUT AS #1\r\n"
                           "PRINT #1,\"Printing,Media,Print Area,Media Margin (X),0\"\r\n"
                           "PRINT#1,\"MEDIA,PAPER TYPE,TRANSFER\"\r\n"));
    EXPECT_TRUE(j.contains("PRINT#1,\"Printing,Media,Print Area,Media Width,304\"\r\n"
                           "PRINT#1,\"Printing,Media,Print Area,Media Length,144\"\r\n"
                           "PRINT#1,\"Printing,Print Quality,Darkness,7\"\r\n"
                           "PRINT#1,\"Printing,Print Quality,Contrast,+0%\"\r\n"
                           "PRINT#1,\"Printing,Print Quality,Print Speed,100\"\r\n"));
    EXPECT_TRUE(j.contains("LTS& ON\r\nCUT OFF\r\nCLL\r\nOPTIMISE \"BATCH\" ON\r\nKILL \"PCXTMP.PCX\"\r\n"
                           "IMAGE LOAD\"PCXTMP.PCX\",416,\"\"\r\n"));
    const int at = int(j.indexOf(",\"\"\r\n")) + 5;
    EXPECT_EQ(j.mid(at + 8, 8), QByteArray("\x30\x01\x90\0\xcb\0\xcb\0", 8));
    EXPECT_EQ(j.mid(at + 66, 2), QByteArray("\x26\0", 2));
    EXPECT_EQ(j.mid(at + 128), QByteArray("\xe6\xff").repeated(144) +
                                   "\r\nPRPOS 0,0\r\nDIR 1\r\nALIGN 1\r\nPRIMAGE \"PCXTMP.PCX\"\r\nPRINTFEED\r\n"
                                   "PRINT KEY OFF\r\nREMOVE IMAGE \"PCXTMP.PCX\"\r\n");
    set({{"resolution", "300"}, {"type", "Ignore"}, {"peeler", "Peeler On"}, {"cutter", "100"}, {"copies", "3"}});
    j = label(blank({456, 216}));
    EXPECT_TRUE(j.contains("Media Width,449\"\r\n") && j.contains("Media Length,213\"\r\n"));
    EXPECT_TRUE(j.contains("Media Margin (X),0\"\r\nPRINT#1,\"Printing,Print Quality,Media Sensitivity,Medium\"\r\n"));
    EXPECT_TRUE(j.contains("LTS& OFF\r\nCUT 294 ON\r\n") && j.contains("PRINTFEED 3\r\n"));
    const int at3 = int(j.indexOf(",\"\"\r\n")) + 5;
    EXPECT_EQ(j.mid(at3 + 8, 8), QByteArray("\xc8\x01\xd8\0\x2c\x01\x2c\x01", 8));
    EXPECT_EQ(j.mid(at3 + 66, 2), QByteArray("\x39\0", 2));
}

TEST_F(Bitmap, DymoWorkedCase)
{
    set("make", "DYMO");
    set("resolution", "300");
    QImage pic = blank({304, 400});
    for (int x = 80; x < 104; ++x) // bytes 10 to 12 of row 0
        pic.setPixel(x, 0, qRgb(0, 0, 0));
    pic.setPixel(0, 301, qRgb(0, 0, 0)); // 300 blank rows later, the first and
    pic.setPixel(303, 301, qRgb(0, 0, 0)); // the last byte
    const QByteArray j = label(pic);
    const QByteArray pre = QByteArray(201, 27) + QByteArray("\x1bQ\0\0\x1b" "B\0\x1bhi\0\x1b" "ed\0", 15);
    const QByteArray len("\x1bL\xd5\0", 4); // 213 dots
    const QByteArray row301 = "\x1b" "B" + QByteArray(1, 0) + "\x1b" "D" + QByteArray(1, 38) + "\x16" +
                              QByteArray(1, char(0x80)) + QByteArray(36, 0) + QByteArray(1, 1);
    EXPECT_EQ(j, pre + len + "\x1b" "B\x0a\x1b" "D\x03\x16\xff\xff\xff" + "\x1b" "f\x01\xff\x1b" "f\x01\x2d" + row301 +
                     "\x1bG\x1bG");
    set("density", "21");
    set("sensing", "Mark");
    EXPECT_EQ(label(blank({304, 10})), QByteArray(201, 27) + QByteArray("\x1bQ\0\0\x1b" "B\0\x1bhi\0\x1b" "e\0", 14) +
                                           "\x1bG\x1bG");
}

TEST_F(Bitmap, BmpWorkedCase)
{
    set("make", "Brady BMP");
    QImage pic = blank({304, 2});
    for (int x : {10, 11, 12, 13, 14, 16, 17})
        pic.setPixel(x, 0, qRgb(0, 0, 130)); // blue 130 prints here
    pic.setPixel(20, 1, qRgb(0, 0, 131)); // 131 does not
    EXPECT_EQ(label(pic), QByteArray("\x1bX\0", 3) + QByteArray("\x1bh\x04\0\x09\x84\0\x81", 8) +
                              QByteArray("\x1bZ\x01\0", 4) + "\x1b" "E\x1b" "D");
    // Runs of 127, 128 and 300 dots.
    struct Case {
        int white, dark;
        QByteArray runs;
    } cases[] = {
        {127, 127, "\x7e\xfe"}, {128, 0, ""}, {128, 1, QByteArray("\x7f\0\x80", 3)}, {300, 300, "\x7f\x7f\x2d\x7f\x7f\xad"},
        {0, 3, "\x82"},
        // Dark to the row's last dot, at the end of a 64-dot word.
        {600, 40, "\x7f\x7f\x7f\x7f\x5b\xa7"}, {0, 640, "\x7f\x7f\x7f\x7f\x7f\x84"},
    };
    set("sensing", "Plain Paper");
    for (const Case &c : cases) {
        QImage row = blank({640, 1});
        for (int x = c.white; x < c.white + c.dark; ++x)
            row.setPixel(x, 0, qRgb(0, 0, 0));
        const QByteArray cmd = c.runs.isEmpty() ? QByteArray("\x1bZ\x01\0", 4)
                                                : QByteArray("\x1bh", 2) + char(c.runs.size()) + '\0' + c.runs;
        EXPECT_EQ(label(row), QByteArray("\x1bX\0\x1bM\0\0", 7) + cmd + "\x1b" "E\x1b" "D") << c.white << " " << c.dark;
    }
}

TEST_F(Bitmap, BmpRowsAsTheDotLoopWritesThem)
{
    // Each row's runs one dot at a time: white runs as their length - 1,
    // dark ones as their length + 127, 127 for each 127 dots of a longer
    // run, an empty first white run and the white to the row's end left
    // out, a row of no runs as a one-row skip.
    auto dotLoop = [](const QImage &pic) {
        QByteArray out("\x1bX\0\x1bM\0\0", 7);
        for (int y = 0; y < pic.height(); ++y) {
            QByteArray runs;
            bool dark = false;
            for (int x = 0; x < pic.width();) {
                int run = 0;
                while (x + run < pic.width() && (qBlue(pic.pixel(x + run, y)) <= kThreshold) == dark)
                    ++run;
                if (x + run == pic.width() && !dark)
                    break;
                x += run;
                if (run > 0) {
                    for (; run > 127; run -= 127)
                        runs += char(127);
                    runs += char(run + (dark ? 127 : -1));
                }
                dark = !dark;
            }
            out += runs.isEmpty() ? QByteArray("\x1bZ\x01\0", 4) : QByteArray("\x1bh", 2) + char(runs.size()) + '\0' + runs;
        }
        return out + "\x1b" "E\x1b" "D";
    };
    // Rows of single dots, short and long runs (some over 127), starting
    // and ending either way, in widths about the 64-dot words, at both run
    // writers. Each row keeps to the 255 run bytes a row command can say.
    set({{"make", "Brady BMP"}, {"sensing", "Plain Paper"}});
    QRandomGenerator rng(45);
    for (const int w : {1, 63, 64, 65, 200, 640, 812}) {
        QImage pic = blank({w, 60});
        for (int y = 0; y < pic.height(); ++y) {
            bool dark = rng.bounded(2);
            int runs = 0;
            for (int x = 0; x < w && runs < 120; ++runs, dark = !dark) {
                const int kind = int(rng.bounded(3));
                const int run = kind == 0 ? 1 : kind == 1 ? 1 + int(rng.bounded(5)) : 1 + int(rng.bounded(300));
                for (int i = 0; i < run && x < w; ++i, ++x)
                    if (dark)
                        pic.setPixel(x, y, qRgb(255, 255, int(rng.bounded(131))));
            }
        }
        for (const int widest : {512, 256}) {
            widestVectors() = widest;
            EXPECT_EQ(label(pic).toHex(), dotLoop(pic).toHex()) << w << " dots in " << widest;
        }
    }
    widestVectors() = 512;
}

TEST_F(Bitmap, EzplWorkedCase)
{
    set("make", "GODEX EZ Series");
    QImage pic = blank({304, 144});
    for (int x = 0; x < 304; ++x)
        pic.setPixel(x, 143, qRgb(255, 255, 0)); // yellow prints under the blue test
    QByteArray rows;
    for (int y = 0; y < 143; ++y)
        rows += "G" + QByteArray(1, 38) + QByteArray(38, 0) + "\r";
    rows += "G" + QByteArray(1, 38) + ff(38) + "\r";
    EXPECT_EQ(label(pic), "^Q18,3\r^H07\r^S3\r^W38\r^O0\r^R20\r^AT\r^P1\r^L\r~G\r" + rows + "E\r");
    set({{"peeler", "Peeler On"}, {"cutter", "2"}, {"sensing", "Mark"}, {"adjust", "-2"}, {"density", "115"}});
    const QByteArray j = label(blank({8, 1}));
    EXPECT_TRUE(j.startsWith("^Q18,3,2-\r^H15\r^S3\r^W38\r^O1\r^E1\r^D2\r^R20\r")) << j.toStdString();
}

TEST_F(Bitmap, DarknessTests)
{
    // Yellow prints under the blue test only, pure blue under luminance only;
    // blue 129 prints, 130 not (BMP: 130 prints).
    const QRgb yellow = qRgb(255, 255, 0), blue = qRgb(0, 0, 255);
    EXPECT_TRUE(isDark(Darkness::Blue, yellow));
    EXPECT_FALSE(isDark(Darkness::Luminance, yellow));
    EXPECT_EQ(luminance(yellow), 225);
    EXPECT_FALSE(isDark(Darkness::Blue, blue));
    EXPECT_TRUE(isDark(Darkness::Luminance, blue));
    EXPECT_EQ(luminance(blue), 29);
    EXPECT_TRUE(isDark(Darkness::Blue, qRgb(255, 255, 129)));
    EXPECT_FALSE(isDark(Darkness::Blue, qRgb(255, 255, 130)));
    EXPECT_TRUE(isDark(Darkness::BlueUpTo, qRgb(255, 255, 130)));
    EXPECT_FALSE(isDark(Darkness::BlueUpTo, qRgb(255, 255, 131)));
    EXPECT_FALSE(isDark(Darkness::Luminance, qRgb(130, 130, 130)));
    EXPECT_TRUE(isDark(Darkness::Luminance, qRgb(129, 129, 129)));

    // The same through the jobs: a strip of yellow, blue, grey 130 and blue 129.
    QImage pic = blank({32, 1});
    for (int x = 0; x < 8; ++x) {
        pic.setPixel(x, 0, yellow);
        pic.setPixel(8 + x, 0, blue);
        pic.setPixel(16 + x, 0, qRgb(130, 130, 130));
        pic.setPixel(24 + x, 0, qRgb(255, 255, 129));
    }
    const LabelBitmap byBlue(pic, Darkness::Blue), byLum(pic, Darkness::Luminance);
    EXPECT_EQ(byBlue.row(0), QByteArray("\xff\0\0\xff", 4));
    EXPECT_EQ(byLum.row(0), QByteArray("\0\xff\0\0", 4));
    EXPECT_EQ(byBlue.row(0, true), QByteArray("\0\xff\xff\0", 4));
}

TEST_F(Bitmap, LuminanceShortcutOnEveryColour)
{
    // The integer form decides as the double form on all 2^24 colours.
    int differ = 0;
    for (unsigned c = 0; c < (1u << 24); ++c)
        differ += luminanceDark(c) != (luminance(c) < kThreshold);
    EXPECT_EQ(differ, 0);
    // And the packed rows of a picture of every colour agree with it.
    QImage all(4096, 4096, QImage::Format_RGB32);
    for (int y = 0; y < 4096; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(all.scanLine(y));
        for (int x = 0; x < 4096; ++x)
            line[x] = 0xFF000000u | unsigned(y * 4096 + x);
    }
    // Every test, 64, 32 and 16 dots at a time (the 512-, 256- and 128-bit
    // loops, as far as the processor has them) and in the tail of a width
    // that is not a multiple of 16 or 8.
    const QImage odd = all.copy(0, 0, 4083, 64);
    for (const int widest : {512, 256, 128})
    for (const Darkness test : {Darkness::Luminance, Darkness::Blue, Darkness::BlueUpTo}) {
        widestVectors() = widest;
        for (const QImage *pic : {static_cast<const QImage *>(&all), &odd}) {
            const LabelBitmap bits(*pic, test);
            QByteArray row;
            int wrong = 0;
            for (int y = 0; y < pic->height(); ++y) {
                row = bits.row(y);
                const QRgb *line = reinterpret_cast<const QRgb *>(pic->constScanLine(y));
                for (int x = 0; x < bits.rowBytes() * 8; ++x) {
                    const bool dark = x < pic->width() && (test == Darkness::Luminance ? luminance(line[x]) < kThreshold
                                                                                         : isDark(test, line[x]));
                    wrong += bool(uchar(row[x / 8]) & (0x80 >> (x % 8))) != dark;
                }
                // Dark dots as 0 bits: the same row complemented, the dots
                // past the width included.
                const QByteArray flipped = bits.row(y, true);
                for (int k = 0; k < bits.rowBytes(); ++k)
                    wrong += uchar(flipped[k]) != uchar(~row[k]);
                // Leftmost dot lowest: each byte's bits in reverse.
                QByteArray low(bits.rowBytes(), Qt::Uninitialized);
                bits.packRowsLeftmostLow(y, 1, reinterpret_cast<uchar *>(low.data()), 0);
                for (int k = 0; k < bits.rowBytes(); ++k) {
                    uchar reversed = 0;
                    for (int j = 0; j < 8; ++j)
                        reversed |= uchar(((uchar(row[k]) >> j) & 1) << (7 - j));
                    wrong += uchar(low[k]) != reversed;
                }
            }
            EXPECT_EQ(wrong, 0) << int(test) << " " << pic->width() << " in " << widest << " bits";
        }
    }
    widestVectors() = 512;
}

TEST_F(Bitmap, OneDotOnWhitePaper)
{
    // White paper skips the arithmetic sixteen or thirty-two dots at a time:
    // one dot at the threshold's edge, anywhere in a group, still counts.
    for (const int widest : {512, 256, 128})
    for (const Darkness test : {Darkness::Luminance, Darkness::Blue, Darkness::BlueUpTo})
    for (const int v : {0, 129, 130, 131}) {
        widestVectors() = widest;
        QImage pic(77, 77, QImage::Format_RGB32);
        pic.fill(Qt::white);
        for (int y = 0; y < pic.height(); ++y)
            pic.setPixel(y, y, test == Darkness::Luminance ? qRgb(v, v, v) : qRgb(255, 255, v));
        const LabelBitmap bits(pic, test);
        int wrong = 0;
        for (int y = 0; y < pic.height(); ++y) {
            const QByteArray row = bits.row(y);
            for (int x = 0; x < pic.width(); ++x)
                wrong += bool(uchar(row[x / 8]) & (0x80 >> (x % 8))) != isDark(test, pic.pixel(x, y));
        }
        EXPECT_EQ(wrong, 0) << int(test) << " value " << v << " in " << widest << " bits";
    }
    widestVectors() = 512;
}

TEST_F(Bitmap, OneBitAndOddWidthPictures)
{
    // A 1-bit picture: black dots are dark whichever index holds black.
    QImage mono(12, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mono.fill(0);
    mono.setPixel(0, 0, 1);
    mono.setPixel(11, 0, 1);
    mono.setPixel(9, 1, 1);
    const LabelBitmap a(mono, Darkness::Blue);
    EXPECT_EQ(a.rowBytes(), 2);
    EXPECT_EQ(a.row(0), QByteArray("\x80\x10", 2));
    EXPECT_EQ(a.row(1), QByteArray("\0\x40", 2));
    // Leftmost dot lowest, on a row of whole words and a few bytes more.
    QImage wide(100, 1, QImage::Format_Mono);
    wide.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int x = 0; x < 100; ++x)
        wide.setPixel(x, 0, (x * 7 + x / 9) % 3 == 0);
    const LabelBitmap w(wide, Darkness::Blue);
    const QByteArray high = w.row(0);
    QByteArray low(w.rowBytes(), Qt::Uninitialized);
    w.packRowsLeftmostLow(0, 1, reinterpret_cast<uchar *>(low.data()), 0);
    for (int x = 0; x < 8 * w.rowBytes(); ++x)
        EXPECT_EQ(bool(uchar(low[x / 8]) & (1 << (x % 8))), bool(uchar(high[x / 8]) & (0x80 >> (x % 8)))) << x;
    QImage inverted = mono;
    inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    inverted.invertPixels();
    EXPECT_EQ(LabelBitmap(inverted, Darkness::Luminance).row(0), QByteArray("\x80\x10", 2));
    // The same picture in colour, 12 wide: the 4 dots past the width are white.
    QImage colour = mono.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(LabelBitmap(colour, Darkness::Blue).row(0, true), QByteArray("\x7f\xef", 2));
    set("make", "TSC");
    EXPECT_TRUE(label(colour).contains("BITMAP 0,0,2,2,1,\x7f\xef\xff\xbf\r\n"));
    set("make", "Zebra ZPL");
    EXPECT_TRUE(label(mono).contains("~DGR:GFX1.GRF,4,2,8010H040\r\n"));
}

TEST_F(Bitmap, Dispatch)
{
    struct Case {
        const char *make;
        const char *starts;
    } cases[] = {
        {"tsc", "SIZE"},        {"KORVANE", "SIZE"},       {"Brady", "SIZE"},   {"Brady BMP", "\x1bX"},
        {"bradybmp", "\x1bX"},  {"BMP", "\x1bX"},          {"Citizen", "\x02n"}, {"Citizen Z Series", "^XA"},
        {"Argox PPLZ", "^XA"},  {"c.itoh ez series", "^Q"}, {"Argox PPLB", "I8"}, {"TEC", "\x1b" "D"},
        {"intermec dp", "'Voz"}, {"Dymo", "\x1b\x1b"},
    };
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        EXPECT_TRUE(label(blank({8, 2})).startsWith(c.starts)) << c.make;
    }
    for (const char *none : {"Zebra", " TSC", "Eltron", ""}) {
        set("make", QString::fromLatin1(none));
        int repeats = 4;
        EXPECT_EQ(label(blank({8, 2}), repeats), QByteArray()) << none;
        EXPECT_EQ(repeats, -1) << "the count is consumed before the dispatch";
    }
    // No picture, a zero-size one: the message, nothing written. An unknown
    // make says nothing even then.
    set("make", "TSC");
    EXPECT_EQ(label(QImage()), QByteArray());
    EXPECT_EQ(label(QImage(0, 10, QImage::Format_RGB32)), QByteArray());
    EXPECT_EQ(rec.ui.messages(), QStringList({"Exception in thermal loop", "Exception in thermal loop"}));
    rec.ui.clear();
    set("make", "nothing");
    EXPECT_EQ(label(QImage()), QByteArray());
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    // With no job open nothing is written anywhere and the message shows.
    set("make", "TSC");
    picout = blank({8, 1});
    sendcanvas(picout);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Exception in thermal loop"});
    EXPECT_EQ(cr, QString(QChar(13)));
}

TEST_F(Bitmap, CopyCounts)
{
    set("copies", " 2 ");
    int repeats = 3;
    picout = blank({8, 1});
    const QByteArray two = job([&] {
        sendcanvas(picout, repeats);
        sendcanvas(picout, repeats);
    });
    EXPECT_EQ(two.count("PRINT 3,1\r\n"), 1);
    EXPECT_EQ(two.count("PRINT 2,1\r\n"), 1);
    EXPECT_EQ(repeats, -1);
    repeats = 0;
    EXPECT_TRUE(label(picout, repeats).endsWith("PRINT 0,1\r\n"));

    // DYMO and BMP have no count: the label goes once per copy.
    struct Case {
        const char *make, *copies;
        int times;
    } cases[] = {
        {"DYMO", "3", 3}, {"DYMO", "abc", 1}, {"DYMO", "0", 1}, {"Brady BMP", " 2 ", 2}, {"BMP", "-4", 1}, {"BMP", "", 1},
    };
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        set("copies", QString::fromLatin1(c.copies));
        const QByteArray one = QByteArray(c.make).startsWith("D") ? QByteArray("\x1bG\x1bG") : QByteArray("\x1b" "E\x1b" "D");
        EXPECT_EQ(label(picout).count(one), c.times) << c.make << " " << c.copies;
    }
    // DPL and TEC write the count in four digits: above 9999 it is 9999,
    // not its last four digits; a text without a number is 0.
    set("make", "Datamax");
    set("copies", "12345");
    EXPECT_TRUE(label(picout).contains("\rQ9999\r"));
    set("copies", "abc");
    EXPECT_TRUE(label(picout).contains("\rQ0000\r"));
    set("make", "TEC");
    set("copies", "12345");
    EXPECT_TRUE(label(picout).contains("XS;I,9999,"));
}

TEST_F(Bitmap, TooBigIsRefusedWholeOnce)
{
    EXPECT_EQ(make2byte(0), QByteArray("\0\0", 2));
    EXPECT_EQ(make2byte(203), QByteArray("\xcb\0", 2));
    EXPECT_EQ(make2byte(300), QByteArray("\x2c\x01", 2));
    EXPECT_EQ(make2byte(600), QByteArray("\x58\x02", 2));
    EXPECT_EQ(make2byte(1020), QByteArray("\xfc\x03", 2));
    EXPECT_EQ(make2byte(65535), QByteArray("\xff\xff", 2));
    EXPECT_THROW(make2byte(65536), TooBig);
    EXPECT_EQ(pcxHeader(1, 2, 3, 4).size(), 128);
    EXPECT_THROW(pcxHeader(1, 2, 3, 65536), TooBig);
    // Fixed fields: the whole number, zeros in front, never cut.
    const std::pair<double, const char *> fields[] = {{0, "0000"}, {-0.0, "0000"}, {7.9, "0007"}, {1218, "1218"},
                                                      {9999.99, "9999"}};
    for (auto [value, want] : fields)
        EXPECT_EQ(fixedField(value, 4), QByteArray(want)) << value;
    for (const double value : {10000.0, -1.0, 1e300})
        EXPECT_THROW(fixedField(value, 4), TooBig) << value;

    // A fine pattern: every other dot dark, 1,024 dots wide.
    QImage fine = blank({1024, 2});
    for (int x = 0; x < 1024; x += 2)
        fine.setPixel(x, 1, qRgb(0, 0, 0));
    QImage wideLead = blank({2056, 1}); // a dot past byte 255
    wideLead.setPixel(2050, 0, qRgb(0, 0, 0));
    QImage wideRow = wideLead; // and one in byte 0: 257 bytes to send
    wideRow.setPixel(0, 0, qRgb(0, 0, 0));
    struct Case {
        const char *make;
        QImage picture;
        const char *control, *value;
    } cases[] = {
        {"GODEX EZ Series", blank({2048, 1}), "", ""},   // a row of 256 bytes
        {"DYMO", wideLead, "", ""},                       // a lead of 256 bytes
        {"DYMO", wideRow, "", ""},                        // a row length of 257 bytes
        {"DYMO", blank({8, 1}), "FeedLength", "8200"},    // 65,748 dots at 203
        {"Brady BMP", fine, "", ""},                      // 512 runs in a row
        {"TEC", blank({8, 1}), "FeedLength", "1000"},     // 10,000 tenths
        {"Datamax", blank({8, 1}), "FeedLength", "2600"}, // 10,237 hundredths of an inch
        {"Intermec DP", blank({65544, 1}), "", ""},       // x maximum 65,544
    };
    set("sensing", "Plain Paper");
    for (const Case &c : cases) {
        standInThermalWin().reset();
        set("make", QString::fromLatin1(c.make));
        set("sensing", c.make == QByteArray("DYMO") ? "Gap" : "Plain Paper");
        if (*c.control)
            set(c.control, QString::fromLatin1(c.value));
        rec.ui.clear();
        // A good label stays; the refused one, sent twice, leaves nothing
        // and says so once.
        const QImage good = blank({8, 1});
        const QByteArray j = job([&] {
            picout = good;
            sendcanvas(picout);
            const qsizetype before = spoolfiler.bytes().size();
            picout = c.picture;
            sendcanvas(picout);
            sendcanvas(picout);
            EXPECT_EQ(spoolfiler.bytes().size(), before) << c.make;
        });
        // (A size setting refuses the good label too.)
        EXPECT_EQ(j.isEmpty(), *c.control != 0) << c.make;
        EXPECT_EQ(rec.ui.messages(), QStringList{"Cannot make image.  Too big"}) << c.make;
    }
    // A 1,000 mm label at 600 dots per inch.
    standInThermalWin().reset();
    set("make", "TEC");
    set("resolution", "600");
    set("FeedLength", "1000");
    rec.ui.clear();
    EXPECT_EQ(label(blank({912, 8})), QByteArray());
    EXPECT_EQ(rec.ui.messages(), QStringList{"Cannot make image.  Too big"});
}

TEST_F(Bitmap, FailedLabelIsTakenBackWhole)
{
    // Label 2 of 3 fails: once while its job is formed, once after part of
    // it was written (the pause setting is read after the graphic data).
    struct Case {
        const char *make, *control;
    } cases[] = {
        {"Zebra ZPL", "cutter"}, {"Zebra ZPL", "Pauselength"}, {"DYMO", "Pauselength"}, {"GODEX EZ Series", "Pauselength"},
        {"TSC", "density"},      {"TEC", "orientation"},       {"Intermec DP", "cutter"}, {"Brady BMP", "sensing"},
        {"Datamax", "make"},
    };
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        picout = blank({304, 144});
        const QByteArray one = label(picout);
        FaultySettings faulty(c.control, 2);
        SettingsProvider faultyProvider(faulty);
        setThermalWin(&faultyProvider);
        rec.ui.clear();
        const QByteArray three = job([] {
            for (int i = 0; i < 3; ++i)
                sendcanvas(picout);
        });
        setThermalWin(nullptr);
        thermalWin();
        EXPECT_EQ(three, one + one) << c.make << " " << c.control;
        EXPECT_EQ(rec.ui.messages(), QStringList{"Exception in thermal loop"}) << c.make;
    }
}

TEST_F(Bitmap, JobEndedWhileALabelIsWrittenKeepsOnlyWholeLabels)
{
    // An event handled in the pause after label 2's graphic data ends the
    // job: the spool file gets label 1 alone, and the failure shows.
    class Closer : public LiveSettings {
    public:
        QString text(const QString &control) const override
        {
            if (control == QLatin1String("copies"))
                ++labels;
            if (control == QLatin1String("Pauselength") && labels == 2)
                closeport();
            return standInThermalWin().text(control);
        }
        void setText(const QString &control, const QString &value) override
        {
            standInThermalWin().setText(control, value);
        }
        mutable int labels = 0;
    } closer;
    set("make", "Zebra ZPL");
    picout = blank({304, 144});
    const QByteArray one = label(picout);
    rec.ui.clear();
    SettingsProvider closerProvider(closer);
    setThermalWin(&closerProvider);
    ASSERT_EQ(openport(), 1);
    sendcanvas(picout);
    sendcanvas(picout);
    setThermalWin(nullptr);
    thermalWin();
    EXPECT_FALSE(spoolfiler.isOpen());
    EXPECT_EQ(testutil::readFile(spoolPath()), one);
    EXPECT_EQ(rec.ui.messages(), QStringList{"Exception in thermal loop"});
}

TEST_F(Bitmap, LoggedJobsGoWholeToPrintlog)
{
    set("logit", "Log ('Printlog')");
    for (const char *make : {"Zebra ZPL", "DYMO"}) {
        set("make", QString::fromLatin1(make));
        QFile::remove(logPath());
        picout = blank({304, 20});
        picout.setPixel(5, 5, qRgb(0, 0, 0));
        ASSERT_EQ(openport(), 1);
        sendcanvas(picout);
        const QByteArray whole = spoolfiler.bytes();
        closeport();
        EXPECT_EQ(testutil::readFile(logPath()), whole) << make;
        EXPECT_EQ(testutil::readFile(spoolPath()), QByteArray()) << make;
    }
}

TEST_F(Bitmap, SecondJobRefusedWhileALabelIsFormed)
{
    // An event handled while the label yields tries to print again and to
    // open a job of its own: both are refused; the label goes whole.
    class Meddler : public LiveSettings {
    public:
        QString text(const QString &control) const override
        {
            if (control == QLatin1String("density") && !done) {
                done = true;
                sendcanvas(picout);
                opened = openport();
            }
            return standInThermalWin().text(control);
        }
        void setText(const QString &control, const QString &value) override
        {
            standInThermalWin().setText(control, value);
        }
        mutable bool done = false;
        mutable int opened = -1;
    } meddler;
    picout = blank({304, 144});
    const QByteArray one = label(picout);
    SettingsProvider meddlerProvider(meddler);
    setThermalWin(&meddlerProvider);
    const QByteArray j = label(picout);
    setThermalWin(nullptr);
    EXPECT_EQ(j, one);
    EXPECT_EQ(meddler.opened, 0);
    EXPECT_FALSE(formingLabel);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// The set-up lines that the print method and the media's sensing pick, for
// each of their settings, in the places of the job they go.
TEST_F(Bitmap, SetUpLinesOfEachTypeAndSensing)
{
    const QByteArray margin = "PRINT #1,\"Printing,Media,Print Area,Media Margin (X),0\"\r\n";
    const QByteArray quality = "PRINT#1,\"Printing,Print Quality,Media Sensitivity,Medium\"\r\n"
                               "PRINT#1,\"Printing,Media,LTS Sensitivity Level,0\"\r\n";
    const QByteArray adjust = "PRINT#1,\"Printing,Media,Start Adjust,-124\"\r\n"
                              "PRINT#1,\"Printing,Media,Stop Adjust,0\"\r\n"
                              "PRINT#1,\"Printing,Media,Print Area,Media Width,";
    struct Case {
        const char *make, *control, *value;
        QByteArray holds;
    } cases[] = {
        {"Intermec DP", "type", "Direct Thermal",
         margin + "PRINT#1,\"Printing,Media,Print Method,No Ribbon (DT)\"\r\n" + quality},
        {"Intermec DP", "type", "Thermal Transfer",
         margin + "PRINT#1,\"MEDIA,PAPER TYPE,TRANSFER\"\r\nPRINT#1,\"MEDIA,PAPER TYPE,TRANSFER,RIBBON CONSTANT,95\"\r\n"
                  "PRINT#1,\"MEDIA,PAPER TYPE,TRANSFER,RIBBON FACTOR,15\"\r\n" + quality},
        {"Intermec DP", "type", "Other", margin + quality},
        {"Intermec DP", "sensing", "Plain Paper", quality + "PRINT#1,\"MEDIA,MEDIA TYPE,FIX LENGTH STRIP\"\r\n" + adjust},
        {"Intermec DP", "sensing", "Mark", quality + "PRINT#1,\"MEDIA,MEDIA TYPE,TICKET (w MARK)\"\r\n" + adjust},
        {"Intermec DP", "sensing", "Gap", quality + "PRINT#1,\"Printing,Media,Media Type,Media With Gaps\"\r\n" + adjust},
        {"Datamax", "sensing", "Plain Paper", "\x02SG\r\x01" "D\r\x02" "c0200\r\x02ICPgfx1\r"},
        {"Datamax", "sensing", "Mark", "\x02SG\r\x01" "D\r\x02" "c0000\r\x02r\r\x02ICPgfx1\r"},
        {"Datamax", "sensing", "Gap", "\x02SG\r\x01" "D\r\x02" "c0000\r\x02" "e\r\x02ICPgfx1\r"},
    };
    set("FeedLength", "50.8");
    for (const Case &c : cases) {
        set({{"make", c.make}, {"type", "Direct Thermal"}, {"sensing", "Gap"}});
        set(c.control, c.value);
        const QByteArray j = label(blank({304, 144}));
        EXPECT_TRUE(j.contains(c.holds)) << c.make << ", " << c.control << " " << c.value;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(Bitmap, SettingsThatAreNotNumbersReadAsZero)
{
    for (const char *control : {"width1", "FeedLength", "Gap", "prspeed", "density", "cutter", "adjust", "resolution"})
        set(control, "abc");
    set("sensing", "Plain Paper");
    struct Case {
        const char *make;
        std::vector<QByteArray> holds;
    } cases[] = {
        {"TSC", {"SIZE .00 mm, .00 mm\r\n", "SET CUTTER OFF\rCLS"}},
        {"GODEX EZ Series", {"^Q0,0,0\r", "^S0\r^W0\r", "^O0\r^R20\r"}},
        {"Zebra EPL", {"Q0,0\r\nq0\r\n"}},
        {"Zebra ZPL", {"^PW0\r\n^LL0\r\n^MNN\r\n", "^MMT\r\n", "^PQ1\r\n"}},
        {"Datamax", {"\x02V0\r", "\x02" "c0000\r"}},
        {"TEC", {"\x1b" "D0000,0000,0000", "SG;0000,0000,0008,0000,6,"}},
        {"Intermec DP", {"Media Width,0\"", "Media Length,0\"", "Print Speed,0\"", "CUT OFF\r\n"}},
        {"DYMO", {QByteArray("\x1bL\xff\xff", 4)}},
    };
    for (const Case &c : cases) {
        set("make", QString::fromLatin1(c.make));
        const QByteArray j = label(blank({8, 2}));
        for (const QByteArray &part : c.holds)
            EXPECT_TRUE(j.contains(part)) << c.make << ": " << part.toStdString();
    }
    set("sensing", "Gap");
    set("make", "DYMO");
    EXPECT_TRUE(label(blank({8, 2})).contains(QByteArray("\x1b" "e\0\x1bL\0\0", 7)));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" / ").toStdString();
}
