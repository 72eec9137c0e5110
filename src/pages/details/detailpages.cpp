// The details pages' caption-editing mode, and the page object that
// connects the pages' controls to their handlers.
//
// A page is in caption-editing mode while its banner (itemlabels,
// userlabels, locationlabels) shows. A grey marker follows the mouse over
// the captions that can be edited; a click puts the in-place editor
// (hoverfield) over the caption, and Return or Tab writes its text back.
// The record list page's banner (listlabels), shown while the default lists
// are chosen, is drawn the same way.
#include "pages/details/detailpages.h"
#include "pages/details/steps.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "pages/details/tables.h"
#include "prefs/prefs.h"
#include "records/commit.h"
#include "records/datastorelinks.h"
#include "state/wordforms.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QPainter>

#include <utility>

namespace details {

namespace {

mainwin::main &win() { return mainwin::instance(); }

// Whether caption i takes part in the mode shown: the item page's stock and
// depreciation captions (29 to 35) never do.
bool editable(int i)
{
    mainwin::main &w = win();
    if (shown(w.userlabels()))
        return true;
    if (shown(w.itemlabels()) && (i < 29 || i > 100))
        return true;
    return shown(w.locationlabels());
}

// The caption's top left in the coordinates of the control's parent.
QPoint placeOver(QWidget *caption, QWidget *control)
{
    QWidget *parent = control->parentWidget();
    return parent ? caption->mapTo(parent, QPoint(0, 0)) : caption->pos();
}

void drawBanner(QPainter &g, QWidget *banner, const QString &text)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(200, 200, 200));
    g.drawRoundedRect(QRectF(0, 0, banner->width(), banner->height()), 5, 5);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    g.setFont(font);
    g.setPen(QColor(255, 255, 255));
    const int width = g.fontMetrics().horizontalAdvance(text);
    g.drawText((banner->width() - width) / 2, banner->height() / 2 + 4, text);
    g.restore();
}

// A banner draws itself with its text, and a press on it stops there; the
// connections live as long as the context.
void connectBanner(QObject *context, Canvas *banner, const char *caption)
{
    if (!banner)
        return;
    const QString text = QString::fromLatin1(caption);
    QObject::connect(banner, &Canvas::Paint, context, [banner, text](QPainter *g) {
        if (g)
            drawBanner(*g, banner, text);
    });
    QObject::connect(banner, &Canvas::MouseDown, context, [](int, int, bool *accept) {
        if (accept)
            *accept = true;
    });
}

// The page just entered (4 items, 5 users, 7 locations).
void entered(mainwin::main &w, int value)
{
    showValueListArrows();
    setShown(value == 4 ? static_cast<QWidget *>(w.ItemImgCamBtn()) : w.Box2(value == 5 ? 9 : 15), true);
    if (QWidget *well = value == 4 ? w.Canvas8() : value == 5 ? w.Canvas11() : w.Canvas12())
        well->update();
}

} // namespace

bool startCaptionEditing(const QString &command)
{
    mainwin::main &w = win();
    const QString item = wordforms::titleCase(init::data1title);
    const QString user = wordforms::titleCase(init::data2title);
    const QString location = wordforms::titleCase(init::data3title);
    QWidget *banner = nullptr;
    int page = 0;
    QString word;
    auto is = [&command](const QString &text) { return command.compare(text, Qt::CaseInsensitive) == 0; };
    if (is("Set " + item + " Field Names") || is("Set " + item + " Popup Lists")) {
        banner = w.itemlabels();
        page = 4;
        word = item;
    } else if (is("Set " + user + " Field Names")) {
        banner = w.userlabels();
        page = 5;
        word = user;
    } else if (is("Set " + location + " Field Names")) {
        banner = w.locationlabels();
        page = 7;
        word = location;
    } else {
        return false;
    }
    // The record shown is stored before the mode starts: under a banner the
    // commit stores nothing, and an edit or a new record would be lost.
    if (!datastore::updateornot())
        return true;
    if (banner)
        banner->show();
    if (kinds::PagePanel *pages = w.TabPanel1())
        pages->setValue(page);
    // The mode offers every list's arrow, those without a list too, so a
    // new list can be started; entered from the page itself there is no
    // page change to show them.
    showValueListArrows();
    if (w.Toplabel())
        w.Toplabel()->setText("Set " + word + " Field Names");
    if (QWidget *focused = w.focusWidget())
        focused->clearFocus();
    return true;
}

