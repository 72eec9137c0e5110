// Choosing a layout group and a layout as the program's start-up wires it:
// the drop-down menu's group rows (codes 33 and 35) make a group current
// and list its layouts; the label editor page's "Choose Layout" opens the
// layout library within the main window, and its Open loads the layout
// into the engine and onto the canvas (code 34); a layout chosen as the
// record list's list (code 36) sets up that page.
#include "appfixture.h"

#include "pages/editor/editmode.h"
#include "pages/editor/layoutcommands.h"
#include "app/menucommands.h"
#include "app/navigation.h"
#include "state/enginestate.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/datasourcewindows.h"
#include "layoutwin/librarywindows.h"
#include "mainwindow/kinds.h"
#include "personality/fieldlists.h"
#include "records/datastore.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/commondialogs.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include "support/editorlayout.h"
#include "support/filechooser.h"

using namespace apptest;
namespace pl = parselabels;

namespace {

const QByteArray kShelf = "<Label|T=30|L=40|A=2|D=2|W=50|H=25||halvxitems|PW=120|PH=80|>\r<Header>\r</Header>\r";
// A blue block that covers most of the label, to be found on the canvas.
// Its list title stands first in its headings line.
const QByteArray kCrate = "<Label|T=5|L=5|A=1|D=1|W=80|H=50||halvxitems|PW=90|PH=60|>\r<Vers=0>\r<Title=Crate List>\r"
                          "<OSF|>\r<Headings=Crates in Store|Crate|>\r<Header=0>\r</Header>\r<Rectangle|X=2|Y=2|W=70|H=40|WW=1|Fill=0,0,255||>\r";

class LayoutChoice : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        templates = support(QStringLiteral("LabelTemplates"));
        ASSERT_TRUE(QDir().mkpath(templates + QStringLiteral("/Bins")));
        ASSERT_TRUE(testutil::writeFile(templates + QStringLiteral("/Shelf"), kShelf));
        ASSERT_TRUE(testutil::writeFile(templates + QStringLiteral("/Bins/Bin"), kShelf));
        ASSERT_TRUE(testutil::writeFile(templates + QStringLiteral("/Bins/Crate"), kCrate));
        app::installMenuCommands();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
        init::loadTemplatesArray(parselabels::libraryWindowLists());
        w().TabPanel1()->setValue(2);
        pl::labelfolder() = QStringLiteral("Main");
        pl::lpath2() = templates + QLatin1Char('/');
        pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, templates + QStringLiteral("/Shelf"));
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, testutil::editorDocument().file.labellayoutname, false);
        rec.ui.clear();
    }
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<openLabel *>(top) || qobject_cast<impexpLabels *>(top))
                top->close();
        editorpage::pageEditor().editmode = false;
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    // A row chosen from the drop-down menu opened for the menu number.
    static void chooseRow(int menu, const QString &row)
    {
        w().navlistchoice = menu;
        mainwin::NavMenu_Action(row);
    }
    static QString title() { return w().RoundRectangle13()->title; }
    QString templates;
};

TEST_F(LayoutChoice, AGroupRowMakesTheGroupCurrentAndListsItsLayouts)
{
    const QString shelf = testutil::editorDocument().file.labellayoutname;
    for (int menu : {33, 35}) {
        SCOPED_TRACE(menu);
        pl::labelfolder() = QStringLiteral("Main");
        w().StaticText22()->setText(QStringLiteral("Main > Shelf"));
        w().NavMenu()->DeleteAllRows();
        chooseRow(menu, QStringLiteral("Bins"));
        EXPECT_EQ(pl::labelfolder(), "Bins");
        EXPECT_EQ(w().StaticText22()->text(), "Bins>");
        EXPECT_EQ(w().NavMenu()->items, QStringList({"Bin", "Crate"}));
        EXPECT_EQ(pl::lpath2(), templates + "/Bins/");
        // The open layout stays open.
        EXPECT_EQ(testutil::editorDocument().file.labellayoutname, shelf);
        EXPECT_FALSE(testutil::editorDocument().header().isEmpty());
    }
    // A layout row of that group then opens from the group's folder, its
    // name matched as the folder would match it.
    app::menuparts()->doeditlayouts(34, QStringLiteral("crate"));
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).canonicalFilePath(), QFileInfo(templates + "/Bins/Crate").canonicalFilePath());
    EXPECT_EQ(w().StaticText22()->text(), "Bins > crate");
    EXPECT_EQ(LabelManager::CurrentLabelLayout(testutil::editorDocument())->title, "Crate List");
    EXPECT_TRUE(rec.ui.events.isEmpty());
}

