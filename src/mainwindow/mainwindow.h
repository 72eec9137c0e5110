#pragma once
// The application's one main window, `main` (class mainwin::main).
//
// Every page of the program is a page of this window; other parts reach it
// through mainwin::instance() and its controls through the accessors named
// after them (Box2(6), Search(), TabPanel1() ...). The window is built once,
// on the first request: Layout, then the 25 layout steps _CreateControls0
// to _CreateControls24 (tables of control records, layoutrecord.h), then the
// open event. The pages of TabPanel1 that the start neither shows nor reaches
// are held back and made when first shown or looked up (CreateControls).
// Closing it ends the application.
//
// The pages' tables come from the libraries that own the pages, which add
// them to the window (addPage, services.h). The pages and the frame (app::Frame) hold their
// controls typed and connect them; the window's own events and the start
// pages still raise into handlers registered by name ("Timer1_Action"):
// setHandler(). An event without a handler does nothing.
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "records/recordscreen.h"
#include "uitable/tablewindow.h"

class QAction;
class QMenu;
class QMenuBar;
class QPainter;
class QTcpSocket;

class ButtonBox;
class CalBlock;
class Canvas;
class CustomheiFld;
class findbox;
class GridDisplayListbox;
class LimitedField;
class navInfoBar;
class popmenu;
class RectBox;

namespace kinds {
class CheckBox;
class ContainerControl;
class HTTPSocket;
class Label;
class Listbox;
class PagePanel;
class PopupArrow;
class PopupMenu;
class Rectangle;
class RoundRectangle;
class ScrollBar;
class SegmentedControl;
class Separator;
class Serial;
class ServerSocket;
class SMTPSocket;
class TCPSocket;
class TextArea;
class TextField;
class Timer;
} // namespace kinds

namespace datastore {
class ItemDetailPanels;
}
namespace listrun {
class RecordListPage;
}

namespace mainwin {

class main;

// The one main window: built (and opened) on the first call, the same window
// on every later call. After the window has closed, the next call builds a
// new one.
main &instance();
// True while a main window exists.
bool exists();
// Builds the window when needed and brings it to the front.
void showMainWindow();
// Closes and deletes the window without running its close event (tests).
void destroyInstance();
// The window as the record procedures need it (details pages, find field,
// record list), which linkWindow (services.h) installs behind
// datastore::recordscreen(). Builds the window on the
// first call that needs it.
datastore::RecordScreen &recordScreen();

// The window's events and handlers are those of every table window.
using tablewin::ControlEvent;
using tablewin::Handler;

class main : public QMainWindow, public tablewin::TableWindow {
    Q_OBJECT
public:
    main();
    ~main() override;

    // ---- Window properties (initial values as the window is created) ----
    // Those the record procedures share with the window are theirs
    // (datastore::ScreenState); these are the window's names for them. A
    // new window starts them afresh. update hides QWidget::update.
    int &currentitem = datastore::screenState().currentitem;
    int &currentperson = datastore::screenState().currentperson;
    int &currentlocation = datastore::screenState().currentlocation;
    int &findctrl = datastore::screenState().findctrl;
    QString &gloc = datastore::screenState().gloc;
    int &newrec = datastore::screenState().newrec;
    int &update = datastore::screenState().update;
    QString &ending = datastore::screenState().ending;
    int bookingViewingItem = 0;
    int csvCount = -1;
    int dataav = 0;
    int editfiid = 0;
    QString ending2, ending3;
    QPointer<QObject> impofield; // the text field that receives a picked value
    int impoind = 0;
    int indrag = 0;
    bool isTagora = false;
    bool isScroll = false;
    int ite = 0;
    int meastype = 0;
    int meni = 0;
    int navlistchoice = 0;
    bool overRuler = false;
    int popuplistchoice = 0;
    int preflayer = 0;
    QString previouslabel;
    int previouslayer = 0;
    QString thislabel;
    int thislayer = 0;
    // The record picker's batch for the layout page's next print: per
    // record "id,count" and CR ("*" keeps the print's copies). The picker
    // and the label count window are not the windows that start the print,
    // so their answer waits here, with the page, until a print takes it.
    QString globquant;
    QStringList rowDatasets;
    int skiprow = 0;
    // The record list page's side the listings show their rows through,
    // handed in by whoever makes the page on this window; none until then
    // (a listing fills the list box row by row).
    listrun::RecordListPage *recordListPage = nullptr;
    // The item page's detail panels a shown item opens, handed in by whoever
    // makes the details pages on this window; none until then.
    datastore::ItemDetailPanels *itemDetailPanels = nullptr;
    // The details pages' rule for the box being typed in, run before the
    // record commit reads the page (datastore::RecordScreen::finishTyping),
    // handed in by whoever makes the details pages; none until then.
    std::function<void()> finishTyping;
    // The details pages' check of what a page's boxes hold before the
    // commit stores it (datastore::RecordScreen::refusesTyped); none until
    // the details pages are made.
    std::function<bool(int)> refusesTyped;
    QString templab;
    int therwinopen = 0;

