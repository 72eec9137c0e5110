#pragma once
// The two "operation running" windows.
//
// booking: the progress window of the data operations, 408 by 88, without
// title bar, modal to the whole program while it is visible. The first
// reference (instance()) creates it visible with the caption "Initialising"
// and its one-second single-shot timer counting: a window left as created
// closes itself after a second (the booking confirmation uses that). An
// operation that closes the window itself stops the timer. The caption may
// hold carriage returns (heading, CR, detail line). The bar only shows
// activity. The UI service's progress window is this window (see
// commondialogs::install); for a work the user may end it grows a Cancel
// button below the bar.
//
// Waiting: the "please wait" window of the handheld-reader batch runs; it
// floats above every window without blocking anything.
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QLabel;
class QProgressBar;
class QTimer;

// What both windows show: a caption over a bar that only shows activity,
// and the logo at the top right.
class ActivityWindow : public commondialogs::CommonWindow {
public:
    using CommonWindow::CommonWindow;
    QLabel *Canvas1() const { return m_caption; }
    QProgressBar *ProgressBar1() const { return m_bar; }

protected:
    // Makes the caption and the bar at their places.
    void addActivity(const QString &caption, const QRect &captionArea, const QRect &barArea);
    void paintEvent(QPaintEvent *e) override;

    QLabel *m_caption = nullptr;
    QProgressBar *m_bar = nullptr;
};

// instance(): the open window, or a fresh one, shown at once, caption
// "Initialising", timer counting; openWindow(): null when none is open.
class booking : public commondialogs::SingleWindow<booking, ActivityWindow> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<booking, ActivityWindow>;

public:
    QTimer *Timer1() const { return m_timer; }

    // The caption as the operation gave it (carriage returns kept); the
    // label shows the line breaks.
    void setCaption(const QString &text);
    QString caption() const { return m_text; }

    // Moves the window to the main window's top edge, centred on it.
    void placeOver(QWidget *main);

    // The Cancel button below the bar, shown (the window taller by its row)
    // or hidden; pressed, it raises cancelPressed.
    void setCancellable(bool cancellable);
    ButtonBox *CancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelPressed();

protected:
    // Escape, or the window manager's close, presses the Cancel when the
    // window shows one; without it the window stays until its work closes it.
    void closeRequested() override;
    // A menu key of the window the work runs over, typed while this window
    // is in front, runs that window's item once the work has ended.
    void keyPressEvent(QKeyEvent *e) override;

private:
    explicit booking(QWidget *parent = nullptr);
    // Centred over the active window and shown.
    static void opened(booking *w);

    QTimer *m_timer = nullptr;
    ButtonBox *m_cancel = nullptr;
    QString m_text;
    // The window placeOver placed this one over.
    QPointer<QWidget> m_over;
};

// instance(): the open window, or a fresh one, shown at once in the centre
// of the main screen with the caption "Processing ... Please wait".
class Waiting : public commondialogs::SingleWindow<Waiting, ActivityWindow> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<Waiting, ActivityWindow>;

    explicit Waiting(QWidget *parent = nullptr);
    static void opened(Waiting *w);
};
