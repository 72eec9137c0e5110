/*
 * Runs the wizard that makes a new label layout: five pages in one panel, moved by
 * LabelCreateNew1. nextBtn_Action asks the page shown for valid(), then picks the next from the
 * data source chosen, tagora and dbInited, so some pages are passed over. From the fields page it
 * calls BuildLayout, which gathers what all pages hold through entries(), writes the layout file
 * and opens it for editing. The size page's text boxes are the one store of the sheet: its checks,
 * its preview and the written layout read them afresh.
 */
#include "layoutwin/newlayoutwizard.h"
#include "layoutwin/librarywindows.h"

#include "layout/layoutfiles.h"
#include "layout/layoutlinks.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/listbuilder.h"
#include "layoutwin/setupdb.h"
#include "personality/fieldlists.h"
#include "prefs/prefs.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/labelrun.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "uicommon/Tabbar.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"
#include "uitable/pictures.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace pl = parselabels;

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;

namespace {

// A QPointer turns null by itself once the wizard is deleted. A wizard that is closed but not yet
// deleted is still non-null, which is why isOpen and instance also ask isClosed.
QPointer<LabelCreateNew1> g_wizard;

const QColor kAccent(23, 116, 214);
const QColor kGrey(200, 200, 200);

// Letter case does not count, neither for the marker texts and table titles in the field list nor
// for field names: "Batch" and "BATCH" are the same name.
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString text(const kinds::TextField *f) { return f ? f->text() : QString(); }

ControlRecord caption(const char *name, const QString &t, int x, int y, int w, int h, int align = 2)
{
    return control(QStringLiteral("Label"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("Text"), t)
        .set(QStringLiteral("TextAlign"), align)
        .set(QStringLiteral("Multiline"), true);
}

ControlRecord button(const char *name, const QString &t, int x, int y, int w, int h)
{
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name)).at(x, y, w, h).set(QStringLiteral("text"), t);
}

// Millimetres as preview pixels: points at 72 per inch, rounded down.
// A margin is not bounded as the sizes are, so the pixels are held to what
// an int carries: a margin of a light year would not wrap round.
int mmToPx(double mm)
{
    // For example 210 mm is 210 / 25.4 * 72 = 595.27, so 595 pixels, and 297 mm gives 841.
    const double px = std::floor(mm / 25.4 * 72.0);
    // NaN is sorted out first, since std::clamp would hand it through and turning it into an int
    // is undefined. The bound of 1e9 fits a 32-bit int.
    return std::isnan(px) ? 0 : int(std::clamp(px, -1e9, 1e9));
}

// A filled or outlined rectangle at a transparency in per cent.
void fill(QPainter &g, const QRect &r, const QColor &c, int transparency = 0)
{
    // The opacity is set between save and restore, so the caller's painter goes on with its own.
    g.save();
    g.setOpacity(uicommon::opacityFor(transparency));
    g.fillRect(r, c);
    g.restore();
}

void outline(QPainter &g, const QRect &r, const QColor &c, int transparency = 0)
{
    g.save();
    g.setOpacity(uicommon::opacityFor(transparency));
    uicommon::drawRect(g, r, c);
    g.restore();
}

// Reads and sets a list cell without raising the page's edit check.
QString cell(const kinds::Listbox *l, int r, int c) { return l ? l->Cell(r, c) : QString(); }

} // namespace

// ---- The page base ----------------------------------------------------------

SlidingWindowContainer::SlidingWindowContainer(const QString &name, QWidget *parent)
    : Tabled(name, QSize(706, 385), parent)
{
    // The same 706 by 385 as the wizard's PagePanel1, so that a page moved to 0, 0 covers the
    // panel exactly.
    setFixedSize(706, 385);
}

bool SlidingWindowContainer::valid()
{
    // CheckValid runs anew on each call and mvalid is overwritten, so an answer from an earlier
    // visit to the page does not count.
    mvalid = CheckValid();
    return mvalid;
}

// ---- Page 0: name and size ----------------------------------------------------

namespace {

// The eight measurement fields: name, caption, cue, help, column, row.
struct Measure {
    const char *field, *caption, *captionText, *cue, *help;
    int column, row;
};
// The field names are keys: sheet(), checkSizes(), paintPreview() and the wizard's entries() look
// the boxes up by these strings, so a name changed here has to change in all of them and in
// kTabOrder.
const Measure kMeasures[] = {
    {"lblWidFld", "lblWidLbl", "Item Width", "Label Width", "The Width Of The Label", 0, 0},
    {"lblHeiFld", "lblHeiLbl", "Item Height", "Label Height", "The Height Of The Label", 1, 0},
    {"nAcrossFld", "nAcrossLbl", "Number Across", "Labels Across", "The Number Of Labels Across The Page", 0, 1},
    {"nDownFld", "nDownLbl", "Number Down", "Labels Down", "The Number Of Labels Down The Page", 1, 1},
    {"pageWidFld", "pageWidLbl", "Page Width", "Page Width", "", 0, 2},
    {"pageHeiFld", "pageHeiLbl", "Page Height", "Page Height", "", 1, 2},
    {"lMargFld", "lMargLbl", "Left Margin", "Left Margin", "", 0, 3},
    {"tMargFld", "tMargLbl", "Top Margin", "Top Margin", "", 1, 3},
};
// Keyboard order on the custom panel.
const char *const kTabOrder[] = {"lMargFld", "tMargFld", "nAcrossFld", "nDownFld",
                                 "lblWidFld", "lblHeiFld", "pageWidFld", "pageHeiFld"};

// Largest count and length the sheet check takes: beyond them a sheet is
// no sheet any printer feeds, and the preview would not end.
constexpr double kMaxCount = 100000;
// The same number as kMaxCount, and paintPreview relies on that: it holds its counts as well as
// its lengths to this one bound.
constexpr double kMaxLength = 100000; // mm

// A typed count or length that passes the sheet check.
bool positive(const std::optional<double> &v, double max) { return v && *v > 0 && *v <= max; }

// A number written back as plain decimal text in the user's format.
QString shown(double v) { return newlayout::lengthForEditing(v); }

} // namespace

// The order matters: the controls exist only after build, and the handlers are connected before
// the stock list is filled, because choosing the list's first entry at the end is what puts sizes
// into the boxes.
LabelCreateNewSize::LabelCreateNewSize(QWidget *parent) : SlidingWindowContainer(QStringLiteral("LabelCreateNewSize"), parent)
{
    LayoutTable t;
    t << caption("nameLbl", QStringLiteral("Layout Name:"), 65, 8, 131, 28, 3)
      << control(QStringLiteral("TextField"), QStringLiteral("nameFld")).at(207, 8, 286, 28)
      << button("otherSizBtn", QStringLiteral("Sizes In mm"), 505, 8, 118, 28).hidden().disabled()
      << control(QStringLiteral("Tabbar"), QStringLiteral("Tabbar1"))
             .at(12, 44, 439, 28)
             .set(QStringLiteral("Tabs"), QStringLiteral("Select Layout Size\rCreate Custom Size"))
             .set(QStringLiteral("ShowTopLines"), true)
      << control(QStringLiteral("PagePanel"), QStringLiteral("PagePanel1"))
             .at(0, 71, 451, 306)
             .set(QStringLiteral("PanelCount"), 2)
      << control(QStringLiteral("Canvas"), QStringLiteral("previewCanv")).at(457, 44, 239, 333)
      << control(QStringLiteral("Listbox"), QStringLiteral("sizesLst"))
             .in(QStringLiteral("PagePanel1"), 1)
             .at(12, 71, 439, 306)
             .set(QStringLiteral("ColumnCount"), 3)
             .set(QStringLiteral("DefaultRowHeight"), 30)
      << control(QStringLiteral("Canvas"), QStringLiteral("borderCanv")).in(QStringLiteral("PagePanel1"), 2).at(12, 71, 439, 306);
    // Two columns at x 53 and 257, rows 67 pixels apart from y 100: column 1, row 2 lands at 257,
    // 234, and its caption 24 pixels lower. The table counts panels from 1, so panel 2 is the
    // custom size panel.
    for (const Measure &m : kMeasures) {
        const int x = m.column ? 257 : 53, y = 100 + m.row * 67;
        ControlRecord f = control(QStringLiteral("TextField"), QString::fromLatin1(m.field))
                              .in(QStringLiteral("PagePanel1"), 2)
                              .at(x, y, 140, 22)
                              .set(QStringLiteral("Alignment"), 3)
                              .set(QStringLiteral("CueText"), QString::fromLatin1(m.cue));
        if (*m.help)
            f.set(QStringLiteral("HelpTag"), QString::fromLatin1(m.help));
        t << f
          << caption(m.caption, QString::fromLatin1(m.captionText), x, y + 24, 140, 20)
                 .in(QStringLiteral("PagePanel1"), 2)
                 .set(QStringLiteral("TextSize"), 11);
    }
    build(t);

    kinds::Listbox *list = sizesLst();
    list->setColumnWidths(QStringLiteral("33%,33%,*"));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each call links one box to the next, so eight names take seven calls; the test on i + 1
    // keeps the last call within the array.
    for (int i = 0; i + 1 < int(std::size(kTabOrder)); ++i)
        QWidget::setTabOrder(field(kTabOrder[i]), field(kTabOrder[i + 1]));

    connect(list, &kinds::Listbox::Change, this, [this] { sizesLst_Change(); });
    // A click on the stock already chosen moves no selection, yet the user
    // means that stock: after sizes typed on the custom panel it takes the
    // stock as listed again, so the list never shows one size while the
    // layout is written with another.
    connect(list, &QTableWidget::cellClicked, this, [this, list](int row, int) {
        // A click that does move the selection also comes here, after Change has already run. The
        // second pass writes the same texts, so it does no harm.
        if (row >= 0 && row == list->listIndex())
            sizesLst_Change();
    });
    // A double click goes through the Next button, so the page is checked just as when the button
    // itself is pressed. The page holds no pointer to its wizard and asks current(), which may be
    // null.
    connect(list, &kinds::Listbox::DoubleClick, this, [] {
        if (LabelCreateNew1 *wizard = LabelCreateNew1::current())
            wizard->nextBtn()->push();
    });
    connect(Tabbar1(), &Tabbar::TabChanged, this, [this](int index) {
        PagePanel1()->setValue(index);
        // Back on the stock list the selection stays, and what was typed on
        // the custom panel is kept.
    });
    connect(previewCanv(), &Canvas::Paint, this, [this](QPainter *g) {
        paintPreview(*g, previewCanv()->width(), previewCanv()->height());
    });
    connect(otherSizBtn(), &ButtonBox::Action, this, [this] { otherSizBtn_Action(); });
    Canvas *border = single<Canvas>(QStringLiteral("borderCanv"));
    connect(border, &Canvas::Paint, this, [border](QPainter *g) {
        uicommon::drawRect(*g, QRect(0, 0, border->width(), border->height()), kGrey);
    });
    for (const Measure &m : kMeasures) {
        kinds::TextField *f = field(m.field);
        connect(f, &kinds::TextField::TextChange, this, [this, f] { measurementChanged(f); });
        connect(f, &kinds::TextField::LostFocus, this, [this, f] { measurementChanged(f); });
        // handled tells the field whether the key was used up here; measurementKey says so for
        // Return and leaves other keys to the field.
        connect(f, &kinds::TextField::KeyDown, this,
                [this, f](const QString &key, bool *handled) { *handled = measurementKey(f, key); });
    }
    connect(nameFld(), &kinds::TextField::TextChange, this, [this] { checkSizes(); });
    connect(nameFld(), &kinds::TextField::LostFocus, this, [this] { checkSizes(); });
    connect(nameFld(), &kinds::TextField::KeyDown, this,
            [this](const QString &key, bool *handled) { *handled = nameKey(key); });

    // The stock list, its first entry applied.
    {
        // All the rows at once, the list quiet and undrawn meanwhile.
        const QSignalBlocker quiet(list);
        list->setUpdatesEnabled(false);
        const QList<init::StockSize> sizes = init::labelSizes();
        kinds::Listbox::RowBlock rows;
        for (const init::StockSize &size : sizes) {
            // Cells and tags run side by side, one entry each per stock. The tag is what
            // sizesLst_Change later reads with RowTag to find the full stock entry, since the
            // cells are text for the eye.
            rows.cells << size.cells;
            rows.tags << QVariant(size.tag);
        }
        list->SetRows(3, rows);
        list->setUpdatesEnabled(true);
    }
    // Stands after the block on purpose: the signal blocker has gone by now, so this choice is
    // heard and sizesLst_Change fills the boxes.
    layoutwin::selectFirst(list);
}

