// The label editor page's older property panel (PagePanel3 and its pages,
// the pop-up choosers of popuphere with their shared menu ContextualMenu1,
// the size box Textpop, the line width field TextField5, the table chooser
// tablPop with its field list fieldLst). The panel lies left of the window
// and nothing brings it into view: the inspector beside the canvas edits
// the same fields. Its handlers still act on the selected element, so every
// write goes through the inspector's element writer (sidebar/elementwriter.h):
// a field is written only into the kinds it belongs to (a shape's "WW=" is a
// text's "Data="), a "|" or line break is refused, styles are kept as a set
// of words, and a data text is written in its stored form.
#include "pages/editor/propertypanel.h"
#include "pages/editor/editorpage.h"

#include "pages/editor/dataeditors.h"
#include "uicommon/drawutils.h"
#include "pages/editor/labelcanvas.h"
#include "barcodes/barcodes.h"
#include "db/csvrecordset.h"
#include "layout/datatext.h"
#include "layout/editing.h"
#include "layout/excelimport.h"
#include "layout/inspector.h"
#include "layout/odbcsource.h"
#include "layout/rtftextedit.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "personality/pickers.h"
#include "sidebar/barcodepanel.h"
#include "sidebar/datapanels.h"
#include "sidebar/elementwriter.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"

#include <QCursor>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace app {

namespace pl = parselabels;
using sidebar::BarcodeKind;
using sidebar::PictureKind;
using sidebar::RectangleKind;
using sidebar::ShapeKinds;
using sidebar::TextKind;
using sidebar::writeField;

