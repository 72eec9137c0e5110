// A layout as the new-layout wizard writes it, given a text and a Code 128
// element, printed by bench/printrun from the support folder's own items
// database: every item's name reads back from the PDF (pdftotext) and every
// id decodes from its bars (pdftoppm at 300 dpi, zbarimg).
#include "db/databaseutils.h"
#include "db/schema.h"
#include "layout/newlayout.h"
#include "state/appstate.h"
#include "state/runstate.h"
#include "support/printrunfolder.h"
#include "support/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace du = databaseutils;

namespace {

// Builds a layout from wizard entries, adds a text and a barcode element, prints it and reads
// names and ids back from the PDF. These rows fill the database and drive the name check, but the
// expected ids are written out again at the end, so a change here needs one there too. The
// database must exist and the element lines must be in place before the print tool starts.
const struct {
    const char *id, *name;
} kItems[] = {{"BK-0001", "Moby Dick"}, {"BK-0002", "Middlemarch"}, {"BK-0003", "Dubliners"}};

} // namespace

TEST(WizardLayout, PrintsEachItemsNameAndBarsFromTheSupportFoldersDatabase)
{
    // Only a negative result counts as a missing tool, so one that answers -v with a non-zero exit
    // code still passes.
    for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"})
        if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
            HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
        }
    // The items database where the program keeps it: the support folder.
    testutil::PrintRunFolder printing;
    QList<testutil::PrintRunFolder::Item> items;
    for (const auto &item : kItems)
        items.append({QString::fromLatin1(item.id), QString::fromLatin1(item.name)});
    // create() hands back an error text; empty means the database is ready.
    ASSERT_EQ(printing.create(items), QString());

    // Three 90 x 40 mm labels across an A4 sheet's first rows, on the items.
    newlayout::Entries e;
    e.name = QStringLiteral("Book Labels");
    e.top = QStringLiteral("10");
    e.left = QStringLiteral("10");
    // Two across and five down fit the sheet: 10 + 2 x 90 = 190 of 210 mm, and 10 + 5 x 40 = 210
    // of 297 mm. The three items therefore share one page.
    e.across = QStringLiteral("2");
    e.down = QStringLiteral("5");
    e.width = QStringLiteral("90");
    e.height = QStringLiteral("40");
    e.pageWidth = QStringLiteral("210");
    e.pageHeight = QStringLiteral("297");
    e.sourceCell = 3;
    e.tableCell = 0;
    // A fixed locale keeps the typed numbers from depending on the machine's settings.
    e.locale = QLocale::c();
    QStringList lines = newlayout::layoutLines(e);
    const qsizetype footer = lines.indexOf(QStringLiteral("<Footer=>"));
    // Stops the case when the footer line is absent (-1), as the inserts below count from its
    // index.
    ASSERT_GT(footer, 0);
    // Each insert pushes the footer down, so the offsets rise by one to keep the order text,
    // separator, barcode, separator, footer. The text ends at 2 + 7 = 9 mm, above the bars that
    // start at 12 and end at 34 of the label's 40 mm.
    lines.insert(footer, QStringLiteral("<Text|X=3|Y=2|W=80|H=7|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>"));
    lines.insert(footer + 1, QStringLiteral("#Next Item"));
    lines.insert(footer + 2, QStringLiteral("<Barcode|X=3|Y=12|W=80|H=22|Data=[itemfield0]|Type=Code 128|Width=57|"
                                            "Align=Left|Item=100|Humans=1|>"));
    lines.insert(footer + 3, QStringLiteral("#Next Item"));
    const QString layout = printing.layout(QStringLiteral("Book Labels"));
    ASSERT_TRUE(testutil::writeFile(layout, "\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8()));

    const QString pdf = printing.file(QStringLiteral("books.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();

    QByteArray text;
    ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text), 0);
    for (const auto &item : kItems)
        EXPECT_TRUE(text.contains(item.name)) << item.name << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("*****"));

    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                             pdf, printing.file(QStringLiteral("page"))}),
              0);
    QStringList codes;
    // entryList() gives bare names, so file() has to put the folder back before each page image is
    // read.
    for (const QString &png : QDir(printing.home()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name)) {
        QByteArray out;
        // All symbologies are switched off before Code 128 is switched on, so nothing else can be
        // decoded. The exit code is not looked at; an unread label shows up as a missing id in the
        // final comparison.
        testutil::run(QStringLiteral("zbarimg"),
                      {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                       QStringLiteral("-Scode128.enable"), printing.file(png)},
                      &out);
        for (const QByteArray &c : out.split('\n'))
            if (!c.trimmed().isEmpty())
                codes << QString::fromUtf8(c.trimmed());
    }
    // The decoder's order need not follow the labels. Sorting keeps duplicates, so a label printed
    // twice still fails the comparison.
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"BK-0001", "BK-0002", "BK-0003"}));
}
