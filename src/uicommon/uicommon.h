#pragma once
// Helpers shared by the program's own drawn controls: font names, colours,
// key codes, the two gradient painters, the application's active flag and the
// door through which every pop-up menu is run.
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

class QAction;
class QFont;
class QKeyEvent;
class QMenu;
class QTextDocument;
class QPainter;

class QWidget;

namespace uicommon {

// ---- Fonts -------------------------------------------------------------
// A font by the name the window layouts use. "System" is the desktop's
// general font; "Arial" and "Helvetica" are served by Liberation Sans, which
// has the same metrics; "Geneva" by DejaVu Sans, the face it falls back to.
// Sizes are layout points: one point is one pixel of the layouts'
// coordinate system, so the size is applied as a pixel size and text keeps
// fitting the boxes that the controls draw at fixed coordinates.
QFont font(const QString &name, double size, bool bold = false);

// ---- Colours -----------------------------------------------------------
// A colour stored as a 32-bit value with red, green and blue in the low three
// bytes. A non-zero top byte is a transparency (0xFF invisible).
QColor colorFromInt(quint32 value);
quint32 colorToInt(const QColor &c);

// The colour of one row of a vertical two-colour gradient that is H rows
// high: row 0 has the top colour, row H would have the bottom colour. Each
// channel is weighted and the fraction dropped.
QColor gradientRowColour(const QColor &top, const QColor &bottom, int row, int height);

// Paints a vertical gradient over an area clipped to a rounded rectangle,
// width by height at (x, y); a width or height of 0 stands for the whole
// area's. corner is the width and height of the ellipse that rounds each
// corner (0 gives square corners).
void gradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int x, int y,
              int width, int height);

// Paints a vertical gradient that spans the whole area's height but shows only
// inside the rounded rectangle left by the four insets.
void fillGradient(QPainter &g, const QSize &area, const QColor &top, const QColor &bottom, int corner, int insetTop,
                  int insetLeft, int insetBottom, int insetRight);

// Rounded rectangles as the layouts give them: corner sizes are the width and
// height of the corner ellipse. The outline lies inside the rectangle, penWidth
// pixels thick.
void fillRoundRect(QPainter &g, const QRect &r, int cornerW, int cornerH, const QColor &c);
void drawRoundRect(QPainter &g, const QRect &r, int cornerW, int cornerH, const QColor &c, int penWidth = 1);
// A plain rectangle outline inside r, one pixel thick.
void drawRect(QPainter &g, const QRect &r, const QColor &c);
// A one-pixel line between two pixel centres, ends included.
void drawLine(QPainter &g, int x1, int y1, int x2, int y2, const QColor &c, int penWidth = 1);

// Opacity for a drawing transparency given in percent (0 opaque, 100 invisible).
double opacityFor(double transparencyPercent);

// ---- Text --------------------------------------------------------------
// Texts of this program break lines with carriage returns; labels show them
// as line breaks.
QString linesForDisplay(const QString &text);
// A text area's text as the user typed it, lines ended by line feeds. Unlike
// the toolkit's plain text, a no-break space stays one: it is the value's
// own character, kept to hold two words together on a label.
QString typedText(const QTextDocument *document);

// ---- Keys --------------------------------------------------------------
// Control keys as one-character codes: 1 home, 3 enter, 4 end, 8 backspace,
// 9 tab, 11 page up, 12 page down, 13 return, 25 back-tab (Shift+Tab),
// 27 escape, 28 to 31 the left, right, up and down arrows, 127 forward
// delete. Back-tab is a key of its own: a handler that walks forward on Tab
// does not see it, so the field moves the focus backwards as usual.
namespace key {
constexpr char16_t Home = 1, Enter = 3, End = 4, Backspace = 8, Tab = 9, PageUp = 11, PageDown = 12, Return = 13,
                   BackTab = 25, Escape = 27, Left = 28, Right = 29, Up = 30, Down = 31, Delete = 127;
}
// The key of a key press as a one-character string (control keys by the codes
// above); empty for a key that types nothing (a modifier on its own, F-keys).
QString keyString(const QKeyEvent *e);
// True for the standard editing shortcuts (copy, cut, paste, select all, undo,
// redo): they work as menu commands and are not keys typed into a field.
bool isEditShortcut(const QKeyEvent *e);

// Offers a typed key (keyString form; a modifier on its own is no key press)
// to a control's KeyDown handlers; true when a handler kept the key.
template <class Control> bool keptByKeyDown(Control *control, const QKeyEvent *e)
{
    const QString key = keyString(e);
    if (key.isEmpty())
        return false;
    bool handled = false;
    Q_EMIT control->KeyDown(key, &handled);
    return handled;
}

// ---- Application active flag -------------------------------------------
// True while the application is the active one; true at start. Follows the
// platform's application state; setAppActive lets the application object (or
// a test) set it. Controls that look different when inactive connect to
// appActivityNotifier()'s changed signal.
class AppActivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed(bool active);
};
bool appIsActive();
void setAppActive(bool active);
AppActivity *appActivityNotifier();

// ---- Pop-up menus ------------------------------------------------------
// Adds one row to a menu: "-" is a separator line; other texts are shown as
// they are (an ampersand is not a mnemonic) and the action keeps the exact
// text in its data.
QAction *addMenuRow(QMenu *menu, const QString &text);
// The same, inserted before the row at index (index = row count appends).
// The caller checks the index.
QAction *insertMenuRow(QMenu *menu, int index, const QString &text);
// The exact text of a menu row made by addMenuRow.
QString menuRowText(const QAction *a);

// Runs a pop-up menu at a global position and returns the chosen action
// (already triggered), or nullptr when the menu was dismissed. A separator is never chosen. Runs the
// installed chooser when there is one; without one and without a display
// (the offscreen platform) the menu counts as dismissed, so nothing waits for
// a user who cannot see it.
using MenuChooser = std::function<QAction *(QMenu *menu, const QPoint &globalPos)>;
QAction *runPopupMenu(QMenu *menu, const QPoint &globalPos);
// How many pop-up menus have run so far. A menu takes the mouse while it is
// shown, so a button whose press ran one never gets that press's release.
int popupMenusRun();

// Installs a chooser for its lifetime; restores the previous one after.
class ScopedMenuChooser {
public:
    explicit ScopedMenuChooser(MenuChooser chooser);
    ~ScopedMenuChooser();
    ScopedMenuChooser(const ScopedMenuChooser &) = delete;
    ScopedMenuChooser &operator=(const ScopedMenuChooser &) = delete;

private:
    MenuChooser m_previous;
};

// A chooser that picks the row with the given text (the first match), or
// dismisses the menu when there is none. Records the texts it was offered.
MenuChooser chooseText(const QString &text, QStringList *offered = nullptr);
// A chooser that follows a path of submenu titles to a row, "/"-separated
// ("GS1 Codes/GS1 13"), or dismisses the menu when a step is missing.
MenuChooser choosePath(const QString &path);
// A chooser that picks the menu's row at the index given (separators count
// as rows), or dismisses it when the index is out of range.
MenuChooser chooseRow(int row, QStringList *offered = nullptr);
// The texts of a menu's rows in order; separators read as "-".
QStringList menuTexts(const QMenu *menu);

// Tab (next) or Shift+Tab from the form's focused control to the next one
// the form shows. Some forms keep controls parked outside their area, as
// their designs place them, and those stand in the Tab order with the rest:
// a Tab into one would leave the keyboard where nothing shows it, and a key
// pressed there would change what the user cannot see. False when no
// control of the form has the focus.
bool tabToShownControl(QWidget *form, bool next);

} // namespace uicommon