TEST_F(LayoutChoice, ChooseLayoutOpensTheLibraryWhoseOpenShowsTheLayout)
{
    mainwin::InEditMode(true);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    rec.ui.answers = {ui::Answer::No};
    w().repeatlabel()->setText("4");
    w().labstart(0)->setText("3");
    w().labstart(1)->setText("2");
    w().labstart(3)->setText("kept out");
    w().labstart(8)->setText("criterion 4");
    w().startlabel(3)->setVisible(true);
    w().labstart(3)->setVisible(true);
    w().marginc()->setValue(0);
    w().csvCount = 7;
    editorpage::pageEditor().changes = true;

    w().Box4(34)->push();
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(w().repeatlabel()->text(), "1");
    EXPECT_EQ(w().labstart(0)->text(), "1");
    EXPECT_EQ(w().labstart(1)->text(), "1");
    EXPECT_TRUE(w().startlabel(3)->isHidden());
    EXPECT_TRUE(w().labstart(3)->isHidden());
    EXPECT_EQ(w().marginc()->value(), 1);
    EXPECT_EQ(w().csvCount, -1);
    EXPECT_EQ(w().TabPanel1()->value(), 2);
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
    ASSERT_TRUE(openLabel::isOpen());
    openLabel *library = openLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
    // Within the main window, as its other library windows show.
    EXPECT_EQ(library->parentWidget() ? library->parentWidget()->window() : nullptr, static_cast<QWidget *>(&w()));

    library->groupsLst()->setListIndex(1);
    ASSERT_EQ(library->groupsLst()->Cell(1, 0), "Bins");
    ASSERT_EQ(library->layoutLst()->Cell(1, 0), "Crate");
    library->layoutLst()->setListIndex(1);
    library->openBtn()->push();
    QCoreApplication::processEvents();

    EXPECT_FALSE(openLabel::isOpen());
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).canonicalFilePath(), QFileInfo(templates + "/Bins/Crate").canonicalFilePath());
    EXPECT_EQ(w().StaticText22()->text(), "Bins > Crate");
    EXPECT_EQ(title(), "Print Mode - Crate");
    // The record list's title is the layout's list title.
    EXPECT_EQ(w().repTitleLbl()->text(), "Crates in Store");
    EXPECT_EQ(w().PagePanel3()->value(), 0);
    EXPECT_EQ(editorpage::pageEditor().cfield, -1);
    EXPECT_FALSE(editorpage::pageEditor().changes);
    EXPECT_FALSE(testutil::editorLayout().run.onscreen);
    // Criteria 1 to 3 emptied, 4 to 6 kept.
    EXPECT_TRUE(w().labstart(3)->text().isEmpty());
    EXPECT_EQ(w().labstart(8)->text(), "criterion 4");
    // The canvas draws the chosen layout: its blue block is on screen.
    Canvas *canvas = w().canvas6();
    ASSERT_NE(canvas, nullptr);
    const QImage shot = canvas->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    EXPECT_GT(blue, 100);
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
}

