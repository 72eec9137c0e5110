// The field-data editor (see fielddataeditor.h).
#include "sidebar/fielddataeditor.h"
#include "sidebar/elementwriter.h"

#include "sidebar/datapanels.h"
#include "sidebar/editorhost.h"

#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "layout/datafronts.h"
#include "layout/datatext.h"
#include "layout/datatrans.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/odbcsource.h"
#include "layout/rtf.h"
#include "layout/rtftextedit.h"
#include "personality/pickers.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextDocument>

namespace pl = parselabels;

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

namespace {

// Empties itself when the window is deleted, so the tests on it below never see a dangling
// pointer. A closed window can outlive its closing for a moment, which is why isClosed() is asked
// as well.
QPointer<fieldDataEdit> g_shared;

// One list line: row is the name shown in the field list, token the text put into the data when
// that line is double-clicked.
struct Token {
    const char *row;
    const char *token;
};

// Rows appear in the list in this order. The row name is also the lookup key in tokenOf, so a name
// may occur once in a table; a second row of that name would never be reached.
const Token kOrganisation[] = {
    {"Organisation Name", "{OrganisationName}"}, {"Building", "{Building}"},
    {"Department", "{Department}"},             {"Road", "{Road}"},
    {"Town/City", "{Town/City}"},               {"County/State", "{County/State}"},
    {"Postal Code", "{PostalCode}"},             {"Country", "{Country}"},
    {"Telephone", "{Telephone}"},               {"Fax", "{Fax}"},
    {"Sales Tax Number", "{SalesTaxNo}"},        {"Email Address", "{EmailAddress}"},
    {"Website Address", "{WebAddress}"},
};
const Token kExtras[] = {
    {"Organisation Reg Number", "{OrganisationRegNo}"}, {"Organisation Tax Number", "{OrganisationTaxNo}"},
    {"User Field 1", "{UsrFld1}"},                      {"User Field 2", "{UsrFld2}"},
    {"User Field 3", "{UsrFld3}"},                      {"Bank Details", "{BankDetails}"},
    {"Terms And Conditions", "{TermsAndConditions}"},
};
// The Mid String token goes in as it stands, with the words Data, start and length left in the
// text for the user to replace.
const Token kFunctions[] = {
    {"Expiry Date", "{Expiry Date}"},
    {"Label ID", "{Label ID}"},
    {"Today's Date", "{Today's Date}"},
    {"Today's Date (Numeric)", "{Today's Date (Numeric)}"},
    {"Time Now", "{Time Now}"},
    {"Mid String", "{Mid(Data,start,length)}"},
};

// These names are both what the source menu shows and what rowsFor and tokenFor compare against. A
// new entry needs a branch in each of the two: without one rowsFor gives no rows, and tokenFor
// falls through to the "[entry.row]" form.
const QString kOrganisationEntry = QStringLiteral("Organisation");
const QString kExtrasEntry = QStringLiteral("Organisation Extras");
const QString kFunctionsEntry = QStringLiteral("Other Functions");
const QString kOnScreenEntry = QStringLiteral("On Screen Fields");
const QString kCsvEntry = QStringLiteral("CSV Items");
const QString kExcelEntry = QStringLiteral("Excel Items");
const QString kOdbcEntry = QStringLiteral("ODBC Items");
const QString kFileMakerEntry = QStringLiteral("Filemaker Items");

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// N is deduced from the array, so rows can be added to a table without a count to keep in step.
template <std::size_t N> QStringList rowsOf(const Token (&table)[N])
{
    QStringList rows;
    for (const Token &t : table)
        rows << QString::fromUtf8(t.row);
    return rows;
}

// The first row of that name wins, ignoring letter case. An unknown name gives an empty text,
// which fieldLst_DoubleClick takes as nothing to insert.
template <std::size_t N> QString tokenOf(const Token (&table)[N], const QString &row)
{
    for (const Token &t : table)
        if (same(QString::fromUtf8(t.row), row))
            return QString::fromUtf8(t.token);
    return {};
}

// The layout's print-time names, rows 0 to 5 that have one.
QStringList printTimeNames(const label::Document &doc)
{
    QStringList names;
    const QList<QStringList> &rows = doc.printFields.customFldLst;
    // value(0) yields an empty text for a row without columns, so such a row is skipped like an
    // unnamed one instead of being read out of range.
    for (int r = 0; r < rows.size() && r < 6; ++r)
        if (!rows[r].value(0).isEmpty())
            names << rows[r].value(0);
    return names;
}

// The look shared by the window's buttons. The caption is read as UTF-8 because one of them is the
// pilcrow sign; the record is returned so that a caller can chain hidden() or disabled() on it.
ControlRecord buttonRecord(const char *name, const char *caption, int x, int y, int w, int h)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("Caption"), QString::fromUtf8(caption))
        .set(QStringLiteral("borderWidth"), 1)
        .set(QStringLiteral("cornerWidth"), 5)
        .set(QStringLiteral("cornerHeight"), 5)
        .set(QStringLiteral("textAlign"), 1)
        .set(QStringLiteral("showsMouseOver"), true)
        .set(QStringLiteral("showsMouseDown"), true)
        .set(QStringLiteral("UseDefaultColors"), true)
        .set(QStringLiteral("UseDefaultFont"), true)
        .set(QStringLiteral("AcceptFocus"), false);
}

