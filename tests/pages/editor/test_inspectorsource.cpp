// What the inspector shows of an element the user presses on the label
// editor's canvas, in the main window the start-up opens: where its data
// comes from (the data source panel) and its data text (the field-data
// editor's reading), whatever the letter case of the stored codes.
#include "appfixture.h"

#include "pages/editor/labelcanvas.h"
#include "app/menucommands.h"
#include "state/enginestate.h"
#include "layout/loader.h"
#include "mainwindow/kinds.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/elementwriter.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/serialwindow.h"
#include "sidebar/sidebarcontainer.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"
#include "records/openlayout.h"
#include "layout/rtf.h"
#include "pages/editor/editorpage.h"

#include <QAction>
#include <QDir>
#include <functional>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include "support/editorlayout.h"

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
        wiring::uninstallAll();
        commondialogs::uninstall();
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    // An A4 layout (about 8 pixels a millimetre on the canvas) of one text
    // block at 10, 10 mm holding the data, opened and in edit mode, the
    // block pressed on.
    void pressOnBlockOf(const QString &header, const QString &data, const QString &more = QString(),
                        const QString &kind = QStringLiteral("Text"))
    {
        const QString path = templates + QStringLiteral("/Block");
        const QString tail = kind == QLatin1String("Barcode")
                                 ? QStringLiteral("|Type=Code 128|Width=40|Align=Left|Item=|Humans=0|>\r")
                                 : QStringLiteral("|Font=Arial|Size=12|Style=|Align=Left|>\r");
        ASSERT_TRUE(testutil::writeFile(
            path, ("<Label|T=0|L=0|A=1|D=1|W=210|H=297||" + header + "|PW=210|PH=297|Batch^^^b0|Lot^^^|>\r<Header>\r</Header>\r"
                   "<" + kind + "|X=10|Y=10|W=30|H=20|Data=" + data + tail + more)
                      .toUtf8()));
        if (editorpage::pageEditor().editmode) {
            rec.ui.answers = {ui::Answer::No};
            app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        }
        pl::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        pl::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
        app::menuparts()->doeditlayouts(30, QStringLiteral("Edit Layout"));
        ASSERT_TRUE(editorpage::pageEditor().editmode);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 100));
        ASSERT_GE(editorpage::pageEditor().selecteditem, 0);
    }
    static sidebar::DataSidebarContainer *dataPanel()
    {
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        return shell ? shell->EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1() : nullptr;
    }
    // The panel's "Show Editor" pressed, the field-data editor's text typed
    // over with `typed` and OK pressed; false when the editor did not come.
    static bool typeInFieldDataEditor(sidebar::DataSidebarContainer *panel, const QString &typed)
    {
        bool pressed = false;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible() && !pressed) {
                    pressed = true;
                    QTextEdit *area = editor->syntaxTxt();
                    area->setFocus();
                    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(area, typed);
                    QTest::mouseClick(editor->button("okBtn"), Qt::LeftButton);
                }
        });
        typist.start(50);
        QTest::mouseClick(panel->showEditorBtn(), Qt::LeftButton);
        typist.stop();
        return pressed;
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

