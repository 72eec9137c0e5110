// The field boxes of the details pages: the item page's status lines, the
// edited mark, Return, Tab and Escape, the automatic capitals, the
// read-only focus rule, the user's deposit box and last-updated line, the
// holder line, and the value-list arrows of the three pages with the item
// page's location arrow.
#include "pages/details/detailpages.h"
#include "pages/details/steps.h"
#include "ui/uiservice.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "pages/booking/bookingpage.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "pickers/listwindow.h"
#include "prefs/prefs.h"
#include "records/commit.h"
#include "records/creditdebit.h"
#include "records/datastore.h"
#include "records/onlinelookup.h"
#include "startpages/depositpage.h"
#include "uicommon/Canvas.h"
#include "uicommon/ChoiceWindow.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace details {

namespace {

mainwin::main &win() { return mainwin::instance(); }

QString Item() { return wordforms::titleCase(init::data1title); }
QString User() { return wordforms::titleCase(init::data2title); }

bool key(const QString &text, char16_t code) { return text == QString(QChar(code)); }

bool prefOn(const char *name, bool fallback)
{
    return Dictionary::boolOf(init::prefsdictionary.Lookup(QLatin1String(name), fallback));
}

int prefNumber(const char *name, int fallback)
{
    return Dictionary::intOf(init::prefsdictionary.Lookup(QLatin1String(name), fallback));
}

void setLine(int index, const QString &text)
{
    if (kinds::Label *l = win().copycat(index))
        l->setText(text);
}

QString itemBox(int n)
{
    LimitedField *box = win().Itemfield(n);
    return box ? box->text() : QString();
}

// The status line ends in "IN" or "NEW": the item is not out.
bool notOut()
{
    kinds::Label *status = win().copycat(9);
    const QString s = status ? status->text() : QString();
    return s.right(2).compare(QLatin1String("IN"), Qt::CaseInsensitive) == 0 ||
           s.right(3).compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0;
}

void itemTextChange(int n)
{
    switch (n) {
    case 7:
        setLine(9, QStringLiteral("Status - This ") + init::data1title + QStringLiteral(" is ") + itemBox(7));
        break;
    case 9:
        setLine(6, notOut() ? QString() : QStringLiteral("Due Back - ") + itemBox(9));
        break;
    case 10:
    case 11:
        setLine(1, QStringLiteral("Booked on - ") + itemBox(10) + QLatin1Char('@') + itemBox(11));
        break;
    case 12:
        setLine(7, notOut() ? QString() : User() + QStringLiteral(" ID - ") + itemBox(12));
        break;
    case 13:
    case 14:
        setLine(8, QStringLiteral("Last updated - ") + itemBox(13) + QStringLiteral(" @ ") + itemBox(14));
        break;
    case 35:
        setLine(10, QStringLiteral("Location - ") + itemBox(35));
        break;
    case 32:
    case 33:
    case 34:
        showDepreciation();
        break;
    default:
        break;
    }
}

// A box typed into since it took the focus: only that text is title-cased
// when the focus leaves, so a Tab through a stored id or e-mail address
// leaves it as it is.
const char *const kTyped = "hxTypedSinceFocus";

// A key that changes the text: a printable character, Backspace or Delete
// (not Tab, Return, Escape or the moving keys).
void noteTyping(QObject *box, const QString &k)
{
    if (!box || k.isEmpty())
        return;
    const char16_t c = k.at(0).unicode();
    if (c >= 32 || c == uicommon::key::Backspace)
        box->setProperty(kTyped, true);
}

} // namespace

bool takesNoEdits(const QWidget *banner) { return datastore::readonlymode() || shown(banner); }

bool refusesEdit(QLineEdit *box, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ContextMenu: {
        // The box's own menu, built as a read-only box builds it: the
        // commands that only read (Copy, Select All) stay, those that
        // would change the text (Cut, Paste, Delete, Undo) are shut.
        const bool wasReadOnly = box->isReadOnly();
        box->setReadOnly(true);
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        box->setReadOnly(wasReadOnly);
        uicommon::runPopupMenu(menu.get(), static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // A text dragged here is not taken.
        event->ignore();
        return true;
    default:
        return false;
    }
}

namespace {

// Read-only pages, and a page in caption-editing mode (whose commit stores
// nothing), take no typing: the box gives the focus up at once.
void gotFocus(QObject *box, const QWidget *banner)
{
    if (box)
        box->setProperty(kTyped, false);
    if (takesNoEdits(banner))
        if (auto *w = qobject_cast<QWidget *>(box))
            w->clearFocus();
}

// The user's e-mail address (users column 19), which the fine reminders are
// mailed to.
constexpr int kUserEmail = 19;

// An e-mail address ("@" and no blank) or a web address: its letters are
// kept as typed wherever it is typed. A capital put into it sends reminders
// to an address nobody typed and moves the record in lists sorted or
// searched by it.
bool isAddress(const QString &text)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('@')) && std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c.isSpace(); }))
        return true;
    for (const char *start : {"http://", "https://", "www."})
        if (t.startsWith(QLatin1String(start), Qt::CaseInsensitive))
            return true;
    return false;
}

