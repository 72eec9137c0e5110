// A barcode set up only through the inspector's panels (the symbology menu,
// the data source menus), saved by the engine and printed by bench/printrun
// from the support folder's own items database: the bars decode (pdftoppm,
// zbarimg) to the item's id with its check digit.
#include "sidebarfixture.h"
#include "support/printrunfolder.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "layout/newlayout.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace du = databaseutils;

namespace {

using namespace sidebar;

const char kNames[] = "<User>\rCode\rName\r<Item>\rCode\rDescription\r<Location>\rLocation ID\r<End>";

class PanelPrint : public SidebarTest {
protected:
    void SetUp() override
    {
        SidebarTest::SetUp();
        init::data1title = QStringLiteral("Item");
        init::data2title = QStringLiteral("User");
        init::data3title = QStringLiteral("Location");
        const QString english = support.file(QStringLiteral("Personalities/Plain/English"));
        ASSERT_TRUE(QDir().mkpath(english));
        ASSERT_TRUE(testutil::writeFile(english + QStringLiteral("/fieldnames.fil"), kNames));
        init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Plain"));
    }
    EditModeSidebarContainer *panels() { return shell.EditModeSidebarContainer1(); }
};

TEST_F(PanelPrint, Gs113OnTheItemsIdDecodesWithItsCheckDigit)
{
    for (const char *tool : {"pdftoppm", "zbarimg"})
        if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0) {
            HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
        }

    // A 90 x 40 mm label on the items, as the new-layout wizard writes it,
    // with one barcode of another symbology and literal data.
    newlayout::Entries e;
    e.name = QStringLiteral("Shelf");
    e.top = e.left = QStringLiteral("10");
    e.across = QStringLiteral("1");
    e.down = QStringLiteral("1");
    e.width = QStringLiteral("90");
    e.height = QStringLiteral("40");
    e.pageWidth = QStringLiteral("210");
    e.pageHeight = QStringLiteral("297");
    e.sourceCell = 3;
    e.tableCell = 0;
    e.locale = QLocale::c();
    QStringList lines = newlayout::layoutLines(e);
    const qsizetype footer = lines.indexOf(QStringLiteral("<Footer=>"));
    ASSERT_GT(footer, 0);
    lines.insert(footer, QStringLiteral("<Barcode|X=5|Y=5|W=100%|H=25|Data=123|Type=Code 128|Width=57|Align=Left|"
                                        "Item=100|Humans=1|>"));
    lines.insert(footer + 1, QStringLiteral("#Next Item"));
    open("\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8(), QStringLiteral("Shelf"));

    int barcode = -1;
    for (int i = 0; i < parselabels::editorDocument().items().size(); ++i)
        if (parselabels::editorDocument().item(i).startsWith(QLatin1String("<Barcode")))
            barcode = i;
    ASSERT_GE(barcode, 0);
    select(barcode);

    {
        uicommon::ScopedMenuChooser pick(uicommon::choosePath(QStringLiteral("GS1 Codes/GS1 13")));
        panels()->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->BarcodeButton_MouseDown();
    }
    DataSidebarContainer *data = panels()->DataSidebar1()->DataSidebarContainer1();
    {
        QStringList offered;
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Database Field"), &offered));
        data->dataFrom()->push();
        EXPECT_TRUE(offered.contains(QStringLiteral("Database Field"))) << offered.join(',').toStdString();
    }
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Code")));
        data->fldPopBtn()->push();
    }
    const QStringList out = saved(QStringLiteral("Shelf"));
    const QStringList bars = out.filter(QRegularExpression(QStringLiteral("^<Barcode")));
    ASSERT_EQ(bars.size(), 1) << out.join('\n').toStdString();
    const QString line = bars.first();
    EXPECT_TRUE(line.contains(QLatin1String("|Data=[itemfield0]|"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("|Type=EAN 13|"))) << line.toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // The saved file printed where the program keeps its items.
    testutil::PrintRunFolder printing;
    ASSERT_EQ(printing.create({{QStringLiteral("501234567890"), QStringLiteral("Shelf bracket")}}), QString());
    const QString layout = printing.layout(QStringLiteral("Shelf"));
    ASSERT_TRUE(testutil::writeFile(layout, savedBytes));
    const QString pdf = printing.file(QStringLiteral("shelf.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();

    const QString page = printing.file(QStringLiteral("page"));
    ASSERT_EQ(testutil::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, page}),
              0);
    QByteArray decoded;
    testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), page + QStringLiteral(".png")}, &decoded);
    EXPECT_EQ(decoded.trimmed(), QByteArray("EAN-13:5012345678900"));
}

} // namespace
