#pragma once
// The asset edition's settings window `settings`: 813 x 501, fixed, shown
// window-modal over the main window. A column of section buttons down the
// left, the page panel `prefpanel` (eleven pages, each titled on a band
// across its top) and, at the bottom right, "< Back" and "Next >" above
// "Cancel" and "OK". Escape and the window manager's close do nothing: the
// window's own buttons are the only ways out.
//
// Pages by panel value, and the step of the start-up's settings request
// that shows each: 0 serial numbers (step 3), 1 default settings (0),
// 2 organisation (4), 3 passwords (5), 4 personalities (2), 5 mobile
// settings (6), 6 database settings (7), 7 welcome (8), 8 set-up done (9),
// 9 internet settings (1), 10 e-mail reminders (none).
#include <QDialog>
#include <QPointer>

#include "ui/table/tablewindow.h"

class ButtonBox;
namespace kinds {
class Label;
class PagePanel;
} // namespace kinds

namespace settingsui {

class settings : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    static constexpr int DesignWidth = 813, DesignHeight = 501;

    // The one settings window: the open one, or a new one from the design.
    static settings *instance();
    static bool isOpen();
    // Shows the window for a step of the start-up's settings request (the
    // page of that step), as a sheet over the main window when there is one.
    static settings *showStep(int step, QWidget *mainWindow);

    QWidget *content() const override { return const_cast<settings *>(this); }
    QObject *windowObject() override { return this; }
    // Set names match ignoring case ("screentext" is "ScreenText").
    QObject *control(const QString &name, int index = -1) const;

    ButtonBox *sectionBtn(int index) const;
    ButtonBox *Box2(int index) const;
    kinds::PagePanel *prefpanel() const;
    kinds::Label *screentext(int index) const;
    kinds::Label *Fieldlabel1(int index) const;

    // The panel value of a step (-1 for none) and back.
    static int pageOfStep(int step);
    static int stepOfPage(int page);
    // The pages "Next >" walks through, as steps.
    static const QList<int> &stepOrder();

    // Handlers.
    void sectionBtn_MouseUp(int index);
    void Box2_MouseUp(int index);
    void prefpanel_Change();

protected:
    void paintEvent(QPaintEvent *e) override;
    void reject() override {}
    void closeEvent(QCloseEvent *e) override;

private:
    settings();
    void installHandlers();
    void closeWindow();
    bool m_closing = false;
    static QPointer<settings> s_window;
};

} // namespace settingsui
