// The start-up ties the parts of the program together: the main window's
// services reach the application's own procedures, the personalities are
// applied by the preference load and read the main window's controls, the
// field-name lists of the database layer and of the personalities agree,
// and the folders come from the bundled copy.
#include "appfixture.h"

#include "app/startupparts.h"
#include "app/fileutils.h"
#include "mainwindow/kinds.h"
#include "pages/editor/labelcanvas.h"
#include "app/partlinks.h"
#include "layout/render.h"
#include "db/dbaseconnect.h"
#include "mainwindow/kinds.h"
#include "state/enginestate.h"
#include "mainwindow/kinds.h"
#include "layout/datasources.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/layoutlinks.h"
#include "layout/recordsource.h"
#include "layoutwin/datasourcewindows.h"
#include "state/wordforms.h"
#include "records/datastore.h"
#include "uicommon/ButtonBox.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "personality/pickers.h"
#include "prefsui/settingsbinding.h"
#include "uicommon/commondialogs.h"
#include "uicommon/splashscreen.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <string>
#include <typeinfo>
#include "support/editorlayout.h"

using namespace apptest;

class PartLinks : public AppTest {
protected:
    void TearDown() override
    {
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }

    QString defaultLayoutPath() const { return support(QStringLiteral("LabelTemplates/Default Layout")); }
    // The program started with this layout as its default layout.
    void startWithDefaultLayout(const QByteArray &layout)
    {
        ASSERT_TRUE(QDir().mkpath(support(QStringLiteral("LabelTemplates"))));
        ASSERT_TRUE(testutil::writeFile(defaultLayoutPath(), layout));
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
    }
    static app::LabelCanvas *editorCanvas() { return dynamic_cast<app::LabelCanvas *>(mainwin::instance().canvas6()); }
};