namespace {

mainwin::main &win() { return mainwin::instance(); }

bool same(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void setText(QLabel *c, const QString &t)
{
    if (c)
        c->setText(t);
}
void setText(QLineEdit *c, const QString &t)
{
    if (c)
        c->setText(t);
}
void show(QWidget *c, bool on)
{
    if (c)
        c->setVisible(on);
}
QString textOf(const QLabel *c) { return c ? c->text() : QString(); }
QString textOf(const QLineEdit *c) { return c ? c->text() : QString(); }

// Return (13) or Enter (3), as the fields' key events give them.
bool commitKey(const QString &key) { return key == QLatin1String("\r") || key == QString(QChar(3)); }

// The window's own values of the panel: the table word last chosen in
// tablPop, and the size box's mode (0 text size, else line width). They
// start afresh with a new window.
struct PanelState {
    QPointer<QObject> window;
    QString selectedTable;
    int selex = 0;
    QString csvFile; // the file csvCount was counted for
};
PanelState &state()
{
    static PanelState s;
    if (s.window != &win()) {
        s = {};
        s.window = &win();
    }
    return s;
}

// ---- The styled data areas --------------------------------------------------------------

// The whole text, when nothing of it is selected, takes the change.
QTextCursor targetRange(QTextEdit *area)
{
    QTextCursor c = area->textCursor();
    if (!c.hasSelection()) {
        c.select(QTextCursor::Document);
        area->setTextCursor(c);
    }
    return c;
}

void mergeFormat(QTextEdit *area, const QTextCharFormat &f)
{
    QTextCursor c = targetRange(area);
    c.mergeCharFormat(f);
}

// The edited data area (lblFldDat2) back into the element's data and into
// the data-entry page's copy (lblFldDat): a text's styled text, a barcode's
// plain text, translated to its stored form as the inspector's "Data" is.
// The copy is made with inproperties set, so the copy's own change raises
// nothing.
void refreshData(pl::OpenLayout &layout)
{
    mainwin::main &w = win();
    QTextEdit *edited = w.lblFldDat2();
    if (!edited)
        return;
    const bool styled = sidebar::selectedKind(layout) == TextKind;
    const QString rtf = rtfedit::rtfOf(edited->document());
    sidebar::writeData(layout, styled ? rtf : uicommon::typedText(edited->document()), TextKind | BarcodeKind);
    if (QTextEdit *copy = w.lblFldDat()) {
        const QScopedValueRollback filling(layout.editor->inproperties, 1);
        rtfedit::setRtf(copy->document(), rtf);
    }
}

void repaint()
{
    mainwin::main &w = win();
    static_cast<QWidget &>(w).update();
    if (QWidget *canvas = w.canvas6())
        canvas->update();
}

// ---- The symbology tree (popuphere 0) ---------------------------------------------------

bool squareCaption(const QString &caption) { return same(caption, "Datamatrix") || same(caption, "QRCode"); }

// The stored name of a tree entry: the table's spellings of the two-
// dimensional codes, the canonical name of the rest ("GS1 13" -> "EAN 13").
QString storedSymbology(const QString &entry)
{
    if (same(entry, "Datamatrix"))
        return QStringLiteral("Datamatrix");
    if (same(entry, "QRCode"))
        return QStringLiteral("QRCode");
    return barcodes::canonicalName(entry);
}

} // namespace

void setDefaults(pl::OpenLayout &layout)
{
    mainwin::main &w = win();
    pl::ElementEdit &el = pl::elementEdit();
    // The type as the user picked it ("GS1 13" while the line says
    // "EAN 13"), aligned left, its text shown; a square code's size instead.
    // Only the human-readable field is written: the line keeps its own
    // alignment until the user sets one.
    const QString picked = textOf(w.rollovers(1));
    el.gspec = picked;
    el.galign = QStringLiteral("Left");
    el.ghum = QStringLiteral("1");
    if (squareCaption(picked)) {
        writeField(layout, 11, QStringLiteral("Humans=24X24"), BarcodeKind);
        el.ghum = QStringLiteral("24X24");
    } else {
        writeField(layout, 11, QStringLiteral("Humans=1"), BarcodeKind);
    }
}

void poprect(QPainter &g, int width, int height)
{
    Q_UNUSED(height);
    // A triangle, point down, 12 by 6 at 17 from the right edge and 7 from
    // the top; outline and fill the same grey, which the pen keeps after.
    const QColor grey(0x66, 0x66, 0x66);
    const QPointF triangle[] = {{width - 17.0, 7.0}, {width - 5.0, 7.0}, {width - 11.0, 13.0}};
    const QBrush brush = g.brush();
    g.setPen(grey);
    g.setBrush(grey);
    g.drawPolygon(triangle, 3);
    g.setBrush(brush);
    g.setPen(grey);
}

namespace {

void applySymbology(pl::OpenLayout &layout, const QString &entry)
{
    mainwin::main &w = win();
    show(w.heiFld1(), true);
    show(w.Label17(7), true);
    show(w.popuphere(2), true);
    show(w.Label18(7), false);
    setText(w.rollovers(1), entry);
    const QString stored = storedSymbology(entry);
    writeField(layout, 7, QStringLiteral("Type=") + stored, BarcodeKind);
    if (same(stored, "Datamatrix") || same(stored, "GS1 Datamatrix")) {
        show(w.Label17(7), false);
        show(w.heiFld1(), false);
    } else if (same(stored, "QRCode") || same(stored, "GS1 QRCode")) {
        for (QWidget *c : {static_cast<QWidget *>(w.Label18(7)), static_cast<QWidget *>(w.popuphere(2)),
                           static_cast<QWidget *>(w.Label17(7)), static_cast<QWidget *>(w.heiFld1())})
            show(c, false);
    } else if (same(stored, "ITF")) {
        // An ITF symbol is at least 15 mm high. Only its height is written:
        // its printed width stays as it was.
        if (pl::numberFromForm(textOf(w.heiFld())) < 15) {
            for (CustomheiFld *f : {w.heiFld(), w.heiFld1()})
                if (f)
                    f->setText(QStringLiteral("15"));
            sidebar::applyChange(layout, QStringLiteral("BarcodeHeight"), 15);
        }
    }
    // The element as it now reads, then the defaults of its new type over
    // it, which the sidebar shows.
    if (const int line = pl::selectedLine(*layout.editor, layout.doc); line >= 0)
        pl::selectitem(*layout.editor, layout.doc, line);
    // The writes above showed the line's own name; the defaults take the
    // name the user picked.
    setText(w.rollovers(1), entry);
    setDefaults(layout);
    loadproperties(1);
    if (QWidget *canvas = w.canvas6())
        canvas->update();
}

void symbologyTree(pl::OpenLayout &layout)
{
    QMenu root(QStringLiteral("Barcode"));
    for (const auto &[group, names] : sidebar::symbologyMenu()) {
        QMenu *sub = root.addMenu(group);
        for (const QString &n : names)
            uicommon::addMenuRow(sub, n);
    }
    QAction *chosen = uicommon::runPopupMenu(&root, QCursor::pos());
    if (chosen)
        applySymbology(layout, uicommon::menuRowText(chosen));
}

// ---- Filling the shared menu (popuphere's press) -----------------------------------------

QStringList scaleRows()
{
    QStringList rows{QStringLiteral("1 dot")};
    for (int i = 2; i <= 10; ++i)
        rows << QStringLiteral("%1 dots").arg(i);
    rows << QStringLiteral("-");
    for (int p : {10, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120, 150, 200})
        rows << QStringLiteral("%1%").arg(p);
    return rows;
}

// The print-time fields' names, as the inspector's list holds them.
QStringList printTimeNames(const label::Document &doc)
{
    QStringList names;
    for (const QStringList &row : doc.printFields.customFldLst)
        names << row.value(0);
    return names;
}

QString sourceRow(int kind)
{
    switch (kind) {
    case 2: return QStringLiteral("Database");
    case 1: return QStringLiteral("CSV File");
    case 3: return QStringLiteral("Excel Worksheet");
    case 4: return QStringLiteral("FileMaker");
    case 5: return QStringLiteral("ODBC");
    case 6: return QStringLiteral("Address Book");
    default: return {};
    }
}

const char *const kAddressFields[] = {"First Name",   "Middle Name", "Last Name", "Address",
                                      "Company Name", "Email Address", "Website", "Phone Number",
                                      "Birthday",     "Job Title",   "Notes"};

// The layout's CSV columns, counted once for each layout opened (the
// commands that open another layout set the count back to -1; a layout
// opened otherwise names another file).
int csvColumns(const label::Document &doc)
{
    int &count = win().csvCount;
    const QString file = doc.source.gdbstr;
    if (count == -1 || state().csvFile != file) {
        state().csvFile = file;
        if (QFileInfo(file).isFile()) {
            CSVRecordSet csv(file);
            count = csv.FieldCount();
        } else {
            count = 20;
        }
    }
    return count;
}

void fillFieldChooser(const label::Document &doc, popmenu *menu)
{
    mainwin::main &w = win();
    const QString caption = textOf(w.Label1(11));
    auto add = [menu](const QString &row) { menu->Addrow(row); };
    if (same(caption, "Print Time Entry Field") || same(caption, "On Screen Field")) {
        for (const QString &n : printTimeNames(doc))
            add(n);
    } else if (same(caption, "Database")) {
        add(init::data1title);
        if (!init::tagora) {
            add(init::data2title);
            add(init::data3title);
        }
    } else if (same(caption, "Field")) {
        importstuff::fillfieldnamepopup(menu, QStringLiteral("items"));
    } else if (same(caption, "CSV Column")) {
        const int columns = csvColumns(doc);
        for (int i = 1; i <= columns; ++i)
            add(pl::colNumToString(i));
    } else if (same(caption, "Worksheet Column")) {
        for (int i = 1; i <= qMin(excelimport::excelColCount(), 16384); ++i)
            add(pl::colNumToString(i));
    } else if (same(caption, "ODBC Field") || same(caption, "FileMaker Field")) {
        odbcfilemaker::gmcc() = odbcfilemaker::LoadODBCData();
        // A table without rows still names its fields.
        if (const auto &rs = odbcfilemaker::gmcc())
            for (int i = 1; i <= rs->FieldCount(); ++i)
                add(rs->FieldName(i));
    } else if (same(caption, "Address Book Field")) {
        for (const char *n : kAddressFields)
            add(QString::fromLatin1(n));
    }
}

void fillTableFieldChooser(popmenu *menu)
{
    mainwin::main &w = win();
    const QString table = textOf(w.rollovers(11));
    if (table.compare(init::data1title, Qt::CaseInsensitive) == 0) {
        const QStringList names = importstuff::fieldNamesFromPersonality(QStringLiteral("Item"));
        menu->DeleteAllRows();
        for (const QString &n : names)
            if (!n.isEmpty())
                menu->Addrow(n);
        QStringList fixed{QStringLiteral("Status")};
        for (int caption : {29, 30, 31, 32, 35})
            fixed << textOf(w.Fieldlabel(caption));
        fixed << QStringLiteral("Loaned To") << QStringLiteral("Due Back") << QStringLiteral("Booking Date")
              << QStringLiteral("Booking Time") << QStringLiteral("Updated Date") << QStringLiteral("Updated Time");
        for (const QString &r : fixed)
            menu->Addrow(r);
    } else if (table.compare(init::data2title, Qt::CaseInsensitive) == 0) {
        importstuff::fillfieldnamepopup(menu, QStringLiteral("users"));
    } else if (table.compare(init::data3title, Qt::CaseInsensitive) == 0) {
        importstuff::fillfieldnamepopup(menu, QStringLiteral("locations"));
    }
}

} // namespace

void popupMouseDown(pl::OpenLayout &layout, int index)
{
    const label::Document &doc = layout.doc;
    mainwin::main &w = win();
    popmenu *menu = w.ContextualMenu1();
    if (!menu)
        return;
    menu->DeleteAllRows();
    auto rows = [menu](const QStringList &list) {
        for (const QString &r : list)
            menu->Addrow(r);
    };
    switch (index) {
    case 0:
        w.meni = 1;
        symbologyTree(layout);
        return;
    case 1:
        w.meni = 2;
        rows(scaleRows());
        break;
    case 2:
        if (squareCaption(textOf(w.rollovers(1)))) {
            w.meni = 10;
            rows(barcodes::codeDataSizes);
        } else {
            w.meni = 6;
            rows({QStringLiteral("Show Text"), QStringLiteral("Hide Text")});
        }
        break;
    case 3: {
        w.meni = 3;
        QStringList fonts;
        for (const QString &f : QFontDatabase::families())
            if (!f.startsWith(QLatin1Char('@')) && !f.startsWith(QLatin1Char('.')))
                fonts << f;
        rows(fonts);
        break;
    }
    case 4:
        w.meni = 4;
        rows({"4", "5", "6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "24", "36", "72", "144"});
        break;
    case 5:
        w.meni = 5;
        rows({QStringLiteral("Plain"), QStringLiteral("Bold"), QStringLiteral("Italic")});
        break;
    case 6:
        w.meni = 0;
        if (same(textOf(w.Label11(0)), "Alignment"))
            rows({QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")});
        else
            rows({QStringLiteral("Aspect Fit"), QStringLiteral("Tile"), QStringLiteral("Tile Horizontally"),
                  QStringLiteral("Tile Vertically"), QStringLiteral("Stretch"), QStringLiteral("None")});
        break;
    case 8:
        w.meni = 7;
        rows({"1", "2", "3", "4", "5"});
        break;
    case 9:
        w.meni = 9;
        for (int i = 75; i <= 92; ++i)
            menu->Addrow(textOf(w.Fieldlabel(i)));
        break;
    case 10: {
        w.meni = 12;
        menu->Addrow(QStringLiteral("Text"));
        if (!doc.printFields.customFldLst.isEmpty())
            menu->Addrow(QStringLiteral("Print Time Entry Field"));
        const QString own = sourceRow(doc.source.label_type.value(0));
        if (!own.isEmpty())
            menu->Addrow(own);
        menu->Addrow(QStringLiteral("Serial Numbers"));
        menu->Addrow(QStringLiteral("Calculation"));
        break;
    }
    case 11:
        w.meni = 13;
        fillFieldChooser(doc, menu);
        break;
    case 12:
        w.meni = 14;
        fillTableFieldChooser(menu);
        break;
    default:
        // 13 and 14: an empty menu, the mode kept.
        break;
    }
    // The choice comes back through ContextualMenu1_Action.
    menu->open(&w);
}

namespace {

// ---- The choice (ContextualMenu1_Action) -----------------------------------------------------

const QString kPrintTime = QStringLiteral("Print Time Entry Field");

// Page, "Current Data" pair, chooser captions and the data preset of a source.
void sourcePage(int page, bool currentData)
{
    mainwin::main &w = win();
    if (kinds::PagePanel *panel = w.dataEntryPanel())
        panel->setValue(page);
    show(w.Label13(6), currentData);
    show(w.lblFldDat2(), currentData);
}

void preset(const QString &data)
{
    if (QTextEdit *area = win().lblFldDat())
        area->setPlainText(data);
}

void secondChooser(bool shown)
{
    mainwin::main &w = win();
    show(w.Label1(12), shown);
    show(w.popuphere(12), shown);
}

void chooseSource(const label::Document &doc, const QString &s)
{
    mainwin::main &w = win();
    setText(w.rollovers(10), s);
    if (same(s, "Text")) {
        sourcePage(0, true);
    } else if (same(s, "Print Time Entry Field") || same(s, "On Screen Field")) {
        sourcePage(1, false);
        setText(w.Label1(11), kPrintTime);
        // The first name among the list's first six rows.
        QString first;
        const QStringList names = printTimeNames(doc);
        for (int i = 0; i < 6 && i < names.size() && first.isEmpty(); ++i)
            first = names[i];
        setText(w.rollovers(11), first);
        preset(sidebar::dataToken(QStringLiteral("Print Time Fields"), first, {}, 0));
        secondChooser(false);
    } else if (same(s, "Database")) {
        sourcePage(1, false);
        const QStringList captions = importstuff::getFieldNames(QStringLiteral("items"));
        if (init::tagora) {
            setText(w.Label1(11), QStringLiteral("Field"));
            setText(w.rollovers(11), captions.value(0));
            secondChooser(false);
        } else {
            setText(w.Label1(11), QStringLiteral("Database"));
            setText(w.rollovers(11), init::data1title);
            secondChooser(true);
            setText(w.Label1(12), QStringLiteral("Field"));
            setText(w.rollovers(12), captions.value(0));
        }
        preset(QStringLiteral("[itemfield0]"));
    } else if (same(s, "CSV File")) {
        sourcePage(1, false);
        setText(w.Label1(11), QStringLiteral("CSV Column"));
        setText(w.rollovers(11), QStringLiteral("A"));
        preset(sidebar::dataToken(QStringLiteral("CSV File"), {}, {}, 0));
        secondChooser(false);
    } else if (same(s, "Serial Numbers") || same(s, "Calculation")) {
        const bool calculation = same(s, "Calculation");
        sourcePage(2, calculation);
        // The page's editor button takes its caption; the editor opens
        // on an element only, and not over the picture choices.
        dataEditorChoice(calculation ? QStringLiteral("Calculation") : QStringLiteral("Serial Numbers"));
    } else if (same(s, "ODBC") || same(s, "FileMaker")) {
        sourcePage(1, false);
        setText(w.Label1(11), (same(s, "ODBC") ? QStringLiteral("ODBC") : QStringLiteral("FileMaker")) +
                                  QStringLiteral(" Field"));
        odbcfilemaker::gmcc() = odbcfilemaker::LoadODBCData();
        QString first;
        if (const auto &rs = odbcfilemaker::gmcc())
            if (auto f = rs->IdxField(1))
                first = f->Name();
        setText(w.rollovers(11), first);
        preset(sidebar::dataToken(QStringLiteral("ODBC"), first, {}, 0));
        secondChooser(false);
    } else if (same(s, "Excel Worksheet")) {
        sourcePage(1, false);
        setText(w.Label1(11), QStringLiteral("Worksheet Column"));
        setText(w.rollovers(11), QStringLiteral("A"));
        preset(sidebar::dataToken(QStringLiteral("Excel File"), QStringLiteral("A"), {}, 0));
        secondChooser(false);
    } else if (same(s, "Address Book")) {
        sourcePage(1, false);
        setText(w.Label1(11), QStringLiteral("Address Book Field"));
        setText(w.rollovers(11), QStringLiteral("First Name"));
        preset(sidebar::dataToken(QStringLiteral("Address Book"), QStringLiteral("First Name"), {}, 0));
        secondChooser(false);
    }
}

void chooseField(popmenu *menu, const QString &s)
{
    mainwin::main &w = win();
    setText(w.rollovers(11), s);
    const QString caption = textOf(w.Label1(11));
    if (same(caption, "Print Time Entry Field") || same(caption, "On Screen Field"))
        preset(sidebar::dataToken(QStringLiteral("Print Time Fields"), s, {}, 0));
    else if (same(caption, "Field"))
        preset(QStringLiteral("[itemfield") + getrowtag(menu, s) + QLatin1Char(']'));
    else if (same(caption, "CSV Column"))
        preset(sidebar::dataToken(QStringLiteral("CSV File"), {}, {}, menu->listIndex));
    else if (same(caption, "Worksheet Column"))
        preset(sidebar::dataToken(QStringLiteral("Excel File"), s, {}, 0));
    else if (same(caption, "FileMaker Field") || same(caption, "ODBC Field"))
        preset(sidebar::dataToken(QStringLiteral("ODBC"), s, {}, 0));
    else if (same(caption, "Address Book Field"))
        preset(sidebar::dataToken(QStringLiteral("Address Book"), s, {}, 0));
}

void alignmentChoice(pl::OpenLayout &layout, const QString &text)
{
    mainwin::main &w = win();
    static const char *const words[] = {"Left", "Centre", "Right"};
    int which = -1;
    for (int i = 0; i < 3; ++i)
        if (same(text, words[i]))
            which = i;
    if (!same(textOf(w.Label11(0)), "Alignment")) {
        // A picture's scaling: its field of its own.
        static const char *const modes[] = {"Aspect Fit", "Tile", "Tile Horizontally", "Tile Vertically", "Stretch",
                                            "None"};
        for (int i = 0; i < 6; ++i)
            if (same(text, modes[i]))
                sidebar::applyChange(layout, QStringLiteral("ScalingMode"), i);
        return;
    }
    if (sidebar::selectedKind(layout) == BarcodeKind) {
        if (which >= 0)
            writeField(layout, 9, QStringLiteral("Align=") + QLatin1String(words[which]), BarcodeKind);
    } else if (QTextEdit *area = w.lblFldDat2(); area && which >= 0) {
        QTextCursor c = targetRange(area);
        QTextBlockFormat block;
        block.setAlignment(which == 0 ? Qt::AlignLeft : which == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        c.mergeBlockFormat(block);
        writeField(layout, 10, QStringLiteral("Align=") + QLatin1String(words[which]), TextKind);
    }
    refreshData(layout);
}

// The style check boxes' set: Bold, Italic and Underline as ticked.
QString boxStyle()
{
    mainwin::main &w = win();
    QString style = QStringLiteral("Style=");
    const std::pair<kinds::CheckBox *, const char *> boxes[] = {
        {w.CheckBox1(), "Bold"}, {w.CheckBox12(), "Italic"}, {w.CheckBox13(), "Underline"}};
    for (const auto &[box, word] : boxes)
        style = sidebar::styleWith(style, QLatin1String(word), box && box->isChecked());
    return style;
}

} // namespace

void contextualMenu1Action(pl::OpenLayout &layout, const QString &text)
{
    mainwin::main &w = win();
    popmenu *menu = w.ContextualMenu1();
    const int mode = w.meni;
    if (mode != 7 && mode != 10 && mode != 12 && mode != 13 && mode != 14)
        setText(w.rollovers(mode), text);
    switch (mode) {
    case 0:
        alignmentChoice(layout, text);
        break;
    case 2:
        writeField(layout, 4, QStringLiteral("W=") + text, BarcodeKind);
        if (w.PagePanel4() && w.PagePanel4()->value() == 1 && w.leftFld())
            w.leftFld()->setFocus();
        break;
    case 3: {
        // A font and a size are a text's: another kind's line stays as it is.
        if (sidebar::selectedKind(layout) != TextKind)
            break;
        const QScopedValueRollback filling(layout.editor->inproperties, 1);
        if (QTextEdit *area = w.lblFldDat2()) {
            QTextCharFormat f;
            f.setFontFamilies({text});
            mergeFormat(area, f);
        }
        writeField(layout, 7, QStringLiteral("Font=") + text, TextKind);
        refreshData(layout);
        break;
    }
    case 4: {
        setText(w.TextField6(), text);
        if (sidebar::selectedKind(layout) != TextKind)
            break;
        const QScopedValueRollback filling(layout.editor->inproperties, 1);
        if (QTextEdit *area = w.lblFldDat2()) {
            QTextCharFormat f;
            const double size = text.toDouble();
            if (size > 0)
                f.setFontPointSize(size);
            mergeFormat(area, f);
        }
        writeField(layout, 8, QStringLiteral("Size=") + text, TextKind);
        refreshData(layout);
        break;
    }
    case 5:
        writeField(layout, 9, boxStyle(), TextKind);
        break;
    case 6:
        if (same(text, "Show Text"))
            writeField(layout, 11, QStringLiteral("Humans=1"), BarcodeKind);
        else if (same(text, "Hide Text"))
            writeField(layout, 11, QStringLiteral("Humans=0"), BarcodeKind);
        break;
    case 7: {
        static const QStringList widths{"1", "2", "3", "4", "5"};
        if (widths.contains(text))
            setText(w.TextField5(), text);
        const QString width = textOf(w.TextField5());
        setText(w.rollovers(8), width);
        setText(w.TextField2(), width);
        writeField(layout, 6, QStringLiteral("WW=") + width, ShapeKinds);
        break;
    }
    case 10:
        writeField(layout, 11, QStringLiteral("Humans=") + text, BarcodeKind);
        setText(w.rollovers(6), text);
        break;
    case 12:
        chooseSource(layout.doc, text);
        // Serial numbers and calculations with nothing selected end here.
        if ((same(text, "Serial Numbers") || same(text, "Calculation")) && layout.editor->cfield == -1)
            return;
        break;
    case 13:
        if (menu)
            chooseField(menu, text);
        break;
    case 14:
        setText(w.rollovers(12), text);
        preset(sidebar::dataToken(QStringLiteral("Database Field"), textOf(w.rollovers(11)), text, 0));
        break;
    default:
        break;
    }
    repaint();
}

// ---- The table chooser and its field list ---------------------------------------------------

void tablPopOpen()
{
    kinds::PopupMenu *tables = win().tablPop();
    if (!tables)
        return;
    tables->DeleteAllRows();
    for (const QString &t : {init::data1title, init::data2title, init::data3title, QStringLiteral("On Screen Fields")})
        tables->AddRow(t);
    tables->setListIndex(0);
}

void tablPopChange(pl::OpenLayout &layout)
{
    mainwin::main &w = win();
    kinds::PopupMenu *tables = w.tablPop();
    kinds::Listbox *list = w.fieldLst();
    if (!tables || !list || tables->listIndex() < 0)
        return;
    const QString entry = tables->Text();
    auto is = [&entry](const QString &t) { return entry.compare(t, Qt::CaseInsensitive) == 0; };
    QString &table = state().selectedTable;
    if (is(init::data1title) || is(init::data2title) || is(init::data3title)) {
        table = is(init::data1title)   ? QStringLiteral("items")
                : is(init::data2title) ? QStringLiteral("users")
                                       : QStringLiteral("locations");
        importstuff::fillfieldnamelist(list, table);
    } else if (is(QStringLiteral("On Screen Fields"))) {
        list->DeleteAllRows();
        // The list is read again at every turn, as it may change meanwhile.
        const label::Document &doc = layout.doc;
        for (int i = 0; i < doc.printFields.customFldLst.size(); ++i)
            list->AddRow(QStringList{QString(), doc.printFields.customFldLst[i].value(0)});
    }
}

QString selectedTable() { return state().selectedTable; }

// ---- The size box and the line width field ----------------------------------------------------

void pointsizeMouseUp()
{
    mainwin::main &w = win();
    state().selex = 0;
    Canvas *box = w.Textpop();
    kinds::TextField *size = w.pointsize();
    if (!box || !size)
        return;
    const int top = size->mapTo(w.content(), QPoint(0, 0)).y() - box->height() - 10;
    box->move(box->parentWidget()->mapFrom(w.content(), QPoint(11, top)));
    setText(w.TextField6(), size->text());
    box->setVisible(true);
    if (w.TextField6())
        w.TextField6()->setFocus();
}

void sizeBoxCommit(pl::OpenLayout &layout)
{
    mainwin::main &w = win();
    const QString v = textOf(w.TextField6());
    if (state().selex == 0) {
        setText(w.pointsize(), v);
        setText(w.TextField6(), v);
        setText(w.rollovers(4), v);
        writeField(layout, 8, QStringLiteral("Size=") + v, TextKind);
    } else {
        setText(w.TextField5(), v);
        setText(w.rollovers(8), v);
        setText(w.TextField2(), v);
        writeField(layout, 6, QStringLiteral("WW=") + v, ShapeKinds);
    }
    show(w.Textpop(), false);
}

namespace {

void paintSizeBox(QPainter *g)
{
    Canvas *box = win().Textpop();
    if (!g || !box)
        return;
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, box->width(), box->height()), 5, 5);
    g->fillPath(frame, Qt::white);
    g->setPen(Qt::black);
    frame.clear();
    frame.addRoundedRect(QRectF(0.5, 0.5, box->width() - 1, box->height() - 1), 5, 5);
    g->drawPath(frame);
}

// ---- The property fields (PagePanel3's pages) -------------------------------------------------

double numberOfField(const QLineEdit *f) { return pl::numberFromForm(textOf(f)); }

void styleSegments(pl::OpenLayout &layout, kinds::SegmentedControl *segments, QTextEdit *area, bool storeWord)
{
    if (!segments || !area)
        return;
    QTextCursor c = targetRange(area);
    QTextCharFormat f;
    f.setFontWeight(segments->segmentSelected(0) ? QFont::Bold : QFont::Normal);
    f.setFontItalic(segments->segmentSelected(1));
    f.setFontUnderline(segments->segmentSelected(2));
    c.mergeCharFormat(f);
    if (!storeWord)
        return;
    // The element keeps every style its segments show.
    QString style = QStringLiteral("Style=");
    static const char *const words[] = {"Bold", "Italic", "Underline"};
    for (int i = 0; i < 3; ++i)
        style = sidebar::styleWith(style, QLatin1String(words[i]), segments->segmentSelected(i));
    writeField(layout, 9, style, TextKind);
}

void textSize(QTextEdit *area, const QString &text)
{
    if (!area)
        return;
    QTextCharFormat f;
    const double size = pl::numberFromForm(text);
    if (size > 0)
        f.setFontPointSize(size);
    mergeFormat(area, f);
}

void pictureSource(pl::OpenLayout &layout, const QString &data)
{
    mainwin::main &w = win();
    if (QTextEdit *area = w.lblFldDat())
        area->setPlainText(data);
    writeField(layout, 6, QStringLiteral("Data=") + data, PictureKind);
}

// "Any Image": a picture file no wider than 2,000 pixels, by its absolute path.
void anyImage(pl::OpenLayout &layout)
{
    mainwin::main &w = win();
    const QString path = sidebar::imagefilechooser()->choosePicture(&w);
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid())
        return; // no picture: nothing said, nothing stored
    if (size.width() > 2000) {
        ui::msgbox(QStringLiteral("This picture is too big for the label please resize"));
        return;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute.contains(QLatin1Char('|')) || absolute.contains(QLatin1Char('\n')) ||
        absolute.contains(QLatin1Char('\r'))) {
        writeField(layout, 6, QStringLiteral("Data=") + absolute, PictureKind); // refused and named
        return;
    }
    pictureSource(layout, absolute);
}

void paintFormatTab(GridDisplayListbox *tabs, QPainter *g, int index)
{
    if (!tabs || !g)
        return;
    const int W = tabs->CellWidth, H = tabs->CellHeight;
    const bool selected = index == tabs->selectedCell();
    MainMod::FillGradient(*g, QSize(W, H), selected ? QColor(55, 167, 250) : QColor(253, 253, 254),
                          selected ? QColor(44, 147, 248) : QColor(245, 246, 245), 0, 0, 0, 0, 0);
    QColor line(0, 0, 0);
    line.setAlphaF(0.15);
    g->setPen(line);
    g->drawLine(0, H - 1, W, H - 1);
    if (selected) {
        if (index == 0)
            g->drawLine(W - 1, 0, W - 1, H - 2);
        else
            g->drawLine(0, 0, 0, H - 2);
    }
    static const char *const captions[] = {"Format", "Data Source", "Arrange"};
    if (index < 0 || index > 2)
        return;
    QFont f = g->font();
    f.setPointSize(12);
    g->setFont(f);
    g->setPen(selected ? QColor(Qt::white) : QColor(119, 123, 127));
    const QString caption = QString::fromLatin1(captions[index]);
    const QFontMetrics fm(f);
    const int wrapped = fm.boundingRect(QRect(0, 0, W, 0), Qt::TextWordWrap, caption).height();
    g->drawText(int((W - fm.horizontalAdvance(caption)) / 2.0), int((H - wrapped) / 2.0) + fm.ascent(), caption);
}

// A chooser: a light rounded button with a grey frame and, near its right
// edge, the triangle that says it opens a menu.
void paintChooser(QWidget *chooser, QPainter *g)
{
    if (!chooser || !g)
        return;
    const int W = chooser->width(), H = chooser->height();
    g->save();
    g->setRenderHint(QPainter::Antialiasing);
    MainMod::FillGradient(*g, QSize(W, H), QColor(0xFE, 0xFF, 0xFE), QColor(0xEE, 0xEE, 0xEE), 5, 0, 0, 0, 0);
    g->setPen(QColor(0x7D, 0x7D, 0x7D));
    g->setBrush(Qt::NoBrush);
    g->drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 2.5, 2.5);
    g->restore();
    poprect(*g, W, H);
}

} // namespace

void connectPropertyPanel(editorpage::Page &page)
{
    pl::OpenLayout &layout = page.layout;
    auto pressed = [&page](ButtonBox *b, auto run) {
        if (b)
            QObject::connect(b, &ButtonBox::Action, &page, run);
    };
    // A key the handler takes goes no further; the others go on to the field.
    auto keys = [&page](kinds::TextField *field, auto handle) {
        if (field)
            QObject::connect(field, &kinds::TextField::KeyDown, &page, [handle](const QString &key, bool *handled) {
                const bool taken = handle(key);
                if (handled)
                    *handled = taken;
            });
    };

    for (auto it = page.popuphere.cbegin(); it != page.popuphere.cend(); ++it) {
        Canvas *chooser = it.value();
        QObject::connect(chooser, &Canvas::Paint, &page, [chooser](QPainter *g) { paintChooser(chooser, g); });
        QObject::connect(chooser, &Canvas::MouseDown, &page, [&layout, index = it.key()](int, int, bool *accept) {
            if (accept)
                *accept = true;
            popupMouseDown(layout, index);
        });
    }
    for (kinds::Label *label : page.rollovers)
        QObject::connect(label, &kinds::Label::MouseDown, &page, [](int, int, bool *accept) {
            if (accept)
                *accept = false;
        });
    if (page.ContextualMenu1)
        QObject::connect(page.ContextualMenu1, &popmenu::Action, &page,
                         [&layout](const QString &row) { contextualMenu1Action(layout, row); });
    // The second placement menu is the first one's twin; nothing opens it.
    if (page.ContextualMenu21)
        QObject::connect(page.ContextualMenu21, &popmenu::Action, &page,
                         [&layout](const QString &row) { sectionMenuAction(layout, row); });
    if (page.tablPop)
        QObject::connect(page.tablPop, &kinds::PopupMenu::Change, &page, [&layout] { tablPopChange(layout); });

    // The size box and the line width field.
    if (kinds::TextField *size = page.pointsize) {
        QObject::connect(size, &kinds::TextField::MouseDown, &page, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
        QObject::connect(size, &kinds::TextField::MouseUp, &page, [](int, int) { pointsizeMouseUp(); });
    }
    if (page.Textpop)
        QObject::connect(page.Textpop, &Canvas::Paint, &page, [](QPainter *g) { paintSizeBox(g); });
    for (ButtonBox *ok : {page.BevelButton211, page.BevelButton21})
        pressed(ok, [&layout] { sizeBoxCommit(layout); });
    keys(page.TextField5, [&layout](const QString &key) {
        // Return only: Enter is the field's own.
        const bool taken = key == QLatin1String("\r");
        if (taken)
            writeField(layout, 6, QStringLiteral("WW=") + textOf(win().TextField5()), ShapeKinds);
        return taken;
    });

    // Place and size.
    const std::pair<kinds::TextField *, const char *> places[] = {
        {page.leftFld, "Left"}, {page.topFld, "Top"}, {page.widFld, "Width"}};
    for (const auto &[field, change] : places)
        keys(field, [&layout, field = field, change = QString::fromLatin1(change)](const QString &key) {
            if (commitKey(key))
                sidebar::applyChange(layout, change, numberOfField(field));
            return false;
        });
    if (CustomheiFld *f = page.heiFld)
        QObject::connect(f, &QLineEdit::textChanged, &page, [&layout, f] {
            if (f->text().isEmpty() || f->settingText)
                return;
            sidebar::applyChange(layout, QStringLiteral("Height"), numberOfField(f));
            if (win().heiFld1())
                win().heiFld1()->setText(f->text());
        });
    // A barcode's height: "H=" alone, so its printed width stays as it was.
    if (CustomheiFld *f = page.heiFld1)
        QObject::connect(f, &QLineEdit::textChanged, &page, [&layout, f] {
            if (f->text().isEmpty() || f->settingText)
                return;
            if (win().heiFld())
                win().heiFld()->setText(f->text());
            sidebar::applyChange(layout, QStringLiteral("BarcodeHeight"), numberOfField(f));
        });

    // The print-mode text page.
    keys(page.TextField7, [&layout](const QString &key) {
        if (!commitKey(key))
            return false;
        mainwin::main &m = win();
        textSize(m.lblFldDat1(), textOf(m.TextField7()));
        writeField(layout, 8, QStringLiteral("Size=") + textOf(m.TextField7()), TextKind);
        return true;
    });
    if (page.SegmentedControl2)
        QObject::connect(page.SegmentedControl2, &kinds::SegmentedControl::Action, &page, [&layout](int) {
            if (layout.editor->inproperties)
                return;
            styleSegments(layout, win().SegmentedControl2(), win().lblFldDat1(), true);
        });

    // The edit-mode text page: sizes and styles live in the styled data.
    keys(page.TextField6, [&layout](const QString &key) {
        if (!commitKey(key))
            return false;
        mainwin::main &m = win();
        const QScopedValueRollback filling(layout.editor->inproperties, 1);
        textSize(m.lblFldDat2(), textOf(m.TextField6()));
        writeField(layout, 8, QStringLiteral("Size=") + textOf(m.TextField6()), TextKind);
        refreshData(layout);
        return true;
    });
    if (page.SegmentedControl1)
        QObject::connect(page.SegmentedControl1, &kinds::SegmentedControl::Action, &page, [&layout](int) {
            if (layout.editor->inproperties)
                return;
            const QScopedValueRollback filling(layout.editor->inproperties, 1);
            styleSegments(layout, win().SegmentedControl1(), win().lblFldDat2(), false);
            refreshData(layout);
            if (QWidget *canvas = win().canvas6())
                canvas->update();
        });

    // Shapes.
    keys(page.TextField2, [&layout](const QString &key) {
        if (!commitKey(key))
            return false;
        mainwin::main &m = win();
        const QString t = textOf(m.TextField2());
        setText(m.TextField5(), t);
        setText(m.rollovers(8), t);
        writeField(layout, 6, QStringLiteral("WW=") + t, ShapeKinds);
        show(m.Textpop(), false);
        return true;
    });
    keys(page.cornerRadFld, [&layout](const QString &key) {
        if (!commitKey(key))
            return false;
        writeField(layout, 8, QStringLiteral("Radius=") + textOf(win().cornerRadFld()), RectangleKind);
        return true;
    });

    // The picture's source.
    pressed(page.BevelButton4, [&layout] { anyImage(layout); });
    pressed(page.BevelButton3, [&layout] { pictureSource(layout, QStringLiteral("%CompanyInfo20%")); });
    pressed(page.BevelButton2, [&layout] { pictureSource(layout, QString()); });

    // The format tabs choose the format panel's page.
    if (GridDisplayListbox *tabs = page.formatTabs) {
        QObject::connect(tabs, &GridDisplayListbox::Open, &page, [tabs] { tabs->setItemCount(3); });
        QObject::connect(tabs, &GridDisplayListbox::SelectionChanged, &page, [](int index) {
            if (kinds::PagePanel *panel = win().formatPanel())
                panel->setValue(index);
        });
        QObject::connect(tabs, &GridDisplayListbox::CellPaint, &page,
                         [tabs](QPainter *g, int index) { paintFormatTab(tabs, g, index); });
    }

    // Controls that opened before their handlers were in place. The table
    // chooser raises no open of its own: it is filled here, as the page is
    // made, just before the window opens its controls.
    if (GridDisplayListbox *tabs = page.formatTabs; tabs && tabs->itemCount() == 0)
        tabs->setItemCount(3);
    if (kinds::PopupMenu *tables = page.tablPop; tables && tables->ListCount() == 0)
        tablPopOpen();
}

} // namespace app
