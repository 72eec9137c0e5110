// The receipt printer's jobs: a receipt byte for byte, its headings, fields
// and texts, code page 437 against iconv, logos against ImageMagick's
// canvases and a Code 128 logo read back by zbarimg, the till roll's lines,
// the end-of-day report on SQLite files and on the live MariaDB server, and
// the hand-off to the test scheduler's raw queue "hxpos" (the bytes as they
// arrived, a rejecting queue, queue names that are no queue).
#include "records/booking_fixture.h"

#include "pos/escpos.h"
#include "pos/products.h"
#include "pos/receipts.h"
#include "support/cupsjobs.h"
#include "pos/escposdecode.h"

#include <QDir>
#include <QImage>
#include <QPainter>

using namespace bookingtest;
namespace ep = pos::escpos;

namespace {

// One fixed moment for each job built here, so the expected date line "2026-03-10 15:00" can be
// written out and no test depends on the clock.
const QDateTime kAt(QDate(2026, 3, 10), QTime(15, 0));

// A plain cash sale whose figures agree: 2.50 goods and 0.50 VAT make 3.00. Tests that need
// something else copy it and change single fields. The two labels carry a prefix that the receipt
// rewrites: "Operator: Ann" comes out as "You were served by Ann", "Transaction ID: 1042" as "ID:
// 1042".
pos::ReceiptValues drillSale()
{
    pos::ReceiptValues v;
    v.items = {{"1", "Cordless Drill", "3.00"}};
    v.goods = "2.50";
    v.vat = "0.50";
    v.total = "3.00";
    v.cash = "3.00";
    v.card = "0.00";
    v.operatorLabel = "Operator: Ann";
    v.transactionLabel = "Transaction ID: 1042";
    v.at = kAt;
    return v;
}

QByteArray blanks(int n) { return QByteArray(n, ' '); }

// Decodes a job into its printed lines. A decoding error is reported but does not stop the test,
// so callers read lines with value(), which gives an empty array where a line is absent instead of
// aborting.
QList<QByteArray> linesOf(const QByteArray &job)
{
    const escposdecode::Job d = escposdecode::decode(job);
    EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    return d.lines;
}

TEST(ReceiptJob, ByteForByte)
{
    // The length 17 has to be given: the bytes contain zeros, and a QByteArray made from a bare
    // literal would end at the first of them. Decoded, 0x19 and 0xfa are the drawer's 25 and 250,
    // 0x30 is line spacing 48 and 0x10 is character table 16.
    QByteArray want("\x1b\x70\x00\x19\xfa\x1b\x55\x00\x1b\x33\x30\x1b\x52\x03\x1b\x74\x10", 17);
    // Quantity and description together fill 31 columns: "1" and 4 blanks, then 14 letters and 12
    // blanks. The amount behind the tab is right-aligned in 9 columns. Its "#" prints as the pound
    // sign because character set 3, the U.K. one, was chosen above.
    want += "1" + blanks(4) + "Cordless Drill" + blanks(12) + "\t" + "    #3.00" + "\n\n";
    const struct {
        const char *label, *field, *ends;
    } totals[] = {{"Goods", "    #2.50", "\n"}, {"VAT", "    #0.50", "\n"}, {"Total", "    #3.00", "\n\n"},
                  {"Cash Paid", "    #3.00", "\n\n"}, {"Card Payment", "    #0.00", "\n\n"}};
    // Each label is padded to 21 columns and followed by two tabs. The ends differ because Goods
    // and VAT stand directly above the next line, while Total and both payments leave an empty
    // line after them.
    for (const auto &t : totals)
        want += QByteArray(t.label).leftJustified(21, ' ') + "\t\t" + t.field + t.ends;
    // Centred lines get blanks on the left only, half of what is missing to 40 columns, rounded
    // down: 22 characters give (40 - 22) / 2 = 9, and the 25 of the date line give 7.
    want += blanks(9) + "You were served by Ann\n\n";
    want += blanks(7) + "2026-03-10 15:00 ID: 1042\n\n";
    // The cut command ends in a zero byte, so the length is given here too. With an empty tail
    // nothing follows the cut.
    want += QByteArray("\n\n\x1d\x56\x41\x00", 6);
    const QByteArray job = pos::receiptJob(drillSale(), QString(), ep::Tail{});
    EXPECT_EQ(job, want);
    // The comparison above fixes the bytes; decoding them shows that they also parse as complete
    // commands. Nothing pending means that no text is left without its line feed, which a printer
    // would hold back until the next job.
    const escposdecode::Job d = escposdecode::decode(job);
    EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.commands, (QStringList{"drawer 0 25 250", "unidirectional 0", "spacing 48", "charset 3", "table 16", "cut 65 0"}));
    EXPECT_TRUE(d.pending.isEmpty());
}

