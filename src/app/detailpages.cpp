// The details pages' caption-editing mode, and the one installer of the
// details pages' handlers.
//
// A page is in caption-editing mode while its banner (itemlabels,
// userlabels, locationlabels) shows. A grey marker follows the mouse over
// the captions that can be edited; a click puts the in-place editor
// (hoverfield) over the caption, and Return or Tab writes its text back.
// The record list page's banner (listlabels), shown while the default lists
// are chosen, is drawn the same way.
#include "app/detailpages.h"
#include "app/controlsteps.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "records/commit.h"
#include "state/wordforms.h"
#include "uicommon/Canvas.h"
#include "uicommon/uicommon.h"

#include <QPainter>

namespace app {

void installPictureWells(mainwin::main &w);
void installHistoryLists(mainwin::main &w);
void installGroupDelete(mainwin::main &w);
void installDetailFields(mainwin::main &w);

namespace {

mainwin::main &win() { return mainwin::instance(); }

using controls::shown;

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

void installCaptionEditing(mainwin::main &w)
{
    using mainwin::ControlEvent;
    w.setHandler(QStringLiteral("Fieldlabel_MouseEnter"), [](ControlEvent &e) {
        mainwin::main &m = win();
        auto *caption = qobject_cast<QWidget *>(e.control);
        Canvas *hover = m.hover();
        if (!caption || !hover || !editable(e.index) || e.index == m.editfiid)
            return;
        const QPoint at = placeOver(caption, hover);
        hover->move(at.x() + caption->width() - hover->width() + 1, at.y());
        hover->show();
        hover->raise();
    });
    w.setHandler(QStringLiteral("Fieldlabel_MouseExit"), [](ControlEvent &) {
        if (Canvas *hover = win().hover())
            hover->hide();
    });
    w.setHandler(QStringLiteral("Fieldlabel_MouseDown"), [](ControlEvent &e) { e.result = true; });
    w.setHandler(QStringLiteral("Fieldlabel_MouseUp"), [](ControlEvent &e) {
        mainwin::main &m = win();
        auto *caption = qobject_cast<kinds::Label *>(e.control);
        kinds::TextField *editor = m.hoverfield();
        if (!caption || !editor || !editable(e.index))
            return;
        editor->move(placeOver(caption, editor));
        if (Canvas *hover = m.hover())
            hover->hide();
        editor->show();
        editor->raise();
        editor->setFocus(Qt::MouseFocusReason);
        // An unfinished edit of another caption is dropped.
        if (m.editfiid != -1 && m.editfiid != e.index)
            if (kinds::Label *old = m.Fieldlabel(m.editfiid))
                old->show();
        m.editfiid = e.index;
        caption->hide();
        editor->setText(caption->text());
    });
    w.setHandler(QStringLiteral("hoverfield_KeyDown"), [](ControlEvent &e) {
        e.result = false;
        mainwin::main &m = win();
        if (e.text != QString(QChar(uicommon::key::Return)) && e.text != QString(QChar(uicommon::key::Tab)))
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
    const struct {
        const char *name;
        const char *text;
    } banners[] = {
        {"itemlabels", "Currently Editing Labels and Popups Click Items To Return To Entry Mode"},
        {"userlabels", "Currently Editing Labels Click Menu To Return To Entry Mode"},
        {"locationlabels", "Currently Editing Labels Click Locations To Return To Entry Mode"},
        // The record list page's banner while the default lists are chosen.
        {"listlabels", "Currently Setting Default Lists - Choose the List and then click Set List - Click Menu to "
                       "return to normal mode"},
    };
    for (const auto &b : banners) {
        const QString text = QString::fromLatin1(b.text);
        w.setHandler(QString::fromLatin1(b.name) + QStringLiteral("_Paint"), [text](ControlEvent &e) {
            if (auto *banner = qobject_cast<QWidget *>(e.control); banner && e.g)
                drawBanner(*e.g, banner, text);
        });
        w.setHandler(QString::fromLatin1(b.name) + QStringLiteral("_MouseDown"),
                     [](ControlEvent &e) { e.result = true; });
    }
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
    datastore::updateornot();
    if (banner)
        banner->show();
    if (kinds::PagePanel *pages = w.TabPanel1())
        pages->setValue(page);
    if (w.Toplabel())
        w.Toplabel()->setText("Set " + word + " Field Names");
    if (QWidget *focused = w.focusWidget())
        focused->clearFocus();
    return true;
}

void installDetailPages(mainwin::main &w)
{
    installDetailFields(w);
    installPictureWells(w);
    installHistoryLists(w);
    installCaptionEditing(w);
    installGroupDelete(w);
}

} // namespace app