// white picks the text colour and the line mode together: the white title on the blue band stays
// on one line, while the black notes are multi-line.
ControlRecord note(const char *name, const QString &text, int x, int y, int w, int h, int size, bool white)
{
    ControlRecord r = control(QStringLiteral("Label"), QString::fromLatin1(name))
                          .at(x, y, w, h)
                          .set(QStringLiteral("Text"), text)
                          .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
                          .set(QStringLiteral("TextSize"), size)
                          .set(QStringLiteral("Bold"), true)
                          .set(QStringLiteral("Multiline"), !white)
                          .set(QStringLiteral("TextColor"), white ? QColor(Qt::white) : QColor(Qt::black));
    return r;
}

// The field list's stripes, carried on below its last row: the list's
// viewport is painted striped before the rows are drawn over it.
class StripedBelow : public QObject {
public:
    // The list is the parent, so the filter is deleted along with it and m_list stays valid for
    // the filter's whole life.
    StripedBelow(kinds::Listbox *list) : QObject(list), m_list(list)
    {
        // With the automatic fill on, the viewport would be filled with its own background colour
        // as part of painting; the stripes are the background here.
        list->viewport()->setAutoFillBackground(false);
        list->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o == m_list->viewport()) {
            // This painter must be gone before the list paints its rows, since a widget takes one
            // active painter at a time. The block ends its life ahead of the return below.
            QPainter g(m_list->viewport());
            // The fallback of 25 also keeps h above zero; a height of 0 would leave y unchanged
            // and the loop below would never end.
            const int h = m_list->defaultRowHeight() > 0 ? m_list->defaultRowHeight() : 25;
            // With three rows of 25 and no scrolling, the last row sits at 50, so the stripes
            // start at 75 and count on from row 3. An empty list is striped from the top, from row
            // 0.
            const int top = m_list->rowCount() > 0 ? m_list->rowViewportPosition(m_list->rowCount() - 1) + h : 0;
            const int first = m_list->rowCount();
            for (int y = top, row = first; y < m_list->viewport()->height(); y += h, ++row) {
                g.save();
                g.translate(0, y);
                // Painted as column 1, the one visible column, so the stripe gets the same left
                // edge line as the real rows above it.
                fieldDataEditPaint(&g, m_list->viewport()->width(), h, row, 1);
                g.restore();
            }
        }
        // False lets the paint event go on to the list, which then draws its rows over the
        // stripes.
        return false;
    }
    // Draws one cell with its top left corner at the origin. It is shared by the real rows and the
    // stripes below them, so a change of colour here keeps both alike.
    static void fieldDataEditPaint(QPainter *g, int w, int h, int row, int column)
    {
        // The colour depends on the row number alone, so numbering the stripes on from the last
        // row keeps the alternation unbroken.
        g->fillRect(QRect(0, 0, w, h), row % 2 == 0 ? QColor(241, 244, 247) : QColor(250, 250, 250));
        g->setPen(QColor(232, 234, 237));
        g->drawLine(0, 1, w, 1);
        g->setPen(QColor(254, 254, 254));
        g->drawLine(0, 2, w, 2);
        if (column == 0) {
            g->setOpacity(uicommon::opacityFor(92));
            g->setPen(Qt::black);
            g->drawLine(w - 1, 0, w - 1, h);
        } else {
            g->setOpacity(uicommon::opacityFor(30));
            g->setPen(Qt::white);
            g->drawLine(1, 0, 1, h);
        }
        // Opacity and pen are put back because the painter belongs to the caller, which may go on
        // drawing with it.
        g->setOpacity(1.0);
        g->setPen(Qt::black);
    }

private:
    kinds::Listbox *m_list;
};

} // namespace

namespace fielddata {

int csvColumnCount(const QString &path)
{
    CSVRecordSet rs(path, CSVRecordSet::Counting::FirstOnly);
    return rs.FieldCount();
}

} // namespace fielddata

