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
// commondialogs::install).
//
// Waiting: the "please wait" window of the handheld-reader batch runs; it
// floats above every window without blocking anything.
#include <QPointer>

#include "ui/common/dialogsupport.h"

class QLabel;
class QProgressBar;
class QTimer;

class booking : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    // The open window, or a fresh one: shown at once, caption
    // "Initialising", timer counting.
    static booking *instance();
    // The open window; null when none is open.
    static booking *openWindow();

    QLabel *Canvas1() const { return m_caption; }
    QProgressBar *ProgressBar1() const { return m_bar; }
    QTimer *Timer1() const { return m_timer; }

    // The caption as the operation gave it (carriage returns kept); the
    // label shows the line breaks.
    void setCaption(const QString &text);
    QString caption() const { return m_text; }

    // Moves the window to the main window's top edge, centred on it.
    void placeOver(QWidget *main);

    // The timer fired: the window closes.
    void Timer1_Action();

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    explicit booking(QWidget *parent = nullptr);

    QLabel *m_caption = nullptr;
    QProgressBar *m_bar = nullptr;
    QTimer *m_timer = nullptr;
    QString m_text;

    static QPointer<commondialogs::CommonWindow> s_open;
};

class Waiting : public commondialogs::CommonWindow {
    Q_OBJECT
public:
    // The open window, or a fresh one, shown at once in the centre of the
    // main screen with the caption "Processing ... Please wait".
    static Waiting *instance();
    static Waiting *openWindow();

    QLabel *Canvas1() const { return m_caption; }
    QProgressBar *ProgressBar1() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    explicit Waiting(QWidget *parent = nullptr);

    QLabel *m_caption = nullptr;
    QProgressBar *m_bar = nullptr;

    static QPointer<commondialogs::CommonWindow> s_open;
};