// The print-time fields the sidebar lists belong to the open layout: once
// Choose Layout has left the page with no layout, the canvas says so and
// the list and its caption are gone; the next layout with such fields
// shows its own again.
TEST_F(LayoutChoice, ThePrintTimeFieldsGoWithTheLayoutLeft)
{
    ASSERT_TRUE(testutil::writeFile(templates + QStringLiteral("/Batches"),
                                    "<Label|T=5|L=5|A=1|D=1|W=80|H=50||halvxitems|PW=90|PH=60|Batch^^^b0|>\r<Header>\r</Header>\r"
                                    "<Text|X=5|Y=5|W=40|H=10|Data=%f2%|Font=Arial|Size=12|Style=|Align=Left|>\r"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    app::runLayoutChoice(34, QStringLiteral("Batches"));
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->customFldLst()->Cell(0, 0), QStringLiteral("Batch"));
    ASSERT_FALSE(shell->customFldLst()->isHidden());
    ASSERT_FALSE(shell->customFldListLbl()->isHidden());
    Canvas *canvas = w().canvas6();
    ASSERT_NE(canvas, nullptr);

    w().Box4(34)->push();
    ASSERT_TRUE(openLabel::isOpen());
    canvas->repaint();
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
    EXPECT_TRUE(shell->customFldLst()->isHidden());
    EXPECT_TRUE(shell->customFldListLbl()->isHidden());

    openLabel *library = openLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
    int row = -1;
    for (int r = 0; r < library->layoutLst()->ListCount(); ++r)
        if (library->layoutLst()->Cell(r, 0) == QLatin1String("Batches"))
            row = r;
    ASSERT_GE(row, 0);
    library->layoutLst()->setListIndex(row);
    library->openBtn()->push();
    QCoreApplication::processEvents();
    canvas->repaint();
    EXPECT_EQ(shell->customFldLst()->Cell(0, 0), QStringLiteral("Batch"));
    EXPECT_FALSE(shell->customFldLst()->isHidden());
    EXPECT_FALSE(shell->customFldListLbl()->isHidden());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A layout file cut short (a copy or save that did not finish) chosen in
// the library: refused with a message naming it, the page left as Choose
// Layout left it, so that nothing can be saved over the file; so is a file
// whose first line is no label header. Whole files written without a last
// line end, with CR LF ones or with blanks after the last, still open. So is a
// listed layout whose file is not there: deleted after the list was read,
// or copied from another machine under a Latin-1 name, which the list shows
// with its unreadable byte replaced and which leads to no file; no layout
// is named, so no save can write a second file beside the one meant.
TEST_F(LayoutChoice, ALayoutFileCutShortIsRefusedAndTheOpenLayoutStays)
{
    // Crate's element line stops half way; the second file stops inside its
    // header band, as a file cut to half of a layout with no elements does.
    const QByteArray cutInALine = kCrate.left(kCrate.indexOf("|W=70") + 3);
    const QByteArray cutInTheHeader = kShelf.left(kShelf.indexOf("<Header>") + 5);
    const char *const kInvalid = "Invalid Report Format Format Please Check That The Layout Has Not Been Deleted";
    QByteArray crlf = kCrate;
    crlf.replace("\r", "\r\n");
    enum Kept { Stays, Deleted, Latin1Name };
    const struct {
        const char *name;  // as the file's name is written on disk
        QByteArray bytes;
        const char *message;  // nullptr: opens
        Kept kept = Stays;
    } cases[] = {
        {"Cut", cutInALine, "The layout \"Cut\" cannot be read: its file is incomplete or damaged"},
        {"Halved", cutInTheHeader, "The layout \"Halved\" cannot be read: its file is incomplete or damaged"},
        {"Empty", QByteArray(), "This file is empty and cannot be read"},
        // No header line: one deleted by hand, or nothing but blank lines.
        {"Headless", kCrate.mid(kCrate.indexOf("<Vers=")), kInvalid},
        {"Blank Lines", " \r\n\r\n", kInvalid},
        {"No Last End", kCrate.chopped(1), nullptr},
        {"Windows Ends", crlf, nullptr},
        // Blanks after the last line end, as an editor may leave them.
        {"Blank Last Line", kCrate + "\r\n \t", nullptr},
        // A last line that is a comment of the user's, with no line end
        // after it; the program's own separator stopping there is a save
        // that did not finish.
        {"Comment Last", kCrate + "#Checked by the stores", nullptr},
        {"Comment Last Windows", crlf + "#Checked", nullptr},
        {"Separator Cut", kCrate + "#Next It", "The layout \"Separator Cut\" cannot be read: its file is incomplete or damaged"},
        {"Gone", kCrate, "The layout \"Gone\" cannot be found.", Deleted},
        {"Caf\xe9 Tags", kCrate, "The layout \"Caf\xef\xbf\xbd Tags\" cannot be found.", Latin1Name},
    };
    const QByteArray bins = QFile::encodeName(templates + "/Bins/");
    auto writeRaw = [](const QByteArray &path, const QByteArray &bytes) {
        std::FILE *f = std::fopen(path.constData(), "wb");
        if (!f)
            return false;
        const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
        return std::fclose(f) == 0 && written;
    };
    for (const auto &c : cases)
        ASSERT_TRUE(writeRaw(bins + c.name, c.bytes));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    for (const auto &c : cases)
        if (c.kept == Deleted)
            ASSERT_EQ(std::remove((bins + c.name).constData()), 0);
    const QStringList folderBefore = QDir(templates + "/Bins").entryList(QDir::Files);
    const QString shelf = testutil::editorDocument().file.labellayoutname;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Shelf is the layout open on the page before each choice.
        pl::labelfolder() = QStringLiteral("Main");
        pl::lpath2() = templates + QLatin1Char('/');
        app::runLayoutChoice(34, QStringLiteral("Shelf"));
        ASSERT_EQ(testutil::editorDocument().file.labellayoutname, shelf);
        ASSERT_EQ(title(), "Print Mode - Shelf");
        rec.ui.clear();

        w().Box4(34)->push();
        const QString chosenBefore = testutil::editorDocument().file.labellayoutname;
        const QString titleBefore = title();
        ASSERT_TRUE(openLabel::isOpen());
        openLabel *library = openLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
        library->groupsLst()->setListIndex(1);
        ASSERT_EQ(library->groupsLst()->Cell(1, 0), "Bins");
        // The name as the list shows it (a Latin-1 byte read as UTF-8). The
        // group's list leaves such a name out; the search finds it.
        const QString listed = QFile::decodeName(c.name);
        if (c.kept == Latin1Name) {
            library->labelsearch()->setText(listed.left(3));
            library->Canvas2()->push();
        }
        int row = -1;
        for (int r = 0; r < library->layoutLst()->ListCount(); ++r)
            if (library->layoutLst()->Cell(r, 0) == listed)
                row = r;
        ASSERT_GE(row, 0);
        library->layoutLst()->setListIndex(row);
        library->openBtn()->push();
        QCoreApplication::processEvents();

        const QByteArray path = bins + c.name;
        if (c.message) {
            EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromUtf8(c.message)});
            // The page is as Choose Layout left it: no layout named, so no
            // save or edit can reach the refused file.
            EXPECT_EQ(testutil::editorDocument().file.labellayoutname, chosenBefore);
            EXPECT_EQ(title(), titleBefore);
            app::menuparts()->doeditlayouts(30, QStringLiteral("Edit Layout"));
            EXPECT_FALSE(editorpage::pageEditor().editmode);
        } else {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
            EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).canonicalFilePath(),
                      QFileInfo(QFile::decodeName(path)).canonicalFilePath());
            EXPECT_EQ(title(), QStringLiteral("Print Mode - ") + c.name);
            EXPECT_EQ(LabelManager::CurrentLabelLayout(testutil::editorDocument())->title, "Crate List");
        }
        // The file under its own name is as it was, and nothing was added
        // beside it.
        std::FILE *f = std::fopen(path.constData(), "rb");
        EXPECT_EQ(f != nullptr, c.kept != Deleted);
        if (f) {
            QByteArray read(4096, '\0');
            read.resize(qsizetype(std::fread(read.data(), 1, size_t(read.size()), f)));
            std::fclose(f);
            EXPECT_EQ(read, c.bytes);
        }
        EXPECT_EQ(QDir(templates + "/Bins").entryList(QDir::Files), folderBefore);
    }
}