// A stored code in other letter case shows as the same code spelled as the
// editor writes it does, in the page's data text; printing reads both alike.
TEST_F(InspectorSource, StoredCodesInOtherLetterCaseShowAsTheirTokens)
{
    const struct {
        const char *stored, *canonical;
    } cases[] = {
        {"%COMPANYINFO0%", "%companyInfo0%"},
        {"[ITEMFIELD1]", "[itemfield1]"},
        {"%F3%", "%f3%"},
        {"\"a\"^%Label-ID%", "\"a\"^%label-id%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        pressOnBlockOf(QStringLiteral("halvxitems"), QLatin1String(c.canonical));
        const QString shown = w().lblFldDat()->toPlainText();
        EXPECT_NE(shown, QLatin1String(c.canonical));
        pressOnBlockOf(QStringLiteral("halvxitems"), QLatin1String(c.stored));
        EXPECT_EQ(w().lblFldDat()->toPlainText(), shown);
    }
    EXPECT_EQ(w().lblFldDat()->toPlainText(), QStringLiteral("\"a\"&{Label ID}"));
}

// The field-data editor's OK, opened by choosing "Calculation" as the
// source, writes the typed text as the element's data through the element
// writer.
TEST_F(InspectorSource, TheFieldDataEditorsOkWritesTheElementsData)
{
    pressOnBlockOf(QStringLiteral("halvxitems"), QStringLiteral("\"a\""));
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
        QTest::mouseClick(w().popuphere(10), Qt::LeftButton);
    }
    fieldDataEdit *editor = fieldDataEdit::openInstance();
    ASSERT_NE(editor, nullptr);
    editor->syntaxTxt()->setFocus();
    QTest::keyClick(editor->syntaxTxt(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->syntaxTxt(), QStringLiteral("\"b\"&[Item.Description]"));
    QTest::mouseClick(editor->button("okBtn"), Qt::LeftButton);
    const int line = editorpage::pageEditor().selecteditem;
    ASSERT_GE(line, 0);
    // A text's data is styled text: the typed words in its source.
    const QString data = testutil::editorDocument().item(line).section(QLatin1Char('|'), 5, 5);
    EXPECT_TRUE(data.startsWith(QLatin1String("Data={\\rtf")) && data.endsWith(QLatin1String(" \"b\"^[itemfield1]}")))
        << testutil::editorDocument().item(line).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
}

// A data text that names no print-time field, though it holds "%f" (a
// literal such as "Save 20%free", a code past the layout's print-time
// fields), is shown as it stands, never as the empty field "{}" or another
// field's name; the field-data editor opened on it and closed with OK does
// not put either over the element's data.
TEST_F(InspectorSource, ADataTextNamingNoPrintTimeFieldKeepsItsDataThroughTheFieldDataEditor)
{
    for (const char *stored : {"\"Save 20%free\"", "\"20%f2 mix\"", "%f9%"}) {
        SCOPED_TRACE(stored);
        pressOnBlockOf(QStringLiteral("halvxitems"), QLatin1String(stored));
        EXPECT_EQ(w().lblFldDat()->toPlainText(), QLatin1String(stored));
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
            QTest::mouseClick(w().popuphere(10), Qt::LeftButton);
        }
        fieldDataEdit *editor = fieldDataEdit::openInstance();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->syntaxTxt()->toPlainText(), QLatin1String(stored));
        QTest::mouseClick(editor->button("okBtn"), Qt::LeftButton);
        if (fieldDataEdit *open = fieldDataEdit::openInstance())
            QTest::mouseClick(open->button("cancelBtn"), Qt::LeftButton);
        const QString data = testutil::editorDocument().item(editorpage::pageEditor().selecteditem).section(QLatin1Char('|'), 5, 5);
        EXPECT_TRUE(data.contains(QLatin1String(stored))) << data.toStdString();
        rec.ui.clear();
    }
}

// The editor stays open while the user presses on another element: its OK
// then writes no data into a rectangle, whose line holds no data text.
TEST_F(InspectorSource, TheFieldDataEditorsOkLeavesAShapeAsItWas)
{
    pressOnBlockOf(QStringLiteral("halvxitems"), QStringLiteral("\"a\""),
                   QStringLiteral("<Rectangle|X=10|Y=40|W=30|H=20|WW=1|Fill=0,0,255||>\r"));
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Calculation")));
        QTest::mouseClick(w().popuphere(10), Qt::LeftButton);
    }
    fieldDataEdit *editor = fieldDataEdit::openInstance();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 400));
    const int shape = editorpage::pageEditor().selecteditem;
    ASSERT_GE(shape, 0);
    ASSERT_TRUE(testutil::editorDocument().item(shape).startsWith(QLatin1String("<Rectangle")));
    const QString before = testutil::editorDocument().item(shape);
    editor->syntaxTxt()->setFocus();
    QTest::keyClick(editor->syntaxTxt(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->syntaxTxt(), QStringLiteral("\"a\"&\"b\""));
    QTest::mouseClick(editor->button("okBtn"), Qt::LeftButton);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_EQ(testutil::editorDocument().item(shape), before);
}

