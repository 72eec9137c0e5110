/*
 * Runs the sheet in which a personality is named, its three record words given and its fields
 * renamed, typed and given value lists. Opening fills the word boxes, the chooser and then the
 * per-kind lists; from there the word boxes decide which step pages show, and the chooser decides
 * which kind's list the table displays. Table edits go straight into the lists in memory, so the
 * table can be refilled from them at any time. Nothing is written until Create gathers name, words
 * and lists into one definition; after a successful write the sheet closes and the new personality
 * is switched to.
 */
#include "personality/newpers.h"

#include "state/runstate.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "db/windowstyle.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/smallcontrols.h"
#include "uicommon/uicommon.h"
#include "uitable/anchors.h"
#include "uitable/controlfactory.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

using personality::Pair;
using personality::Pairs;

// The one editor window, or null. It is set while a window is being opened and cleared as soon as
// a close is accepted, so instance() can build a new window while the old one still awaits
// deletion.
QPointer<newPers> newPers::s_window;

namespace {

// The width stays the same at every step; only the height changes.
constexpr int kWidth = 502;
// Shared by the real rows and by the empty rows that paintEvent draws below them, so the grid
// lines keep one spacing.
constexpr int kRowHeight = 30;

// A size of zero or less means 12 points, which lets the caption kinds pass 0 for the normal size.
QFont systemFont(double size = 0, bool bold = false)
{
    return uicommon::font(QStringLiteral("System"), size > 0 ? size : 12, bold);
}

// Used both by the newPersDbField constructor and by the "newPersField" kind, so the name box and
// the word boxes look alike. The white base is set explicitly so that it does not follow the
// desktop palette.
void styleField(QLineEdit *f)
{
    f->setFrame(true);
    f->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    f->setFont(systemFont());
    QPalette p = f->palette();
    p.setColor(QPalette::Base, Qt::white);
    f->setPalette(p);
}

} // namespace

// ---- Controls ----------------------------------------------------------------

newPersDbField::newPersDbField(QWidget *parent) : QLineEdit(parent) { styleField(this); }

// The Create and Cancel buttons. They take no keyboard focus, so a click on one sends no focus-out
// to the box being typed in; creCanBtn_Action therefore runs the step rule itself, and the table
// delegate hands over every keystroke instead of waiting for the cell editor to close.
class newPersCreCanBtn : public ButtonBox {
public:
    explicit newPersCreCanBtn(QWidget *parent) : ButtonBox(parent)
    {
        borderWidth = 1;
        cornerWidth = 5;
        cornerHeight = 5;
        textAlign = 1;
        textPlacement = 1;
        showsMouseDown = true;
        showsMouseOver = true;
        UseDefaultColors = true;
        UseDefaultFont = true;
        textFont = QStringLiteral("System");
        textSize = 12;
        transparency = 0;
        isDefault = false;
        setFocusPolicy(Qt::NoFocus);
    }
};