// The headings of copies and refunds, amount fields of every width, long
// quantities and descriptions, characters beyond ASCII and command bytes
// inside texts.
TEST(ReceiptJob, HeadingsFieldsAndTexts)
{
    // A refund carries negative amounts. The card's "-0.00" is there to show that amount texts are
    // printed as they come, sign included, and are not reformatted.
    auto refund = drillSale();
    refund.mode = pos::Mode::Refund;
    refund.cash = "-12.50";
    refund.card = "-0.00";
    {
        const QList<QByteArray> copy = linesOf(pos::receiptJob(drillSale(), "Mercatto", ep::Tail{}));
        EXPECT_EQ(copy.value(0), blanks(13) + "Mercatto Copy");
        EXPECT_EQ(copy.value(1), "");
        // A copy name of nothing but blanks counts as no name: the first line is the refund
        // heading, not a bare "Copy".
        const QList<QByteArray> r = linesOf(pos::receiptJob(refund, "   ", ep::Tail{}));
        EXPECT_EQ(r.value(0), blanks(13) + "Refund Receipt");
        EXPECT_TRUE(r.contains(QByteArray("Cash Paid").leftJustified(21, ' ') + "\t\t  #-12.50"));
        EXPECT_TRUE(r.contains(QByteArray("Card Payment").leftJustified(21, ' ') + "\t\t   #-0.00"));
        // With both headings the copy's comes first and an empty line parts them, so the refund
        // heading is at index 2.
        const QList<QByteArray> both = linesOf(pos::receiptJob(refund, "Mercatto", ep::Tail{}));
        EXPECT_EQ(both.value(0), blanks(13) + "Mercatto Copy");
        EXPECT_EQ(both.value(2), blanks(13) + "Refund Receipt");
    }
    EXPECT_EQ(ep::centred("Daily Totals", 1), blanks(14) + "Daily Totals\n");
    // Amounts are right-aligned with the sign directly in front. One too wide for 9 columns, such
    // as "12345678.00", is printed whole, since cutting it would show another amount. An empty
    // amount still prints the sign, in the ninth column.
    const struct {
        const char *amount, *field;
    } fields[] = {{"0.00", "    #0.00"}, {"12.50", "   #12.50"}, {"-12.50", "  #-12.50"},
                  {"12345678.00", "#12345678.00"}, {"", "        #"}};
    for (const auto &f : fields)
        EXPECT_EQ(ep::amountField(f.amount), f.field) << f.amount;

    // Texts that strain the layout: a five-digit quantity, a description of 300 letters, and ESC
    // and GS bytes inside a text, which would start printer commands if they were passed through.
    auto odd = drillSale();
    odd.items = {{"12345", QString(300, 'd'), "1234567890.00"},
                 {"1", QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac") + "\x1b" "p\x1d" "V", "1.00"}};
    odd.operatorLabel = "Operator:";
    const QList<QByteArray> l = linesOf(pos::receiptJob(odd, {}, ep::Tail{"", "", {QString(60, 'W')}, ""}));
    // The longer quantity takes its extra column from the description, 6 + 25 = 31, so the amount
    // stays in its place.
    EXPECT_EQ(l.value(0), "12345 " + QByteArray(25, 'd') + "\t#1234567890.00");
    // The accented letter and the euro sign become one table byte each, and each command byte
    // becomes "?". The text is then 10 columns wide, and 5 + 10 + 16 blanks make 31 again.
    EXPECT_EQ(l.value(1), "1    Caf\xe9 \x80?p?V" + blanks(16) + "\t    #1.00");
    // No served-by line without an operator; the date line follows the totals.
    EXPECT_FALSE(l.join('|').contains("served by"));
    // A heading wider than the line is printed whole.
    EXPECT_TRUE(l.contains(QByteArray(60, 'W')));
}

TEST(ReceiptJob, TheCharacterTableAsIconvHasIt)
{
    // Byte by byte: iconv refuses the five bytes Windows-1252 leaves empty.
    for (int b = 0x80; b <= 0xff; ++b) {
        // iconv is given one byte at a time, so its exit code tells whether that very byte has a
        // character. Where it has one, both directions are checked: tableChar from byte to
        // character and printerText back to the same byte.
        QByteArray out;
        const int rc = testutil::run("iconv", {"-f", "CP1252", "-t", "UTF-8"}, &out, nullptr, QByteArray(1, char(b)));
        const QChar c = ep::tableChar(uchar(b));
        if (rc != 0) {
            EXPECT_TRUE(c.isNull()) << b;
            continue;
        }
        EXPECT_EQ(QString(c), QString::fromUtf8(out)) << b;
        EXPECT_EQ(ep::printerText(QString(c)), QByteArray(1, char(b))) << b;
    }
    // Each character outside the table becomes one "?". Tab and carriage return do as well: a tab
    // inside a text would shift the amount, which the receipt lines place by tabs.
    EXPECT_EQ(ep::printerText(QString::fromUtf8("\xe2\x82\xac\xe4\xb8\xad\t\r")), "\x80???");
    // A letter and its combining mark print as the one letter, and count
    // as one character of the line.
    const QString decomposed = QString::fromUtf8("Cafe\xcc\x81");
    EXPECT_EQ(ep::printerText(decomposed), "Caf\xe9");
    // The decomposed text is five characters long as stored but four as printed, so one blank is
    // still added to reach 5. Padding before composing would leave the column one short.
    EXPECT_EQ(ep::padded(decomposed, 5, true), "Caf\xe9 ");
    EXPECT_EQ(ep::centred(decomposed, 1), blanks(18) + "Caf\xe9\n");
    // A "#" of a text is printed under the U.S. set, the amounts' under the
    // U.K. one.
    EXPECT_EQ(ep::printerText("No #8"), QByteArray("No \x1bR\x00#\x1bR\x03" "8", 11));
    // With false as second argument the switches between character sets are left out and the "#"
    // stays a plain byte.
    EXPECT_EQ(ep::printerText("No #8", false), "No #8");
    // What cannot be printed is listed once per character, in order of first appearance. The
    // repeated character is not listed again, a character stored as a surrogate pair stays whole,
    // and the tab is left out although it prints as "?".
    EXPECT_EQ(ep::unprintable(QString::fromUtf8("\xe4\xb8\xad\xe2\x82\xac a\t\xe4\xb8\xad\xf0\x9f\x94\xa7")),
              QString::fromUtf8("\xe4\xb8\xad\xf0\x9f\x94\xa7"));
}

// Gives each logo test a folder of its own, removed with the fixture, and a way to draw pictures
// in it with ImageMagick.
class ReceiptLogo : public ::testing::Test {
protected:
    QString magick(const QStringList &args, const QString &name)
    {
        const QString path = dir.filePath(name);
        QByteArray err;
        // The output path goes last, as convert expects. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value; the path is returned even after a failure.
        EXPECT_EQ(testutil::run("convert", args + QStringList{path}, nullptr, &err), 0) << err.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

// Black logos on ImageMagick's canvases: drawn where the canvas says, the
// raster a dot for every black pixel and 12,608 bytes whatever the logo.
TEST_F(ReceiptLogo, DrawnWhereTheCanvasSays)
{
    // The canvas is 560 × 180. A small logo keeps its size and is centred: (560 - 100) / 2 = 230,
    // (180 - 50) / 2 = 65. One that is too high is scaled to the height, 400 × 360 to 200 × 180.
    // One that is merely too wide is not scaled but loses the same at both sides: (560 - 1200) / 2
    // = -320.
    const struct {
        int w, h;
        const char *geometry;
        const char *drawn;
    } cases[] = {{100, 50, "+230+65", "100x50"}, {400, 360, "+180+0", "200x180"}, {1200, 180, "-320+0", "1200x180"}};
    for (const auto &c : cases) {
        const QString size = QStringLiteral("%1x%2").arg(c.w).arg(c.h);
        const QString logo = magick({"-size", size, "xc:black"}, "logo" + size + ".png");
        const QString want = magick({"-size", "560x180", "xc:white", "(", "-size", c.drawn, "xc:black", ")",
                                     "-geometry", c.geometry, "-composite", "-type", "TrueColor"},
                                    "want" + size + ".png");
        const QImage canvas = ep::logoCanvas(logo);
        ASSERT_FALSE(canvas.isNull()) << size.toStdString();
        const QString ours = dir.filePath("ours" + size + ".png");
        ASSERT_TRUE(canvas.save(ours));
        QByteArray err;
        // compare writes the number of differing pixels to its error output, so that text is the
        // result to check; the exit code is not used.
        testutil::run("compare", {"-metric", "AE", ours, want, "null:"}, nullptr, &err);
        EXPECT_EQ(err.trimmed(), "0") << size.toStdString();

        const QByteArray r = ep::raster(canvas);
        // One bit per dot: 560 / 8 = 70 bytes a row, times 180 rows is 12,600, plus the 8 bytes of
        // the raster header.
        ASSERT_EQ(r.size(), 12608);
        const escposdecode::Job d = escposdecode::decode(r);
        ASSERT_EQ(d.rasters.size(), 1) << d.error.toStdString();
        const QImage pbm = QImage::fromData(d.rasters.first(), "PBM");
        ASSERT_EQ(pbm.size(), QSize(560, 180));
        // Both sides are brought to one pixel format first, since images of different formats do
        // not compare equal even when they look the same.
        EXPECT_EQ(pbm.convertToFormat(QImage::Format_RGB32), canvas.convertToFormat(QImage::Format_RGB32))
            << size.toStdString();
    }
    // Nearly black is not black.
    QImage almost(560, 180, QImage::Format_ARGB32);
    almost.fill(QColor(1, 1, 1));
    // No bit is set anywhere: a dot needs pure black, and a colour of 1, 1, 1 already counts as
    // white.
    EXPECT_EQ(ep::raster(almost), ep::kRasterHeader + QByteArray(12600, '\0'));
}

TEST_F(ReceiptLogo, ACode128LogoReadsBack)
{
    const QString logo = dir.filePath("code.png");
    QByteArray err;
    // Type 20 is zint's number for Code 128.
    ASSERT_EQ(testutil::run("zint", {"-b", "20", "-d", "HX-1042", "--height=40", "--scale=1", "-o", logo}, nullptr, &err), 0)
        << err.toStdString();
    ep::Tail t;
    t.logo = logo;
    const escposdecode::Job d = escposdecode::decode(ep::tail(t));
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    ASSERT_EQ(d.rasters.size(), 1);
    const QString pbm = dir.filePath("raster.pbm");
    ASSERT_TRUE(testutil::writeFile(pbm, d.rasters.first()));
    QByteArray out;
    // A reader decodes the bars by their relative widths, so getting the text back shows that
    // canvas and raster kept them. With --raw the text comes without the name of the code type.
    EXPECT_EQ(testutil::run("zbarimg", {"--quiet", "--raw", pbm}, &out), 0);
    EXPECT_EQ(out.trimmed(), "HX-1042");
}

// Logos that are no picture worth drawing leave the raster out; the job
// prints all the same.
TEST_F(ReceiptLogo, BadLogosPrintWithoutARaster)
{
    // A valid picture of one black pixel. It is the base for the huge one below, and at the end of
    // the test it shows that the smallest logo is still drawn.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::black);
    ASSERT_TRUE(one.save(dir.filePath("one.png")));
    QByteArray huge = testutil::readFile(dir.filePath("one.png"));
    // The header claims 20,000 × 20,000 pixels.
    const QByteArray side = QByteArray::fromHex("00004e20");
    // In a PNG the width is at byte 16, after the 8-byte signature and the length and name of the
    // first chunk, and the height follows at byte 20. Both are big-endian, hence 0x4e20 for
    // 20,000.
    huge.replace(16, 4, side);
    huge.replace(20, 4, side);
    testutil::writeFile(dir.filePath("huge.png"), huge);
    testutil::writeFile(dir.filePath("text.png"), "not a picture");
    QDir(dir.path()).mkdir("folder.png");
    for (const char *name : {"missing.png", "folder.png", "text.png", "huge.png"}) {
        ep::Tail t;
        t.logo = dir.filePath(name);
        t.header = {"Shop"};
        const escposdecode::Job d = escposdecode::decode(ep::tail(t));
        EXPECT_TRUE(d.rasters.isEmpty()) << name;
        // Index 2, because the tail starts with two line feeds before its headings.
        EXPECT_EQ(d.lines.value(2), blanks(18) + "Shop") << name;
    }
    ep::Tail t;
    t.logo = dir.filePath("one.png");
    const escposdecode::Job d = escposdecode::decode(ep::tail(t));
    ASSERT_EQ(d.rasters.size(), 1);
    const QImage pbm = QImage::fromData(d.rasters.first(), "PBM");
    // Centring rounds down: (560 - 1) / 2 gives column 279 and (180 - 1) / 2 gives row 89. The
    // neighbours to the right and below must be white, so the pixel was neither enlarged nor
    // shifted.
    EXPECT_EQ(pbm.pixelColor(279, 89), QColor(Qt::black));
    EXPECT_EQ(pbm.pixelColor(280, 89), QColor(Qt::white));
    EXPECT_EQ(pbm.pixelColor(279, 90), QColor(Qt::white));
}

TEST(TillRollPrint, Lines)
{
    pos::RollLine l;
    l.quantity = "123456";
    l.description = "Twenty characters ok";
    l.unitPrice = "1.50";
    l.lineTotal = "9.00";
    // A row is 40 columns: 5 for the quantity, 15 for the description, 10 each for the two
    // amounts. The description is cut to 14 letters so that a blank remains before the price. A
    // quantity of six digits is not cut but pushes the row to 41.
    EXPECT_EQ(pos::rollLineText(l), "123456Twenty charact " + blanks(6) + "1.50" + blanks(6) + "9.00\n");
    l.quantity = "2";
    EXPECT_EQ(pos::rollLineText(l).left(20), "2    Twenty charact ");

    pos::ReceiptSettings s;
    s.business = "Shop Nine";
    s.endLines = 1;
    s.startLines = 2;
    // The total is passed as text, tendered and change as money in pence: 500 prints as 5.00 and
    // 200 as 2.00.
    const QStringList out = pos::checkoutText("3.00", pos::Money(500), pos::Money(200), 7, kAt, s);
    EXPECT_EQ(out.value(0), blanks(20) + "    Total:      3.00\n");
    EXPECT_EQ(out.value(1), blanks(20) + " Tendered:      5.00\n");
    EXPECT_EQ(out.value(2), blanks(20) + "   Change:      2.00\n");
    EXPECT_EQ(out.value(3), "\n");
    EXPECT_EQ(out.value(5), " You were served by:" + blanks(15) + "\n");
    EXPECT_EQ(out.mid(6, 3), QStringList(3, "    \n"));
    EXPECT_EQ(out.value(9), blanks(15) + "Shop Nine" + blanks(15) + "\n");
    EXPECT_EQ(out.value(12), "\n");
    // The column headings for the next sale close the text. "Cost" ends at column 30 and "Line" at
    // column 40, as the amounts of a row do.
    EXPECT_EQ(out.value(13), "Qu   Item                 Cost      Line\n");
    // A text wider than the 40 columns comes back unchanged, neither cut nor padded.
    EXPECT_EQ(pos::rollCentred(QString(41, 'x')), QString(41, 'x'));
}

// ---- On the databases -------------------------------------------------------

class EndOfDay : public DatabasesOnServers {
protected:
    bool withWindow() const override { return false; }
    // Books one transaction. Card comes before cash, in the arguments as in the columns. The week
    // is stored as given and not worked out from the date, so a caller must pass the two in
    // agreement. A failed ASSERT leaves this helper but not the test that called it.
    void row(const char *card, const char *cash, const char *date, const char *week)
    {
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO transdata (dispnum, data1, data2, data3, data4, data, card, cash, date, time, week) "
                         "VALUES (?, '', '', '', '', 'Due|', ?, ?, ?, ?, ?)",
                         {"T1", card, cash, date, "10:00", week}));
    }
    QList<QByteArray> report()
    {
        const auto r = pos::readDayReport(kNow);
        EXPECT_TRUE(r.has_value());
        // Without a report the list is empty, so the checks that follow fail one by one instead of
        // reading an absent value.
        return r ? linesOf(pos::endOfDayJob(*r, ep::Tail{})) : QList<QByteArray>{};
    }
    static QByteArray total(const char *label, const char *field)
    {
        return QByteArray(label).leftJustified(21, ' ') + "\t\t" + field;
    }
};

TEST_P(EndOfDay, AnEmptyDayAndOneCashRefund)
{
    QList<QByteArray> l = report();
    ASSERT_GE(l.size(), 20);
    EXPECT_EQ(l.value(0), blanks(14) + "Daily Totals");
    EXPECT_EQ(l.value(3), blanks(12) + "2026-03-10 15:00");
    // Five labels, one zero line each: on an empty day the totals are printed as 0.00 and not left
    // out.
    EXPECT_EQ(l.count(total("Total Refunds", "    #0.00")) + l.count(total("Total Sales", "    #0.00")) +
                  l.count(total("Total Cash Takings", "    #0.00")) + l.count(total("Total Card Takings", "    #0.00")) +
                  l.count(total("Total Net Receipts", "    #0.00")),
              5);

    // A refund is a row with a negative amount. It appears without its sign under the refunds and
    // with it in the cash and net figures, and it is no sale. The card's "-0.00" must add up to a
    // plain 0.00.
    row("-0.00", "-12.50", "2026-03-10", "11");
    l = report();
    EXPECT_TRUE(l.contains(total("Total Refunds", "   #12.50")));
    EXPECT_TRUE(l.contains(total("Total Sales", "    #0.00")));
    EXPECT_TRUE(l.contains(total("Total Cash Takings", "  #-12.50")));
    EXPECT_TRUE(l.contains(total("Total Card Takings", "    #0.00")));
    EXPECT_TRUE(l.contains(total("Total Net Receipts", "  #-12.50")));
    EXPECT_TRUE(l.contains(total("Total Weeks Net", "  #-12.50")));
}

// A split sale counts once among the sales and splits between cash and card;
// a quote adds nothing; last year's row of this week number, and a row of
// another week, stay out of the week; amounts that are no number count 0.
TEST_P(EndOfDay, TheWeekIsThisYearsAndBadAmountsCountNothing)
{
    // 7.50 by card and 5.00 in cash are one sale of 12.50. With Monday's 2.00 by card the week has
    // 14.50 in sales and 9.50 by card; the 40.00 and 80.00 below must not show up in either.
    row("7.50", "5.00", "2026-03-10", "11");
    row("", "", "2026-03-10", "11");
    row("abc", "", "2026-03-10", "11");
    row("2.00", "0.00", "2026-03-09", "11");   // Monday of the same week
    row("40.00", "0.00", "2025-03-11", "11");  // last year, week 11
    row("80.00", "0.00", "2026-03-03", "10");
    const QList<QByteArray> l = report();
    EXPECT_TRUE(l.contains(total("Total Sales", "   #12.50")));
    EXPECT_TRUE(l.contains(total("Total Cash Takings", "    #5.00")));
    EXPECT_TRUE(l.contains(total("Total Card Takings", "    #7.50")));
    EXPECT_TRUE(l.contains(total("Total Weeks Sales", "   #14.50")));
    EXPECT_TRUE(l.contains(total("Total Weeks Card", "    #9.50")));
    EXPECT_TRUE(l.contains(total("Total Weeks Net", "   #14.50")));
    // Amounts that cannot be read are passed over without telling the user.
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, EndOfDay, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? std::string("SQLite") : std::string("MariaDB"); });

// ---- The hand-off to the raw queue -----------------------------------------

class ReceiptQueue : public Databases {
protected:
    void SetUp() override
    {
        setUpDatabases(0, false);
        // A fatal failure inside setUpDatabases ends only that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure())
            return;
        if (!queue.open("hxpos"))
            HX_MISSING("no test print scheduler with the queue hxpos");
        setPref("posprinter", "hxpos");
    }
    void TearDown() override
    {
        // One of the tests makes the queue refuse jobs. Accepting again here, whatever happened,
        // keeps a test that stopped halfway from spoiling the ones after it.
        testutil::run("cupsaccept", {"hxpos"});
        Databases::TearDown();
    }
    testutil::CupsQueue queue;
};

TEST_F(ReceiptQueue, JobsArriveWholeAsTheyWereBuilt)
{
    setPref("companyinfo(0)", "Halvex Hardware");
    setPref("companyinfo(12)", "www.example.com");
    ASSERT_TRUE(pos::printreceipt(drillSale(), QString()));
    const QByteArray arrived = queue.nextJob();
    // Three things must be the same bytes: what the queue received, the job file left on disk, and
    // the job built anew from the same sale and preferences.
    EXPECT_EQ(arrived, testutil::readFile(pos::jobFilePath()));
    EXPECT_EQ(arrived, pos::receiptJob(drillSale(), QString(), ep::tailFromPrefs()));
    EXPECT_TRUE(arrived.endsWith(blanks(12) + "Halvex Hardware\n"));
    // The job passes through a file on its way to the queue, so nobody but the owner may write to
    // its folder.
    EXPECT_FALSE(QFileInfo(QFileInfo(pos::jobFilePath()).path()).permissions().testAnyFlags(QFile::WriteGroup | QFile::WriteOther));

    QByteArray big;
    // The lines are numbered so that a lost, repeated or swapped block would change the bytes,
    // which one repeated letter would not show.
    for (int i = 0; big.size() < 200 * 1024; ++i)
        big += "line " + QByteArray::number(i) + "\n";
    ASSERT_TRUE(pos::printjob(big));
    EXPECT_EQ(queue.nextJob(), big);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_TRUE(rec.ui.questions().isEmpty());

    // Each till-roll line is a job of its own.
    pos::ReceiptSettings s;
    pos::TillRoll roll(7, s);
    pos::RollLine l{"A100", "2", "Hammer", "1.50", "3.00", "0.45"};
    roll.add(l, kNow);
    // A till-roll line is sent under character set 0, the U.S. one, not the receipt's set 3, with
    // the same table 16. The length 6 is needed because of the zero byte.
    EXPECT_EQ(queue.nextJob(), QByteArray("\x1bR\x00\x1bt\x10", 6) + pos::rollLineText(l).toLatin1());
    // With cashDrawer at 0 the roll still takes the line but sends no job.
    s.cashDrawer = 0;
    pos::TillRoll quiet(7, s);
    quiet.add(l, kNow);
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
}

TEST_F(ReceiptQueue, NotConnectedBuildsTheJobAndSendsNothing)
{
    for (const char *q : {"Not Connected", ""}) {
        setPref("posprinter", q);
        // The job file of the round before is removed, so the one read below must come from this
        // call.
        QFile::remove(pos::jobFilePath());
        EXPECT_FALSE(pos::printreceipt(drillSale(), QString()));
        EXPECT_EQ(testutil::readFile(pos::jobFilePath()), pos::receiptJob(drillSale(), QString(), ep::tailFromPrefs()));
    }
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
    EXPECT_TRUE(messages().isEmpty() && rec.ui.questions().isEmpty());
    // Goods In prints nothing at all.
    auto goods = drillSale();
    // The queue is set again for this part, so it is the mode alone that stops the printing. Not
    // even a job file is written, unlike without a printer.
    goods.mode = pos::Mode::GoodsIn;
    setPref("posprinter", "hxpos");
    QFile::remove(pos::jobFilePath());
    EXPECT_FALSE(pos::printreceipt(goods, QString()));
    EXPECT_FALSE(pos::printendofday(pos::Mode::GoodsIn, kNow));
    EXPECT_FALSE(QFile::exists(pos::jobFilePath()));
}

// A queue that refuses the job asks whether to try again: Yes sends again,
// No gives up without a further word. A name that is no queue (none to try
// again) is said by name, without the question.
TEST_F(ReceiptQueue, FailedDeliveriesAskToTryAgain)
{
    const QString question = "Sending to printer failed check cables and power and try again?";
    ASSERT_EQ(testutil::run("cupsreject", {"hxpos"}), 0);
    // The first refusal is answered with Yes, which sends once more; the second with No, which
    // ends it. The same question is therefore recorded twice.
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    EXPECT_FALSE(pos::printreceipt(drillSale(), QString()));
    EXPECT_EQ(rec.ui.questions(), QStringList(2, question));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    ASSERT_EQ(testutil::run("cupsaccept", {"hxpos"}), 0);
    // Once the queue accepts again nothing may turn up: a refused job is not kept for later.
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());

    // A name with a blank, one that a print command could take for an option, and one that is well
    // formed but unknown all have to end in the same message.
    for (const char *name : {"hx pos", "-h", "no-such-queue"}) {
        setPref("posprinter", name);
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::No};
        EXPECT_FALSE(pos::printreceipt(drillSale(), QString())) << name;
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << name;
        EXPECT_EQ(messages(), QStringList{QStringLiteral("The receipt printer \"%1\" is no longer in the system's "
                                                         "printer settings, so nothing was printed: choose another one "
                                                         "beside \"POS Printer\" on the Receipts tab of the settings.")
                                              .arg(name)})
            << name;
    }

    rec.ui.clear();
    EXPECT_FALSE(pos::directposprinter(support.file("gone.tmp"), QString()));
    // The message gives the file's name without its folder.
    EXPECT_EQ(messages(), QStringList{"Couldn't open job file gone.tmp"});

    // A job file that cannot be written is said once, and nothing is sent.
    setPref("posprinter", "hxpos");
    rec.ui.clear();
    QFile::remove(pos::jobFilePath());
    // A folder in the place of the job file makes writing fail for any user, which file
    // permissions would not do for root. The file has to go first, since a folder cannot be made
    // where a file exists.
    ASSERT_TRUE(QDir().mkpath(pos::jobFilePath()));
    EXPECT_FALSE(pos::printreceipt(drillSale(), QString()));
    EXPECT_EQ(messages().size(), 1) << messages().join("|").toStdString();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    // Taken away again, or the folder would keep later jobs from being written.
    QDir(pos::jobFilePath()).removeRecursively();
    EXPECT_TRUE(queue.nextJob(1500).isEmpty());
}

} // namespace