    // ---- Design area ----
    // The window's content: every window-level control is its child, and its
    // size is the window's Width x Height (1023 x 600 at design, at least
    // that, at most 3000 x 3000).
    QWidget *content() const override { return m_content; }
    QWidget *screenWidget() { return this; }

    // The booking page's values the window keeps for the booking run
    // (pages/booking/) and the web bookings (initial values as the window
    // is created).
    // Whom the booking page books for: its own operator, the till's quick
    // quote (the page keeps its user and transaction number between
    // bookings, and the user cannot be changed) or the quote page.
    enum PageDispatch : int { PlainBooking = 0, TillQuickQuote = 1, QuotePage = 2 };
    PageDispatch dispctrl = PlainBooking;
    QString extramode;
    int imposcre = 0;
    // A look-up of the page's user or item is running: the fields it fills
    // raise their change handlers, which must not start another look-up.
    bool lookingUp = false;
    QPixmap itempic;
    QPixmap userpic;
    QObject *windowObject() override { return this; }
    int Width() const;
    int Height() const;
    // Sets the content size (within the limits).
    void setContentSize(int width, int height);
    static constexpr int DesignWidth = 1023, DesignHeight = 600;
    static constexpr int MaxWidth = 3000, MaxHeight = 3000;
    // The height of the painted band along the top.
    static constexpr int BandHeight = 66;

    // ---- Construction ----
    void Layout();
    void CreateControls();
    // Runs layout step n (0 to 24).
    void createControlsStep(int n);
    void _CreateControls0() { createControlsStep(0); }
    void _CreateControls1() { createControlsStep(1); }
    // The catalogue (catalogue.h) holds every control; a set's members take
    // the set's events; a single control its table's events, or while its
    // step has no table any event a control can raise.
    bool catalogueHas(const QString &control, const QString &event) const override;
    QStringList eventsFor(const tablewin::ControlRecord &r) const override;
    void checkRecord(const tablewin::ControlRecord &r) override;

    // True for a control created only from the catalogue because its layout
    // step has no table yet (hidden, parked, no design properties).
    static bool isPlaceholder(const QObject *control);

    // ---- Control accessors ----
#define HX_SINGLE(name, type) type *name() const;
#define HX_SET(name, type) type *name(int index) const;
#include "mainwindow/controlaccessors.inc"
#undef HX_SINGLE
#undef HX_SET

    // ---- Menu-item accessors: the item of that name in the menu bar ----
    QMenuBar *Menu() const;
    QAction *menuItem(const QString &name) const;
    QAction *HelpMenu() const;
    QAction *about() const;
    QAction *UntitledMenu5() const;
    QAction *UntitledMenu6() const;
    QAction *deactivatequickstart() const;
    QAction *ViewQuickStart() const;
    QAction *HelpPDFmanual() const;
    QAction *FindMenu() const;
    QAction *SearchSearchforitemoninternet() const;
    QAction *SearchFindinItems() const;
    QAction *SearchFindinUsers() const;
    QAction *UntitledMenu0() const;
    QAction *NavigationSetLocation() const;
    QAction *NavigationLocation() const;
    QAction *NavigationReports() const;
    QAction *NavigationPreferences() const;
    QAction *NavigationUserDetails() const;
    QAction *NavigationItemDetails() const;
    QAction *NavigationListOverdueItems() const;
    QAction *NavBookout() const;
    QAction *NavigationBookInOut() const;
    QAction *NavigationGotoMainMenu() const;
    QAction *UntitledMenu1() const;
    QAction *saveitem() const;
    QAction *edititem() const;
    QAction *EditDuplicate() const;
    QAction *sendtoback() const;
    QAction *bringtofront() const;
    QAction *UntitledSeparator() const;
    QAction *EditClear() const;
    QAction *EditPaste() const;
    QAction *EditCopy() const;
    QAction *EditCut() const;
    QAction *FileMenu() const;
    QAction *FileQuit() const;
    QAction *f() const;
    QAction *FileBackup() const;
    QAction *FilePrintToThermalPrinter() const;
    QAction *FilePrint() const;
    QAction *FileAddLabelPrinter() const;
    QAction *FileUser() const;
    QAction *FileNew() const;