namespace {

// Draws every cell through the window's paint handlers and keeps an
// in-place edit of a "Field Name" cell in step with its table cell while the
// user types. Escape gives the cell back the name it had when the edit
// began: the typed text has already reached the cell and the names, so
// closing the edit alone would keep the name the user abandoned.
class newPersDelegate : public QStyledItemDelegate {
public:
    newPersDelegate(newPers *owner, QObject *parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        // The clip is set before the translation because option.rect is in viewport coordinates;
        // after it the handlers draw with the cell's corner as 0, 0.
        painter->setClipRect(option.rect);
        painter->translate(option.rect.topLeft());
        const int w = option.rect.width(), h = option.rect.height();
        m_owner->fldTbl_CellBackgroundPaint(*painter, index.row(), index.column(), w, h);
        painter->setFont(option.font);
        const QFontMetrics fm(option.font);
        // The text baseline that centres a line in the cell: with a height of 30, an ascent of 12
        // and a descent of 3 it is (30 + 12 - 3) / 2 = 19.
        const int y = (h + fm.ascent() - fm.descent()) / 2;
        m_owner->fldTbl_CellTextPaint(*painter, index.row(), index.column(), 3, y);
        painter->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // The name at the start of the edit is kept on the editor itself, so it goes away with
            // the editor and a later edit begins with its own value.
            line->setProperty(kNameBefore, index.data(Qt::EditRole));
            auto *self = const_cast<newPersDelegate *>(this);
            // textEdited reports typing but not setText, so the view filling the editor from the
            // model does not trigger a commit. Each commit changes the cell, which raises
            // itemChanged and so reaches fldTbl_CellTextChange and the pair list. The cast is
            // needed because commitData is a non-const signal and createEditor is const.
            QObject::connect(line, &QLineEdit::textEdited, self, [self, line] { Q_EMIT self->commitData(line); });
        }
        return editor;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            auto *line = qobject_cast<QLineEdit *>(object);
            const QVariant before = line ? line->property(kNameBefore) : QVariant();
            if (before.isValid() && line->text() != before.toString()) {
                // setText raises no textEdited, so the restored name has to be committed by hand.
                // With "Colour" typed over "Color", the cell and the pair go back to "Color" here,
                // and the base filter then closes the editor.
                line->setText(before.toString());
                Q_EMIT commitData(line);
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static constexpr const char *kNameBefore = "hxNameBefore";
    newPers *m_owner;
};

} // namespace

newPersTable::newPersTable(newPers *owner, QWidget *parent) : QTableWidget(parent), m_owner(owner)
{
    setColumnCount(4);
    setHorizontalHeaderLabels({QStringLiteral("Current Value"), QStringLiteral("Field Name"), QStringLiteral("Popup"),
                               QStringLiteral("Data Type")});
    horizontalHeader()->setVisible(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The hidden column carries the Left half of each pair, which fldTbl_CellTextChange reads back
    // when it rebuilds the pair. Removing the column would lose it.
    setColumnHidden(0, true);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The view starts no edit by itself; a name edit begins with editItem in fldTbl_CellClick.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the name box, as from the window's other
    // controls; walking the cells kept the focus in the table for good. A
    // field name being typed still hands Tab on to the next cell.
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setSortingEnabled(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setItemDelegate(new newPersDelegate(owner, this));
    // Without tracking, moves arrive only while a button is held, and the "Click to Edit" bubble
    // could not follow the pointer.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
}

void newPersTable::applyWidths()
{
    const int w = viewport()->width();
    setColumnWidth(0, 0);
    setColumnWidth(1, w * 55 / 100);
    setColumnWidth(2, w * 20 / 100);
    // The last column takes what the integer divisions leave, so the three widths add up exactly.
    // For 477 pixels they are 262, 95 and 120, where a plain 25 percent would give 119 and leave a
    // gap of one pixel.
    setColumnWidth(3, w - w * 55 / 100 - w * 20 / 100);
}

void newPersTable::resizeEvent(QResizeEvent *e)
{
    QTableWidget::resizeEvent(e);
    applyWidths();
}

void newPersTable::paintEvent(QPaintEvent *e)
{
    QTableWidget::paintEvent(e);
    // The grid goes on below the last row, as far as the list reaches.
    if (rowCount() == 0)
        return;
    QPainter g(viewport());
    // The position takes scrolling into account. With three unscrolled rows the filler starts at
    // 90 and goes on in steps of 30 to the bottom of the viewport.
    int top = rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1);
    for (int row = rowCount(); top < viewport()->height(); ++row, top += kRowHeight) {
        for (int column = 1; column < columnCount(); ++column) {
            const int left = columnViewportPosition(column);
            g.save();
            g.translate(left, top);
            g.setClipRect(0, 0, columnWidth(column), kRowHeight);
            // The row number passed here is at or past rowCount, which the handler answers with
            // grid lines alone, without dots or arrows.
            m_owner->fldTbl_CellBackgroundPaint(g, row, column, columnWidth(column), kRowHeight);
            g.restore();
        }
    }
}

// ---- The window ----------------------------------------------------------------

newPers *newPers::instance()
{
    // An open window is returned as it stands, with whatever has been typed into it.
    if (s_window)
        return s_window;
    auto *w = new newPers();
    // Set before the opening steps, because those call yieldEvents on their way: a call to
    // instance() made meanwhile gets this window and does not build a second one.
    s_window = w;
    // The controls' own opening, then the window's.
    w->m_opening = true;
    // m_opening keeps the textChanged handler quiet while the three words are put in one after
    // another; otherwise the first would rebuild the chooser with the other two still blank.
    for (int i = 0; i < 3; ++i)
        w->DbField_Open(i);
    w->m_opening = false;
    w->DbChoose_Open();
    // Has to come last: its step rule reads the words filled in above, and it loads the field
    // lists that the table shows. The chooser's own opening still finds those lists empty.
    w->Event_Open();
    return w;
}

bool newPers::isOpen() { return !s_window.isNull(); }

// Replaces the switch callback even when the window was already open, so the latest caller is the
// one told of the new personality.
newPers *newPers::openNew(QWidget *settingsWindow, Switch switchTo)
{
    newPers *w = instance();
    w->m_switch = std::move(switchTo);
    w->ShowWithin(settingsWindow);
    if (init::tagora == 1)
        w->creCanBtn(0)->setText(QStringLiteral("Create"));
    return w;
}

// Returns null for "Default" in any letter case, before a window is built, so callers must test
// the result.
newPers *newPers::openCurrent(QWidget *settingsWindow, const QString &current, Switch switchTo)
{
    if (current.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        ui::msgbox(QStringLiteral("Editing the default personality is not allowed") + QStringLiteral("\n\n") +
                   QStringLiteral("Please create a new one or edit another."));
        return nullptr;
    }
    newPers *w = instance();
    w->m_switch = std::move(switchTo);
    w->ShowWithin(settingsWindow);
    // Setting the text sends neither a key press nor a focus change, so the step rule does not run
    // here and the window keeps the pages and height it already has.
    w->nameFld()->setText(current);
    if (init::tagora == 1)
        w->creCanBtn(0)->setText(QStringLiteral("Save"));
    return w;
}

newPers::newPers() : QDialog(nullptr), TableWindow(QStringLiteral("newPers"), QSize(kWidth, 520))
{
    // An accepted close also deletes the window, so a pointer from instance() must not be kept
    // beyond it.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

newPers::~newPers()
{
    // By the time a closed window is destroyed a newer one may already be in s_window; the
    // comparison keeps that one from being forgotten.
    if (s_window == this)
        s_window = nullptr;
}

void newPers::Layout()
{
    // CustomizeWindowHint turns off the default title bar set, so each wanted part is named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(false);
    windowstyle::fixedWindow(this, "newPers", QStringLiteral("New Personality"), QSize(kWidth, 520));
}

namespace {

// The editor's own kinds: the toolkit controls in the editor's type and
// colours, and its field table, word fields and buttons.
void registerEditorKinds()
{
    // The kinds are registered once per run, while this function is called for every window built.
    static bool done = false;
    if (done)
        return;
    done = true;
    using tablewin::registerKind;
    windowstyle::addKind<QFrame>("newPersPanel", [](QFrame *f) {
        f->setFrameShape(QFrame::NoFrame);
        f->setAutoFillBackground(true);
        QPalette white = f->palette();
        white.setColor(QPalette::Window, Qt::white);
        f->setPalette(white);
    });
    // Returns a styler that is kept and run later, so it captures its settings by value. An
    // invalid colour leaves the label's palette alone, and size 0 becomes 12 in systemFont.
    auto caption = [](Qt::Alignment align, double size, bool bold, const QColor &colour) {
        return [=](QLabel *l) {
            l->setAlignment(align | Qt::AlignVCenter);
            l->setFont(systemFont(size, bold));
            l->setAttribute(Qt::WA_TranslucentBackground);
            if (colour.isValid()) {
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, colour);
                l->setPalette(p);
            }
        };
    };
    windowstyle::addKind<QLabel>("newPersCaption", caption(Qt::AlignRight, 0, false, QColor()));
    windowstyle::addKind<QLabel>("newPersTitle", caption(Qt::AlignLeft, 16, true, Qt::white));
    windowstyle::addKind<QLineEdit>("newPersField", styleField);
    registerKind(
        QStringLiteral("newPersDbField"),
        [](QWidget *parent, QObject *) -> QObject * { return new newPersDbField(parent); }, true);
    windowstyle::addKind<QWidget>("newPersStep", [](QWidget *w) { w->setFocusPolicy(Qt::NoFocus); });
    windowstyle::addKind<QComboBox>("newPersChooser", [](QComboBox *c) { c->setFont(systemFont()); });
    // The table needs its window as the owner of the paint handlers. The cast succeeds because the
    // controls are built from the body of the newPers constructor, when the object already has its
    // own type.
    registerKind(
        QStringLiteral("newPersTable"),
        [](QWidget *parent, QObject *window) -> QObject * {
            return new newPersTable(qobject_cast<newPers *>(window), parent);
        },
        true);
    registerKind(
        QStringLiteral("newPersCreCanBtn"),
        [](QWidget *parent, QObject *) -> QObject * { return new newPersCreCanBtn(parent); }, true,
        QStringLiteral("ButtonBox"));
    windowstyle::addKind<popupString>("newPersBubble", [](popupString *b) {
        b->Text = QStringLiteral("Click to Edit");
        b->textColour = Qt::white;
        b->colour = Qt::black;
        b->transparency = 30;
        // The bubble sits close to the pointer. If it took mouse events, the table would see the
        // pointer leave, hide the bubble, and show it again at the next move.
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
    });
}

// The grey heading bars of steps 2 and 3.
const tablewin::PropList stepHeading = {{QStringLiteral("colour"), QColor(221, 221, 221)},
                                        {QStringLiteral("textColor"), QColor(73, 73, 73)},
                                        {QStringLiteral("textSize"), 14},
                                        {QStringLiteral("Font"), QStringLiteral("System")}};

// The window's controls in creation order, in window coordinates. The white
// panel fills the window and the buttons keep to its bottom edge as the
// steps change the window's height.
tablewin::LayoutTable editorTable()
{
    using tablewin::control;
    using tablewin::LockAll;
    using tablewin::LockBottom;
    // Positions count from the window even for a control inside a page: the first word box at 101
    // lies 30 pixels down a page that starts at 71. The word boxes are created in the order 2, 1,
    // 0, so creation order is no guide to the tab order, which CreateControls sets itself. Both
    // pages start hidden and Create disabled until the step rule has looked at the name and words.
    return {
        control("newPersPanel", "Rectangle1").at(0, 0, kWidth, 520).lock(LockAll),
        control("navInfoBar", "navInfoBar3").in("Rectangle1").at(0, 0, kWidth, 30)
            .set("colour", QColor(147, 147, 147)).set("textColor", QColor(Qt::white)).set("textSize", 14)
            .set("Font", QStringLiteral("System")),
        control("newPersTitle", "Label10").in("navInfoBar3").at(10, 5, 450, 20)
            .set("text", QStringLiteral("Personality Settings")),
        control("newPersField", "nameFld").in("Rectangle1").at(176, 40, 225, 22)
            .set("text", QStringLiteral("Untitled")),
        control("newPersCaption", "Label6").in("Rectangle1").at(20, 40, 150, 22).set("text", QStringLiteral("Name")),
        control("newPersStep", "step2Canv").in("Rectangle1").at(0, 71, kWidth, 130).hidden(),
        control("newPersDbField", "DbField", 2).in("step2Canv").at(176, 169, 225, 22),
        control("newPersDbField", "DbField", 1).in("step2Canv").at(176, 135, 225, 22),
        control("newPersDbField", "DbField", 0).in("step2Canv").at(176, 101, 225, 22),
        control("newPersCaption", "Label3").in("step2Canv").at(20, 165, 150, 32)
            .set("text", QStringLiteral("Database 3")),
        control("newPersCaption", "Label2").in("step2Canv").at(20, 131, 150, 32)
            .set("text", QStringLiteral("Database 2")),
        control("newPersCaption", "Label1").in("step2Canv").at(20, 101, 150, 22)
            .set("text", QStringLiteral("Database 1")),
        control("navInfoBar", "navInfoBar2").in("step2Canv").at(0, 71, kWidth, 22).with(stepHeading)
            .set("title", QStringLiteral("Database Names")),
        control("newPersStep", "step3Canv").in("Rectangle1").at(0, 200, kWidth, 265).hidden(),
        control("newPersChooser", "DbChoose").in("step3Canv").at(177, 235, 313, 20),
        control("newPersTable", "fldTbl").in("step3Canv").at(10, 270, 482, 185),
        control("newPersCaption", "Label9").in("step3Canv").at(20, 234, 150, 22)
            .set("text", QStringLiteral("Database")),
        control("navInfoBar", "navInfoBar1").in("step3Canv").at(0, 201, kWidth, 22).with(stepHeading)
            .set("title", QStringLiteral("Database Field Names")),
        control("newPersCreCanBtn", "creCanBtn", 0).in("Rectangle1").at(364, 479, 124, 28).lock(LockBottom)
            .set("Caption", QStringLiteral("Create")).disabled(),
        control("newPersCreCanBtn", "creCanBtn", 1).in("Rectangle1").at(228, 479, 124, 28).lock(LockBottom)
            .set("Caption", QStringLiteral("Cancel")),
        control("newPersBubble", "popupString1").at(-240, 270, 185, 40).hidden(),
    };
}

} // namespace

void newPers::CreateControls()
{
    // Must come before build, since the table refers to these kinds by name.
    registerEditorKinds();
    build(editorTable());
    popupString1()->raise();

    // Events.
    nameFld()->installEventFilter(this);
    for (int i = 0; i < 3; ++i) {
        DbField(i)->installEventFilter(this);
        // textChanged also fires for setText, which is why the opening guard is tested here.
        connect(DbField(i), &QLineEdit::textChanged, this, [this, i] {
            if (!m_opening)
                DbField_TextChange(i);
        });
    }
    DbChoose()->installEventFilter(this);
    // activated reports a pick by the user, not a row set by the program; selectChooserRow
    // therefore calls DbChoose_Change itself.
    connect(DbChoose(), &QComboBox::activated, this, [this](int) { DbChoose_Change(); });
    // Presses and moves in the cells arrive at the viewport, not at the table. The table is
    // watched as well so that leaving it by way of the header or frame hides the bubble.
    fldTbl()->viewport()->installEventFilter(this);
    fldTbl()->installEventFilter(this);
    // itemChanged fires for changes by the program too, flags included. m_filling tells a refill
    // from a typed name.
    connect(fldTbl(), &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item)
            fldTbl_CellTextChange(item->row(), item->column());
    });
    for (int i = 0; i < 2; ++i)
        connect(creCanBtn(i), &ButtonBox::Action, this, [this, i] { creCanBtn_Action(i); });