kinds::TextField *LabelCreateNewSize::nameFld() const { return single<kinds::TextField>(QStringLiteral("nameFld")); }
// The name has to be one from kMeasures. text() copes with a null field, but the calls that set a
// text or connect a signal use the result without a test.
kinds::TextField *LabelCreateNewSize::field(const char *name) const
{
    return single<kinds::TextField>(QString::fromLatin1(name));
}
kinds::Listbox *LabelCreateNewSize::sizesLst() const { return single<kinds::Listbox>(QStringLiteral("sizesLst")); }
Tabbar *LabelCreateNewSize::Tabbar1() const { return single<Tabbar>(QStringLiteral("Tabbar1")); }
kinds::PagePanel *LabelCreateNewSize::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }
Canvas *LabelCreateNewSize::previewCanv() const { return single<Canvas>(QStringLiteral("previewCanv")); }
ButtonBox *LabelCreateNewSize::otherSizBtn() const { return single<ButtonBox>(QStringLiteral("otherSizBtn")); }

void LabelCreateNewSize::otherSizBtn_Action()
{
    // The units menu names the unit only: every length stays in
    // millimetres, and inMM is left as it is.
    QMenu menu;
    uicommon::addMenuRow(&menu, QStringLiteral("mms"));
    uicommon::addMenuRow(&menu, QStringLiteral("inches"));
    QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
    if (!chosen)
        return;
    const QString row = uicommon::menuRowText(chosen);
    // Compared with the very words added to the menu above, so the two places have to change
    // together.
    if (row == QLatin1String("mms"))
        otherSizBtn()->setText(QStringLiteral("Sizes in mms"));
    else if (row == QLatin1String("inches"))
        otherSizBtn()->setText(QStringLiteral("Sizes in inches"));
}

void LabelCreateNewSize::sizesLst_Change()
{
    // Copies the chosen stock into the eight boxes, then settles the page lock, remembers the
    // result as the sheet shown and asks for a new preview. It may run twice for the same row with
    // the same result.
    kinds::Listbox *list = sizesLst();
    const int row = list->listIndex();
    if (row < 0)
        return; // an emptied selection changes nothing
    const init::StockEntry e = init::stockEntry(list->RowTag(row).toString());
    // Every setText that changes a box sets off measurementChanged and with it checkSizes, on a
    // sheet that is half old and half new. The kept page sizes and the check further down settle
    // what those passes leave behind.
    field("tMargFld")->setText(shown(e.top));
    field("lMargFld")->setText(shown(e.left));
    field("nAcrossFld")->setText(e.across);
    field("nDownFld")->setText(e.down);
    field("lblWidFld")->setText(shown(e.width));
    field("lblHeiFld")->setText(shown(e.height));
    if (e.pageOfOneLabel) {
        // Copies from the label's boxes, which therefore have to be written before the page's.
        field("pageWidFld")->setText(text(field("lblWidFld")));
        field("pageHeiFld")->setText(text(field("lblHeiFld")));
    } else {
        field("pageWidFld")->setText(shown(e.pageWidth));
        field("pageHeiFld")->setText(shown(e.pageHeight));
    }
    // The stock's own page is the one a count of more than one gives back.
    m_pageWidthKept = e.pageOfOneLabel ? text(field("lblWidFld")) : shown(e.pageWidth);
    // These two overwrite what the passes during the writing kept. Take a stock with one label of
    // 100 mm across a page of 210 mm: the lock shows 100 in the page box, but 210 is kept here,
    // and typing 2 across brings 210 back.
    m_pageHeightKept = e.pageOfOneLabel ? text(field("lblHeiFld")) : shown(e.pageHeight);
    checkSizes();
    // Taken after checkSizes, so that it holds the page as the lock left it. sheetRefusal compares
    // the boxes with this copy to tell which of them the user has changed since.
    m_shown = sheet();
    previewCanv()->update();
}

// The texts go out exactly as typed, neither trimmed nor turned into numbers; reading them is left
// to classicform, which also judges them.
classicform::Sheet LabelCreateNewSize::sheet() const
{
    classicform::Sheet s;
    s.top = text(field("tMargFld"));
    s.left = text(field("lMargFld"));
    s.across = text(field("nAcrossFld"));
    s.down = text(field("nDownFld"));
    s.width = text(field("lblWidFld"));
    s.height = text(field("lblHeiFld"));
    s.pageWidth = text(field("pageWidFld"));
    s.pageHeight = text(field("pageHeiFld"));
    return s;
}

std::optional<QString> LabelCreateNewSize::sheetRefusal() const
{
    // The page is written as typed, and one label across (down) copies the
    // label's size into it; the boxes by their captions on the panel.
    classicform::SheetForm form;
    // The order belongs to the form and is not that of kMeasures or kTabOrder. Two captions
    // swapped here would make a message name the wrong box.
    form.boxes = {"Number Across", "Number Down", "Item Width",  "Item Height",
                  "Left Margin",   "Top Margin",  "Page Width", "Page Height"};
    form.page = classicform::PagePolicy::AsTyped;
    form.oneLabelLocksPage = true;
    // What the user changed from the stock size is judged first, so that the
    // message names the box typed; then the sheet whole, a stock size as the
    // list gives it too: the print places only the labels that fit the page,
    // and a stock whose labels run past its page would lose places on every
    // sheet without a word.
    if (std::optional<QString> refused = classicform::sheetRefusal(sheet(), m_shown, form))
        return refused;
    return classicform::sheetRefusal(sheet(), classicform::Sheet{}, form);
}