// The host is held as a pointer, not a reference, because instance() points it at another page
// when the shared window is asked for again.
fieldDataEdit::fieldDataEdit(pl::OpenLayout &layout, QWidget *parent, sidebar::LabelEditorHost &host)
    : Tabled(QStringLiteral("fieldDataEdit"), QSize(520, 576), parent), m_editor(layout), m_host(&host)
{
    fixTitled(QStringLiteral("Field Edit Data"));
    drawOutline = true;
    const QString quote(QLatin1Char('"'));
    const QString lines1 = QStringLiteral("Calculated fields: Choose from lists above. \r"
                                          "If you just want some text please type below.\r"
                                          "Typed text (not field names) must be inside ") +
                           quote + QStringLiteral("s i.e. ") + quote + QStringLiteral("1234") + quote;
    const QString lines2 = QStringLiteral("On Screen and Database fields: Choose available fields below.\r"
                                          "Type text in the box at the bottom.");
    // These buttons are hidden and stand at x 964, outside the 520 wide window. Their records
    // still have to be in the table, because the connections further down look the buttons up by
    // name.
    auto pushButton = [](const char *name, const char *caption, int x, int y) {
        return buttonRecord(name, caption, x, y, 44, 22).hidden();
    };
    // Creates the controls from their records. The lookups by name below depend on it having run,
    // and StaticText3 names Canvas1 as the control it lies in.
    build(LayoutTable{
        control(QStringLiteral("TextArea"), QStringLiteral("syntaxTxt"))
            .at(20, 410, 480, 116)
            .set(QStringLiteral("Styled"), true)
            .set(QStringLiteral("Border"), true)
            .set(QStringLiteral("ScrollbarVertical"), true),
        control(QStringLiteral("Listbox"), QStringLiteral("fieldLst"))
            .at(21, 127, 478, 168)
            .set(QStringLiteral("ColumnCount"), 2)
            .set(QStringLiteral("ColumnWidths"), QStringLiteral("0,*"))
            .set(QStringLiteral("DefaultRowHeight"), 25)
            .set(QStringLiteral("HasHeading"), false),
        control(QStringLiteral("Listbox"), QStringLiteral("modifiersLst")).at(718, 64, 87, 238).hidden(),
        pushButton("divBtn", "/", 964, 318),
        buttonRecord("strBtn", "\"\"", 132, 304, 99, 28),
        pushButton("multiBtn", "*", 964, 352),
        pushButton("pilcrowBtn", "\u00b6", 964, 386),
        pushButton("minusBtn", "-", 964, 420),
        pushButton("brackBtn", "()", 964, 445),
        pushButton("plusBtn", "+", 964, 472),
        buttonRecord("okBtn", "OK", 420, 537, 80, 28),
        buttonRecord("cancelBtn", "Cancel", 328, 537, 80, 28),
        control(QStringLiteral("PopupMenu"), QStringLiteral("tablPop")).at(21, 95, 478, 20),
        buttonRecord("clearBtn", "Clear", 20, 537, 80, 28),
        buttonRecord("BevelButton1", "&", 21, 304, 99, 28),
        note("StaticText1", lines1, 20, 338, 480, 60, 12, false),
        note("StaticText2", lines2, 21, 41, 474, 41, 12, false),
        control(QStringLiteral("Canvas"), QStringLiteral("Canvas1")).at(0, 0, 520, 31),
        note("StaticText3", QStringLiteral("Field Data Editor"), 21, 5, 289, 20, 18, true).in(QStringLiteral("Canvas1")),
        buttonRecord("seriBtn", "Serial Number", 964, 520, 99, 22).hidden().disabled(),
    });
    setStyleSheet(QStringLiteral("fieldDataEdit { background: white; }"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    // These four pointers are used without a null test from here on, so the names must match the
    // records in the table above.
    m_text = single<kinds::TextArea>(QStringLiteral("syntaxTxt"));
    m_fields = single<kinds::Listbox>(QStringLiteral("fieldLst"));
    m_modifiers = single<kinds::Listbox>(QStringLiteral("modifiersLst"));
    m_sources = single<kinds::PopupMenu>(QStringLiteral("tablPop"));
    // The Tab key moves on to the next control instead of putting a tab character into the data.
    m_text->setTabChangesFocus(true);
    // The signal comes when the caret moves into differently formatted text, which is the moment
    // the typing size may have to be supplied.
    connect(m_text, &QTextEdit::currentCharFormatChanged, this, &fieldDataEdit::keepTypingSize);
    // Column 0 is zero wide and never shown; column 1 takes the width.
    m_fields->horizontalHeader()->setMinimumSectionSize(0);
    m_fields->setColumnHidden(0, true);
    m_fields->horizontalHeader()->setStretchLastSection(true);
    m_fields->setShowGrid(false);
    m_fields->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fields->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fields->setFocusPolicy(Qt::StrongFocus);
    new StripedBelow(m_fields);
    // The cell rectangle is used for its size alone; the drawing starts at the painter's origin.
    // The handler reports the background as done.
    connect(m_fields, &kinds::Listbox::CellBackgroundPaint, this, [this](QPainter *g, int row, int column, bool *done) {
        const QRect cell = m_fields->visualRect(m_fields->model()->index(row, column));
        StripedBelow::fieldDataEditPaint(g, cell.width(), cell.height(), row, column);
        *done = true;
    });
    // Sets the pen colour and reports the cell as not done, leaving the drawing of the text to the
    // list.
    connect(m_fields, &kinds::Listbox::CellTextPaint, this, [](QPainter *g, int, int, bool *done) {
        g->setPen(Qt::black);
        *done = false;
    });
    connect(m_fields, &kinds::Listbox::DoubleClick, this, &fieldDataEdit::fieldLst_DoubleClick);
    connect(m_modifiers, &kinds::Listbox::DoubleClick, this, &fieldDataEdit::modifiersLst_DoubleClick);
    connect(m_sources, &kinds::PopupMenu::Change, this, &fieldDataEdit::tablPop_Change);
    // A press in the text area puts the caret at the end first; the press
    // then places it as usual.
    m_text->viewport()->installEventFilter(this);
    layoutwin::connectActions<fieldDataEdit>(this, {
                                                       {"strBtn", &fieldDataEdit::strBtn_Action},
                                                       {"brackBtn", &fieldDataEdit::brackBtn_Action},
                                                       {"okBtn", &fieldDataEdit::okBtn_Action},
                                                       {"cancelBtn", &fieldDataEdit::cancelBtn_Action},
                                                       {"clearBtn", &fieldDataEdit::clearBtn_Action},
                                                       {"BevelButton1", &fieldDataEdit::BevelButton1_Action},
                                                       {"seriBtn", &fieldDataEdit::seriBtn_Action},
                                                   });
    // These buttons add their sign at the end of the text, unlike the quote, bracket and ampersand
    // buttons, which insert at the caret.
    for (const auto &[name, op] : {std::pair{"divBtn", "/"}, {"multiBtn", "*"}, {"pilcrowBtn", "\u00b6"},
                                   {"minusBtn", "-"}, {"plusBtn", "+"}}) {
        const QString text = QString::fromUtf8(op);
        // text is captured by copy because the loop's variables are gone by the time a button is
        // pressed.
        connect(button(name), &ButtonBox::Action, this, [this, text] { appendOperator(text); });
    }
    // The canvas is both sender and context of the connection, so the captured pointer cannot be
    // used after the canvas is deleted.
    if (auto *band = single<Canvas>(QStringLiteral("Canvas1")))
        connect(band, &Canvas::Paint, band, [band](QPainter *g) {
            const int w = band->width(), h = band->height();
            g->fillRect(QRect(0, 0, w, h), QColor(0, 103, 186));
            // Stays in force for the four edge lines below, which are blended with the blue: a
            // black line outermost at top and bottom, a white one just inside it.
            g->setOpacity(uicommon::opacityFor(75));
            g->setPen(Qt::black);
            g->drawLine(0, 0, w, 0);
            g->drawLine(0, h - 1, w, h - 1);
            g->setPen(Qt::white);
            g->drawLine(0, 1, w, 1);
            g->drawLine(0, h - 2, w, h - 2);
        });

    // The open handlers: the modifiers, the source menu at its first entry,
    // the caret at the end.
    for (const char *m : {"=", "\u2260", ">", "<", "\u2265", "\u2264", "and", "or", "xor"})
        m_modifiers->AddRow(QString::fromUtf8(m));
    // Needs the control pointers and the Change connection set up above, and fills the field list
    // as well as the source menu.
    tablPop_Open();
    setTabOrder(m_fields, m_text);
    setTabOrder(m_text, m_sources);
}

fieldDataEdit *fieldDataEdit::instance(pl::OpenLayout &layout, sidebar::LabelEditorHost &page)
{
    // A closed window is deleted a little later, not at once, so the pointer may still hold one
    // that is on its way out. It is dropped here and a new window made below.
    if (g_shared && g_shared->isClosed())
        g_shared.clear();
    if (!g_shared) {
        g_shared = new fieldDataEdit(layout, nullptr, page);
        // The window has no parent to delete it, so closing it is what frees it. Hiding it does
        // not, which the sidebar path in OK and Cancel relies on.
        g_shared->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_shared->m_host = &page;
    return g_shared;
}

// Gives null when no window is open, so a caller must test the result; unlike instance() it never
// creates one.
fieldDataEdit *fieldDataEdit::openInstance() { return g_shared && !g_shared->isClosed() ? g_shared.data() : nullptr; }

void fieldDataEdit::openFromLabelEditor(pl::OpenLayout &layout, sidebar::LabelEditorHost &page)
{
    // A cfield of -1 means no element is selected, so there is no data to edit.
    if (layout.editor->cfield == -1 || page.pictureOptionsVisible())
        return;
    fieldDataEdit *w = instance(layout, page);
    // The text comes from the page's own data area, so typing there that has not yet been written
    // to the element is carried over. Without a data area the window keeps the text it had.
    if (QTextEdit *area = page.dataArea()) {
        if (w->styled())
            rtfedit::setRtf(w->m_text->document(), rtfedit::rtfOf(area->document()));
        else
            w->m_text->setPlainText(uicommon::typedText(area->document()));
    }
    QTextCursor c = w->m_text->textCursor();
    c.movePosition(QTextCursor::End);
    w->m_text->setTextCursor(c);
    w->showWithin(page.mainWindow());
}

ButtonBox *fieldDataEdit::button(const char *name) const { return single<ButtonBox>(QString::fromLatin1(name)); }

// Decides between RTF and plain text wherever data enters or leaves the window: opening, loadText,
// result and OK. They must agree, or RTF markup would end up in plain data.
bool fieldDataEdit::styled() const { return m_editor.session().itype == 2; }

void fieldDataEdit::loadText(const QString &display)
{
    // RTF is loaded with its formatting only for a styled element. For another kind it is cut down
    // to its plain text, so that the markup does not show up as characters.
    if (styled() && datatrans::startsRtf(display))
        rtfedit::setRtf(m_text->document(), display);
    else
        m_text->setPlainText(datatrans::startsRtf(display) ? rtf::plainText(display) : display);
    QTextCursor c = m_text->textCursor();
    c.movePosition(QTextCursor::End);
    m_text->setTextCursor(c);
}

QString fieldDataEdit::result() const
{
    // The counterpart of loadText: RTF for a styled element, otherwise the typed characters.
    // processTextoo translates this text into the stored form.
    return styled() ? rtfedit::rtfOf(m_text->document()) : uicommon::typedText(m_text->document());
}

// ---- Sources and their rows -------------------------------------------------------

QStringList fieldDataEdit::sourceEntries(const label::Document &doc)
{
    QStringList e;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc);
    // The first flag set wins, and an outside source takes the place of the built-in record kinds:
    // a layout with both the CSV and the Excel flag offers CSV Items alone. The built-in titles
    // may still be added by the relationships below.
    if (layout && layout->csvLabel)
        e << kCsvEntry;
    else if (layout && layout->excelLabel)
        e << kExcelEntry;
    else if (layout && layout->filemakerLabel)
        e << kFileMakerEntry;
    else if (layout && layout->odbcLabel)
        e << kOdbcEntry;
    else {
        e << init::data1title;
        if (init::tagora == 0)
            e << init::data2title << init::data3title;
    }
    e << kOrganisationEntry << kExtrasEntry << kFunctionsEntry;
    // The layout's own first four relationships reaching another record
    // kind (the same lines the translation reads).
    const QString own = doc.source.cdbstr;
    // Counts relationship lines over header and items together, including those that add no entry.
    // If the first four reach the layout's own kind, a fifth reaching halvxusers adds nothing.
    int seen = 0;
    for (const QStringList *lines : {&doc.header(), &doc.items()})
        for (const QString &line : *lines) {
            if (seen >= 4 || !line.startsWith(QLatin1String("<Relationship|"), Qt::CaseInsensitive))
                continue;
            ++seen;
            // Parts are counted from 0: in "<Relationship|a|b|halvxitems|c" part 3 is halvxitems.
            // A line with fewer parts gives an empty text and matches no kind.
            const QString table = line.section(QLatin1Char('|'), 3, 3);
            if (same(table, QStringLiteral("halvxitems")) && !same(own, QStringLiteral("halvxitems")))
                e << init::data1title;
            if (init::tagora == 0) {
                if (same(table, QStringLiteral("halvxusers")) && !same(own, QStringLiteral("halvxusers")))
                    e << init::data2title;
                if (same(table, QStringLiteral("halvxloc")) && !same(own, QStringLiteral("halvxloc")))
                    e << init::data3title;
            }
        }
    // Offered when the layout has print-time fields to pick.
    if (!printTimeNames(doc).isEmpty())
        e << kOnScreenEntry;
    return e;
}

QStringList fieldDataEdit::rowsFor(const label::Document &doc, const QString &entry, QString *table,
                                   sidebar::LabelEditorHost &page)
{
    // Pointers to the titles are kept, not copies. The word beside each is the table name handed
    // back through table and used to fetch the field names.
    const std::pair<const QString *, const char *> kinds[] = {
        {&init::data1title, "items"}, {&init::data2title, "users"}, {&init::data3title, "locations"}};
    for (const auto &[title, word] : kinds)
        if (same(entry, *title)) {
            // table may be null. It is set for these three record kinds alone, and tablPop_Change
            // goes by that to choose how the list is filled.
            if (table)
                *table = QString::fromLatin1(word);
            return importstuff::fieldNameListRows(QString::fromLatin1(word));
        }
    if (same(entry, kOnScreenEntry))
        return printTimeNames(doc);
    if (same(entry, QStringLiteral("Calculations")))
        return {QStringLiteral("/v1"), QStringLiteral("/v2"), QStringLiteral("/v3")};
    if (same(entry, kOrganisationEntry))
        return rowsOf(kOrganisation);
    if (same(entry, kExtrasEntry))
        return rowsOf(kExtras);
    if (same(entry, kFunctionsEntry))
        return rowsOf(kFunctions);
    if (same(entry, kCsvEntry)) {
        // A reference into the page, so the count found below is remembered there. While it is not
        // -1 the file is not opened again, however often the entry is chosen.
        int &count = page.csvCount();
        if (count == -1) {
            const QString path = doc.source.gdbstr;
            // Without a path, or with a file that does not exist, 20 columns are offered: "CSV
            // Column Item 1" to "CSV Column Item 20".
            count = !path.isEmpty() && QFileInfo::exists(path) ? fielddata::csvColumnCount(path) : 20;
        }
        QStringList rows;
        for (int n = 1; n <= count; ++n)
            rows << QStringLiteral("CSV Column Item %1").arg(n);
        return rows;
    }
    if (same(entry, kExcelEntry)) {
        QStringList rows;
        for (int n = 1; n <= excelimport::excelColCount(); ++n)
            rows << pl::colNumToString(n);
        return rows;
    }
    if (same(entry, kOdbcEntry) || same(entry, kFileMakerEntry)) {
        // The result is kept in the shared gmcc() and loaded anew each time the entry is chosen.
        // When it is null the list stays empty. Fields are numbered from 1.
        odbcfilemaker::gmcc() = odbcfilemaker::LoadODBCData();
        QStringList rows;
        // A table without rows still names its fields.
        if (odbcfilemaker::gmcc())
            for (int f = 1; f <= odbcfilemaker::gmcc()->FieldCount(); ++f)
                rows << odbcfilemaker::gmcc()->FieldName(f);
        return rows;
    }
    return {};
}

// Turns a list row into the text the data uses for it. The row must be spelled as rowsFor gave it,
// since it is either looked up in a table or built into the token.
QString fieldDataEdit::tokenFor(const QString &entry, const QString &row)
{
    if (row.isEmpty())
        return {};
    // Print-time names come from the layout, so there is no table to look them up in: a name Batch
    // becomes {Batch}.
    if (same(entry, kOnScreenEntry))
        return QLatin1Char('{') + row + QLatin1Char('}');
    if (same(entry, kOrganisationEntry))
        return tokenOf(kOrganisation, row);
    if (same(entry, kExtrasEntry))
        return tokenOf(kExtras, row);
    if (same(entry, kFunctionsEntry))
        return tokenOf(kFunctions, row);
    // The third row gives "~CSV Column Item 3~".
    if (same(entry, kCsvEntry))
        return QLatin1Char('~') + row + QLatin1Char('~');
    if (same(entry, kExcelEntry))
        return QStringLiteral("ExcelCell(") + row + QLatin1Char(')');
    // A field of the ODBC or FileMaker table: the form the data text
    // evaluates ("[ODBC Items.Price]" would be read as a field of that name).
    if (same(entry, kOdbcEntry) || same(entry, kFileMakerEntry))
        return QStringLiteral("DBField(") + row + QLatin1Char(')');
    // What remains are the built-in record kinds: with an entry titled Items, the row Price gives
    // "[Items.Price]".
    return QLatin1Char('[') + entry + QLatin1Char('.') + row + QLatin1Char(']');
}

void fieldDataEdit::tablPop_Open()
{
    // The window edits an element of the label editor's layout.
    layoutwin::fillRows(m_sources, sourceEntries(m_editor.doc()));
    layoutwin::selectFirst(m_sources);
    // Called directly, so the field list is filled whether or not selecting the first entry sent
    // Change. A second run does no harm, as tablPop_Change empties the list first.
    if (m_sources->ListCount() > 0 && m_sources->listIndex() == 0)
        tablPop_Change();
}

void fieldDataEdit::tablPop_Change()
{
    m_fields->DeleteAllRows();
    QString table;
    const QString entry = m_sources->Text();
    const QStringList rows = rowsFor(m_editor.doc(), entry, &table, *m_host);
    // For a built-in record kind the rows from rowsFor are set aside and fillfieldnamelist fills
    // the list; table tells it which kind.
    if (!table.isEmpty()) {
        selectedTable = table;
        importstuff::fillfieldnamelist(m_fields, table);
        return;
    }
    // Column 0 is hidden, so the name goes into column 1, where fieldLst_DoubleClick reads it.
    for (const QString &r : rows)
        m_fields->AddRow(QStringList{QString(), r});
}

// ---- Insertion ------------------------------------------------------------------

void fieldDataEdit::keepTypingSize()
{
    // A styled data text read from a layout has a size on every character
    // but its last (the loading sizes the text so), and the caret at the
    // end would type in the area's own font, smaller than the text, and
    // store the typing without a size. What is typed there takes the size
    // of the nearest character before it that has one; the characters
    // already in the text keep theirs.
    if (!styled())
        return;
    const QTextCursor c = m_text->textCursor();
    // This also ends the round trip: setting the format below sends currentCharFormatChanged,
    // which calls this method again, and by then the size is there.
    if (c.hasSelection() || c.charFormat().hasProperty(QTextFormat::FontPointSize))
        return;
    const int caret = c.position();
    // Goes back paragraph by paragraph from the caret's own, so an empty paragraph takes its size
    // from the text above it.
    for (QTextBlock b = c.block(); b.isValid(); b = b.previous()) {
        double size = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The last sized run before the caret wins. With runs at 0 (size 12), 5 (size 18) and
            // 9 (no size) and the caret at 10, size ends as 18.
            if (f.isValid() && f.position() < caret && f.charFormat().hasProperty(QTextFormat::FontPointSize))
                size = f.charFormat().fontPointSize();
        }
        if (size > 0) {
            // Starts from the caret's present format so that bold, colour and the like are kept
            // and the size alone is added. As nothing is selected, the format applies to what is
            // typed next, not to existing text.
            QTextCharFormat typing = c.charFormat();
            typing.setFontPointSize(size);
            m_text->setCurrentCharFormat(typing);
            return;
        }
    }
}

void fieldDataEdit::replaceSelection(const QString &text)
{
    QTextCursor c = m_text->textCursor();
    // insertText replaces a selection if there is one and otherwise inserts at the caret. Handing
    // the cursor back puts the visible caret after the new text.
    c.insertText(text);
    m_text->setTextCursor(c);
}

void fieldDataEdit::fieldLst_DoubleClick()
{
    const int row = m_fields->listIndex();
    if (row < 0 || row >= m_fields->ListCount())
        return;
    // A field of another record kind goes in only when one of the layout's
    // relationships reaches that kind, as the data source panel chooses it.
    const QString entry = m_sources->Text();
    // The order matters: the index is passed to refuseUnrelatedKind as the kind, 0 for data1title,
    // 1 for data2title and 2 for data3title.
    const QString *titles[] = {&init::data1title, &init::data2title, &init::data3title};
    for (int kind = 0; kind < 3; ++kind)
        if (same(entry, *titles[kind]) && sidebar::DataSidebarContainer::refuseUnrelatedKind(m_editor.doc(), kind))
            return;
    const QString token = tokenFor(entry, m_fields->Cell(row, 1));
    if (!token.isEmpty())
        replaceSelection(token);
}

void fieldDataEdit::modifiersLst_DoubleClick()
{
    const int row = m_modifiers->listIndex();
    if (row < 0)
        return;
    // A cursor of its own, so the sign goes to the end of the text and a selection in the text
    // area is not replaced by it.
    QTextCursor c(m_text->document());
    c.movePosition(QTextCursor::End);
    c.insertText(m_modifiers->Cell(row, 0));
}

void fieldDataEdit::strBtn_Action()
{
    replaceSelection(QStringLiteral("\"\""));
    QTextCursor c = m_text->textCursor();
    // Steps back between the two quotes, ready for typing: inserted at position 4 they leave the
    // caret at 6, and it moves to 5.
    c.setPosition(qMax(0, c.position() - 1));
    m_text->setTextCursor(c);
}

void fieldDataEdit::brackBtn_Action()
{
    replaceSelection(QStringLiteral("()"));
    QTextCursor c = m_text->textCursor();
    c.setPosition(qMin(c.position() + 1, m_text->document()->characterCount() - 1));
    m_text->setTextCursor(c);
}

void fieldDataEdit::appendOperator(const QString &op)
{
    QTextCursor c(m_text->document());
    c.movePosition(QTextCursor::End);
    c.insertText(op);
    // Takes the visible caret to the end too, so typing goes on after the sign.
    m_text->setTextCursor(c);
}

void fieldDataEdit::BevelButton1_Action() { replaceSelection(QStringLiteral("&")); }

void fieldDataEdit::seriBtn_Action()
{
    replaceSelection(QStringLiteral("{SerialNum}"));
    // The caret stays after the token (the older window put it one back,
    // inside the closing brace).
}

void fieldDataEdit::clearBtn_Action()
{
    m_text->clear();
    // Drops the formatting left over from the removed text, so new typing starts plain.
    // keepTypingSize finds no sized character in an empty document and leaves it so.
    m_text->setCurrentCharFormat(QTextCharFormat());
}

// ---- OK and Cancel ---------------------------------------------------------------

void fieldDataEdit::straightenQuotes()
{
    // Replaced in place, each quote keeping the formatting of its run.
    for (const QChar typographic : {QChar(0x201D), QChar(0x201C)}) {
        // A fresh cursor for each character makes both searches start at the top of the document.
        QTextCursor found(m_text->document());
        // find() returns the quote as a selection, which insertText replaces, and the next search
        // goes on from there. A null cursor means no more were found and ends the loop.
        while (!(found = m_text->document()->find(QString(typographic), found)).isNull())
            found.insertText(QStringLiteral("\""), found.charFormat());
    }
}

// Translates the text and keeps it in ourSyntax. On failure it shows the error, returns false and
// leaves ourSyntax unchanged. A code other than 0 also closes the window; OK passes 0 because it
// still has to choose between hiding and closing.
bool fieldDataEdit::processTextoo(int code)
{
    const QString display = result();
    const datatrans::Stored s = datatrans::toStored(display, datatrans::fromOpenLayout(m_editor.doc()));
    if (!s.ok()) {
        ui::msgbox(s.error);
        return false;
    }
    // The question gets this window as its parent, so it must be asked while the window is still
    // open, before closeWindow() below.
    datafronts::askPrintAllWhenNeeded(m_editor.doc(), s.text, [this] { return datafronts::askPrintAll(this); });
    ourSyntax = s.text;
    if (code != 0)
        closeWindow();
    return true;
}

void fieldDataEdit::okBtn_Action()
{
    if (QTextEdit *area = m_host->dataArea()) {
        if (styled())
            rtfedit::setRtf(area->document(), rtfedit::rtfOf(m_text->document()));
        else
            area->setPlainText(uicommon::typedText(m_text->document()));
    }
    // Has to come before the syntax check and the translation, so that both see straight quotes
    // around typed text.
    straightenQuotes();
    // The check reads the plain characters even for a styled text. 0 means no fault; another
    // number is turned into its message, and the window stays open for correction.
    if (const int fault = pl::checksyntax(uicommon::typedText(m_text->document())); fault != 0) {
        ui::msgbox(pl::checkMessage(fault));
        return;
    }
    // A text the translation cannot store leaves the window open and the
    // element as it was (the message says why).
    if (!processTextoo(0))
        return;
    // In this mode nothing is written to the element here. The window is hidden, not closed, so it
    // stays alive with the stored text in ourSyntax.
    if (returningToSidebar) {
        hide();
        return;
    }
    // Through the element writer, as every other data edit: only a text's
    // or a barcode's field 6 is its data.
    sidebar::writeField(m_editor.layout(), 6, QStringLiteral("Data=") + ourSyntax,
                        sidebar::TextKind | sidebar::BarcodeKind);
    closeWindow();
}

void fieldDataEdit::cancelBtn_Action()
{
    if (returningToSidebar) {
        // Set before hiding, as both OK and Cancel end in hide() in this mode and the flag is what
        // marks the cancelled case.
        cancelled = true;
        hide();
        return;
    }
    m_host->loadproperties(1);
    closeWindow();
}

bool fieldDataEdit::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_text->viewport() && e->type() == QEvent::MouseButtonPress) {
        QTextCursor c = m_text->textCursor();
        c.movePosition(QTextCursor::End);
        m_text->setTextCursor(c);
    }
    // The press is not swallowed here: it goes on through the base class, so the text area can
    // still place the caret where the user pressed.
    return Tabled::eventFilter(o, e);
}
