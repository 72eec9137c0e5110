// What the inspector shows of an element the user presses on the label
// editor's canvas, in the main window the start-up opens: where its data
// comes from (the data source panel) and its data text (the field-data
// editor's reading), whatever the letter case of the stored codes.
#include "appfixture.h"

#include "app/labelcanvas.h"
#include "app/menucommands.h"
#include "state/enginestate.h"
#include "layout/loader.h"
#include "mainwindow/kinds.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"

#include <QDir>
#include <QTest>

using namespace apptest;
namespace pl = parselabels;

namespace {

class InspectorSource : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        w().TabPanel1()->setValue(2);
        canvas = w().canvas6();
        ASSERT_NE(canvas, nullptr);
        canvas->resize(646, 496);
        rec.ui.clear();
    }
    void TearDown() override
    {
        pl::resetEngineState();
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    // An A4 layout (about 8 pixels a millimetre on the canvas) of one text
    // block at 10, 10 mm holding the data, opened and in edit mode, the
    // block pressed on.
    void pressOnBlockOf(const QString &header, const QString &data)
    {
        const QString path = templates + QStringLiteral("/Block");
        ASSERT_TRUE(testutil::writeFile(
            path, ("<Label|T=0|L=0|A=1|D=1|W=210|H=297||" + header + "|PW=210|PH=297|Batch^^^b0|Lot^^^|>\r<Header>\r</Header>\r"
                   "<Text|X=10|Y=10|W=30|H=20|Data=" + data + "|Font=Arial|Size=12|Style=|Align=Left|>\r").toUtf8()));
        if (pl::editor().editmode) {
            rec.ui.answers = {ui::Answer::No};
            app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        }
        pl::SetLabelLayoutName(nullptr, path);
        pl::loadtemplate(path, false);
        app::menuparts()->doeditlayouts(30, QStringLiteral("Edit Layout"));
        ASSERT_TRUE(pl::editor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 100));
        ASSERT_GE(pl::editor().selecteditem, 0);
    }
    static sidebar::DataSidebarContainer *dataPanel()
    {
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        return shell ? shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1() : nullptr;
    }
    QString templates;
    QWidget *canvas = nullptr;
};

// The panel reads a source's codes in any letter case and a column's number
// from its leading digits, as the property panel does.
TEST_F(InspectorSource, TheDataSourcePanelReadsCodesInAnyLetterCase)
{
    const struct {
        const char *header, *data, *source, *base;
    } cases[] = {
        {"halvxitems", "~csv column item 3~", "CSV File", "C"},
        {"halvxitems", "~CSV Column Item 12x~", "CSV File", "L"},
        {"halvxitems", "excelcell(C)", "Excel File", "C"},
        {"halvxitems", "ExcelCell(D)", "Excel File", "D"},
        {"halvxitems", "%f2%", "Print Time Fields", "Batch"},
        {"halvxitems", "%F3%", "Print Time Fields", "Lot"},
        {"halvxitems", "\"plain\"", "Text", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        pressOnBlockOf(QLatin1String(c.header), QLatin1String(c.data));
        sidebar::DataSidebarContainer *panel = dataPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->dataFrom()->text(), QLatin1String(c.source));
        if (c.base)
            EXPECT_EQ(panel->basePopBtn()->text(), QLatin1String(c.base));
    }
}

} // namespace
