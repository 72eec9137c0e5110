/*
 * Shows one layout as a six-page form of text fields and writes the edited form back as header and
 * item lines. setupTable describes the controls as records, the constructor builds and wires them,
 * and the rest finds them again by name. Data comes in through readInto or clearnew, then readForm
 * and setForm; it goes out through form, processdetails and savetemplatelines. m_loaded keeps the
 * form as read and m_shown the sheet as first displayed, and both are consulted on OK.
 * editLayoutSettings and createNewLayout are the ways in, sharing one window through g_setup.
 */
#include "layoutwin/classicwindows.h"
#include "layoutwin/librarywindows.h"

#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "layout/labelmodel.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/newlayout.h"
#include "layout/recordsource.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/layoutprompts.h"
#include "layoutwin/newlayoutwizard.h"
#include "personality/fieldlists.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/Tabbar.h"
#include "uicommon/uicommon.h"
#include "uitable/anchors.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLocale>
#include <QPainter>
#include <QPointer>

#include <utility>

namespace pl = parselabels;
using classicform::shownLength;
using classicform::withPoint;

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

// The shared window that instance hands out. A QPointer turns null by itself when the window is
// deleted, so isOpen needs no reset anywhere.
QPointer<labelsetup> g_setup;

const QString kPanel = QStringLiteral("TabPanel1");
// The position in this list is the page number: showPage hands the index to TabPanel1, and the
// page numbers given to onPage in setupTable count the same way. "Fields" is entry 2, and
// OnscreenFlds is placed on page 2. Reordering the names means renumbering the pages there and in
// tagoraTabs_TabChanged.
const QStringList kPages = {QStringLiteral("Size"),          QStringLiteral("Headings"),
                            QStringLiteral("Fields"),        QStringLiteral("Database Settings"),
                            QStringLiteral("Relationships"), QStringLiteral("Calculations")};

// A caption: Arial 12, right-aligned unless align says otherwise (1 left,
// 2 centre).
ControlRecord lbl(const char *name, const QString &text, int x, int y, int w, int h, int align = 3, int index = -1)
{
    // An index from 0 up makes the caption one of several sharing a name, fetched later with
    // member(name, index); the default -1 is for a name used once.
    return control(QStringLiteral("Label"), QString::fromLatin1(name), index)
        .at(x, y, w, h)
        .set(QStringLiteral("Text"), text)
        .set(QStringLiteral("TextAlign"), align)
        .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
        .set(QStringLiteral("TextSize"), 12);
}
ControlRecord small(ControlRecord r, int size, bool bold = true)
{
    // The record is taken and returned by value, so the call can wrap lbl inside a longer chain;
    // the size given here replaces the 12 that lbl has set.
    r.set(QStringLiteral("TextSize"), size);
    if (bold)
        r.set(QStringLiteral("Bold"), true);
    return r;
}
ControlRecord fld(const char *name, int x, int y, int w, int h = 22)
{
    return control(QStringLiteral("TextField"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
        .set(QStringLiteral("TextSize"), 12);
}
ControlRecord pop(const char *name, int x, int y, int w, int h = 20)
{
    return control(QStringLiteral("PopupMenu"), QString::fromLatin1(name)).at(x, y, w, h);
}
ControlRecord group(const char *name, const QString &title, int x, int y, int w, int h)
{
    return control(QStringLiteral("GroupBox"), QString::fromLatin1(name)).at(x, y, w, h).set(QStringLiteral("title"), title);
}
ControlRecord btn(const char *name, const QString &text, int x, int y, int w, int h)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("text"), text)
        .set(QStringLiteral("cornerWidth"), 5)
        .set(QStringLiteral("cornerHeight"), 5)
        .set(QStringLiteral("borderWidth"), 1);
}
// Pages are counted from 0 here, as in kPages and setValue, but the record counts them from 1:
// page 3, "Database Settings", is stored as 4.
ControlRecord onPage(ControlRecord r, int page) { return r.in(kPanel, page + 1); }

// The kinds this window adds to the builder's: a titled group frame and the
// wizard's print-time field list as one control.
void registerKinds()
{
    // A static initialised by a lambda runs once per process, however many windows are made. The
    // isKnownKind checks leave a kind alone that has been registered elsewhere under the same
    // name.
    static const bool done = [] {
        if (!tablewin::isKnownKind(QStringLiteral("GroupBox")))
            tablewin::registerKind(
                QStringLiteral("GroupBox"),
                [](QWidget *c, QObject *) -> QObject * {
                    auto *g = new QGroupBox(c);
                    QFont f(QStringLiteral("Arial"));
                    f.setPixelSize(11);
                    f.setBold(true);
                    g->setFont(f);
                    return g;
                },
                true, QStringLiteral("QGroupBox"));
        if (!tablewin::isKnownKind(QStringLiteral("LabelCreateNewOnscreenFields")))
            tablewin::registerKind(
                QStringLiteral("LabelCreateNewOnscreenFields"),
                [](QWidget *c, QObject *) -> QObject * {
                    // Smaller than the wizard's page: its list and buttons
                    // follow their anchors.
                    auto *fields = new LabelCreateNewOnscreenFields(c);
                    fields->setMinimumSize(0, 0);
                    fields->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                    return fields;
                },
                true,
                QStringLiteral("QWidget"));
        return true;
    }();
    (void)done;
}

