// The label editor page's "Print" as start-up wires it, onto the private
// scheduler's captured raw queue "hxraw": from Design it saves and leaves
// edit mode first, so the page holds what Preview shows (the records' data,
// none of the editor's selection marks); the page size picks the printer.
#include "wiredpages.h"
#include "x11driver.h"
#include "state/yield.h"
#include "state/clock.h"
#include "support/testclock.h"

#include "app/App.h"
#include "pages/booking/bookingpage.h"
#include "app/startupparts.h"
#include "thermal/thermalprinter.h"
#include "db/databaseutils.h"
#include "pages/editor/labelcanvas.h"
#include "pages/editor/layoutcommands.h"
#include "pages/booking/bookingrun.h"
#include "records/bookingforms.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/classicwindows.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "layoutwin/recordprintsel.h"
#include "mainwindow/lb_dataondemand.h"
#include "print/printrun.h"
#include "mainwindow/kinds.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "support/celltyping.h"
#include "support/cupsjobs.h"
#include "support/heldkeys.h"
#include "support/listlayout.h"
#include "thermalwin/thermalwin.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/LimitedField.h"
#include "pickers/listwindow.h"
#include "uicommon/Quantity.h"
#include "uicommon/progresswindows.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"
#include "pages/editor/editorpage.h"
#include "startpages/reportwizard.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QHeaderView>
#include <QImage>
#include <QMap>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QScreen>
#include <QMessageBox>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPageLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QScopeGuard>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include "support/editorlayout.h"

using namespace apptest;
namespace pl = parselabels;

namespace {

// One 80 x 30 mm label per item down an A4 sheet: the item's name, and a
// green block beside it.
QByteArray sheet(int pw, int ph)
{
    return QStringLiteral("<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
                          "PW=%1|PH=%2|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
                          "<Text|X=2|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
                          "<Rectangle|X=55|Y=5|W=20|H=20|WW=1|Fill=0,160,0||>\r<Footer=0>\r</Footer>\r")
        .arg(pw)
        .arg(ph)
        .toUtf8();
}

// The window that asks how many labels to print, answered with `count`
// whenever it is up while started; `asked` counts the answers.
struct CountAnswers {
    explicit CountAnswers(const QString &count)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, count] {
            if (auto *ask = qobject_cast<Quantity *>(QApplication::activeModalWidget())) {
                ++asked;
                testutil::typeOver(ask->TextField1(), count);
                testutil::clickButton(ask->BevelButton1());
            }
        });
    }
    void start(int ms) { timer.start(ms); }
    void stop() { timer.stop(); }
    QTimer timer;
    int asked = 0;
};

// A sheet with places past its page (below).
QByteArray overfullSheet();
// A sheet that numbers its labels (below).
QByteArray numberedSheet(const char *element);

// The layouts library opened from the toolbar's Reports/Labels menu, the
// layout's row clicked and Open clicked, as the user chooses a layout.
void openFromLibrary(mainwin::main &w, const QString &name)
{
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Open Layouts")));
        QTest::mouseClick(w.mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(openLabel::isOpen());
    openLabel *library = openLabel::instance(editorpage::pageLayout(), editorpage::pageOpens());
    kinds::Listbox *list = library->layoutLst();
    int row = -1;
    for (int r = 0; r < list->ListCount(); ++r)
        if (list->Cell(r, 0) == name)
            row = r;
    ASSERT_GE(row, 0) << name.toStdString();
    list->scrollToItem(list->item(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    testutil::clickButton(library->openBtn());
    QCoreApplication::processEvents();
    ASSERT_FALSE(openLabel::isOpen());
}

// What the canvas shows: the Code 128 barcodes zbarimg reads on its
// picture, in order.
QStringList barcodesOn(app::LabelCanvas *canvas, const QString &shot)
{
    if (!canvas->Buffer.save(shot))
        return {"the canvas's picture could not be saved"};
    QByteArray out;
    testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
    QStringList read = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    read.sort();
    return read;
}

class EditorPrint : public WiredPages {
protected:
    // The layout chosen as the layouts page's list chooses it, and the
    // print-time list the inspector shows for it, its first row's field
    // checked.
    void choosePrintTimeList(const QString &layout, const QString &firstField, sidebar::PrintTimeList *&list)
    {
        ASSERT_TRUE(app::runLayoutChoice(34, layout));
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        ASSERT_NE(shell, nullptr);
        list = shell->findChild<sidebar::PrintTimeList *>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Cell(0, 0), firstField);
    }
    // An answer typed into a row of the print-time list, ended with Return.
    static void answerPrintTime(sidebar::PrintTimeList *list, int row, const QString &typed)
    {
        testutil::clickCell(list, row, 1);
        QLineEdit *editor = testutil::openCellEditor(list);
        ASSERT_NE(editor, nullptr) << row;
        testutil::typeOver(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // The items of the overfull sheet's records past the three every case
    // stores, and that sheet opened on the shown page.
    void openOverfull(const QStringList &ids)
    {
        for (const QString &id : ids.mid(3))
            addItem(id);
        openLayout(overfullSheet());
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    }
    void prepare() override
    {
        if (!queue.open("hxraw"))
            HX_MISSING("the private cupsd with its raw queue hxraw");
        setPref("defaultprinter", "hxraw");
        setPref("hideprintdialog", true);
        for (const char *id : {"B", "C", "D"})
            addItem(id);
        // The canvas's repaint draws nothing until the window is on the
        // screen: the window system tells it so through the event loop,
        // which no case here has run yet.
        if (w().isVisible())
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w(), 5000));
        w().TabPanel1()->setValue(2);
        canvas = dynamic_cast<app::LabelCanvas *>(w().canvas6());
        ASSERT_NE(canvas, nullptr);
        canvas->resize(646, 496);
    }
    void TearDown() override
    {
        editorpage::pageEditor().editmode = false;
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
        WiredPages::TearDown();
    }
    QString openLayout(const QByteArray &text)
    {
        const QString path = QDir(datastore::GetLabelTemplatesFolder()).filePath("Shelf Tags");
        EXPECT_TRUE(testutil::writeTemplate(QString(), "Shelf Tags", text));
        datastore::gsearch.clear();
        pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
        return path;
    }
    // A price typed into the item page's price box over what it held, and
    // stored with the page's Update.
    void storePrice(const QString &id, const QString &price)
    {
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto(id, "items", 0);
        ASSERT_EQ(w().Itemfield(0)->text(), id);
        QLineEdit *field = w().Itemfield(31);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        testutil::typeKeys(field, price);
        QTest::mouseClick(w().Box4(17), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(value(init::dbNames.itemsbase, QStringLiteral("SELECT itemfield31 FROM items WHERE itemfield0 = '%1'").arg(id)),
                  price);
    }
    // The page's "Print" clicked, every record chosen when the records are
    // asked for.
    void clickPrint()
    {
        QTimer chooser;
        chosen.clear();
        QObject::connect(&chooser, &QTimer::timeout, [this] {
            if (auto *sel = qobject_cast<recordPrintSel *>(QApplication::activeModalWidget())) {
                // What the window shows: each column's heading over the
                // first row's value.
                const QAbstractItemModel *shown = sel->recordsTbl()->model();
                for (int c = 0; c < shown->columnCount(); ++c)
                    chosen << shown->headerData(c, Qt::Horizontal).toString() + "=" +
                                  shown->index(0, c).data().toString();
                sel->recordsTbl()->selectAll();
                Q_EMIT sel->printBtn()->Action();
            }
        });
        chooser.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        chooser.stop();
    }

    // The page's "Print" clicked, with no message: its PDF job's first page
    // as a picture at 203 dpi, null (with the failure added) when the job
    // was no PDF.
    QImage printedPage(const char *name)
    {
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        if (!job.startsWith("%PDF")) {
            ADD_FAILURE() << "not a PDF job: " << job.left(40).toStdString();
            return {};
        }
        const QString pdf = dir.filePath(QLatin1String(name) + ".pdf"), png = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        EXPECT_EQ(testutil::run("pdftoppm", {"-r", "203", "-png", "-singlefile", pdf, png}), 0);
        return QImage(png + ".png");
    }

    // A PDF job's text holds the three items' names; its first page as a
    // picture at 203 dpi.
    QImage pageOf(const QByteArray &job, const char *name)
    {
        if (!job.startsWith("%PDF")) {
            ADD_FAILURE() << "not a PDF job: " << job.left(40).toStdString();
            return {};
        }
        const QString pdf = dir.filePath(QLatin1String(name) + ".pdf");
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        for (const char *item : {"Name of B", "Name of C", "Name of D"})
            EXPECT_TRUE(text.contains(item)) << item << " in the " << name << " print: " << text.toStdString();
        const QString png = dir.filePath(QLatin1String(name));
        EXPECT_EQ(testutil::run("pdftoppm", {"-r", "203", "-png", "-singlefile", pdf, png}), 0);
        return QImage(png + ".png");
    }

    // The numbered sheet's text, chosen on the canvas in edit mode: the data
    // panel its serial-number window opens from. Null, with the failure
    // added, when a step did not come about.
    sidebar::DataSidebarContainer *chooseNumberedText()
    {
        GridDisplayListbox *tabs = w().editPrevTabs();
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
        if (!editorpage::pageEditor().editmode) {
            ADD_FAILURE() << "the editor is not in edit mode";
            return nullptr;
        }
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(int((10 + 2 + 10) / 25.4 * 203), int((10 + 2 + 4) / 25.4 * 203)));
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        if (editorpage::pageEditor().selecteditem < 0 || !shell) {
            ADD_FAILURE() << "the text was not chosen";
            return nullptr;
        }
        return shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1();
    }

    // Opens the serial-number window from the panel's data menu and, once
    // it shows, hands it to `act` (keys and clicks on its fields); false
    // when it never showed.
    static bool inSerialWindow(sidebar::DataSidebarContainer *panel, const std::function<void(serialData *)> &act)
    {
        bool met = false;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *win = qobject_cast<serialData *>(top); win && win->isVisible() && !met) {
                    met = true;
                    act(win);
                }
        });
        typist.start(50);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Serial Numbers")));
            testutil::clickButton(panel->dataFrom());
        }
        typist.stop();
        return met;
    }

    testutil::CupsQueue queue;
    // The last records window's headings over its first row ("Code=Q101").
    QStringList chosen;
    app::LabelCanvas *canvas = nullptr;
    QTemporaryDir dir;
};

// The words of a PDF job's first page by the label they stand in, as
// "column,row: words" lines (from 1, on a sheet of 60 x 30 mm labels from
// 10, 10 mm), each label's words in reading order.
std::string wordsByLabel(const QByteArray &job, const QString &pdf)
{
    if (!job.startsWith("%PDF"))
        return "not a PDF job: " + job.left(40).toStdString();
    EXPECT_TRUE(testutil::writeFile(pdf, job));
    QByteArray html;
    EXPECT_EQ(testutil::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}, &html), 0);
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    QMap<QString, QString> labels;
    for (auto m = word.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
        const auto w = m.next();
        const double xMm = w.captured(1).toDouble() / 72 * 25.4, yMm = w.captured(2).toDouble() / 72 * 25.4;
        const QString at = QStringLiteral("%1,%2").arg(int((xMm - 10) / 60) + 1).arg(int((yMm - 10) / 30) + 1);
        labels[at] += (labels[at].isEmpty() ? QString() : QStringLiteral(" ")) + w.captured(3);
    }
    QStringList lines;
    for (auto it = labels.begin(); it != labels.end(); ++it)
        lines << it.key() + QStringLiteral(": ") + it.value();
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Pixels of a page picture within a few steps of the colour.
int pixelsOf(const QImage &img, const QColor &c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            n += qAbs(p.red() - c.red()) < 24 && qAbs(p.green() - c.green()) < 24 && qAbs(p.blue() - c.blue()) < 24;
        }
    return n;
}

TEST_F(EditorPrint, PrintFromDesignSavesLeavesEditModeAndPrintsWhatPreviewShows)
{
    const QString path = openLayout(sheet(210, 297));
    // Design, then the first label's green block pressed and dragged a
    // little: it is selected and the layout is changed.
    GridDisplayListbox *tabs = w().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const QPoint block(int((10 + 65) / 25.4 * 203), int((10 + 15) / 25.4 * 203));
    QTest::mousePress(canvas, Qt::LeftButton, {}, block);
    QTest::mouseMove(canvas, block + QPoint(20, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, block + QPoint(20, 10));
    ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
    ASSERT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).startsWith("<Rectangle"));
    canvas->repaint();
    ASSERT_GT(pixelsOf(canvas->Buffer, QColor(54, 149, 250)), 50) << "the selection is drawn on the canvas";

    rec.ui.answers = {ui::Answer::Yes};
    clickPrint();
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(w().Box4(35)->text(), "Edit Layout");
    EXPECT_TRUE(testutil::readFile(path).startsWith("\xEF\xBB\xBF<Label|"));

    // A label has no headings of its own: its field is headed by the
    // personality's caption of it.
    EXPECT_EQ(chosen, QStringList{"Description=Name of B"});
    const QImage design = pageOf(queue.nextJob(), "design");
    // The same print from Preview, as the user sees it there.
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QImage preview = pageOf(queue.nextJob(), "preview");
    ASSERT_FALSE(design.isNull());
    ASSERT_EQ(design.size(), preview.size());
    int differ = 0;
    for (int y = 0; y < design.height(); ++y)
        for (int x = 0; x < design.width(); ++x)
            differ += qAbs(qGray(design.pixel(x, y)) - qGray(preview.pixel(x, y))) > 32;
    EXPECT_LT(differ, 20) << "the selection frame and handles are on paper";
}

// In Design the canvas draws stand-ins for a barcode's data (sample
// digits for a field, or for letters a numeric kind cannot take), and a
// stand-in the kind refuses draws nothing there. What the canvas could not
// draw is the canvas's own: the print that follows, from Design and again
// from Preview, prints the barcode's own data and tells nothing.
TEST_F(EditorPrint, WhatTheCanvasCouldNotDrawInDesignIsNotToldByThePrint)
{
    openLayout("<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Barcode|X=2|Y=12|W=100|H=15|Data=\"(01)12345678901231\"|Type=GS1 128|Width=60|Align=Left|Item=100|"
               "Humans=1|>\r"
               "<Barcode|X=65|Y=12|W=100|H=15|Data=[itemfield0]|Type=Aztec Runes|Width=10|Align=Left|Item=100|"
               "Humans=1|>\r<Footer=0>\r</Footer>\r");
    GridDisplayListbox *tabs = w().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    canvas->repaint();
    canvas->repaint();

    clickPrint();
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join('\n').toStdString();
    // The items' codes (B, C, D) are no rune numbers: Preview and the print
    // say so of them, and of nothing else.
    const auto onlyTheRecordsFaults = [](const QStringList &told) {
        ASSERT_FALSE(told.isEmpty());
        for (const QString &box : told) {
            const QStringList lines = box.split('\n');
            EXPECT_EQ(lines.first(), "Some fields could not be filled in:") << box.toStdString();
            EXPECT_EQ(lines.mid(1), QStringList({"Element line 3: \"B\" as Aztec Runes: Error 508: Invalid character in data (digits only)",
                                                 "Element line 3: \"C\" as Aztec Runes: Error 508: Invalid character in data (digits only)",
                                                 "Element line 3: \"D\" as Aztec Runes: Error 508: Invalid character in data (digits only)"}))
                << box.toStdString();
        }
    };
    onlyTheRecordsFaults(rec.ui.messages());
    const QImage printed = pageOf(queue.nextJob(), "design");
    ASSERT_FALSE(printed.isNull());
    const QString png = dir.filePath("design-page.png");
    ASSERT_TRUE(printed.save(png));
    QByteArray out;
    testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", png}, &out);
    EXPECT_EQ(QString::fromUtf8(out).trimmed().split('\n').first().remove(QChar(0x1d)), "0112345678901231");

    // Preview, then its print: the same words.
    rec.ui.clear();
    canvas->repaint();
    clickPrint();
    onlyTheRecordsFaults(rec.ui.messages());
    pageOf(queue.nextJob(), "preview");
}

// A layout chosen whose barcode holds what its kind cannot encode, then the
// page's Print: the fault is said in one box, where the canvas's first
// paint said it and the print said it again. The print after says it.
TEST_F(EditorPrint, ABarcodeThatCannotBeEncodedIsSaidOnceByTheFirstPrint)
{
    openLayout("<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r"
               "<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Barcode|X=2|Y=12|W=100|H=15|Data=\"AB\"|Type=Aztec Runes|Width=10|Align=Left|Item=100|"
               "Humans=1|>\r<Footer=0>\r</Footer>\r");
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf Tags")));
    rec.ui.clear();
    clickPrint();
    pageOf(queue.nextJob(), "runes");
    QTest::qWait(50);
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n--\n").toStdString();
    EXPECT_TRUE(rec.ui.messages()[0].contains("\"AB\" as Aztec Runes")) << rec.ui.messages()[0].toStdString();

    // The next print says it again: a Preview box spares only the print
    // after it.
    rec.ui.clear();
    clickPrint();
    pageOf(queue.nextJob(), "runes again");
    QTest::qWait(50);
    EXPECT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n--\n").toStdString();
}

// A data text composed in the field-data editor as the inspector offers it
// ("Get Data From", "Calculation"), the time among its parts, prints each
// part as it reads: a text element keeps its data as styled text, in which
// the time's backslash stands escaped, and no backslash of it may be left
// to swallow or mark the part after the time.
TEST_F(EditorPrint, TheTimeInAComposedTextPrintsWithThePartsAfterIt)
{
    const QDateTime moment(QDate(2027, 3, 4), QTime(10, 5, 6));
    testutil::setClock([moment] { return moment; });
    const auto clockBack = qScopeGuard([] { testutil::setClock({}); });
    const QString time = QLocale().toString(moment.time(), QLocale::ShortFormat);
    const struct {
        const char *typed; // after the description and " at "
        const char *printed; // after the time
    } cases[] = {
        {"{Time Now}&\"|ok\"", "|ok"},
        {"{Time Now}&\"ok\"", "ok"},
        {"{Time Now}", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString path = openLayout(sheet(210, 297));
        GridDisplayListbox *tabs = w().editPrevTabs();
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(int((10 + 2 + 10) / 25.4 * 203), int((10 + 2 + 4) / 25.4 * 203)));
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        ASSERT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).startsWith("<Text"));
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        ASSERT_NE(shell, nullptr);
        ButtonBox *source = shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1()->dataFrom();
        // The editor opens over the window and waits: typed into, then OK.
        int edited = 0;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible() && !edited) {
                    ++edited;
                    testutil::typeOver(editor->syntaxTxt(), QLatin1Char('[') + init::data1title +
                                                                QStringLiteral(".Description]&\" at \"&") +
                                                                QString::fromUtf8(c.typed));
                    testutil::clickButton(editor->button("okBtn"));
                }
        });
        typist.start(50);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
            testutil::clickButton(source);
        }
        typist.stop();
        ASSERT_EQ(edited, 1);
        rec.ui.answers = {ui::Answer::Yes};
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QString pdf = dir.filePath("time.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        const QString printed = QString::fromUtf8(text).simplified();
        EXPECT_TRUE(printed.contains(QStringLiteral("Name of B at ") + time + QString::fromUtf8(c.printed) + " Name of C"))
            << printed.toStdString() << "\n" << testutil::readFile(path).toStdString();
    }
}

// A text composed in the field-data editor from nothing (Clear, then
// typed) is styled text without sizes of its own; the save before the print
// reads the layout again, which gives such a text the element's size. What ends the text (a field, a substring,
// a literal) prints after the save as it did in the editor, and the layout
// file and the editor, opened again, hold it whole.
TEST_F(EditorPrint, AComposedTextPrintsItsLastPartAfterTheSave)
{
    const QString items = QLatin1Char('[') + init::data1title;
    const struct {
        QString typed;
        const char *printed; // for the items B and C
        const char *stored;  // the data field's end
    } cases[] = {
        {items + ".Description]&\" at \"&" + items + ".Asset Number]", "Name of B at B Name of C at C", " at \"^[itemfield0]}"},
        {"\"#\"&{Mid(" + items + ".Description],9,1)}", "#B #C", "mids([itemfield1],9,1)}"},
        {items + ".Asset Number]&\"!\"", "B! C!", "[itemfield0]^\"!\"}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString path = openLayout(sheet(210, 297));
        GridDisplayListbox *tabs = w().editPrevTabs();
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        const QPoint text(int((10 + 2 + 10) / 25.4 * 203), int((10 + 2 + 4) / 25.4 * 203));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, text);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        ASSERT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).startsWith("<Text"));
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        ASSERT_NE(shell, nullptr);
        sidebar::DataSidebarContainer *panel = shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1();
        QString reopened;
        int edited = 0;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible()) {
                    if (edited == 0) {
                        // Composed from nothing: Clear, then typed.
                        testutil::clickButton(editor->button("clearBtn"));
                        QTest::keyClicks(editor->syntaxTxt(), c.typed);
                        testutil::clickButton(editor->button("okBtn"));
                    } else {
                        reopened = editor->syntaxTxt()->toPlainText();
                        testutil::clickButton(editor->button("cancelBtn"));
                    }
                    ++edited;
                }
        });
        typist.start(50);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
            testutil::clickButton(panel->dataFrom());
        }
        ASSERT_EQ(edited, 1);
        rec.ui.answers = {ui::Answer::Yes};
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QString pdf = dir.filePath("composed.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
        QByteArray printed;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &printed), 0);
        EXPECT_TRUE(QString::fromUtf8(printed).simplified().contains(QLatin1String(c.printed)))
            << QString::fromUtf8(printed).simplified().toStdString();
        const QString file = QString::fromUtf8(testutil::readFile(path));
        const QString data = file.section(QStringLiteral("<Text|"), 1).section(QLatin1Char('|'), 4, 4);
        EXPECT_TRUE(data.startsWith(QLatin1String("Data={\\rtf")) && data.endsWith(QLatin1String(c.stored)))
            << file.toStdString();
        // Design again, the text pressed on: the editor shows what was typed.
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, text);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        testutil::clickButton(panel->showEditorBtn());
        typist.stop();
        EXPECT_EQ(edited, 2);
        EXPECT_EQ(reopened, c.typed);
    }
}

// A data text composed over lines and with "^" in a literal, typed in the
// field-data editor: Return between items starts a line and every item
// after it prints there (the check takes the area's line end as a join, and
// a text element's break stands between two "^" so the literal before it
// does not take the next line's items as its own text); a "^" inside quotes
// prints as typed in a text element and is refused, with the text kept
// open, in a barcode, which has no way to keep it. The editor opened again
// shows what was typed.
TEST_F(EditorPrint, AComposedTextPrintsEveryLineAndTheCaretsOfItsLiterals)
{
    const QString items = QLatin1Char('[') + init::data1title;
    const struct {
        bool barcode;
        QString typed; // "\n" is Return
        const char *printed; // pdftotext's words, or the barcodes read, for the items B and C
        const char *message; // the editor's message when it refuses
    } cases[] = {
        {false, "\"one\"\n\"two\"&" + items + ".Asset Number]", "one twoB one twoC", nullptr},
        {false, "\"Size:\"&\n" + items + ".Description]&\"!\"", "Size: Name of B! Size: Name of C!", nullptr},
        // A last line left empty stays one line, saved and read again.
        {false, "\"one\"\n" + items + ".Asset Number]\n", "one B one C", nullptr},
        {false, "\"a^b\"&" + items + ".Asset Number]", "a^bB a^bC", nullptr},
        {true, "\"one\"\n" + items + ".Asset Number]", "CODE-128:one\rB", nullptr},
        {true, "\"a^b\"&" + items + ".Asset Number]", "CODE-128:B", "The data text holds \"^\" inside quotes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString element = c.barcode
                                    ? QStringLiteral("<Barcode|X=2|Y=2|W=100|H=15|Data=[itemfield0]|Type=Code 128|Width=40|"
                                                     "Align=Left|Item=|Humans=0|>\r")
                                    : QStringLiteral("<Text|X=2|Y=2|W=186|H=20|Data=[itemfield1]|Font=Arial|Size=10|Style=|"
                                                     "Align=Left|>\r");
        const QString path = openLayout((QStringLiteral("<Label|T=10|L=10|A=1|D=4|W=190|H=30|SELECT * FROM items ORDER BY "
                                                        "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf "
                                                        "Tags>\r<Header=0>\r</Header>\r") +
                                         element + QStringLiteral("<Footer=0>\r</Footer>\r"))
                                            .toUtf8());
        GridDisplayListbox *tabs = w().editPrevTabs();
        const QPoint design(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2);
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, design);
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        const QPoint at(int((10 + 2 + 10) / 25.4 * 203), int((10 + 2 + 4) / 25.4 * 203));
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        ASSERT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).startsWith(c.barcode ? "<Barcode" : "<Text"));
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        ASSERT_NE(shell, nullptr);
        sidebar::DataSidebarContainer *panel = shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1();
        QString reopened;
        bool stayedOpen = false;
        int edited = 0;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible()) {
                    if (edited == 0) {
                        testutil::clickButton(editor->button("clearBtn"));
                        for (const QString &line : c.typed.split(QLatin1Char('\n'))) {
                            if (!editor->syntaxTxt()->toPlainText().isEmpty())
                                QTest::keyClick(editor->syntaxTxt(), Qt::Key_Return);
                            QTest::keyClicks(editor->syntaxTxt(), line);
                        }
                        testutil::clickButton(editor->button("okBtn"));
                        stayedOpen = editor->isVisible();
                        if (stayedOpen)
                            testutil::clickButton(editor->button("cancelBtn"));
                    } else {
                        reopened = editor->syntaxTxt()->toPlainText();
                        testutil::clickButton(editor->button("cancelBtn"));
                    }
                    ++edited;
                }
        });
        typist.start(50);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
            testutil::clickButton(panel->dataFrom());
        }
        ASSERT_EQ(edited, 1);
        EXPECT_EQ(stayedOpen, c.message != nullptr);
        if (c.message) {
            ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
            EXPECT_TRUE(rec.ui.messages().first().startsWith(QLatin1String(c.message))) << rec.ui.messages().first().toStdString();
        } else {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        }
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QString pdf = dir.filePath("lines.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
        QByteArray printed;
        if (c.barcode) {
            ASSERT_EQ(testutil::run("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, dir.filePath("lines")}), 0);
            testutil::run("zbarimg", {"-q", dir.filePath("lines.png")}, &printed);
        } else {
            ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &printed), 0);
        }
        const QString got = c.barcode ? QString::fromUtf8(printed) : QString::fromUtf8(printed).simplified();
        EXPECT_TRUE(got.contains(QLatin1String(c.printed))) << got.toStdString() << "\n" << testutil::readFile(path).toStdString();
        // Design again, the element pressed on: the editor shows what was
        // typed, or what was there before the refused text.
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, design);
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        testutil::clickButton(panel->showEditorBtn());
        typist.stop();
        EXPECT_EQ(edited, 2);
        EXPECT_EQ(reopened, c.message ? items + ".Asset Number]" : c.typed);
    }
}

// An item field renamed in the personality to a name holding brackets
// ("Size [mm]") is taken from the field-data editor's list, stored as its
// field and printed; the editor opened again shows the new name.
TEST_F(EditorPrint, AFieldNamedWithBracketsIsComposedFromTheListAndPrints)
{
    int renamed = 0;
    QDirIterator files(support.path(), {QStringLiteral("fieldnames.fil")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString f = files.next();
        QString names = QString::fromUtf8(testutil::readFile(f));
        renamed += names.contains(QLatin1String("\rDescription\r"));
        ASSERT_TRUE(testutil::writeFile(f, names.replace(QLatin1String("\rDescription\r"), QLatin1String("\rSize [mm]\r")).toUtf8()));
    }
    ASSERT_GT(renamed, 0);
    const QString path = openLayout(sheet(210, 297));
    GridDisplayListbox *tabs = w().editPrevTabs();
    const QPoint design(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2);
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, design);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const QPoint at(int((10 + 2 + 10) / 25.4 * 203), int((10 + 2 + 4) / 25.4 * 203));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(shell, nullptr);
    sidebar::DataSidebarContainer *panel = shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1();
    const QString reference = QLatin1Char('[') + init::data1title + QStringLiteral(".Size [mm]]");
    QString composed, reopened;
    bool stayedOpen = false;
    int edited = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible()) {
                if (edited == 0) {
                    // The item list is the one shown first.
                    testutil::clickButton(editor->button("clearBtn"));
                    kinds::Listbox *list = editor->fieldLst();
                    for (int r = 0; r < list->rowCount(); ++r)
                        if (list->item(r, 1) && list->item(r, 1)->text() == QLatin1String("Size [mm]")) {
                            const QPoint row = list->visualRect(list->model()->index(r, 1)).center();
                            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
                            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
                        }
                    QTest::keyClicks(editor->syntaxTxt(), QStringLiteral("&\"!\""));
                    composed = editor->syntaxTxt()->toPlainText();
                    testutil::clickButton(editor->button("okBtn"));
                    stayedOpen = editor->isVisible();
                    if (stayedOpen)
                        testutil::clickButton(editor->button("cancelBtn"));
                } else {
                    reopened = editor->syntaxTxt()->toPlainText();
                    testutil::clickButton(editor->button("cancelBtn"));
                }
                ++edited;
            }
    });
    typist.start(50);
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
        testutil::clickButton(panel->dataFrom());
    }
    ASSERT_EQ(edited, 1);
    EXPECT_EQ(composed, reference + QStringLiteral("&\"!\""));
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    rec.ui.answers = {ui::Answer::Yes};
    clickPrint();
    const QString pdf = dir.filePath("renamed.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
    QByteArray printed;
    ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &printed), 0);
    EXPECT_TRUE(QString::fromUtf8(printed).simplified().contains(QLatin1String("Name of B! Name of C!")))
        << QString::fromUtf8(printed).simplified().toStdString();
    const QString file = QString::fromUtf8(testutil::readFile(path));
    EXPECT_TRUE(file.section(QStringLiteral("<Text|"), 1).section(QLatin1Char('|'), 4, 4).endsWith(QLatin1String("[itemfield1]^\"!\"}")))
        << file.toStdString();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, design);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
    testutil::clickButton(panel->showEditorBtn());
    typist.stop();
    EXPECT_EQ(edited, 2);
    EXPECT_EQ(reopened, reference + QStringLiteral("&\"!\""));
}