    // Keyboard focus order; the other controls take no focus.
    setTabOrder(nameFld(), DbField(0));
    setTabOrder(DbField(0), DbField(1));
    setTabOrder(DbField(1), DbField(2));
    setTabOrder(DbField(2), DbChoose());
    setTabOrder(DbChoose(), fldTbl());
}

newPersDbField *newPers::DbField(int index) const { return member<newPersDbField>(QStringLiteral("DbField"), index); }

ButtonBox *newPers::creCanBtn(int index) const { return member<ButtonBox>(QStringLiteral("creCanBtn"), index); }

void newPers::ShowWithin(QWidget *parent)
{
    // The flags are passed along because setParent with a parent alone would turn the dialog into
    // an embedded child widget. Changing the parent also hides the window, so show() has to
    // follow.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    // Set before show(), because a change of modality on a visible window takes no effect until it
    // is hidden and shown again. With a parent, that window and its ancestors are blocked; without
    // one, the whole application is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    show();
}

void newPers::setHeight(int h)
{
    // Fixes minimum and maximum alike, so the user cannot resize the sheet at any step.
    setFixedSize(kWidth, h);
    // A hidden window gets its resize event only when shown; the panel and
    // its buttons follow the new height now.
    tablewin::anchors::followNow(this);
}

void newPers::closeWindow()
{
    // close() reaches reject() through QDialog's close event, and reject() does nothing unless
    // this flag is up. The window may be used after close() returns, since WA_DeleteOnClose
    // deletes it later from the event loop.
    m_allowClose = true;
    close();
    m_allowClose = false;
}