// The form's 166 controls, in the order they are made.
LayoutTable setupTable()
{
    // Each container stands ahead of the controls put into it. Positions are counted from the
    // window's corner even inside a container: "rel1name" has x 150 within GroupBox2, which itself
    // starts at 87.
    LayoutTable t;
    auto strip = [](ControlRecord r) { return r.in(QStringLiteral("Canvas1")); };
    t << control(QStringLiteral("Canvas"), QStringLiteral("Canvas1")).at(0, 0, 611, 85)
      << strip(btn("prevSet", QStringLiteral("Previous"), 348, 53, 60, 20))
      << strip(small(lbl("StaticText90", QStringLiteral("Choose what to setup:"), 8, 48, 128, 20), 11, false)
                   .set(QStringLiteral("TextColor"), QColor(Qt::white)))
      << strip(pop("PopupMenu1", 140, 52, 199))
      << strip(fld("EditField1", 215, 12, 292, 25))
      << strip(small(lbl("StaticText10", QStringLiteral("Layout Name:"), 103, 14, 100, 20), 11, false)
                   .set(QStringLiteral("TextColor"), QColor(Qt::white)))
      << strip(btn("nextSet", QStringLiteral("Next"), 412, 53, 60, 20))
      << strip(control(QStringLiteral("Tabbar"), QStringLiteral("tagoraTabs"))
                   .at(0, 49, 611, 28)
                   .set(QStringLiteral("Tabs"), QStringLiteral("Size\rFields\rDatabase"))
                   .hidden()
                   .disabled())
      << btn("PushButton1", QStringLiteral("OK"), 518, 485, 82, 28)
      << btn("PushButton2", QStringLiteral("Cancel"), 424, 485, 82, 28)
      << control(QStringLiteral("PagePanel"), kPanel).at(0, 97, 611, 379).set(QStringLiteral("PanelCount"), 6);

    // Size: the grid of the sheet's fields, then the instruction text.
    const struct {
        const char *caption, *text, *field, *unit;
        int x, y;
    } grid[] = {
        {"StaticText1", "Top Margin:", "topm", "StaticText80", 96, 267},
        {"StaticText2", "Left Margin:", "leftm", "StaticText85", 311, 267},
        {"StaticText3", "Number Across:", "numacross", "StaticText81", 96, 301},
        {"StaticText4", "Number Down:", "numdown", "StaticText86", 311, 301},
        {"StaticText5", "Width:", "lwidth", "StaticText82", 96, 335},
        {"StaticText6", "Height:", "lheight", "StaticText87", 311, 335},
        {"StaticText7", "Page Width:", "pagew", "StaticText83", 96, 368},
        {"StaticText8", "Page Height:", "pageh", "StaticText88", 311, 368},
    };
    // A field starts 109 right of its caption, 4 less in the right column: 96 gives 205 and 311
    // gives 416. At 80 wide they end at 285 and 496, just short of the "mm" captions at 292 and
    // 502.
    for (const auto &g : grid)
        t << onPage(lbl(g.caption, QString::fromLatin1(g.text), g.x, g.y, 100, 22), 0)
          << onPage(fld(g.field, g.x + 109 + (g.x == 311 ? -4 : 0), g.y, 80), 0);
    t << onPage(lbl("StaticText9", QStringLiteral("Manually Set Your Layout Options Below."), 96, 238, 404, 20, 1), 0);

    // Database Settings.
    t << onPage(fld("dbase", 215, 128, 292), 3)
      << onPage(lbl("StaticText15", QStringLiteral("Database:"), 103, 129, 100, 20), 3)
      << onPage(fld("sqlstrin", 215, 161, 292, 66), 3)
      << onPage(lbl("StaticText11", QStringLiteral("Search String:"), 103, 162, 100, 20), 3);

    // Calculations: the total first, as made.
    t << onPage(small(lbl("StaticText22", QStringLiteral("Total:"), 109, 411, 39, 20), 10), 5)
      << onPage(fld("total", 160, 411, 353, 21), 5);

    // Relationships: three groups of two rows.
    const struct {
        const char *box, *title, *nameCap, *name, *dbCap, *db, *relCap, *rel, *inCap, *in;
        int y;
    } rels[] = {
        {"GroupBox2", "Relation 1", "txtrel1name", "rel1name", "StaticText30", "rel1db", "StaticText18", "rel1",
         "StaticText35", "rel1In", 108},
        {"GroupBox3", "Relation 2", "txtrel1name1", "rel2name", "StaticText31", "rel2db", "StaticText19", "rel2",
         "StaticText36", "rel2In", 224},
        {"GroupBox4", "Relation 3", "txtrel1name12", "rel3name", "StaticText39", "rel3db", "StaticText38", "rel3",
         "StaticText40", "rel3In", 343},
    };
    // Only the group box is put on page 4; its controls are placed in the box and so show and hide
    // with it.
    for (const auto &r : rels) {
        const QString box = QString::fromLatin1(r.box);
        // The two rows are measured from the top of the box: "Relation 1" at 108 has them at 130
        // and 168, and the box, 93 high, ends at 201.
        const int y1 = r.y + 22, y2 = r.y + 60;
        t << onPage(group(r.box, QString::fromLatin1(r.title), 87, r.y, 436, 93), 4)
          << small(lbl(r.nameCap, QStringLiteral("Name:"), 105, y1, 38, 20), 10).in(box)
          << fld(r.name, 150, y1 + 1, 150, 21).in(box)
          << small(lbl(r.dbCap, QStringLiteral("Database:"), 305, y1, 57, 20), 10).in(box)
          << fld(r.db, 372, y1, 142, 21).in(box)
          << small(lbl(r.relCap, QStringLiteral("Relation:"), 96, y2, 47, 20), 10).in(box)
          << fld(r.rel, 150, y2, 230, 21).in(box)
          << small(lbl(r.inCap, QStringLiteral("in:"), 381, y2, 23, 20), 10).in(box)
          << pop(r.in, 412, y2, 102).in(box);
    }

    // Calculations: SQL, database and five calculations.
    const struct {
        const char *caption, *text, *field;
        int y;
    } calcs[] = {
        {"StaticText41", "SQL:", "calcs", 117},     {"StaticText42", "Database:", "calcDb", 150},
        {"StaticText43", "Calc 1:", "calc1", 183},  {"StaticText44", "Calc 2:", "calc2", 221},
        {"StaticText45", "Calc 3:", "calc3", 255},  {"StaticText46", "Calc 4:", "calc4", 289},
        {"StaticText47", "Calc 5:", "calc5", 322},
    };
    // The captions share their field's y except for "Database:", which sits one higher, at 149
    // beside a field at 150.
    for (const auto &c : calcs)
        t << onPage(fld(c.field, 160, c.y, 353, 21), 5)
          << onPage(small(lbl(c.caption, QString::fromLatin1(c.text), 97, c.y == 150 ? 149 : c.y, 51, 20), 10), 5);

    // Headings: ten numbered rows, odd columns left, even right, with the
    // "Title" and "Width" captions over each pair of rows.
    t << onPage(group("GroupBox1", QStringLiteral("Column Headings For On Screen Lists"), 88, 117, 435, 299), 1);
    // Entries alternate left and right, so entries 0 and 1 form the first row, 2 and 3 the second.
    // The caption loop further down relies on this when it takes heads[pair * 2] as the left entry
    // of a row.
    const struct {
        const char *number;
        int nx, ny, tx, ty, tw, wy;
    } heads[] = {
        {"StaticText20", 95, 162, 112, 163, 109, 163},  {"StaticText55", 309, 162, 327, 163, 109, 163},
        {"StaticText21", 95, 212, 112, 213, 109, 214},  {"StaticText56", 309, 212, 327, 213, 109, 212},
        {"StaticText52", 96, 265, 113, 266, 108, 266},  {"StaticText57", 310, 265, 328, 266, 108, 266},
        {"StaticText53", 95, 323, 112, 324, 109, 324},  {"StaticText58", 309, 323, 327, 324, 109, 324},
        {"StaticText54", 95, 378, 112, 379, 109, 379},  {"StaticText59", 302, 378, 327, 379, 109, 379},
    };
    const QString box1 = QStringLiteral("GroupBox1");
    for (int i = 0; i < 10; ++i) {
        const auto &h = heads[i];
        // Row i gives the names "heads1" and "heads1W" up to "heads10" and "heads10W".
        // clearfields, form and setForm put the same names together, so a change here has to be
        // made there too.
        const QByteArray title = "heads" + QByteArray::number(i + 1), width = title + 'W';
        const int wx = i % 2 ? 439 : 224;
        t << lbl(h.number, QStringLiteral("%1:").arg(i + 1), h.nx, h.ny, 21, 20, 1)
                 .set(QStringLiteral("TextFont"), QStringLiteral("System"))
                 .in(box1)
          << fld(title.constData(), h.tx, h.ty, h.tw).in(box1) << fld(width.constData(), wx, h.wy, 76).in(box1);
    }
    // Four captions per row of headings, StaticText60 to StaticText79. For i = 6 the pair is 1 and
    // the column 2: the name is StaticText66, x is 355, the text "Title", and y is 213 - 19 = 194.
    for (int i = 0; i < 20; ++i) {
        const int pair = i / 4, column = i % 4;
        const int rowTop = heads[pair * 2].ty;
        const int x = (column < 2 ? (column == 0 ? 140 : 236) : (column == 2 ? 355 : 451));
        const QByteArray name = "StaticText" + QByteArray::number(60 + i);
        t << small(lbl(name.constData(), column % 2 ? QStringLiteral("Width") : QStringLiteral("Title"), x, rowTop - 19, 52,
                       20, 2),
                   10)
                 .in(box1);
    }

    // The grid's "mm" captions; those of the counts hidden.
    const struct {
        const char *name;
        int x, y, h;
        bool shown;
    } units[] = {
        {"StaticText80", 292, 267, 22, true},  {"StaticText85", 502, 267, 22, true},
        {"StaticText81", 292, 301, 22, false}, {"StaticText86", 503, 301, 22, false},
        {"StaticText82", 292, 335, 22, true},  {"StaticText87", 502, 335, 22, true},
        {"StaticText83", 292, 368, 21, true},  {"StaticText88", 502, 368, 22, true},
    };
    for (const auto &u : units) {
        // The "mm" beside the two counts is still made, but hidden, so that the names StaticText81
        // and StaticText86 exist like the other units.
        ControlRecord r = onPage(lbl(u.name, QStringLiteral("mm"), u.x, u.y, 24, u.h, 1), 0);
        t << (u.shown ? r : r.hidden());
    }
    t << onPage(lbl("StaticText89",
                    QStringLiteral("Choose A Layout Size Below By Double Clicking\rOr Manually Enter One At The Bottom."),
                    96, 108, 429, 35, 2)
                    .set(QStringLiteral("Multiline"), true),
                0)
      << onPage(control(QStringLiteral("Listbox"), QStringLiteral("Labelsizes"))
                    .at(99, 149, 415, 79)
                    .set(QStringLiteral("ColumnCount"), 2)
                    .set(QStringLiteral("ColumnWidths"), QStringLiteral("100%"))
                    .set(QStringLiteral("TextFont"), QStringLiteral("Arial"))
                    .set(QStringLiteral("TextSize"), 12),
                0)
      << onPage(control(QStringLiteral("Canvas"), QStringLiteral("footCanv")).at(84, 396, 247, 32), 0)
      << lbl("StaticText48", QStringLiteral("Footer Height:"), 99, 401, 100, 22).in(QStringLiteral("footCanv"))
      << fld("footh", 205, 401, 80).in(QStringLiteral("footCanv"))
      << lbl("StaticText84", QStringLiteral("mm"), 292, 401, 24, 22, 1).in(QStringLiteral("footCanv"));

    // Fields: the wizard's print-time field list over the whole page.
    t << onPage(control(QStringLiteral("LabelCreateNewOnscreenFields"), QStringLiteral("OnscreenFlds"))
                    .at(0, 97, 611, 370)
                    .set(QStringLiteral("AcceptTabs"), true),
                2);

    // Value holders beyond the right edge.
    t << fld("fld1lab1", 643, 140, 120) << fld("fld2lab1", 643, 205, 120) << fld("fld3lab1", 643, 273, 120)
      << small(lbl("searchStrLbl", QStringLiteral("From:"), 749, 172, 66, 20, 3, 3), 10)
      << pop("PopupMenu5", 643, 172, 120) << pop("PopupMenu6", 827, 173, 120);

    // The older print-time rows, out of view in their hidden group.
    t << group("GroupBox5", QStringLiteral("On Screen Fields"), -482, 97, 418, 236).hidden().disabled();
    const QString box5 = QStringLiteral("GroupBox5");
    const int tops[] = {126, 192, 258};
    // The numbers of one row differ by kind of control: row r has the fields "fld" r+1 "lab" and
    // "labsql" but the popup "PopupMenu" r+2, since PopupMenu1 is the page chooser. Row 0 is
    // therefore fld1lab, fld1labsql and PopupMenu2. Its captions share their names across rows and
    // are told apart by the index r.
    for (int r = 0; r < 3; ++r) {
        const QByteArray n = QByteArray::number(r + 1);
        const QByteArray label = "fld" + n + "lab", sql = label + "sql", popup = "PopupMenu" + QByteArray::number(r + 2);
        const int y = tops[r];
        t << lbl("fldLbl", QStringLiteral("Field %1 Label:").arg(r + 1), -465, y, 80, 20, 3, r).in(box5)
          << fld(label.constData(), -381, y, 120).in(box5)
          << lbl("datLbl", QStringLiteral("Popup:"), -259, y, 51, 20, 3, r).in(box5)
          << pop(popup.constData(), -197, y, 120).in(box5)
          << lbl("searchStrLbl", QStringLiteral("Search String:"), -465, y + 33, 80, 20, 3, r).in(box5).hidden()
          << fld(sql.constData(), -381, y + 33, r == 1 ? 304 : 303).in(box5).hidden();
    }
    return t;
}

