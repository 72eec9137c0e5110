#pragma once
// What the details pages' files share among themselves: null-safe steps on
// the window's controls (an edition may lack one, and a step on it does
// nothing) and the handlers the page's event filter hands the events to
// that come through no signal of their control.
#include <QString>
#include <QWidget>

class QContextMenuEvent;
class QEvent;
class QLineEdit;

namespace details {

template <class C>
void setText(C *control, const QString &text)
{
    if (control)
        control->setText(text);
}

// A control's own visibility flag: one on a page not shown still counts.
inline bool shown(const QWidget *control) { return control && !control->isHidden(); }
inline void setShown(QWidget *control, bool show)
{
    if (control)
        control->setVisible(show);
}

// Whether a details page takes no edits just now: at a read-only level or
// preference, or in caption-editing mode (the page's banner shown).
bool takesNoEdits(const QWidget *banner);
// While its page takes no edits, the menu and drop events of a field box
// that would change its text without typing (a paste from the box's menu,
// a text dropped on it): true when the event was taken here.
bool refusesEdit(QLineEdit *box, QEvent *event);
// An item box took or gave up the focus.
void itemBoxGotFocus(QObject *box);
void itemBoxLostFocus(QObject *box);
// The box the keyboard is in, item, user or location box, as if the user
// left it: typed text takes its automatic capitals. The focus stays.
void finishTyping();
// The date boxes of details page p (4 item, 5 user, 7 location) hold dates
// or nothing; when one holds a text that reads as no date, a message names
// the box and the form it takes, the keyboard goes back into it and the
// answer is true: the record is not stored and the page keeps its edits.
bool refusesTyped(int page);
// The same for the item history's two range boxes before the list is run
// again with them.
bool refusesDateRange();
// Whether both range boxes read as dates or hold nothing; nothing is said.
bool dateRangeReadable();
// The item well's own menu at the event's place: true when it showed.
bool wellMenu(QContextMenuEvent *event);

} // namespace details