void LabelCreateNewSize::checkSizes()
{
    // The page boxes are settled first and judged afterwards, so that the flags speak of the page
    // as it ends up. A write to a page box calls this method again through its change signal; that
    // inner pass finds the texts equal and the outer one then sets the flags last.
    kinds::TextField *pageHei = field("pageHeiFld"), *pageWid = field("pageWidFld");
    // Writing the text a field already holds raises no change, which ends
    // the chain of checks after one more pass.
    auto copy = [](kinds::TextField *to, kinds::TextField *from) {
        if (to->text() != from->text())
            to->setText(from->text());
    };
    // One label that way: the page is the label. The page the box held is
    // kept, and given back when the count is more than one again, so that a
    // count typed through "1" ("12", "1" deleted for "2") never leaves the
    // label's size in the page box in place of the page shown before.
    auto lockTo = [&copy](bool one, bool &locked, QString &kept, kinds::TextField *page, kinds::TextField *label) {
        // While there is one label that way the page box is greyed, since any text typed there
        // would be replaced by the label's size at the next check.
        page->setEnabled(!one);
        if (one) {
            // Only the step into the lock saves the page. With 210 in the page box and a label of
            // 63.5, typing "1" keeps 210 and shows 63.5; further checks leave the 210 alone, and
            // "12" gives it back.
            if (!locked) {
                kept = page->text();
                // Has to be set before the copy below: the copy sets off a second pass, which
                // would otherwise take the label's size for the page to keep.
                locked = true;
            }
            copy(page, label);
        } else if (locked) {
            // Cleared before the text is written, so the pass which that write sets off finds no
            // lock left to undo.
            locked = false;
            if (page->text() != kept)
                page->setText(kept);
        }
    };
    // The count is compared as trimmed text. Height and width have separate locks: one label down
    // ties the page height to the label height, one label across ties the width.
    lockTo(text(field("nDownFld")).trimmed() == QLatin1String("1"), m_pageHeightLocked, m_pageHeightKept, pageHei,
           field("lblHeiFld"));
    lockTo(text(field("nAcrossFld")).trimmed() == QLatin1String("1"), m_pageWidthLocked, m_pageWidthKept, pageWid,
           field("lblWidFld"));
    nameValid = !text(nameFld()).trimmed().isEmpty();
    auto typed = [this](const char *n) { return newlayout::typedLength(text(field(n))); };
    // Six boxes are judged here, each of which must read as a number above 0 and within its bound;
    // a text that is no number gives an empty optional and fails. The two margins are not among
    // them and are left to sheetRefusal.
    sizesValid = positive(typed("nAcrossFld"), kMaxCount) && positive(typed("nDownFld"), kMaxCount) &&
                 positive(typed("lblWidFld"), kMaxLength) && positive(typed("lblHeiFld"), kMaxLength) &&
                 positive(typed("pageHeiFld"), kMaxLength) && positive(typed("pageWidFld"), kMaxLength);
    auto above0 = [](const std::optional<double> &v) { return v && *v > 0; };
    // True when all six are above 0 and the sheet still failed, which leaves a bound exceeded as
    // the cause. 200000 across with the rest in order sets it; 200000 across with a width of 0
    // does not, and the message then speaks of sizes greater than 0.
    sizesTooLarge = !sizesValid && above0(typed("nAcrossFld")) && above0(typed("nDownFld")) &&
                    above0(typed("lblWidFld")) && above0(typed("lblHeiFld")) && above0(typed("pageHeiFld")) &&
                    above0(typed("pageWidFld"));
}

bool LabelCreateNewSize::CheckValid()
{
    // Judged on what the boxes hold now: a box emptied leaves the check of
    // its last text standing (the edit of an empty box checks nothing), and
    // a label of the width the box last held would pass while the layout
    // is written with none.
    checkSizes();
    // sheetRefusal is asked last, once the name and the six numbers have passed, as it is about
    // whether the labels fit the page.
    return nameValid && sizesValid && !sheetRefusal();
}

void LabelCreateNewSize::ValidationFailed()
{
    QString title, why;
    const QString bound = QStringLiteral("Please check that no count is more than 100,000 and no size more than "
                                         "100,000 mm");
    // The cases with sizesTooLarge come first because sizesValid is false in them as well: the
    // plainer tests below would catch them and give the wrong reason. The flags are those left by
    // the last checkSizes, which CheckValid runs.
    if (!nameValid && !sizesValid && sizesTooLarge) {
        title = QStringLiteral("Invalid Sizes and Name");
        why = bound + QStringLiteral(" and that you have entered a name for the layout");
    } else if (!sizesValid && sizesTooLarge) {
        title = QStringLiteral("Invalid Sizes");
        why = bound;
    } else if (!nameValid && !sizesValid) {
        title = QStringLiteral("Invalid Sizes and Name");
        why = QStringLiteral("Please check that all sizes are greater than 0 and that you have entered a name for the "
                             "layout");
    } else if (!nameValid) {
        title = QStringLiteral("Invalid Name");
        why = QStringLiteral("Please check that you have entered a name for the layout");
    } else if (!sizesValid) {
        title = QStringLiteral("Invalid Sizes");
        why = QStringLiteral("Please check that all sizes are greater than 0");
    } else {
        // Every size is more than 0, but the labels with their margin do
        // not fit the page typed (or no page takes them).
        title = QStringLiteral("Invalid Sizes");
        // The refusal is worked out again from the boxes, as CheckValid keeps no more than a yes
        // or no.
        why = sheetRefusal().value_or(QString());
    }
    ui::msgbox(title + QStringLiteral("\r\r") + why);
}

void LabelCreateNewSize::measurementChanged(kinds::TextField *f)
{
    // A box that is blank, as when a number is deleted to type another, changes no flag, no page
    // lock and asks for no new preview.
    if (text(f).trimmed().isEmpty())
        return;
    checkSizes();
    previewCanv()->update();
}

bool LabelCreateNewSize::measurementKey(kinds::TextField *f, const QString &key)
{
    if (key != QString(QChar(uicommon::key::Return)))
        return false;
    // Return in a blank box writes "0". In a margin box that is a usable value; in the other six
    // it fails the check for sizes above 0, so the gap shows up when Next is pressed.
    if (text(f).trimmed().isEmpty())
        f->setText(QStringLiteral("0"));
    checkSizes();
    previewCanv()->update();
    return true;
}

bool LabelCreateNewSize::nameKey(const QString &key)
{
    if (key != QString(QChar(uicommon::key::Return)))
        return false;
    if (text(nameFld()).trimmed().isEmpty()) {
        nameFld()->setText(QStringLiteral("Untitled"));
        nameFld()->selectAll();
    }
    checkSizes();
    return true;
}

namespace {

// Outlines up to this many are drawn one by one; more as shared edges.
constexpr qint64 kOutlinesOneByOne = 20000;

// The labels of one direction (counted from 1) whose outline touches the
// page: the k-th starts at margin - 1 + step * (k - 1) and is step pixels
// long; of a count of 2.5 two are drawn.
struct Span {
    // The defaults, first after last, describe an empty span; paintPreview tests for that before
    // drawing.
    qint64 first = 1, last = 0;
};
// With a margin of 10, a step of 100, an extent of 595 and a count of 7, last is ceil(586 / 100) =
// 6: the sixth starts at 509, the seventh would start at 609. With a margin of -250 first is
// ceil(252 / 100) = 3, as the second ends at -52. The step divides, so it must be 1 or more.
Span visible(double count, int margin, int step, int extent)
{
    Span s;
    // Held to 1e9 before the conversion, as a double beyond the range of a 64-bit integer has no
    // defined result. Rounding down drops a part of a label.
    const qint64 n = qint64(std::floor(std::min(count, 1e9)));
    // The last pixel, margin - 2 + step * k, at 0 or after.
    s.first = std::max<qint64>(1, qint64(std::ceil(double(2 - qint64(margin)) / step)));
    // The first pixel, margin - 1 + step * (k - 1), before the page's end.
    s.last = std::min<qint64>(n, qint64(std::ceil(double(qint64(extent) - margin + 1) / step)));
    return s;
}

// The outline edges of the labels in span, as a line of extent pixels (a
// row for the columns' edges, a column for the rows'): black, each pixel
// as dark as that many outline edges at a transparency of 50 per cent
// drawn over one another make it.
QImage edgeShades(const Span &span, int margin, int step, int extent, Qt::Orientation along)
{
    // One counter per pixel of the line: how many outline edges fall on it. A negative extent is
    // treated as 0 instead of becoming a huge unsigned size.
    std::vector<int> hits(size_t(std::max(extent, 0)), 0);
    for (qint64 k = span.first; k <= span.last; ++k) {
        const qint64 start = margin - 1 + qint64(step) * (k - 1);
        // The first and the last pixel of the label. Either may lie off the page while the other
        // is on it, so each is tested by itself.
        for (const qint64 e : {start, start + step - 1})
            if (e >= 0 && e < extent)
                ++hits[size_t(e)];
    }
    QImage line(along == Qt::Horizontal ? QSize(extent, 1) : QSize(1, extent), QImage::Format_ARGB32_Premultiplied);
    // The share of the background one edge lets through. Each further edge multiplies it again: at
    // one half, one edge gives an alpha of 128, two give 191, and a pixel without an edge gives 0,
    // fully clear.
    const double clear = 1 - uicommon::opacityFor(50);
    for (int i = 0; i < extent; ++i) {
        const int alpha = int(std::lround(255 * (1 - std::pow(clear, hits[size_t(i)]))));
        line.setPixel(along == Qt::Horizontal ? QPoint(i, 0) : QPoint(0, i), qRgba(0, 0, 0, alpha));
    }
    return line;
}

} // namespace

