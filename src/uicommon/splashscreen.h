#pragma once
// The splash: the edition's picture in a window without a title bar, with
// an activity bar and "Loading Template Data ...". The first reference
// (instance()) creates it visible with its one-second single-shot timer
// counting; the timer or a click on the picture closes it.
//
// Start-up:   splashscreen::showAtStartup();   // waits until it closes
// About:      splashscreen::showAbout();       // picture only, until clicked
// Before another dialog during start-up: splashscreen::closeIfOpen();
#include "uicommon/dialogsupport.h"

class Canvas;
class QLabel;
class QProgressBar;
class QTimer;

// instance(): the open splash, or a fresh one, shown at once, timer
// counting, picture chosen from the edition flags.
class splashscreen : public commondialogs::SingleWindow<splashscreen> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<splashscreen>;

public:
    // Shows the splash modally and returns when it has closed (about a
    // second later, or at a click on the picture).
    static void showAtStartup();
    // The About command: timer off, caption and bar hidden, 280 high,
    // shown without waiting; stays until the picture is clicked.
    static void showAbout();

    // The edition's picture file: "Wz.gif" in the label editions, "HX1.png"
    // in the asset-tracking Pro edition, "HX.png" in the other editions.
    static QString pictureFile();

    Canvas *Canvas1() const { return m_canvas; }
    QLabel *StaticText2() const { return m_edition; }
    QProgressBar *ProgressBar1() const { return m_bar; }
    QLabel *StaticText1() const { return m_loading; }
    QTimer *Timer1() const { return m_timer; }

    // The picture the canvas shows.
    QPixmap backdrop() const { return m_backdrop; }

private:
    explicit splashscreen(QWidget *parent = nullptr);
    // Centred over the active window, modal to the whole program, shown.
    static void opened(splashscreen *w);

    Canvas *m_canvas = nullptr;
    QLabel *m_edition = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_loading = nullptr;
    QTimer *m_timer = nullptr;
    QPixmap m_backdrop;
};