// A text of the form and the caption it is typed under; breakers are the
// characters it cannot hold besides a line end.
struct Typed {
    QString caption, text;
    // The default suits a text bounded by "|" alone; processdetails passes a longer set where the
    // text sits inside a finer structure, such as "|^~" for a print-time name.
    QString breakers = QStringLiteral("|");
};

// Every text of the form must stand in its field of a layout line: the
// first that cannot is named, and nothing is written.
bool formRefused(const QList<Typed> &texts)
{
    // Texts are tested in the order given and the first bad one ends the search, so the user sees
    // one message at a time.
    for (const Typed &t : texts) {
        bool breaks = t.text.contains(QLatin1Char('\r')) || t.text.contains(QLatin1Char('\n'));
        for (const QChar c : t.breakers)
            breaks = breaks || t.text.contains(c);
        if (breaks) {
            // Lists the characters for the message: breakers "|^~" on the caption "Name" read: The
            // field "Name" cannot hold "|", "^", "~" or a line end.
            QStringList quoted;
            for (const QChar c : t.breakers)
                quoted << QLatin1Char('"') + QString(c) + QLatin1Char('"');
            ui::msgbox(QStringLiteral("The field \"%1\" cannot hold %2 or a line end.").arg(t.caption, quoted.join(QStringLiteral(", "))));
            return true;
        }
    }
    return false;
}

// The layout name stands in the title line and names the file.
bool nameRefused(const QString &name)
{
    // The rule itself lives in acceptableTitledName; the message below only words it and has to be
    // kept in step when that rule changes.
    if (parselabels::acceptableTitledName(name))
        return false;
    ui::msgbox(QStringLiteral("A layout name cannot be empty, hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading \".\" "
                              "or control characters, or be longer than 255 bytes."));
    return true;
}

// After a save: a new file joins the templates index. The engine's lines
// are already the file's (the save made them so); its sheet is read again
// from the header written. OK then opens the file for the editor.
void afterSave(pl::OpenLayout &layout, const label::Document &doc, const QString &path, bool existed)
{
    // existed has to be found out before the save, because afterwards the file is there in either
    // case. A file written over needs no new index entry.
    if (!existed)
        init::loadTemplatesArray(pl::libraryWindowLists());
    // The sheet is parsed again only when the file written is the one the document has open.
    // Comparing QFileInfo objects instead of strings lets two spellings of one path match.
    // value(0) gives an empty line, not a failure, when there is no header.
    if (QFileInfo(path) == QFileInfo(doc.file.labellayoutname))
        pl::parselabellayout(layout, layout.run, doc.header().value(0));
}

// Field n (from 0) of a line split on "|"; empty beyond the end.
QString part(const QStringList &fields, int n) { return n < fields.size() ? fields[n] : QString(); }
// The value of a keyed field: the text between its first and a further "=".
QString value(const QString &f) { return f.section(QLatin1Char('='), 1, 1); }

// A null field reads as an empty text, and setText below ignores one, so callers can pass a
// looked-up field straight in.
QString text(const kinds::TextField *f) { return f ? f->text() : QString(); }
void setText(kinds::TextField *f, const QString &t)
{
    if (f)
        f->setText(t);
}

// loadOnscreenFields reads the print-time rows with these titles and processdetails writes them
// with the same ones; the two have to agree for a row to come back as the kind it was.
newlayout::KindTitles kindTitles()
{
    return {wordforms::plural(init::data1title), wordforms::plural(init::data2title),
            wordforms::plural(init::data3title)};
}

