#pragma once
// The getting-started window and the help pop-up.
//
// started: the introduction window of the editions other than the label
// editions. It shows the help folder's start page "index.html" (relative
// links, pictures and style sheets resolve inside the help folder), a "Show
// At Startup" tick bound to the preference "startedg" and a "Close" button.
// Only "Close" stores the tick; the window's close box leaves "startedg" as
// it was. Not modal.
//
// helpPop: a small borderless window with one text, floated beside another
// window to explain a control (the welcome window's "Show At Launch").
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QCheckBox;
class QLabel;
class QTextBrowser;

// instance(): the open window, or a fresh one, created hidden, its open
// event run (tick from "startedg", help page loaded).
class started : public commondialogs::SingleWindow<started> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<started>;

public:
    // Shows the window (the openers: start-up, "View QuickStart Window");
    // an open window only comes to the front.
    static started *showWindow();
    // The start-up's offer: when "startedg" is True, shows the window; but
    // when the marker file exists it is deleted first and the user is asked
    // "Do you want Halvex to open an introduction window." (Yes shows the
    // window, No sets "startedg" to False).
    static void offerAtStartup(const QString &markerFile);

    QCheckBox *CheckBox1() const { return m_show; }
    QTextBrowser *HTMLViewer1() const { return m_viewer; }
    ButtonBox *BevelButton1() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeRequested() override;

private:
    explicit started(QWidget *parent = nullptr);
    static void opened(started *w) { w->Event_Open(); }
    // The tick from "startedg", then the help page.
    void Event_Open();
    // Loads the help folder's "index.html" into the viewer.
    void loadhelp();
    void loadhelpSteps();

    QCheckBox *m_show = nullptr;
    QTextBrowser *m_viewer = nullptr;
    ButtonBox *m_close = nullptr;
};

// instance(): the open pop-up, or a fresh one (visible from its creation).
class helpPop : public commondialogs::SingleWindow<helpPop> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<helpPop>;

public:
    QLabel *helpTxt() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    explicit helpPop(QWidget *parent = nullptr);
    static void opened(helpPop *w) { w->show(); }

    QLabel *m_text = nullptr;
};