// The page size decides the printer: A4 upright, or a page larger than
// 279 x 215 mm, prints on the page printer; any other page opens the
// thermal printer's window, unless Alt is held.
TEST_F(EditorPrint, ThePageSizePicksThePrinterAndAltTakesThePagePrinter)
{
    const struct {
        int pw, ph;
        bool alt, page;
    } cases[] = {
        {210, 297, false, true}, {297, 210, false, false}, {297, 210, true, true},
        {280, 216, false, true}, {279, 216, false, false}, {280, 215, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2%3").arg(c.pw).arg(c.ph).arg(c.alt ? " with Alt" : "").toStdString());
        openLayout(sheet(c.pw, c.ph));
        rec.ui.clear();
        {
            testutil::HeldKeys keys(c.alt);
            clickPrint();
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const bool thermal = thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible();
        EXPECT_EQ(thermal, !c.page);
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
        const QByteArray job = queue.nextJob(c.page ? 20000 : 1500);
        EXPECT_EQ(job.startsWith("%PDF"), c.page) << job.left(40).toStdString();
    }
}

// A label printed from the label editor the first time, before any label
// printer was chosen in the thermal printer window: its Print says that no
// printer is chosen and how to choose one, makes no job and keeps the label
// serial start, and the window stays open for the choice (it printed the
// labels, then told what lpr said of a printer "No Printer Selected", and
// closed).
TEST_F(EditorPrint, PrintInTheThermalWindowBeforeAPrinterIsChosenSaysToChooseOne)
{
    openLayout(sheet(297, 210));
    rec.ui.clear();
    clickPrint();
    ASSERT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
    thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
    ASSERT_EQ(t.StaticText35()->text(), "No Printer Selected");
    const QString serialBefore = init::prefsdictionary.Lookup("labserialstart", QString()).toString();
    QTest::mouseClick(t.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(), QStringList{"No label printer is chosen. Choose one from this window's printer menu "
                                             "(click \"No Printer Selected\"), then print again."});
    EXPECT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
    EXPECT_FALSE(QFileInfo::exists(ThermalPrinter::spoolPath())) << "labels were made for no printer";
    EXPECT_EQ(init::prefsdictionary.Lookup("labserialstart", QString()).toString(), serialBefore);
    // The test label of the window's details, on their third tab, says the
    // same, not what lpr says of a printer named "No Printer Selected".
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t, 3000));
    auto click = [&t](QWidget *on, QPoint at) {
        QTest::mouseClick(t.windowHandle(), Qt::LeftButton, {}, on->mapTo(&t, at));
        QTest::qWait(50);
    };
    click(t.single<QWidget>("Label1"), t.single<QWidget>("Label1")->rect().center());
    auto *tabs = t.single<kinds::PagePanel>("TabPanel2")->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    click(tabs, tabs->tabRect(2).center());
    QWidget *test = t.single<QWidget>("testconnect");
    ASSERT_TRUE(test->isVisible());
    rec.ui.clear();
    click(test, QPoint(5, 5));
    EXPECT_EQ(rec.ui.messages(), QStringList{"No label printer is chosen. Choose one from this window's printer menu "
                                             "(click \"No Printer Selected\"), then print again."});
}

// A user's click on a list's row.
void clickRow(kinds::Listbox *list, int row)
{
    list->scrollToItem(list->item(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row, 0)).center());
}

// The words pdftotext finds on a PDF's first page with their top and bottom
// in points.
struct Word {
    QString text;
    double top, bottom;
};
QList<Word> wordsOf(const QString &pdf)
{
    QByteArray html;
    EXPECT_EQ(testutil::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}, &html), 0);
    QList<Word> words;
    const QRegularExpression word(R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto m = word.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
        const auto w = m.next();
        words.append({w.captured(3), w.captured(1).toDouble(), w.captured(2).toDouble()});
    }
    return words;
}

// A report made with the report wizard's clicks and keys on its first
// step's kind (items), its fields the Asset Number, Description and Status,
// every size as the wizard offers it, then opened on the label editor page;
// the fields' headings as the wizard listed them.
void makeWizardReport(const char *title, QStringList *headings)
{
    mainwin::main &w = mainwin::instance();
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Create or Edit QuickReport/Label")));
        QTest::mousePress(w.Box4(0), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box4(0), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(w.TabPanel1()->value(), 12);
    kinds::Listbox *fields = w.ListBox6();
    for (const char *number : {"0", "1", "7"}) {
        int row = -1;
        for (int r = 0; r < fields->rowCount(); ++r)
            if (fields->Cell(r, 1) == QLatin1String(number))
                row = r;
        ASSERT_GE(row, 0) << number;
        clickRow(fields, row);
        QTest::mouseClick(w.Box4(28), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(w.ListBox7()->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        *headings << w.ListBox7()->Cell(r, 1);
    for (int step : {4, 7, 10})
        QTest::mouseClick(w.BevelButton1(step), Qt::LeftButton, {}, QPoint(5, 5));
    w.reportedit(4)->setFocus();
    QTest::keyClicks(w.reportedit(4), QString::fromUtf8(title));
    QTest::mouseClick(w.BevelButton1(2), Qt::LeftButton, {}, QPoint(5, 5)); // Create
    const QString layout = QDir(datastore::GetLabelTemplatesFolder()).filePath(QString::fromUtf8(title));
    ASSERT_TRUE(QFileInfo::exists(layout));

    w.TabPanel1()->setValue(2);
    datastore::gsearch.clear();
    pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, layout);
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, layout, false);
    w.StaticText22()->setText(QStringLiteral("Main > ") + QString::fromUtf8(title));
}

// A report made with the report wizard's clicks and keys, printed from the
// label editor page: the title line carries today's date, the column
// headings stand under the header's rules over their columns, and the
// first row is printed below them all.
TEST_F(EditorPrint, AWizardReportPrintsItsHeaderAndHeadingsAboveTheRows)
{
    for (int i = 1; i <= 3; ++i)
        addItem(QStringLiteral("Q%1").arg(100 + i), "IN", "1", "", QStringLiteral("Lamp%1").arg(100 + i));
    QStringList headings;
    ASSERT_NO_FATAL_FAILURE(makeWizardReport("Lamp Report", &headings));
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    // "Select Items To Print" heads each column with the report's heading
    // over that heading's values.
    EXPECT_EQ(chosen, QStringList({headings[0] + "=B", headings[1] + "=Name of B", headings[2] + "=IN"}));
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = dir.filePath("report.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    // The wizard's page is A4, and so is the paper.
    QByteArray info;
    ASSERT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run("pdftotext", {"-layout", pdf, "-"}, &text), 0);
    const QString page = QString::fromUtf8(text);
    EXPECT_TRUE(page.contains("Lamp Report at " + QLocale().toString(label::now().date(), QLocale::ShortFormat)))
        << page.toStdString();
    EXPECT_FALSE(page.contains("//")) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression(headings.join("\\s+")))) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression("Q101\\s+Lamp101\\s+IN"))) << page.toStdString();

    // On paper: the title above the rules (17.56 and 18.56 mm down), the
    // headings below them, the first row below the headings.
    const double rules = 18.5611 / 25.4 * 72;
    double titleBottom = -1, headingTop = 1e9, headingBottom = -1, rowTop = 1e9;
    for (const Word &w : wordsOf(pdf)) {
        if (w.text == "Report")
            titleBottom = w.bottom;
        if (headings.contains(w.text)) {
            headingTop = qMin(headingTop, w.top);
            headingBottom = qMax(headingBottom, w.bottom);
        }
        if (w.text == "Q101")
            rowTop = w.top;
    }
    ASSERT_GT(titleBottom, 0);
    ASSERT_GT(headingBottom, 0);
    ASSERT_LT(rowTop, 1e9);
    EXPECT_LT(titleBottom, rules + 1);
    EXPECT_GT(headingTop, rules);
    EXPECT_GT(rowTop, headingBottom);
    // The two rules are level: at the page's left and right ends their
    // ink lies on the same rows, 17.56 mm down and below.
    ASSERT_EQ(testutil::run("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", pdf, dir.filePath("report")}), 0);
    const QImage sheet(dir.filePath("report.png"));
    ASSERT_FALSE(sheet.isNull());
    auto inkRows = [&sheet](double xMm) {
        QList<int> rows;
        const int x = int(xMm / 25.4 * 300);
        for (int y = int(15.0 / 25.4 * 300); y < int(21.0 / 25.4 * 300); ++y)
            if (qGray(sheet.pixel(x, y)) < 128)
                rows << y;
        return rows;
    };
    const QList<int> left = inkRows(5), right = inkRows(200);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_EQ(left, right);
    EXPECT_NEAR(left.first() / 300.0 * 25.4, 17.56, 0.3);
    testutil::editorLayout().records.dataSet.reset();
}

// The wizard's report is A4 with rows as wide as the page and a margin of
// 10 mm inside them. "Edit Layout Settings" and OK with nothing changed
// keeps that paper: it was written back 220 mm wide (the rows and the
// margin added up), and the next print came out on paper no A4 printer
// holds. A row typed wider than the page is still refused.
TEST_F(EditorPrint, AWizardReportKeepsItsPaperThroughPaperSetup)
{
    for (int i = 1; i <= 3; ++i)
        addItem(QStringLiteral("Q%1").arg(100 + i), "IN", "1", "", QStringLiteral("Lamp%1").arg(100 + i));
    QStringList headings;
    ASSERT_NO_FATAL_FAILURE(makeWizardReport("Lamp Paper", &headings));
    const QString layout = QDir(datastore::GetLabelTemplatesFolder()).filePath("Lamp Paper");
    auto paperSetup = [this] {
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Edit Layout Settings"));
            testutil::clickButton(w().mainLayoutsBtn());
        }
        return labelsetup::isOpen() ? labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens()) : nullptr;
    };
    labelsetup *setup = paperSetup();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->field("pagew")->text(), QStringLiteral("210"));
    EXPECT_EQ(setup->field("lwidth")->text(), QStringLiteral("210"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    testutil::clickButton(setup->single<ButtonBox>(QStringLiteral("PushButton1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(labelsetup::isOpen()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray header = testutil::readFile(layout).split('\r').value(0);
    EXPECT_TRUE(header.contains("|W=210|H=10|") && header.contains("|PW=210|PH=297|")) << header.toStdString();

    editorpage::pageEditor().editmode = false;
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = dir.filePath("paper.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray info, text;
    ASSERT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
    ASSERT_EQ(testutil::run("pdftotext", {"-layout", pdf, "-"}, &text), 0);
    EXPECT_TRUE(QString::fromUtf8(text).contains(QRegularExpression("Q103\\s+Lamp103\\s+IN"))) << text.toStdString();

    // The rows typed a millimetre wider: with the margin they pass the page,
    // and the form says so and writes nothing.
    setup = paperSetup();
    ASSERT_NE(setup, nullptr);
    const QByteArray before = testutil::readFile(layout);
    testutil::typeOver(setup->field("lwidth"), QStringLiteral("201"));
    rec.ui.clear();
    testutil::clickButton(setup->single<ButtonBox>(QStringLiteral("PushButton1")));
    EXPECT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(labelsetup::isOpen());
    EXPECT_EQ(testutil::readFile(layout), before);
    delete labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
}

// Dark pixels of a picture's top left corner of the size given.
int darkPixels(const QImage &img, const QSize &corner)
{
    int n = 0;
    for (int y = 0; y < qMin(img.height(), corner.height()); ++y)
        for (int x = 0; x < qMin(img.width(), corner.width()); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

// The canvas in print mode (Preview) against the print run's own page at
// the editor's start scale (one canvas pixel a dot at 203 dpi): as much is
// drawn on both, and the canvas's symbol reads the first record.
void expectPreviewIsThePrint(app::LabelCanvas *canvas, const QString &folder)
{
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    QString error;
    ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(),
                                             QDir(folder).filePath("page.png"), QString(), 203, &error))
        << error.toStdString();
    const QImage printed(QDir(folder).filePath("page.png"));
    ASSERT_FALSE(printed.isNull());
    const QSize shown = canvas->size() - QSize(20, 20);
    const int onCanvas = darkPixels(preview, shown), onPaper = darkPixels(printed, shown);
    EXPECT_GT(onPaper, 500);
    EXPECT_NEAR(onCanvas, onPaper, onPaper / 10) << "the preview draws " << onCanvas << " dark pixels, the print "
                                                 << onPaper;
}

// Preview shows the label's records: the symbol of the first item's id
// reads from the canvas, and the canvas holds what the print holds.
TEST_F(EditorPrint, ALabelPreviewShowsTheFirstRecordAsThePrintDoes)
{
    openLayout("<Label|T=0|L=0|A=1|D=1|W=80|H=50|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=80|PH=50|"
               "False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
               "<Text|X=5|Y=3|W=70|H=8|Data=[itemfield1]|Font=Arial|Size=14|Style=|Align=Left|>\r"
               "<Barcode|X=5|Y=15|W=100%|H=15|Data=[itemfield0]|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>\r"
               "<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    expectPreviewIsThePrint(canvas, dir.path());
    const QString shot = dir.filePath("preview.png");
    ASSERT_TRUE(canvas->Buffer.copy(0, 0, 700, 496).save(shot));
    QByteArray out;
    testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), "B");
}

// Dark pixels of a picture at 203 dpi within a rectangle given in millimetres.
int darkIn(const QImage &img, const QRectF &mm)
{
    const QRect r(int(mm.left() / 25.4 * 203), int(mm.top() / 25.4 * 203), int(mm.width() / 25.4 * 203),
                  int(mm.height() / 25.4 * 203));
    return darkPixels(img.copy(r), r.size());
}

// A text drawn in a box a little lower than its line, upright and turned:
// the user's text is on the canvas and on paper, cut off at the box, with
// nothing of it below the box (over what the label holds there).
TEST_F(EditorPrint, ATextInABoxLowerThanItsLineShowsAndPrintsCutAtTheBox)
{
    openLayout("<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=50|H=3|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Text=90|X=60|Y=2|W=25|H=4|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QImage printed = pageOf(queue.nextJob(), "lowbox");
    ASSERT_FALSE(printed.isNull());
    struct Surface {
        const char *name;
        const QImage &img;
        int labels;
    };
    for (const Surface &s : {Surface{"canvas", preview, 1}, Surface{"print", printed, 3}})
        for (int label = 0; label < s.labels; ++label) {
            const double top = 10 + 30 * label;
            EXPECT_GT(darkIn(s.img, QRectF(12, top + 2, 50, 3)), 40) << s.name << " label " << label << ": upright";
            EXPECT_EQ(darkIn(s.img, QRectF(12, top + 5.2, 50, 3)), 0) << s.name << " label " << label << ": below";
            EXPECT_GT(darkIn(s.img, QRectF(70, top + 2, 4, 27)), 40) << s.name << " label " << label << ": turned";
        }
}

// The first and last rows (mm from the top, at 203 dpi) holding a dark pixel
// between two distances from the left edge (mm); -1 for none.
std::pair<double, double> inkRowsBetween(const QImage &img, double leftMm, double rightMm)
{
    const int from = int(leftMm / 25.4 * 203), to = int(rightMm / 25.4 * 203);
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = from; x < qMin(to, img.width()); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first < 0 ? -1 : first * 25.4 / 203, last < 0 ? -1 : last * 25.4 / 203};
}

// A large turned text prints where Preview shows it, at each quarter turn:
// the drop a turn gives it below its top is the same length on the canvas
// and on a page printer's finer dots.
TEST_F(EditorPrint, ATurnedTextPrintsWherePreviewShowsIt)
{
    openLayout("<Label|T=0|L=0|A=1|D=1|W=80|H=60|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
               "<Text=90|X=5|Y=10|W=40|H=20|Data=\"TURNED\"|Font=Arial|Size=40|Style=|Align=Left|>\r"
               "<Text=270|X=40|Y=10|W=40|H=20|Data=\"TURNED\"|Font=Arial|Size=40|Style=|Align=Left|>\r"
               "<Text=180|X=62|Y=10|W=17|H=8|Data=\"HALF\"|Font=Arial|Size=14|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    const QImage printed = printedPage("turned");
    ASSERT_FALSE(printed.isNull());
    const struct {
        const char *turn;
        double left, right;
    } bands[] = {{"90", 5, 30}, {"270", 40, 65}, {"180", 62, 79}};
    for (const auto &b : bands) {
        const auto shown = inkRowsBetween(preview.copy(0, 0, preview.width(), int(62 / 25.4 * 203)), b.left, b.right);
        const auto onPaper = inkRowsBetween(printed, b.left, b.right);
        ASSERT_GE(shown.first, 0) << b.turn;
        EXPECT_NEAR(onPaper.first, shown.first, 0.4) << b.turn << " degrees: the top";
        EXPECT_NEAR(onPaper.second, shown.second, 0.4) << b.turn << " degrees: the bottom";
    }
}

// A blue block and a red one over a part of it. "Bring To Front" puts the
// element pressed over the other on paper, "Send To Back" beneath it, from
// the tool strip and from the Edit menu; a press where the two overlap
// takes the one drawn on top; the saved layout keeps the order.
TEST_F(EditorPrint, BringToFrontPrintsTheElementOverTheOthersAndAPressTakesTheOneOnTop)
{
    const QString path = openLayout("<Label|T=0|L=0|A=1|D=1|W=80|H=40|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
                                    "PW=210|PH=297|False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
                                    "<Rectangle|X=5|Y=5|W=30|H=15|WW=1|Fill=0,0,255||>\r#Next Item\r"
                                    "<Rectangle|X=20|Y=10|W=30|H=15|WW=1|Fill=255,0,0||>\r#Next Item\r"
                                    "<Footer=0>\r</Footer>\r");
    editorpage::Page *page = editorpage::Page::of(w());
    ASSERT_NE(page, nullptr);
    GridDisplayListbox *tabs = w().editPrevTabs();
    const auto design = [tabs] {
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    };
    const auto at = [](double x, double y) { return QPoint(int(x / 25.4 * 203), int(y / 25.4 * 203)); };
    const QPoint overlap = at(27, 15), blueAlone = at(10, 7), redAlone = at(45, 22);
    const auto pressed = [] {
        const int line = pl::selectedLine(editorpage::pageEditor(), testutil::editorDocument());
        return line < 0 ? QString() : testutil::editorDocument().item(line).section('|', 6, 6);
    };
    // The page printer prints in grey: blue as a dark grey (about 39),
    // red as a lighter one (about 87).
    const auto onPaper = [](const QImage &page, QPoint p) {
        const int grey = qGray(page.pixel(p));
        return grey > 15 && grey < 60    ? QStringLiteral("Fill=0,0,255")
               : grey > 65 && grey < 110 ? QStringLiteral("Fill=255,0,0")
                                         : QString::number(grey);
    };
    // The red block, the later line, is drawn over the blue one.
    const QImage before = printedPage("before");
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(onPaper(before, overlap), "Fill=255,0,0");
    const struct {
        const char *command;
        QPoint press;
        std::function<void()> run;
        const char *onTop;
    } steps[] = {
        {"To Front button", blueAlone, [&] { QTest::mouseClick(page->frontBtn, Qt::LeftButton, {}, QPoint(5, 5)); }, "Fill=0,0,255"},
        {"To Back button", blueAlone, [&] { QTest::mouseClick(page->backBtn, Qt::LeftButton, {}, QPoint(5, 5)); }, "Fill=255,0,0"},
        {"Send To Back", redAlone, [&] { canvas->setFocus(); w().menuItem(QStringLiteral("sendtoback"))->trigger(); }, "Fill=0,0,255"},
        {"Bring To Front", redAlone, [&] { canvas->setFocus(); w().menuItem(QStringLiteral("bringtofront"))->trigger(); }, "Fill=255,0,0"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.command);
        design();
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, s.press);
        const QString chosen = pressed();
        ASSERT_FALSE(chosen.isEmpty());
        s.run();
        EXPECT_EQ(pressed(), chosen) << "the element stays selected";
        // A press where the two overlap takes the one now drawn on top.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, overlap);
        EXPECT_EQ(pressed(), QLatin1String(s.onTop));
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        const QImage printed = printedPage(s.command);
        ASSERT_FALSE(printed.isNull());
        EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
        EXPECT_EQ(onPaper(printed, overlap), QLatin1String(s.onTop));
        EXPECT_EQ(onPaper(printed, blueAlone), "Fill=0,0,255");
        EXPECT_EQ(onPaper(printed, redAlone), "Fill=255,0,0");
        // Saved with the block on top as the later of the two lines, each
        // with its separator, nothing else changed.
        const QString saved = QString::fromUtf8(testutil::readFile(path));
        const QString other = QLatin1String(s.onTop) == "Fill=0,0,255" ? QStringLiteral("Fill=255,0,0") : QStringLiteral("Fill=0,0,255");
        EXPECT_GT(saved.indexOf(QLatin1String(s.onTop)), saved.indexOf(other)) << saved.toStdString();
        EXPECT_EQ(saved.count(QLatin1String("<Rectangle|")), 2);
        EXPECT_EQ(saved.count(QLatin1String("#Next Item")), 2);
        EXPECT_TRUE(saved.endsWith(QLatin1String("||>\r#Next Item\r<Footer=0>\r</Footer>\r"))) << saved.toStdString();
    }
}

// Pictures drawn at their own size, tiled and unscaled, print as large as
// Preview shows them: a picture's pixel is a dot of the canvas on paper too,
// not a dot of the page printer's finer resolution.
TEST_F(EditorPrint, APictureAtItsOwnSizePrintsAsLargeAsPreviewShowsIt)
{
    // 40 by 20 pixels, white with a black square of 10 at its top left.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    const QString file = dir.filePath("corner.png");
    ASSERT_TRUE(picture.save(file));
    openLayout(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=80|H=60|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
                              "PW=210|PH=297|False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
                              "<Picture|X=5|Y=5|W=30|H=10|Data=%1|Scaling=5|>\r"
                              "<Picture|X=5|Y=20|W=30|H=10|Data=%1|Scaling=1|>\r"
                              "<Picture|X=40|Y=5|W=30|H=10|Data=%1|Scaling=2|>\r"
                              "<Footer=0>\r</Footer>\r")
                   .arg(file)
                   .toUtf8());
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    const QImage printed = printedPage("natural");
    ASSERT_FALSE(printed.isNull());
    // The black squares along a row 3 pixels below a box's top.
    const auto squaresAlong = [](const QImage &img, double leftMm, double topMm) {
        const int y = int(topMm / 25.4 * 203) + 3;
        int runs = 0;
        bool dark = false;
        for (int x = int(leftMm / 25.4 * 203); x < int((leftMm + 30) / 25.4 * 203); ++x) {
            const bool d = qGray(img.pixel(x, y)) < 128;
            runs += d && !dark;
            dark = d;
        }
        return runs;
    };
    const int shownSquare = darkIn(preview, QRectF(5, 5, 30, 10));
    ASSERT_NEAR(shownSquare, 100, 10) << "the canvas shows one square of 10 by 10 dots";
    EXPECT_NEAR(darkIn(printed, QRectF(5, 5, 30, 10)), shownSquare, 25) << "unscaled";
    for (const auto &[name, left, top] : {std::tuple{"tiled", 5.0, 20.0}, std::tuple{"tiled across", 40.0, 5.0}}) {
        ASSERT_EQ(squaresAlong(preview, left, top), 6) << name << ": 30 mm of 40-dot copies on the canvas";
        EXPECT_EQ(squaresAlong(printed, left, top), 6) << name;
    }
}

// A PDF picture file (the picture chooser offers them) shows and prints as
// its first page: at its own size as large as the page is, stretched over
// its box, and a PDF that cannot be read leaves its element empty while the
// rest prints.
TEST_F(EditorPrint, APdfPictureShowsAndPrintsItsFirstPage)
{
    // A page of 20 by 10 mm whose left half is black; a second page, all
    // black, that is not the picture.
    const QString file = dir.filePath("logo.pdf");
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QSizeF(20, 10), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF());
        pdf.setResolution(720);
        QPainter g(&pdf);
        g.fillRect(QRectF(0, 0, 10 / 25.4 * 720, 10 / 25.4 * 720), Qt::black);
        pdf.newPage();
        g.fillRect(QRectF(0, 0, 20 / 25.4 * 720, 10 / 25.4 * 720), Qt::black);
    }
    const QString broken = dir.filePath("broken.pdf");
    ASSERT_TRUE(testutil::writeFile(broken, QByteArrayLiteral("%PDF-1.4\n1 0 obj <<")));
    openLayout(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=80|H=60|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
                              "PW=210|PH=297|False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
                              "<Picture|X=5|Y=5|W=30|H=10|Data=%1|Scaling=5|>\r"
                              "<Picture|X=5|Y=20|W=40|H=10|Data=%1|Scaling=4|>\r"
                              "<Picture|X=5|Y=35|W=40|H=10|Data=%2|Scaling=4|>\r"
                              "<Text|X=5|Y=48|W=60|H=8|Data=\"AFTER\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
                              "<Footer=0>\r</Footer>\r")
                   .arg(file, broken)
                   .toUtf8());
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    const QImage printed = printedPage("pdfpicture");
    ASSERT_FALSE(printed.isNull());
    const double dots = 203 / 25.4 * 203 / 25.4; // dots in a square millimetre
    for (const auto &[name, img] : {std::pair{"canvas", preview}, std::pair{"paper", printed}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(darkIn(img, QRectF(5.5, 5.5, 9, 9)), 0.95 * 81 * dots) << "own size: the black half";
        EXPECT_LT(darkIn(img, QRectF(15.5, 5.5, 19, 9)), 0.02 * 171 * dots) << "own size: the blank half, no more";
        EXPECT_GT(darkIn(img, QRectF(5.5, 20.5, 19, 9)), 0.95 * 171 * dots) << "stretched: the black half";
        EXPECT_LT(darkIn(img, QRectF(25.5, 20.5, 19, 9)), 0.02 * 171 * dots) << "stretched: the blank half";
        EXPECT_EQ(darkIn(img, QRectF(5, 35, 40, 10)), 0) << "the broken PDF";
        EXPECT_GT(darkIn(img, QRectF(5, 48, 60, 8)), 50) << "the text after it";
    }
}

// A picture and a turned text across most of an A4 page print on the page
// printer's fine dots as the canvas shows them, not left out with a fault.
TEST_F(EditorPrint, APictureOrTurnedTextAcrossThePagePrints)
{
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString file = dir.filePath("black.png");
    ASSERT_TRUE(black.save(file));
    const struct {
        const char *name, *element;
        QRectF ink;  // mm: where it prints
        double part; // at least this part of it dark
    } cases[] = {
        {"picture", "<Picture|X=10|Y=10|W=190|H=270|Data=%1|Scaling=4|>", {10.2, 10.2, 189.6, 269.6}, 0.99},
        {"turned text", "<Text=90|X=10|Y=10|W=270|H=120|Data=\"TURNED\"|Font=Arial|Size=250|Style=|Align=Left|>",
         {10, 10, 120, 270}, 0.05},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openLayout(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=210|H=297|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
                                  "PW=210|PH=297|False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r%1\r"
                                  "<Footer=0>\r</Footer>\r")
                       .arg(QString::fromUtf8(c.element).replace(QLatin1String("%1"), file))
                       .toUtf8());
        rec.ui.clear();
        const QImage printed = printedPage("across");
        ASSERT_FALSE(printed.isNull());
        const QRect r(int(c.ink.left() / 25.4 * 203), int(c.ink.top() / 25.4 * 203), int(c.ink.width() / 25.4 * 203),
                      int(c.ink.height() / 25.4 * 203));
        EXPECT_GE(darkIn(printed, c.ink), c.part * r.width() * r.height());
        EXPECT_EQ(darkIn(printed, QRectF(0, 0, 9.5, 297)) + darkIn(printed, QRectF(0, 0, 210, 9.5)), 0) << "outside";
    }
}

// A tab in a text moves what follows it to the next half inch from the
// text's start, on the canvas and on paper alike.
TEST_F(EditorPrint, TheTextAfterATabPrintsWherePreviewShowsIt)
{
    openLayout("<Label|T=0|L=0|A=1|D=1|W=80|H=60|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
               "<Text|X=5|Y=5|W=60|H=8|Data=\"Tab\tStop\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Text=90|X=5|Y=20|W=60|H=8|Data=\"Tab\tStop\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();
    const QImage preview = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    const QImage printed = printedPage("tab");
    ASSERT_FALSE(printed.isNull());
    // Where "Tab" and "Stop" start, in mm along the text from its element's
    // corner: the first dark column (or row, for the turned text), and the
    // first one 9 mm past that.
    const auto starts = [](const QImage &img, bool turned) {
        const auto mm = [](double v) { return int(v / 25.4 * 203); };
        const auto firstInk = [&](int from) {
            for (int along = from; along < mm(50); ++along)
                for (int across = mm(0.5); across < mm(7); ++across) {
                    const QPoint p = turned ? QPoint(mm(5) + across, mm(20) + along) : QPoint(mm(5) + along, mm(5) + across);
                    if (qGray(img.pixel(p)) < 128)
                        return along * 25.4 / 203;
                }
            return -1.0;
        };
        const double tab = firstInk(0);
        return std::pair(tab, tab < 0 ? -1.0 : firstInk(mm(tab + 9)));
    };
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        const auto [tab, stop] = starts(preview, turned);
        ASSERT_GE(tab, 0);
        EXPECT_NEAR(stop - tab, 12.7, 0.6) << "half an inch on the canvas";
        EXPECT_NEAR(starts(printed, turned).second, stop, 0.4) << "on paper";
    }
}

// Texts typed in Design that hold a band's marker ("<Header", "<Footer")
// are only text: saved, opened again and printed, each prints in its own
// band, and the footer keeps its height.
TEST_F(EditorPrint, ATextTypedWithABandsMarkerStaysTextAfterTheSave)
{
    const QString path =
        openLayout("<Label|T=0|L=0|A=1|D=1|W=100|H=15|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|>\r"
                   "<Title=Shelf Tags>\r<Header>\r</Header>\r#Layout descriptions start\r#Layout items come after this line\r"
                   "<Text|X=2|Y=1|W=50|H=6|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Text|X=2|Y=8|W=50|H=6|Data=\"Aisle\"|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
                   "<Footer=280>\r<Text|X=2|Y=1|W=50|H=6|Data=\"Stores\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
                   "#Next Item\r</Footer>\r");
    GridDisplayListbox *tabs = w().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(shell, nullptr);
    auto *data = shell->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->TextSidebar1()->dataField();
    const struct {
        double y; // mm down the page where the text is clicked and printed
        const char *typed, *word;
    } texts[] = {{11, "\"Aisle <Header 4\"", "Aisle"}, {21, "\"Stores <Footer desk\"", "Stores"}};
    for (const auto &t : texts) {
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(int(10 / 25.4 * 203), int(t.y / 25.4 * 203)));
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0) << t.typed;
        data->setFocus();
        QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(data, QLatin1String(t.typed));
    }
    rec.ui.answers = {ui::Answer::Yes};
    app::runLayoutOption(QStringLiteral("Save Layout"));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    ASSERT_TRUE(testutil::readFile(path).contains("Stores <Footer desk")) << testutil::readFile(path).toStdString();

    // Opened again from the library and printed: each text where it stood.
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf Tags")));
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = dir.filePath("marks.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray html;
    ASSERT_EQ(testutil::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}, &html), 0);
    const QString page = QString::fromUtf8(html);
    for (const auto &t : texts) {
        const QRegularExpression at(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(t.word));
        const auto m = at.match(page);
        ASSERT_TRUE(m.hasMatch()) << t.word << " in: " << page.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble() / 72 * 25.4, t.y - 3, 2.5) << t.word;
    }
    EXPECT_TRUE(page.contains("&lt;Footer")) << page.toStdString();
}

// A record's lines ended the Windows way (CR LF, as a file or a server
// shared with Windows programs leaves them) print one under the other, as
// lines ended by CR alone do: no empty line between them pushes the last
// one out of the box.
TEST_F(EditorPrint, ARecordsLinesEndedByCrLfPrintWithoutEmptyLinesBetween)
{
    addItem("E", "IN", "1", "", "12 High Street\r\nLittle Town\r\nShire");
    addItem("F", "IN", "1", "", "Flat 3\rOld Mill\rDale");
    openLayout("<Label|T=10|L=10|A=1|D=5|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=60|H=13|Data=[itemfield1]|Font=Arial|Size=10|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF"));
    const QString pdf = dir.filePath("crlf.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray html;
    ASSERT_EQ(testutil::run("pdftotext", {"-bbox", pdf, "-"}, &html), 0);
    QMap<QString, double> top;
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto m = word.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
        const auto w = m.next();
        top[w.captured(2)] = w.captured(1).toDouble();
    }
    // Each line a line's height (about 11.5 points at 10 points) below the last.
    for (const auto &lines : {QStringList{"High", "Little", "Shire"}, QStringList{"Flat", "Old", "Dale"}})
        for (int i = 1; i < lines.size(); ++i) {
            ASSERT_TRUE(top.contains(lines[i])) << lines[i].toStdString() << " is on paper: " << html.toStdString();
            EXPECT_NEAR(top[lines[i]] - top[lines[i - 1]], 11.5, 1.5) << lines[i].toStdString();
        }
}