// The record kinds of the hidden rows' popups: word, table, query.
struct KindRow {
    QString word, table, query;
};
// plural alters only the table names of the second and third kinds; words and queries stay the
// same. The three hidden rows use the singular form, PopupMenu6 the plural one. The words are
// fetched from init at each call, so later changes to the titles are picked up.
QList<KindRow> kindRows(bool plural)
{
    return {{init::data1title, QStringLiteral("halvxitem"), QStringLiteral("SELECT * FROM items")},
            {init::data2title, plural ? QStringLiteral("halvxusers") : QStringLiteral("halvxuser"),
             QStringLiteral("SELECT * FROM users")},
            {init::data3title, plural ? QStringLiteral("halvxlocs") : QStringLiteral("halvxloc"),
             QStringLiteral("SELECT * FROM locations")},
            {QStringLiteral("Log"), QStringLiteral("halvxlog"), QStringLiteral("SELECT * FROM log")}};
}

// The sections a relation can belong to, in the order of the popup's rows: setForm uses the index
// found here directly as the row to select.
const char *const kSections[] = {"Header", "Body", "None"};

} // namespace

// ---- Paper Setup ---------------------------------------------------------------

labelsetup::labelsetup(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent)
    : Tabled(QStringLiteral("labelsetup"), QSize(611, 524), parent), m_layout(layout), m_opens(opens)
{
    fixTitled(QStringLiteral("Paper Setup"));
    // Has to come before build, since setupTable uses the two kinds registered here.
    registerKinds();
    build(setupTable());
    // With tagora at 1 the form is cut down: three pages, one record kind in the hidden rows'
    // popups, no footer height, and tabs instead of the chooser with its two buttons.
    const bool label = init::tagora == 1;

    // The page chooser, by edition; the page follows the row's text.
    kinds::PopupMenu *chooser = popup("PopupMenu1");
    // In the cut-down form the chooser has three rows, and its row 1, "Fields", is page 2. Row and
    // page numbers then differ, which is why showPage goes by the row's text.
    for (const QString &p : kPages)
        if (!label || p == kPages[0] || p == kPages[2] || p == kPages[3])
            chooser->AddRow(p);
    // Connected ahead of the first setListIndex, so that a Change it gives already reaches
    // showPage.
    connect(chooser, &kinds::PopupMenu::Change, this, [this, chooser] { showPage(chooser->Text()); });
    chooser->setListIndex(0);
    connect(single<ButtonBox>(QStringLiteral("prevSet")), &ButtonBox::Action, this, [this] { prevSet_Action(); });
    connect(single<ButtonBox>(QStringLiteral("nextSet")), &ButtonBox::Action, this, [this] { nextSet_Action(); });
    connect(tagoraTabs(), &Tabbar::TabChanged, this, [this](int i) { tagoraTabs_TabChanged(i); });
    connect(single<ButtonBox>(QStringLiteral("PushButton1")), &ButtonBox::Action, this, [this] { PushButton1_Action(); });
    connect(single<ButtonBox>(QStringLiteral("PushButton2")), &ButtonBox::Action, this, [this] { cancel(); });
    connect(Labelsizes(), &kinds::Listbox::DoubleClick, this, [this] { Labelsizes_DoubleClick(); });
    single<Canvas>(QStringLiteral("footCanv"))->setVisible(!label);

    // The hidden rows' popups and their rule.
    for (int r = 0; r < 3; ++r) {
        // With label set, the only kind offered is the one whose table is "halvxitem", so the
        // popup ends up with two rows, that kind and the blank one.
        kinds::PopupMenu *p = popup(QByteArray("PopupMenu" + QByteArray::number(r + 2)).constData());
        for (const KindRow &k : kindRows(false))
            if (!label || k.table == QLatin1String("halvxitem"))
                p->AddRow(k.word);
        // The blank row has to stay last: rowRule and setForm reach it as ListCount() - 1,
        // whatever number of kinds precedes it.
        p->AddRow(QString());
        connect(p, &kinds::PopupMenu::Change, this, [this, r] { kindChosen(r); });
        kinds::TextField *f = field(QByteArray("fld" + QByteArray::number(r + 1) + "lab").constData());
        connect(f, &kinds::TextField::TextChange, this, [this, r] { rowRule(r); });
        // Run once by hand, as no TextChange has arrived yet: the empty label hides the row's
        // popup and search string from the start.
        rowRule(r);
    }
    kinds::PopupMenu *p6 = popup("PopupMenu6");
    for (const KindRow &k : kindRows(true))
        p6->AddRow(k.word);
    p6->AddRow(QString());
    // Writes into fld1lab1, the same holder that the first hidden row's popup fills through
    // kindChosen, so the later of the two choices stands. A word that matches no kind and is not
    // blank changes nothing.
    connect(p6, &kinds::PopupMenu::Change, this, [this, p6] {
        for (const KindRow &k : kindRows(true))
            if (p6->Text().compare(k.word, Qt::CaseInsensitive) == 0)
                return setText(field("fld1lab1"), k.table);
        if (p6->Text().isEmpty())
            setText(field("fld1lab1"), QString());
    });

    // Opening: the stock sizes, the print-time fields, the edition's strip.
    Labelsizes()->setColumnCount(1);
    init::LoadLabelSizes(Labelsizes());
    // LoadLabelSizes has just raised the list to three columns; going back to two drops the "A
    // across x D down" cells. The complete stock line survives as data on column 0, where
    // Labelsizes_DoubleClick reads it.
    Labelsizes()->setColumnCount(2);
    Labelsizes()->setColumnWidths(QStringLiteral("100%"));
    Labelsizes()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resized on a hidden page: its controls follow the new size now.
    tablewin::anchors::followNow(OnscreenFlds());
    // Its columns take their shares of the list's width as the page shows
    // (a hidden list has not had its new width yet).
    kinds::Listbox *fields = OnscreenFlds()->OnscreenFlds();
    connect(TabPanel1(), &kinds::PagePanel::Change, this, [this, fields] {
        if (TabPanel1()->value() == 2)
            fields->setColumnWidths(fields->columnWidths());
    });
    OnscreenFlds()->prevText.clear();
    OnscreenFlds()->setValid(false);
    // Reads the document as it is when the window is made, so a layout meant to show its
    // print-time fields has to be loaded before the constructor runs.
    loadOnscreenFields();
    if (label) {
        for (const char *n : {"nextSet", "prevSet"})
            single<ButtonBox>(QString::fromLatin1(n))->setVisible(false);
        single<kinds::Label>(QStringLiteral("StaticText90"))->setVisible(false);
        chooser->setVisible(false);
        // setupTable makes the tabs both hidden and disabled, so both have to be undone.
        tagoraTabs()->setVisible(true);
        tagoraTabs()->setEnabled(true);
    }
}

// The form keeps the hidden rows' table fields and two popups parked past
// its right edge, and they stood in the Tab order after "Footer Height:":
// five Tabs left the keyboard where nothing showed it.
bool labelsetup::focusNextPrevChild(bool next)
{
    // The inherited handling gets its turn only when tabToShownControl reports that it did not
    // move the focus.
    return uicommon::tabToShownControl(this, next) || Tabled::focusNextPrevChild(next);
}