TEST_F(PartLinks, AfterTheStartThePartsReachEachOther)
{
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(mainwin::exists());
    mainwin::main &w = mainwin::instance();

    // The personality applied by the preference load, from the bundled copy.
    EXPECT_TRUE(QFileInfo(support(QStringLiteral("Personalities/Default/English/fieldnames.fil"))).isFile());

    // The personality reads the main window's controls.
    QObject *box = w.ControlByNameIndex(QStringLiteral("Itemfield"), 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(personality::mainControl(QStringLiteral("Itemfield"), 0), box);

    // The common windows: the main window, the name.
    EXPECT_EQ(commondialogs::mainWindow(), static_cast<QWidget *>(&w));
    EXPECT_EQ(AppState::Name, QStringLiteral("Halvex Pro"));

    // The field names of the personality in use.
    const QStringList rows = importstuff::fieldNameListRows(QStringLiteral("items"));
    EXPECT_GT(rows.size(), 12);

    // The record layer's handlers are registered on the new window: the
    // item boxes' menu with the clone.
    EXPECT_TRUE(w.hasHandler(QStringLiteral("Itemfield_ConstructContextualMenu")));
    EXPECT_TRUE(w.hasHandler(QStringLiteral("Itemfield_ContextualMenuAction")));
    // The money box's fields book through the deposit engine.
    for (const char *h : {"EditField1_KeyDown", "EditField2_KeyDown", "EditField5_KeyDown", "EditField6_KeyDown",
                          "EditField7_GotFocus"})
        EXPECT_TRUE(w.hasHandler(QString::fromLatin1(h))) << h;
    // The report wizard's menus filled themselves as the window opened;
    // before a record kind the barcode menu offers only "No Barcode".
    auto menuRows = [](kinds::PopupMenu *m) {
        QStringList r;
        for (int i = 0; i < m->ListCount(); ++i)
            r << m->List(i);
        return r;
    };
    EXPECT_EQ(menuRows(w.PopupMenu5()), QStringList{"No Barcode"});
    EXPECT_EQ(w.PopupMenu5()->listIndex(), -1);
    EXPECT_EQ(menuRows(w.PopupMenu9()), QStringList({"Across", "Down"}));
    EXPECT_EQ(w.PopupMenu9()->currentText(), "Across");
    EXPECT_EQ(menuRows(w.PopupMenu7()), QStringList({"=", "like", "<", ">"}));
    EXPECT_EQ(w.PopupMenu8()->currentText(), "No Selection");
    EXPECT_EQ(w.PopupMenu8()->ListCount(), 8);

    // The database connection window within the main window, and its
    // start-up stage is the real one.
    EXPECT_EQ(app::connectionWindowHost().mainWindow(), static_cast<QWidget *>(&w));

    // The application hands the settings opening its start-up and main
    // window; with no settings window installed it opens the start-up's
    // stand-in at the page.
    const init::SettingsOpener opener = app::settingsOpener();
    init::SettingsApplication &b = opener.application;
    events.clear();
    init::showprefs(0, opener);
    EXPECT_EQ(events, QStringList{QStringLiteral("settings 0")});
    EXPECT_EQ(init::preflayer, 0);
    b.importWizard(98);
    EXPECT_EQ(w.ControlByName(QStringLiteral("Toplabel"))->property("Text").toString(),
              QStringLiteral("User Data Import Instructions"));
    auto *reverse = qobject_cast<QWidget *>(w.ControlByName(QStringLiteral("PopupMenu10")));
    EXPECT_TRUE(reverse->isHidden());
    b.importWizard(88);
    EXPECT_EQ(w.ControlByName(QStringLiteral("Toplabel"))->property("Text").toString(),
              QStringLiteral("Item Data Import Instructions"));
    EXPECT_FALSE(reverse->isHidden());
    EXPECT_FALSE(qobject_cast<QWidget *>(w.ControlByNameIndex(QStringLiteral("ScreenText"), 16))->isHidden());

    // The main window's close runs the close-down: preferences saved, exit 0.
    QFile::remove(support(QStringLiteral("Preferences/HXEPrefs.prf")));
    mainwin::application()->closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Preferences/HXEPrefs.prf"))));
}

TEST_F(PartLinks, MissingBackupsFolderComesFromTheBundledCopy)
{
    // A bundled copy of our own with a file in its "Backups".
    QTemporaryDir bundle;
    const QString stock = bundle.filePath(QStringLiteral("Backups"));
    QDir().mkpath(stock);
    ASSERT_TRUE(testutil::writeFile(stock + QStringLiteral("/README.txt"), "backups land here\n"));
    App::setBundleresources(bundle.path());
    App::setSupportLocator(App::supportFolderLocator());
    ASSERT_FALSE(App::supportLoc().isEmpty());
    app::linkParts();

    const QString backups = support(QStringLiteral("Backups"));
    databaseutils::GetBackupsFolder();  // filled in with the support folder already
    ASSERT_TRUE(QFileInfo(backups + QStringLiteral("/README.txt")).isFile());

    // Deleted during the run: put back from the bundled copy.
    ASSERT_EQ(MainMod::DeleteEntireFolder(backups, false), 0);
    EXPECT_EQ(databaseutils::GetBackupsFolder(), backups);
    EXPECT_EQ(testutil::readFile(backups + QStringLiteral("/README.txt")), QByteArray("backups land here\n"));

    // Without one in the bundled copy it is made empty.
    ASSERT_EQ(MainMod::DeleteEntireFolder(backups, false), 0);
    ASSERT_EQ(MainMod::DeleteEntireFolder(stock, false), 0);
    EXPECT_EQ(databaseutils::GetBackupsFolder(), backups);
    EXPECT_TRUE(QDir(backups).isEmpty());
}

TEST_F(PartLinks, TheStartUsesTheRealSplashWhichClosesItselfAfterASecond)
{
    resetStartup();
    app::linkParts();
    QElapsedTimer t;
    t.start();
    bool seen = false;
    QTimer::singleShot(300, [&] { seen = splashscreen::openWindow() && splashscreen::openWindow()->isVisible(); });
    app::startupparts()->splash();
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(seen);
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(!splashscreen::openWindow() || !splashscreen::openWindow()->isVisible());
}

TEST_F(PartLinks, ThePreferenceLoadOpensTheDefaultLayout)
{
    ASSERT_NO_FATAL_FAILURE(startWithDefaultLayout("<Label|T=0|L=0|A=2|D=3|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r"
                                                   "</Header>\r<Text|X=1|Y=1|W=9|H=9|Data=Hi|Font=Arial|Size=9|Style=|Align=>\r"));
    const QString path = defaultLayoutPath();
    EXPECT_EQ(testutil::editorDocument().file.savename, path);
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path);
    ASSERT_EQ(testutil::editorDocument().items().size(), 2);
    EXPECT_TRUE(testutil::editorDocument().items()[1].contains(QLatin1String("{\\rtf1")));
    // The engine reads the running window's page.
    ASSERT_TRUE(parselabels::recordpage().installed());
    EXPECT_EQ(parselabels::recordpage()->shownRecord().page(), mainwin::instance().TabPanel1()->value());
}