// "Show Out Items" from the main menu's Popular opens on the label editor,
// whose Preview lists the items out as its print does; the same report from
// the items menu's Popular Reports lists the same items.
TEST_F(EditorPrint, TheOutItemsReportShowsItsItemsOnBothRoutes)
{
    addItem("O1", "OUT", "1", "", "Ladder");
    addItem("O2", "OUT", "1", "", "Saw");
    ASSERT_TRUE(testutil::installBundled("Popular Reports", "LabelTemplates/Popular Reports/Show Out Items"));
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("Popular Reports");
    init::loadTemplatesArray(parselabels::libraryWindowLists());

    w().TabPanel1()->setValue(0);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Show Out Items"));
        QTest::mousePress(w().Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(w().TabPanel1()->value(), 2);
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, QDir(group).absolutePath() + "/Show Out Items");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    expectPreviewIsThePrint(canvas, dir.path());
    // The preview kept to look at: HX_BINARY_DIR/pages/preview-out-items.png.
    const QDir pages(testutil::env("HX_BINARY_DIR") + "/pages");
    if (QDir().mkpath(pages.path()))
        canvas->Buffer.save(pages.filePath("preview-out-items.png"));
    QString error;
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error)) << error.toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run("pdftotext", {"-layout", pdf, "-"}, &text), 0);
    EXPECT_TRUE(text.contains("Ladder") && text.contains("Saw")) << text.toStdString();
    EXPECT_FALSE(text.contains("Name of B")) << text.toStdString();

    // The items menu's Popular Reports: the list of the same items.
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    w().TabPanel1()->setValue(0);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::choosePath("Popular Reports/Show Out Items"));
        QTest::mousePress(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    QStringList ids;
    for (int r = 0; r < list->ListCountDOD(); ++r)
        ids << list->Cell(r, 0);
    EXPECT_EQ(ids, QStringList({"O1", "O2"}));
    testutil::editorLayout().records.dataSet.reset();
    testutil::editorLayout().records.globd.reset();
}

// The shipped ready-made reports chosen from the main menu's Popular and
// printed with the page's Print, every record chosen: the paper lists the
// report's items, and only those, in the order its title promises, the
// title inside the sheet's margins (a page printer prints nothing at the
// paper's very edge) and above the first row, not over it.
TEST_F(EditorPrint, TheShippedReportsPrintTheirItemsInOrderUnderATitleInsideTheMargins)
{
    const QDate today = label::now().date();
    // Booked out in an order that is not the order of their due dates; R3
    // is not due yet and R5 is in.
    const struct {
        const char *id;
        const char *status;
        int dueInDays;
    } items[] = {{"R1", "OUT", -3}, {"R2", "OUT", -10}, {"R3", "OUT", 5}, {"R4", "OUT", -1}, {"R5", "IN", -20}};
    for (const auto &i : items) {
        addItem(i.id, i.status, "1", "U1", "Spanner");
        const QDate due = today.addDays(i.dueInDays);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?, itemfield17 = ? WHERE itemfield0 = ?",
                         {datastore::bookingforms::sqldate(due), datastore::bookingforms::secondstext(QDateTime(due, QTime(12, 0))), QString::fromLatin1(i.id)}));
    }
    const struct {
        const char *report, *title;
        QStringList rows;
    } reports[] = {
        {"Show Overdue Items", "Items as listed by due date", {"R2", "R1", "R4"}},
        {"Show Out Items", "Items booked out", {"R1", "R2", "R3", "R4"}},
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.report);
        ASSERT_TRUE(testutil::installBundled("Popular Reports",
                                             QStringLiteral("LabelTemplates/Popular Reports/") + r.report));
        init::loadTemplatesArray(parselabels::libraryWindowLists());
        rec.ui.clear();
        w().TabPanel1()->setValue(0);
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(r.report));
            QTest::mousePress(w().Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(w().Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        }
        ASSERT_EQ(w().TabPanel1()->value(), 2);
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(r.report));
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray html;
        ASSERT_EQ(testutil::run("pdftotext", {"-bbox", pdf, "-"}, &html), 0);
        // The words in millimetres from the paper's top left corner.
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        QStringList ids, title;
        double titleLeft = 1e9, titleTop = 1e9, titleBottom = 0, firstRowTop = 1e9;
        for (auto m = word.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
            const auto w = m.next();
            const double x = w.captured(1).toDouble() / 72 * 25.4, top = w.captured(2).toDouble() / 72 * 25.4,
                         bottom = w.captured(3).toDouble() / 72 * 25.4;
            if (QRegularExpression(QStringLiteral("^R[0-9]$")).match(w.captured(4)).hasMatch()) {
                ids << w.captured(4);
                firstRowTop = std::min(firstRowTop, top);
            } else if (top < firstRowTop) {
                title << w.captured(4);
                titleLeft = std::min(titleLeft, x);
                titleTop = std::min(titleTop, top);
                titleBottom = std::max(titleBottom, bottom);
            }
        }
        EXPECT_EQ(ids, r.rows);
        EXPECT_EQ(title.join(' '), r.title);
        EXPECT_GE(titleLeft, 9.9);
        EXPECT_GE(titleTop, 5.0);
        EXPECT_LT(titleBottom, firstRowTop);
    }
}

// A ready-made report listed with "View As List" and sorted there by a
// click on a heading: the sort is that listing's. The next report opened
// from Popular comes in its own query's order; its preview says nothing and
// its print and its CSV export hold its items in the order its title gives.
// (The sort clause stayed with the editor's layout, so the overdue report,
// whose query has its own ORDER BY, was read with a second one after it:
// "could not be read; nothing was printed".)
TEST_F(EditorPrint, ASortMadeInTheListOfOneReportStaysOutOfTheNextReportOpened)
{
    const QDate today = label::now().date();
    const struct {
        const char *id;
        const char *name;
        int dueInDays;
    } items[] = {{"R1", "Axe", -3}, {"R2", "Saw", -10}, {"R3", "Drill", 5}, {"R4", "Mallet", -1}};
    for (const auto &i : items) {
        addItem(i.id, "OUT", "1", "U1", i.name);
        const QDate due = today.addDays(i.dueInDays);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?, itemfield17 = ? WHERE itemfield0 = ?",
                         {datastore::bookingforms::sqldate(due),
                          datastore::bookingforms::secondstext(QDateTime(due, QTime(12, 0))), QString::fromLatin1(i.id)}));
    }
    for (const char *report : {"Show Out Items", "Show Overdue Items"})
        ASSERT_TRUE(testutil::installBundled("Popular Reports", QStringLiteral("LabelTemplates/Popular Reports/") + report));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    auto popular = [this](const char *report) {
        w().TabPanel1()->setValue(0);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(report));
        QTest::mousePress(w().Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box3(22), Qt::LeftButton, {}, QPoint(5, 5));
    };
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    auto listedIds = [list] {
        QStringList out;
        for (int r = 0; r < list->ListCountDOD(); ++r)
            out << list->Cell(r, 0);
        return out;
    };

    popular("Show Out Items");
    ASSERT_EQ(w().TabPanel1()->value(), 2);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("View As List"));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    // The Description heading, clicked until the names run down.
    QHeaderView *header = list->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    if (list->ColumnSortDirection(1) != -1)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(listedIds(), (QStringList{"R2", "R4", "R3", "R1"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    rec.ui.clear();
    popular("Show Overdue Items");
    ASSERT_EQ(w().TabPanel1()->value(), 2);
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = dir.filePath("overdue.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray text;
    ASSERT_EQ(testutil::run("pdftotext", {"-layout", pdf, "-"}, &text), 0);
    QStringList printed;
    for (const QString &line : QString::fromUtf8(text).split('\n'))
        if (line.trimmed().startsWith('R'))
            printed << line.trimmed().section(' ', 0, 0);
    EXPECT_EQ(printed, (QStringList{"R2", "R1", "R4"})) << text.toStdString();

    // Its data written with "Export As CSV File": the same items, one line
    // each, in the same order.
    const QString csv = dir.filePath("overdue.csv");
    {
        QTimer save;
        QObject::connect(&save, &QTimer::timeout, [csv] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(csv);
                static_cast<QDialog *>(d)->done(QDialog::Accepted);
            }
        });
        save.start(50);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export As CSV File"));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    QStringList exported;
    for (const QByteArray &line : testutil::readFile(csv).split('\r'))
        if (!line.isEmpty())
            exported << QString::fromUtf8(line).section(',', 0, 0);
    EXPECT_EQ(exported, (QStringList{"R2", "R1", "R4"}));
}

// What the label editor holds of the layout open in it: checked after a
// print made elsewhere, which must leave it all as it was.
struct EditorHeld {
    QString name, text;
    int selected = -1, across = 0, down = 0;
    bool editing = false;
    QImage canvas;
};

EditorHeld heldBy(app::LabelCanvas *canvas)
{
    canvas->repaint();
    return {testutil::editorDocument().file.labellayoutname, testutil::editorDocument().writtenText(), editorpage::pageEditor().selecteditem,
            testutil::editorDocument().lacross, testutil::editorDocument().ldown, editorpage::pageEditor().editmode, canvas->Buffer.copy()};
}

// The shelf tags open in Design, the green block selected and dragged, as
// the user does it on the label editor page.
EditorHeld editShelfTagsInDesign(app::LabelCanvas *canvas)
{
    GridDisplayListbox *tabs = mainwin::instance().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    const QPoint block(int((10 + 65) / 25.4 * 203), int((10 + 15) / 25.4 * 203));
    QTest::mousePress(canvas, Qt::LeftButton, {}, block);
    QTest::mouseMove(canvas, block + QPoint(20, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, block + QPoint(20, 10));
    EXPECT_GE(editorpage::pageEditor().selecteditem, 0);
    EXPECT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).startsWith("<Rectangle"));
    EXPECT_NE(testutil::editorDocument().writtenText(), QString::fromUtf8(sheet(210, 297))) << "the drag changed the layout";
    return heldBy(canvas);
}

void expectEditorAsBefore(const EditorHeld &before, app::LabelCanvas *canvas)
{
    const EditorHeld now = heldBy(canvas);
    EXPECT_EQ(now.editing, before.editing);
    EXPECT_EQ(now.name, before.name);
    EXPECT_EQ(now.text, before.text);
    EXPECT_EQ(now.selected, before.selected);
    EXPECT_EQ(now.across, before.across);
    EXPECT_EQ(now.down, before.down);
    EXPECT_TRUE(now.canvas == before.canvas) << "the canvas shows what it showed before the print";
}

// Pixels that differ between two page pictures of the same size.
int differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 32;
    return n;
}

// The item page's print of the shown item, from File > Print and from the
// page's "Print" menu, to the page printer and through the thermal printer
// window, and the print keys on the label editor page: each prints the
// item's label from a layout of its own while the shelf tags are open and
// being changed in the editor's Design. The editor's layout, selection,
// sheet and canvas stay as they were, and the label prints as it does with
// nothing open in the editor.
TEST_F(EditorPrint, PrintCurrentAndThePrintKeysPrintApartFromTheLayoutInTheEditor)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("CurrentItem");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(group + "/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            group + "/ItemLabel"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    enum Route { FilePrint, PrintMenu, PrintMenuThermal, PrintKey };
    // The thermal printer window's Print, clicked, onto the raw queue: the
    // job as it reached the printer.
    auto printFromThermalWindow = [&] {
        if (!thermalwin::ThermalWin::exists() || !thermalwin::ThermalWin::instance().isVisible()) {
            ADD_FAILURE() << "the thermal printer window is not open";
            return QByteArray();
        }
        thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
        ThermalPrinter::gport = "hxraw";
        t.setText("make", "Zebra ZPL");
        t.setText("resolution", "203");
        t.setText("copies", "1");
        t.labelnum(0)->setText("1");
        t.labelnum(1)->setText("1");
        QTest::mouseClick(t.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        return queue.nextJob();
    };
    // The item B shown on the item page (the editor page for the keys),
    // then its label printed by the route; the job's page picture for the
    // page printer, its bytes for the thermal printer.
    auto show = [&](Route route) {
        w().TabPanel1()->setValue(route == PrintKey ? 2 : 4);
        w().Toplabel()->setText("Item Details");
        w().Itemfield(0)->setText("B");
    };
    auto print = [&](Route route, const char *name) -> QByteArray {
        rec.ui.clear();
        QByteArray job;
        switch (route) {
        case FilePrint: {
            QAction *action = w().Menu()->findChild<QAction *>("FilePrint");
            if (!action) {
                ADD_FAILURE() << "no File > Print";
                return {};
            }
            action->trigger();
            job = queue.nextJob();
            break;
        }
        case PrintMenu:
        case PrintMenuThermal: {
            {
                testutil::HeldKeys keys(route == PrintMenuThermal);
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText("ItemLabel"));
                QTest::mousePress(w().Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
                QTest::mouseRelease(w().Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
            }
            job = route == PrintMenu ? queue.nextJob() : printFromThermalWindow();
            break;
        }
        case PrintKey:
            app::startupparts()->printHotKey(0);
            job = printFromThermalWindow();
            break;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << name << ": " << rec.ui.messages().join('\n').toStdString();
        if (route == PrintMenuThermal || route == PrintKey) {
            EXPECT_TRUE(job.contains("^XA")) << name << ": " << job.left(60).toStdString();
            return job;
        }
        if (!job.startsWith("%PDF")) {
            ADD_FAILURE() << name << ": not a PDF job: " << job.left(40).toStdString();
            return {};
        }
        const QString pdf = dir.filePath(QLatin1String(name) + ".pdf");
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        // The shown item's label, not the editor's shelf tags.
        EXPECT_TRUE(text.contains("Name of B")) << name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains("Name of C")) << name << ": " << text.toStdString();
        return job;
    };
    auto picture = [&](const QByteArray &job, const char *name) {
        const QString pdf = dir.filePath(QLatin1String(name) + "-page.pdf");
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        const QString png = dir.filePath(QLatin1String(name));
        EXPECT_EQ(testutil::run("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, png}), 0);
        return QImage(png + ".png");
    };
    const struct {
        Route route;
        const char *name;
    } cases[] = {{FilePrint, "file print"}, {PrintMenu, "print menu"}, {PrintMenuThermal, "print menu thermal"},
                 {PrintKey, "print key"}};
    // With nothing open in the editor.
    QByteArray alone[std::size(cases)];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.route);
        alone[&c - cases] = print(c.route, c.name);
        ASSERT_FALSE(alone[&c - cases].isEmpty());
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
    }
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty()) << "a print opened its layout in the editor";

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The item page is reached from the editor as the user goes there,
        // which ends its Design with a save; the print keys act on the
        // editor page itself, in Design.
        w().TabPanel1()->setValue(2);
        openLayout(sheet(210, 297));
        editShelfTagsInDesign(canvas);
        show(c.route);
        const EditorHeld before = heldBy(canvas);
        EXPECT_EQ(before.editing, c.route == PrintKey);
        const QByteArray together = print(c.route, (QByteArray(c.name) + " with the editor").constData());
        expectEditorAsBefore(before, canvas);
        if (c.route == PrintMenuThermal || c.route == PrintKey) {
            EXPECT_EQ(together, alone[&c - cases]) << "the thermal job differs from the one made with the editor empty";
        } else {
            // No selection frame, handles or element boxes of the editor on it.
            const QImage a = picture(alone[&c - cases], c.name), b = picture(together, "together");
            ASSERT_FALSE(a.isNull());
            EXPECT_EQ(differing(a, b), 0);
        }
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
    }

    // The window the print key opened, taken up from the editor instead,
    // prints the editor's layout: the shelf tags' three labels, not the
    // item's one.
    w().TabPanel1()->setValue(2);
    openLayout(sheet(100, 40));
    rec.ui.clear();
    app::startupparts()->printHotKey(0);
    ASSERT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
    clickPrint();
    const QByteArray tags = printFromThermalWindow();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(tags.count("^XA"), 3 * alone[std::size(cases) - 1].count("^XA")) << tags.left(80).toStdString();
    EXPECT_NE(tags, alone[std::size(cases) - 1]);
}

// A print from the thermal printer window when its settings file, or the
// print log the user asked for, cannot be written (a folder of its name in
// the way): the label still reaches the printer and the failure is said
// once for the print, a settings file it could not read once at the
// opening. The settings used to be said three times (before the run, after
// it and at the close), the log not at all, the unread settings never.
TEST_F(EditorPrint, AThermalPrintSaysOnceWhatItCouldNotWrite)
{
    const struct {
        const char *file;
        bool logged;
        QString says;
    } cases[] = {
        {"ThermPrefs.prf", false, QStringLiteral("Unable to save thermal settings")},
        {"printlog.txt", true, QStringLiteral("The print log \"%1\" could not be written")},
    };
    w().TabPanel1()->setValue(2);
    openLayout(sheet(100, 40));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString blocked = QDir(init::prefolder).filePath(QLatin1String(c.file));
        QFile::remove(blocked);
        ASSERT_TRUE(QDir().mkpath(blocked + "/in the way"));
        init::prefsdictionary.setValue(QStringLiteral("savelabelprints"), c.logged);
        rec.ui.clear();
        app::startupparts()->printHotKey(0);
        ASSERT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
        clickPrint();
        // A settings file that cannot be read is said as the window opens,
        // once; the print then says only what it could not write.
        const QStringList unread = rec.ui.messages().filter(QStringLiteral("could not be read from"));
        EXPECT_EQ(unread.size(), c.logged ? 0 : 1) << rec.ui.messages().join('\n').toStdString();
        rec.ui.clear();
        thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
        ThermalPrinter::gport = "hxraw";
        t.setText("make", "Zebra ZPL");
        t.setText("resolution", "203");
        t.setText("copies", "1");
        t.labelnum(0)->setText("1");
        t.labelnum(1)->setText("1");
        QTest::mouseClick(t.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(queue.nextJob().contains("^XA"));
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().startsWith(c.says.contains("%1") ? c.says.arg(blocked) : c.says))
            << rec.ui.lastMessage().toStdString();
        EXPECT_TRUE(QFileInfo(blocked).isDir());
        ASSERT_TRUE(QDir(blocked).removeRecursively());
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
    }
    init::prefsdictionary.setValue(QStringLiteral("savelabelprints"), false);
}

// The shown item's label after its description is typed into and not yet
// stored: File > Print and the page's "Print" menu each store the item
// first and print the label with what the page shows; the item is stored
// with it and the page has nothing left to store. (The texts are typed in
// title case, as the description box makes them on leaving it.)
TEST_F(EditorPrint, TheShownItemsLabelPrintsTheEditNotYetStored)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("CurrentItem");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(group + "/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            group + "/ItemLabel"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    const struct {
        const char *route, *typed;
        std::function<void()> print;
    } cases[] = {
        {"File > Print", "Typed For The Menu Bar",
         [this] {
             QAction *action = w().Menu()->findChild<QAction *>("FilePrint");
             ASSERT_NE(action, nullptr);
             action->trigger();
         }},
        {"the page's Print menu", "Typed For The Button",
         [this] {
             uicommon::ScopedMenuChooser chooser(uicommon::chooseText("ItemLabel"));
             QTest::mousePress(w().Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w().Box4(14), Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        // Item C opened on its page, as the record list opens it.
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto("C", "items", 0);
        ASSERT_EQ(w().Itemfield(0)->text(), "C");
        QLineEdit *description = w().Itemfield(1);
        description->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(description, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(description, c.typed);
        ASSERT_EQ(description->text(), c.typed);
        ASSERT_EQ(w().update, 1) << "the edit is still to be stored";
        rec.ui.clear();

        c.print();
        const QByteArray job = queue.nextJob();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath("edited.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        EXPECT_TRUE(text.contains(c.typed)) << text.toStdString();
        EXPECT_FALSE(text.contains("Name of C")) << "the stored description, not the shown one: " << text.toStdString();
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'C'"), QString(c.typed));
        EXPECT_EQ(w().update, 0);
        EXPECT_EQ(description->text(), QString(c.typed));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Name of C' WHERE itemfield0 = 'C'"));
    }
}

// A price and a tax rate typed on the item's page in the user's own form
// print on the item's label as the till charges them: "12,50" under German
// is 12.50, not the 12.00 read up to the comma, and "€ 12,50" or "$1,234.56"
// is that amount, not 0.00.
TEST_F(EditorPrint, AnItemsPriceTypedWithADecimalCommaPrintsAsTypedOnItsLabel)
{
    const struct {
        QLocale locale;
        const char *price, *cost, *want;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "12,50-1,25", "8,40-17,5%", "12.50 8.40 1.47"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12.50-1.25", "8.40-17.5%", "12.50 8.40 1.47"},
        // Kept with the currency's sign in front, as a shelf or an invoice
        // writes it: the amount, not 0.00.
        {QLocale(QLocale::German, QLocale::Germany), "€ 12,50", "€8,40-17,5%", "12.50 8.40 1.47"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "$1,234.56", "$8.40-$1.25", "1234.56 8.40 1.25"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "£3.20", "£0.99-£0.17", "3.20 0.99 0.17"},
        // Kept with an exponent below one: the exponent's sign is no cut.
        {QLocale(QLocale::English, QLocale::UnitedStates), "2.5E-1", "8.40-1E-1", "0.25 8.40 0.10"},
    };
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    ASSERT_TRUE(testutil::writeTemplate("CurrentItem", "ItemLabel",
                                        "<Label|T=10|L=10|A=1|D=1|W=60|H=30|SELECT * FROM items WHERE itemfield0 = "
                                        "'%<itemfield0>'|halvxitems|PW=210|PH=297|False|>\r"
                                        "<Title=ItemLabel>\r<Header=0>\r</Header>\r"
                                        "<Text|X=2|Y=2|W=55|H=8|Data=%Price1%^\" \"^%Price3%^\" \"^%Price2%|Font=Arial|Size=12|"
                                        "Style=|Align=Left|>\r"
                                        "<Footer=0>\r</Footer>\r"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto("C", "items", 0);
        ASSERT_EQ(w().Itemfield(0)->text(), "C");
        for (const auto &[box, typed] : {std::pair{31, c.price}, std::pair{32, c.cost}}) {
            QLineEdit *field = w().Itemfield(box);
            field->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            testutil::typeKeys(field, QString::fromUtf8(typed));
            ASSERT_EQ(field->text(), QString::fromUtf8(typed));
        }
        rec.ui.clear();
        QAction *print = w().Menu()->findChild<QAction *>("FilePrint");
        ASSERT_NE(print, nullptr);
        print->trigger();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield31 FROM items WHERE itemfield0 = 'C'"),
                  QString::fromUtf8(c.price));
        EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath(QStringLiteral("price%1.pdf").arg(++n))),
                  std::string("1,1: ") + c.want);
    }
}

// A report's line calculations over prices typed on the items' pages in the
// user's own form: the running sum and the double of "12,50" and "1,25" are
// those amounts under German, not 0 and 24.
TEST_F(EditorPrint, AReportSumsThePricesTypedInTheUsersOwnForm)
{
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto &[id, price] : {std::pair{"C", "12,50"}, std::pair{"D", "1,25"}}) {
        ASSERT_NO_FATAL_FAILURE(storePrice(QString::fromLatin1(id), QString::fromLatin1(price)));
    }
    openLayout("<Label|T=10|L=10|A=1|D=3|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>\r"
               "<Title=Prices>\r<Calculations|||sum(itemfield31)|itemfield31*2|>\r"
               "<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]^\" \"^\"/v1\"^\" \"^\"/v2\"|Font=Arial|"
               "Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    w().TabPanel1()->setValue(2);
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("prices.pdf")),
              "1,1: B .00 .00\n1,2: C 12.50 25.00\n1,3: D 13.75 2.50");
}

// A layout whose own query joins two selects prints the rows of both, on
// the local files as the sqlite3 command line answers the same query, and
// the item page still stores an edit after the print.
TEST_F(EditorPrint, ALayoutQueryOfTwoSelectsJoinedPrintsTheRowsOfBoth)
{
    for (const char *join : {"UNION ALL", "UNION"}) {
        SCOPED_TRACE(join);
        const QString sql = QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'B' %1 "
                                           "SELECT * FROM items WHERE itemfield0 IN ('C', 'D')")
                                .arg(QLatin1String(join));
        QByteArray answer;
        ASSERT_EQ(testutil::run("sqlite3", {databaseutils::localdbpath(init::dbNames.itemsbase), sql + ";"}, &answer), 0);
        ASSERT_EQ(answer.count('\n'), 3) << answer.toStdString();
        openLayout((QStringLiteral("<Label|T=10|L=10|A=1|D=3|W=60|H=30|%1|halvxitems|PW=210|PH=297|False|>\r"
                                   "<Title=Joined>\r<Header=0>\r</Header>\r"
                                   "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                   "<Footer=0>\r</Footer>\r")
                        .arg(sql))
                       .toUtf8());
        w().TabPanel1()->setValue(2);
        rec.ui.clear();
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("joined.pdf")), "1,1: B\n1,2: C\n1,3: D");
        ASSERT_NO_FATAL_FAILURE(storePrice(QStringLiteral("C"), QLatin1String(join) == QLatin1String("UNION") ? "7" : "8"));
    }
}

// A layout's own query whose first row comes at once and whose next costs
// a long count holds the window only for the bounds of its reads, not for
// the count: a timer kept running through its print never waits as long as
// one unbounded read of the query takes, the
// user is told the records could not all be read, and no short print is
// sent. A query whose every row costs a while, each within the bound,
// prints all its rows without a word.
TEST_F(EditorPrint, ALayoutQueryWhoseLaterRowsAreSlowIsStoppedWithAMessageNotPrintedShort)
{
    // Counting up to the number, none of which is below nought: no row,
    // after about a second for every eight million on this machine.
    const auto slowArm = [](long long upTo) {
        return QStringLiteral("(WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                              "SELECT count(*) FROM c WHERE x < 0) = 0")
            .arg(upTo);
    };
    const struct {
        QString sql;
        bool stopped;
        const char *printed;
    } cases[] = {
        // Slow in each arm, but read whole within the one bound the layout's
        // opening shares among its count, rows and header, also on two
        // loaded cores.
        {QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'B' AND %1 UNION ALL "
                        "SELECT * FROM items WHERE itemfield0 IN ('C', 'D') AND %2")
             .arg(slowArm(2000000), slowArm(2000001)),
         false, "1,1: B\n1,2: C\n1,3: D"},
        // About fifty seconds unbounded.
        {QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'B' UNION ALL "
                        "SELECT * FROM items WHERE itemfield0 = 'C' AND NOT %1")
             .arg(slowArm(400000000)),
         true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        rec.ui.clear();
        openLayout((QStringLiteral("<Label|T=10|L=10|A=1|D=3|W=60|H=30|%1|halvxitems|PW=210|PH=297|False|>\r"
                                   "<Title=Slow>\r<Header=0>\r</Header>\r"
                                   "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                   "<Footer=0>\r</Footer>\r")
                        .arg(c.sql))
                       .toUtf8());
        w().TabPanel1()->setValue(2);
        QTest::qWait(200);
        // The longest the window went without its timer firing while the
        // records were chosen and printed.
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        beat.start(20);
        clickPrint();
        QTest::qWait(200);
        beat.stop();
        longest = std::max(longest, clock.elapsed() - last);
        EXPECT_LT(longest, 25000);
        const QString said = rec.ui.messages().join('\n');
        if (c.stopped) {
            EXPECT_TRUE(said.contains("could not all be read") && said.contains("Make the layout's query lighter"))
                << said.toStdString();
            EXPECT_TRUE(queue.nextJob(3000).isEmpty());
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("slow.pdf")), c.printed);
        }
    }
}

// A layout whose query finds its later rows slowly (about fifty seconds
// unbounded), chosen on the layout page: its opening holds the window for
// one bound of a query in all (its count, its rows and the header's read
// share it), not for one bound at each of them in turn, and says that the
// layout opened without all of its records; the drawings of its page after
// that draw the records read and do not hold it again.
TEST_F(EditorPrint, OpeningALayoutWithASlowQueryHoldsTheWindowForOneBound)
{
    const QString sql = QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'B' UNION ALL "
                                       "SELECT * FROM items WHERE itemfield0 = 'C' AND NOT (WITH RECURSIVE c(x) AS "
                                       "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400000000) "
                                       "SELECT count(*) FROM c WHERE x < 0) = 0");
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Slow",
                                        (QStringLiteral("<Label|T=10|L=10|A=1|D=3|W=60|H=30|%1|halvxitems|PW=210|PH=297|"
                                                        "False|>\r<Title=Slow>\r<Header=0>\r</Header>\r"
                                                        "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]|Font=Arial|Size=12|"
                                                        "Style=|Align=Left|>\r<Footer=0>\r</Footer>\r")
                                             .arg(sql))
                                            .toUtf8()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    rec.ui.clear();
    QElapsedTimer held;
    held.start();
    EXPECT_TRUE(app::runLayoutChoice(34, QStringLiteral("Slow")));
    EXPECT_LT(held.elapsed(), 15000);
    EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"Slow\" was opened without all of its records: reading "
                                             "them took longer than 10 seconds. Make the layout's query lighter and "
                                             "open it again."});
    // Drawn again (as a resize or a scroll draws it), its page draws what
    // the opening read: the window is not held again, and nothing more is
    // said.
    rec.ui.clear();
    for (int n = 0; n < 3; ++n) {
        held.restart();
        canvas->repaint();
        EXPECT_LT(held.elapsed(), 1500) << "drawing " << n + 1;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A layout whose query takes a while, shown on the layout page: its
// drawings (a repaint, as a scroll or the window uncovered asks for) draw
// the rows it read, at once, however often they come; a price stored on
// the item's page since is drawn once the layout is chosen again.
TEST_F(EditorPrint, ASlowQuerysRowsAreReadOnceForTheLayoutPagesDrawings)
{
    // Counting up to the number, none of which is below nought: no row is
    // left out, after about a second for every eight million.
    const QString sql = QStringLiteral("SELECT * FROM items WHERE itemfield0 = 'B' AND (WITH RECURSIVE c(x) AS "
                                       "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 16000000) "
                                       "SELECT count(*) FROM c WHERE x < 0) = 0");
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Slow Tag",
                                        (QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=80|H=50|%1|halvxitems|PW=80|PH=50|"
                                                        "False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
                                                        "<Barcode|X=5|Y=15|W=100%|H=15|Data=[itemfield0]^\"-\"^"
                                                        "[itemfield31]|Type=Code 128|Width=40|Align=Left|Item=|"
                                                        "Humans=0|>\r<Footer=0>\r</Footer>\r")
                                             .arg(sql))
                                            .toUtf8()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    ASSERT_NO_FATAL_FAILURE(storePrice(QStringLiteral("B"), QStringLiteral("5")));
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    w().TabPanel1()->setValue(2);
    rec.ui.clear();
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Slow Tag")));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    const auto drawn = [&] {
        const QString shot = dir.filePath(QStringLiteral("tag.png"));
        if (!canvas->Buffer.copy(0, 0, 700, 496).save(shot))
            return QString();
        QByteArray out;
        testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
        return QString::fromUtf8(out).trimmed();
    };
    canvas->repaint();
    EXPECT_EQ(drawn(), "B-5");
    QElapsedTimer held;
    for (int n = 0; n < 3; ++n) {
        held.restart();
        canvas->repaint();
        EXPECT_LT(held.elapsed(), 700) << "drawing " << n + 1;
        EXPECT_EQ(drawn(), "B-5");
    }
    // The price stored on the item's page (leaving the layout page closes
    // the layout): the layout chosen again reads it.
    ASSERT_NO_FATAL_FAILURE(storePrice(QStringLiteral("B"), QStringLiteral("6")));
    w().TabPanel1()->setValue(2);
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Slow Tag")));
    canvas->repaint();
    EXPECT_EQ(drawn(), "B-6");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A layout of the user's loans chosen on the layout page, then an item lent