void newPers::reject()
{
    // A personality is typed in over several steps, a name for every field
    // among them: a second Escape after the one that gives a field name
    // back, or the window manager's close, would throw all of it away
    // unasked. The sheet closes through its own buttons only.
    if (m_allowClose)
        QDialog::reject();
}

void newPers::closeEvent(QCloseEvent *e)
{
    // The base class calls reject() and ignores the event if the dialog is still visible
    // afterwards. A close from the title bar is thus refused, and the event counts as accepted
    // only when closeWindow began it.
    QDialog::closeEvent(e);
    // The next reference builds a fresh window even before this one is gone.
    if (e->isAccepted() && s_window == this)
        s_window = nullptr;
}

// Turns the events of the watched controls into handler calls. A handler's result decides whether
// the event goes on: the key handlers return false, so the key still reaches its box, while the
// table's click handler returns true and the view never sees the press.
bool newPers::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == nameFld()) {
        if (t == QEvent::KeyPress)
            return nameFld_KeyDown(uicommon::keyString(static_cast<QKeyEvent *>(event)));
        if (t == QEvent::FocusOut)
            nameFld_LostFocus();
    } else if (auto *field = qobject_cast<newPersDbField *>(watched)) {
        if (t == QEvent::KeyPress)
            return DbField_KeyDown(field->index(), uicommon::keyString(static_cast<QKeyEvent *>(event)));
        if (t == QEvent::FocusOut)
            DbField_LostFocus(field->index());
    } else if (watched == DbChoose()) {
        // The chooser's own list takes the focus while it is open and gives it
        // back as it closes, before the row picked is made current; a window
        // that loses and regains the activation does the same. Neither is the
        // user coming to the chooser or leaving it, and a rebuild then would
        // throw the pick away (the table could never show the user or
        // location fields).
        if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::PopupFocusReason || why == Qt::ActiveWindowFocusReason)
                return false;
        }
        if (t == QEvent::FocusIn)
            DbChoose_GotFocus();
        else if (t == QEvent::FocusOut)
            DbChoose_LostFocus();
    } else if (watched == fldTbl()->viewport()) {
        // The second press of a quick pair arrives as a double click, so both types are handled
        // alike.
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint p = me->position().toPoint();
            const int row = fldTbl()->rowAt(p.y());
            const int column = fldTbl()->columnAt(p.x());
            const QPoint inList = fldTbl()->viewport()->mapTo(fldTbl(), p);
            // rowAt gives -1 below the last row; it is passed on as the row count, which the
            // handler takes as no row. In a table of 12 rows such a click arrives as row 12 and
            // changes nothing.
            return fldTbl_CellClick(row < 0 ? fldTbl()->rowCount() : row, column, inList.x(), inList.y());
        }
        if (t == QEvent::MouseMove) {
            const QPoint inList =
                fldTbl()->viewport()->mapTo(fldTbl(), static_cast<QMouseEvent *>(event)->position().toPoint());
            fldTbl_MouseMove(inList.x(), inList.y());
        } else if (t == QEvent::Leave) {
            fldTbl_MouseExit();
        }
    } else if (watched == fldTbl()) {
        if (t == QEvent::Leave)
            fldTbl_MouseExit();
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Name, words and kind chooser ---------------------------------------------

QString newPers::word(int index) const { return DbField(index)->text().trimmed(); }

// Brings pages, height and Create into line with the name and the words. The caller picks the set
// of heights, one for the opening and one for later. Given words also rebuild the chooser, which
// puts it back on its first row and refills the table.
void newPers::stepDisplayRule(const Heights &h)
{
    // Without a name nothing else is offered, whatever the words are.
    if (nameFld()->text().trimmed().isEmpty()) {
        creCanBtn(0)->setEnabled(false);
        step2Canv()->hide();
        step3Canv()->hide();
        setHeight(h.blankName);
        return;
    }
    step2Canv()->show();
    setHeight(h.step2);
    // Three word passes, each in full: a given word rebuilds the chooser and
    // shows step 3; an empty one hides it. The last pass (the location word)
    // decides where the window ends.
    for (int i = 0; i < 3; ++i) {
        // With "Item", "User" and an empty third word, the first two passes enable Create and set
        // the full height, and the third takes both back. With only the first word empty, Create
        // ends up enabled, and creCanBtn_Action catches the gap.
        if (word(i).isEmpty()) {
            creCanBtn(0)->setEnabled(false);
            setHeight(h.emptyWord);
        } else {
            rebuildChooser();
            creCanBtn(0)->setEnabled(true);
            setHeight(h.word);
        }
        MainMod::yieldEvents();
    }
    step3Canv()->setVisible(!word(2).isEmpty());
}

void newPers::rebuildChooser()
{
    {
        const QSignalBlocker block(DbChoose());
        DbChoose()->clear();
        // Empty words are added as blank rows, because the row number is the kind: leaving one out
        // would make the row of users answer for items.
        for (int i = 0; i < 3; ++i)
            DbChoose()->addItem(word(i));
    }
    selectChooserRow(0);
}

void newPers::selectChooserRow(int row)
{
    {
        const QSignalBlocker block(DbChoose());
        DbChoose()->setCurrentIndex(row);
    }
    DbChoose_Change();
}

// Runs before the key takes effect. With "A" in the box and Backspace pressed, the rule still sees
// "A"; the emptied box is noticed at the next key or when the focus leaves.
bool newPers::nameFld_KeyDown(const QString &)
{
    // The text as it stood before the key: the key goes on into the field.
    stepDisplayRule(CreateHeights);
    return false;
}

void newPers::nameFld_LostFocus() { stepDisplayRule(CreateHeights); }

void newPers::DbField_Open(int index)
{
    const QString titles[3] = {init::data1title, init::data2title, init::data3title};
    if (index >= 0 && index < 3)
        DbField(index)->setText(titles[index]);
}

bool newPers::DbField_KeyDown(int, const QString &key)
{
    // Other keys need nothing here, as a changed text reaches DbField_TextChange. The result is
    // false in either case, so Tab still moves the focus.
    if (key != QString(QChar(13)) && key != QString(QChar(3)) && key != QString(QChar(9)))
        return false;
    bool anyWord = false;
    for (int i = 0; i < 3; ++i)
        anyWord = anyWord || !word(i).isEmpty();
    if (anyWord)
        rebuildChooser();
    creCanBtn(0)->setEnabled(!word(2).isEmpty());
    return false;
}

void newPers::DbField_LostFocus(int) {}

// Runs at each change of a word and can hide step 3 but not show it; that is left to
// stepDisplayRule and DbChoose_GotFocus. With "Item", an empty word and "Place", step 3 goes and
// the window shrinks, yet Create stays enabled because the third word is given.
void newPers::DbField_TextChange(int)
{
    bool anyWord = false, anyEmpty = false;
    for (int i = 0; i < 3; ++i) {
        if (word(i).isEmpty())
            anyEmpty = true;
        else
            anyWord = true;
    }
    if (!anyWord) {
        creCanBtn(0)->setEnabled(false);
        return;
    }
    rebuildChooser();
    if (anyEmpty) {
        step3Canv()->hide();
        setHeight(CreateHeights.emptyWord);
    }
    creCanBtn(0)->setEnabled(!word(2).isEmpty());
}

void newPers::DbChoose_Open()
{
    {
        const QSignalBlocker block(DbChoose());
        DbChoose()->clear();
        DbChoose()->addItem(init::data1title);
        DbChoose()->addItem(init::data2title);
        DbChoose()->addItem(init::data3title);
        // This fourth row has no kind: kindIndex gives -1 for it and the table stays empty. It
        // lasts until rebuildChooser first fills the chooser from the words.
        DbChoose()->addItem(QStringLiteral("Extra"));
    }
    selectChooserRow(0);
}

// The kind shown in the table: 0 items, 1 users, 2 locations, and -1 for no row or a row beyond
// these. pairsOf and typesOf turn -1 into null, which their callers test.
int newPers::kindIndex() const
{
    const int i = DbChoose()->currentIndex();
    return i >= 0 && i <= 2 ? i : -1;
}

// The order must match that of the word boxes and of typesOf. The pointer leads to the member
// itself, so a change made through it is what MakePersonality writes.
Pairs *newPers::pairsOf(int kind)
{
    Pairs *const kinds[] = {&Items, &Users, &Locations};
    return kind >= 0 && kind <= 2 ? kinds[kind] : nullptr;
}

QStringList *newPers::typesOf(int kind)
{
    QStringList *const kinds[] = {&ItemTypes, &UserTypes, &LocationTypes};
    return kind >= 0 && kind <= 2 ? kinds[kind] : nullptr;
}

void newPers::DbChoose_Change()
{
    // Stays up for the whole refill, because every setItem, setText and setFlags can raise
    // itemChanged, and half-built rows would be written back into the pairs. Each way out has to
    // lower it again.
    m_filling = true;
    fldTbl()->setRowCount(0);
    const int kind = kindIndex();
    const Pairs *pairs = pairsOf(kind);
    const QStringList *types = typesOf(kind);
    // typesOf needs no test of its own, since it is null for exactly the kinds for which pairsOf
    // is.
    if (!pairs || pairs->isEmpty()) {
        m_filling = false;
        return;
    }
    for (const Pair &p : *pairs) {
        const int r = fldTbl()->rowCount();
        fldTbl()->insertRow(r);
        fldTbl()->setItem(r, 0, new QTableWidgetItem(p.Left));
        fldTbl()->setItem(r, 1, new QTableWidgetItem(p.Right));
        fldTbl()->setItem(r, 2, new QTableWidgetItem());
        fldTbl()->setItem(r, 3, new QTableWidgetItem());
        MainMod::yieldEvents();
    }
    for (int r = 0; r < fldTbl()->rowCount(); ++r) {
        // A types list shorter than the names leaves the type blank.
        fldTbl()->item(r, 3)->setText(r < types->size() ? types->at(r) : QString());
        MainMod::yieldEvents();
    }
    for (int r = 0; r < fldTbl()->rowCount(); ++r) {
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem *it = fldTbl()->item(r, c);
            const Qt::ItemFlags base = Qt::ItemIsEnabled;
            // Only the name can be edited in place; popup lists and types change through
            // fldTbl_CellClick.
            it->setFlags(c == 1 ? base | Qt::ItemIsEditable : base);
        }
        MainMod::yieldEvents();
    }
    m_filling = false;
}