void lostFocus(QObject *box)
{
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (!edit || !edit->property(kTyped).toBool())
        return;
    edit->setProperty(kTyped, false);
    const QString text = edit->text();
    // The e-mail box holds an address whatever its text looks like (a name
    // before it in angle brackets, say).
    if (edit == win().Userfield(kUserEmail) || isAddress(text))
        return;
    if (text != text.toUpper() && prefOn("autocap", true))
        edit->setText(wordforms::titleCase(text));
}

// A box the personality leaves unnamed is hidden, and one on a pane of the
// detail panel not shown cannot be seen: neither can take the focus, and a
// walk sent to it would leave the keyboard in the box it came from for
// good, with every box after it out of reach. The walk steps on past such
// boxes along its own order to the next box that shows; when none is left
// the focus stays where it is.
template <class Next> QWidget *nextShownBox(int n, QWidget *(*box)(int), Next next)
{
    QWidget *const from = box(n);
    for (int to = next(n), steps = 0; steps < 128; to = next(to), ++steps) {
        QWidget *b = box(to);
        if (!b || b == from)
            return nullptr;
        if (b->isVisibleTo(b->window()))
            return b;
    }
    return nullptr;
}

QWidget *itemFieldBox(int n) { return win().Itemfield(n); }
QWidget *userFieldBox(int n) { return win().Userfield(n); }

// Where Return in item box n leads (box 8 keeps the key and is no step).
int itemReturnStep(int n)
{
    switch (n) {
    case 6:
        return 16;
    case 16:
    case 29:
        return 36;
    case 25:
        return 1;
    case 36:
        return 19;
    default:
        return n + 1;
    }
}

void focusBox(QWidget *box)
{
    if (box)
        box->setFocus(Qt::TabFocusReason);
}

// The item page's value-list editor for list m, just right of its arrow.
void openListEditor(int m)
{
    mainwin::main &w = win();
    kinds::PopupArrow *arrow = w.PopupArrow1(m - 1);
    if (!arrow || arrow->isHidden())
        return;
    const QPoint topLeft = arrow->mapToGlobal(QPoint(arrow->width(), 0));
    const QString folder = personality::GetDataListFolder(QString());
    ChoiceWindow *editor = ChoiceWindow::instance();
    // A pick-only box keeps the values it offers from the personality's
    // load; after a save it offers what the list now holds, as its arrow
    // does, not the list as it was when the program started.
    // One connection, made for this opening's folder: the editor is one
    // window opened again and again.
    static QMetaObject::Connection refresh;
    QObject::disconnect(refresh);
    refresh = QObject::connect(editor, &ChoiceWindow::saved, editor, [folder](int list) {
        // A list saved empty has no file any more, and a new one has one:
        // the page's arrows follow at once, not at the next entry.
        showValueListArrows();
        LimitedField *box = win().Itemfield(personality::itemBoxIndex(list));
        if (!box)
            return;
        const std::optional<QStringList> values = personality::readValueList(
            personality::entryPath(folder, personality::valueListName(personality::ItemKind, list)));
        box->PopupValues = values.value_or(QStringList{});
    });
    editor->openList(m, folder, topLeft, &w, &personality::valueListText);
}

bool itemKeyDown(int n, const QString &k, QObject *box)
{
    mainwin::main &w = win();
    w.update = 1;
    noteTyping(box, k);
    if (key(k, uicommon::key::Return) || key(k, uicommon::key::Enter)) {
        if (n == prefNumber("ilookupfield", 0)) {
            // The code box looks its item up on Return, quietly when no
            // lookup service is set up: typing must not be met with a box.
            // Read only, the reply could never be stored from the page, so
            // nothing is asked (the menus' lookups say why).
            if (Dictionary::boolOf(init::prefsdictionary.Lookup(QStringLiteral("autollookup"), true)) &&
                !datastore::readonlymode()) {
                LimitedField *codeBox = w.Itemfield(n);
                datastore::onscreen = 1;
                datastore::ilookup(codeBox ? codeBox->text() : QString(), 0, true);
            }
            focusBox(nextShownBox(n, itemFieldBox, [](int from) { return from + 1; }));
            return true;
        }
        if (n == 8)
            return false;
        focusBox(nextShownBox(n, itemFieldBox, itemReturnStep));
        return true;
    }
    if (key(k, uicommon::key::Escape) && ((n >= 1 && n <= 7) || n == 16))
        openListEditor(n == 16 ? 7 : n);
    return false;
}