// Control-Z in the field-data editor takes back what the user typed there,
// and no more: the stored text the editor opened with is no edit of theirs,
// however many times it is pressed.
TEST_F(InspectorSource, UndoInTheFieldDataEditorKeepsTheTextItOpenedWith)
{
    pressOnBlockOf(QStringLiteral("halvxitems"),
                   QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0\\pard\\plain\\b \"Caf{\\u233}\"^\\plain \"b\"}"));
    sidebar::DataSidebarContainer *panel = dataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->dataFrom()->text(), QStringLiteral("Calculation"));
    QString loaded;
    QStringList undone;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible() && loaded.isEmpty()) {
                QTextEdit *area = editor->syntaxTxt();
                loaded = area->toPlainText();
                QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
                QTest::keyClicks(area, QStringLiteral("&\"X\""));
                for (int n = 0; n < 3; ++n) {
                    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
                    undone << area->toPlainText();
                }
                QTest::mouseClick(editor->button("cancelBtn"), Qt::LeftButton);
            }
    });
    typist.start(50);
    QTest::mouseClick(panel->showEditorBtn(), Qt::LeftButton);
    typist.stop();
    ASSERT_EQ(loaded, QStringLiteral("\"Caf\u00e9\"&\"b\""));
    EXPECT_EQ(undone, QStringList(3, loaded));
}

// Text typed at the end of a stored data text, also after Control-Z, is in
// the size the text has: the layout's loading leaves the last character of
// a text without a size of its own, and the typing, which goes after it,
// is shown and stored as the characters before it are.
TEST_F(InspectorSource, TextTypedInTheFieldDataEditorHasTheTextsSize)
{
    const struct {
        const char *how;
        bool undo;
    } cases[] = {{"typed at the end", false}, {"typed after Control-Z", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        pressOnBlockOf(QStringLiteral("halvxitems"),
                       QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0\\pard\\plain \"a\"^\"b\"}"));
        sidebar::DataSidebarContainer *panel = dataPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->dataFrom()->text(), QStringLiteral("Calculation"));
        QList<double> shown;
        QTimer typist;
        QObject::connect(&typist, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *editor = qobject_cast<fieldDataEdit *>(top); editor && editor->isVisible() && shown.isEmpty()) {
                    QTextEdit *area = editor->syntaxTxt();
                    // A press after the last line's end puts the caret there.
                    QWidget *v = area->viewport();
                    QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->width() - 5, v->height() - 5));
                    if (c.undo) {
                        QTest::keyClicks(area, QStringLiteral("&\"XYZ\""));
                        QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
                    }
                    QTest::keyClicks(area, QStringLiteral("&\"open\""));
                    // The sizes the area draws the text's first letter and the last typed character in.
                    const QString text = area->toPlainText();
                    for (const int at : {int(text.indexOf(QLatin1Char('a'))) + 1, int(text.size())}) {
                        QTextCursor k(area->document());
                        k.setPosition(at);
                        shown << k.charFormat().font().resolve(area->document()->defaultFont()).pointSizeF();
                    }
                    QTest::mouseClick(editor->button("okBtn"), Qt::LeftButton);
                    // A refused text keeps the window open (the checks below then fail).
                    if (editor->isVisible())
                        QTest::mouseClick(editor->button("cancelBtn"), Qt::LeftButton);
                }
        });
        typist.start(50);
        QTest::mouseClick(panel->showEditorBtn(), Qt::LeftButton);
        typist.stop();
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[1], shown[0]);
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        const QString data = testutil::editorDocument().item(line).section(QLatin1Char('|'), 5, 5);
        ASSERT_TRUE(data.startsWith(QLatin1String("Data={\\rtf"))) << data.toStdString();
        const rtf::Document stored = rtf::read(data.mid(5));
        ASSERT_EQ(stored.plainText(), QStringLiteral("\"a\"^\"b\"^\"open\""));
        // The element's 12 points, on the literal it held and on the typed one.
        auto sizeAt = [&](const QString &snippet) {
            for (const rtf::Paragraph &p : stored.paragraphs) {
                int from = 0;
                for (const rtf::Run &r : p.runs) {
                    const int to = from + int(r.text.size());
                    const int at = int(stored.plainText().indexOf(snippet));
                    if (at >= from && at < to)
                        return r.halfPoints;
                    from = to;
                }
            }
            return -1;
        };
        EXPECT_EQ(sizeAt(QStringLiteral("a")), 24) << data.toStdString();
        EXPECT_EQ(sizeAt(QStringLiteral("open")), 24) << data.toStdString();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    }
}