void newPers::DbChoose_GotFocus()
{
    if (QApplication::focusWidget() == fldTbl())
        return;
    bool anyWord = false;
    for (int i = 0; i < 3; ++i)
        anyWord = anyWord || !word(i).isEmpty();
    // Coming to the chooser reads the words afresh and returns to the first row. This is why the
    // filter leaves out focus changes caused by the popup list or by window activation.
    if (anyWord)
        rebuildChooser();
    // The location word decides the end state.
    const bool shown = !word(2).isEmpty();
    if (!anyWord || !shown) {
        creCanBtn(0)->setEnabled(false);
        step3Canv()->hide();
        setHeight(CreateHeights.emptyWord);
    } else {
        step3Canv()->show();
        setHeight(CreateHeights.word);
        creCanBtn(0)->setEnabled(true);
    }
}

void newPers::DbChoose_LostFocus()
{
    // When the focus has gone to the table it is not refilled, since that would remove the cell
    // the user is turning to. In other cases a refill loses nothing, as the edits are already in
    // the lists.
    if (QApplication::focusWidget() == fldTbl())
        return;
    DbChoose_Change();
}

// ---- Field table -----------------------------------------------------------------

bool newPers::fldTbl_CellClick(int row, int column, int, int)
{
    // The column decides: 1 edits the name in place, 2 opens the value list, 3 offers the types.
    // Every path returns true, so the view never handles the press itself.
    const int rows = fldTbl()->rowCount();
    if (column == 1) {
        if (row >= 0 && row < rows && fldTbl()->item(row, 1))
            fldTbl()->editItem(fldTbl()->item(row, 1));
        return true;
    }
    if (row < 0 || row >= rows)
        return true;
    if (column == 2) {
        if (row == 0)
            return true; // the id field has no value list
        const int kind = kindIndex();
        if (kind < 0)
            return true;
        // The list's name comes from kind and row, not from the field's name, so renaming a field
        // does not part it from its values.
        const QString file = personality::valueListName(personality::Kind(kind), row);
        const QString current = valueListText(kind, row);
        // No text means the editor was cancelled and the earlier list stands. An empty text is a
        // real answer and is stored as an emptied list. Either way nothing reaches the disk before
        // Create.
        const std::optional<QString> text = personality::textentry()->editText(
            QStringLiteral("Enter Values Below On Seperate Lines"), current, this);
        if (text)
            editedValueLists.insert(file, *text);
        return true;
    }
    if (column == 3) {
        QMenu menu;
        uicommon::addMenuRow(&menu, QStringLiteral("Any"));
        uicommon::addMenuRow(&menu, QStringLiteral("Numeric"));
        uicommon::addMenuRow(&menu, QStringLiteral("Popup Only"));
        QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
        if (!chosen)
            return true;
        const QString type = uicommon::menuRowText(chosen);
        m_filling = true;
        fldTbl()->item(row, 3)->setText(type);
        m_filling = false;
        if (QStringList *types = typesOf(kindIndex())) {
            // The types list may be shorter than the table. With two types and a pick in row 4,
            // blanks are added until there are five entries, and the last one is then set.
            while (types->size() <= row)
                types->append(QString());
            (*types)[row] = type;
        }
        return true;
    }
    return true;
}