TEST_F(PartLinks, TheLabelEditorCanvasDrawsTheOpenedLayout)
{
    ASSERT_NO_FATAL_FAILURE(
        startWithDefaultLayout("<Label|T=0|L=0|A=2|D=3|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r</Header>\r"
                               "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r"
                               "<Text|X=25|Y=2|W=20|H=9|Data=\"Hello\"|Font=Arial|Size=12|Style=Bold|Align=Left|>\r"));
    auto *canvas = editorCanvas();
    ASSERT_NE(canvas, nullptr) << "canvas6 is not the label canvas";
    testutil::editorLayout().run.scaler = 1.0; // the editor at one pixel a point
    canvas->resize(400, 200);
    const QImage shot = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The sheet stands at the page's origin, the canvas's top left corner
    // while the editor is not scrolled (no margin of its own: scrolling
    // moves it by exactly the scroll values); the backdrop is grey 222.
    const int m = 0;
    EXPECT_EQ(shot.pixel(m + 1, m + 1), qRgb(255, 255, 255));          // the label
    EXPECT_EQ(shot.pixel(m + 20, m + 15), qRgb(0, 0, 255));            // the rectangle's fill
    EXPECT_EQ(shot.pixel(m + 5, m + 5), qRgb(0, 0, 0));                // its outline
    EXPECT_EQ(shot.pixel(m + 150, m + 40), qRgb(222, 222, 222));       // the backdrop beyond 50 mm
    int ink = 0;                                                       // the text, 25 mm in
    for (int y = m + 5; y < m + 30; ++y)
        for (int x = m + 70; x < m + 127; ++x)
            ink += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(ink, 30);
    // The walk's redraw link reaches it.
    EXPECT_NE(parselabels::canvasRedraw(), nullptr);
}

