#pragma once
// The main window as the booking procedures still see it: the booking
// page's controls and the properties the booking shares with the window.
// The window (mainwin::main, above this area) implements MainScreen, and
// the host that builds it on first use is installed at start-up behind
// mainscreenhost() (app::linkParts). Tests install the same host, or their
// own. The other record procedures reach the window through RecordScreen
// (recordscreen.h), a few calls named for what they do.
//
// The accessors are named after the catalogue's controls, as the window's
// own are; only the controls the booking procedures touch are here.
#include "state/wiring.h"

#include <QPixmap>
#include <QString>

class QWidget;
class ButtonBox;
class Canvas;
class LimitedField;

namespace kinds {
class Label;
class Listbox;
class TextField;
} // namespace kinds

namespace datastore {

class MainScreen {
public:
    // ---- The window's properties the booking procedures share with it ----
    // (initial values as the window is created)
    int dispctrl = 0;
    QString extramode;
    int imposcre = 0;
    QPixmap itempic;
    QPixmap userpic;

    // ---- The window itself: a parent for the record layer's windows, and
    // the surface repainted after a record is shown ----
    virtual QWidget *screenWidget() = 0;

    // ---- Controls: the booking page ----
    virtual kinds::TextField *itemid() const = 0;
    virtual kinds::TextField *userid() const = 0;
    virtual kinds::TextField *dueback() const = 0;
    virtual kinds::TextField *BookQuantity() const = 0;
    virtual Canvas *bookquancan() const = 0;
    virtual ButtonBox *BookingBox() const = 0;
    virtual kinds::Label *comment() const = 0;
    virtual kinds::Label *comment1() const = 0;
    virtual kinds::Label *copycat(int index) const = 0;
    virtual kinds::Label *ItemStatus() const = 0;
    virtual kinds::Label *StaticText18() const = 0;
    virtual kinds::Label *transactionid() const = 0;
    virtual kinds::Listbox *ListBox9() const = 0;
    virtual Canvas *Canvas13() const = 0;
    virtual Canvas *Canvas17() const = 0;

    // ---- The money box page (the deposit reads its entries) ----
    virtual kinds::TextField *EditField1() const = 0;
    virtual kinds::TextField *EditField2() const = 0;
    virtual kinds::TextField *EditField5() const = 0;
    virtual kinds::TextField *EditField6() const = 0;

    // ---- The details pages' boxes and the page title the booking reads ----
    virtual LimitedField *Itemfield(int index) const = 0;
    virtual kinds::TextField *Userfield(int index) const = 0;
    virtual kinds::Label *Toplabel() const = 0;

protected:
    MainScreen() = default;
    MainScreen(const MainScreen &) = delete;
    MainScreen &operator=(const MainScreen &) = delete;
    virtual ~MainScreen() = default;
};

// Who holds the main window.
class MainScreenHost {
public:
    virtual ~MainScreenHost() = default;
    // The main window, built when there is none.
    virtual MainScreen &screen() = 0;
    // The main window while one exists, else nullptr.
    virtual MainScreen *existingScreen() = 0;
};
// Until the main window's host is installed: no window (screen() throws a
// std::logic_error, a join never made).
wiring::Slot<MainScreenHost> &mainscreenhost();

// mainscreenhost()->screen() and ->existingScreen().
MainScreen &mainScreen();
MainScreen *mainScreenIfBuilt();

} // namespace datastore