// The data panel's "Show Editor" opens the field-data editor as the page's:
// what its OK takes stands in the page's data-text area too, as when the
// page's own button opened it.
TEST_F(InspectorSource, ThePanelsFieldDataEditorIsThePagesEditor)
{
    pressOnBlockOf(QStringLiteral("halvxitems"), QStringLiteral("\"a\"^\"b\""));
    sidebar::DataSidebarContainer *panel = dataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->dataFrom()->text(), QStringLiteral("Calculation"));
    const QString typed = QStringLiteral("\"x\"&\"y\"");
    ASSERT_TRUE(typeInFieldDataEditor(panel, typed));
    EXPECT_EQ(w().lblFldDat()->toPlainText(), typed);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
}

// A no-break space typed in the field-data editor (two words held together
// on the label) is the element's own character: OK stores it as typed, in a
// text's styled data and in a barcode's plain data alike, and the layout is
// saved with it.
TEST_F(InspectorSource, ANoBreakSpaceTypedInTheFieldDataEditorIsStored)
{
    const QString typed = QStringLiteral("\"Saw\u00a0horse\"");
    for (const char *kind : {"Text", "Barcode"}) {
        SCOPED_TRACE(kind);
        pressOnBlockOf(QStringLiteral("halvxitems"), QStringLiteral("\"a\"^\"b\""), QString(), QLatin1String(kind));
        sidebar::DataSidebarContainer *panel = dataPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(typeInFieldDataEditor(panel, typed));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        const QString data = testutil::editorDocument().item(line).section(QLatin1Char('|'), 5, 5).mid(5);
        EXPECT_EQ(rtf::plainText(data).toStdString(), typed.toStdString()) << data.toStdString();
        // And so in the saved file.
        rec.ui.answers = {ui::Answer::Yes};
        app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        const QString saved = QString::fromUtf8(testutil::readFile(templates + QStringLiteral("/Block")));
        const qsizetype at = saved.indexOf(QLatin1String("|Data=")) + 6;
        ASSERT_GE(at, 6) << saved.toStdString();
        EXPECT_EQ(rtf::plainText(saved.mid(at, saved.indexOf(QLatin1Char('|'), at) - at)).toStdString(), typed.toStdString())
            << saved.toStdString();
    }
}

// The data panel's "Show Editor" on a serial-number text opens the
// serial-number window on the element's own six values, whether the text
// holds them plainly or as styled text (a serial text made bold or given a
// size on the Format tab is stored so); OK without a change keeps them.
TEST_F(InspectorSource, TheSerialWindowShowsTheElementsSerialText)
{
    const struct {
        const char *how, *stored;
    } cases[] = {
        {"plain", "\u00a7HX-.57..9.1.6\u00a7"},
        {"styled", "{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0\\pard\\plain\\b\\fs28 \\u167HX-.57..9.1.6\\u167}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        pressOnBlockOf(QStringLiteral("halvxitems"), QString::fromUtf8(c.stored));
        sidebar::DataSidebarContainer *panel = dataPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->dataFrom()->text(), QStringLiteral("Serial Numbers"));
        QStringList shown;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *win = qobject_cast<serialData *>(top); win && win->isVisible() && shown.isEmpty()) {
                    for (int i = 0; i < 5; ++i)
                        shown << win->pref(i)->text();
                    shown << win->inc()->text();
                    QTest::mouseClick(win->okBtn(), Qt::LeftButton);
                }
        });
        reader.start(50);
        QTest::mouseClick(panel->showEditorBtn(), Qt::LeftButton);
        reader.stop();
        EXPECT_EQ(shown, (QStringList{"HX-", "57", "", "9", "1", "6"}));
        const int line = editorpage::pageEditor().selecteditem;
        ASSERT_GE(line, 0);
        const QString data = testutil::editorDocument().item(line).section(QLatin1Char('|'), 5, 5);
        EXPECT_EQ(data, QStringLiteral("Data=\u00a7HX-.57..9.1.6\u00a7"));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    }
}