void LabelCreateNewSize::paintPreview(QPainter &g, int W, int H) const
{
    fill(g, QRect(0, 0, W, H), kGrey);
    outline(g, QRect(0, 0, W, H), Qt::black, 90);
    // A text that cannot be read counts as 0. For the six values checked next that means no
    // preview; a margin that cannot be read is drawn as 0.
    auto typed = [this](const char *n) { return newlayout::typedLength(text(field(n))).value_or(0); };
    const double checks[] = {typed("nAcrossFld"), typed("nDownFld"), typed("lblWidFld"),
                             typed("lblHeiFld"),  typed("pageHeiFld"), typed("pageWidFld")};
    bool sheet = true;
    for (double v : checks)
        sheet = sheet && v > 0 && v <= kMaxLength;
    // The sheet is read as the composer reads it: a German "63,5" is drawn
    // 63.5 mm wide, as the layout will be.
    auto lead = [&typed](const char *n) { return typed(n); };
    const int PW = mmToPx(lead("pageWidFld")), PH = mmToPx(lead("pageHeiFld"));
    // A page above 0 can still round down to no pixel at all: 0.3 mm is 0.85 of a point. The scale
    // below divides by PW and PH, so such a page ends here with the notice.
    if (!sheet || PW < 1 || PH < 1) {
        const QString none = QStringLiteral("No Layout Selected");
        const QFontMetrics fm = g.fontMetrics();
        const int tw = fm.horizontalAdvance(none);
        const int th = fm.boundingRect(QRect(0, 0, W, H), Qt::TextWordWrap, none).height();
        g.setPen(Qt::black);
        // drawText takes the baseline, not the top of the text, hence the ascent added to the
        // centred top.
        g.drawText((W - tw) / 2, (H - th) / 2 + fm.ascent(), none);
        return;
    }
    const int LW = mmToPx(lead("lblWidFld")), LH = mmToPx(lead("lblHeiFld"));
    const int TM = mmToPx(lead("tMargFld")), LM = mmToPx(lead("lMargFld"));
    const double across = lead("nAcrossFld"), down = lead("nDownFld");

    double factor = 1;
    // At least ten pixels stay free on each side, and a page is shrunk but not enlarged. On the
    // 239 by 333 canvas a 595 by 841 page gets the smaller of 219 / 595 and 313 / 841, about
    // 0.368, so its height is shown as 309 pixels.
    if (PW > W - 20 || PH > H - 20)
        factor = std::min(double(W - 20) / PW, double(H - 20) / PH);
    const int Q = int(PW * factor), R = int(PH * factor);
    const int x = (W - Q) / 2, y = (H - R) / 2;
    // Two faint rectangles, one and two pixels larger than the page on each side, make a soft
    // edge: the inner ring is covered by both and so is darker. The page is drawn over their
    // middle, so they have to come first.
    fill(g, QRect(x - 1, y - 1, Q + 2, R + 2), Qt::black, 90);
    fill(g, QRect(x - 2, y - 2, Q + 4, R + 4), Qt::black, 90);

    // The page at full size, then scaled into place; a page too large for
    // a picture is drawn straight at the shown scale. Outlines that start
    // beyond the page are not drawn: they would be cut away whole.
    auto outlines = [&](QPainter &p) {
        // An outline less than a pixel wide or high draws nothing at all.
        if (!(down > 1 || across > 1) || LW < 1 || LH < 1)
            return;
        // Worked out in pixels of the unscaled page. The test just above has made sure that LW and
        // LH are at least 1, which visible() needs.
        const Span columns = visible(across, LM, LW, PW), rows = visible(down, TM, LH, PH);
        if (columns.first > columns.last || rows.first > rows.last)
            return;
        if ((columns.last - columns.first + 1) * (rows.last - rows.first + 1) <= kOutlinesOneByOne) {
            // i and j are 64-bit, so the offsets are multiplied without overflow and narrowed to
            // int only once the label is known to touch the page.
            for (qint64 i = rows.first; i <= rows.last; ++i)
                for (qint64 j = columns.first; j <= columns.last; ++j)
                    outline(p, QRect(int(LM + LW * (j - 1) - 1), int(TM + LH * (i - 1) - 1), LW, LH), Qt::black, 50);
            return;
        }
        // Thousands of labels (a count of 100,000 each way is taken): the
        // same shades as one outline each, drawn as the edges the labels
        // share. A label's outline is its own top and bottom rows and its
        // own left and right columns, so each pixel is shaded once for
        // every edge that crosses it: one line of those shades, stretched
        // over the labels shown, is the whole grid of that direction.
        const auto clampTo = [](qint64 v, int lo, int hi) { return int(std::clamp<qint64>(v, lo, hi)); };
        // The reach of the grid, cut to the page: the columns' lines run from the top of the first
        // label shown to the bottom of the last, and do not go on over the empty rest of the page.
        // left and right do the same for the rows' lines.
        const int top = clampTo(TM + LH * (rows.first - 1) - 1, 0, PH - 1),
                  bottom = clampTo(TM + LH * rows.last - 2, 0, PH - 1);
        const int left = clampTo(LM + LW * (columns.first - 1) - 1, 0, PW - 1),
                  right = clampTo(LM + LW * columns.last - 2, 0, PW - 1);
        // The columns' shades are one pixel high and stretched downwards, the rows' are one pixel
        // wide and stretched sideways. The cost therefore follows the size of the page and no
        // longer the number of labels.
        p.drawImage(QRect(0, top, PW, bottom - top + 1), edgeShades(columns, LM, LW, PW, Qt::Horizontal));
        p.drawImage(QRect(left, 0, right - left + 1, PH), edgeShades(rows, TM, LH, PH, Qt::Vertical));
    };
    // At four bytes a pixel this bounds the picture to 64 million bytes. The product is taken in
    // 64 bits, since two sides of a large page would overflow an int.
    if (qint64(PW) * PH <= 16'000'000) {
        QImage page(PW, PH, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        {
            // The inner block ends the painter before the picture is scaled or drawn: a QImage
            // should not be replaced while a painter is still active on it.
            QPainter p(&page);
            outlines(p);
        }
        // Shrunk by averaging the pixels each shown pixel covers: sampled
        // (as a painter scales), a one-pixel outline that falls between
        // the samples would not show at all.
        if (Q != PW || R != PH)
            page = page.scaled(Q, R, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        g.drawImage(QPoint(x, y), page);
    } else {
        g.fillRect(QRect(x, y, Q, R), Qt::white);
        g.save();
        // Cuts off labels that run over the page's edge, which in the other branch the picture's
        // own border does.
        g.setClipRect(QRect(x, y, Q, R));
        g.translate(x, y);
        g.scale(factor, factor);
        outlines(g);
        g.restore();
    }
}

// ---- Page 1: data source ------------------------------------------------------

namespace {

struct SourceCell {
    const char *caption, *picture;
    // Pixels from the cell's top to the picture.
    int pictureTop;
    const char *description;
};
// The position in this table is the value the wizard works with: nextBtn_Action and prevBtn_Action
// test for cell 3, the built-in database, and entries() hands the number on as sourceCell. Rows
// cannot be moved without changing those places, and the grid's item count of 8 has to follow the
// length.
const SourceCell kSources[] = {
    {"Excel Workbook", "xlsx_icon.png", 20, "Load Data From A Excel Workbook"},
    {"ODBC Database", "db_icon.png", 20, "Load Data From An ODBC Database"},
    {"FileMaker", "fmdb_icon.png", 20, "Load Data From A FileMaker Database"},
    {"Built In Database", "lb_icon.png", 20, "Load Data From The Built In Database"},
    {"Label Layout", "none_icon.png", 50, "Layout and enter the information you want in design mode."},
    {"CSV File", "csv_icon.png", 20, "Load Data From A CSV File"},
    {"Print Time Entry", "onscreen_icon.png", 40,
     "Enter Information Using The Print Time Entry Fields To The Left Of The Layout"},
    {"Serial Numbers", "serial_icon.png", 40, "Select A Range Of Serial Numbers With Suffix And Prefixes To Print"},
};

void drawHalf(QPainter *g, const QPixmap &p, int cellW, int top)
{
    // The pictures are shown at half their pixel size and centred: one 128 pixels wide takes 64 in
    // a cell of 141 and starts at 38.
    const int w = p.width() / 2, h = p.height() / 2;
    g->drawPixmap(QRect((cellW - w) / 2, top, w, h), p);
}

ControlRecord grid(const char *name, int x, int y, int w, int h, int cellW, int cellH, bool hScroll)
{
    return control(QStringLiteral("GridDisplayListbox"), QString::fromLatin1(name))
        .at(x, y, w, h)
        .set(QStringLiteral("CellWidth"), cellW)
        .set(QStringLiteral("CellHeight"), cellH)
        .set(QStringLiteral("BackgroundColour"), QColor(Qt::white))
        .set(QStringLiteral("ScrollBarHorizontal"), hScroll)
        .set(QStringLiteral("ScrollBarVertical"), false)
        .set(QStringLiteral("RequiresSelection"), true);
}

void paintArrow(QPainter *g, int W, int H, bool right)
{
    // The triangle is 40 pixels high around the middle and keeps 10 pixels from either side: on a
    // canvas 35 wide it spans 10 to 25.
    const int m = H / 2;
    fill(*g, QRect(0, 0, W, H), Qt::white, 20);
    g->save();
    g->setOpacity(uicommon::opacityFor(80));
    g->setPen(Qt::black);
    // The thin line goes on the side that touches the grid: the left edge of the right arrow, the
    // right edge of the left one.
    const int line = right ? 0 : W - 1;
    g->drawLine(line, 0, line, H);
    g->setOpacity(uicommon::opacityFor(85));
    g->setPen(Qt::NoPen);
    g->setBrush(Qt::black);
    QPolygon tri;
    if (right)
        tri << QPoint(10, m - 20) << QPoint(W - 10, m) << QPoint(10, m + 20);
    else
        tri << QPoint(W - 10, m - 20) << QPoint(10, m) << QPoint(W - 10, m + 20);
    g->drawPolygon(tri);
    g->restore();
}

} // namespace

LabelCreateNewConnection::LabelCreateNewConnection(QWidget *parent)
    : SlidingWindowContainer(QStringLiteral("LabelCreateNewConnection"), parent)
{
    LayoutTable t;
    t << caption("nameLbl",
               QStringLiteral("Select where you would like the information for this label to come from.\rIf you just "
                              "want to design the label yourself without additional information choose "
                              "\u201CLabel Layout\u201D."),
               48, 13, 611, 53)
      << grid("dataFromGrid", 35, 105, 635, 195, 141, 180, true)
      << caption("selectionDesc", QString(), 20, 324, 666, 41).set(QStringLiteral("TextColor"), QColor(22, 92, 205))
      << control(QStringLiteral("Canvas"), QStringLiteral("rightArrowCanv")).at(671, 105, 35, 195)
      << control(QStringLiteral("Canvas"), QStringLiteral("leftArrowCanv")).at(0, 105, 35, 195);
    build(t);
    GridDisplayListbox *g = dataFromGrid();
    // A source is chosen from the start, so Next works on this page without a click.
    g->setSelectedCell(0);
    g->setItemCount(8);
    connect(g, &GridDisplayListbox::CellPaint, this, [this](QPainter *p, int i) { paintCell(p, i); });
    // paintCell reads the hovered and the selected cell while it draws, so the highlight follows a
    // change of either only when the grid is painted again.
    connect(g, &GridDisplayListbox::MouseExit, g, [g] { g->viewport()->update(); });
    connect(g, &GridDisplayListbox::SelectionChanged, g, [g] { g->viewport()->update(); });
    for (const bool right : {true, false}) {
        Canvas *c = single<Canvas>(right ? QStringLiteral("rightArrowCanv") : QStringLiteral("leftArrowCanv"));
        connect(c, &Canvas::Paint, c, [c, right](QPainter *p) { paintArrow(p, c->width(), c->height(), right); });
        // The press is accepted so that the release, which does the scrolling, is delivered to the
        // same canvas.
        connect(c, &Canvas::MouseDown, c, [](int, int, bool *accept) { *accept = true; });
        connect(c, &Canvas::MouseUp, this, [this, right](int, int) { scrollBy(right ? 1 : -1); });
    }
}

GridDisplayListbox *LabelCreateNewConnection::dataFromGrid() const
{
    return single<GridDisplayListbox>(QStringLiteral("dataFromGrid"));
}

kinds::Label *LabelCreateNewConnection::selectionDesc() const { return single<kinds::Label>(QStringLiteral("selectionDesc")); }

void LabelCreateNewConnection::scrollBy(int cells)
{
    // The scroll bar holds the position within its range.
    QScrollBar *bar = dataFromGrid()->horizontalScrollBar();
    // 141 is the cell width given to grid() in the constructor, so one click moves by one cell;
    // the two numbers belong together.
    bar->setValue(bar->value() + cells * 141);
}

bool LabelCreateNewConnection::CheckValid() { return dataFromGrid()->selectedCell() >= 0; }

void LabelCreateNewConnection::ValidationFailed() { ui::msgbox(QStringLiteral("Please select an option.")); }

void LabelCreateNewConnection::paintCell(QPainter *g, int index)
{
    // Cells without an entry in kSources are left blank instead of reading past the table.
    if (index < 0 || index >= int(std::size(kSources)))
        return;
    const SourceCell &c = kSources[index];
    const GridDisplayListbox *grid = dataFromGrid();
    const int W = grid->CellWidth;
    const bool lit = index == grid->hovering() || index == grid->selectedCell();
    g->setRenderHint(QPainter::Antialiasing);
    if (lit) {
        g->save();
        g->setOpacity(uicommon::opacityFor(80));
        g->setPen(Qt::NoPen);
        g->setBrush(kAccent);
        g->drawRoundedRect(QRect((W - 120) / 2, 10, 120, 150), 5, 5);
        g->restore();
    }
    drawHalf(g, tablewin::pictures::get(QString::fromLatin1(c.picture)), W, c.pictureTop);
    g->setPen(kAccent);
    const QString caption = QString::fromLatin1(c.caption);
    g->drawText((W - g->fontMetrics().horizontalAdvance(caption)) / 2, 150, caption);
    // Painting is also what fills the line of text below the grid: a lit cell writes its own
    // description there. Without the repaint on a change of selection that line would keep the old
    // text.
    if (lit)
        selectionDesc()->setText(QString::fromLatin1(c.description));
}

// ---- Page 2: built-in table ---------------------------------------------------

LabelCreateNewSelectDB::LabelCreateNewSelectDB(QWidget *parent)
    : SlidingWindowContainer(QStringLiteral("LabelCreateNewSelectDB"), parent)
{
    LayoutTable t;
    t << caption("nameLbl", QStringLiteral("Select which database you would like the data for this label to come from."),
               92, 13, 522, 20)
      << grid("dataFromGrid", 0, 45, 706, 340, 233, 340, false);
    build(t);
    GridDisplayListbox *g = dataFromGrid();
    g->setSelectedCell(0);
    // Three cells for the kinds 0, 1 and 2 that kindTitle knows; the first is chosen beforehand.
    g->setItemCount(3);
    connect(g, &GridDisplayListbox::CellPaint, this, [this](QPainter *p, int i) { paintCell(p, i); });
    connect(g, &GridDisplayListbox::SelectionChanged, this, [this](int i) { setValid(i >= 0); });
}

GridDisplayListbox *LabelCreateNewSelectDB::dataFromGrid() const
{
    return single<GridDisplayListbox>(QStringLiteral("dataFromGrid"));
}

QString LabelCreateNewSelectDB::kindTitle(int kind)
{
    // Any kind other than 0 and 1 gets the third title. The plural made here is more than a
    // caption: the field list stores it as a row's source, and kindOf finds the kind again by
    // comparing with it.
    const QString word = kind == 0 ? init::data1title : kind == 1 ? init::data2title : init::data3title;
    return wordforms::plural(word);
}

bool LabelCreateNewSelectDB::CheckValid() { return dataFromGrid()->selectedCell() >= 0; }

void LabelCreateNewSelectDB::ValidationFailed() { ui::msgbox(QStringLiteral("Please select an option.")); }

void LabelCreateNewSelectDB::paintCell(QPainter *g, int index)
{
    const GridDisplayListbox *grid = dataFromGrid();
    const int W = grid->CellWidth, H = grid->CellHeight;
    g->setRenderHint(QPainter::Antialiasing);
    // A square of 200 centred in the cell and raised by 20 for the look of the caption below: in a
    // cell of 233 by 340 it starts at 16, 50.
    const QRect box((W - 200) / 2, (H - 200) / 2 - 20, 200, 200);
    g->setPen(kAccent);
    g->setBrush(Qt::NoBrush);
    g->drawRoundedRect(box, 5, 5);
    if (index == grid->hovering() || index == grid->selectedCell()) {
        g->save();
        g->setOpacity(uicommon::opacityFor(80));
        g->setBrush(kAccent);
        g->drawRoundedRect(box, 5, 5);
        g->restore();
    }
    const QPixmap p = tablewin::pictures::get(QStringLiteral("db_icon.png"));
    g->drawPixmap(QRect((W - p.width() / 2) / 2, (H - p.height() / 2) / 2 - 30, p.width() / 2, p.height() / 2), p);
    QFont f = g->font();
    f.setPixelSize(30); // 30 points of the design, at 72 per inch
    g->setFont(f);
    const QString caption = kindTitle(index);
    g->drawText((W - g->fontMetrics().horizontalAdvance(caption)) / 2, H / 2 + 50, caption);
}

// ---- Page 3: print-time fields ------------------------------------------------

namespace {
// These four are shown to the user and tested by the code alike. A row's source cell decides how a
// click, the painting and an edit treat its other cells, and rows() passes the texts on as they
// stand.
const QString kDontSelect = QStringLiteral("Don't Select");
const QString kPopup = QStringLiteral("Popup Menu");
const QString kNoFields = QStringLiteral("No Fields");
const QString kNoItems = QStringLiteral("No Items");

// The record kind a source names (0 items, 1 users, 2 locations), -1 none.
int kindOf(const QString &source)
{
    // Goes by the current titles; if two of them read the same, the lower kind is taken.
    for (int k = 0; k < 3; ++k)
        if (same(source, LabelCreateNewSelectDB::kindTitle(k)))
            return k;
    return -1;
}

QString tableOf(int kind)
{
    // Everything but 0 and 1 gives the locations, -1 included, so a caller that may hold an
    // unknown kind has to test it first, as the field menu does.
    return kind == 0 ? QStringLiteral("items") : kind == 1 ? QStringLiteral("users") : QStringLiteral("locations");
}

void triangle(QPainter *g, const QPoint &a, const QPoint &b, const QPoint &c)
{
    g->drawPolygon(QPolygon{a, b, c});
}
} // namespace

LabelCreateNewOnscreenFields::LabelCreateNewOnscreenFields(QWidget *parent)
    : SlidingWindowContainer(QStringLiteral("LabelCreateNewOnscreenFields"), parent)
{
    using tablewin::LockAll;
    LayoutTable t;
    t << caption("nameLbl",
               QStringLiteral("Print Time Entry Fields allow you to select database items from a popup list or add "
                              "extra data at print time (eg a batch number).\r\rThese show in a list box on the left "
                              "of the screen when you are printing your labels.\r\rThese Fields are optional."),
               30, 11, 634, 107, 1)
             .lock(tablewin::LockLeft | tablewin::LockTop | tablewin::LockRight)
      << control(QStringLiteral("Listbox"), QStringLiteral("OnscreenFlds"))
             .at(20, 130, 666, 221)
             .lock(LockAll)
             .set(QStringLiteral("ColumnCount"), 4)
             .set(QStringLiteral("HasHeading"), true)
             .set(QStringLiteral("ColumnWidths"), QStringLiteral("25%,30%,30%,15%"))
             .set(QStringLiteral("DefaultRowHeight"), 30)
      << button("AddOnscreenFld", QString(), 646, 350, 40, 22)
             .lock(tablewin::LockRight | tablewin::LockBottom)
             .set(QStringLiteral("Caption"), QStringLiteral("+"))
      << button("RemOnscreenFld", QString(), 607, 350, 40, 22)
             .lock(tablewin::LockRight | tablewin::LockBottom)
             .set(QStringLiteral("Caption"), QStringLiteral("-"));
    build(t);
    kinds::Listbox *list = OnscreenFlds();
    list->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Select From (optional)"),
                                     QStringLiteral("Field/Values"), QStringLiteral("Starting Value")});
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->horizontalHeader()->setSectionsMovable(false);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt starts no edit by itself; OnscreenFlds_CellClick opens the editor with editItem after it
    // has noted the old text.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(list, &QTableWidget::cellClicked, this, [this](int r, int c) { OnscreenFlds_CellClick(r, c); });
    connect(list, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // cellChanged is raised for writes by the program as well as for the user's edits. The
        // flag keeps the first kind out, otherwise filling a row would be judged as typing and
        // could bring up messages.
        if (!m_settingCell)
            OnscreenFlds_CellAction(r, c);
    });
    connect(list, &kinds::Listbox::CellBackgroundPaint, this,
            [this](QPainter *g, int r, int c, bool *handled) { *handled = cellBackground(g, r, c); });
    connect(list, &kinds::Listbox::CellTextPaint, this,
            [this](QPainter *g, int r, int c, bool *handled) { *handled = cellText(g, r, c); });
    connect(single<ButtonBox>(QStringLiteral("AddOnscreenFld")), &ButtonBox::Action, this,
            [this] { AddOnscreenFld_Action(); });
    connect(single<ButtonBox>(QStringLiteral("RemOnscreenFld")), &ButtonBox::Action, this,
            [this] { RemOnscreenFld_Action(); });

    addRow({QStringLiteral("Print Time Field 1"), kDontSelect, kNoFields, QString()});
}