    // ---- Window events ----
    void Event_Open();
    void Event_Close();
    void Event_Activate() {}
    // Paints the band along the top (the backdrop is painted beneath it).
    void Event_Paint(QPainter &g);
    void Event_Resized();
    void Event_Resizing() { Event_Resized(); }

    // ---- Timer actions ----
    void Timer1_Action();
    void Timer3_Action();
    void Timer4_Action();
    void checkDailyTimer_Action();

    // ---- Methods ----
    // With no surface: makes the picture "<name>.jpg" of the preferences
    // folder (or the stock paper backdrop when there is none) the window's
    // backdrop. With a surface: tiles that picture along its top.
    void tilepic(QPainter *g, const QString &name);
    QPixmap backdrop() const { return m_backdrop; }
    // The window's surface has painted at least once.
    bool hasPainted() const { return m_painted; }
    // Paints the window's surface as it lies beneath child, on child's own
    // painter and within part of it (in child's coordinates): a panel that
    // draws this through its see-through parts covers all its pixels, and
    // the surface is not painted again beneath it at each of its repaints.
    // A new backdrop repaints each child that drew it so.
    void paintSurfaceBeneath(QPainter &g, QWidget *child, const QRect &part);
    // The x of each copy tilepic draws along a surface of that width.
    static QList<int> tilePositions(int surfaceWidth, int tileWidth);

    // Personality captions.
    void setdatanames();
    // The title of the user page's list (ScreenText 9) in the record words
    // given, for the list it shows now: the booking history and the
    // reservations keep their own titles; otherwise heldTitle, the title of
    // the items the user holds.
    QString userListTitle(const QString &items, const QString &user, const QString &heldTitle);
    void readpersonalities();
    void setpopup(kinds::PopupMenu *menu, const QString &text);

    // Sets a menu item's text as the menus show it ("-" makes a separator);
    // itemText reads it back.
    static void setItemText(QAction *item, const QString &text);
    static QString itemText(const QAction *item);

    // Makes the controls of page `value` of TabPanel1 when they are still
    // held back (a page's controls are made when it is first shown or any of
    // them is first looked up).
    void makePage(int value) { makePart(partOfPage(value)); }
    // The part a page's controls are held back in: the item, user and
    // location pages are one (their page object holds the three), every
    // other page its own.
    static int partOfPage(int value);

Q_SIGNALS:
    // Raised after the window's open event has run.
    void opened();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void partMade(int part, const QList<QObject *> &controls) override;

private:
    friend class ContentArea;
    friend void destroyInstance();
    // Paints the content area; exposed is the part asked for.
    void paintContent(QPainter &g, const QRect &exposed);
    void registerOwnHandlers();
    void createPlaceholders();
    void applyTabChains();
    // The open event has raised its controls' Open: a page made from now on
    // raises its own.
    bool m_controlsOpened = false;
    QList<int> m_chainsApplied;

    QWidget *m_content = nullptr;
    QPixmap m_backdrop;
    // The children that draw the surface beneath themselves: each covers
    // its pixels, so the surface repainted leaves it out, and a new
    // backdrop repaints each of them as well.
    QList<QPointer<QWidget>> m_surfaceDrawers;
    bool m_painted = false;
    bool m_closing = false;
};

} // namespace mainwin