bool userKeyDown(int n, const QString &k, QObject *box)
{
    mainwin::main &w = win();
    w.update = 1;
    if (n == 24)
        return true; // the balance is kept by the deposits alone
    noteTyping(box, k);
    const bool ret = key(k, uicommon::key::Return), tab = key(k, uicommon::key::Tab);
    if (!ret && !tab)
        return false;
    if (n == 20 && ret)
        return false;
    focusBox(nextShownBox(n, userFieldBox, [](int from) { return from == 20 ? 1 : from == 5 ? 8 : from == 9 ? 11 : from + 1; }));
    return true;
}

} // namespace

void itemBoxGotFocus(QObject *box) { gotFocus(box, win().itemlabels()); }
void itemBoxLostFocus(QObject *box) { lostFocus(box); }

void finishTyping()
{
    // Only a details box carries the typed mark, so another focused field
    // is left alone.
    if (QWidget *box = QApplication::focusWidget())
        lostFocus(box);
}

void valueListChosen(const QString &text)
{
    mainwin::main &w = win();
    const int n = w.popuplistchoice;
    if (n < 1)
        return;
    QLineEdit *field = nullptr;
    switch (w.TabPanel1() ? w.TabPanel1()->value() : 0) {
    case 4:
        if (n <= 15)
            field = w.Itemfield(n <= 6 ? n : n == 7 ? 16 : n == 8 ? 36 : n + 10);
        break;
    case 5:
        if (n <= 17)
            field = w.Userfield(n <= 5 ? n : n <= 7 ? n + 2 : n + 3);
        break;
    case 7:
        if (n <= 17)
            field = w.Userfield(n + 75);
        break;
    default:
        break;
    }
    // The value is shown from its beginning: a box shows the part of its
    // text around its caret, which setText leaves at the end.
    if (field) {
        field->setText(text);
        field->setCursorPosition(0);
    }
}

void showValueListArrows()
{
    mainwin::main &w = win();
    if (shown(w.itemlabels())) {
        for (int n = 0; n <= 14; ++n)
            setShown(w.PopupArrow1(n), true);
    } else if (datastore::readonlymode()) {
        for (int n = 0; n <= 14; ++n)
            setShown(w.PopupArrow1(n), false);
    } else {
        const QString folder = personality::GetDataListFolder(QString());
        // A list's file is found whatever the letter case of its name, as
        // the boxes' own lists find it.
        auto has = [&](const QString &name) {
            return !folder.isEmpty() && QFileInfo(personality::entryPath(folder, name)).isFile();
        };
        const bool pre = w.Toplabel() && w.Toplabel()->text().left(3).compare(QLatin1String("Pre"), Qt::CaseInsensitive) == 0;
        for (int n = 1; n <= 15; ++n)
            setShown(w.PopupArrow1(n - 1), has(QStringLiteral("datalist%1").arg(n)) || pre);
        for (int n = 1; n <= 17; ++n) {
            setShown(w.usrPopupData(n - 1), has(QStringLiteral("userlist%1").arg(n)));
            setShown(w.locPopupData(n - 1), has(QStringLiteral("loclist%1").arg(n)));
        }
    }
    setShown(w.PopupArrow1(15), true);
}

void valueListArrow(const char *kind, int member)
{
    mainwin::main &w = win();
    if (datastore::readonlymode())
        return;
    w.popuplistchoice = member + 1;
    popmenu *menu = w.popupdata();
    if (!menu)
        return;
    const QString folder = personality::GetDataListFolder(QString());
    if (folder.isEmpty())
        return;
    // The box's own list reads the file the same way: both offer the same
    // rows, and a file that is there but cannot be read is said, not met
    // with an arrow that opens nothing.
    const QString path = personality::entryPath(folder, QLatin1String(kind) + QString::number(w.popuplistchoice));
    QString problem;
    const std::optional<QStringList> values = personality::readValueList(path, &problem);
    if (!problem.isEmpty())
        ui::msgbox(QStringLiteral("The list of values for this field could not be read from \"%1\": %2. Make it a "
                                  "plain text file with one value a line.")
                       .arg(QDir::toNativeSeparators(path), problem));
    if (!values)
        return;
    menu->DeleteAllRows();
    for (const QString &value : *values)
        menu->Addrow(value);
    menu->open(&w);
    w.update = 1;
}

void itemArrow(int index)
{
    mainwin::main &w = win();
    try {
        if (index == 15) {
            // The picked location is written into the page: not while read-only.
            if (datastore::readonlymode())
                return;
            w.imposcre = 0;
            pickers::openPicker(QStringLiteral("halvxloc"), 0, &mainwin::pageLookups());
            // The pick is a move, stored with its history row: the item's
            // location history, when the page shows it, lists it at once.
            const kinds::PagePanel *panel = w.DetailPanel();
            const kinds::Label *tag = w.historytag();
            if (panel && panel->value() == 0 && tag &&
                tag->text() == wordforms::titleCase(init::data3title) + QLatin1String(" History"))
                doitemslayer(12);
            return;
        }
        if (shown(w.itemlabels())) {
            openListEditor(index + 1);
            return;
        }
        valueListArrow("datalist", index);
    } catch (...) {
        ui::tellCaught("itemArrow");
    }
}