void newPers::fldTbl_CellTextChange(int row, int column)
{
    if (column != 1)
        return;
    // Runs at every keystroke in a name cell. Left keeps the name as loaded and Right takes the
    // new one: renaming "Color" to "Colour" gives the pair "Color", "Colour".
    Pairs *pairs = pairsOf(kindIndex());
    if (!pairs || row < 0 || row >= fldTbl()->rowCount())
        return;
    while (pairs->size() <= row)
        pairs->append(Pair{});
    (*pairs)[row] = Pair{fldTbl()->item(row, 0)->text(), fldTbl()->item(row, 1)->text()};
}

QString newPers::valueListText(int kind, int row) const
{
    if (kind < 0 || kind > 2)
        return {};
    const QString file = personality::valueListName(personality::Kind(kind), row);
    // Tested with contains and not by the text being empty, so a list the user has emptied stays
    // empty and is not read from the disk again.
    if (editedValueLists.contains(file))
        return editedValueLists.value(file);
    // The lists the personality being made will start with: those of the
    // personality of that name when it exists (it keeps them), else those
    // of "Default".
    const QString name = nameFld()->text().trimmed();
    QString dataList = personality::validPersonalityName(name) ? personality::GetDataListFolder(name) : QString();
    // An invalid name leaves dataList empty, which is no folder, so that case also ends at
    // "Default". The choice is made by folder, not by file: an existing personality that lacks
    // this one list shows it as empty and does not borrow the default one.
    if (!QFileInfo(dataList).isDir())
        dataList = personality::GetDataListFolder(QStringLiteral("Default"));
    // Read as the item page's arrows read lists: one an older program wrote
    // in an 8-bit encoding keeps its accents here, and Create then writes
    // them as UTF-8 rather than replacement characters.
    QFile f(personality::entryPath(dataList, file));
    if (!QFileInfo(f).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    return personality::valueListText(f.readAll());
}

// Draws in cell coordinates, for the delegate's cells and for the filler rows of paintEvent. Grid
// lines are drawn without smoothing so they stay one pixel wide; the dots and arrows are smoothed.
bool newPers::fldTbl_CellBackgroundPaint(QPainter &g, int row, int column, int w, int h)
{
    const int rows = fldTbl()->rowCount();
    if (rows == 0)
        return true;
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QColor(218, 218, 218));
    g.drawLine(0, h - 1, w, h - 1);
    if (column > 0)
        g.drawLine(0, 0, 0, h - 1);
    if (row < 0 || row >= rows)
        return true;
    if (column == 2) {
        // The first row's dots are paler because its click opens no value list.
        const QColor c = row == 0 ? QColor(228, 228, 228) : QColor(147, 147, 147);
        const int y0 = (h - 4) / 2;
        const int xc = w / 2;
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(Qt::NoPen);
        g.setBrush(c);
        // Three dots, 4 pixels across and 6 apart: in a cell 96 wide and 30 high their left edges
        // are at 42, 48 and 54 and their tops at 13.
        for (int dx : {-6, 0, 6})
            g.drawEllipse(QRect(xc + dx, y0, 4, 4));
        g.setBrush(Qt::NoBrush);
    } else if (column == 3) {
        const int yc = h / 2;
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::black);
        // A pair of arrowheads at the right edge, marking a cell that opens a menu. For a height
        // of 30 the lower one runs from 17 to its tip at 21, the upper one from 12 to its tip at
        // 8.
        const QPoint down[3] = {{w - 10, yc + 2}, {w - 4, yc + 2}, {w - 7, yc + 6}};
        const QPoint up[3] = {{w - 10, yc - 3}, {w - 4, yc - 3}, {w - 7, yc - 7}};
        g.drawPolygon(down, 3);
        g.drawPolygon(up, 3);
        g.setBrush(Qt::NoBrush);
    }
    return true;
}