kinds::Listbox *LabelCreateNewOnscreenFields::OnscreenFlds() const
{
    return single<kinds::Listbox>(QStringLiteral("OnscreenFlds"));
}

void LabelCreateNewOnscreenFields::setStartEditable(int row, bool editable)
{
    QTableWidgetItem *item = OnscreenFlds()->item(row, 3);
    if (!item)
        return;
    // A change of an item's flags raises cellChanged too, so the list is silenced for it.
    const QSignalBlocker quiet(OnscreenFlds());
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
}

void LabelCreateNewOnscreenFields::addRow(const newlayout::PrintTimeRow &row)
{
    kinds::Listbox *list = OnscreenFlds();
    // Stays on over the cells and their flags, as both raise cellChanged.
    m_settingCell = true;
    list->AddRow(QStringList{row.name, row.source, row.values, row.start});
    const int r = list->ListCount() - 1;
    // Only the name can be typed at this point. Source and values are picked from menus or the
    // list window, and the starting value is decided by setStartEditable below: typed for most
    // sources, picked from the values for a pop-up field.
    for (int c = 0; c < 4; ++c)
        if (QTableWidgetItem *item = list->item(r, c))
            item->setFlags(c == 0 ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
    m_settingCell = false;
    setStartEditable(r, !same(row.source, kPopup));
}

QList<newlayout::PrintTimeRow> LabelCreateNewOnscreenFields::rows() const
{
    QList<newlayout::PrintTimeRow> out;
    const kinds::Listbox *list = OnscreenFlds();
    for (int r = 0; r < list->ListCount(); ++r)
        out.push_back({cell(list, r, 0), cell(list, r, 1), cell(list, r, 2), cell(list, r, 3)});
    return out;
}

void LabelCreateNewOnscreenFields::OnscreenFlds_CellClick(int row, int column)
{
    kinds::Listbox *list = OnscreenFlds();
    if (row < 0 || row >= list->ListCount())
        return;
    auto setCell = [&](int c, const QString &t) {
        m_settingCell = true;
        list->setCell(row, c, t);
        m_settingCell = false;
    };
    // Read once before the switch: what a click in columns 2 and 3 does depends on the source in
    // column 1.
    const QString source = cell(list, row, 1);
    switch (column) {
    case 0:
        // Kept for OnscreenFlds_CellAction, which puts the old name back when the new one is
        // refused.
        prevText = cell(list, row, 0);
        m_cellBefore = prevText;
        if (QTableWidgetItem *item = list->item(row, 0))
            list->editItem(item);
        return;
    case 1: {
        QMenu menu(this);
        // With tagora at 0 all three tables are offered, otherwise the first one alone.
        if (init::tagora == 0)
            for (int k = 0; k < 3; ++k)
                uicommon::addMenuRow(&menu, LabelCreateNewSelectDB::kindTitle(k));
        else
            uicommon::addMenuRow(&menu, LabelCreateNewSelectDB::kindTitle(0));
        uicommon::addMenuRow(&menu, kPopup);
        uicommon::addMenuRow(&menu, kDontSelect);
        QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
        if (!chosen)
            return;
        const QString choice = uicommon::menuRowText(chosen);
        setCell(1, choice);
        // A new source resets the values cell, so that no field or list of the former source stays
        // behind: "No Fields", "No Items", or the first field of the table chosen.
        if (same(choice, kDontSelect)) {
            setCell(2, kNoFields);
            setStartEditable(row, true);
        } else if (same(choice, kPopup)) {
            setCell(2, kNoItems);
            setStartEditable(row, false);
        } else {
            const QStringList captions = importstuff::getFieldNames(tableOf(kindOf(choice)));
            // value(0) gives an empty text when the table has no field names, where an index would
            // be out of range.
            setCell(2, captions.value(0));
            setStartEditable(row, true);
        }
        list->viewport()->update();
        return;
    }
    case 2: {
        if (same(source, kDontSelect))
            return;
        if (same(source, kPopup)) {
            const QString now = cell(list, row, 2);
            QStringList values;
            // "No Items" is a marker and not a value, so it opens an empty list; "Red~Blue" opens
            // with two rows.
            if (!now.isEmpty() && !same(now, kNoItems))
                values = now.split(QLatin1Char('~'));
            // Modal: it returns when the window is gone. Left without Done it gives the values it
            // was handed, and the cell is written back unchanged.
            QStringList edited = layoutwin::editListValues(values, window());
            // A value that would split the header is refused, the list kept.
            for (const QString &v : std::as_const(edited))
                if (newlayout::breaksField(v)) {
                    ui::msgbox(QStringLiteral("A value cannot hold \"|\", \"^\" or \"~\"."));
                    return;
                }
            // The reverse of the split above: Red and Blue become "Red~Blue", and a list left
            // empty gets the marker again, which the painting and the starting value look for.
            setCell(2, edited.isEmpty() ? kNoItems : edited.join(QLatin1Char('~')));
            list->viewport()->update();
            return;
        }
        const int kind = kindOf(source);
        QMenu menu(this);
        // A source whose title matches no table leaves kind at -1 and adds no rows.
        if (kind >= 0)
            for (const QString &caption : importstuff::getFieldNames(tableOf(kind)))
                uicommon::addMenuRow(&menu, caption);
        if (QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos()))
            setCell(2, uicommon::menuRowText(chosen));
        return;
    }
    case 3: {
        if (same(source, kPopup)) {
            const QString values = cell(list, row, 2);
            // Without values there is nothing to start with, so no menu is shown.
            if (same(values.trimmed(), kNoItems))
                return;
            QMenu menu(this);
            for (const QString &v : values.split(QLatin1Char('~')))
                uicommon::addMenuRow(&menu, v);
            uicommon::addMenuRow(&menu, QString());
            if (QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos()))
                setCell(3, uicommon::menuRowText(chosen));
            return;
        }
        // The old starting value is noted before the editor opens, to be put back if the typed one
        // holds a separator.
        m_cellBefore = cell(list, row, 3);
        if (QTableWidgetItem *item = list->item(row, 3); item && (item->flags() & Qt::ItemIsEditable))
            list->editItem(item);
        return;
    }
    default:
        return;
    }
}