// White, with a blue band over the top (under the strip, which draws
// nothing) and a grey one under the buttons.
void labelsetup::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    const int w = width(), h = height();
    g.fillRect(0, 0, w, h, Qt::white);
    g.fillRect(0, 0, w, 77, QColor(0x32, 0x7A, 0xBC));
    // At the window's height of 524 the grey band starts at 474; the OK and Cancel buttons, from
    // 485 to 513, lie inside it.
    g.fillRect(0, h - 50, w, 50, QColor(0xED, 0xED, 0xED));
    g.setPen(QColor(200, 200, 200));
    g.drawLine(0, h - 50, w, h - 50);
}

// Both ways in go through here and so work on the window g_setup points to. That window may still
// hold state from its last use, which is why the callers set m_replaced anew each time.
labelsetup *labelsetup::instance(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens)
{
    return layoutwin::sharedInstance(g_setup, layout, opens);
}

bool labelsetup::isOpen() { return !g_setup.isNull(); }

// The names are those of setupTable. They are plain strings, so a misspelt one is not noticed by
// the compiler but at run time.
kinds::TextField *labelsetup::field(const char *name) const { return single<kinds::TextField>(QString::fromLatin1(name)); }
kinds::PopupMenu *labelsetup::popup(const char *name) const { return single<kinds::PopupMenu>(QString::fromLatin1(name)); }
kinds::PagePanel *labelsetup::TabPanel1() const { return single<kinds::PagePanel>(kPanel); }
kinds::Listbox *labelsetup::Labelsizes() const { return single<kinds::Listbox>(QStringLiteral("Labelsizes")); }
Tabbar *labelsetup::tagoraTabs() const { return single<Tabbar>(QStringLiteral("tagoraTabs")); }
LabelCreateNewOnscreenFields *labelsetup::OnscreenFlds() const
{
    // The kind is registered with "QWidget" as its class, so the control is fetched as a plain
    // widget and then cast; the cast gives null if another type stands under the name.
    return dynamic_cast<LabelCreateNewOnscreenFields *>(single<QWidget>(QStringLiteral("OnscreenFlds")));
}

void labelsetup::showPage(const QString &row)
{
    // A text that names no page leaves the current page showing. "Fields" matches entry 2 and so
    // selects page 2, in the full and the cut-down form alike.
    for (int i = 0; i < int(kPages.size()); ++i)
        if (row.compare(kPages[i], Qt::CaseInsensitive) == 0)
            return TabPanel1()->setValue(i);
}

void labelsetup::prevSet_Action()
{
    // Wraps around: from row 0 of six it goes to row 5. Only the chooser is moved; the page
    // follows through its Change signal.
    kinds::PopupMenu *p = popup("PopupMenu1");
    p->setListIndex(p->listIndex() > 0 ? p->listIndex() - 1 : p->ListCount() - 1);
}

void labelsetup::nextSet_Action()
{
    // The mirror of prevSet_Action: from the last row it goes back to row 0.
    kinds::PopupMenu *p = popup("PopupMenu1");
    p->setListIndex(p->listIndex() < p->ListCount() - 1 ? p->listIndex() + 1 : 0);
}

void labelsetup::tagoraTabs_TabChanged(int index)
{
    // The tabs "Size", "Fields" and "Database" stand for pages 0, 2 and 3 of the panel. Other
    // indexes, such as -1 for no tab, are ignored. The chooser is not moved along, as it is hidden
    // when the tabs show.
    const int pages[] = {0, 2, 3};
    if (index >= 0 && index < 3)
        TabPanel1()->setValue(pages[index]);
}

// A hidden row shows its popup and search string only with a label.
void labelsetup::rowRule(int row)
{
    // row counts from 0 and the names from 1 or 2: row 1 means fld2lab, fld2labsql and PopupMenu3.
    const QByteArray n = QByteArray::number(row + 1);
    kinds::PopupMenu *p = popup(QByteArray("PopupMenu" + QByteArray::number(row + 2)).constData());
    kinds::TextField *sql = field(QByteArray("fld" + n + "labsql").constData());
    const bool shown = !text(field(QByteArray("fld" + n + "lab").constData())).trimmed().isEmpty();
    // A label of blanks counts as none. The row is then emptied as well as hidden, so no kind or
    // query lingers in controls nobody can see.
    if (!shown) {
        p->setListIndex(p->ListCount() - 1);
        setText(sql, QString());
    }
    p->setVisible(shown);
    sql->setVisible(shown);
    member<kinds::Label>(QStringLiteral("datLbl"), row)->setVisible(shown);
    member<kinds::Label>(QStringLiteral("searchStrLbl"), row)->setVisible(shown);
    // Rows 0 and 1 have rows stacked below them that must move when a search string appears or
    // goes; the last row has none.
    if (row < 2)
        setFieldPos();
}

void labelsetup::kindChosen(int row)
{
    // Translates the word picked into the table name and the query behind it: "Log" in row 0 puts
    // "halvxlog" into fld1lab1 and "SELECT * FROM log" into fld1labsql, replacing what stood
    // there.
    const QByteArray n = QByteArray::number(row + 1);
    const QString chosen = popup(QByteArray("PopupMenu" + QByteArray::number(row + 2)).constData())->Text();
    for (const KindRow &k : kindRows(false))
        if (chosen.compare(k.word, Qt::CaseInsensitive) == 0) {
            setText(field(QByteArray("fld" + n + "lab1").constData()), k.table);
            setText(field(QByteArray("fld" + n + "labsql").constData()), k.query);
            return;
        }
    // The blank row clears the table name only. The query is left to rowRule, which empties it
    // when the label goes.
    if (chosen.isEmpty())
        setText(field(QByteArray("fld" + n + "lab1").constData()), QString());
}

// Rows 2 and 3 stacked below the row above, under its search string when
// that row has a label.
void labelsetup::setFieldPos()
{
    // Both helpers change y alone, so the columns keep their x. below leaves a gap of 15 under the
    // control above.
    auto below = [](QWidget *w, const QWidget *above) { w->move(w->x(), above->y() + above->height() + 15); };
    auto top = [](QWidget *w, const QWidget *as) { w->move(w->x(), as->y()); };
    // Row 2 has to be placed before row 3, because row 3 is measured from where row 2 has just
    // been put.
    for (int r = 1; r < 3; ++r) {
        const QByteArray prev = "fld" + QByteArray::number(r), cur = "fld" + QByteArray::number(r + 1);
        kinds::TextField *lab = field(cur + "lab"), *sql = field(cur + "labsql");
        // In setupTable's numbers, the first label is at 126 and 22 high: with no text in it, row
        // 2 goes to 126 + 22 + 15 = 163. With text, its search string at 159 shows too, and row 2
        // goes to 159 + 22 + 15 = 196.
        below(lab, text(field(prev + "lab")).trimmed().isEmpty() ? field(prev + "lab") : field(prev + "labsql"));
        top(member<kinds::Label>(QStringLiteral("fldLbl"), r), lab);
        top(popup(QByteArray("PopupMenu" + QByteArray::number(r + 2)).constData()), lab);
        below(sql, lab);
        top(member<kinds::Label>(QStringLiteral("datLbl"), r), lab);
        top(member<kinds::Label>(QStringLiteral("searchStrLbl"), r), sql);
    }
}

void labelsetup::Labelsizes_DoubleClick()
{
    kinds::Listbox *list = Labelsizes();
    const int row = list->currentRow();
    // A double click with no current row, or on a row without a first cell, leaves the fields as
    // they are.
    if (row < 0 || !list->item(row, 0))
        return;
    // The row's tag holds the whole stock line, so margins and page size are at hand although the
    // list shows only the name and the label size.
    const init::StockEntry e = init::stockEntry(list->item(row, 0)->data(Qt::UserRole).toString());
    auto shown = [](double v) { return newlayout::lengthForEditing(v); };
    setText(field("leftm"), shown(e.left));
    setText(field("topm"), shown(e.top));
    setText(field("lheight"), shown(e.height));
    setText(field("lwidth"), shown(e.width));
    setText(field("numacross"), e.across);
    setText(field("numdown"), e.down);
    // For a page of one label the page takes the texts just put into lheight and lwidth, so these
    // two lines have to stay below the ones that fill those fields.
    setText(field("pageh"), e.pageOfOneLabel ? text(field("lheight")) : shown(e.pageHeight));
    setText(field("pagew"), e.pageOfOneLabel ? text(field("lwidth")) : shown(e.pageWidth));
}