bool newPers::fldTbl_CellTextPaint(QPainter &g, int row, int column, int x, int y)
{
    const QTableWidgetItem *it = fldTbl()->item(row, column);
    if (!it)
        return true;
    g.setPen(Qt::black);
    // y is the baseline, not the top of the text. Types start 5 pixels further in than names.
    g.drawText(column == 3 ? x + 5 : x, y, it->text());
    return true;
}

void newPers::fldTbl_MouseMove(int x, int y)
{
    // The coordinates come in relative to the table, header and frame included, while rowAt and
    // columnAt count from the viewport.
    const QPoint vp = fldTbl()->viewport()->mapFrom(fldTbl(), QPoint(x, y));
    const bool inside = fldTbl()->viewport()->rect().contains(vp);
    const int row = inside ? fldTbl()->rowAt(vp.y()) : -1;
    const int column = inside ? fldTbl()->columnAt(vp.x()) : -1;
    if (row >= 0 && column == 1) {
        const int listTop = fldTbl()->mapTo(this, QPoint(0, 0)).y();
        // The bubble belongs to the window, so the table's offset is added to y: with the table at
        // 270 and the pointer 50 down in it, the bubble is placed at 332, a little below the
        // pointer.
        popupString1()->move(x, listTop + y + 12);
        popupString1()->show();
        popupString1()->raise();
        fldTbl()->viewport()->setCursor(Qt::IBeamCursor);
    } else {
        popupString1()->hide();
        fldTbl()->viewport()->setCursor(Qt::ArrowCursor);
    }
}