// to that user on the booking page, as a user does it at the counter: back
// on the layout page the layout shows the new loan beside the old one.
TEST_F(EditorPrint, ALoanBookedOnTheBookingPageShowsOnTheLayoutPageWhenTheUserComesBack)
{
    addUser("U1");
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Loans",
                                        "<Label|T=5|L=5|A=1|D=3|W=70|H=22|SELECT * FROM curlist WHERE userid = 'U1' "
                                        "ORDER BY itemid|halvxlog|PW=80|PH=80|False|>\r<Vers=0>\r<Title=Loans>\r"
                                        "<Header=0>\r</Header>\r<Barcode|X=2|Y=2|W=100%|H=12|Data=[itemid]|"
                                        "Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>\r<Footer=0>\r</Footer>\r"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    canvas->resize(1000, 900);
    // An item lent at the booking page's fields: the toolbar's Book In/Out
    // menu, the user's and the item's numbers typed, each with Return.
    const auto lend = [this](const char *item) {
        // The main window active again, as the window manager leaves it
        // once the library window has closed.
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out to Users")));
            QTest::mouseClick(w().Box2(0), Qt::LeftButton, {}, QPoint(5, 5));
        }
        ASSERT_EQ(w().TabPanel1()->value(), 1);
        w().userid()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w().userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w().userid(), "U1");
        QTest::keyClick(w().userid(), Qt::Key_Return);
        QTest::keyClicks(w().itemid(), item);
        QTest::keyClick(w().itemid(), Qt::Key_Return);
        if (QApplication::focusWidget() == w().dueback())
            QTest::keyClick(w().dueback(), Qt::Key_Return);
        ASSERT_EQ(value(init::dbNames.itemsbase,
                        QStringLiteral("SELECT itemfield7 FROM items WHERE itemfield0 = '%1'").arg(item)),
                  "OUT")
            << rec.ui.messages().join('\n').toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(lend("B"));
    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(openFromLibrary(w(), QStringLiteral("Loans")));
    ASSERT_EQ(w().TabPanel1()->value(), 2);
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();
    ASSERT_EQ(barcodesOn(canvas, dir.filePath("loans-1.png")), QStringList{"B"});

    ASSERT_NO_FATAL_FAILURE(lend("C"));
    // Back on the layout page (Reports/Labels, "Show Report/Label Screen"):
    // the page left let go of its layout, so nothing read before the loan
    // is drawn; the layout opened again from the library reads the loans
    // afresh.
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Show Report/Label Screen")));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(w().TabPanel1()->value(), 2);
    canvas->repaint();
    EXPECT_EQ(barcodesOn(canvas, dir.filePath("loans-2.png")), QStringList());
    ASSERT_NO_FATAL_FAILURE(openFromLibrary(w(), QStringLiteral("Loans")));
    ASSERT_EQ(w().TabPanel1()->value(), 2);
    canvas->repaint();
    EXPECT_EQ(barcodesOn(canvas, dir.filePath("loans-3.png")), (QStringList{"B", "C"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A label of four objects (a text, a barcode, a block and a line) chosen
// on the layout page: its barcode is drawn at every redraw, in Preview and
// in Design and back, however the barcode's data names the item's number.
TEST_F(EditorPrint, ALabelsBarcodeIsDrawnAtEveryRedrawOfTheLayoutPage)
{
    const char *datas[] = {"[itemfield0]", "[items.itemfield0]", "[ITEMFIELD0]"};
    int n = 0;
    for (const char *data : datas) {
        SCOPED_TRACE(data);
        const QString name = QStringLiteral("Tag%1").arg(++n);
        ASSERT_TRUE(testutil::writeTemplate(
            QString(), name,
            QStringLiteral("<Label|T=5|L=5|A=1|D=1|W=80|H=40|SELECT * FROM items WHERE itemfield0 = 'B'|halvxitems|"
                           "PW=90|PH=50|False|>\r<Vers=0>\r<Title=Tag>\r<Header=0>\r</Header>\r"
                           "<Text|X=2|Y=2|W=60|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r"
                           "<Barcode|X=2|Y=12|W=100%|H=14|Data=%1|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>\r"
                           "<Rectangle|X=60|Y=2|W=10|H=8|WW=1|Fill=0,160,0||>\r"
                           "<Line|X=2|Y=30|W=70|H=0|WW=1|>\r<Footer=0>\r</Footer>\r")
                .arg(QLatin1String(data))
                .toUtf8()));
        init::loadTemplatesArray(parselabels::libraryWindowLists());
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        canvas->resize(900, 700);
        ASSERT_NO_FATAL_FAILURE(openFromLibrary(w(), name));
        ASSERT_EQ(editorpage::pageDocument().items().filter(QRegularExpression("^<(Text|Barcode|Rectangle|Line)\\|")).size(), 4);
        GridDisplayListbox *tabs = w().editPrevTabs();
        const auto tab = [&](bool design) {
            QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                              QPoint(tabs->viewport()->width() * (design ? 1 : 3) / 4, tabs->viewport()->height() / 2));
        };
        int shot = 0;
        // Preview draws the item's number; Design draws the barcode's
        // stand-in for a field.
        const auto drawn = [&](const char *what) {
            canvas->repaint();
            const QStringList expected{editorpage::pageEditor().editmode ? "databasefield" : "B"};
            EXPECT_EQ(barcodesOn(canvas, dir.filePath(QStringLiteral("%1-%2.png").arg(name).arg(++shot))), expected)
                << what;
        };
        drawn("chosen");
        drawn("repainted");
        canvas->update();
        QTest::qWait(50);
        drawn("updated");
        tab(true);
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        drawn("design");
        drawn("design repainted");
        rec.ui.answers = {ui::Answer::No};
        tab(false);
        ASSERT_FALSE(editorpage::pageEditor().editmode);
        drawn("preview again");
        drawn("preview repainted");
        w().ScrollBar3()->setValue(w().ScrollBar3()->minimum());
        drawn("scrolled");
    }
}

// A price kept with an exponent (the item's price box takes any text) is
// one amount wherever it is read: the shelf label's price, the report's
// line calculation and its running sum all take "1e1" as ten and "2.5E1"
// as twenty-five, as the databases' own sums do.
TEST_F(EditorPrint, APriceKeptWithAnExponentIsOneAmountOnTheLabelAndInTheReport)
{
    for (const auto &[id, price] : {std::pair{"C", "1e1"}, std::pair{"D", "2.5E1"}}) {
        ASSERT_NO_FATAL_FAILURE(storePrice(QString::fromLatin1(id), QString::fromLatin1(price)));
    }
    openLayout("<Label|T=10|L=10|A=1|D=3|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>\r"
               "<Title=Prices>\r<Calculations|||sum(itemfield31)|itemfield31*1|>\r"
               "<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]^\" \"^%Price1%^\" \"^\"/v2\"^\" \"^\"/v1\"|Font=Arial|"
               "Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    w().TabPanel1()->setValue(2);
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("exponents.pdf")),
              "1,1: B 0.00 .00 .00\n1,2: C 10.00 10.00 10.00\n1,3: D 25.00 25.00 35.00");
}

// A report's line calculation with a print-time answer in it, typed in the
// user's own form on the layout page: a factor of "1,5" under German
// multiplies the prices typed "12,50" and "1,25" by one and a half, not by
// the 1 read up to the comma. A negative answer multiplies by it (it once
// took the "-" for a subtraction, 12.50 * -2 printing 10.50), and a small
// one too ("0,00001" was put in as "1e-05" and read as 1 less 5).
TEST_F(EditorPrint, AReportsCalculationReadsAPrintTimeAnswerTypedInTheUsersOwnForm)
{
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto &[id, price] : {std::pair{"C", "12,50"}, std::pair{"D", "1,25"}}) {
        ASSERT_NO_FATAL_FAILURE(storePrice(QString::fromLatin1(id), QString::fromLatin1(price)));
    }
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Factor",
                                        "<Label|T=10|L=10|A=1|D=3|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|"
                                        "halvxitems|PW=210|PH=297|Factor^^^7|>\r"
                                        "<Title=Factor>\r<Calculations|||itemfield31*%<f2>|>\r<Header=0>\r</Header>\r"
                                        "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]^\" \"^\"/v1\"|Font=Arial|Size=12|"
                                        "Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    w().TabPanel1()->setValue(2);
    sidebar::PrintTimeList *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Factor"), QStringLiteral("Factor"), list));
    const struct {
        const char *factor, *printed;
    } cases[] = {
        {"1,5", "1,1: B .00\n1,2: C 18.75\n1,3: D 1.88"},
        {"-2", "1,1: B .00\n1,2: C -25.00\n1,3: D -2.50"},
        {"0,00001", "1,1: B .00\n1,2: C .00\n1,3: D .00"},
        {"0,1", "1,1: B .00\n1,2: C 1.25\n1,3: D .13"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.factor);
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QString::fromLatin1(c.factor)));
        rec.ui.clear();
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("factor.pdf")), c.printed);
    }
}

// A loan's due date read through a relationship to the current loans: its
// "seconds" column holds the day the item is due back, which prints as the
// loan holds it (as a field of the record itself does), not as a moment of
// 1 January 1904 counted from the year's digits.
TEST_F(EditorPrint, ALoansDueDateReadThroughARelationshipPrintsAsTheLoanHoldsIt)
{
    addUser("U1");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // C lent to U1 at the booking page, the due date proposed taken.
    w().TabPanel1()->setValue(1);
    w().Toplabel()->setText("Book In/Out");
    w().userid()->setFocus();
    w().userid()->selectAll();
    QTest::keyClicks(w().userid(), "U1");
    QTest::keyClick(w().userid(), Qt::Key_Return);
    QTest::keyClicks(w().itemid(), "C");
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    if (QApplication::focusWidget() == w().dueback())
        QTest::keyClick(w().dueback(), Qt::Key_Return);
    ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'C'"), "OUT");
    const QString due = value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = 'C'");
    ASSERT_TRUE(due.contains(QLatin1Char('-'))) << due.toStdString();
    openLayout("<Label|T=10|L=10|A=1|D=3|W=60|H=30|SELECT * FROM items WHERE itemfield0 = 'C'|halvxitems|PW=210|"
               "PH=297|False|>\r<Title=Loans>\r"
               "<Relationship|loan|SELECT * FROM curlist WHERE itemid = '%<<main.itemfield0>'|halvxlog|B|>\r"
               "<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]^\" due \"^<loan.seconds>|Font=Arial|Size=12|Style=|"
               "Align=Left|>\r<Footer=0>\r</Footer>\r");
    w().TabPanel1()->setValue(2);
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("loan.pdf")), "1,1: C due " + due.toStdString());
}

// Loans whose due moment holds no date (left empty, or 0, by an import),
// one whose import wrote the date in the user's own form, and counts of
// seconds before 1970 and past 2038, printed from the layout page: a loan
// with no date prints no date, read directly or through a relationship,
// never 1 January 1904; the others print their own day.
TEST_F(EditorPrint, ALoanWithNoDueDatePrintsNoDateAndTheOthersTheirOwnDay)
{
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto day = [](int y, int m, int d) { return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat).toStdString(); };
    ASSERT_NO_FATAL_FAILURE(addLoan("B", "U1", 1, ""));
    ASSERT_NO_FATAL_FAILURE(addLoan("C", "U1", 1, "0"));
    ASSERT_NO_FATAL_FAILURE(addLoan("D", "U1", 1, "14.02.27"));
    ASSERT_NO_FATAL_FAILURE(addLoan("E", "U1", 1, "2000000000"));
    ASSERT_NO_FATAL_FAILURE(addLoan("F", "U1", 1, "5000000000"));
    openLayout("<Label|T=10|L=10|A=1|D=5|W=60|H=30|SELECT * FROM curlist ORDER BY itemid|halvxlog|PW=210|"
               "PH=297|False|>\r<Title=Loans>\r"
               "<Relationship|loan|SELECT * FROM curlist WHERE itemid = '%<<main.itemid>'|halvxlog|B|>\r"
               "<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=55|H=8|Data=[itemid]^\" due \"^[seconds]^\" / \"^<loan.seconds>|Font=Arial|"
               "Size=10|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r");
    w().TabPanel1()->setValue(2);
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("undated.pdf")),
              "1,1: B due /\n1,2: C due /\n1,3: D due 14.02.27 / 14.02.27\n1,4: E due " + day(1967, 5, 18) + " / " +
                  day(1967, 5, 18) + "\n1,5: F due " + day(2062, 6, 10) + " / " + day(2062, 6, 10));
}

// A price report over two pages as the user keeps prices: with the
// currency sign before or after the amount, a minus, a decimal comma, or
// none at all. Each row shows the running sum and the price doubled; each
// page's footer the sum so far, the last page's the grand total.
TEST_F(EditorPrint, AReportsSumsReadPricesWithACurrencySignAcrossItsPages)
{
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    addItem("E"); // D's price is left empty
    for (const auto &[id, price] :
         {std::pair{"B", "12,50 €"}, std::pair{"C", "-1,25"}, std::pair{"E", "€3,00"}}) {
        ASSERT_NO_FATAL_FAILURE(storePrice(QString::fromLatin1(id), QString::fromUtf8(price)));
    }
    openLayout("<Label|T=10|L=10|A=1|D=2|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>\r"
               "<Title=Prices>\r<Calculations|||sum(itemfield31)|itemfield31*2|>\r"
               "<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]^\" \"^\"/v1\"^\" \"^\"/v2\"|Font=Arial|"
               "Size=12|Style=|Align=Left|>\r"
               "<Footer=25=>\r<Text|X=2|Y=2|W=80|H=8|Data=\"Total /v1\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "</Footer>\r");
    w().TabPanel1()->setValue(2);
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = dir.filePath("price pages.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray text;
    ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
    QStringList pages;
    for (const QString &page : QString::fromUtf8(text).split(QChar('\f'), Qt::SkipEmptyParts))
        if (!page.trimmed().isEmpty())
            pages << page.simplified();
    EXPECT_EQ(pages, (QStringList{"B 12.50 25.00 C 11.25 -2.50 Total 11.25", "D 11.25 .00 E 14.25 6.00 Total 14.25"}));
}

// A report's line calculations typed into "Paper Setup" on its
// Calculations page, some of its fields left empty: each calculation
// prints in the slot of its own field ("Calc 3:" is "/v3"), whether the
// "Database:" or "SQL:" above them is typed or not. The form used to drop
// the empty fields, so "Calc 1:" came back as the database and "Calc 3:"
// printed as "/v1"; with "SQL:" empty it wrote no calculations at all.
TEST_F(EditorPrint, CalculationsTypedInPaperSetupPrintInTheirOwnSlots)
{
    for (const auto &[id, price] : {std::pair{"C", "12.50"}, std::pair{"D", "1.25"}}) {
        ASSERT_NO_FATAL_FAILURE(storePrice(QString::fromLatin1(id), QString::fromLatin1(price)));
    }
    const struct {
        const char *name, *sql, *database, *calc1, *calc3;
    } cases[] = {
        {"the query typed, no database", "SELECT * FROM items", "", "sum(itemfield31)", "itemfield31*2"},
        {"no query, no database", "", "", "sum(itemfield31)", "itemfield31*2"},
        {"query and database typed", "SELECT * FROM items", "halvxitems", "sum(itemfield31)", "itemfield31*2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openLayout("<Label|T=10|L=10|A=1|D=3|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|"
                   "PH=297|False|>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
                   "<Text|X=2|Y=2|W=55|H=8|Data=[itemfield0]^\" \"^\"/v1\"^\" \"^\"/v3\"|Font=Arial|"
                   "Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r");
        w().TabPanel1()->setValue(2);
        w().StaticText22()->setText(QStringLiteral("Shelf Tags"));
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Edit Layout Settings"));
            testutil::clickButton(w().mainLayoutsBtn());
        }
        ASSERT_TRUE(labelsetup::isOpen());
        labelsetup *setup = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
        // The page chooser's last page, "Calculations".
        kinds::PopupMenu *pages = setup->popup("PopupMenu1");
        pages->setFocus();
        QTest::keyClick(pages, Qt::Key_End);
        ASSERT_EQ(pages->Text(), QStringLiteral("Calculations"));
        for (const auto &[box, text] : {std::pair{"calcs", c.sql}, std::pair{"calcDb", c.database},
                                        std::pair{"calc1", c.calc1}, std::pair{"calc3", c.calc3}}) {
            ASSERT_TRUE(setup->field(box)->isVisibleTo(setup)) << box;
            testutil::typeOver(setup->field(box), QString::fromLatin1(text));
        }
        rec.ui.clear();
        testutil::clickButton(setup->single<ButtonBox>(QStringLiteral("PushButton1")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        ASSERT_FALSE(labelsetup::isOpen());
        editorpage::pageEditor().editmode = false;
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("calculations.pdf")),
                  "1,1: B .00 .00\n1,2: C 12.50 25.00\n1,3: D 13.75 2.50");
    }
}

// The item's label layout gone from its folder since the layouts were
// read: File > Print and the page's "Print" menu each say so before any
// print dialog asks for a printer, and nothing reaches the queue.
TEST_F(EditorPrint, AnItemLabelGoneFromItsFolderIsSaidBeforeThePrintDialog)
{
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath("CurrentItem");
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(group + "/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            group + "/ItemLabel"));
    init::loadTemplatesArray(parselabels::libraryWindowLists());
    ASSERT_TRUE(QFile::remove(group + "/ItemLabel"));
    setPref("hideprintdialog", false);
    // A print dialog that opens is noted and cancelled.
    QStringList opened;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            opened << "print dialog";
            dialog->reject();
        }
    });
    watch.start(20);
    for (const auto &c : apptest::shownItemPrintRoutes(w())) {
        SCOPED_TRACE(c.route);
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto("C", "items", 0);
        ASSERT_EQ(w().Itemfield(0)->text(), "C");
        rec.ui.clear();
        opened.clear();
        c.print();
        QTest::qWait(100);
        EXPECT_EQ(opened, QStringList());
        EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"ItemLabel\" cannot be found."});
        EXPECT_TRUE(queue.nextJob(1500).isEmpty());
    }
}


// What Qt warns of while a case runs, as the log has it.
QStringList gWarnings;
QtMessageHandler gPreviousHandler = nullptr;
void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        gWarnings << message;
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Under X11, the editor's preview of a sheet over 100,000 items as a user
// has it on screen: the preview's run yields while it reads the records
// inside the canvas's paint, and the window manager resizes the window
// then (the user pulling its corner; on a page scrolled to its end, the
// scroll bars move). The window is not painted again from inside the paint:
// Qt warns of no recursive repaint and of no painter without its engine,
// the canvas ends with a picture of its new size, and the preview is done
// in well under the entry's time limit.
class EditorPrintX11 : public EditorPrint {};

// The yields the canvas's paint runs; at the first of them the window is
// resized, as the window manager does.
struct PaintYields {
    QWidget *canvas = nullptr, *window = nullptr;
    int inPaint = 0;
    static void seen(quint64, void *context)
    {
        auto *p = static_cast<PaintYields *>(context);
        if (p->canvas->testAttribute(Qt::WA_WState_InPaintEvent) && p->inPaint++ == 0)
            p->window->resize(p->window->width() + 100, p->window->height() + 150);
    }
};

TEST_F(EditorPrintX11, APreviewOfManyItemsResizedOnScreenPaintsOnceAtATime)
{
    if (!apptest::onX11())
        HX_MISSING("the preview's repaints need an X server");
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                     "INSERT INTO items (itemfield0, itemfield1, itemfield36) SELECT printf('M%06d', i), "
                     "'Item ' || i, '' FROM n"));
    apptest::showActive(w());
    openLayout(sheet(210, 297));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    w().ScrollBar2()->setValue(w().ScrollBar2()->maximum());
    w().ScrollBar3()->setValue(w().ScrollBar3()->maximum());
    ASSERT_GT(w().ScrollBar2()->value(), 0);
    gWarnings.clear();
    PaintYields yields{canvas, &w()};
    yielding::setObserver(&PaintYields::seen, &yields);
    gPreviousHandler = qInstallMessageHandler(keepWarnings);
    // The observer points at this case's locals and the handler keeps into
    // them: both go on every way out, a failed wait too, so that the next
    // yield or warning does not reach what is gone.
    const auto stopWatching = [] {
        qInstallMessageHandler(gPreviousHandler);
        gPreviousHandler = nullptr;
        yielding::setObserver(nullptr, nullptr);
    };
    auto restore = qScopeGuard(stopWatching);
    QElapsedTimer took;
    took.start();
    const int before = canvas->drawCount();
    canvas->update();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return canvas->drawCount() > before && canvas->Buffer.size() == canvas->size(); }, 60000));
    const qint64 ms = took.elapsed();
    // What the paint held back is painted once it has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !canvas->testAttribute(Qt::WA_WState_InPaintEvent) && canvas->drawCount() > before + 1; }, 5000));
    restore.dismiss();
    stopWatching();
    EXPECT_GE(yields.inPaint, 1) << "the preview never yielded inside its paint";
    EXPECT_EQ(gWarnings.filter(QStringLiteral("Recursive repaint")).join("\n").toStdString(), "");
    EXPECT_EQ(gWarnings.filter(QStringLiteral("engine == 0")).join("\n").toStdString(), "");
    EXPECT_LT(ms, 10000);
    apptest::showActive(w());
}

// Labels numbered from 5 printed three at a time from Preview: the preview
// on the screen moves on with the layout, to the numbers the next print
// starts from, without the user doing anything more. On the X server: a
// window uncovered there is shown again from its kept picture, not painted.
TEST_F(EditorPrintX11, AfterASerialPrintThePageShowsTheNumbersTheNextPrintStartsFrom)
{
    const QString path = openLayout(numberedSheet("<Barcode|X=2|Y=2|W=100%|H=15|Data=\u00a7N.5..999.1.4\u00a7|"
                                                  "Type=Code 128|Width=35|Align=Left|Item=|Humans=0|>"));
    if (!apptest::onX11())
        HX_MISSING("the canvas's repaints on the screen need an X server");
    apptest::showActive(w());
    // Two columns of four labels shown.
    canvas->resize(1400, 1000);
    GridDisplayListbox *tabs = w().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                      QPoint(tabs->viewport()->width() * 3 / 4, tabs->viewport()->height() / 2));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();
    // The numbers the canvas's picture shows, in order.
    int shots = 0;
    const auto shown = [&] {
        const QString shot = dir.filePath(QStringLiteral("canvas-%1.png").arg(++shots));
        if (!canvas->Buffer.save(shot))
            return QStringList{"the canvas's picture could not be saved"};
        QByteArray out;
        testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
        QStringList read = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        read.sort();
        return read;
    };
    const auto numbers = [](int from) {
        QStringList n;
        for (int i = from; i < from + 8; ++i)
            n << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
        return n;
    };
    ASSERT_EQ(shown(), numbers(5));

    // Print: three labels, and the print dialog's OK.
    setPref("hideprintdialog", false);
    QTimer answers;
    int dialogs = 0;
    QObject::connect(&answers, &QTimer::timeout, [&] {
        QWidget *open = QApplication::activeModalWidget();
        if (auto *ask = qobject_cast<Quantity *>(open)) {
            testutil::typeOver(ask->TextField1(), QStringLiteral("3"));
            testutil::clickButton(ask->BevelButton1());
        } else if (auto *dialog = qobject_cast<QPrintDialog *>(open); dialog && dialog->isVisible()) {
            ++dialogs;
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }
    });
    answers.start(50);
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    answers.stop();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(queue.nextJob().startsWith("%PDF"));
    ASSERT_TRUE(testutil::readFile(path).contains("\xC2\xA7N.8..999.1.4\xC2\xA7")) << testutil::readFile(path).toStdString();
    QStringList after;
    (void)QTest::qWaitFor([&] { return (after = shown()) == numbers(8); }, 3000);
    EXPECT_EQ(after, numbers(8)) << "the numbers the canvas shows after the print";

    // File > Print Thermal, one row of the sheet on the label printer: the
    // canvas moves on past its two labels.
    QAction *thermal = w().Menu()->findChild<QAction *>("FilePrintToThermalPrinter");
    ASSERT_NE(thermal, nullptr);
    for (QAction *header : w().Menu()->actions())
        if (header->menu() && header->menu()->actions().contains(thermal))
            Q_EMIT header->menu()->aboutToShow();
    ASSERT_TRUE(thermal->isEnabled());
    thermal->trigger();
    ASSERT_TRUE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible());
    thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
    ThermalPrinter::gport = "hxraw";
    t.setText("make", "Zebra ZPL");
    t.setText("resolution", "203");
    t.setText("copies", "1");
    t.labelnum(0)->setText("1");
    t.labelnum(1)->setText("1");
    QTest::mouseClick(t.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_FALSE(queue.nextJob().isEmpty());
    ASSERT_TRUE(testutil::readFile(path).contains("\xC2\xA7N.10..999.1.4\xC2\xA7")) << testutil::readFile(path).toStdString();
    (void)QTest::qWaitFor([&] { return (after = shown()) == numbers(10); }, 3000);
    EXPECT_EQ(after, numbers(10)) << "the numbers the canvas shows after the thermal print";
}

// A transaction document printed from the booking page while a layout is
// open and being changed in the editor's Design: the document is opened
// and printed apart, with its records and none of the editor's marks, and
// the editor's layout, its selection and its canvas stay as they were.
TEST_F(EditorPrint, ATransactionDocumentPrintsApartFromTheLayoutInTheEditor)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    QFile::remove(templates + "/Shipping Receipt");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/Shipping Receipt",
                            templates + "/Shipping Receipt"));
    addUser("U7", "Zoe", "Quill");
    setPref("multiitem", true);
    setPref("dispnumpre", "D-");
    setPref("dispnumbody", "41");
    w().transactionid()->setText("Transaction ID: D-41");
    // Two bookings: the receipt's rows stand one below the other on its
    // one page, as its sheet says.
    for (const char *id : {"K1", "K2"}) {
        addItem(id);
        page("U7", id);
        w().dueback()->setText("2026-03-17");
        ASSERT_TRUE(mainwin::dbbookout(0, "")) << id << " " << rec.ui.messages().join("\n").toStdString();
    }
    setPref("receipt", true);
    // The receipt of transaction D-41, as its page picture and its text.
    auto printReceipt = [&](const char *name) {
        rec.ui.clear();
        w().transactionid()->setText("Transaction ID: D-41");
        w().userid()->setText("U7");
        mainwin::multiitemmodeendbatch();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        const QString pdf = dir.filePath(QLatin1String(name) + ".pdf");
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        EXPECT_TRUE(text.contains("Shipping Receipt D-41")) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("Customer U7")) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("K1") && text.contains("K2")) << name << ": " << text.toStdString();
        const QString png = dir.filePath(QLatin1String(name));
        EXPECT_EQ(testutil::run("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, png}), 0);
        return QImage(png + ".png");
    };
    // With nothing open in the editor.
    const QImage alone = printReceipt("alone");
    ASSERT_FALSE(alone.isNull());

    // The shelf tags open in Design, the green block selected and dragged.
    openLayout(sheet(210, 297));
    GridDisplayListbox *tabs = w().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const QPoint block(int((10 + 65) / 25.4 * 203), int((10 + 15) / 25.4 * 203));
    QTest::mousePress(canvas, Qt::LeftButton, {}, block);
    QTest::mouseMove(canvas, block + QPoint(20, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, block + QPoint(20, 10));
    const int selected = editorpage::pageEditor().selecteditem;
    ASSERT_GE(selected, 0);
    ASSERT_TRUE(testutil::editorDocument().item(selected).startsWith("<Rectangle"));
    const QString edited = testutil::editorDocument().writtenText();
    ASSERT_NE(edited, QString::fromUtf8(sheet(210, 297))) << "the drag changed the layout";
    const QString name = testutil::editorDocument().file.labellayoutname;
    const int across = testutil::editorDocument().lacross, down = testutil::editorDocument().ldown;
    canvas->repaint();
    const QImage before = canvas->Buffer.copy();

    const QImage together = printReceipt("with the editor");
    // The editor's layout, selection, sheet and canvas as they were.
    EXPECT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, name);
    EXPECT_EQ(testutil::editorDocument().writtenText(), edited);
    EXPECT_EQ(editorpage::pageEditor().selecteditem, selected);
    EXPECT_EQ(testutil::editorDocument().lacross, across);
    EXPECT_EQ(testutil::editorDocument().ldown, down);
    canvas->repaint();
    EXPECT_TRUE(canvas->Buffer == before) << "the canvas shows what it showed before the print";
    // The receipt as it prints alone: no selection frame, handles or faint
    // element boxes of the editor on it.
    ASSERT_EQ(together.size(), alone.size());
    int differ = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            differ += qAbs(qGray(alone.pixel(x, y)) - qGray(together.pixel(x, y))) > 32;
    EXPECT_EQ(differ, 0);
}