void labelsetup::clearfields()
{
    // setForm passes over an older row whose entry is empty, so without this clearing the previous
    // layout's label, table and query would stay in the form. The sheet fields are not cleared
    // here because setForm overwrites each of them.
    for (const char *n : {"footh", "fld1lab", "fld1lab1", "fld1labsql", "fld2lab", "fld2lab1", "fld2labsql", "fld3lab",
                          "fld3lab1", "fld3labsql"})
        setText(field(n), QString());
    for (int i = 1; i <= 10; ++i) {
        setText(field(QByteArray("heads" + QByteArray::number(i)).constData()), QString());
        setText(field(QByteArray("heads" + QByteArray::number(i) + "W").constData()), QString());
    }
    for (const char *n : {"calcs", "calcDb", "calc1", "calc2", "calc3", "calc4", "calc5", "total", "rel1name", "rel1",
                          "rel1db", "rel2name", "rel2", "rel2db", "rel3name", "rel3", "rel3db"})
        setText(field(n), QString());
}

classicform::Form labelsetup::form() const
{
    // Starts from the form as it was read, not from a blank one: parts without a field of their
    // own here, such as the password and the older rows' entries, are carried through to the save.
    classicform::Form f = m_loaded;
    auto t = [this](const QByteArray &n) { return text(field(n.constData())); };
    f.name = t("EditField1");
    // The values are matched to the sheet's members by position: query and source come between the
    // label's height and the page's width. Moving one here shifts a text into the wrong member
    // without a compile error.
    f.sheet = {t("topm"), t("leftm"), t("numacross"), t("numdown"), t("lwidth"), t("lheight"),
               t("sqlstrin"), t("dbase"), t("pagew"), t("pageh")};
    f.footerHeight = t("footh");
    for (int i = 0; i < 10; ++i) {
        f.headings[size_t(i)] = t("heads" + QByteArray::number(i + 1));
        f.widths[size_t(i)] = t("heads" + QByteArray::number(i + 1) + "W");
    }
    for (int r = 0; r < 3; ++r) {
        const QByteArray n = "rel" + QByteArray::number(r + 1);
        // The order is name, query, database, section; the query is the field with the bare name,
        // "rel1" for the first relation.
        f.relations[size_t(r)] = {t(n + "name"), t(n), t(n + "db"), popup(QByteArray(n + "In").constData())->Text()};
    }
    f.calcs = t("calcs");
    f.calcDb = t("calcDb");
    for (int i = 0; i < 5; ++i)
        f.calc[size_t(i)] = t("calc" + QByteArray::number(i + 1));
    f.total = t("total");
    return f;
}

void labelsetup::setForm(const classicform::Form &f)
{
    // Kept before the fields are filled: form starts from m_loaded, and PushButton1_Action
    // compares the footer height with it.
    m_loaded = f;
    auto set = [this](const QByteArray &n, const QString &v) { setText(field(n.constData()), v); };
    set("topm", shownLength(f.sheet.top));
    set("leftm", shownLength(f.sheet.left));
    set("numacross", f.sheet.across);
    set("numdown", f.sheet.down);
    set("lwidth", shownLength(f.sheet.width));
    set("lheight", shownLength(f.sheet.height));
    set("pagew", shownLength(f.sheet.pageWidth));
    set("pageh", shownLength(f.sheet.pageHeight));
    set("sqlstrin", f.sheet.query);
    set("dbase", f.sheet.source);
    set("footh", shownLength(f.footerHeight));
    for (int i = 0; i < 10; ++i) {
        set("heads" + QByteArray::number(i + 1), f.headings[size_t(i)]);
        set("heads" + QByteArray::number(i + 1) + "W", f.widths[size_t(i)]);
    }
    for (int r = 0; r < 3; ++r) {
        const QByteArray n = "rel" + QByteArray::number(r + 1);
        const classicform::Relation &rel = f.relations[size_t(r)];
        set(n + "name", rel.name);
        set(n, rel.query);
        set(n + "db", rel.database);
        kinds::PopupMenu *in = popup(QByteArray(n + "In").constData());
        // The window can be filled more than once, so the rows are removed first; otherwise the
        // three sections would pile up at each load.
        in->DeleteAllRows();
        for (const char *s : kSections)
            in->AddRow(QString::fromLatin1(s));
        // Letter case is ignored. A section that is none of the three selects nothing here.
        for (int i = 0; i < 3; ++i)
            if (rel.section.compare(QLatin1String(kSections[i]), Qt::CaseInsensitive) == 0)
                in->setListIndex(i);
    }
    set("calcs", f.calcs);
    set("calcDb", f.calcDb);
    for (int i = 0; i < 5; ++i)
        set("calc" + QByteArray::number(i + 1), f.calc[size_t(i)]);
    set("total", f.total);
    // The older rows: label, then the query and table of its look-up.
    for (int r = 0; r < 3; ++r) {
        // An entry reads label, "^", table, "~", query. "Item^halvxitem~SELECT * FROM items" gives
        // the label "Item", the query "SELECT * FROM items" and the table "halvxitem".
        const QString &s = f.entries[size_t(r)];
        if (s.isEmpty())
            continue;
        const QByteArray n = "fld" + QByteArray::number(r + 1);
        set(n + "lab", s.section(QLatin1Char('^'), 0, 0));
        const QString lookup = s.section(QLatin1Char('^'), 1, 1);
        const QString q = lookup.section(QLatin1Char('~'), 1, 1);
        // Without a query the row keeps its label and no look-up is filled in.
        if (q.isEmpty())
            continue;
        set(n + "labsql", q);
        // The table is what remains of the look-up once the query and the "~" are taken out:
        // "halvxitem~SELECT * FROM items" leaves "halvxitem". Works on a copy, so lookup itself is
        // unchanged.
        const QString table = QString(lookup).remove(q).remove(QLatin1Char('~'));
        set(n + "lab1", table);
        // Follows the row order of the popup, with the blank row as the fifth entry, because the
        // index found is used as the row to select.
        const char *tables[] = {"halvxitem", "halvxusers", "halvxlocs", "halvxlog", ""};
        kinds::PopupMenu *p = popup(QByteArray("PopupMenu" + QByteArray::number(r + 2)).constData());
        // Index 4 stands for the blank row wherever it lies. The others count only if the popup
        // has such a row: in the cut-down form ListCount() - 1 is 1, so 0 is the one kind that can
        // be chosen.
        for (int i = 0; i < 5; ++i)
            if (table.compare(QLatin1String(tables[i]), Qt::CaseInsensitive) == 0 && (i < p->ListCount() - 1 || i == 4)) {
                p->setListIndex(i == 4 ? p->ListCount() - 1 : i);
                break;
            }
    }
    // Taken last, once the fields are filled, and read back from them instead of copied from f,
    // because shownLength may spell a length differently from the file. sheetRefusal and headLines
    // receive it beside the sheet as typed.
    m_shown = form().sheet;
}

