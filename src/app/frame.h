#pragma once
// The main window's frame as the navigation drives it: the page panel
// TabPanel1, the toolbar's direct and drop-down buttons (Box2), the main
// menu's and money box's menu buttons (Box3), the pages' command buttons
// (Box4, told apart by their mIndex), the start-page button MenuButton, the
// toolbar's layouts button, the menu the buttons open (NavMenu) and the drag
// handle. The value-list menu (popupdata) is the details pages'.
//
// Each control is held typed under the name the window's table gives it and
// connected to its navigation handler (app/navigation.h) with a Qt
// connection. A control on a page the window holds back is taken, and
// connected, when that page is made; a member of a set the edition lacks
// stays out.
#include <QHash>
#include <QObject>

class ButtonBox;
class Canvas;
class popmenu;

namespace kinds {
class PagePanel;
}

namespace mainwin {
class main;
}

namespace app {

class Frame : public QObject {
    Q_OBJECT
public:
    explicit Frame(mainwin::main &w);
    // The frame of a window, or nullptr before installNavigation.
    static Frame *of(const mainwin::main &w);

    mainwin::main &window;
    kinds::PagePanel *TabPanel1 = nullptr;
    ButtonBox *MenuButton = nullptr;
    ButtonBox *mainLayoutsBtn = nullptr;
    popmenu *NavMenu = nullptr;
    Canvas *handle = nullptr;
    // The sets' members made so far, by member index.
    QHash<int, ButtonBox *> Box2, Box3, Box4;

private:
    void takeBox2(int index, ButtonBox *b);
    void takeBox3(int index, ButtonBox *b);
    void takeBox4(int index, ButtonBox *b);
};

} // namespace app
