#pragma once
// The welcome window of the label editions: a sheet on the main window with
// the product logo, a short introduction and three ways to begin (create a
// new label layout, open one, or go to the main menu). While the pointer
// rests on one of the three buttons a framed text explains it.
//
// The "Show At Launch" tick and the "Quit" button lie below the window's
// visible area and are hidden, as designed; their handlers work when shown.
#include "uicommon/commondialogs.h"
#include "uicommon/dialogsupport.h"

class ButtonBox;
class QCheckBox;
class QLabel;

// instance(): the open welcome window, or a fresh one (hover text empty,
// "Show At Launch" ticked), not shown until the caller shows it.
class wellcome : public commondialogs::SingleWindow<wellcome> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<wellcome>;

public:
    // What the two layout buttons begin, which the window's opener hands
    // it: the page commands that lead to the layouts page (the main
    // window's dispatcher and the user level's say over that page), then,
    // once the page shows, the new-layout wizard, modal within the main
    // window, and the layout library, returning at once. A window no
    // opener handed them to runs no page command: its layout buttons only
    // close it.
    class Beginnings {
    public:
        virtual ~Beginnings() = default;
        virtual commondialogs::Navigation &navigation() = 0;
        virtual void showNewLayoutWizard() = 0;
        virtual void showLayoutLibrary() = 0;
    };
    // Shows the window within the main window, its buttons beginning what
    // begin gives (kept while the window is open); returns at once.
    static wellcome *showWithinMain(Beginnings *begin);
    // Start-up in the label editions: shows the window when the preferences
    // hold no "startedg" or it is True.
    static void offerAtStartup(Beginnings *begin);

    // The hover texts of the three buttons.
    static QString hoverText(const QString &button);

    ButtonBox *creaBtn() const { return m_create; }
    ButtonBox *mainBtn() const { return m_main; }
    ButtonBox *openBtn() const { return m_open; }
    QLabel *Label1() const { return m_intro; }
    QLabel *Label2() const { return m_hover; }
    QLabel *StaticText1() const { return m_title; }
    QCheckBox *CheckBox1() const { return m_atLaunch; }
    ButtonBox *btnQuit() const { return m_quit; }

    // The pointer enters or leaves "Show At Launch": its help pop-up.
    void CheckBox1_MouseEnter();
    void CheckBox1_MouseExit();
    void btnQuit_Action();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit wellcome(QWidget *parent = nullptr);
    // Closes the help pop-up and this window, then lets the main window
    // show its layouts page (through the beginnings' navigation); false
    // (and nothing done) when the user level refuses that page, false too
    // (the window closed) when the page shown was kept because its record
    // could not be stored.
    bool leaveForLayouts();
    // "Main Menu": closes the help pop-up and this window.
    void closeWithHelp();

    Beginnings *m_begin = nullptr;
    ButtonBox *m_create = nullptr;
    ButtonBox *m_main = nullptr;
    ButtonBox *m_open = nullptr;
    QLabel *m_intro = nullptr;
    QLabel *m_hover = nullptr;
    QLabel *m_title = nullptr;
    QCheckBox *m_atLaunch = nullptr;
    ButtonBox *m_quit = nullptr;
};