// An invoice layout prints its transaction's number: the number the booking
// page's transaction was booked under, handed to the print with the
// document, not a record picked earlier.
TEST_F(EditorPrint, AnInvoicePrintsTheNumberOfItsTransaction)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    QFile source(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/Invoice");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray invoice = source.readAll();
    // The header's invoice flag set, and the first print-time value shown.
    const int flags = invoice.indexOf("|False|>");
    ASSERT_GT(flags, 0);
    invoice.replace(flags, 8, "|False|True|>");
    const int footer = invoice.indexOf("<Footer=0>");
    ASSERT_GT(footer, 0);
    invoice.insert(footer, "<Text|X=2|Y=16|W=60|H=6|Data=Number {f2}|Font=Arial|Size=10|Style=|Align=Left|>\r");
    QFile::remove(templates + "/Invoice");
    ASSERT_TRUE(testutil::writeFile(templates + "/Invoice", invoice));
    addUser("U7", "Zoe", "Quill");
    setPref("multiitem", true);
    setPref("dispnumpre", "D-");
    setPref("dispnumbody", "41");
    for (const char *id : {"K1", "K2"}) {
        addItem(id);
        page("U7", id);
        w().dueback()->setText("2026-03-17");
        ASSERT_TRUE(mainwin::dbbookout(0, "")) << id << " " << rec.ui.messages().join("\n").toStdString();
    }
    // The next transaction's bookings are not this invoice's.
    setPref("dispnumbody", "42");
    addItem("K3");
    page("U7", "K3");
    w().dueback()->setText("2026-03-17");
    ASSERT_TRUE(mainwin::dbbookout(0, ""));
    setPref("PrintInvoice", true);
    rec.ui.clear();
    // A record picked earlier waits as the layout page's batch: the invoice
    // is still its transaction's, printed once with the transaction's number.
    w().globquant = "K1,1\r";
    w().transactionid()->setText("Transaction ID: D-41");
    w().userid()->setText("U7");
    mainwin::multiitemmodeendbatch();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QString pdf = dir.filePath("invoice.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
    QByteArray text;
    EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
    EXPECT_TRUE(text.contains("Invoice D-41")) << text.toStdString();
    EXPECT_EQ(text.count("Number D-41"), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("Number K1")) << text.toStdString();
    EXPECT_TRUE(text.contains("K1") && text.contains("K2")) << text.toStdString();
    EXPECT_FALSE(text.contains("K3")) << text.toStdString();
}

// The record list's listings made while the shelf tags are open in the
// editor, in Preview and changed in Design: the items listed from the Items
// menu, sorted down and up by clicks on a heading, the overdue report from
// its menu command, found through the find field, and the listing exported
// from "Export File". Each listing shows its own layout's headings, cells,
// related column and order, and the editor's layout, selection, sheet and
// canvas stay as they were; back on the editor page the shelf tags are
// still the layout open there.
TEST_F(EditorPrint, TheRecordListListsSortsFindsAndExportsApartFromTheLayoutInTheEditor)
{
    addUser("U1", "Ada", "Lovelace");
    addUser("U2", "Fergus", "O'Brien");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield12 = 'U1' WHERE itemfield0 = 'B'"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield12 = 'U2' WHERE itemfield0 = 'D'"));
    init::numitems = 3;
    // The item list: the id, the name, and the holder's surname through the
    // list layout's own relationship (the shelf tags have none).
    QByteArray items = testutil::listLayout(
        "select * from items", "", "Item List", {"List of Items", "Asset Number", "Name", "Holder"},
        {testutil::listColumn("[itemfield0]"), testutil::listColumn("[itemfield1]", 30),
         testutil::listColumn("<holder.userfield3>", 60)});
    const QByteArray title = "<Title=Item List>\r";
    ASSERT_GT(items.indexOf(title), 0);
    items.insert(items.indexOf(title) + title.size(),
                 "<Relationship|holder|SELECT * FROM users WHERE userfield0 = '%<<main.itemfield12>'|halvxusers|B|>\r");
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Item List", items));
    ASSERT_TRUE(testutil::writeTemplate(
        "Popular Reports", "Show Overdue Items",
        testutil::listLayout("SELECT * FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield1 DESC", "",
                             "Overdue Items", {"Overdue Items", "Item Name"}, {testutil::listColumn("[itemfield1]")})));
    auto *list = dynamic_cast<mainwin::LB_DataOnDemand *>(w().ListBox1());
    ASSERT_NE(list, nullptr);
    list->resize(967, 424);
    auto headings = [list] {
        QStringList out;
        for (int c = 0; c < list->columnCount(); ++c)
            out << (list->horizontalHeaderItem(c) ? list->horizontalHeaderItem(c)->text() : QString());
        return out;
    };
    auto rows = [list] {
        QStringList out;
        for (int r = 0; r < list->ListCountDOD(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->Cell(r, c);
            out << cells.join('|');
        }
        return out;
    };
    // Clicks on the column's heading, a second when the first sorted the
    // other way.
    auto sortBy = [list](int column, int direction) {
        QHeaderView *header = list->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        if (list->ColumnSortDirection(column) != direction)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const QString exported = dir.filePath("items.csv");

    enum Step { Items, SortDown, SortUp, Find, Report, Export };
    const QStringList itemColumns{"Asset Number", "Name", "Holder"};
    const QStringList listed{"B|Name of B|Lovelace", "C|Name of C|", "D|Name of D|O'Brien"};
    const struct {
        Step step;
        const char *name;
        QStringList headings, rows;
    } steps[] = {
        {Items, "the Items menu's list", itemColumns, listed},
        {SortDown, "sorted by name, descending", itemColumns,
         {"D|Name of D|O'Brien", "C|Name of C|", "B|Name of B|Lovelace"}},
        {SortUp, "sorted by name, ascending", itemColumns, listed},
        {Report, "the overdue report", {"Item Name"}, {"Name of D", "Name of C", "Name of B"}},
        {Find, "a find", itemColumns, {"C|Name of C|"}},
        // The export lists the items again when it is done.
        {Export, "the export", itemColumns, listed},
    };
    for (const bool design : {false, true}) {
        SCOPED_TRACE(design ? "changed in Design" : "open in Preview");
        w().TabPanel1()->setValue(2);
        const QString path = openLayout(sheet(210, 297));
        const EditorHeld onEditorPage = design ? editShelfTagsInDesign(canvas) : heldBy(canvas);
        // The record list page, reached as a page change reaches it: a
        // layout being changed in Design is saved on the way.
        rec.ui.answers = {ui::Answer::Yes};
        w().TabPanel1()->setValue(3);
        const EditorHeld before = heldBy(canvas);
        if (!design) {
            EXPECT_EQ(before.text, onEditorPage.text);
            EXPECT_TRUE(before.canvas == onEditorPage.canvas);
        }
        for (const auto &s : steps) {
            SCOPED_TRACE(s.name);
            rec.ui.clear();
            switch (s.step) {
            case Items:
                App::menuCommand("NavigationItemDetails");
                break;
            case SortDown:
            case SortUp:
                sortBy(1, s.step == SortUp ? 1 : -1);
                break;
            case Find:
                w().findctrl = 10;
                w().Search()->setFocus();
                QTest::keyClicks(w().Search(), "of C");
                QTest::keyClick(w().Search(), Qt::Key_Return);
                break;
            case Report:
                App::menuCommand("NavigationListOverdueItems");
                break;
            case Export: {
                App::menuCommand("NavigationItemDetails");
                ASSERT_EQ(rows(), listed);
                QFile::remove(exported);
                ExportAnswers answers(exported);
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText("CSV (comma seperated values)"));
                QTest::mouseClick(w().listExportBtn(), Qt::LeftButton, {}, QPoint(5, 5));
                answers.stop();
                // The listed records' fields under the item list's three
                // headings, in the selection's column order.
                const QByteArray csv = testutil::readFile(exported);
                EXPECT_TRUE(csv.startsWith("\"B\",\"Name of B\",")) << csv.toStdString();
                EXPECT_EQ(csv.count('\r'), 3) << csv.toStdString();
                break;
            }
            }
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
            EXPECT_EQ(w().TabPanel1()->value(), 3);
            EXPECT_EQ(headings(), s.headings);
            EXPECT_EQ(rows(), s.rows);
            expectEditorAsBefore(before, canvas);
        }
        datastore::gsearch.clear();
        // Back on the label editor page: the shelf tags, as saved or as
        // shown in Preview.
        w().TabPanel1()->setValue(2);
        EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path);
        if (!design) {
            const EditorHeld back = heldBy(canvas);
            EXPECT_EQ(back.text, onEditorPage.text);
            EXPECT_TRUE(back.canvas == onEditorPage.canvas) << "the editor shows what it showed before the listings";
            // Its print runs its own query in its own order, whatever the
            // record list was sorted by.
            rec.ui.clear();
            clickPrint();
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
            const QByteArray job = queue.nextJob();
            ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
            const QString pdf = dir.filePath("tags.pdf");
            ASSERT_TRUE(testutil::writeFile(pdf, job));
            QByteArray text;
            ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
            const qsizetype b = text.indexOf("Name of B"), c = text.indexOf("Name of C"), d = text.indexOf("Name of D");
            EXPECT_TRUE(b >= 0 && b < c && c < d) << text.toStdString();
        } else {
            const QByteArray saved = testutil::readFile(path);
            EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF<Label|"));
            // The block where the drag left it.
            const QString moved = onEditorPage.text.mid(onEditorPage.text.indexOf("<Rectangle")).section('>', 0, 0);
            EXPECT_TRUE(moved.startsWith("<Rectangle|X=5") && !moved.startsWith("<Rectangle|X=55|")) << moved.toStdString();
            EXPECT_TRUE(QString::fromUtf8(saved).contains(moved)) << saved.toStdString();
        }
    }

    // "View As List" lists the layout open in the editor: that layout is
    // the one meant, and its listing's cells and sort read it; the Items
    // menu's list after it reads the list's own layout again.
    w().TabPanel1()->setValue(2);
    const QString path = openLayout(sheet(210, 297));
    // The caption the library's Open gives the layout it opens.
    w().StaticText22()->setText("Main > Shelf Tags");
    rec.ui.clear();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("View As List"));
        QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(rows(), (QStringList{"Name of B", "Name of C", "Name of D"}));
    sortBy(0, -1);
    EXPECT_EQ(rows(), (QStringList{"Name of D", "Name of C", "Name of B"}));
    App::menuCommand("NavigationItemDetails");
    EXPECT_EQ(headings(), itemColumns);
    EXPECT_EQ(rows(), listed);
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// What the user answers on the layout page is what prints: the start
// position and the copies typed into their fields, the rows chosen in the
// record choice window, and a serial range's first and last numbers typed
// into the print-time list; each goes into the job the page's Print builds.
TEST_F(EditorPrint, TheAnswersTypedOnTheLayoutPageAreWhatPrints)
{
    setPref("serialdigits", "4");
    openLayout("<Label|T=10|L=10|A=3|D=2|W=60|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // The page's start position ("Start At Label Across:", "Down:") and
    // copies ("Times") fields, typed into; the classic page keeps them
    // outside the window's visible area.
    testutil::typeOver(w().labstart(0), QStringLiteral("2"));
    testutil::typeOver(w().labstart(1), QStringLiteral("1"));
    testutil::typeOver(w().repeatlabel(), QStringLiteral("2"));
    // The records C and D chosen, B left out.
    QTimer chooser;
    int asked = 0, chosenRows = 0;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto *sel = qobject_cast<recordPrintSel *>(QApplication::activeModalWidget())) {
            ++asked;
            QTableView *rows = sel->recordsTbl();
            const auto at = [rows](int row) { return rows->visualRect(rows->model()->index(row, 0)).center(); };
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, at(1));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
            chosenRows = rows->selectionModel()->selectedRows().size();
            testutil::clickButton(sel->printBtn());
        }
    });
    chooser.start(50);
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    chooser.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(chosenRows, 2);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("chosen.pdf")),
              "2,1: Name of C\n2,2: Name of C\n3,1: Name of D\n3,2: Name of D");

    // A serial range ("*"), numbered from the list's first value to its
    // second, from the first label on.
    testutil::typeOver(w().labstart(0), QStringLiteral("1"));
    testutil::typeOver(w().repeatlabel(), QStringLiteral("1"));
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Serials",
                                        "<Label|T=10|L=10|A=1|D=4|W=60|H=30|*||PW=210|PH=297|First^^^7|Last^^^8|>\r"
                                        "<Title=Serials>\r<Header=0>\r</Header>\r"
                                        "<Text|X=2|Y=2|W=50|H=8|Data=%*i%|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                        "<Footer=0>\r</Footer>\r"));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    sidebar::PrintTimeList *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Serials"), QStringLiteral("First"), list));
    ASSERT_EQ(list->Cell(1, 0), QStringLiteral("Last"));
    for (const auto &[row, value] : {std::pair{0, "0041"}, std::pair{1, "0043"}})
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, row, QString::fromLatin1(value)));
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath("serials.pdf")), "1,1: 0041\n1,2: 0042\n1,3: 0043");

    // A layout chosen and drawn, then the page's Print, answering "3" when
    // the label count is asked; the words of the job's labels.
    CountAnswers counter(QStringLiteral("3"));
    auto chooseAndPrint = [&](const char *name, const char *source, const char *data) {
        const QByteArray text = QByteArray("<Label|T=10|L=10|A=1|D=4|W=60|H=30|") + source + "||PW=210|PH=297|False|>\r<Title=" +
                                name + ">\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=" + data +
                                "|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
        EXPECT_TRUE(testutil::writeTemplate(QString(), name, text));
        EXPECT_TRUE(app::runLayoutChoice(34, QString::fromLatin1(name)));
        canvas->repaint();
        rec.ui.clear();
        counter.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        counter.stop();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        return wordsByLabel(queue.nextJob(), dir.filePath(QLatin1String(name) + ".pdf"));
    };
    // A layout that numbers its labels asks how many: three of a sheet of
    // four, the number moving on with each.
    EXPECT_EQ(chooseAndPrint("Numbered", ",", "§N.5..99.1.4§"), "1,1: N0005\n1,2: N0006\n1,3: N0007");
    EXPECT_EQ(counter.asked, 1);
    // A layout chosen after it that numbers nothing prints at once, asking
    // no count: numbering was the other layout's.
    EXPECT_EQ(chooseAndPrint("Unnumbered", "", "\"Plain\""), "1,1: Plain\n1,2: Plain\n1,3: Plain\n1,4: Plain");
    EXPECT_EQ(counter.asked, 1) << "the count was asked for a layout that numbers nothing";
}

// "Times" typed on the layout page repeats each label that many times, on a
// layout fed by nothing, by a numbering element (asked how many) or by a
// serial range: each label's copies stand together, and the copies of a
// numbered label carry its number, as Preview shows them; the layout's
// next number moves on once per label, not once per copy.
TEST_F(EditorPrint, TheTimesTypedOnTheLayoutPageRepeatEachLabelWithItsNumber)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    CountAnswers counter(QStringLiteral("3"));
    const struct {
        const char *name, *source, *data, *fields, *printed, *kept;
    } cases[] = {
        {"Plain", "", "\"Plain\"", "False", "Plain Plain Plain Plain", "Plain"},
        {"Numbered", ",", "§N.5..99.1.4§", "False", "N0005 N0005 N0006 N0006 N0007 N0007", "N.8..99.1.4"},
        {"Serials", "*", "%*i%", "First^^^41|Last^^^43", "000041 000041 000042 000042 000043 000043", "%*i%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray("<Label|T=10|L=10|A=1|D=4|W=60|H=30|") + c.source + "||PW=210|PH=297|" +
                                c.fields + "|>\r<Title=" + c.name + ">\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=" +
                                c.data + "|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
        ASSERT_TRUE(testutil::writeTemplate(QString(), c.name, text));
        ASSERT_TRUE(app::runLayoutChoice(34, QString::fromLatin1(c.name)));
        canvas->repaint();
        testutil::typeOver(w().repeatlabel(), QStringLiteral("2"));
        rec.ui.clear();
        counter.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        counter.stop();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath(QLatin1String(c.name) + ".pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray words;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &words), 0);
        EXPECT_EQ(QString::fromUtf8(words).simplified(), QString::fromUtf8(c.printed));
        QFile file(QDir(datastore::GetLabelTemplatesFolder()).filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString kept = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(kept.contains(QString::fromUtf8(c.kept))) << kept.toStdString();
    }
    testutil::typeOver(w().repeatlabel(), QStringLiteral("1"));
}

// The page's Print on a layout that numbers its labels, and Escape when it
// asks how many, or on a layout fed from records, and Escape when it asks
// which: the print is given up. Nothing reaches the printer, the layout's
// next number and the label serial start stay, nothing is said.
TEST_F(EditorPrint, EscapeWhenThePrintAsksHowManyOrWhichPrintsNothing)
{
    const QString path = openLayout(numberedSheet("<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..999.1.4\u00a7|Font=Arial|"
                                                  "Size=12|Style=|Align=Left|>"));
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    canvas->repaint();
    const QByteArray layoutBefore = testutil::readFile(path);
    const QString serialBefore = init::prefsdictionary.Lookup("labserialstart", QString()).toString();
    int asked = 0;
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [&] {
        auto *ask = qobject_cast<Quantity *>(QApplication::activeModalWidget());
        if (!ask)
            return;
        // Escape, in the box where the count is typed; a window that stays
        // is answered, so that the case ends.
        if (++asked == 1)
            QTest::keyClick(ask->TextField1(), Qt::Key_Escape);
        else {
            testutil::typeOver(ask->TextField1(), QStringLiteral("2"));
            testutil::clickButton(ask->BevelButton1());
        }
    });
    answers.start(50);
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    answers.stop();
    EXPECT_EQ(asked, 1) << "the window stayed after Escape";
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob(2500);
    EXPECT_TRUE(job.isEmpty()) << "a job reached the printer: " << job.size() << " bytes";
    EXPECT_EQ(testutil::readFile(path), layoutBefore);
    EXPECT_EQ(init::prefsdictionary.Lookup("labserialstart", QString()).toString(), serialBefore);

    // A layout fed from records: Escape in the window that asks which, from
    // its table or its search field after a search, gives the print up too.
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Shelf Tags", sheet(210, 297)));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    ASSERT_TRUE(app::runLayoutChoice(34, QStringLiteral("Shelf Tags")));
    canvas->repaint();
    for (const bool searched : {false, true}) {
        SCOPED_TRACE(searched ? "after a search" : "in the table");
        int shown = 0;
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto *sel = qobject_cast<recordPrintSel *>(QApplication::activeModalWidget());
            if (!sel)
                return;
            if (++shown > 1) {
                Q_EMIT sel->printBtn()->Action(); // the window stayed: the case ends
                return;
            }
            sel->recordsTbl()->selectAll();
            QWidget *at = sel->recordsTbl();
            if (searched) {
                at = sel->searchFld();
                at->setFocus();
                QTest::keyClicks(at, "C");
                QTest::keyClick(at, Qt::Key_Return);
            }
            QTest::keyClick(at, Qt::Key_Escape);
        });
        chooser.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        chooser.stop();
        EXPECT_EQ(shown, 1) << "the window stayed after Escape";
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray records = queue.nextJob(2500);
        EXPECT_TRUE(records.isEmpty()) << "a job reached the printer: " << records.size() << " bytes";
        EXPECT_EQ(init::prefsdictionary.Lookup("labserialstart", QString()).toString(), serialBefore);
    }
}

// A part-used sheet of 21 labels (3 across, 7 down): the print starts at
// its last place, across 3 and down 7, typed on the page, which the canvas
// does not show. Each layout is chosen and drawn, then the page's Print,
// answering "3" when the label count is asked: a layout that numbers its
// labels, or a part of a text, asks how many and prints that many; a mark
// inside a literal numbers nothing, and the place left prints unasked.
TEST_F(EditorPrint, ALayoutWhoseNumbersTheCanvasDoesNotShowAsksHowMany)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    testutil::typeOver(w().labstart(0), QStringLiteral("3"));
    testutil::typeOver(w().labstart(1), QStringLiteral("7"));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    struct Case {
        const char *name, *source, *data;
        int asked;
        QStringList printed;
    };
    const Case cases[] = {
        {"Numbered", ",", "§N.5..99.1.4§", 1, {"N0005", "N0006", "N0007"}},
        {"Part", ",", "\"Tag \"^§T.1..99.1.3§", 1, {"Tag T001", "Tag T002", "Tag T003"}},
        {"Literal", "", "\"Plain §\"", 0, {"Plain §"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|") + c.source +
                                "||PW=210|PH=297|False|>\r<Title=" + c.name + ">\r<Header=0>\r</Header>\r"
                                "<Text|X=2|Y=2|W=50|H=8|Data=" + c.data +
                                "|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
        ASSERT_TRUE(testutil::writeTemplate(QString(), c.name, text));
        ASSERT_TRUE(app::runLayoutChoice(34, QString::fromLatin1(c.name)));
        canvas->repaint();
        rec.ui.clear();
        CountAnswers counter(QStringLiteral("3"));
        counter.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        counter.stop();
        EXPECT_EQ(counter.asked, c.asked);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath(QLatin1String(c.name) + ".pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray out;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &out), 0);
        QStringList printed = QString::fromUtf8(out).split(QRegularExpression("[\f\n]+"), Qt::SkipEmptyParts);
        EXPECT_EQ(printed, c.printed);
    }
}

// A report whose selection is asked at print time (the wizard's "Custom
// Field 1 When Used": the query's "%<f2>" under the caption of header field
// 11), opened on the layout page: the value typed into the sidebar's print-
// time list is the one the report selects by, in the preview's records and
// in the print, and a second value typed after the first replaces it.
TEST_F(EditorPrint, APrintTimeSelectionTypedOnTheLayoutPageSelectsTheRecords)
{
    addItem("E", "OUT");
    addItem("F", "OUT");
    ASSERT_TRUE(testutil::writeTemplate(
        QString(), "By status",
        "<Label|T=10|L=10|A=3|D=2|W=60|H=30|SELECT * FROM items WHERE itemfield7 = '%<f2>'|halvxitems|PW=210|"
        "PL=297|Status wanted|||>\r<Title=By status>\r<Header>\r</Header>\r"
        "<Text|X=2|Y=2|W=50|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|Item=0>\r"));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    sidebar::PrintTimeList *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("By status"), QStringLiteral("Status wanted"), list));
    const struct {
        const char *typed;
        QStringList printed, left;
    } cases[] = {
        {"OUT", {"Name of E", "Name of F"}, {"Name of B", "Name of C", "Name of D"}},
        {"IN", {"Name of B", "Name of C", "Name of D"}, {"Name of E", "Name of F"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QString::fromLatin1(c.typed)));
        canvas->repaint();
        rec.ui.clear();
        clickPrint();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath(QStringLiteral("bystatus-%1.pdf").arg(QLatin1String(c.typed)));
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        for (const QString &name : c.printed)
            EXPECT_TRUE(text.contains(name.toUtf8())) << name.toStdString() << " missing: " << text.toStdString();
        for (const QString &name : c.left)
            EXPECT_FALSE(text.contains(name.toUtf8())) << name.toStdString() << " printed: " << text.toStdString();
    }
}

// A date typed into a print-time field of date kind ("{df2}") in the
// user's own form with a four-digit year, or year first: the label prints
// that day's total seconds, never those of 1 January 1904.
TEST_F(EditorPrint, APrintTimeDateTypedInTheUsersFormPrintsThatDay)
{
    struct Case {
        QLocale locale;
        const char *typed;
    };
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const std::vector<Case> cases{{de, "31.12.2026"}, {de, "31.12.26"}, {us, "12/31/2026"}, {us, "12/31/26"},
                                  {de, "2026-12-31"}};
    const QString seconds = QString::number(databaseutils::totalseconds(QDate(2026, 12, 31), 0, 0, 0));
    // The C locale again however the case ends.
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Due",
                                        "<Label|T=10|L=10|A=1|D=1|W=60|H=30|||PW=210|PH=297|Due^^^7|>\r"
                                        "<Title=Due>\r<Header=0>\r</Header>\r"
                                        "<Text|X=2|Y=2|W=50|H=8|Data=Due {df2}|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                        "<Footer=0>\r</Footer>\r"));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        QLocale::setDefault(c.locale);
        sidebar::PrintTimeList *list = nullptr;
        ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Due"), QStringLiteral("Due"), list));
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QString::fromLatin1(c.typed)));
        rec.ui.clear();
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath(QStringLiteral("due%1.pdf").arg(++n))),
                  "1,1: Due " + seconds.toStdString());
    }
}

// A date-kind print-time field ("%df2%" in an element, as older layouts
// write it, or "d%<f2>" in the query) answered with what is no date in the
// user's order ("12/31/2026" where the day comes first): the page's Print
// says which field takes a date and prints nothing, instead of printing or
// selecting 1 January 1904; its export says the same. A date the user's
// order reads prints its day; a field left empty prints no date.
TEST_F(EditorPrint, APrintTimeDateThatIsNoDateIsSaidAndNothingPrints)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    const QString seconds = QString::number(databaseutils::totalseconds(QDate(2026, 12, 31), 0, 0, 0));
    // A user whose dates are day first; the C locale again however the
    // case ends.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const QString example = QStringLiteral("31.12.%1").arg(label::now().date().year());
    const struct {
        const char *name, *query, *data, *typed;
        std::string printed;
        bool refused;
    } cases[] = {
        {"in an element", "", "Due %df2%", "12/31/2026", "", true},
        {"in the query", "SELECT * FROM items WHERE itemfield0 <> 'd%<f2>' ORDER BY itemfield0", "[itemfield0]",
         "12/31/2026", "", true},
        {"a date", "", "Due %df2%", "31.12.2026", "1,1: Due " + seconds.toStdString(), false},
        // Left unanswered, the field prints nothing: 0 would be the
        // seconds of 1 January 1904.
        {"left empty", "", "Due %df2%", "", "1,1: Due", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray("<Label|T=10|L=10|A=1|D=1|W=60|H=30|") + c.query + "|" +
                                (*c.query ? "halvxitems" : "") + "|PW=210|PH=297|Due^^^7|>\r<Title=Due>\r<Header=0>\r"
                                "</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=" + c.data +
                                "|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
        ASSERT_TRUE(testutil::writeTemplate(QString(), "Due", text));
        sidebar::PrintTimeList *list = nullptr;
        ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Due"), QStringLiteral("Due"), list));
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QString::fromLatin1(c.typed)));
        rec.ui.clear();
        if (c.refused) {
            QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(rec.ui.messages(), QStringList{"\"Due\" takes a date, such as " + example + ". \"12/31/2026\" is not a "
                                                     "date."});
            EXPECT_TRUE(queue.nextJob(1500).isEmpty()) << "a job was printed";
            // Its export says the same before it asks for a file.
            bool asked = false;
            QTimer refuser;
            QObject::connect(&refuser, &QTimer::timeout, [&asked] {
                if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                    asked = true;
                    d->reject();
                }
            });
            refuser.start(50);
            rec.ui.clear();
            {
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Export As CSV File"));
                QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
            }
            refuser.stop();
            EXPECT_EQ(rec.ui.messages(), QStringList{"\"Due\" takes a date, such as " + example + ". \"12/31/2026\" is not a "
                                                     "date."});
            EXPECT_FALSE(asked) << "the export asked for its file";
        } else {
            QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
            EXPECT_EQ(wordsByLabel(queue.nextJob(), dir.filePath(QStringLiteral("date %1.pdf").arg(c.name))), c.printed);
        }
    }
}

// A date-kind print-time field left empty where a layout's query reads it
// ("d%<f2>" in the header's query, or in a relationship's count) selects
// by no day at all: nothing is later than no date. Before, the empty
// answer stood in the query as an empty text or as 0, 1 January 1904, and
// every dated item counted as later than it.
TEST_F(EditorPrint, AnEmptyDateInALayoutsQuerySelectsByNoDay)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const auto seconds = [](const QDate &d) { return QString::number(databaseutils::totalseconds(d, 0, 0, 0)); };
    for (const auto &[id, day] : {std::pair{"C", QDate(2025, 3, 1)}, std::pair{"D", QDate(2025, 3, 20)}})
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield17 = ? WHERE itemfield0 = ?",
                         {seconds(day), QString::fromLatin1(id)}));
    const char *const inHeader = "SELECT * FROM items WHERE itemfield17 > d%<f2> ORDER BY itemfield0";
    const char *const relationship = "<Relationship|due|SELECT COUNT(*) AS n FROM items WHERE itemfield17 > d%<f2>|"
                                     "halvxitems|B|>\r";
    const char *const onlyB = "SELECT * FROM items WHERE itemfield0 = 'B'";
    const struct {
        const char *name, *query, *relationship, *data, *typed;
        std::string printed; // empty: no label printed
    } cases[] = {
        {"header, a date", inHeader, "", "[itemfield0]", "15.03.2025", "1,1: D"},
        {"header, left empty", inHeader, "", "[itemfield0]", "", ""},
        {"relationship, a date", onlyB, relationship, "\"Later \"^<due.n>", "15.03.2025", "1,1: Later 1"},
        {"relationship, left empty", onlyB, relationship, "\"Later \"^<due.n>", "", "1,1: Later 0"},
        // No date in the user's order: said by the field's name, as the
        // header's and the elements' codes are, and nothing prints.
        {"relationship, no date", onlyB, relationship, "\"Later \"^<due.n>", "12/31/2026", ""},
    };
    const QString said = "\"Due\" takes a date, such as " + QStringLiteral("31.12.%1").arg(label::now().date().year()) +
                         ". \"12/31/2026\" is not a date.";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = QByteArray("<Label|T=10|L=10|A=1|D=3|W=60|H=30|") + c.query +
                                "|halvxitems|PW=210|PH=297|Due^^^7|>\r<Title=Due>\r" + c.relationship +
                                "<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=" + c.data +
                                "|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
        ASSERT_TRUE(testutil::writeTemplate(QString(), "Due", text));
        sidebar::PrintTimeList *list = nullptr;
        ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Due"), QStringLiteral("Due"), list));
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QString::fromLatin1(c.typed)));
        rec.ui.clear();
        clickPrint();
        const QByteArray job = queue.nextJob(c.printed.empty() ? 1500 : 15000);
        if (c.printed.empty()) {
            EXPECT_TRUE(job.isEmpty()) << wordsByLabel(job, dir.filePath(QStringLiteral("empty %1.pdf").arg(c.name)));
            if (*c.typed)
                EXPECT_EQ(rec.ui.messages(), QStringList{said});
            continue;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(wordsByLabel(job, dir.filePath(QStringLiteral("query %1.pdf").arg(c.name))), c.printed);
    }
}

// Records picked for the layout page's next print (the picker's batch)
// each print with their key in the first print-time value. Where that
// field takes a date ("%df2%"), a key that is no date is said by the
// field's name, as a date typed wrong is, before anything prints: on a
// sheet nothing goes to the page printer, on a label no thermal printer
// window opens. Before, every label printed the seconds of 1 January 1904.
TEST_F(EditorPrint, PickedRecordsWhoseKeyIsNoDateInADateFieldAreSaidBeforeThePrint)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const QString said = "\"Due\" takes a date, such as " + QStringLiteral("31.12.%1").arg(label::now().date().year()) +
                         ". \"B\" is not a date.";
    const struct {
        const char *name, *page;
    } cases[] = {{"a sheet", "PW=210|PH=297"}, {"a label", "PW=100|PH=40"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeTemplate(QString(), "Due",
                                            QByteArray("<Label|T=10|L=10|A=1|D=3|W=60|H=30|||") + c.page +
                                                "|Due^^^7|>\r<Title=Due>\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|"
                                                "H=8|Data=Due %df2%|Font=Arial|Size=12|Style=|Align=Left|>\r"
                                                "<Footer=0>\r</Footer>\r"));
        sidebar::PrintTimeList *list = nullptr;
        ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Due"), QStringLiteral("Due"), list));
        ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QStringLiteral("31.12.2026")));
        // Two records, as the picker's "Add To Batch" leaves them.
        w().globquant = "B,1\rC,1\r";
        rec.ui.clear();
        clickPrint();
        EXPECT_EQ(rec.ui.messages(), QStringList{said});
        EXPECT_TRUE(queue.nextJob(1500).isEmpty()) << "labels were printed for keys that are no date";
        EXPECT_FALSE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible())
            << "the thermal printer window opened";
        w().globquant.clear();
    }
}

// The same answer on the way to the label printer: "Print" of a label-sized
// layout says which field takes a date and opens no thermal printer window;
// an answer changed to no date while that window is up is said by its Print,
// which sends nothing and leaves the window open; a date prints.
TEST_F(EditorPrint, APrintTimeDateThatIsNoDateIsSaidOnTheWayToTheLabelPrinter)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    pl::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const QString said = "\"Due\" takes a date, such as " + QStringLiteral("31.12.%1").arg(label::now().date().year()) +
                         ". \"12/31/2026\" is not a date.";
    ASSERT_TRUE(testutil::writeTemplate(QString(), "Due",
                                        "<Label|T=2|L=2|A=1|D=1|W=60|H=30|||PW=100|PH=40|Due^^^7|>\r<Title=Due>\r"
                                        "<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=Due %df2%|Font=Arial|"
                                        "Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    sidebar::PrintTimeList *list = nullptr;
    ASSERT_NO_FATAL_FAILURE(choosePrintTimeList(QStringLiteral("Due"), QStringLiteral("Due"), list));
    const auto thermalOpen = [] { return thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible(); };
    const auto printInWindow = [&] {
        thermalwin::ThermalWin &t = thermalwin::ThermalWin::instance();
        ThermalPrinter::gport = "hxraw";
        t.setText("make", "Zebra ZPL");
        t.setText("resolution", "203");
        t.setText("copies", "1");
        t.labelnum(0)->setText("1");
        t.labelnum(1)->setText("1");
        QTest::mouseClick(t.button("PushButton10"), Qt::LeftButton, {}, QPoint(5, 5));
    };

    // No date at the page's Print: said, and no window.
    ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QStringLiteral("12/31/2026")));
    rec.ui.clear();
    clickPrint();
    EXPECT_EQ(rec.ui.messages(), QStringList{said});
    EXPECT_FALSE(thermalOpen()) << "the thermal printer window opened for no date";

    // A date at the page's Print, then no date typed while the window is up.
    ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QStringLiteral("31.12.2026")));
    rec.ui.clear();
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    ASSERT_TRUE(thermalOpen());
    ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QStringLiteral("12/31/2026")));
    printInWindow();
    EXPECT_EQ(rec.ui.messages(), QStringList{said});
    EXPECT_TRUE(queue.nextJob(1500).isEmpty()) << "labels were sent for no date";
    EXPECT_TRUE(thermalOpen());

    // A date again: the labels go to the printer.
    ASSERT_NO_FATAL_FAILURE(answerPrintTime(list, 0, QStringLiteral("31.12.2026")));
    rec.ui.clear();
    printInWindow();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(queue.nextJob().contains("^XA"));
}