// The editor draws the page sheet with its shadow where the scroll bars put
// it, the section tabs in edit mode, and says so when no layout is open.
TEST_F(PartLinks, TheLabelEditorCanvasDrawsTheScrolledSheetAndTheSectionTabs)
{
    // A 120 x 80 mm page of 2 x 2 labels from 40 mm across and 30 mm down,
    // with a header.
    ASSERT_NO_FATAL_FAILURE(
        startWithDefaultLayout("<Label|T=30|L=40|A=2|D=2|W=50|H=25||halvxitems|PW=120|PH=80|>\r<Header>\r</Header>\r"
                               "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r"));
    mainwin::main &w = mainwin::instance();
    auto *canvas = editorCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(w.ScrollBar2(), nullptr);
    ASSERT_NE(w.ScrollBar3(), nullptr);
    testutil::editorLayout().run.scaler = 1.0; // the editor at one pixel a point
    canvas->resize(500, 300);
    editorpage::pageEditor().editmode = true;
    auto shot = [&] { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(222, 222, 222), blue = qRgb(0, 0, 255),
               tab = qRgb(224, 224, 224), edge = qRgb(100, 100, 100);

    // Not scrolled: the page (340 x 226 units) at 0, 0; the tabs at 30 mm
    // (85 units) on the left edge, their blue line across the canvas.
    QImage a = shot();
    EXPECT_EQ(a.pixel(1, 1), white);
    EXPECT_EQ(a.pixel(338, 224), white);
    EXPECT_LT(qRed(a.pixel(341, 100)), 215); // the shadow just outside
    EXPECT_EQ(a.pixel(347, 100), grey);      // none six units out
    EXPECT_EQ(a.pixel(480, 85), blue);
    EXPECT_EQ(a.pixel(2, 82), tab);          // the tab's opened bottom
    EXPECT_EQ(a.pixel(0, 75), edge);         // its left edge
    EXPECT_EQ(a.pixel(113 + 20, 85 + 15), blue); // the label's rectangle, the label at 40 mm, 30 mm
    EXPECT_EQ(canvas->property("offsetX").toInt(), 0);
    EXPECT_EQ(canvas->property("offsetY").toInt(), 0);

    // Scrolled by 100 across and 50 down: the sheet at -100, -50, the
    // offsets 100 and 50; the tab leaves with the scroll, its line stays.
    // The page and its margin (360 x 246 units) fit in 500 x 300, where the
    // bars do not move: the canvas is made smaller than the page first.
    canvas->resize(250, 190);
    canvas->Resize();
    ASSERT_EQ(w.ScrollBar3()->maximum(), 110);
    ASSERT_EQ(w.ScrollBar2()->maximum(), 56);
    w.ScrollBar3()->setValue(100);
    w.ScrollBar2()->setValue(50);
    QImage b = shot();
    EXPECT_EQ(canvas->property("offsetX").toInt(), 100);
    EXPECT_EQ(canvas->property("offsetY").toInt(), 50);
    EXPECT_EQ(b.pixel(0, 0), white);
    EXPECT_EQ(b.pixel(238, 174), white);
    EXPECT_EQ(b.pixel(247, 100), grey);
    EXPECT_EQ(b.pixel(100, 183), grey);
    EXPECT_EQ(b.pixel(2, 35), blue);   // the line at 85 - 50, no tab over it
    EXPECT_EQ(b.pixel(2, 32), white);  // the tab went left with the scroll
    EXPECT_EQ(b.pixel(113 - 100 + 20, 85 - 50 + 15), blue); // the label moved with the sheet
    w.ScrollBar3()->setValue(0);
    w.ScrollBar2()->setValue(0);
    canvas->resize(500, 300);

    // No layout: grey with "No Layout Selected" in the middle.
    editorpage::pageEditor().editmode = false;
    testutil::editorDocument().file.labellayoutname.clear();
    QImage c = shot();
    ASSERT_EQ(c.size(), QSize(500, 300));
    EXPECT_EQ(c.pixel(5, 5), grey);
    int ink = 0;
    for (int y = 120; y < 180; ++y)
        for (int x = 50; x < 450; ++x)
            ink += qGray(c.pixel(x, y)) < 180;
    EXPECT_GT(ink, 200);
}

// A one-label layout's sheet is the label itself at its left and top (10 mm
// and 5 mm: 28 and 14 units); a footer gets its tab at its top.
TEST_F(PartLinks, TheLabelEditorCanvasDrawsAOneLabelSheetAndTheFooterTab)
{
    ASSERT_NO_FATAL_FAILURE(
        startWithDefaultLayout("<Label|T=5|L=10|A=1|D=1|W=50|H=25||halvxitems|PW=60|PH=40|>\r<Header>\r</Header>\r"
                               "<Rectangle|X=2|Y=2|W=20|H=10|WW=1|Fill=0,0,255||>\r<Footer=10=>\r</Footer>\r"));
    auto *canvas = editorCanvas();
    ASSERT_NE(canvas, nullptr);
    testutil::editorLayout().run.scaler = 1.0; // the editor at one pixel a point
    canvas->resize(500, 300);
    editorpage::pageEditor().editmode = true;
    const QImage a = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    editorpage::pageEditor().editmode = false;
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(222, 222, 222), blue = qRgb(0, 0, 255);
    EXPECT_EQ(a.pixel(30, 50), white);
    EXPECT_EQ(a.pixel(168, 83), white);       // the label's far corner (141 x 70 units)
    EXPECT_LT(qRed(a.pixel(26, 50)), 215);    // its shadow
    EXPECT_EQ(a.pixel(21, 50), grey);
    EXPECT_EQ(a.pixel(250, 60), grey);        // no page sheet beyond the label
    EXPECT_EQ(a.pixel(28, 60), qRgb(200, 200, 200)); // the margin line at 10 mm
    EXPECT_EQ(a.pixel(300, 14), blue);        // the header and body tabs' line
    EXPECT_EQ(a.pixel(300, 85), blue);        // the footer's, at 40 - 10 mm
    EXPECT_EQ(a.pixel(35, 30), blue);         // the label's rectangle at 10 + 2, 5 + 2 mm
}

// The report wizard's "Create" writes the report from the page's settings,
// and a workbook or ODBC layout asks through the data-source windows.
TEST_F(PartLinks, TheWizardsCreateWritesTheReportAndDataSourcesHaveTheirWindows)
{
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    EXPECT_NE(dynamic_cast<parselabels::DataSourceDialogs *>(parselabels::dataSourceWindows()), nullptr);

    auto *kind = w.single<kinds::PopupMenu>(QStringLiteral("PopupMenu4"));
    ASSERT_NE(kind, nullptr);
    kind->DeleteAllRows();
    kind->AddRow(wordforms::titleCase(init::data1title) + QLatin1Char('s'));
    kind->setListIndex(0);
    auto *fields = w.single<kinds::Listbox>(QStringLiteral("ListBox7"));
    ASSERT_NE(fields, nullptr);
    fields->AddRow(QStringList{QStringLiteral("0"), QStringLiteral("Code")});
    fields->AddRow(QStringList{QStringLiteral("1"), QStringLiteral("Name")});
    const struct {
        int index;
        const char *text;
    } entries[] = {{8, "210"}, {9, "297"}, {0, "10"}, {1, "10"}, {2, "20"}, {6, "10"}, {3, "1"}, {7, "210"},
                   {10, "10"}, {4, "Wizard Report"}, {5, ""}};
    for (const auto &e : entries) {
        auto *f = w.member<kinds::TextField>(QStringLiteral("reportedit"), e.index);
        ASSERT_NE(f, nullptr) << e.index;
        f->setText(QString::fromLatin1(e.text));
    }
    w.PopupMenu5()->setListIndex(0); // "No Barcode"
    auto *create = w.member<ButtonBox>(QStringLiteral("BevelButton1"), 2);
    ASSERT_NE(create, nullptr);
    Q_EMIT create->Action();

    const QByteArray written =
        testutil::readFile(QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Wizard Report")));
    ASSERT_FALSE(written.isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(written.startsWith("<Label|T=27|L=10|A=1|D=20|W=210|H=10|SELECT * FROM items|" + init::dbNames.itemsbase.toUtf8()));
    EXPECT_TRUE(written.contains("<Headings=Wizard Report|Code|Name| | | | | |>\r"));
    EXPECT_TRUE(written.contains("<Text|X=0|Y=0|W=95|H=10|Data=[itemfield0]|"));
    EXPECT_FALSE(written.contains("<Barcode"));
}

// Opening an Excel layout through the program's wiring asks for the
// workbook (the open dialog) and its sheet (the worksheet chooser); the
// layout's cell texts then read the chosen sheet.
TEST_F(PartLinks, OpeningAnExcelLayoutAsksForTheWorkbookAndItsSheet)
{
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    const QString book = support(QStringLiteral("stock book.xlsx"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.active['A1'] = 'first'\n"
                                            "s = wb.create_sheet('Second')\ns['A1'] = 'P0000000001S'\nwb.save(sys.argv[1])\n"),
                             book},
                            nullptr, &err),
              0)
        << err.toStdString();
    const QString folder = datastore::GetLabelTemplatesFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString layout = QDir(folder).filePath(QStringLiteral("Book Labels"));
    ASSERT_TRUE(testutil::writeFile(layout, "<Label|T=0|L=0|A=1|D=1|W=50|H=25||Excel|PW=50|PH=25|>\r"
                                            "<Text|X=1|Y=1|W=40|H=9|Data=ExcelCell(A)|Font=Arial|Size=9|Style=|Align=>\r"));
    // The modal windows as a user meets them: the file, then the second sheet.
    QStringList seen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<QFileDialog *>(top)) {
            seen << QStringLiteral("file: ") + d->windowTitle();
            // The file name typed into the dialog's name field.
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(book);
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
        } else if (auto *w = qobject_cast<ExcelSelect *>(top)) {
            seen << QStringLiteral("sheets: %1").arg(w->PopupMenu1()->ListCount());
            w->PopupMenu1()->setListIndex(1);
            Q_EMIT w->nextBtn()->Action();
        }
    });
    driver.start(50);
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    driver.stop();
    EXPECT_EQ(seen, QStringList({QStringLiteral("file: Excel file"), QStringLiteral("sheets: 2")}));
    EXPECT_EQ(testutil::editorDocument().source.gdbstr, QFileInfo(book).absoluteFilePath());
    EXPECT_EQ(excelimport::excelline(), 1);
    EXPECT_EQ(parselabels::builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr,
                                      QStringLiteral("ExcelCell(A)"), nullptr, 0, QString(), 0),
              QStringLiteral("P0000000001S"));
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}