// A layout on a workbook or an ODBC source opened in the library, its
// source question answered No (the workbook question cancelled, the
// source chooser's Cancel): asked once, the layout opens without records
// and nothing asks again.
TEST_F(LayoutChoice, NoToALayoutsSourceQuestionIsAskedOnce)
{
    const struct {
        const char *name;
        const char *source;
    } cases[] = {{"Book Labels", "Excel"}, {"Odbc Labels", "ODBC"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(templates + "/Bins/" + c.name,
                                        QByteArray("<Label|T=0|L=0|A=1|D=1|W=50|H=25||") + c.source +
                                            "|PW=50|PH=25|>\r<Vers=0>\r<Title=Books>\r<Header=0>\r</Header>\r"
                                            "<Text|X=1|Y=1|W=40|H=9|Data=ExcelCell(A)|Font=Arial|Size=9|Style=|Align=>\r"));
    }
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    // The source chooser each time it shows: cancelled.
    int choosers = 0;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&choosers] {
        if (auto *chooser = qobject_cast<ODBCSelect *>(QApplication::activeModalWidget()); chooser && chooser->isVisible()) {
            ++choosers;
            Q_EMIT chooser->prevBtn()->Action();
        }
    });
    cancel.start(20);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        rec.ui.realFiles = false;
        choosers = 0;
        w().Box4(34)->push();
        ASSERT_TRUE(openLabel::isOpen());
        openLabel *library = openLabel::instance(testutil::editorLayout(), editorpage::pageOpens());
        library->groupsLst()->setListIndex(1);
        ASSERT_EQ(library->groupsLst()->Cell(1, 0), "Bins");
        int row = -1;
        for (int r = 0; r < library->layoutLst()->ListCount(); ++r)
            if (library->layoutLst()->Cell(r, 0) == QLatin1String(c.name))
                row = r;
        ASSERT_GE(row, 0);
        library->layoutLst()->setListIndex(row);
        library->openBtn()->push();
        QCoreApplication::processEvents();
        w().canvas6()->repaint();
        const bool excel = QByteArray(c.source) == "Excel";
        QStringList files;
        for (const auto &e : rec.ui.events)
            if (e.kind == QLatin1String("file"))
                files << e.text;
        EXPECT_EQ(files, excel ? QStringList{"Excel file"} : QStringList{});
        EXPECT_EQ(choosers, excel ? 0 : 1);
        EXPECT_EQ(title(), QStringLiteral("Print Mode - ") + c.name);
        // The page's preview says once why it shows no records.
        const QString note = excel ? QStringLiteral("You need to choose an excel file")
                                   : QStringLiteral("You have not opened a connection to a database");
        for (const QString &m : rec.ui.messages())
            EXPECT_EQ(m, note);
        EXPECT_LE(rec.ui.messages().size(), 1);
    }
}