void LabelCreateNewOnscreenFields::OnscreenFlds_CellAction(int row, int column)
{
    kinds::Listbox *list = OnscreenFlds();
    if (row < 0 || row >= list->ListCount())
        return;
    auto setCell = [&](int c, const QString &t) {
        m_settingCell = true;
        list->setCell(row, c, t);
        m_settingCell = false;
    };
    // A name or starting value that would split the layout's header goes
    // back to what it was.
    if ((column == 0 || column == 3) && newlayout::breaksField(cell(list, row, column))) {
        ui::msgbox(QStringLiteral("A print time field's name or starting value cannot hold \"|\", \"^\" or \"~\"."));
        // Written through setCell, so the text put back is not judged as a new edit.
        setCell(column, column == 0 ? prevText : m_cellBefore);
        return;
    }
    // The layout keeps each name trimmed: names that differ only by blanks
    // around them would be two print-time fields of one name.
    for (int i = 0; i < list->ListCount(); ++i) {
        // The row itself is left out, and the others are compared trimmed and without regard to
        // case: "batch " clashes with "Batch".
        if (i == row || !same(cell(list, i, 0).trimmed(), cell(list, row, 0).trimmed()))
            continue;
        ui::msgbox(QStringLiteral("Field names must be unique"));
        setCell(0, prevText);
        prevText.clear();
    }
}