void newPers::fldTbl_MouseExit() { popupString1()->hide(); }

// ---- Opening, create and cancel ---------------------------------------------------

void newPers::loadDefaults()
{
    // Each field starts with both halves of its pair the same; an edit later changes the right
    // half alone.
    auto pairs = [](const QStringList &names) {
        Pairs out;
        for (const QString &n : names)
            out.append(Pair{n, n});
        return out;
    };
    Items = pairs(importstuff::fieldNamesFromPersonality(QStringLiteral("Item")));
    Users = pairs(importstuff::fieldNamesFromPersonality(QStringLiteral("User")));
    Locations = pairs(importstuff::fieldNamesFromPersonality(QStringLiteral("Location")));
    ItemTypes = importstuff::fieldTypesFromPersonality(QStringLiteral("Item"));
    UserTypes = importstuff::fieldTypesFromPersonality(QStringLiteral("User"));
    LocationTypes = importstuff::fieldTypesFromPersonality(QStringLiteral("Location"));
}

void newPers::Event_Open()
{
    // Loaded before the step rule, whose rebuild of the chooser fills the table from these lists.
    loadDefaults();
    stepDisplayRule(OpeningHeights);
    if (init::tagora == 1) {
        // The label editions edit the item kind only.
        step2Canv()->resize(kWidth, 56);
        step3Canv()->move(0, step2Canv()->y() + step2Canv()->height());
        // The hidden word boxes keep the titles DbField_Open gave them, and the word checks here
        // and in creCanBtn_Action go on reading them.
        for (QWidget *w : std::initializer_list<QWidget *>{Label2(), Label3(), DbField(1), DbField(2), Label9(),
                                                           DbChoose()})
            w->hide();
        // The table moves up into the place of the hidden chooser, which stays on its first row,
        // the item kind.
        fldTbl()->move(fldTbl()->x(), DbChoose()->y());
        step3Canv()->resize(kWidth, 230);
        setHeight(482);
    }
}

void newPers::creCanBtn_Action(int index)
{
    // Button 0 is Create (or Save); the other one cancels, dropping all that was typed, since none
    // of it has been written.
    if (index != 0) {
        closeWindow();
        return;
    }
    // The last key in the name box was judged before it took effect, and a click here sends no
    // focus-out, so pages and buttons are brought up to date first. With a blank name the rule has
    // already closed the steps, and the return below needs no message.
    stepDisplayRule(CreateHeights);
    const QString name = nameFld()->text().trimmed();
    if (name.isEmpty())
        return;
    // Create is on offer once the location word is given, but every caption,
    // list title and menu that names a kind of record is made of its word:
    // an empty item or user word would leave "New ", "s List" and the like
    // on every page once the personality is in use.
    for (int i = 0; i < 3; ++i) {
        if (word(i).isEmpty()) {
            ui::msgbox(QStringLiteral("Each kind of record needs a name. Please fill in \"Database 1\", "
                                      "\"Database 2\" and \"Database 3\"."));
            return;
        }
    }
    // The settings window switches only to a personality that was written.
    if (!MakePersonality())
        return;
    // The sheet has closed by now, but its deletion waits for the event loop, so m_switch can
    // still be called. Without a callback the personality is put to use directly.
    if (m_switch)
        m_switch(name);
    else
        personality::usePersonality(name);
}

// Gathers everything typed into one definition and writes it. True means written and the sheet
// closed; after any other outcome the sheet stays open with its contents, so the user can try
// again.
bool newPers::MakePersonality()
{
    personality::Definition d;
    d.name = nameFld()->text();
    d.itemWord = DbField(0)->text();
    d.userWord = DbField(1)->text();
    d.locationWord = DbField(2)->text();
    d.items = Items;
    d.users = Users;
    d.locations = Locations;
    d.itemTypes = ItemTypes;
    d.userTypes = UserTypes;
    d.locationTypes = LocationTypes;
    // Holds just the lists opened and confirmed in this window, not every field's list.
    d.valueLists = editedValueLists;
    if (personality::writePersonality(d, this) != personality::WriteOutcome::Written)
        return false;
    closeWindow();
    return true;
}