TEST_F(LayoutChoice, ALayoutChosenAsTheListSetsUpTheRecordList)
{
    pl::labelfolder() = QStringLiteral("Bins");
    pl::lpath2() = templates + "/Bins/";
    w().Toplabel()->setText("Items");
    w().ListBox1()->setGeometry(20, 300, 900, 100);
    for (int i : {5, 6, 7}) {
        w().labstart(i)->setText("x");
        w().labstart(i)->setVisible(true);
        w().startlabel(i + 5)->setVisible(true);
    }
    importstuff::currentstartrecord = 200;
    chooseRow(36, QStringLiteral("Crate"));
    EXPECT_EQ(QFileInfo(testutil::editorDocument().file.labellayoutname).canonicalFilePath(), QFileInfo(templates + "/Bins/Crate").canonicalFilePath());
    EXPECT_TRUE(w().Toplabel()->text().isEmpty());
    EXPECT_EQ(w().repTitleLbl()->text(), "Crate List");
    EXPECT_EQ(w().layoutname()->text(), "Crate");
    EXPECT_EQ(title(), "Print Mode - Crate");
    for (int i : {5, 6, 7}) {
        EXPECT_TRUE(w().labstart(i)->text().isEmpty());
        EXPECT_TRUE(w().labstart(i)->isHidden());
        EXPECT_TRUE(w().startlabel(i + 5)->isHidden());
    }
    // The list's top in the window's coordinates (the page starts lower);
    // its foot stays above the page's buttons, following the window.
    auto topInWindow = [](QWidget *c) { return c->parentWidget()->mapTo(w().content(), c->pos()).y(); };
    EXPECT_EQ(topInWindow(w().ListBox1()), 132);
    EXPECT_EQ(topInWindow(w().ScrollBar4()), 133);
    EXPECT_GT(w().ListBox1()->height(), 0);
    EXPECT_EQ(importstuff::currentstartrecord, 0);
    EXPECT_EQ(pl::templist().data(), static_cast<QObject *>(w().ListBox1()));
}

TEST_F(LayoutChoice, ANameThatLeavesTheGroupsFolderOpensNothing)
{
    const QString shelf = testutil::editorDocument().file.labellayoutname;
    pl::lpath2() = templates + "/Bins/";
    for (const char *name : {"../Shelf", "", "..", "a\\b"}) {
        app::menuparts()->doeditlayouts(34, QString::fromLatin1(name));
        EXPECT_EQ(testutil::editorDocument().file.labellayoutname, shelf) << name;
    }
}

} // namespace