void installDetailPages(mainwin::main &w)
{
    // The three pages are made together, when one is first shown or looked
    // up; their page object is made with them.
    w.whenMade(QStringLiteral("itemlabels"), -1, [&w] { new Page(w); });
    // No caption is being edited when the window opens.
    w.editfiid = -1;
    // Entering a page: its value-list arrows and picture button shown, its
    // well redrawn. The panel is the window's; the pages may be made only
    // as one is first shown, which is why this is connected here and not by
    // the page object.
    if (kinds::PagePanel *panel = w.TabPanel1())
        QObject::connect(panel, &kinds::PagePanel::Change, &w, [&w, panel, last = panel->value()]() mutable {
            const int value = panel->value();
            if (value == std::exchange(last, value))
                return;
            if (value == 4 || value == 5 || value == 7)
                entered(w, value);
        });
    // The rows chosen in the window's shared menus: the history lists of
    // the item and user pages, and the value lists.
    w.withControl(QStringLiteral("NavMenu"), -1, [&w](QObject *o) {
        if (auto *menu = qobject_cast<popmenu *>(o))
            QObject::connect(menu, &popmenu::Action, &w,
                             [&w](const QString &row) { historyMenuChosen(w.navlistchoice, row); });
    });
    w.withControl(QStringLiteral("popupdata"), -1, [&w](QObject *o) {
        if (auto *menu = qobject_cast<popmenu *>(o))
            QObject::connect(menu, &popmenu::Action, &w, [](const QString &row) { valueListChosen(row); });
    });
    // A shown item opens the item page's detail panel its preference names.
    struct Panels : datastore::ItemDetailPanels {
        void doitemslayer(int code) override { details::doitemslayer(code); }
        void relistBookedItem(const QString &itemId) override { details::relistBookedItem(itemId); }
        void relistBookedUser(const QString &userId) override { details::relistBookedUser(userId); }
    };
    static Panels panels;
    w.itemDetailPanels = &panels;
    w.finishTyping = [] { details::finishTyping(); };
    w.refusesTyped = [](int page) { return details::refusesTyped(page); };
    // The record list page's banner while the default lists are chosen,
    // once that page is made.
    w.withControl(QStringLiteral("listlabels"), -1, [&w](QObject *o) {
        connectBanner(&w, qobject_cast<Canvas *>(o),
                      "Currently Setting Default Lists - Choose the List and then click Set List - Click Menu to "
                      "return to normal mode");
    });
}

void link()
{
    class Part : public mainwin::PagePart {
    public:
        tablewin::LayoutTable table(mainwin::PageTable which) override
        {
            switch (which) {
            case mainwin::PageTable::ItemDetails:
                return itemTable();
            case mainwin::PageTable::UserDetails:
                return userTable();
            case mainwin::PageTable::LocationDetails:
                return locationTable();
            default:
                return {};
            }
        }
        void installHandlers(mainwin::main &w) override { installDetailPages(w); }
    };
    static Part part;
    mainwin::addPage(part);
}

namespace {

// The members of a control set of the window, by index.
template <class C>
std::map<int, C *> members(mainwin::main &w, const char *name)
{
    std::map<int, C *> found;
    const QString set = QString::fromLatin1(name);
    for (int i : w.memberIndexes(set))
        if (auto *c = w.member<C>(set, i))
            found.emplace(i, c);
    return found;
}

} // namespace

Page::Page(mainwin::main &w)
    : QObject(&w),
      window(w),
      Itemfield(members<LimitedField>(w, "Itemfield")),
      Userfield(members<kinds::TextField>(w, "Userfield")),
      superuser(w.superuser()),
      Fieldlabel(members<kinds::Label>(w, "Fieldlabel")),
      hover(w.hover()),
      hoverfield(w.hoverfield()),
      itemlabels(w.itemlabels()),
      userlabels(w.userlabels()),
      locationlabels(w.locationlabels()),
      PopupArrow1(members<kinds::PopupArrow>(w, "PopupArrow1")),
      usrPopupData(members<kinds::PopupArrow>(w, "usrPopupData")),
      locPopupData(members<kinds::PopupArrow>(w, "locPopupData")),
      PopupArrow2(w.PopupArrow2()),
      Box5(members<ButtonBox>(w, "Box5")),
      datesearchstart(w.datesearchstart()),
      datesearchend(w.datesearchend()),
      ListBox2(w.ListBox2()),
      ListBox3(w.ListBox3()),
      ListBox4(w.ListBox4()),
      ListBox9(w.ListBox9()),
      Canvas8(w.Canvas8()),
      ItemImageFileBtn(w.ItemImageFileBtn()),
      ItemImgCamBtn(w.ItemImgCamBtn()),
      ItemImgRemBtn(w.ItemImgRemBtn()),
      Canvas11(w.Canvas11()),
      Canvas12(w.Canvas12()),
      itemDetPrev(w.itemDetPrev()),
      itemDetNext(w.itemDetNext()),
      userDetPrev(w.userDetPrev()),
      userDetNext(w.userDetNext()),
      locDetPrev(w.locDetPrev()),
      locDetNext(w.locDetNext())
{
    setObjectName(QStringLiteral("detailPages"));
    connectFields();
    connectPictures();
    connectHistory();
    connectCaptions();
    connectSteps();
}