void LabelCreateNewOnscreenFields::AddOnscreenFld_Action()
{
    const kinds::Listbox *list = OnscreenFlds();
    int n = 1;
    for (int r = 0; r < list->ListCount(); ++r) {
        // The count goes up and the search starts over, since an earlier row may hold the next
        // number. With "Untitled Field 2" above "Untitled Field 1", n becomes 2 at the second row,
        // then 3 at the first, and 3 is free. Each restart raises n, so the loop ends.
        if (same(cell(list, r, 0), QStringLiteral("Untitled Field ") + QString::number(n))) {
            ++n;
            r = -1; // from the first row again
        }
    }
    addRow({QStringLiteral("Untitled Field ") + QString::number(n), kDontSelect, kNoFields, QString()});
}

void LabelCreateNewOnscreenFields::RemOnscreenFld_Action()
{
    kinds::Listbox *list = OnscreenFlds();
    const QList<QTableWidgetItem *> chosen = list->selectedItems();
    if (chosen.isEmpty())
        return;
    // Takes out the one row picked; the list allows a single selection.
    list->removeRow(chosen.first()->row());
}

bool LabelCreateNewOnscreenFields::cellBackground(QPainter *g, int row, int column)
{
    const kinds::Listbox *list = OnscreenFlds();
    // false leaves the cell to the list's own drawing, true says it has been drawn in full.
    if (row >= list->ListCount())
        return false;
    const int w = list->columnWidth(column), h = list->rowHeight(row);
    const QString source = cell(list, row, 1);
    const bool popup = same(source, kPopup);
    g->save();
    g->fillRect(QRect(0, 0, w, h), Qt::white);
    g->setPen(Qt::NoPen);
    g->setBrush(Qt::black);
    // The pair of arrows marks a cell that offers a menu: the source in every row, the field
    // unless the source is a pop-up, and the starting value when it is one.
    const bool marker = column == 1 || (column == 2 && !popup) || (column == 3 && popup);
    if (marker) {
        // Drawn faint where a click would bring nothing: no source chosen, or a pop-up field that
        // has no values yet.
        const bool faded = (column == 2 && same(source, kDontSelect)) || (column == 3 && same(cell(list, row, 2), kNoItems));
        g->setOpacity(faded ? uicommon::opacityFor(80) : 1.0);
        const int m = h / 2;
        // In a row 30 pixels high the middle is 15, so the tips are at 10 and 20 and the bases at
        // 14 and 16, ten pixels in from the cell's right edge.
        triangle(g, {w - 10, m - 5}, {w - 6, m - 1}, {w - 14, m - 1});
        triangle(g, {w - 10, m + 5}, {w - 6, m + 1}, {w - 14, m + 1});
    }
    if (column == 2 && popup) {
        // Three dots instead of arrows: this cell opens the window for the list of values, not a
        // menu.
        g->setOpacity(1.0);
        for (int x : {w - 10, w - 15, w - 20})
            g->drawEllipse(QRect(x, (h - 4) / 2, 4, 4));
    }
    g->setOpacity(uicommon::opacityFor(90));
    g->setPen(Qt::black);
    g->drawLine(0, h - 1, w, h - 1);
    if (column < 3)
        g->drawLine(w - 1, 0, w - 1, h);
    g->restore();
    return true;
}

bool LabelCreateNewOnscreenFields::cellText(QPainter *g, int row, int column)
{
    const kinds::Listbox *list = OnscreenFlds();
    if (row >= list->ListCount() || column != 2)
        return false;
    const QString source = cell(list, row, 1), t = cell(list, row, 2);
    const int h = list->rowHeight(row);
    auto draw = [&](const QString &s, bool faded) {
        g->save();
        g->setOpacity(faded ? uicommon::opacityFor(80) : 1.0);
        g->setPen(Qt::black);
        // Starts at 4 and ends 22 pixels short of the right edge, which keeps it clear of the
        // dots, the leftmost of which begins at 20.
        g->drawText(QRect(4, 0, list->columnWidth(column) - 26, h), Qt::AlignVCenter | Qt::AlignLeft, s);
        g->restore();
        return true;
    };
    if (same(source, kDontSelect) || (same(source, kPopup) && same(t, kNoItems)))
        return draw(t, true);
    // Commas are for the eye alone: the work is done on a copy, and the cell keeps its "~"
    // separators for the split and for rows().
    if (same(source, kPopup))
        return draw(QString(t).replace(QLatin1Char('~'), QLatin1Char(',')), false);
    return false;
}

// ---- Page 4: the built-in database's set-up -----------------------------------

LabelCreateNewSetupDB::LabelCreateNewSetupDB(QWidget *parent)
    : SlidingWindowContainer(QStringLiteral("LabelCreateNewSetupDB"), parent)
{
    LayoutTable t;
    t << caption("nameLbl",
               QStringLiteral("You can choose whether you want to use the default \u2018items\u2019 database with the "
                              "standard field names or customise the names of your database and field names.\r\rThe "
                              "field names can be changed later and do not need to be setup now.\r\rFor quick setup "
                              "choose \u201CUse Items Database\u201D"),
               92, 21, 522, 104)
      << button("setupDBBtn1", QStringLiteral("Use Items Database"), 222, 144, 262, 35)
      << caption("nameLbl1", QStringLiteral("Or to customise Database and Field Names (longer setup)"), 92, 210, 522, 25)
      << button("setupDBBtn", QStringLiteral("Customise Database"), 222, 270, 262, 35);
    build(t);
    connect(single<ButtonBox>(QStringLiteral("setupDBBtn1")), &ButtonBox::Action, this, [this] { setupDBBtn1_Action(); });
    connect(single<ButtonBox>(QStringLiteral("setupDBBtn")), &ButtonBox::Action, this, [this] { setupDBBtn_Action(); });
}

void LabelCreateNewSetupDB::setupDBBtn1_Action()
{
    // Set and saved before the wizard moves on. nextBtn_Action reads the same key, so choosing the
    // built-in database again goes past this page.
    init::prefsdictionary.setValue(QStringLiteral("dbInited"), true);
    init::saveprefs();
    if (LabelCreateNew1 *wizard = LabelCreateNew1::current())
        wizard->PagePanel1()->setValue(3);
}

void LabelCreateNewSetupDB::setupDBBtn_Action() { LabelSetupDB::instance()->showModalWithin(window()); }

void LabelCreateNewSetupDB::ValidationFailed()
{
    ui::msgbox(QStringLiteral("Please click setup database before continuing."));
}

// ---- The wizard window ----------------------------------------------------------

namespace {
// The layout name becomes the file's name and stands in the title line; a
// name that cannot is refused with a message.
bool nameRefused(const QString &name)
{
    // A good name gives false without a word; true means the user has already been told, so
    // callers just stop.
    if (pl::acceptableTitledName(name))
        return false;
    ui::msgbox(QStringLiteral("Invalid Name\r\rA layout name cannot hold \"/\", \"\\\", \"|\", \"<\", \">\", a leading "
                              "\".\" or control characters, or be longer than 255 bytes."));
    return true;
}
} // namespace

LabelCreateNew1::LabelCreateNew1(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens, QWidget *parent)
    : Tabled(QStringLiteral("LabelCreateNew1"), QSize(706, 476), parent), m_layout(layout), m_opens(opens)
{
    fixTitled(QStringLiteral("Create A Label"));
    LayoutTable t;
    t << control(QStringLiteral("navInfoBar"), QStringLiteral("titleBar"))
             .at(0, 0, 706, 42)
             .set(QStringLiteral("title"), QStringLiteral("Create A Label"))
             .set(QStringLiteral("colour"), kAccent)
             .set(QStringLiteral("textColor"), QColor(Qt::white))
             .set(QStringLiteral("textSize"), 18)
             .set(QStringLiteral("Font"), QStringLiteral("System"))
      << control(QStringLiteral("PagePanel"), QStringLiteral("PagePanel1")).at(0, 41, 706, 385).set(QStringLiteral("PanelCount"), 5)
      << button("cancelBtn", QStringLiteral("Cancel"), 11, 439, 82, 28)
      << button("prevBtn", QStringLiteral("Previous"), 519, 439, 82, 28).disabled()
      << button("nextBtn", QStringLiteral("Next"), 613, 439, 82, 28);
    build(t);
    // The pages are made as children of the panel's pages, whose indexes are the values the panel
    // takes: 0 size, 1 source, 2 table, 3 print-time fields, 4 database set-up. nextBtn_Action
    // lists them in the same order.
    kinds::PagePanel *panel = PagePanel1();
    m_size = new LabelCreateNewSize(panel->page(0));
    m_connection = new LabelCreateNewConnection(panel->page(1));
    m_selectDB = new LabelCreateNewSelectDB(panel->page(2));
    m_fields = new LabelCreateNewOnscreenFields(panel->page(3));
    m_setupDB = new LabelCreateNewSetupDB(panel->page(4));
    const char *names[] = {"LabelCreateNewSize1", "LabelCreateNewConnection1", "LabelCreateNewSelectDB1",
                           "LabelCreateNewOnscreenFields1", "LabelCreateNewSetupDB1"};
    QWidget *pages[] = {m_size, m_connection, m_selectDB, m_fields, m_setupDB};
    for (int i = 0; i < 5; ++i) {
        pages[i]->setObjectName(QString::fromLatin1(names[i]));
        AddControl(QString::fromLatin1(names[i]), -1, pages[i]);
        pages[i]->move(0, 0);
    }
    // Set before Change is connected, so PagePanel1_Change does not run for it; the table has
    // already given the buttons their state for the first page.
    panel->setValue(0);
    connect(panel, &kinds::PagePanel::Change, this, [this] { PagePanel1_Change(); });
    connect(nextBtn(), &ButtonBox::Action, this, [this] { nextBtn_Action(); });
    connect(prevBtn(), &ButtonBox::Action, this, [this] { prevBtn_Action(); });
    connect(cancelBtn(), &ButtonBox::Action, this, [this] { cancelBtn_Action(); });
}