namespace {

// A layout fed from a CSV file asks for its file when opened for the label
// page, and the file becomes its data source; opened as the record list's
// list it asks nothing of that kind.
TEST_F(LayoutChoice, OnlyTheLabelPageAsksForALayoutsDataFile)
{
    const QString csv = support(QStringLiteral("prices.csv"));
    ASSERT_TRUE(testutil::writeFile(csv, "id,price\r\nA1,3\r\n"));
    ASSERT_TRUE(testutil::writeFile(templates + "/Bins/Prices",
                                    "<Label|T=5|L=5|A=1|D=1|W=80|H=50||~|PW=90|PH=60|>\r<Header>\r</Header>\r"));
    // The program's open dialog, answered with the file as a user would.
    const testutil::ChooserAnswers chooser(csv);
    pl::lpath2() = templates + "/Bins/";

    chooseRow(36, QStringLiteral("Prices"));
    EXPECT_EQ(testutil::editorDocument().source.iscsv, -1);

    w().TabPanel1()->setValue(2);
    app::menuparts()->doeditlayouts(34, QStringLiteral("Prices"));
    EXPECT_EQ(testutil::editorDocument().source.iscsv, 1);
    EXPECT_EQ(testutil::editorDocument().source.currentdbstr, QFileInfo(csv).absoluteFilePath());
    EXPECT_EQ(testutil::editorDocument().source.currentdbstr, testutil::editorDocument().source.gdbstr);
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 1);
    EXPECT_GE(chooser.titles.size(), 1);
    EXPECT_EQ(chooser.titles.value(0), QStringLiteral("CSV file"));
}

} // namespace

// The layout library and the import/export window block the main window
// while they show; each lets the user out with nothing changed: its Cancel
// (Close) button, Escape, and the close box (the window manager's close
// request, which Alt+F4 sends too). The main window takes input again.
TEST_F(LayoutChoice, TheLibraryWindowsLetTheUserOutWithNothingChanged)
{
    // Opened as the user opens them: the label editor page's "Choose
    // Layout", and the toolbar's "Import/Export Label Layouts" row.
    auto openLibrary = [] { w().Box4(34)->push(); };
    auto openImportExport = [] {
        // The toolbar's menu 6 ("Import/Export Label Layouts").
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Import/Export Label Layouts")));
        ButtonBox *toolbarButton = w().Box2(6);
        ASSERT_NE(toolbarButton, nullptr);
        QTest::mousePress(toolbarButton, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(toolbarButton, Qt::LeftButton, {}, QPoint(5, 5));
    };
    enum Way { Button, Escape, CloseBox };
    const struct {
        const char *window, *button;
        std::function<void()> open;
        std::function<bool()> isOpen;
    } windows[] = {{"openLabel", "closeBtn", openLibrary, [] { return openLabel::isOpen(); }},
                   {"impexpLabels", "cancelBtn", openImportExport, [] { return impexpLabels::isOpen(); }}};
    w().show();
    for (const auto &win : windows) {
        for (Way way : {Button, Escape, CloseBox}) {
            SCOPED_TRACE(std::string(win.window) + " way " + std::to_string(int(way)));
            w().TabPanel1()->setValue(2);
            win.open();
            ASSERT_TRUE(win.isOpen());
            QWidget *shown = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String(win.window) && top->isVisible())
                    shown = top;
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), shown);
            const QString layoutBefore = testutil::editorDocument().file.labellayoutname, folderBefore = pl::labelfolder();
            const int pageBefore = w().TabPanel1()->value();
            switch (way) {
            case Button: {
                auto *b = shown->findChild<ButtonBox *>(QLatin1String(win.button));
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isVisible());
                b->push();
                break;
            }
            case Escape:
                QTest::keyClick(shown, Qt::Key_Escape);
                break;
            case CloseBox:
                shown->close();
                break;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(win.isOpen());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(testutil::editorDocument().file.labellayoutname, layoutBefore);
            EXPECT_EQ(pl::labelfolder(), folderBefore);
            EXPECT_EQ(w().TabPanel1()->value(), pageBefore);
            if (win.isOpen()) // leave the next case a fresh start
                delete shown;
        }
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}