Page *Page::of(const mainwin::main &w) { return w.findChild<Page *>(QStringLiteral("detailPages"), Qt::FindDirectChildrenOnly); }

bool Page::eventFilter(QObject *watched, QEvent *event)
{
    // The well's menu takes the place of the standard one when it shows.
    if (watched == Canvas8 && event->type() == QEvent::ContextMenu)
        return wellMenu(static_cast<QContextMenuEvent *>(event));
    switch (event->type()) {
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        for (const auto &[n, box] : Itemfield)
            if (box == watched)
                return takesNoEdits(itemlabels) && refusesEdit(box, event);
        for (const auto &[n, box] : Userfield)
            if (box == watched)
                return takesNoEdits(n >= 75 ? locationlabels : userlabels) && refusesEdit(box, event);
        return false;
    default:
        break;
    }
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    for (const auto &[n, box] : Itemfield) {
        if (box != watched)
            continue;
        if (event->type() == QEvent::FocusIn)
            itemBoxGotFocus(box);
        else
            itemBoxLostFocus(box);
        break;
    }
    // The box goes on to take its focus change itself.
    return false;
}

void Page::connectCaptions()
{
    for (const auto &[index, label] : Fieldlabel) {
        kinds::Label *caption = label;
        const int i = index;
        connect(caption, &kinds::Label::MouseEnter, this, [caption, i] {
            mainwin::main &m = win();
            Canvas *hover = m.hover();
            if (!hover || !editable(i) || i == m.editfiid)
                return;
            const QPoint at = placeOver(caption, hover);
            hover->move(at.x() + caption->width() - hover->width() + 1, at.y());
            hover->show();
            hover->raise();
        });
        connect(caption, &kinds::Label::MouseExit, this, [] {
            if (Canvas *hover = win().hover())
                hover->hide();
        });
        // The captions take their own presses, so the release comes back.
        connect(caption, &kinds::Label::MouseDown, this, [](int, int, bool *accept) {
            if (accept)
                *accept = true;
        });
        connect(caption, &kinds::Label::MouseUp, this, [caption, i](int, int) {
            mainwin::main &m = win();
            kinds::TextField *editor = m.hoverfield();
            if (!editor || !editable(i))
                return;
            editor->move(placeOver(caption, editor));
            if (Canvas *hover = m.hover())
                hover->hide();
            editor->show();
            editor->raise();
            editor->setFocus(Qt::MouseFocusReason);
            // An unfinished edit of another caption is dropped.
            if (m.editfiid != -1 && m.editfiid != i)
                if (kinds::Label *old = m.Fieldlabel(m.editfiid))
                    old->show();
            m.editfiid = i;
            caption->hide();
            editor->setText(caption->text());
        });
    }
    if (hoverfield)
        // Return or Tab writes the edit back; every key goes on to the editor.
        connect(hoverfield, &kinds::TextField::KeyDown, this, [](const QString &key, bool *handled) {
            if (handled)
                *handled = false;
            mainwin::main &m = win();
            if (key != QString(QChar(uicommon::key::Return)) && key != QString(QChar(uicommon::key::Tab)))
                return;
            kinds::TextField *editor = m.hoverfield();
            if (m.editfiid == -1 || !editor)
                return;
            if (kinds::Label *caption = m.Fieldlabel(m.editfiid)) {
                caption->setText(editor->text());
                caption->show();
            }
            editor->clear();
            editor->hide();
            m.editfiid = -1;
        });
    // The hover mark: a grey rounded bar (arcs 10 wide and high).
    if (hover)
        connect(hover, &Canvas::Paint, this, [c = hover](QPainter *g) {
            if (!g)
                return;
            g->setPen(Qt::NoPen);
            g->setBrush(QColor(200, 200, 200));
            g->drawRoundedRect(QRectF(0, 0, c->width(), c->height()), 5, 5);
        });
    connectBanner(this, itemlabels, "Currently Editing Labels and Popups Click Items To Return To Entry Mode");
    connectBanner(this, userlabels, "Currently Editing Labels Click Menu To Return To Entry Mode");
    connectBanner(this, locationlabels, "Currently Editing Labels Click Locations To Return To Entry Mode");
}

} // namespace details