void labelsetup::loadOnscreenFields()
{
    LabelCreateNewOnscreenFields *editor = OnscreenFlds();
    kinds::Listbox *list = editor->OnscreenFlds();
    // Emptied before the layout is looked up, so that with no current layout the list ends up
    // empty and does not keep old rows.
    list->setRowCount(0);
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(m_layout.doc);
    if (!layout)
        return;
    // Gives rowsOf the first field name of a table, or an empty text when the table has none.
    const auto first = [](const QString &table) { return importstuff::getFieldNames(table).value(0); };
    for (const newlayout::PrintTimeRow &row : classicform::rowsOf(layout->fieldNames, kindTitles(), first))
        editor->addRow(row);
}

// The layout at path read into the engine and the form; false (with the
// engine's message, or one naming the file) when it holds nothing to read.
bool labelsetup::readInto(const QString &path)
{
    const QFileInfo info(path);
    // The checks on the file come before loadtemplate, so a missing, empty or unreadable file is
    // reported while the open document is still untouched.
    if (!info.isFile()) {
        ui::msgbox(QStringLiteral("The layout \"%1\" cannot be read").arg(info.fileName()));
        return false;
    }
    if (info.size() == 0) {
        ui::msgbox(QStringLiteral("This file is empty and cannot be read"));
        return false;
    }
    // Opened only to find out whether it can be read; the file closes again at the end of this if,
    // before the engine loads it.
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        ui::msgbox(QStringLiteral("The layout \"%1\" cannot be read").arg(info.fileName()));
        return false;
    }
    if (pl::loadtemplate(m_layout, m_layout.run, path, false) == pl::LoadOutcome::Refused)
        return false;
    // The record list's read leaves the header and footer lines out: the
    // form writes the whole layout back.
    if (pl::recordpage()->shownPage() == 3)
        pl::splitwholetemplate(m_layout.doc);
    return true;
}

bool labelsetup::loaddetails(label::Document &doc)
{
    // Runs before the path is checked, so after a false return the headings, relations and
    // calculations are blank; editLayoutSettings deletes the window in that case.
    clearfields();
    const QString path = doc.file.labellayoutname;
    if (path.isEmpty()) {
        ui::msgbox(QStringLiteral("You need to select a layout to edit it"));
        return false;
    }
    if (!readInto(path))
        return false;
    // processdetails compares its target with savename to tell a save under the same name from one
    // under a new name.
    doc.file.savename = path;
    // Cut after the last "/", which stays with the folder: "/a/b/Shelf" gives "/a/b/" and the name
    // "Shelf", so that processdetails can simply join the two. With no "/" the folder is empty and
    // the whole text is the name.
    doc.file.filePath = path.trimmed().left(path.trimmed().lastIndexOf(QLatin1Char('/')) + 1);
    setText(EditField1(), path.trimmed().mid(path.trimmed().lastIndexOf(QLatin1Char('/')) + 1));
    setForm(classicform::readForm(doc.header(), doc.items()));
    return true;
}

// doc has to be the document of m_layout: loadtemplate and parselabellayout fill m_layout, while
// the form is then read from doc. The only failure is a missing templates folder, found before
// anything in the document is changed.
bool labelsetup::clearnew(label::Document &doc)
{
    const QString root = pl::templatesFolder();
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        ui::msgbox(QStringLiteral("Error: Label Templates folder not found."));
        return false;
    }
    const QDir templates(QDir(root).absoluteFilePath(QStringLiteral("Templates")));
    if (!templates.exists())
        QDir(root).mkpath(QStringLiteral("Templates"));
    // Points at the "Templates" subfolder while the blank template is read; it is set back to the
    // templates folder itself further down, so no return may be added in between.
    pl::lpath2() = templates.absolutePath() + QLatin1Char('/');
    clearfields();
    const QString blank = templates.absoluteFilePath(QStringLiteral("BlankTemplate"));
    // Written only when missing: a template of the user's stays as it is.
    // Whole or not at all: a template cut short by a full disk would be
    // refused, with a message, at every new layout from then on.
    if (!QFileInfo::exists(blank)) {
        // Each line is closed with a carriage return, including the last.
        QByteArray bytes;
        for (const QString &line : classicform::builtInBlankTemplate())
            bytes += line.toUtf8() + '\r';
        platform::writeWhole(blank, bytes);
    }
    doc.file.labellayoutname = blank;
    // A template that is missing, empty or unreadable: the built-in lines
    // from memory, never the previous layout's.
    bool read = false;
    const QFileInfo info(blank);
    if (info.isFile() && info.size() > 0)
        if (QFile file(blank); file.open(QIODevice::ReadOnly)) {
            // Only Loaded counts as read; any other outcome falls through to the built-in lines
            // below.
            read = pl::loadtemplate(m_layout, m_layout.run, blank, false) == pl::LoadOutcome::Loaded;
            if (read)
                pl::splitwholetemplate(m_layout.doc);
        }
    if (!read) {
        const QStringList lines = classicform::builtInBlankTemplate();
        doc.setHeader(lines.mid(0, 2));
        doc.setItems(lines.mid(2));
        pl::parselabellayout(m_layout, m_layout.run, lines[0]);
    }
    pl::lpath2() = QDir(root).absolutePath() + QLatin1Char('/');
    const QString untitled = pl::lpath2() + QStringLiteral("Untitled");
    // savename and labellayoutname both leave the blank template for "Untitled", so a save with
    // the proposed name goes to that file and not over the template.
    doc.file.savename = untitled;
    doc.file.filePath = pl::lpath2();
    doc.file.labellayoutname = untitled;
    // Read from doc after either branch, so the form is filled the same way from the template's
    // file and from the built-in lines.
    classicform::Form f = classicform::readForm(doc.header(), doc.items());
    // A new layout carries no password, whatever the template's.
    f.password.clear();
    setForm(f);
    setText(EditField1(), QStringLiteral("Untitled"));
    // The print-time fields are the template's, not the last layout's.
    if (read)
        loadOnscreenFields();
    else
        OnscreenFlds()->OnscreenFlds()->setRowCount(0);
    // With the name selected, the first key typed replaces "Untitled".
    EditField1()->setFocus();
    EditField1()->selectAll();
    return true;
}

