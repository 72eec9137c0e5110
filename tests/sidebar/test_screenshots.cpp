// Every page of the inspector shell and every kind's panels, shown under
// an X server and written as pictures ($HX_SCREENSHOT_DIR, by default
// "screenshots/sidebar" in the build tree), each its size and not blank.
//
//   HX_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/sidebar/sidebar_test_screenshots
#include "sidebarfixture.h"

#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/mainside.h"
#include "sidebar/editmodecontainer.h"
#include "layoutwin/listbuilder.h"
#include "sidebar/panels.h"
#include "sidebar/printtimelist.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"

#include <QRadioButton>
#include <QSet>
#include <QTest>
#include "support/editorlayout.h"

namespace {

using namespace sidebar;

QString shotDir()
{
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::currentPath())).filePath("screenshots/sidebar");
    QDir().mkpath(dir);
    return dir;
}

void shoot(QWidget *w, const QString &name)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage img = w->grab().toImage();
    ASSERT_TRUE(img.save(QDir(shotDir()).filePath(name + ".png")));
    EXPECT_EQ(img.size(), w->size() * img.devicePixelRatio());
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 5)
        for (int x = 0; x < img.width(); x += 5)
            colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 4) << name.toStdString() << " looks blank";
}

class Screens : public SidebarTest {
protected:
    void SetUp() override
    {
        SidebarTest::SetUp();
        shell.resize(328, 360);
        shell.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell, 3000));
    }
};

TEST_F(Screens, EveryShellPageAndEveryKindsPanels)
{
    // The fields' parts are joined by "\u00b1".
    const QByteArray withFields =
        QByteArray(kSixKinds)
            .replace("<Title=Six>\r", "<Vers=0>\r<Title=Six>\r<OSF|Batch@@@@B42|Item@halvxitem@select * from items@itemfield1@|>\r")
            .replace("@", "\xC2\xB1");
    open(withFields);
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(testutil::editorDocument());
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->fieldNames.size(), 2u);
    // A choice field, as the older layouts define one.
    layout->fieldNames.insert(layout->fieldNames.begin() + 1,
                              LabelManager::KorvaneOnScreenField(QStringLiteral("Colour"),
                                                                 QStringLiteral("^P^Red~Green~Blue^Green")));
    noMainWindow().setRowDatasets(QStringList(3));
    shell.setEditMode(false);
    shell.TemplateLoaded();
    ASSERT_EQ(shell.customFldLst()->ListCount(), 3);
    shoot(&shell, QStringLiteral("page2-print-time-fields"));
    shell.setEditMode(true);
    shoot(&shell, QStringLiteral("page1-no-selection"));
    EditModeSidebarContainer *p = shell.EditModeSidebarContainer1();
    const struct {
        int line;
        const char *kind;
    } kinds[] = {{TextLine, "text"},       {BarcodeLine, "barcode"}, {RectangleLine, "rectangle"},
                 {PictureLine, "picture"}, {LineLine, "line"},       {CircleLine, "circle"}};
    for (const auto &k : kinds) {
        select(k.line);
        for (int tab = 0; tab < 3; ++tab) {
            p->formatTabs()->setSelectedCell(tab);
            static const char *const tabs[] = {"format", "data", "arrange"};
            shoot(&shell, QStringLiteral("page0-%1-%2").arg(QLatin1String(k.kind), QLatin1String(tabs[tab])));
        }
        p->formatTabs()->setSelectedCell(0);
    }
    // The barcode panel's size page, for a Data Matrix symbol.
    select(BarcodeLine);
    p->ItemSpecificSidebarContainer1()->BarcodeSidebar1()->setCodeType(QStringLiteral("DataMatrix"));
    shoot(&shell, QStringLiteral("page0-barcode-datamatrix"));
    // The image source panel with a chosen path, and the alignment panel
    // that no container shows.
    select(PictureLine);
    p->formatTabs()->setSelectedCell(1);
    p->DataSidebar1()->ImageSidebarContainer1()->setImagePath(QStringLiteral("/srv/pictures/logo.png"));
    shoot(&shell, QStringLiteral("page0-picture-data-path"));
    // The image source panel's other two choices (115 high).
    p->DataSidebar1()->ImageSidebarContainer1()->setImagePath(QStringLiteral("%CompanyInfo20%"));
    shoot(&shell, QStringLiteral("page0-picture-data-logo"));
    p->DataSidebar1()->ImageSidebarContainer1()->setImagePath(QString());
    shoot(&shell, QStringLiteral("page0-picture-data-current"));
    // The data source panel's pages, each as a loaded data text shows it:
    // a record field (with the field row), a CSV column, a print-time field,
    // a calculation and serial numbers (the editor button), plain text.
    select(BarcodeLine);
    p->formatTabs()->setSelectedCell(1);
    const struct {
        const char *data, *name;
    } sources[] = {
        {"[Item.Description]", "database-field"}, {"~CSV Column Item 3~", "csv-column"},
        {"{Batch}", "print-time-field"},          {"\"A\" & [Item.Name]", "calculation"},
        {"\u00a7X.1..99.1.4\u00a7", "serial-numbers"}, {"Hello", "text"},
    };
    for (const auto &src : sources) {
        p->DataSidebar1()->DataSidebarContainer1()->setData(QString::fromUtf8(src.data));
        shoot(&shell, QStringLiteral("page0-barcode-data-%1").arg(QLatin1String(src.name)));
    }
    p->formatTabs()->setSelectedCell(0);
    // The list builder with the opener's rows and one added.
    layoutwin::ListBuilderWindow list;
    list.addRow(QStringLiteral("Red"));
    list.addRow(QStringLiteral("Green"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list, 3000));
    list.addBtn()->push();
    shoot(&list, QStringLiteral("list-builder"));
    list.doneBtn()->push();
    AlignmentSidebarContainer align;
    align.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&align, 3000));
    shoot(&align, QStringLiteral("alignment-panel"));
    EXPECT_TRUE(changes.isEmpty()) << changes.join(',').toStdString();
}

} // namespace