// The Items list opened from the navigation while the shelf tags are
// changed in Design takes the user to the record list: the layout is saved
// on the way, and stays whole in the editor (its header, section marks and
// every element), so that back there it shows whole and its next save
// writes it whole.
TEST_F(EditorPrint, TheItemsListFromDesignSavesTheLayoutAndKeepsItWholeInTheEditor)
{
    init::numitems = 3;
    const QString path = openLayout(sheet(210, 297));
    const EditorHeld inDesign = editShelfTagsInDesign(canvas);
    const QStringList header = testutil::editorDocument().header(), items = testutil::editorDocument().items();
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    App::menuCommand("NavigationItemDetails");
    EXPECT_EQ(rec.ui.questions(), QStringList{"Save any changes to the layout?"});
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    w().TabPanel1()->setValue(2);
    EXPECT_EQ(testutil::editorDocument().file.labellayoutname, path);
    EXPECT_EQ(testutil::editorDocument().header(), header);
    EXPECT_EQ(testutil::editorDocument().items().size(), items.size()) << testutil::editorDocument().items().join("\n").toStdString();
    // In Design again and back to Preview with nothing changed since that
    // save: nothing is asked, and every line is in the file, the block where
    // the drag left it.
    GridDisplayListbox *tabs = mainwin::instance().editPrevTabs();
    const int middle = tabs->viewport()->height() / 2;
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, middle));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() * 3 / 4, middle));
    EXPECT_FALSE(editorpage::pageEditor().editmode);
    EXPECT_EQ(rec.ui.questions(), QStringList{});
    const QString saved = QString::fromUtf8(testutil::readFile(path));
    const QString moved = inDesign.text.mid(inDesign.text.indexOf("<Rectangle")).section('>', 0, 0);
    for (const QString &line : {QStringLiteral("<Vers=0>"), QStringLiteral("<Title=Shelf Tags>"), QStringLiteral("<Header=0>"),
                                QStringLiteral("</Header>"), QStringLiteral("[itemfield1]"), moved, QStringLiteral("<Footer=0>"),
                                QStringLiteral("</Footer>")})
        EXPECT_TRUE(saved.contains(line)) << line.toStdString() << "\n" << saved.toStdString();
}

// A label's fields in "Select Items To Print": each headed by the
// personality's caption, a field the label prints twice (as text and as a
// barcode) in one column.
TEST_F(EditorPrint, TheRecordsToPrintAreHeadedByTheFieldsCaptionsOnce)
{
    QByteArray text = sheet(210, 297);
    text.replace("<Rectangle|X=55|Y=5|W=20|H=20|WW=1|Fill=0,160,0||>\r",
                 "<Text|X=2|Y=12|W=50|H=8|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r"
                 "<Barcode|X=55|Y=5|W=20|H=20|Data=[itemfield0]|Type=Code 128|Width=20|Align=Left|Item=100|Humans=1|>\r"
                 "<Text|X=2|Y=22|W=50|H=8|Data=[itemfield7]|Font=Arial|Size=12|Style=|Align=Left|>\r");
    openLayout(text);
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(chosen, QStringList({"Description=Name of B", "Asset Number=B", "Status=IN"}));
}

// A label that prints no field, with the row of empty headings the new-layout
// wizard writes: the records to print are listed by the data's own columns,
// each headed by its caption, none under an empty heading.
TEST_F(EditorPrint, TheRecordsOfALabelWithoutFieldsAreHeadedByTheirCaptions)
{
    QByteArray text = sheet(210, 297);
    text.replace("<Vers=0>\r", "");
    text.replace("<Header=0>\r</Header>\r", "<Header>\r<Headings=||||||||||>\r</Header>\r");
    text.replace("Data=[itemfield1]", "Data=\"Pr\xC3\xAAt\"");
    openLayout(text);
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    ASSERT_GE(chosen.size(), 3);
    EXPECT_EQ(chosen.mid(0, 2), QStringList({"Asset Number=B", "Description=Name of B"}));
    for (const QString &column : chosen)
        EXPECT_FALSE(column.startsWith('=')) << column.toStdString();
}

// The record picker's batch, as the user makes it over the label editor:
// records chosen in the picker, "Add To Batch" with a count, the picker
// closed, then the page's Print. Each record prints on a page of its own,
// its key in the first print-time value; the batch was that print's, and
// the next print has none.
TEST_F(EditorPrint, ThePickersBatchPrintsEachRecordOnAPageOfItsOwn)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    QFile::remove(QDir(templates).filePath("Item List"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    openLayout("<Label|T=10|L=10|A=1|D=4|W=60|H=30|,||PW=210|PH=297|False|>\r<Vers=0>\r<Title=Keys>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=50|H=8|Data=Key {f2}|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    pickers::ListWindow *picker = pickers::ListWindow::instance(&testutil::editorLayout());
    picker->datalist = "halvxitem";
    picker->fill(QString());
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    ASSERT_FALSE(picker->batchbutton()->isHidden());
    // B, then D with Control (a click on another row is never a double click).
    mainwin::LB_DataOnDemand *rows = picker->ListBox1();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(30, 22 * 2 + 5));
    ASSERT_EQ(rows->SelectedRows(), (QList<int>{0, 2}));
    QTimer counter;
    int asked = 0;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        if (auto *ask = qobject_cast<Quantity *>(QApplication::activeModalWidget())) {
            ++asked;
            // The window over the picker, to look at: pages/app-addtobatch.png.
            const QDir pages(QDir(testutil::env("HX_BINARY_DIR")).filePath(QStringLiteral("pages")));
            QDir().mkpath(pages.path());
            EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(0).save(pages.filePath(QStringLiteral("app-addtobatch.png")), "PNG"));
            testutil::typeOver(ask->TextField1(), QStringLiteral("2"));
            testutil::clickButton(ask->BevelButton1());
        }
    });
    counter.start(50);
    testutil::clickButton(picker->batchbutton());
    counter.stop();
    EXPECT_EQ(asked, 1);
    testutil::clickButton(picker->PushButton2());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pickers::ListWindow::current(), nullptr);

    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = queue.nextJob();
    // A page a record, its key in the first print-time value; a layout
    // without data of its own fills its sheet for each.
    EXPECT_EQ(wordsByLabel(job, dir.filePath("batch.pdf")), "1,1: Key B\n1,2: Key B\n1,3: Key B\n1,4: Key B");
    QByteArray text;
    EXPECT_EQ(testutil::run("pdftotext", {dir.filePath("batch.pdf"), "-"}, &text), 0);
    EXPECT_EQ(text.count("Key B"), 4) << text.toStdString();
    EXPECT_EQ(text.count("Key D"), 4) << text.toStdString();
    EXPECT_EQ(text.count('\f'), 2) << "a page a record";
    EXPECT_EQ(text.count("Key C"), 0) << text.toStdString();

    // The next print has no batch: the layout's own sheet.
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    const QByteArray plain = queue.nextJob();
    ASSERT_TRUE(testutil::writeFile(dir.filePath("plain.pdf"), plain));
    text.clear();
    EXPECT_EQ(testutil::run("pdftotext", {dir.filePath("plain.pdf"), "-"}, &text), 0);
    EXPECT_FALSE(text.contains("Key B")) << text.toStdString();
}

// An invoice layout printed from the layout page with a picker's batch is
// no transaction's document: each of its lines shows the number of the
// run's last book-out, also after the next transaction's number is shown.
TEST_F(EditorPrint, AnInvoiceFromTheLayoutPageShowsTheLastBookOutsNumber)
{
    addUser("U7", "Zoe", "Quill");
    addItem("K1");
    setPref("dispnumpre", "D-");
    setPref("dispnumbody", "41");
    page("U7", "K1");
    w().dueback()->setText("2026-03-17");
    ASSERT_TRUE(mainwin::dbbookout(0, "")) << rec.ui.messages().join("\n").toStdString();
    setPref("dispnumbody", "42");
    // The header's invoice flag set.
    openLayout("<Label|T=10|L=10|A=1|D=4|W=60|H=30|,||PW=210|PH=297|False|True|>\r<Vers=0>\r<Title=Keys>\r<Header=0>\r"
               "</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=Key {f2}|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    rec.ui.clear();
    // Two records, as the picker's batch leaves them.
    w().globquant = "B,1\rD,1\r";
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QString pdf = dir.filePath("invoice.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
    QByteArray text;
    EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
    EXPECT_GE(text.count("Key D-41"), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("Key B") || text.contains("D-42")) << text.toStdString();
}

// In the print dialog in front: Options >>, "Pages from", and the range
// typed into its two boxes, the last page first (the first may not pass it).
void choosePages(int from, int to)
{
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text().contains("Options >>"))
            QTest::mouseClick(b, Qt::LeftButton);
    auto *range = dialog->findChild<QRadioButton *>("printRange");
    ASSERT_NE(range, nullptr);
    QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(4, range->height() / 2));
    for (const auto &[name, page] : {std::pair{"to", to}, std::pair{"from", from}}) {
        auto *box = dialog->findChild<QSpinBox *>(name);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(page));
        QTest::keyClick(box, Qt::Key_Tab);
    }
}

// The page printer on the office queue "hxletter", whose own paper is
// Letter, through the print dialog itself.
class EditorPaper : public EditorPrint {
protected:
    void prepare() override
    {
        EditorPrint::prepare();
        if (!letter.open("hxletter"))
            HX_MISSING("the private cupsd with its Letter queue hxletter");
        setPref("defaultprinter", "hxletter");
        setPref("hideprintdialog", false);
    }
    // The page's "Print" through the print dialog: when a file is given,
    // "Print to File" chosen with that file's name typed; the paper its
    // Properties show, taken with their OK, when they are opened; and the
    // dialog's OK.
    QString printThroughTheDialog(const QString &file, bool openProperties,
                                  const std::function<void()> &beforeOk = {})
    {
        QString paper;
        int dialogs = 0;
        QTimer properties, print;
        QObject::connect(&properties, &QTimer::timeout, [&] {
            QWidget *open = QApplication::activeModalWidget();
            if (!open || qobject_cast<QPrintDialog *>(open) || !open->findChild<QComboBox *>("pageSizeCombo"))
                return;
            paper = open->findChild<QComboBox *>("pageSizeCombo")->currentText();
            QTest::mouseClick(open->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QObject::connect(&print, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            ++dialogs;
            if (!file.isEmpty()) {
                auto *printers = dialog->findChild<QComboBox *>("printers");
                printers->setFocus();
                QTest::keyClick(printers, Qt::Key_End);
                auto *name = dialog->findChild<QLineEdit *>("filename");
                name->setFocus();
                name->selectAll();
                QTest::keyClicks(name, file);
            }
            if (openProperties) {
                properties.start(50);
                QTest::mouseClick(dialog->findChild<QPushButton *>("properties"), Qt::LeftButton);
                properties.stop();
            }
            if (beforeOk)
                beforeOk();
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        print.start(50);
        clickPrint();
        print.stop();
        EXPECT_EQ(dialogs, 1);
        return paper;
    }
    testutil::CupsQueue letter;
};

// A sheet of 3 x 7 labels measured for A4 prints on A4 whatever the queue's
// own paper: the dialog starts with A4, the job on the Letter queue is A4
// and so is Print to File's PDF, and the last row's text, which runs below
// Letter's foot, is on the page. The same for the report wizard's A4 page.
TEST_F(EditorPaper, TheLayoutsPageIsThePaperOnTheQueueAndInPrintToFile)
{
    for (int i = 1; i <= 21; ++i)
        addItem(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'S%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=32|W=60|H=6|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    // The last label's name, its bottom in points, and the page size.
    auto lastRow = [&](const QString &pdf) {
        QString info;
        QByteArray out;
        EXPECT_EQ(testutil::run("pdfinfo", {pdf}, &out), 0);
        info = QString::fromUtf8(out);
        EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
        double bottom = -1;
        for (const Word &w : wordsOf(pdf))
            if (w.text == "S21")
                bottom = w.bottom;
        EXPECT_GT(bottom, 792) << "the last row's text lies below Letter's foot";
        EXPECT_LT(bottom, 842) << "the last row's text is on the page";
    };
    const struct {
        const char *name;
        bool toFile, properties;
    } cases[] = {{"queue", false, true}, {"queue, Properties not opened", false, false}, {"file", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.toFile ? dir.filePath("printed.pdf") : QString();
        EXPECT_EQ(printThroughTheDialog(file, c.properties), c.properties ? "A4" : "");
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        QString pdf = file;
        if (!c.toFile) {
            const QByteArray job = letter.nextJob();
            ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
            pdf = dir.filePath("queue.pdf");
            ASSERT_TRUE(testutil::writeFile(pdf, job));
        }
        lastRow(pdf);
    }
}

// The print dialog's page range, opened with its Options button: "Pages
// from" 2 to 2 of a sheet of 21 labels over 25 items prints the second
// sheet alone, on the queue and in Print to File. The dialog's list of pages
// ("Pages", ranges by commas) is not offered: this Qt refuses every entry
// typed there as wrong, and it leaves the choice of pages to the print
// system, which a raw label queue does not make.
TEST_F(EditorPaper, ThePagesFromToOfThePrintDialogPrintThoseSheetsAlone)
{
    for (int i = 1; i <= 25; ++i)
        addItem(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'S%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=32|W=60|H=6|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    QStringList offered;
    auto secondSheetOnly = [&offered] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QPushButton *more = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text().contains("Options >>"))
                more = b;
        ASSERT_NE(more, nullptr);
        QTest::mouseClick(more, Qt::LeftButton);
        offered.clear();
        for (const char *name : {"printAll", "printRange", "pagesRadioButton", "pagesLineEdit"})
            if (QWidget *c = dialog->findChild<QWidget *>(name); c && c->isVisibleTo(dialog))
                offered << name;
        auto *range = dialog->findChild<QRadioButton *>("printRange");
        ASSERT_NE(range, nullptr);
        QTest::mouseClick(range, Qt::LeftButton, {}, QPoint(4, range->height() / 2));
        for (const char *name : {"from", "to"}) {
            auto *box = dialog->findChild<QSpinBox *>(name);
            ASSERT_NE(box, nullptr);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "2");
            QTest::keyClick(box, Qt::Key_Tab);
        }
    };
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "Print to File" : "the Letter queue");
        const QString file = toFile ? dir.filePath("range.pdf") : QString();
        printThroughTheDialog(file, false, secondSheetOnly);
        EXPECT_EQ(offered, (QStringList{"printAll", "printRange"}));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        QString pdf = file;
        if (!toFile) {
            const QByteArray job = letter.nextJob();
            ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
            pdf = dir.filePath("range-queue.pdf");
            ASSERT_TRUE(testutil::writeFile(pdf, job));
        }
        QByteArray info, text;
        EXPECT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
        EXPECT_TRUE(info.contains("Pages:           1\n")) << info.toStdString();
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        QStringList printed;
        static const QRegularExpression id(QStringLiteral("S\\d\\d"));
        for (auto m = id.globalMatch(QString::fromUtf8(text)); m.hasNext();)
            printed << m.next().captured();
        printed.sort();
        EXPECT_EQ(printed, (QStringList{"S22", "S23", "S24", "S25"}));
    }
}

// A report over four pages (65 items, 20 rows a page, its headings and its
// page footer) printed with "Pages from" 2 to 3: those two pages come out,
// each with its headings, its own rows and its page number, and the pages
// after the range do not.
TEST_F(EditorPaper, APageRangeOfAReportEndsWithItsLastPage)
{
    for (int i = 1; i <= 65; ++i)
        addItem(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    openLayout("<Label|T=27|L=10|A=1|D=20|W=210|H=10|SELECT * FROM items WHERE itemfield0 LIKE 'R%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PL=297||||>\r<Title=Stock List>\r<Colwidths|50%|50%|100%|>\r"
               "<Header>\r<Headings=Stock List|Code|Name| | | | | |>\r"
               "<Text|X=10|Y=19.5611|W=95|H=6|Data=\"Code\"|Font=Helvetica|Size=10|Style=Bold|Align=Left>\r"
               "</Header>\r"
               "<Text|X=0|Y=0|W=95|H=10|Data=[itemfield0]|Font=Helvetica|Size=10|Style=|Align=Left|Item=0>\r"
               "<Footer=25=>\r<Text|X=10|Y=2.5611|W=49.05|H=10.46667|Data=\"Page ##\"|Font=Helvetica|Size=14|"
               "Style=Bold|Align=>\r</Footer>\r");
    const auto pagesTwoToThree = [] { choosePages(2, 3); };
    const QString file = dir.filePath("report-range.pdf");
    printThroughTheDialog(file, false, pagesTwoToThree);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run("pdftotext", {"-layout", file, "-"}, &text), 0);
    QStringList pages = QString::fromUtf8(text).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_EQ(pages.size(), 2) << text.toStdString();
    static const QRegularExpression id(QStringLiteral("R\\d\\d"));
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n + 2);
        QStringList printed;
        for (auto m = id.globalMatch(pages[n]); m.hasNext();)
            printed << m.next().captured();
        QStringList wanted;
        for (int i = 1; i <= 20; ++i)
            wanted << QStringLiteral("R%1").arg(n * 20 + 20 + i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(printed, wanted);
        EXPECT_TRUE(pages[n].contains("Code")) << pages[n].toStdString();
        EXPECT_TRUE(pages[n].contains(QStringLiteral("Page %1").arg(n + 2))) << pages[n].toStdString();
    }
}

// A report made with the report wizard with 30 rows a page, more than fit
// above its page footer on A4, printed to a file: each page ends its rows
// above the footer (no row is printed under or through it), the rows that
// did not fit start the next page, and every item is printed once.
TEST_F(EditorPaper, AReportsRowsEndAboveItsPageFooter)
{
    for (int i = 1; i <= 40; ++i)
        addItem(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    startpages::openReportWizard();
    kinds::Listbox *fields = w().ListBox6();
    for (int r = 0; r < fields->rowCount(); ++r)
        if (fields->Cell(r, 0) == QLatin1String("Asset Number"))
            fields->selectRow(r);
    w().Box4(28)->push();
    ASSERT_EQ(w().ListBox7()->rowCount(), 1);
    testutil::typeOver(w().reportedit(2), "30");
    testutil::typeOver(w().reportedit(4), "Long Rows");
    rec.ui.clear();
    w().BevelButton1(2)->push();
    const QString path = QDir(datastore::GetLabelTemplatesFolder()).filePath("Long Rows");
    ASSERT_TRUE(QFileInfo::exists(path)) << rec.ui.messages().join('\n').toStdString();
    datastore::gsearch.clear();
    pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    w().TabPanel1()->setValue(2);

    const QString file = dir.filePath("long-rows.pdf");
    printThroughTheDialog(file, false);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    QByteArray html;
    ASSERT_EQ(testutil::run("pdftotext", {"-bbox", file, "-"}, &html), 0);
    static const QRegularExpression page(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    static const QRegularExpression rowId(QStringLiteral("^R\\d\\d$"));
    QStringList printed;
    int pages = 0;
    for (auto p = page.globalMatch(QString::fromUtf8(html)); p.hasNext();) {
        const QString words = p.next().captured(1);
        ++pages;
        double footer = -1, lowest = 0;
        for (auto m = word.globalMatch(words); m.hasNext();) {
            const auto each = m.next();
            if (each.captured(3) == QLatin1String("Page"))
                footer = each.captured(1).toDouble();
            else if (rowId.match(each.captured(3)).hasMatch()) {
                printed << each.captured(3);
                lowest = qMax(lowest, each.captured(2).toDouble());
            }
        }
        ASSERT_GT(footer, 0) << "page " << pages << " has no footer";
        EXPECT_LT(lowest, footer) << "page " << pages << ": a row is printed under its footer";
    }
    EXPECT_EQ(pages, 2);
    QStringList wanted;
    for (int i = 1; i <= 40; ++i)
        wanted << QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(printed, wanted);
}

// A report made with the report wizard under German, its sizes typed with
// decimal commas as a German user writes them: a US Letter page of
// "215,9" x "279,4" mm, rows "12,5" mm high. The report prints on the page
// printer on Letter paper, a row every 12.5 mm; the sizes were written as
// typed and read up to the comma, so the page went to the thermal
// printer's window and the rows stood 12 mm apart.
TEST_F(EditorPaper, AWizardReportsSizesTypedWithDecimalCommasPrintAsTyped)
{
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (int i = 1; i <= 6; ++i)
        addItem(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    startpages::openReportWizard();
    kinds::Listbox *fields = w().ListBox6();
    for (int r = 0; r < fields->rowCount(); ++r)
        if (fields->Cell(r, 0) == QLatin1String("Asset Number"))
            fields->selectRow(r);
    w().Box4(28)->push();
    ASSERT_EQ(w().ListBox7()->rowCount(), 1);
    for (const auto &[element, typed] : {std::pair{8, "215,9"}, std::pair{9, "279,4"}, std::pair{6, "12,5"},
                                         std::pair{7, "215,9"}, std::pair{4, "Letter Rows"}})
        testutil::typeOver(w().reportedit(element), QString::fromLatin1(typed));
    rec.ui.clear();
    w().BevelButton1(2)->push();
    const QString path = QDir(datastore::GetLabelTemplatesFolder()).filePath("Letter Rows");
    ASSERT_TRUE(QFileInfo::exists(path)) << rec.ui.messages().join('\n').toStdString();
    datastore::gsearch.clear();
    pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    w().TabPanel1()->setValue(2);

    const QString file = dir.filePath("letter-rows.pdf");
    printThroughTheDialog(file, false);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_FALSE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible())
        << "the report went to the thermal printer";
    if (thermalwin::ThermalWin::exists())
        thermalwin::ThermalWin::instance().close();
    QByteArray info;
    EXPECT_EQ(testutil::run("pdfinfo", {file}, &info), 0);
    EXPECT_TRUE(info.contains("612 x 792 pts (letter)")) << info.toStdString();
    QMap<QString, double> tops;
    for (const Word &word : wordsOf(file))
        if (QRegularExpression(QStringLiteral("^R\\d\\d$")).match(word.text).hasMatch())
            tops.insert(word.text, word.top);
    ASSERT_EQ(tops.size(), 6) << QStringList(tops.keys()).join(' ').toStdString();
    for (int i = 2; i <= 6; ++i) {
        const QString id = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString before = QStringLiteral("R%1").arg(i - 1, 2, 10, QLatin1Char('0'));
        EXPECT_NEAR((tops[id] - tops[before]) / 72 * 25.4, 12.5, 0.2) << id.toStdString();
    }
}

// Pages 3 to 4 typed into the print dialog's "Pages from ... to" of a job
// of two sheets (25 items, 21 labels a sheet): no page of the range holds a
// label. Nothing reaches the queue or the file, and the user is told so, not
// left with a print that says nothing.
TEST_F(EditorPaper, PagesPastTheLastSheetPrintNothingAndSaySo)
{
    for (int i = 1; i <= 25; ++i)
        addItem(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'S%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=32|W=60|H=6|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    const QString serialBefore = init::prefsdictionary.Lookup("labserialstart", QString()).toString();
    auto pastTheLastSheet = [] { choosePages(3, 4); };
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "Print to File" : "the Letter queue");
        rec.ui.clear();
        const QString file = toFile ? dir.filePath("past.pdf") : QString();
        printThroughTheDialog(file, false, pastTheLastSheet);
        EXPECT_EQ(rec.ui.messages(), QStringList{"The pages 3 to 4 asked for hold no label: the layout \"Shelf Tags\" "
                                                 "fills 2 pages; nothing was printed."});
        if (toFile)
            EXPECT_FALSE(QFileInfo::exists(file)) << "an empty PDF was written";
        const QByteArray job = letter.nextJob(toFile ? 1500 : 3000);
        EXPECT_TRUE(job.isEmpty()) << "a job reached the queue: " << job.size() << " bytes";
        EXPECT_EQ(init::prefsdictionary.Lookup("labserialstart", QString()).toString(), serialBefore);
    }
}

// Print to File onto a device that is full (as a full disk is): the PDF
// cannot be written whole. The user is told so, naming the file, and the
// label serial start is given back, not left as a print that was saved.
TEST_F(EditorPaper, PrintToFileOnAFullDiskSaysThePdfWasNotWritten)
{
    addItem("S01");
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'S%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=32|W=60|H=6|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    const QString serialBefore = init::prefsdictionary.Lookup("labserialstart", QString()).toString();
    // The dialog asks whether to overwrite the file that is there: Yes.
    QTimer overwrite;
    QObject::connect(&overwrite, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->button(QMessageBox::Yes))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    rec.ui.clear();
    printThroughTheDialog("/dev/full", false, [&overwrite] { overwrite.start(50); });
    overwrite.stop();
    const QStringList told = rec.ui.messages();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.first().contains("\"/dev/full\" could not be written whole")) << told.first().toStdString();
    EXPECT_EQ(init::prefsdictionary.Lookup("labserialstart", QString()).toString(), serialBefore);
}

// A print with no printer to go to: the Default Printer of the Preferences
// no longer installed (the dialog shown or hidden), or none chosen there
// with the dialog hidden on a system without a default printer (as the
// test scheduler is; Qt would open the job on the first queue it lists).
// The print says what is wrong and what to do, asks nothing, hands no
// queue a job and keeps the label serial start where it was.
TEST_F(EditorPaper, APrintWithNoPrinterToGoToSaysHowToChooseOneAndPrintsNothing)
{
    addItem("S01");
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'S%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=32|W=60|H=6|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    QByteArray systemDefault;
    testutil::run("lpstat", {"-d"}, &systemDefault);
    ASSERT_TRUE(systemDefault.contains("no system default")) << systemDefault.toStdString();
    // Every job the scheduler has had, on any queue, done or not.
    auto jobs = [] {
        QByteArray out;
        EXPECT_EQ(testutil::run("lpstat", {"-W", "all", "-o"}, &out), 0);
        return QString::fromUtf8(out);
    };
    const QString gone = "Error in print function P There is no print queue \"hxgone\", the Default Printer chosen in "
                         "the Preferences. Choose another Default Printer in the Preferences, then print again.";
    const struct {
        const char *printer;
        bool hidden;
        QString told;
    } cases[] = {
        {"hxgone", false, gone},
        {"hxgone", true, gone},
        {"", true,
         "Error in print function P There is no default printer to print to, and the print dialog is hidden. Choose "
         "a Default Printer in the Preferences, or hold Alt as you print to choose a printer in the print dialog."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.printer) + (c.hidden ? ", dialog hidden" : ""));
        setPref("defaultprinter", c.printer);
        setPref("hideprintdialog", c.hidden);
        const QString serialBefore = init::prefsdictionary.Lookup("labserialstart", QString()).toString();
        const QString before = jobs();
        int dialogs = 0;
        QTimer dialog;
        QObject::connect(&dialog, &QTimer::timeout, [&dialogs] {
            if (auto *shown = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                ++dialogs;
                shown->reject();
            }
        });
        dialog.start(50);
        rec.ui.clear();
        clickPrint();
        dialog.stop();
        EXPECT_EQ(rec.ui.messages(), QStringList{c.told});
        EXPECT_EQ(dialogs, 0);
        EXPECT_EQ(jobs(), before);
        EXPECT_EQ(init::prefsdictionary.Lookup("labserialstart", QString()).toString(), serialBefore);
    }
}

// In the print dialog as it shows: two copies typed in its options, and
// Collate set as asked.
void askTwoCopies(bool collated)
{
    auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text().contains("Options >>"))
            QTest::mouseClick(b, Qt::LeftButton);
    auto *copies = dialog->findChild<QSpinBox *>("copies");
    ASSERT_NE(copies, nullptr);
    copies->setFocus();
    copies->selectAll();
    QTest::keyClicks(copies, "2");
    QTest::keyClick(copies, Qt::Key_Tab);
    auto *collate = dialog->findChild<QCheckBox *>("collate");
    ASSERT_NE(collate, nullptr);
    ASSERT_TRUE(collate->isEnabled());
    if (collate->isChecked() != collated)
        QTest::mouseClick(collate, Qt::LeftButton, {}, QPoint(4, collate->height() / 2));
    ASSERT_EQ(collate->isChecked(), collated);
}