bool labelsetup::processdetails(label::Document &doc)
{
    // The form is read once, so the texts checked below are exactly the ones written.
    const classicform::Form f = form();
    const QList<newlayout::PrintTimeRow> rows = OnscreenFlds()->rows();
    QList<Typed> texts{{QStringLiteral("Top Margin:"), f.sheet.top},      {QStringLiteral("Left Margin:"), f.sheet.left},
                       {QStringLiteral("Number Across:"), f.sheet.across}, {QStringLiteral("Number Down:"), f.sheet.down},
                       {QStringLiteral("Width:"), f.sheet.width},         {QStringLiteral("Height:"), f.sheet.height},
                       {QStringLiteral("Search String:"), f.sheet.query}, {QStringLiteral("Database:"), f.sheet.source},
                       {QStringLiteral("Page Width:"), f.sheet.pageWidth}, {QStringLiteral("Page Height:"), f.sheet.pageHeight},
                       {QStringLiteral("Footer Height:"), f.footerHeight, QStringLiteral("|<>")}};
    // A print-time row is stored with "^" and "~" between its parts, so these are barred along
    // with "|". The values may hold "~" but not "^".
    for (const newlayout::PrintTimeRow &r : rows) {
        texts << Typed{QStringLiteral("Name"), r.name, QStringLiteral("|^~")}
              << Typed{QStringLiteral("Field/Values"), r.values, QStringLiteral("|^")}
              << Typed{QStringLiteral("Starting Value"), r.start, QStringLiteral("|^~")};
    }
    for (int i = 0; i < 10; ++i)
        texts << Typed{QStringLiteral("%1:").arg(i + 1), f.headings[size_t(i)], QStringLiteral("|<>")}
              << Typed{QStringLiteral("Width"), f.widths[size_t(i)], QStringLiteral("|<>")};
    // Queries and calculations may hold "<" and ">" (comparisons, query
    // codes): only "|" would shift their fields.
    for (const classicform::Relation &r : f.relations)
        texts << Typed{QStringLiteral("Name:"), r.name} << Typed{QStringLiteral("Relation:"), r.query}
              << Typed{QStringLiteral("Database:"), r.database};
    texts << Typed{QStringLiteral("SQL:"), f.calcs} << Typed{QStringLiteral("Database:"), f.calcDb};
    for (int i = 0; i < 5; ++i)
        texts << Typed{QStringLiteral("Calc %1:").arg(i + 1), f.calc[size_t(i)]};
    texts << Typed{QStringLiteral("Total:"), f.total};
    // The name is tested first, then the texts; up to here nothing in the document or on disk has
    // changed, so a refusal needs no undoing.
    if (nameRefused(f.name) || formRefused(texts))
        return false;

    // The lines are built beside the document's own ones, which serve as the source and are not
    // altered here.
    const QStringList head = classicform::headLines(f, rows, kindTitles(), doc.header(), &m_shown);
    const QStringList items = classicform::itemLines(f, doc.items());
    const label::LayoutFile &file = doc.file;
    const QString target = file.filePath + f.name;
    // The same name in other letter case means the same file: with savename "/L/Shelf" and "shelf"
    // typed, the path stays that of the open layout. Another name gives a path in the same folder,
    // as filePath ends in "/".
    const QString path = target.compare(file.savename, Qt::CaseInsensitive) == 0 ? file.labellayoutname : target;
    // Asked before the save, after which the file exists either way; afterSave needs to know
    // whether it is new to the index.
    const bool existed = QFileInfo::exists(path);
    // The engine's lines change only with the file: a declined or failed
    // save leaves the form and the open layout as they were.
    if (pl::savetemplatelines(doc, 0, f.name, head, items) != pl::SaveOutcome::Written)
        return false;
    // Left for PushButton1_Action, which opens this file, as the name written may differ from the
    // one that was open.
    m_written = QFileInfo(path).absoluteFilePath();
    afterSave(m_layout, doc, path, existed);
    return true;
}

void labelsetup::PushButton1_Action()
{
    label::Document &doc = m_layout.doc;
    // A sheet that cannot make a page is refused before anything changes:
    // the form stays as typed.
    if (const std::optional<QString> refused = classicform::sheetRefusal(form().sheet, m_shown)) {
        ui::msgbox(*refused);
        return;
    }
    // The footer stands at the page's foot: a height typed that the layout
    // would read as another (a decimal comma, a word) or that puts it off
    // the page is refused as the sizes are. One left as the layout held it
    // is written back as it stood.
    const QString footer = text(field("footh"));
    if (const std::optional<QString> refused =
            footer == shownLength(m_loaded.footerHeight)
                ? std::nullopt
                : classicform::pageFooterRefusal(footer, form().sheet, "Footer Height:")) {
        ui::msgbox(*refused);
        return;
    }
    // A layout on the built-in data with no query prints serial numbers.
    kinds::TextField *query = field("sqlstrin");
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc);
    // The "," is put into the field itself, because processdetails reads the form anew and would
    // not see a value held only here. Layouts fed from Excel or CSV keep their empty query.
    if (query->text().trimmed().isEmpty() && !(layout && (layout->excelLabel || layout->csvLabel)))
        query->setText(QStringLiteral(","));
    if (!processdetails(doc))
        return; // declined, refused or not written: the form stays
    // The folder and the open layout's name are set to the file just written before the editor is
    // called, which is handed the bare file name.
    const QFileInfo written(m_written);
    pl::lpath2() = written.absolutePath() + QLatin1Char('/');
    doc.file.labellayoutname = written.absoluteFilePath();
    m_opens.openInEditMode(m_layout, written.fileName());
    // Closes directly and not through cancel, which would load the replaced layout again over the
    // one just opened.
    closeWindow();
}

void labelsetup::editLayoutSettings(pl::OpenLayout &layout, layoutwin::LayoutOpens &opens, QWidget *parent)
{
    label::Document &doc = layout.doc;
    const QString path = doc.file.labellayoutname;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui::msgbox(QStringLiteral("You need to select a layout to edit it"));
        return;
    }
    // An empty or unreadable file would leave the form with the previous
    // layout's lines, which OK would then write under this name.
    {
        const QFileInfo info(path);
        if (info.size() == 0) {
            ui::msgbox(QStringLiteral("This file is empty and cannot be read"));
            return;
        }
        if (QFile file(info.absoluteFilePath()); !file.open(QIODevice::ReadOnly)) {
            ui::msgbox(QStringLiteral("The layout \"%1\" cannot be read").arg(info.fileName()));
            return;
        }
    }
    // Loaded before instance is called: if that has to make the window, the constructor takes the
    // print-time rows from the document as it then stands. loaddetails reads the file once more
    // for the form.
    if (pl::loadtemplate(layout, layout.run, path, false) == pl::LoadOutcome::Refused)
        return;
    pl::splitwholetemplate(layout.doc);
    // A protected layout shows after its password: the prompt loads it into
    // the form and shows the window itself. The header read here is the
    // one asked against, whatever page the main window shows.
    const QString stored = value(part(doc.header().value(0).split(QLatin1Char('|')), 0));
    doc.file.filePass = stored;
    // A value of nothing but blanks counts as no password, and the form opens without the prompt.
    doc.file.passExists = !stored.trimmed().isEmpty();
    if (doc.file.passExists) {
        enterPassword *prompt = enterPassword::instance(layout, opens);
        prompt->passMode = 1;
        prompt->showWithin(parent);
        return;
    }
    labelsetup *w = instance(layout, opens);
    // The shared window may still remember a layout from an earlier createNewLayout; left in
    // place, Cancel would load that one over the layout edited now.
    w->m_replaced.clear();
    if (!w->loaddetails(doc)) {
        // Deleting the window also empties g_setup, so the next call does not meet a half-filled
        // form.
        delete w;
        return;
    }
    w->showWithin(parent);
}

void labelsetup::cancel()
{
    // A new layout given up: the editor goes back to the layout it showed,
    // not the blank template under that layout's caption, which a print
    // would print and an edit would edit.
    if (const QString replaced = std::exchange(m_replaced, QString()); !replaced.isEmpty()) {
        // The name is set before the load that uses the same path. m_replaced has already been
        // emptied by the exchange, so a second cancel only closes.
        pl::SetLabelLayoutName(m_layout.doc, nullptr, replaced);
        pl::loadtemplate(m_layout, m_layout.run, replaced, false);
    }
    closeWindow();
}

void labelsetup::createNewLayout(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent)
{
    labelsetup *w = instance(layout, opens);
    // Noted before clearnew runs, which sets labellayoutname first to the blank template and then
    // to "Untitled".
    const QString shown = layout.doc.file.labellayoutname;
    // A name without a file behind it, as after an earlier new layout never saved, is not
    // remembered; Cancel then has nothing to load and just closes.
    w->m_replaced = QFileInfo(shown).isFile() ? shown : QString();
    // Shown first, so that clearnew can give the keyboard to the name field of a visible window.
    // If the templates folder is missing, the window is closed again after the message.
    w->showWithin(parent);
    if (!w->clearnew(layout.doc))
        w->closeWindow();
}
