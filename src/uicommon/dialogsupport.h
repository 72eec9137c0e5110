#pragma once
// What the common windows share: a dialog base with the program's three ways
// of showing a window (a sheet within a parent, modal to the whole program,
// or plain), control anchoring for resizable windows, the pictures among the
// application's resources, and the conversion of carriage-return texts.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>

#include <utility>

#include "uicommon/uicommon.h"

class QLabel;
class QTimer;
class QWidget;
class ButtonBox;

namespace commondialogs {

// Keeps controls anchored to the edges of their parent while it is resized:
// a control anchored left and right stretches, one anchored right only keeps
// its distance from the right edge; the same vertically. Controls are added
// with their design geometry in place, parents before children.
class Anchors {
public:
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    void add(QWidget *w, int sides);
    // Re-places every control for the current sizes of the parents.
    void apply();

private:
    struct Entry {
        QPointer<QWidget> w;
        int sides = 0;
        QRect design;
        QSize parentDesign;
    };
    QList<Entry> m_entries;
};

// How a window of the set is framed: its object name, window flags, title
// and design size. A fixed window keeps that size; a resizable one starts at
// it and shrinks no further than minimum (when one is given).
struct WindowFrame {
    const char *name = "";
    QString title;
    QSize size;
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    bool resizable = false;
    QSize minimum;
    // A frameless window gets a one-pixel outline (see drawOutline).
    bool outline = true;
};

// How a push button of the set behaves besides its caption and place.
struct ButtonRole {
    // Drawn as the window's default button.
    bool isDefault = false;
    // False: a click leaves the focus where it was.
    bool takesFocus = true;
};

// A window of the common-dialogs set.
//
// Closing: closeWindow() is the window's own close (its buttons, its timer).
// Escape and the window manager's close button come to closeRequested(),
// which does nothing unless a window says otherwise: most of these windows
// close only through their own buttons.
//
// Shown within a parent as a sheet the window has no frame of its own; it
// hangs from the top edge of the parent, centred, and blocks only that
// parent. Tests show windows with showWithin() or show() and drive them by
// object name; only showModalWithin() and showModal() wait.
class CommonWindow : public QDialog {
    Q_OBJECT
public:
    explicit CommonWindow(QWidget *parent = nullptr);
    CommonWindow(QWidget *parent, const WindowFrame &frame);

    // The window's own close. A window with a shared instance gives up the
    // instance here, so that the next reference creates a fresh window.
    void closeWindow();
    bool isClosed() const { return m_closed; }

    // Attaches the window to parent as a sheet (window modal) and shows it;
    // returns at once. No parent: modal to the whole program.
    void showWithin(QWidget *parent);
    // The same, then waits until the window has closed or hidden.
    void showModalWithin(QWidget *parent);
    // Modal to the whole program, placed over the window in front, and waits.
    void showModal();

    // A frameless window (a sheet, a dialog without a title bar) gets a
    // one-pixel outline so that it stands out from a white window behind it.
    bool drawOutline = false;

Q_SIGNALS:
    // The window has been hidden or closed (by any path).
    void closed();

protected:
    // Makes the window give up slot when it closes (shared instances).
    void setInstanceSlot(QPointer<CommonWindow> *slot) { m_slot = slot; }
    // A push button of the window in the common windows' style (corners of
    // 5), named, captioned and placed.
    ButtonBox *addButton(const char *name, const QString &caption, const QRect &r, const ButtonRole &role = {});
    // The controls that follow the window's edges when it is resized.
    Anchors &anchors() { return m_anchors; }
    // A sheet has no frame to drag: a grip in the bottom-right corner
    // ("sizeGrip", 10 by 10) lets the user resize it.
    void addSizeGrip();
    // Escape or the window manager's close button. Default: nothing.
    virtual void closeRequested() {}
    // Escape reaches reject() through QDialog; it is routed to closeRequested.
    void reject() override;
    void hideEvent(QHideEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    Anchors m_anchors;
    QPointer<CommonWindow> *m_slot = nullptr;
    bool m_allowClose = false;
    bool m_closed = false;
};

// A window of which at most one is open at a time. instance() gives the
// open one or makes a fresh one (which W::opened may show at once);
// openWindow() gives the open one, null when none is. The window deletes
// itself when it closes and gives up the instance then, so that the next
// reference creates a fresh window. W befriends SingleWindow<W> so that its
// constructor may stay private. Base: the window kind W is (a CommonWindow).
template <class W, class Base = CommonWindow>
class SingleWindow : public Base {
public:
    static W *instance()
    {
        if (!s_open) {
            auto *w = new W(nullptr);
            s_open = w;
            W::opened(w);
        }
        return openWindow();
    }
    static W *openWindow() { return static_cast<W *>(s_open.data()); }
    // Closes the open window; nothing when none is open.
    static void closeIfOpen()
    {
        if (W *w = openWindow())
            w->closeWindow();
    }

protected:
    SingleWindow(QWidget *parent, const WindowFrame &frame) : Base(parent, frame)
    {
        this->setAttribute(Qt::WA_DeleteOnClose);
        this->setInstanceSlot(&s_open);
    }
    // What instance() does with a fresh window before handing it out.
    static void opened(W *) {}

private:
    static inline QPointer<CommonWindow> s_open;
};

// A control of a window, named and placed at its design geometry; args go
// to T's constructor before the parent.
template <class T, class... Args>
T *place(QWidget *parent, const char *name, const QRect &r, Args &&...args)
{
    auto *w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(r);
    return w;
}

// A panel filled with one colour (the windows' bands and white areas).
QWidget *addPanel(QWidget *parent, const char *name, const QRect &r, const QColor &fill);

// How a label of the set shows its text: font, colour on a transparent
// background, alignment, line wrapping and what the mouse may do with it.
struct LabelStyle {
    QFont font;
    QColor colour = Qt::black;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    Qt::TextInteractionFlags interaction = Qt::NoTextInteraction;
};
QLabel *addLabel(QWidget *parent, const char *name, const QString &text, const QRect &r, const LabelStyle &style);

// A named single-shot timer of ms milliseconds, already started.
QTimer *startSingleShot(QObject *parent, const char *name, int ms);

// A picture among the application's resources, by file name ("HX1.png"),
// loaded on first use and kept for the run. A null pixmap when missing.
QPixmap picture(const QString &fileName);

// The texts' line breaks as labels show them (uicommon.h).
using uicommon::linesForDisplay;

// Places a sheet at the top edge of its parent, centred horizontally; without
// a parent, centres it on the primary screen.
void placeSheet(QWidget *sheet, QWidget *parent);
// Centres a window over another one, or on the primary screen when there is none.
void centreOver(QWidget *w, QWidget *over);

} // namespace commondialogs