// Two copies of a job of two sheets (25 items, 21 labels a sheet), typed
// into the print dialog's "Copies" with "Collate" ticked or not: four
// sheets, in the order asked for (1 2 1 2 collated, 1 1 2 2 not), on the
// Letter queue and in Print to File alike.
TEST_F(EditorPaper, TheCopiesOfThePrintDialogPrintEverySheetInTheOrderAskedFor)
{
    for (int i = 1; i <= 25; ++i)
        addItem(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'S%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=32|W=60|H=6|Data=[itemfield0]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    const struct {
        const char *name;
        bool toFile, collate;
        QStringList firstOfEachSheet;
    } cases[] = {
        {"queue, collated", false, true, {"S01", "S22", "S01", "S22"}},
        {"queue, not collated", false, false, {"S01", "S01", "S22", "S22"}},
        {"file, collated", true, true, {"S01", "S22", "S01", "S22"}},
        {"file, not collated", true, false, {"S01", "S01", "S22", "S22"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        const QString file = c.toFile ? dir.filePath("copies.pdf") : QString();
        QFile::remove(file);
        printThroughTheDialog(file, false, [&c] {
            askTwoCopies(c.collate);
        });
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        QString pdf = file;
        if (!c.toFile) {
            const QByteArray job = letter.nextJob();
            ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
            EXPECT_EQ(job.count("%PDF-"), 1) << "the queue's device was sent the file more than once";
            pdf = dir.filePath("copies-queue.pdf");
            ASSERT_TRUE(testutil::writeFile(pdf, job));
        }
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        QStringList sheets;
        static const QRegularExpression id(QStringLiteral("S\\d\\d"));
        for (const QString &page : QString::fromUtf8(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
            QStringList on;
            for (auto m = id.globalMatch(page); m.hasNext();)
                on << m.next().captured();
            on.sort();
            if (!on.isEmpty())
                sheets << on.first();
        }
        EXPECT_EQ(sheets, c.firstOfEachSheet);
    }
    EXPECT_TRUE(letter.nextJob(1500).isEmpty()) << "a job more than asked for reached the queue";
    // A layout without data is one page: three copies not collated are
    // three pages, and the job ends.
    openLayout("<Label|T=10|L=10|A=1|D=1|W=60|H=30|,||PW=210|PH=297|False|>\r<Vers=0>\r<Title=Door Sign>\r"
               "<Header=0>\r</Header>\r<Text|X=3|Y=5|W=50|H=6|Data=Static sign|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    const QString file = dir.filePath("sign.pdf");
    printThroughTheDialog(file, false, [] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *copies = dialog->findChild<QSpinBox *>("copies");
        ASSERT_NE(copies, nullptr);
        copies->setFocus();
        copies->selectAll();
        QTest::keyClicks(copies, "3");
        QTest::keyClick(copies, Qt::Key_Tab);
        auto *collate = dialog->findChild<QCheckBox *>("collate");
        ASSERT_NE(collate, nullptr);
        if (collate->isChecked())
            QTest::mouseClick(collate, Qt::LeftButton, {}, QPoint(4, collate->height() / 2));
    });
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    QByteArray text;
    EXPECT_EQ(testutil::run("pdftotext", {file, "-"}, &text), 0);
    EXPECT_EQ(text.count("Static sign"), 3) << text.toStdString();
    EXPECT_EQ(text.count('\f'), 3) << text.toStdString();
}

// A queue that will not take the job tells the user so, with the print
// system's reason, and the label serial start is where it was; one that is
// stopped takes it (its number used) and prints it whole once it starts
// again. Print clicked in the print dialog on the Letter queue (the
// queue deleted while the dialog is up, then put back as it was).
// A layout whose first label lies wholly off its A4 paper (its top margin
// past the page's foot, as a layout written elsewhere may have it) places
// nothing: once the print dialog is answered it is told, no job reaches the
// queue and no PDF is written for Print to File.
TEST_F(EditorPaper, AFirstLabelOffThePaperSendsNoJobAndWritesNoFile)
{
    openLayout("<Label|T=300|L=10|A=1|D=1|W=66|H=38.1|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|"
               "PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=5|W=60|H=6|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "Print to File" : "the queue");
        rec.ui.clear();
        const QString file = toFile ? dir.filePath("off.pdf") : QString();
        printThroughTheDialog(file, false);
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{"The layout \"Shelf Tags\" has no place for a label: its first label lies off its paper "
                              "(210 x 297 mm) and its margins must leave it on the page; nothing was printed."});
        if (toFile)
            EXPECT_FALSE(QFileInfo::exists(file)) << "an empty PDF was written";
        const QByteArray job = letter.nextJob(toFile ? 1500 : 3000);
        EXPECT_TRUE(job.isEmpty()) << "a job reached the queue: " << job.size() << " bytes";
    }
}

// Ten labels numbered from 5 asked for (a sheet holds eight), two copies
// typed into the print dialog, collated or not, to Print to File: each copy
// of a sheet carries the same numbers, the second sheet goes on from the
// first, and the layout's next number is the one after the last label.
TEST_F(EditorPaper, CopiesOfNumberedSheetsCarryTheSameNumbers)
{
    const QString path = openLayout(numberedSheet(
        "<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..999.1.4\u00a7|Font=Arial|Size=12|Style=|Align=Left|>"));
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // Drawn, the layout is known to number its labels: Print asks how many.
    canvas->repaint();
    CountAnswers counter(QStringLiteral("10"));
    const QString first = "N0005 N0006 N0007 N0008 N0009 N0010 N0011 N0012", second = "N0013 N0014";
    const struct {
        bool collate;
        QStringList sheets;
    } cases[] = {
        {true, {first, second, first, second}},
        {false, {first, first, second, second}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.collate ? "collated" : "not collated");
        const QString stored = QString::fromUtf8(testutil::readFile(path));
        ASSERT_TRUE(stored.contains("N.5..999.1.4")) << stored.toStdString();
        rec.ui.clear();
        const QString file = dir.filePath(c.collate ? "collated.pdf" : "uncollated.pdf");
        counter.start(50);
        printThroughTheDialog(file, false, [&c] {
            askTwoCopies(c.collate);
        });
        counter.stop();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {file, "-"}, &text), 0);
        QStringList sheets;
        for (const QString &page : QString::fromUtf8(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
            if (!page.trimmed().isEmpty()) {
                QStringList numbers = page.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
                numbers.sort(); // down each column first, as pdftotext reads across
                sheets << numbers.join(' ');
            }
        EXPECT_EQ(sheets, c.sheets);
        EXPECT_TRUE(testutil::readFile(path).contains("N.15..999.1.4")) << testutil::readFile(path).toStdString();
        // The next case starts from 5 again.
        ASSERT_FALSE(openLayout(numberedSheet("<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..999.1.4\u00a7|Font=Arial|"
                                              "Size=12|Style=|Align=Left|>"))
                         .isEmpty());
    }
}

// Labels numbered from 5, three asked for, on a queue that refuses the
// job: the numbers go back with it, so the print once the queue takes jobs
// again starts from 5, and the one after it from 8.
TEST_F(EditorPaper, SerialNumbersOfARefusedJobAreNotSkippedByTheNextPrint)
{
    const QString path = openLayout(numberedSheet(
        "<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..999.1.4\u00a7|Font=Arial|Size=12|Style=|Align=Left|>"));
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // Drawn, the layout is known to number its labels: Print asks how many.
    canvas->repaint();
    CountAnswers counter(QStringLiteral("3"));
    const auto accept = qScopeGuard([] { testutil::run("cupsaccept", {"hxletter"}); });
    const struct {
        const char *name;
        bool refused;
        QStringList printed;
    } cases[] = {
        {"refused", true, {}},
        {"taken", false, {"N0005", "N0006", "N0007"}},
        {"taken again", false, {"N0008", "N0009", "N0010"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testutil::run(c.refused ? "cupsreject" : "cupsaccept", {"hxletter"}), 0);
        rec.ui.clear();
        counter.start(50);
        printThroughTheDialog(QString(), false);
        counter.stop();
        if (c.refused) {
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.messages()[0].contains("is not accepting jobs")) << rec.ui.messages()[0].toStdString();
            EXPECT_TRUE(letter.nextJob(3000).isEmpty());
            continue;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = letter.nextJob(20000);
        ASSERT_TRUE(job.startsWith("%PDF"));
        const QString pdf = dir.filePath(QStringLiteral("numbers.pdf"));
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QStringList words;
        for (const Word &w : wordsOf(pdf))
            words << w.text;
        EXPECT_EQ(words, c.printed);
        EXPECT_TRUE(testutil::readFile(path).contains(c.printed.last() == "N0007" ? "N.8..999.1.4" : "N.11..999.1.4"))
            << testutil::readFile(path).toStdString();
    }
}

// A queue that refuses the job (not accepting jobs, deleted while the print
// dialog is up) is told, and the job's serial number given back. A stopped
// queue keeps the job, which prints once the queue is started again: the
// user is told that it waits there, not left at a printer that prints
// nothing.
TEST_F(EditorPaper, AQueueThatRefusesTheJobIsToldAndAStoppedOneKeepsIt)
{
    for (int i = 1; i <= 3; ++i)
        addItem(QStringLiteral("R%1").arg(i));
    openLayout("<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1|SELECT * FROM items WHERE itemfield0 LIKE 'R%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=3|Y=5|W=60|H=6|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    QByteArray device;
    ASSERT_EQ(testutil::run("lpstat", {"-v", "hxletter"}, &device), 0);
    device = device.mid(device.indexOf(": ") + 2).trimmed();
    const QString ppd = QDir(qEnvironmentVariable("HX_CUPS_JOBS")).filePath("../ppd/letter.ppd");
    const QStringList putBack = {"-p", "hxletter", "-E", "-v", QString::fromUtf8(device), "-P", ppd,
                                 "-D", "Office printer, Letter paper"};
    const struct {
        const char *name, *stop;
        QStringList stopArgs;
        const char *start;
        QStringList startArgs;
        bool whileUp;
        const char *told; // the whole message (a refusal: the queue's answer as a sentence after the opening words)
        bool arrives;
    } cases[] = {
        {"rejecting jobs", "cupsreject", {"hxletter"}, "cupsaccept", {"hxletter"}, false,
         "Error in print function P The job did not reach the printer \"hxletter\": Destination \"hxletter\" is not "
         "accepting jobs.",
         false},
        {"deleted", "lpadmin", {"-x", "hxletter"}, "lpadmin", putBack, true,
         "Error in print function P The job did not reach the printer \"hxletter\": the print queue is no longer "
         "there.",
         false},
        {"stopped", "cupsdisable", {"hxletter"}, "cupsenable", {"hxletter"}, false,
         "The printer \"hxletter\" is stopped: the job waits in its queue and prints once the printer is started "
         "again in the system's printer settings.",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        // The job's number is the label serial start moved on; a job that
        // did not reach the queue gives its number back.
        setPref("labdigits", "4");
        setPref("labserialstart", "0007");
        int stopped = -1;
        auto stop = [&] { stopped = testutil::run(c.stop, c.stopArgs); };
        if (!c.whileUp)
            stop();
        const auto restart = qScopeGuard([&] { testutil::run(c.start, c.startArgs); });
        printThroughTheDialog(QString(), false, c.whileUp ? std::function<void()>(stop) : std::function<void()>());
        ASSERT_EQ(stopped, 0);
        EXPECT_EQ(rec.ui.messages(), QStringList{c.told});
        EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QString()).toString(),
                  c.arrives ? "0008" : "0007");
        EXPECT_TRUE(letter.nextJob(1500).isEmpty()) << "a job printed while the queue was " << c.name;
        ASSERT_EQ(testutil::run(c.start, c.startArgs), 0);
        const QByteArray job = letter.nextJob(c.arrives ? 20000 : 3000);
        EXPECT_EQ(job.startsWith("%PDF"), c.arrives) << job.left(40).toStdString();
        if (c.arrives) {
            const QString pdf = dir.filePath("held.pdf");
            ASSERT_TRUE(testutil::writeFile(pdf, job));
            QByteArray text;
            EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
            for (const char *item : {"Name of R1", "Name of R2", "Name of R3"})
                EXPECT_TRUE(text.contains(item)) << item << ": " << text.toStdString();
        }
    }
}

// Page SetUp from the page's "Print Options", on a layout that gives no
// page size of its own: a custom paper of 100 x 150 mm typed in its dialog
// and taken with OK is what the dialog shows when it is opened again, and
// the paper of the menu's Print on the Letter queue.
TEST_F(EditorPaper, ACustomPaperTakenInPageSetUpIsShownAgainAndPrintedOn)
{
    setPref("hideprintdialog", true);
    openLayout("<Label|T=10|L=10|A=1|D=1|W=60|H=30|||PW=0|PH=0|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r"
               "</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=\"Custom paper\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const auto restore = qScopeGuard([] { printrun::printsettings.clear(); });
    // The page set-up's paper as its fields show it, in millimetres:
    // "Custom 100 x 150" once the custom size is typed.
    QString shown;
    bool typeCustom = true;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *open = QApplication::activeModalWidget();
        auto *sizes = open ? open->findChild<QComboBox *>("pageSizeCombo") : nullptr;
        if (!sizes || !open->isVisible() || qobject_cast<QPrintDialog *>(open))
            return;
        auto *units = open->findChild<QComboBox *>("unitCombo");
        auto *width = open->findChild<QDoubleSpinBox *>("pageWidth");
        auto *height = open->findChild<QDoubleSpinBox *>("pageHeight");
        ASSERT_TRUE(units && width && height);
        units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
        QDoubleSpinBox *margins[] = {open->findChild<QDoubleSpinBox *>("leftMargin"),
                                     open->findChild<QDoubleSpinBox *>("topMargin"),
                                     open->findChild<QDoubleSpinBox *>("rightMargin"),
                                     open->findChild<QDoubleSpinBox *>("bottomMargin")};
        for (QDoubleSpinBox *margin : margins)
            ASSERT_NE(margin, nullptr);
        if (typeCustom) {
            sizes->setCurrentIndex(sizes->findText(QPrintDialog::tr("Custom")));
            testutil::typeOver(width, "100");
            QTest::keyClick(width, Qt::Key_Tab);
            testutil::typeOver(height, "150");
            QTest::keyClick(height, Qt::Key_Tab);
            // Margins of 7, 8, 9 and 10 mm.
            for (int i = 0; i < 4; ++i) {
                testutil::typeOver(margins[i], QString::number(7 + i));
                QTest::keyClick(margins[i], Qt::Key_Tab);
            }
        }
        shown = QStringLiteral("%1 %2 x %3").arg(sizes->currentText()).arg(width->value()).arg(height->value());
        for (QDoubleSpinBox *margin : margins)
            shown += QStringLiteral(" %1").arg(margin->value());
        QTest::mouseClick(open->findChild<QDialogButtonBox *>()->button(typeCustom ? QDialogButtonBox::Ok
                                                                                    : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    // A row of the page's "Print Options" menu chosen.
    auto printOption = [&](const char *row) {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QString::fromLatin1(row)));
        QTest::mousePress(w().Box4(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box4(2), Qt::LeftButton, {}, QPoint(5, 5));
    };
    auto pageSetUp = [&] {
        shown.clear();
        answer.start(50);
        printOption("Page SetUp");
        answer.stop();
    };
    pageSetUp();
    ASSERT_EQ(shown, "Custom 100 x 150 7 8 9 10");
    typeCustom = false;
    pageSetUp();
    EXPECT_EQ(shown, "Custom 100 x 150 7 8 9 10") << "the custom paper or its margins were not read back";

    // The page printer's "Print" of the same menu (the page's own Print
    // takes a layout without a page of its own to the thermal printer).
    rec.ui.clear();
    printOption("Print");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QByteArray job = letter.nextJob();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    const QString pdf = dir.filePath("custom.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, job));
    QByteArray info;
    EXPECT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
    // 100 x 150 mm in whole points, as the PDF writer gives a custom page.
    EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Page size: +283(\\.\\d+)? x 425(\\.\\d+)? pts")))
        << info.toStdString();
}

// Page SetUp on a layout that gives its own A4 page: margins of 7, 8, 9 and
// 10 mm taken with OK are what the dialog shows when it is opened again, on
// the same A4 the layout gives.
TEST_F(EditorPaper, TheMarginsTakenInPageSetUpAreShownAgainOnTheLayoutsOwnPage)
{
    openLayout("<Label|T=10|L=10|A=1|D=1|W=60|H=30|||PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r"
               "</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=\"A4\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "<Footer=0>\r</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const auto restore = qScopeGuard([] { printrun::printsettings.clear(); });
    QString shown;
    bool type = true;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *open = QApplication::activeModalWidget();
        auto *sizes = open ? open->findChild<QComboBox *>("pageSizeCombo") : nullptr;
        if (!sizes || !open->isVisible() || qobject_cast<QPrintDialog *>(open))
            return;
        auto *units = open->findChild<QComboBox *>("unitCombo");
        ASSERT_NE(units, nullptr);
        units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
        shown = sizes->currentText();
        const char *names[] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
        for (int i = 0; i < 4; ++i) {
            auto *margin = open->findChild<QDoubleSpinBox *>(names[i]);
            ASSERT_NE(margin, nullptr) << names[i];
            if (type) {
                testutil::typeOver(margin, QString::number(7 + i));
                QTest::keyClick(margin, Qt::Key_Tab);
            }
            shown += QStringLiteral(" %1").arg(margin->value());
        }
        QTest::mouseClick(open->findChild<QDialogButtonBox *>()->button(type ? QDialogButtonBox::Ok
                                                                              : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    auto pageSetUp = [&] {
        shown.clear();
        answer.start(50);
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Page SetUp")));
        QTest::mousePress(w().Box4(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box4(2), Qt::LeftButton, {}, QPoint(5, 5));
        answer.stop();
    };
    pageSetUp();
    ASSERT_TRUE(shown.startsWith("A4")) << shown.toStdString();
    ASSERT_TRUE(shown.endsWith(" 7 8 9 10")) << shown.toStdString();
    type = false;
    pageSetUp();
    EXPECT_TRUE(shown.startsWith("A4")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(" 7 8 9 10")) << "the margins were not read back: " << shown.toStdString();
}

} // namespace

namespace {

// A long work's yields watched against a time limit: a work still running
// when it has passed ends the test program as a failure, not a hang (no
// window of the program may be held that long).
struct TimeLimit {
    QElapsedTimer clock;
    qint64 ms;
    const char *what;
    std::function<void()> each; // what the user does meanwhile

    TimeLimit(qint64 limit, const char *work, std::function<void()> act = {}) : ms(limit), what(work), each(std::move(act))
    {
        clock.start();
        yielding::setObserver(&TimeLimit::observe, this);
    }
    ~TimeLimit() { yielding::setObserver(nullptr, nullptr); }
    static void observe(quint64, void *context)
    {
        auto *t = static_cast<TimeLimit *>(context);
        if (t->clock.elapsed() > t->ms) {
            std::fprintf(stderr, "FAILED: %s still ran after %lld ms\n", t->what, static_cast<long long>(t->ms));
            std::fflush(stderr);
            std::fflush(stdout);
            std::_Exit(1);
        }
        if (t->each)
            t->each();
    }
};

// A sheet of two by four 60 x 30 mm labels from 10, 10 mm that numbers its
// labels from 5 ("§N.5..9999999999.1.9§": N and nine digits), as a barcode
// or a text.
QByteArray numberedSheet(const char *element)
{
    return QByteArray("<Label|T=10|L=10|A=2|D=4|W=60|H=30|,||PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r"
                      "<Header=0>\r</Header>\r") +
           element + "\r<Footer=0>\r</Footer>\r";
}

// A layout with a billion labels across (one zero too many, as a layout
// written elsewhere may hold it: "Paper Setup" refuses such a count, but a
// stored layout opens as it stands): Preview shows the sheet at once and
// the program answers, its labels numbered as the print numbers them, down
// the first column and on down the next; only what the canvas shows is
// drawn.
TEST_F(EditorPrint, ABillionLabelsAcrossPreviewAtOnceNumberedAsPrinted)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    w().StaticText22()->setText(QStringLiteral("Shelf Tags"));
    // From the layout's opening on, through the layout drawn and Preview on
    // a canvas that shows three columns and four rows, the program answers
    // within 5 s.
    QElapsedTimer shown;
    shown.start();
    {
        const TimeLimit limit(5000, "the layout of a billion labels across, from its opening to its preview");
        openLayout(numberedSheet("<Barcode|X=2|Y=2|W=100%|H=10|Data=\u00a7N.5..9999999999.1.9\u00a7|Type=Code 128|"
                                 "Width=35|Align=Left|Item=|Humans=0|>")
                       .replace("|A=2|", "|A=1000000000|"));
        ASSERT_TRUE(testutil::editorDocument().headerLine().contains("|A=1000000000|"))
            << testutil::editorDocument().headerLine().toStdString();
        canvas->repaint();
        GridDisplayListbox *tabs = w().editPrevTabs();
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() * 3 / 4, tabs->viewport()->height() / 2));
        ASSERT_FALSE(editorpage::pageEditor().editmode);
        canvas->resize(1400, 1000);
        canvas->repaint();
    }
    ASSERT_EQ(canvas->Buffer.size(), QSize(1400, 1000));
    EXPECT_LT(shown.elapsed(), 5000);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    // The preview kept to look at: HX_BINARY_DIR/pages/preview-billion-across.png.
    const QDir pages(testutil::env("HX_BINARY_DIR") + "/pages");
    ASSERT_TRUE(QDir().mkpath(pages.path()));
    const QString shot = pages.filePath("preview-billion-across.png");
    ASSERT_TRUE(canvas->Buffer.save(shot));
    QByteArray out;
    testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
    QStringList read = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    read.sort();
    QStringList numbers;
    for (int n = 5; n <= 16; ++n)
        numbers << QStringLiteral("N%1").arg(n, 9, 10, QLatin1Char('0'));
    EXPECT_EQ(read, numbers) << "the labels of three columns of four, numbered down each column";
}

// Labels numbered from 5, three printed from Preview, then Design: its one
// label shows the number the next print starts from, 8, not that number
// moved on by the labels the print counted.
TEST_F(EditorPrint, DesignAfterASerialPrintShowsTheNextNumber)
{
    openLayout(numberedSheet("<Barcode|X=2|Y=2|W=100%|H=15|Data=\u00a7N.5..999.1.4\u00a7|Type=Code 128|Width=35|"
                             "Align=Left|Item=|Humans=0|>"));
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    GridDisplayListbox *tabs = w().editPrevTabs();
    const auto choose = [tabs](bool design) {
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() * (design ? 1 : 3) / 4, tabs->viewport()->height() / 2));
    };
    int shots = 0;
    const auto shown = [&] {
        canvas->repaint();
        const QString shot = dir.filePath(QStringLiteral("design-%1.png").arg(++shots));
        if (!canvas->Buffer.save(shot))
            return QStringList{"the canvas's picture could not be saved"};
        QByteArray out;
        testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", shot}, &out);
        return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    };
    choose(true);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    ASSERT_EQ(shown(), QStringList{"N0005"});
    choose(false);
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    canvas->repaint();

    CountAnswers counter(QStringLiteral("3"));
    counter.start(50);
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    counter.stop();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(queue.nextJob().startsWith("%PDF"));

    choose(true);
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    EXPECT_EQ(shown(), QStringList{"N0008"});
    // And again after Preview has drawn the sheet.
    choose(false);
    canvas->repaint();
    choose(true);
    EXPECT_EQ(shown(), QStringList{"N0008"});
}

// A text numbered through the serial-number window with a prefix and a
// suffix holding an accent, a no-break space and braces ("N°", "{A}") is
// stored with them as typed and prints those characters
// around its numbers, counted in the data length as the user typed them,
// never the styled text's escapes of them; the number moves on as ever.
TEST_F(EditorPrint, ASerialNumbersPrefixAndSuffixPrintAsTyped)
{
    const QString path = openLayout(numberedSheet(
        "<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..999.1.4\u00a7|Font=Arial|Size=12|Style=|Align=Left|>"));
    sidebar::DataSidebarContainer *panel = chooseNumberedText();
    ASSERT_NE(panel, nullptr);
    // Typed key by key; the degree sign is a key of its own.
    const auto type = [](QWidget *field, const QString &text) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, ch.unicode() < 128 ? Qt::Key(QChar(ch).toUpper().unicode()) : Qt::Key_unknown,
                                QString(ch), {});
    };
    ASSERT_TRUE(inSerialWindow(panel, [&](serialData *win) {
        type(win->pref(0), QString::fromUtf8("N\u00b0\u00a0"));
        type(win->pref(2), QStringLiteral("{A}"));
        type(win->inc(), QStringLiteral("8"));
        QTest::mouseClick(win->okBtn(), Qt::LeftButton);
    }));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(testutil::editorDocument().item(editorpage::pageEditor().selecteditem).contains(QString::fromUtf8("|Data=\u00a7N\u00b0\u00a0.5.{A}.999.1.8\u00a7|")))
        << testutil::editorDocument().item(editorpage::pageEditor().selecteditem).toStdString();
    CountAnswers counter(QStringLiteral("2"));
    counter.start(50);
    QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
    counter.stop();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QString pdf = dir.filePath(QStringLiteral("prefix.pdf"));
    ASSERT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
    QByteArray printed;
    ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &printed), 0);
    QStringList words = QString::fromUtf8(printed).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    words.sort();
    // The no-break space prints as a blank, which the text reader takes as
    // a break between words.
    EXPECT_EQ(words, (QStringList{QString::fromUtf8("005{A}"), QString::fromUtf8("006{A}"), QString::fromUtf8("N\u00b0"),
                                  QString::fromUtf8("N\u00b0")}));
    EXPECT_TRUE(testutil::readFile(path).contains(".7.")) << testutil::readFile(path).toStdString();
}

// A prefix or suffix holding what the printing would read as something
// else (a join, a quote, the start of a field) is refused by the
// serial-number window's OK, with the character named: stored, the label
// would print the pieces of the serial text instead of its numbers. The
// window stays open and the element keeps its data.
TEST_F(EditorPrint, ASerialNumbersPrefixThePrintWouldReadOtherwiseIsRefused)
{
    const struct {
        int field; // 0 prefix, 2 suffix
        const char *typed, *named;
    } cases[] = {{0, "R&D-", "&"}, {2, "A^B", "^"}, {0, "Q\"X", "\""}, {0, "[T]", "["}, {2, "<b>", "<"}, {0, "~1~", "~"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        openLayout(numberedSheet("<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..999.1.4\u00a7|Font=Arial|Size=12|Style=|Align=Left|>"));
        sidebar::DataSidebarContainer *panel = chooseNumberedText();
        ASSERT_NE(panel, nullptr);
        const QString before = testutil::editorDocument().item(editorpage::pageEditor().selecteditem);
        rec.ui.clear();
        bool stayedOpen = false;
        ASSERT_TRUE(inSerialWindow(panel, [&](serialData *win) {
            testutil::typeOver(win->pref(c.field), QLatin1String(c.typed));
            QTest::mouseClick(win->okBtn(), Qt::LeftButton);
            stayedOpen = win->isVisible();
            if (stayedOpen)
                QTest::mouseClick(win->cancelBtn(), Qt::LeftButton);
        }));
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.messages().first().contains(QLatin1Char('"') + QLatin1String(c.named) + QLatin1Char('"')))
            << rec.ui.messages().first().toStdString();
        EXPECT_EQ(testutil::editorDocument().item(editorpage::pageEditor().selecteditem), before);
    }
}

// A billion serial labels asked for when the Print asks how many: the print
// shows its progress with a Cancel, which the user presses, or the window's
// Escape; the labels made until then reach the printer, numbered on from the
// first, the user is told how many, and the layout's next number is the one
// after the last sent.
TEST_F(EditorPrint, ABillionSerialLabelsPrintUntilCancelledAndTellHowManyWereSent)
{
    const struct {
        const char *name;
        void (*press)(booking *);
    } cases[] = {
        {"its Cancel clicked", [](booking *b) { QTest::mouseClick(b->CancelButton(), Qt::LeftButton, {}, QPoint(10, 10)); }},
        {"Escape pressed", [](booking *b) { QTest::keyClick(b->focusWidget() ? b->focusWidget() : b, Qt::Key_Escape); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        const QString path =
            openLayout(numberedSheet("<Text|X=2|Y=2|W=50|H=8|Data=\u00a7N.5..9999999999.1.9\u00a7|Font=Arial|Size=12|"
                                     "Style=|Align=Left|>"));
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        canvas->repaint(); // the layout drawn, which tells the page it numbers its labels
        rec.ui.realProgress = true;
        CountAnswers counter(QStringLiteral("1000000000"));
        // The user's Cancel, once the progress window shows it.
        int pressed = 0;
        const auto pressCancel = [&pressed, &c] {
            booking *b = booking::openWindow();
            if (pressed || !b || !b->isVisible() || !b->CancelButton() || !b->CancelButton()->isVisible())
                return;
            ++pressed;
            c.press(b);
        };
        {
            const TimeLimit limit(60000, "the print of a billion serial labels", pressCancel);
            counter.start(50);
            QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
            counter.stop();
        }
        EXPECT_EQ(counter.asked, 1);
        EXPECT_EQ(pressed, 1);
        EXPECT_FALSE(rec.ui.progressOpen);
        EXPECT_EQ(booking::openWindow(), nullptr);

        const QStringList told = rec.ui.messages();
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        static const QRegularExpression said(QStringLiteral("^Printing was cancelled: ([0-9,.]+) labels were sent to the printer\\.$"));
        const QRegularExpressionMatch m = said.match(told.first());
        ASSERT_TRUE(m.hasMatch()) << told.first().toStdString();
        const qint64 sent = QLocale().toLongLong(m.captured(1));
        ASSERT_GE(sent, 4);

        const QByteArray job = queue.nextJob();
        EXPECT_EQ(wordsByLabel(job, dir.filePath("first.pdf")),
                  "1,1: N000000005\n1,2: N000000006\n1,3: N000000007\n1,4: N000000008\n"
                  "2,1: N000000009\n2,2: N000000010\n2,3: N000000011\n2,4: N000000012");
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {dir.filePath("first.pdf"), "-"}, &text), 0);
        EXPECT_EQ(text.count("N0"), sent) << "as many labels on paper as the user was told";
        const auto number = [](qint64 n) { return QStringLiteral("N%1").arg(n, 9, 10, QLatin1Char('0')).toUtf8(); };
        EXPECT_TRUE(text.contains(number(4 + sent))) << "the last label sent";
        EXPECT_FALSE(text.contains(number(5 + sent)));
        EXPECT_EQ(text.count('\f'), (sent + 7) / 8) << "a page of eight labels, the last one as far as it went";
        EXPECT_TRUE(testutil::readFile(path).contains(QStringLiteral("N.%1..9999999999.1.9").arg(5 + sent).toUtf8()))
            << "the layout's next number follows the last label sent (" << sent << "): " << testutil::readFile(path).toStdString();
    }
}

} // namespace