// Each way out of edit mode leaves the inspector on the print-time fields:
// the element panels it showed belong to a selection that is gone, and a
// data text made there (its "Show Editor", then OK) would reach no element.
TEST_F(InspectorSource, LeavingEditModeShowsThePrintTimeFields)
{
    const struct {
        const char *how;
        std::function<void()> leave;
    } cases[] = {
        {"Control-S",
         [] {
             QAction *save = w().menuItem(QStringLiteral("saveitem"));
             ASSERT_NE(save, nullptr);
             ASSERT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
             save->trigger();
         }},
        {"the Preview tab",
         [] {
             GridDisplayListbox *tabs = w().editPrevTabs();
             ASSERT_NE(tabs, nullptr);
             const int columns = tabs->columnCount();
             const QRect cell = tabs->cellRect(GridDisplayListbox::cellRow(1, columns),
                                               GridDisplayListbox::cellColumn(1, columns));
             QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        pressOnBlockOf(QStringLiteral("halvxitems"), QStringLiteral("\"a\""));
        auto *shell = qobject_cast<sidebar::SidebarContainer *>(w().LabelEditorSidebar());
        ASSERT_NE(shell, nullptr);
        ASSERT_EQ(shell->page(), sidebar::SidebarContainer::ElementPage);
        rec.ui.answers = {ui::Answer::Yes};
        c.leave();
        ASSERT_FALSE(editorpage::pageEditor().editmode);
        EXPECT_EQ(shell->page(), sidebar::SidebarContainer::PrintTimePage);
        EXPECT_EQ(shell->customFldLst()->Cell(0, 0), QStringLiteral("Batch"));
    }
}

// A quoted literal keeps its characters: a display token in it ("Call {Fax}
// now") is shown as it is, and saved from the editor it is still that text,
// never the code the token stands for outside quotes.
TEST_F(InspectorSource, AQuotedLiteralKeepsItsCharacters)
{
    const struct {
        const char *stored, *shown, *saved; // saved: the data text as the file holds it
    } cases[] = {
        {"\"Call {Fax} now\"", "\"Call {Fax} now\"", "|Data=\"Call {Fax} now\"|"},
        {"\"{SerialNum}\"^%companyInfo9%", "\"{SerialNum}\"&{Fax}", "|Data=\"{SerialNum}\"^%companyInfo9%|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        pressOnBlockOf(QStringLiteral("halvxitems"), QString::fromUtf8(c.stored));
        EXPECT_EQ(w().lblFldDat()->toPlainText(), QString::fromUtf8(c.shown));
        rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
        app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        const QString saved = QString::fromUtf8(testutil::readFile(templates + QStringLiteral("/Block")));
        EXPECT_TRUE(saved.contains(QString::fromUtf8(c.saved))) << saved.toStdString();
        EXPECT_FALSE(saved.contains(QStringLiteral("Call %companyInfo9%"))) << saved.toStdString();
    }
}

// Outside quotes a display token is the code it stands for, wherever it
// stands: a layout whose data holds "Call {Fax} now" unquoted (the syntax
// check refuses it typed so) shows it as it is, and the save from the
// editor stores the fax number's code there, as the save's sweep turns
// every token it knows; the quoted literal above keeps the characters.
TEST_F(InspectorSource, AnUnquotedTokenIsSavedAsItsCode)
{
    pressOnBlockOf(QStringLiteral("halvxitems"), QStringLiteral("Call {Fax} now"));
    EXPECT_EQ(w().lblFldDat()->toPlainText(), QStringLiteral("Call {Fax} now"));
    // The element dragged aside, so that there is a change to save.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(115, 100));
    QTest::mouseMove(canvas, QPoint(130, 100));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(130, 100));
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
    const QString saved = QString::fromUtf8(testutil::readFile(templates + QStringLiteral("/Block")));
    EXPECT_FALSE(saved.contains(QStringLiteral("|X=10|"))) << saved.toStdString();
    // The text element's data is styled text: the words in its source.
    EXPECT_TRUE(saved.contains(QStringLiteral(" Call %companyInfo9% now}|"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("{Fax}"))) << saved.toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
}

} // namespace