void Page::connectFields()
{
    for (const auto &[index, field] : Itemfield) {
        LimitedField *box = field;
        const int n = index;
        // A value picked from a box's list or calendar edits the record as a
        // typed one does.
        connect(box, &LimitedField::Picked, this, [] { win().update = 1; });
        // The list and the calendar are edits too: shut where typing is.
        connect(box, &LimitedField::PickAsked, this, [](bool *refused) {
            if (refused)
                *refused = takesNoEdits(win().itemlabels());
        });
        // So does an edit that types no character (a cut, a paste, an undo,
        // the Edit menu's Clear): the key handler below never sees it.
        connect(box, &QLineEdit::textEdited, this, [] { win().update = 1; });
        connect(box, &QLineEdit::textChanged, this, [n] { itemTextChange(n); });
        connect(box, &LimitedField::KeyDown, this, [n, box](const QString &key, bool *handled) {
            const bool taken = itemKeyDown(n, key, box);
            if (handled)
                *handled = taken;
        });
        // The focus comes through the page's event filter.
        box->installEventFilter(this);
    }
    for (const auto &[index, field] : Userfield) {
        kinds::TextField *box = field;
        const int n = index;
        connect(box, &kinds::TextField::KeyDown, this, [n, box](const QString &key, bool *handled) {
            const bool taken = userKeyDown(n, key, box);
            if (handled)
                *handled = taken;
        });
        // An edit that types no character edits the record too; the balance
        // box is kept by the deposits alone.
        if (n != 24)
            connect(box, &QLineEdit::textEdited, this, [] { win().update = 1; });
        if (n == 21 || n == 22)
            connect(box, &kinds::TextField::TextChange, this, [] {
                mainwin::main &m = win();
                const QString date = m.Userfield(21) ? m.Userfield(21)->text() : QString();
                const QString time = m.Userfield(22) ? m.Userfield(22)->text() : QString();
                if (m.copycat9())
                    m.copycat9()->setText(QStringLiteral("Last updated ") + date + QStringLiteral(" @ ") + time);
            });
        connect(box, &kinds::TextField::GotFocus, this, [n, box] {
            gotFocus(box, n >= 75 ? static_cast<QWidget *>(win().locationlabels()) : win().userlabels());
        });
        connect(box, &kinds::TextField::LostFocus, this, [box] { lostFocus(box); });
        // Its menu and drops come through the page's event filter.
        box->installEventFilter(this);
        // The deposit box takes its own presses; its release opens the
        // deposit window. The other boxes leave the press to the box.
        connect(box, &kinds::TextField::MouseDown, this, [n](int, int, bool *handled) {
            if (handled)
                *handled = n == 24;
        });
        if (n == 24)
            connect(box, &kinds::TextField::MouseUp, this, [](int, int) {
                if (datastore::readonlymode())
                    return;
                mainwin::main &m = win();
                m.update = 1;
                // The user shown is committed before the deposit is booked;
                // one the database refused stays on the page with its edits,
                // and no deposit is taken for a user not stored as shown.
                if (!datastore::updateornot())
                    return;
                m.update = 1;
                Creditdebit::openFor(m.Userfield(0) ? m.Userfield(0)->text() : QString(), startpages::moneyBox());
            });
    }
    if (superuser)
        connect(superuser, &kinds::TextField::TextChange, this, [] {
            mainwin::main &m = win();
            setLine(5, m.superuser() ? m.superuser()->text() : QString());
        });
    // The item page's value-list arrows, its location arrow and the user
    // and location pages' value-list arrows; each leaves the press to the
    // arrow but the location arrow, which opens the picker on its release.
    for (const auto &[index, arrow] : PopupArrow1)
        connect(arrow, &Canvas::MouseDown, this, [i = index](int, int, bool *) { itemArrow(i); });
    for (const auto &[index, arrow] : usrPopupData)
        connect(arrow, &Canvas::MouseDown, this, [i = index](int, int, bool *) { valueListArrow("userlist", i); });
    for (const auto &[index, arrow] : locPopupData)
        connect(arrow, &Canvas::MouseDown, this, [i = index](int, int, bool *) { valueListArrow("loclist", i); });
    if (PopupArrow2) {
        connect(PopupArrow2, &Canvas::MouseDown, this, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
        connect(PopupArrow2, &Canvas::MouseUp, this, [](int, int) {
            if (datastore::updateornot())
                itemArrow(15);
        });
    }
}

} // namespace details