namespace {

// An older layout's sheet of 70 x 40 mm labels, 4 across and 8 down, on an
// A4 page that holds only 3 across and 7 down: the item's name on each.
QByteArray overfullSheet()
{
    return "<Label|T=0|L=0|A=4|D=8|W=70|H=40|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>\r"
           "<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
           "<Text|X=2|Y=2|W=60|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
}

// Where a sheet's first label lies and each label's size, in millimetres.
struct Places {
    double left = 0, top = 0, width = 70, height = 40;
};

// The records a PDF job's pages show, page by page, each as
// "id@column,row" of the sheet's places (the 70 x 40 mm sheet from 0, 0
// unless told; a page's in sorted order); a word that does not lie wholly
// on its page as "off:id".
QList<QStringList> recordsByPage(const QByteArray &job, const QString &pdf, const Places &at = {})
{
    QList<QStringList> pages;
    if (!job.startsWith("%PDF")) {
        ADD_FAILURE() << "not a PDF job: " << job.left(40).toStdString();
        return pages;
    }
    EXPECT_TRUE(testutil::writeFile(pdf, job));
    QByteArray html;
    EXPECT_EQ(testutil::run("pdftotext", {"-bbox", pdf, "-"}, &html), 0);
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    const QStringList parts = QString::fromUtf8(html).split(QStringLiteral("</page>"));
    for (const QString &part : parts) {
        const auto p = page.match(part);
        if (!p.hasMatch())
            continue;
        const double pw = p.captured(1).toDouble(), ph = p.captured(2).toDouble();
        QStringList shown;
        for (auto m = word.globalMatch(part); m.hasNext();) {
            const auto w = m.next();
            const QString text = w.captured(5);
            if (text == QLatin1String("Name") || text == QLatin1String("of"))
                continue;
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            if (x0 < 0 || y0 < 0 || w.captured(3).toDouble() > pw || w.captured(4).toDouble() > ph) {
                shown << QStringLiteral("off:") + text;
                continue;
            }
            shown << QStringLiteral("%1@%2,%3")
                         .arg(text)
                         .arg(int((x0 / 72 * 25.4 - at.left) / at.width) + 1)
                         .arg(int((y0 / 72 * 25.4 - at.top) / at.height) + 1);
        }
        shown.sort();
        pages << shown;
    }
    return pages;
}

// The places a print fills from (column, row), down each column first, on
// a sheet of 3 across and 7 down, for the records named (a page's in
// sorted order).
QList<QStringList> placed(const QStringList &records, int column = 1, int row = 1)
{
    QList<QStringList> pages{{}};
    for (const QString &r : records) {
        if (row > 7) {
            row = 1;
            ++column;
        }
        if (column > 3) {
            column = 1;
            pages << QStringList();
        }
        pages.last() << QStringLiteral("%1@%2,%3").arg(r).arg(column).arg(row);
        ++row;
    }
    for (QStringList &page : pages)
        page.sort();
    return pages;
}

QStringList overfullRecords()
{
    QStringList ids{"B", "C", "D"};
    for (int i = 1; i <= 22; ++i)
        ids << QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0'));
    return ids;
}

// An older layout whose sheet has places past its page (4 across and 8
// down of 70 x 40 mm on A4) prints every record, each once, at the places
// that lie on the page (3 across, 7 down) and on as many pages as they
// take; nothing lands past the page's edge.
TEST_F(EditorPrint, ASheetWithPlacesPastItsPagePrintsEveryRecordOnThePage)
{
    const QStringList ids = overfullRecords();
    ASSERT_NO_FATAL_FAILURE(openOverfull(ids));
    clickPrint();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QList<QStringList> pages = recordsByPage(queue.nextJob(), dir.filePath("overfull.pdf"));
    EXPECT_EQ(pages, placed(ids)) << "pages: " << pages.size();
}

// The start position typed on the layout page ("Start At Label Across:",
// "Down:") is a place of the sheet as it lies on the page: past its last
// place it is refused, naming that place, with nothing printed and the
// fields as typed; on its last place the first record prints there.
TEST_F(EditorPrint, AStartPastTheSheetsLastPlaceIsRefusedBeforeAnythingPrints)
{
    const QStringList ids = overfullRecords();
    ASSERT_NO_FATAL_FAILURE(openOverfull(ids));
    const QString refusal =
        QStringLiteral("The sheet has 21 places, 3 across and 7 down: start at label 1 to 3 across and 1 to 7 down.");
    const struct {
        const char *across, *down;
        bool refused;
    } cases[] = {{"4", "1", true}, {"1", "8", true}, {"5", "9", true}, {"3", "7", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("start ") + c.across + "," + c.down);
        testutil::typeOver(w().labstart(0), QString::fromLatin1(c.across));
        testutil::typeOver(w().labstart(1), QString::fromLatin1(c.down));
        rec.ui.clear();
        clickPrint();
        EXPECT_EQ(w().labstart(0)->text(), QString::fromLatin1(c.across));
        EXPECT_EQ(w().labstart(1)->text(), QString::fromLatin1(c.down));
        if (c.refused) {
            EXPECT_EQ(rec.ui.messages(), QStringList{refusal});
            EXPECT_TRUE(queue.nextJob(3000).isEmpty()) << "a job printed for a start past the sheet";
            continue;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        QList<QStringList> expected = placed(ids.mid(1));
        expected.prepend({QStringLiteral("B@3,7")});
        EXPECT_EQ(recordsByPage(queue.nextJob(), dir.filePath("start.pdf")), expected);
    }
}

// A report of rows 10 mm high whose page footer leaves 24 of its 30 rows
// on an A4 page: a start at row 25 or below lies under the footer and is
// refused, naming the 24 rows, where it printed a first page of the header
// and footer alone; a start at row 24 prints the first record there.
TEST_F(EditorPrint, AStartUnderAReportsPageFooterIsRefused)
{
    for (int i = 1; i <= 3; ++i)
        addItem(QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0')));
    openLayout("<Label|T=27|L=10|A=1|D=30|W=190|H=10|SELECT * FROM items WHERE itemfield0 LIKE 'R%' ORDER BY "
               "itemfield0|halvxitems|PW=210|PH=297|False|>\r<Title=Stock List>\r<Header=0>\r"
               "<Text|X=10|Y=10|W=95|H=8|Data=\"Stock List\"|Font=Arial|Size=12|Style=|Align=Left|>\r</Header>\r"
               "<Text|X=0|Y=0|W=95|H=8|Data=[itemfield0]|Font=Arial|Size=10|Style=|Align=Left|>\r"
               "<Footer=25=>\r<Text|X=10|Y=2|W=95|H=10|Data=\"Page ##\"|Font=Arial|Size=12|Style=|Align=Left|>\r"
               "</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const QString refusal =
        QStringLiteral("The sheet has 24 places, 1 across and 24 down: start at label 1 to 1 across and 1 to 24 down.");
    for (const char *down : {"25", "27", "24"}) {
        SCOPED_TRACE(std::string("start row ") + down);
        testutil::typeOver(w().labstart(0), QStringLiteral("1"));
        testutil::typeOver(w().labstart(1), QString::fromLatin1(down));
        rec.ui.clear();
        clickPrint();
        if (qstrcmp(down, "24") != 0) {
            EXPECT_EQ(rec.ui.messages(), QStringList{refusal});
            EXPECT_TRUE(queue.nextJob(3000).isEmpty()) << "a job printed for a start under the footer";
            continue;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QByteArray job = queue.nextJob();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const QString pdf = dir.filePath("start-row.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        QStringList pages;
        for (const QString &page : QString::fromUtf8(text).split(QLatin1Char('\f'), Qt::SkipEmptyParts))
            if (!page.trimmed().isEmpty())
                pages << page.simplified();
        EXPECT_EQ(pages, (QStringList{"Stock List R01 Page 1", "Stock List R02 R03 Page 2"}));
    }
    testutil::typeOver(w().labstart(1), QStringLiteral("1"));
}

} // namespace

namespace {

// The safety net's sheet of 50 x 25 mm labels, 2 across and 2 down from
// 40, 30 mm, on a page of 120 x 80 mm: its second column (90 to 140 mm)
// lies past the page's edge. Each label shows the item's name, and its id
// as a symbol the canvas is read by.
QByteArray columnPastThePage()
{
    return "<Label|T=30|L=40|A=2|D=2|W=50|H=25|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=120|PH=80|False|>\r"
           "<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
           "<Text|X=2|Y=1|W=45|H=6|Data=[itemfield1]|Font=Arial|Size=10|Style=|Align=Left|>\r"
           "<Barcode|X=4|Y=8|W=100%|H=14|Data=[itemfield0]|Type=Code 128|Width=24|Align=Left|Item=|Humans=0|>\r"
           "<Footer=0>\r</Footer>\r";
}

// Preview shows the page a print gives first: on a sheet whose second
// column lies past its page, the labels of the places on the page and
// nothing past its edge; the print puts the records of the places past it
// on the pages after, two to a page.
TEST_F(EditorPrint, PreviewOfASheetWithPlacesPastItsPageShowsThePrintsFirstPage)
{
    for (const char *id : {"E", "F", "G"})
        addItem(id);
    openLayout(columnPastThePage());
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // Design, then Preview, as the user turns from one to the other.
    GridDisplayListbox *tabs = w().editPrevTabs();
    const int middle = tabs->viewport()->height() / 2;
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() / 4, middle));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    const int before = canvas->drawCount();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, QPoint(tabs->viewport()->width() * 3 / 4, middle));
    ASSERT_FALSE(editorpage::pageEditor().editmode);
    // A canvas that shows the whole sheet, its places past the page too.
    canvas->resize(1200, 720);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return canvas->drawCount() > before && canvas->Buffer.size() == QSize(1200, 720); }, 30000));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    // The canvas, one pixel a dot at 203 dpi from the page's corner: the
    // symbol each of the sheet's four places shows.
    const QImage shown = canvas->Buffer.convertToFormat(QImage::Format_RGB32);
    const auto px = [](double mm) { return int(std::lround(mm / 25.4 * 203)); };
    QStringList preview;
    for (int column = 1; column <= 2; ++column)
        for (int row = 1; row <= 2; ++row) {
            const QString crop = dir.filePath(QStringLiteral("place-%1-%2.png").arg(column).arg(row));
            ASSERT_TRUE(shown.copy(px(40 + (column - 1) * 50), px(30 + (row - 1) * 25), px(50), px(25)).save(crop));
            QByteArray out;
            testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", "-Sdisable", "-Scode128.enable", crop}, &out);
            if (const QString id = QString::fromUtf8(out).trimmed(); !id.isEmpty())
                preview << QStringLiteral("%1@%2,%3").arg(id).arg(column).arg(row);
        }
    preview.sort();

    // Print with Alt held: a page this small would go to the thermal
    // printer.
    {
        testutil::HeldKeys alt(true);
        clickPrint();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QList<QStringList> pages = recordsByPage(queue.nextJob(), dir.filePath("past.pdf"), {40, 30, 50, 25});
    const QList<QStringList> printed{{"B@1,1", "C@1,2"}, {"D@1,1", "E@1,2"}, {"F@1,1", "G@1,2"}};
    ASSERT_EQ(pages, printed) << "pages: " << pages.size();
    EXPECT_EQ(preview, pages.first()) << "the preview's page against the print's first";
}

// The sizes typed into "Paper Setup" (Layout Options > "Edit Layout
// Settings") over a sheet of 2 x 7 labels of 99.1 x 38.1 mm on A4: a sheet
// that cannot make a page is refused at OK, naming the box and what it
// takes, and the form stays open as typed with nothing written; one that
// can is written as typed, a page left empty taking the size its labels
// need, up to the largest page.
TEST_F(EditorPrint, PaperSetupRefusesASheetThatCannotMakeAPage)
{
    const QByteArray stored = "<Label|T=15.15|L=4.65|A=2|D=7|W=99.1|H=38.1|,||PW=210|PH=297|False|>\r<Vers=0>\r"
                              "<Title=Shelf Tags>\r<Header=0>\r</Header>\r<Text|X=2|Y=2|W=50|H=8|Data=Tag|Font=Arial|"
                              "Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> typed;
        const char *refusal; // the message, or none when the sheet is written
        const char *sheet;   // the header's sheet when written: T to H, then PW and PH
        const char *header = nullptr; // the layout's own header line, if not the A4 sheet's
        const char *footer = nullptr; // the footer line written, when it is checked
    } cases[] = {
        {"a billion across on A4",
         {{"numacross", "1000000000"}},
         "\"Number Across:\" takes a number from 1 to 2: as many labels 99.1 mm wide as fit after the left margin of "
         "4.65 mm on a page 210 mm wide.",
         nullptr},
        {"a billion across on a page as wide as its labels",
         {{"numacross", "1000000000"}, {"pagew", ""}},
         "\"Number Across:\" takes a number from 1 to 51: as many labels 99.1 mm wide as fit after the left margin of "
         "4.65 mm on the widest page, 5080 mm.",
         nullptr},
        {"labels wider than the A4 paper",
         {{"lwidth", "110"}},
         "\"Width:\" takes a length from 1 to 102.675 mm: 2 labels across after the left margin of 4.65 mm must fit on "
         "a page 210 mm wide.",
         nullptr},
        {"a paper lower than its labels",
         {{"pageh", "250"}},
         "\"Page Height:\" takes a length from 281.85 to 5080 mm: the 7 labels down and the top margin need 281.85 mm. "
         "Leave it empty for a page as high as its labels.",
         nullptr},
        {"a margin below zero", {{"leftm", "-5"}}, "\"Left Margin:\" takes a length from 0 to 5079 mm.", nullptr},
        // The footer stands at the page's foot.
        {"a footer height with a decimal comma",
         {{"footh", "12,5"}},
         "\"Footer Height:\" takes a length from 0 to 297 mm: the footer lies within the page, 297 mm high. Leave it "
         "empty for no footer. \"12,5\" is not a number: write decimals with a point, as in 12.5.",
         nullptr},
        {"a footer below the page's foot",
         {{"footh", "-5"}},
         "\"Footer Height:\" takes a length from 0 to 297 mm: the footer lies within the page, 297 mm high. Leave it "
         "empty for no footer.",
         nullptr},
        {"a footer higher than its page",
         {{"footh", "290"}, {"pageh", "281.85"}},
         "\"Footer Height:\" takes a length from 0 to 281.85 mm: the footer lies within the page, 281.85 mm high. "
         "Leave it empty for no footer.",
         nullptr},
        {"a footer within the page",
         {{"footh", "12.5"}},
         nullptr, "|T=15.15|L=4.65|A=2|D=7|W=99.1|H=38.1|,||PW=210|PH=297|", nullptr, "<Footer=12.5>"},
        {"a label of no height", {{"lheight", "0"}}, "\"Height:\" takes a length from 1 to 5080 mm.", nullptr},
        {"the largest page",
         {{"leftm", "5"}, {"lwidth", "5075"}, {"numacross", "1"}, {"pagew", "5080"}, {"topm", "0"}, {"numdown", "20"},
          {"lheight", "254"}, {"pageh", ""}},
         nullptr, "|T=0|L=5|A=1|D=20|W=5075|H=254|,||PW=5080|PH=5080|"},
        {"labels that fill A4 to its edge",
         {{"lwidth", "102.675"}, {"pageh", "281.85"}},
         nullptr, "|T=15.15|L=4.65|A=2|D=7|W=102.675|H=38.1|,||PW=210|PH=281.85|"},
        // A page of one label grows with its label.
        {"a page of one label",
         {{"lwidth", "60"}},
         nullptr, "|T=0|L=0|A=1|D=1|W=60|H=25|,||PW=60|PH=25|",
         "<Label|T=0|L=0|A=1|D=1|W=50|H=25|,||PW=50|PH=25|False|>"},
        // A layout written elsewhere opens and is written back as it stood
        // when its sheet is left alone: a billion across, and no page.
        {"a stored billion across left alone",
         {},
         nullptr, "|T=15.15|L=4.65|A=1000000000|D=7|W=99.1|H=38.1|,||PW=|PH=297|",
         "<Label|T=15.15|L=4.65|A=1000000000|D=7|W=99.1|H=38.1|,||PW=|PH=297|False|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = openLayout(c.header ? QByteArray(stored).replace(0, stored.indexOf('\r'), c.header) : stored);
        const QByteArray before = testutil::readFile(path);
        w().StaticText22()->setText(QStringLiteral("Shelf Tags"));
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Edit Layout Settings"));
            testutil::clickButton(w().mainLayoutsBtn());
        }
        ASSERT_TRUE(labelsetup::isOpen());
        labelsetup *setup = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
        for (const auto &[box, text] : c.typed)
            testutil::typeOver(setup->field(box), QString::fromLatin1(text));
        rec.ui.clear();
        testutil::clickButton(setup->single<ButtonBox>(QStringLiteral("PushButton1")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.refusal) {
            EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromUtf8(c.refusal)});
            ASSERT_TRUE(labelsetup::isOpen()) << "the form closed";
            for (const auto &[box, text] : c.typed)
                EXPECT_EQ(setup->field(box)->text(), QString::fromLatin1(text)) << box;
            EXPECT_EQ(testutil::readFile(path), before) << "the layout was written";
            testutil::clickButton(setup->single<ButtonBox>(QStringLiteral("PushButton2"))); // Cancel
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            continue;
        }
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        ASSERT_FALSE(labelsetup::isOpen());
        const QByteArray header = testutil::readFile(path).split('\r').value(0);
        EXPECT_TRUE(header.contains(c.sheet)) << header.toStdString();
        if (c.footer)
            EXPECT_TRUE(testutil::readFile(path).split('\r').contains(c.footer)) << testutil::readFile(path).toStdString();
        editorpage::pageEditor().editmode = false;
    }
}

// A sheet typed into "Paper Setup" a millimetre higher than A4 (7 labels
// of 42.5 mm down from 0.5 mm on a page 298 mm high) prints on a page of
// its own size, all seven rows on each: the page is not taken for the
// nearest standard paper when that paper is smaller than the layout's page,
// which would lose the last row of every sheet.
TEST_F(EditorPrint, APageTypedInPaperSetupNearAStandardPaperPrintsEveryRowOnItsOwnSize)
{
    const QStringList ids{"B", "C", "D", "E", "F", "G", "H", "J", "K", "L", "M", "N", "P", "Q"};
    for (const QString &id : ids.mid(3))
        addItem(id);
    openLayout("<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=210|PH=297|"
               "False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
               "<Text|X=2|Y=2|W=60|H=8|Data=[itemfield1]|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r"
               "</Footer>\r");
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    w().StaticText22()->setText(QStringLiteral("Shelf Tags"));
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Edit Layout Settings"));
        testutil::clickButton(w().mainLayoutsBtn());
    }
    ASSERT_TRUE(labelsetup::isOpen());
    labelsetup *setup = labelsetup::instance(testutil::editorLayout(), editorpage::pageOpens());
    for (const auto &[box, text] : std::vector<std::pair<const char *, const char *>>{
             {"topm", "0.5"}, {"leftm", "10"}, {"numdown", "7"}, {"lheight", "42.5"}, {"pageh", "298"}})
        testutil::typeOver(setup->field(box), QString::fromLatin1(text));
    rec.ui.answers = {ui::Answer::Yes};
    testutil::clickButton(setup->single<ButtonBox>(QStringLiteral("PushButton1")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(labelsetup::isOpen()) << rec.ui.messages().join('\n').toStdString();
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    // With Alt held: a page other than A4 upright would go to the thermal
    // printer.
    {
        testutil::HeldKeys alt(true);
        clickPrint();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const QString pdf = dir.filePath("near-a4.pdf");
    const QList<QStringList> pages = recordsByPage(queue.nextJob(), pdf, {10, 0.5, 80, 42.5});
    QByteArray info;
    EXPECT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
    EXPECT_TRUE(info.contains("Page size:       595 x 845 pts")) << info.toStdString();
    QList<QStringList> expected{{}, {}};
    for (int i = 0; i < ids.size(); ++i)
        expected[i / 7] << QStringLiteral("%1@1,%2").arg(ids[i]).arg(i % 7 + 1);
    for (QStringList &page : expected)
        page.sort();
    EXPECT_EQ(pages, expected) << "pages: " << pages.size();
}

// "Create A Label" opened from "Layout Options" as the user opens it: the
// stock in the list's row clicked, the name typed, the built-in items
// table, Create. The new layout is given the item's id as its one text; the
// layout's path.
QString createFromStock(mainwin::main &w, int row, const QString &name)
{
    QTimer drive;
    bool driven = false;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (driven || !LabelCreateNew1::isOpen())
            return;
        driven = true;
        LabelCreateNew1 *wizard = LabelCreateNew1::instance(testutil::editorLayout(), editorpage::pageOpens());
        LabelCreateNewSize *size = wizard->LabelCreateNewSize1();
        clickRow(size->sizesLst(), row);
        QTest::keyClicks(size->nameFld(), name);
        QTest::mouseClick(wizard->nextBtn(), Qt::LeftButton);
        GridDisplayListbox *source = wizard->LabelCreateNewConnection1()->dataFromGrid();
        source->setFocus();
        source->setSelectedCell(3); // the built-in database
        QTest::mouseClick(wizard->nextBtn(), Qt::LeftButton);
        wizard->LabelCreateNewSelectDB1()->dataFromGrid()->setSelectedCell(0); // items
        QTest::mouseClick(wizard->nextBtn(), Qt::LeftButton);
        QTest::mouseClick(wizard->nextBtn(), Qt::LeftButton); // Create
        if (LabelCreateNew1::isOpen()) {
            ADD_FAILURE() << "the wizard is still open";
            wizard->cancelBtn()->push();
        }
    });
    drive.start(50);
    w.navlistchoice = 0;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Create New Layout")));
        QTest::mousePress(w.Box4(0), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w.Box4(0), Qt::LeftButton, {}, QPoint(5, 5));
    }
    drive.stop();
    EXPECT_TRUE(driven) << "the wizard did not open";
    return QDir(datastore::GetLabelTemplatesFolder()).filePath(name);
}

// The words of a PDF's first page with the left and top of each in
// millimetres.
struct WordPlace {
    QString text;
    double x, y;
};
QList<WordPlace> wordPlaces(const QString &pdf)
{
    QByteArray html;
    EXPECT_EQ(testutil::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}, &html), 0);
    QList<WordPlace> words;
    const QRegularExpression word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    for (auto m = word.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
        const auto w = m.next();
        words.append({w.captured(3), w.captured(1).toDouble() / 72 * 25.4, w.captured(2).toDouble() / 72 * 25.4});
    }
    return words;
}

// A sheet of the stock list made in "Create A Label" and printed through
// the print dialog with its paper left as offered, onto the office queue
// whose own paper is Letter: the job is on the stock's paper and every
// record's label stands at its place of the sheet, down each column first,
// the next records on the next sheet, the gaps between the stock's labels
// kept. A US Letter sheet of labels is a page printer's job, not the
// thermal printer's.
TEST_F(EditorPaper, AStockSheetMadeInTheWizardPrintsEveryLabelInItsPlaceOnItsPaper)
{
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const QStringList shipped = QString::fromUtf8(testutil::readFile(
        QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Templates/Labels.tmp")))).split(QLatin1Char('\n'));
    // Each stock with the places its layout gives the labels and the
    // labels of the sheet itself across: the first one's left edge, the
    // step to the next, its width.
    struct SheetLabels {
        double left, step, width;
    };
    const struct {
        const char *stock, *paper;
        Places at;
        int across, perSheet;
        SheetLabels sheet;
    } cases[] = {
        // Labels 63.5 x 38.1 mm, 66.04 mm apart across.
        {"A4 21 per sheet", "595 x 842 pts (A4)", {7.2, 15.15, 66.04, 38.1}, 3, 21, {7.2, 66.04, 63.5}},
        // Avery 5160: 2 5/8 x 1 in, 2 3/4 in apart across.
        {"Letter 30 per sheet", "612 x 792 pts (letter)", {4.76, 12.7, 69.85, 25.4}, 3, 30, {4.76, 69.85, 66.675}},
        // Avery 5161 and 5163: 4 x 1 in and 4 x 2 in, 5/32 in from the
        // paper's edge, 4 3/16 in apart across. A layout's labels stand one
        // label's width apart and the last one must end on the paper, so
        // the stock's places start on each label: 3/16 in in, then at the
        // second label's edge.
        {"Letter 20 per sheet", "612 x 792 pts (letter)", {4.76, 12.7, 105.57, 25.4}, 2, 20, {3.97, 106.36, 101.6}},
        {"Letter 10 per sheet", "612 x 792 pts (letter)", {4.76, 12.7, 105.57, 50.8}, 2, 10, {3.97, 106.36, 101.6}},
    };
    QStringList ids{"B", "C", "D"};
    for (int i = 1; i <= 30; ++i)
        ids << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
    for (const QString &id : ids.mid(3))
        addItem(id);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stock);
        int row = -1;
        for (int i = 1; i < shipped.size(); ++i)
            if (shipped[i].startsWith(QLatin1String(c.stock) + QLatin1Char(',')))
                row = i - 1;
        ASSERT_GE(row, 0) << "the stock list offers no such stock";
        const QString path = createFromStock(w(), row, QString::fromLatin1(c.stock));
        QByteArray text = testutil::readFile(path);
        ASSERT_TRUE(text.contains("#Layout items come after this line\r"))
            << text.toStdString() << rec.ui.messages().join('\n').toStdString();
        text.replace("#Layout items come after this line\r",
                     "#Layout items come after this line\r<Text|X=1|Y=1|W=30|H=6|Data=[itemfield0]|Font=Arial|Size=10|"
                     "Style=|Align=Left|>\r");
        editorpage::pageEditor().editmode = false;
        openLayout(text);
        rec.ui.clear();
        printThroughTheDialog(QString(), false);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_FALSE(thermalwin::ThermalWin::exists() && thermalwin::ThermalWin::instance().isVisible())
            << "the sheet went to the thermal printer";
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
        const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
        const QList<QStringList> pages = recordsByPage(letter.nextJob(), pdf, c.at);
        QByteArray info;
        EXPECT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0);
        EXPECT_TRUE(info.contains(c.paper)) << info.toStdString();
        // The query gives the items in the order they were stored.
        const int down = c.perSheet / c.across;
        QList<QStringList> expected(int((ids.size() + c.perSheet - 1) / c.perSheet));
        for (int i = 0; i < ids.size(); ++i)
            expected[i / c.perSheet] << QStringLiteral("%1@%2,%3")
                                            .arg(ids[i])
                                            .arg(i % c.perSheet / down + 1)
                                            .arg(i % c.perSheet % down + 1);
        for (QStringList &page : expected)
            page.sort();
        EXPECT_EQ(pages, expected);
        // Each text stands 1 mm in from its label's corner, within half a
        // millimetre, the last column too.
        QStringList misplaced;
        for (const auto &[text, x, y] : wordPlaces(pdf)) {
            const double across = (x - c.at.left - 1) / c.at.width, down = (y - c.at.top - 1) / c.at.height;
            if (qAbs(across - std::round(across)) * c.at.width > 0.5 || qAbs(down - std::round(down)) * c.at.height > 0.5)
                misplaced << QStringLiteral("%1 at %2, %3 mm").arg(text).arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
        }
        EXPECT_TRUE(misplaced.isEmpty()) << misplaced.join(QLatin1String("; ")).toStdString();
        // And as the sheet takes it: every mark of the first page lies on
        // one of the stock's labels, none in the gaps between them.
        const QString png = dir.filePath(QStringLiteral("stock"));
        ASSERT_EQ(testutil::run("pdftoppm", {"-r", "100", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, png}), 0);
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        int marks = 0, offLabels = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                if (qGray(page.pixel(x, y)) > 128)
                    continue;
                ++marks;
                const double across = (x + 0.5) / 100 * 25.4 - c.sheet.left;
                const double column = std::floor(across / c.sheet.step);
                if (column < 0 || column >= c.across || across - column * c.sheet.step > c.sheet.width)
                    ++offLabels;
            }
        EXPECT_GT(marks, 0);
        EXPECT_EQ(offLabels, 0) << "of " << marks << " marks";
    }
}

// What zbarimg and ZXingReader read in a picture, each symbol once per
// reader that reads it (ZXing's text as it decodes it, its character set
// applied).
QStringList symbolsRead(const QString &png)
{
    QStringList read;
    QByteArray zbar, zxing;
    testutil::run(QStringLiteral("zbarimg"), {"-q", "--raw", png}, &zbar);
    for (const QString &line : QString::fromUtf8(zbar).split('\n'))
        if (!line.isEmpty())
            read << "zbar:" + line;
    testutil::run(QStringLiteral("ZXingReader"), {png}, &zxing);
    for (const QString &line : QString::fromUtf8(zxing).split('\n'))
        if (line.startsWith("Text:") && line.count('"') >= 2)
            read << "zxing:" + line.section('"', 1, -2);
    return read;
}

// A record's value printed in a barcode from the page's "Print": the symbol
// reads as the record holds it, or the print says why it cannot; no
// other number or text is printed in its place. A number typed whole with a
// wrong check digit is refused, not printed with another check digit (whose
// scan finds no item); a UPC-A held in its EAN-13 form keeps its digits;
// text beyond Latin-1 in a matrix symbol reads back in every reader; a text
// too long for its element's width at bars a scanner can read is said.
TEST_F(EditorPrint, ABarcodeOfARecordsValueReadsAsTheRecordHoldsItOrIsSaid)
{
    struct Case {
        const char *type;
        QString data;
        QStringList reads; // every read, by reader; none when it is told
        const char *told;
        int width = 70; // the element's, in millimetres
    };
    const QList<Case> cases = {
        {"EAN 13", "4006381333931", {"zbar:4006381333931", "zxing:4006381333931"}, nullptr},
        {"EAN 13", "4006381333932", {}, "Invalid check digit '2', expecting '1'"},
        {"EAN 8", "12345671", {}, "Invalid check digit '1', expecting '0'"},
        {"ISBN 13", "978-0-306-40615-8", {}, "Invalid check digit '8', expecting '7'"},
        {"UPC A", "0012345678905", {"zbar:0012345678905", "zxing:012345678905"}, nullptr},
        {"UPC A", "012345678906", {}, "Invalid check digit '6', expecting '5'"},
        {"QRCode", "Preis 10€ – Zürich", {"zbar:Preis 10€ – Zürich", "zxing:Preis 10€ – Zürich"}, nullptr},
        {"Datamatrix", "Grüße 10€", {"zxing:Grüße 10€"}, nullptr},
        {"PDF417", "Preis 10€", {"zxing:Preis 10€"}, nullptr},
        {"Code 128", QStringLiteral("SHELF-").repeated(9), {}, "does not fit its element's width", 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.data.toStdString());
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = ? WHERE itemfield0 = 'B'", {c.data}));
        const bool matrix = QByteArrayList{"QRCode", "Datamatrix", "PDF417"}.contains(c.type);
        rec.ui.clear();
        openLayout(QStringLiteral("<Label|T=10|L=10|A=1|D=1|W=80|H=30|SELECT * FROM items WHERE itemfield0 = 'B'|"
                                  "halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
                                  "<Barcode|X=4|Y=3|W=100|H=20|Data=[itemfield1]|Type=%1|Width=%3|Align=Left|Item=100|"
                                  "Humans=%2|>\r<Footer=0>\r</Footer>\r")
                       .arg(QLatin1String(c.type), matrix ? QString() : QStringLiteral("1"), QString::number(c.width))
                       .toUtf8());
        clickPrint();
        if (c.told) {
            // Said by the preview the layout opens in, and by the print.
            EXPECT_FALSE(rec.ui.messages().isEmpty());
            for (const QString &box : rec.ui.messages())
                EXPECT_TRUE(box.contains(QStringLiteral("\"%1\" as %2").arg(c.data, c.type)) && box.contains(c.told))
                    << box.toStdString();
        } else {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        }
        const QString pdf = dir.filePath("value.pdf"), png = dir.filePath("value");
        const QByteArray job = queue.nextJob();
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        ASSERT_TRUE(testutil::writeFile(pdf, job));
        // The label's corner of the sheet, 100 x 50 mm: ZXing misses a small
        // square symbol in a wide white field (and at 300 dpi stops on an
        // assertion of its own over these bars).
        ASSERT_EQ(testutil::run("pdftoppm", {"-r", "200", "-gray", "-png", "-singlefile", "-x", "0", "-y", "0", "-W", "787",
                                             "-H", "393", pdf, png}),
                  0);
        EXPECT_EQ(symbolsRead(png + ".png"), c.reads);
    }
}

// The closing brace of "{Today's Date}" deleted in the inspector's text and
// the text left for the Print: the user is told the brace is missing (once,
// not at each key typed, nor when another window comes in front for a
// while), and the text stays as typed. The brace typed back,
// the label prints today's date as it did before, with no message.
TEST_F(EditorPrint, ATokenLeftWithoutItsClosingBraceIsSaid)
{
    const QDateTime moment(QDate(2027, 3, 4), QTime(10, 5, 6));
    testutil::setClock([moment] { return moment; });
    const auto clockBack = qScopeGuard([] { testutil::setClock({}); });
    const QString path = openLayout(
        "<Label|T=10|L=10|A=1|D=4|W=80|H=30|SELECT * FROM items ORDER BY itemfield0|halvxitems|"
        "PW=210|PH=297|False|>\r<Vers=0>\r<Title=Shelf Tags>\r<Header=0>\r</Header>\r"
        "<Text|X=2|Y=2|W=70|H=8|Data=\"//DATE\"|Font=Arial|Size=12|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r");
    const auto printed = [this](const char *name) {
        clickPrint();
        const QString pdf = dir.filePath(QLatin1String(name) + ".pdf");
        EXPECT_TRUE(testutil::writeFile(pdf, queue.nextJob()));
        QByteArray text;
        EXPECT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0);
        return QString::fromUtf8(text).simplified();
    };
    const QString today = printed("before");
    ASSERT_FALSE(today.isEmpty());
    ASSERT_FALSE(today.contains("Today")) << today.toStdString();
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();

    auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
    ASSERT_NE(shell, nullptr);
    auto *data = shell->EditModeSidebarContainer1()->ItemSpecificSidebarContainer1()->TextSidebar1()->dataField();
    const struct {
        Qt::Key key;
        const char *typed; // after the key, at the end of the text
        const char *shown;
        QStringList said;
    } edits[] = {
        {Qt::Key_Backspace, "", "{Today's Date", {"Your relationship has a } missing"}},
        {Qt::Key_End, "}", "{Today's Date}", {}},
    };
    QApplication::setActiveWindow(&w());
    for (const auto &e : edits) {
        SCOPED_TRACE(e.shown);
        GridDisplayListbox *tabs = w().editPrevTabs();
        QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                          QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(int((10 + 2 + 10) / 25.4 * 203), int((10 + 2 + 4) / 25.4 * 203)));
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
        data->setFocus();
        QTest::keyClick(data, Qt::Key_End, Qt::ControlModifier);
        rec.ui.clear();
        QTest::keyClick(data, e.key);
        QTest::keyClicks(data, QLatin1String(e.typed));
        ASSERT_EQ(data->toPlainText(), QLatin1String(e.shown));
        // Another program's window in front for a while ends no edit.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&w());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << "while typing";
        rec.ui.answers = {ui::Answer::Yes};
        const QString text = printed(e.key == Qt::Key_End ? "mended" : "cut");
        EXPECT_EQ(rec.ui.messages(), e.said) << text.toStdString() << "\n" << testutil::readFile(path).toStdString();
        if (e.said.isEmpty())
            EXPECT_EQ(text, today);
        // The text stays as the user left it, to be mended; mended, it
        // holds the date's code.
        EXPECT_TRUE(testutil::readFile(path).contains(e.key == Qt::Key_End ? "\"//DATE\"}|" : "\\{Today's Date}|"))
            << testutil::readFile(path).toStdString();
    }
}

} // namespace