LabelCreateNew1 *LabelCreateNew1::instance(pl::OpenLayout &layout, layoutwin::NewLayoutOpen &opens)
{
    // A closed wizard is gone even before its deletion comes round: the
    // next opening starts afresh.
    if (g_wizard && g_wizard->isClosed())
        g_wizard.clear();
    return layoutwin::sharedInstance(g_wizard, layout, opens);
}

// Null for a closed wizard even while it still exists, so the pages' handlers that ask for it do
// nothing then.
LabelCreateNew1 *LabelCreateNew1::current() { return isOpen() ? g_wizard.data() : nullptr; }

bool LabelCreateNew1::isOpen() { return !g_wizard.isNull() && !g_wizard->isClosed(); }

ButtonBox *LabelCreateNew1::nextBtn() const { return single<ButtonBox>(QStringLiteral("nextBtn")); }
ButtonBox *LabelCreateNew1::prevBtn() const { return single<ButtonBox>(QStringLiteral("prevBtn")); }
ButtonBox *LabelCreateNew1::cancelBtn() const { return single<ButtonBox>(QStringLiteral("cancelBtn")); }
kinds::PagePanel *LabelCreateNew1::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }

void LabelCreateNew1::nextBtn_Action()
{
    // Read at each press, because the set-up page can turn it on while the wizard is open. A
    // missing key counts as not set up.
    const bool dbInited = init::prefsdictionary.HasKey(QStringLiteral("dbInited")) &&
                          init::prefsdictionary.Bool(QStringLiteral("dbInited"));
    kinds::PagePanel *panel = PagePanel1();
    SlidingWindowContainer *pages[] = {m_size, m_connection, m_selectDB, m_fields, m_setupDB};
    const int v = panel->value();
    if (v < 0 || v > 4)
        return;
    SlidingWindowContainer *page = pages[v];
    // The page shown has to pass before any step is taken; if it does not, it gives its own
    // message and the panel stays.
    if (!page->valid()) {
        page->ValidateFailed();
        return;
    }
    switch (v) {
    case 0:
        // The name becomes the file's name: refused here, before the pages
        // that follow, when it cannot be one.
        if (!nameRefused(text(m_size->nameFld()).trimmed()))
            panel->setValue(1);
        break;
    case 1: {
        const int cell = m_connection->dataFromGrid()->selectedCell();
        // The built-in database leads to the choice of table when tagora is 0. Otherwise it leads
        // to the set-up page until dbInited is on, and after that straight to the fields, as every
        // other source does.
        if (cell == 3 && init::tagora == 0) {
            panel->setValue(2);
        } else if (cell == 3 && !dbInited) {
            panel->setValue(4);
        } else {
            // The table page is passed over on this path, so a choice left there from an earlier
            // visit is set back to the first table; entries() reads that grid whichever way the
            // wizard went.
            m_selectDB->dataFromGrid()->setSelectedCell(0);
            panel->setValue(3);
        }
        break;
    }
    case 2:
        panel->setValue(3);
        break;
    case 3:
        BuildLayout();
        break;
    // The set-up page has no step here: its own button setupDBBtn1 moves the panel on to the
    // fields.
    default:
        break;
    }
}

void LabelCreateNew1::prevBtn_Action()
{
    kinds::PagePanel *panel = PagePanel1();
    const int v = panel->value();
    if (v == 3)
        panel->setValue(m_connection->dataFromGrid()->selectedCell() == 3 ? 2 : 1);
    else if (v > 0)
        panel->setValue(v - 1);
}

void LabelCreateNew1::PagePanel1_Change()
{
    // Runs for every change of page, whether a button of the wizard or of the set-up page caused
    // it, so the buttons are kept right in this one place. On page 3 Next builds the layout and
    // reads "Create".
    const int v = PagePanel1()->value();
    prevBtn()->setEnabled(v > 0);
    nextBtn()->setText(v == 3 ? QStringLiteral("Create") : QStringLiteral("Next"));
    nextBtn()->update();
    prevBtn()->update();
}

newlayout::Entries LabelCreateNew1::entries() const
{
    // A plain copy of what the pages hold, texts as typed. The name is not trimmed here;
    // BuildLayout does that for the file name.
    newlayout::Entries e;
    const LabelCreateNewSize *s = m_size;
    e.name = text(s->nameFld());
    e.top = text(s->field("tMargFld"));
    e.left = text(s->field("lMargFld"));
    e.across = text(s->field("nAcrossFld"));
    e.down = text(s->field("nDownFld"));
    e.width = text(s->field("lblWidFld"));
    e.height = text(s->field("lblHeiFld"));
    e.pageWidth = text(s->field("pageWidFld"));
    e.pageHeight = text(s->field("pageHeiFld"));
    e.sourceCell = m_connection->dataFromGrid()->selectedCell();
    e.tableCell = m_selectDB->dataFromGrid()->selectedCell();
    e.rows = m_fields->rows();
    // The rows name their source by its title, so the three titles go along with them.
    e.titles = {LabelCreateNewSelectDB::kindTitle(0), LabelCreateNewSelectDB::kindTitle(1),
                LabelCreateNewSelectDB::kindTitle(2)};
    return e;
}

parselabels::SaveOutcome LabelCreateNew1::BuildLayout()
{
    using parselabels::SaveOutcome;
    // Everything is read and turned into bytes before the disk is looked at. Until the file is
    // written each way out returns early, and the wizard stays open with its entries.
    const newlayout::Entries e = entries();
    const QByteArray bytes = newlayout::layoutBytes(e);
    const QString folder = pl::templatesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        ui::msgbox(QStringLiteral("Error: Label Templates folder not found.\rPlease Email support@halvexpro.com"));
        return SaveOutcome::Failed;
    }
    // The path is kept with its closing "/".
    pl::lpath2() = QDir(folder).absolutePath() + QLatin1Char('/');
    const QString name = e.name.trimmed();
    // Asked again right before the name is used for a file, whichever way the method was reached.
    if (nameRefused(name))
        return SaveOutcome::Failed;
    // A layout of the name in other letter case is the same layout.
    const QString existing = layoutfiles::existingEntry(folder, name);
    // Typing "shipping" when "Shipping" exists gives the path of "Shipping", so the same file is
    // replaced and no second one is put beside it.
    const QString path = QDir(folder).filePath(existing.isEmpty() ? name : existing);
    // Comes before the write, so a replacement that is objected to does not get as far as the
    // question about overwriting.
    if (const QString problem = layoutfiles::protectedReplaceProblem(folder, name); !problem.isEmpty()) {
        ui::msgbox(problem);
        return SaveOutcome::Failed;
    }
    const SaveOutcome written = pl::writeLayoutFile(
        path, bytes,
        QStringLiteral("A layout with this name already exists\rWould you like to overwrite the existing layout?"),
        QStringLiteral("Overwrite?"));
    // Covers a failed write as well as any other outcome short of a written file; the open layout
    // has not been touched yet.
    if (written != SaveOutcome::Written)
        return written;
    // The layout object is about to take the new file, so the serial number flag and the CSV and
    // database source of the one before are cleared. It is done after the write, so that a refusal
    // leaves the open layout as it was.
    m_layout.run.serialflag = false;
    label::Document &doc = m_layout.doc;
    doc.source.iscsv = 0;
    doc.source.csvopen = 0;
    doc.source.gdbstr.clear();
    // Read again now that the file exists, so that the index and the library windows' lists know
    // the new layout before it is opened.
    init::loadTemplatesArray(pl::libraryWindowLists());
    pl::labelfolder() = QStringLiteral("Main");
    // Opened before the wizard closes: its deletion waits for the button
    // that pressed Create to return, whatever the opening lets run.
    m_opens.openInEditMode(m_layout, QFileInfo(path).fileName());
    closeWindow();
    return written;
}

void LabelCreateNew1::paintEvent(QPaintEvent *e)
{
    QPainter g(this);
    g.fillRect(rect(), Qt::white);
    g.setPen(kGrey);
    // At the window's height of 476 the line is at 428, just under the panel, which ends at 426,
    // and above the buttons at 439.
    g.drawLine(0, height() - 48, width(), height() - 48);
    Tabled::paintEvent(e);
}

void LabelCreateNew1::showEvent(QShowEvent *e)
{
    Tabled::showEvent(e);
    // After the base class has shown the window, so the user can type the layout's name at once.
    m_size->nameFld()->setFocus();
}
