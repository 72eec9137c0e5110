// The window itself: one instance, its size limits, its initial properties,
// the toolbar and top-level controls of the first two layout steps, lock
// flags on resize, the sockets and timers, the menu bar.
#include "mwtest.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStandardPaths>

#include "mainwindow/anchors.h"
#include "mainwindow/kinds.h"
#include "mainwindow/layoutbuilder.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"

// Checks the window as built, with no user input, by comparing positions, texts and counts with
// the design's numbers. The tests reach the window through mainwin::instance(), which builds it on
// demand, so a test that needs a fresh window or a changed hook must arrange that before its first
// call. What the window asks of the application is read back from the calls list instead of being
// carried out. Tests that resize the window let the event loop run before reading the positions of
// locked controls, and sizes are those of the content area, not of the whole window.
class Frame : public MainWindowTest {};

TEST_F(Frame, OneWindowBuiltAndOpenedOnFirstRequest)
{
    // Needs a start with no window: were one left over, the counts below would not show that the
    // first request built it.
    EXPECT_FALSE(mainwin::exists());
    mainwin::main &a = mainwin::instance();
    EXPECT_TRUE(mainwin::exists());
    EXPECT_EQ(calls.count(QStringLiteral("loadprefs")), 1); // the open event ran
    mainwin::main &b = mainwin::instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(calls.count(QStringLiteral("loadprefs")), 1); // and only once
    EXPECT_TRUE(a.isVisible());
}

// Closing works in two stages: the instance is given up at once, so exists() is false right after
// close(), while the object itself goes only when its deferred deletion is delivered. A request
// after that must build a complete window and run the open event again.
TEST_F(Frame, ClosingEndsTheApplicationAndALaterRequestBuildsAnew)
{
    mainwin::main *first = &mainwin::instance();
    // The guarded pointer turns null when the object is destroyed, which the plain pointer cannot
    // show; first must not be used after the deletion below.
    QPointer<mainwin::main> watch(first);
    first->close();
    EXPECT_EQ(calls.count(QStringLiteral("closeapp")), 1);
    EXPECT_FALSE(mainwin::exists());
    // Deferred deletions are not delivered by merely carrying on in the test body, so they are
    // sent by hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    mainwin::main &second = mainwin::instance();
    // The full number of controls shows that the second window went through the whole layout and
    // took over nothing half built.
    EXPECT_EQ(second.controlCount(), 716);
    EXPECT_EQ(calls.count(QStringLiteral("loadprefs")), 2);
}

// With the closing routine taken away, closing falls back to quitting, which is noted in calls as
// text. The routine has to be removed before close(), since that is when it is looked for.
TEST_F(Frame, WithoutAClosingRoutineTheApplicationQuits)
{
    mainwin::application().install(nullptr);
    mainwin::instance().close();
    EXPECT_TRUE(calls.contains(QStringLiteral("quit 0")));
}

TEST_F(Frame, SizeLimits)
{
    // Width() and Height() measure the content area, the part the limits are set on; width() and
    // height() are Qt's own, for the whole window.
    mainwin::main &w = mainwin::instance();
    EXPECT_EQ(w.Width(), 1023);
    EXPECT_EQ(w.Height(), 600);
    EXPECT_EQ(w.content()->minimumSize(), QSize(1023, 600));
    EXPECT_EQ(w.content()->maximumSize(), QSize(3000, 3000));
    struct Case {
        QSize asked, got;
    };
    // Sizes in range pass unchanged and the others go to the nearest limit: 1022 x 599 is one
    // pixel short both ways and gives 1023 x 600, while 3000 x 3000 is itself still allowed.
    const Case cases[] = {{{500, 300}, {1023, 600}},  {{1500, 800}, {1500, 800}}, {{4000, 4000}, {3000, 3000}},
                          {{3000, 3000}, {3000, 3000}}, {{1022, 599}, {1023, 600}}, {{1023, 600}, {1023, 600}}};
    for (const Case &c : cases) {
        w.setContentSize(c.asked.width(), c.asked.height());
        EXPECT_EQ(QSize(w.Width(), w.Height()), c.got) << c.asked.width() << "x" << c.asked.height();
    }
    // The window itself refuses to go beyond the limits too.
    const int extra = w.height() - w.Height();
    // extra is the height the window has beyond its content. It is added to the large request
    // below so that the content, too, is asked to go well past 3000.
    w.resize(200, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Width(), 1023);
    EXPECT_EQ(w.Height(), 600);
    w.resize(5000, 5000 + extra);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Width(), 3000);
    EXPECT_EQ(w.Height(), 3000);
}

TEST_F(Frame, InitialProperties)
{
    mainwin::main &w = mainwin::instance();
    // Starts at -1, unlike the counters below, which start at 0.
    EXPECT_EQ(w.csvCount, -1);
    EXPECT_TRUE(w.rowDatasets.isEmpty());
    // The numbers are checked as one sum, so a failure shows the total and not which of them was
    // set.
    EXPECT_EQ(w.currentitem + w.currentperson + w.currentlocation + w.dispctrl + w.findctrl + w.newrec + w.update +
                  w.preflayer + w.therwinopen + w.editfiid + w.navlistchoice,
              0);
    EXPECT_FALSE(w.isTagora);
    EXPECT_TRUE(w.ending.isEmpty() && w.gloc.isEmpty() && w.templab.isEmpty());
    EXPECT_TRUE(w.itempic.isNull() && w.userpic.isNull());
    EXPECT_TRUE(w.impofield.isNull());
    EXPECT_TRUE(w.windowTitle().isEmpty());
}

// Creation order is part of what is kept: members of one array are not made in index order (Box2:6
// comes before Box2:5), and timers and sockets take their places among the visible controls.
// Adding, removing or moving a control in these steps means changing the list and the count of 59
// together.
TEST_F(Frame, FirstTwoStepsCreateTheirControlsInOrder)
{
    mainwin::main &w = mainwin::instance();
    const QString want =
        "BgRect Canvas16 Box2:6 Box2:5 mainLayoutsBtn Box2:0 Box2:10 Box2:1 Box2:2 Box2:4 hover Canvas2 "
        "Userfield:22 superuser Itemfield:9 Itemfield:7 Itemfield:12 Itemfield:13 Itemfield:14 Itemfield:10 "
        "Itemfield:11 Search findtext curite Toplabel MenuButton copycat:1 TCPSocket1 Timer1 popupdata "
        "NavMenu hoverfield Box2:100 Serial1 Fieldlabel1:24 Fieldlabel:27 serversock:0 mserversocket PushButton1 "
        "Contextualfind mServerSocket2 Box2:8 PushButton2 Itemfield:17 Itemfield:18 Itemfield:26 Itemfield:27 "
        "Itemfield:28 Itemfield:30 Canvas5 RoundRectangle18 Timer4 Timer3 Box4:4 Box4:3 Box4:1 cscroll "
        "TCPSocket2 selecteditem";
    QStringList got;
    const QList<QObject *> order = w.controlsInOrder();
    for (int i = 0; i < 59; ++i) {
        // Index 0 is a real index, so only a negative one means a control outside an array: Box2
        // with index 0 reads "Box2:0", while superuser reads as its name alone.
        const int idx = mainwin::main::indexOf(order.at(i));
        got << (idx >= 0 ? QStringLiteral("%1:%2").arg(order.at(i)->objectName()).arg(idx) : order.at(i)->objectName());
    }
    EXPECT_EQ(got.join(QLatin1Char(' ')), want);
    // Position 58 is the last control of these two steps and 59 the first of the next, so both
    // sides of the border are checked to be real controls.
    EXPECT_FALSE(mainwin::main::isPlaceholder(order.at(58)));
    // The page steps follow: the page panel's step begins with the drag
    // handle.
    EXPECT_EQ(order.at(59)->objectName(), QStringLiteral("handle"));
    EXPECT_FALSE(mainwin::main::isPlaceholder(order.at(59)));
}

// The buttons' array indexes do not follow their places on screen, so they are sorted by x before
// their texts are compared. That order means something only because they share one parent,
// Canvas16, which the loop checks. Box2(8) is left out: it lies directly on the content.
TEST_F(Frame, ToolbarReadsLeftToRight)
{
    mainwin::main &w = mainwin::instance();
    QList<ButtonBox *> buttons;
    for (int i : {0, 1, 2, 4, 5, 6, 10})
        buttons << w.Box2(i);
    buttons << w.mainLayoutsBtn();
    std::sort(buttons.begin(), buttons.end(), [](ButtonBox *a, ButtonBox *b) { return a->x() < b->x(); });
    QStringList texts;
    for (ButtonBox *b : buttons) {
        texts << b->text();
        EXPECT_EQ(b->parentWidget(), w.Canvas16());
        EXPECT_EQ(b->size(), QSize(94, 20));
        // Window coordinates 40 down, inside the strip at 39, 33.
        EXPECT_EQ(b->mapTo(w.content(), QPoint(0, 0)).y(), 40);
        EXPECT_EQ(b->popupMenu, b != w.Box2(4)) << b->text();
        EXPECT_TRUE(b->isVisibleTo(w.content()));
    }
    EXPECT_EQ(texts, QStringList({"Menu", "Items", "Users", "Locations", "Book In/Out", "Reports/Labels", "Import",
                                  "Preferences"}));
    // Canvas16 starts at 39, 33, so this button is 7 pixels in and 7 down within it: 39 + 7 = 46
    // and 33 + 7 = 40.
    EXPECT_EQ(w.Box2(4)->mapTo(w.content(), QPoint(0, 0)), QPoint(46, 40));
    EXPECT_EQ(w.Box2(5)->mapTo(w.content(), QPoint(0, 0)), QPoint(728, 40));
    // The back button: a picture, no arrow, left of the strip.
    ButtonBox *back = w.Box2(8);
    EXPECT_EQ(back->parentWidget(), w.content());
    // It ends at 7 + 27 = 34, five pixels before the strip begins at 39.
    EXPECT_EQ(back->geometry(), QRect(7, 40, 27, 20));
    EXPECT_TRUE(back->hasImage);
    EXPECT_FALSE(back->buttonImage.isNull());
    EXPECT_FALSE(back->popupMenu);
    EXPECT_EQ(w.Box2(4)->property("TabIndex").toInt(), 7);
    EXPECT_EQ(w.Box2(5)->property("TabIndex").toInt(), 0);
    EXPECT_EQ(w.Box4(4)->property("mIndex").toInt(), 4);
    EXPECT_EQ(w.Box4(3)->text(), QStringLiteral(" Choose Type"));
}

TEST_F(Frame, FindControlsAndPageTitle)
{
    mainwin::main &w = mainwin::instance();
    // Geometry is relative to the parent: findtext at 0, 0 is at the corner of Search, and its 180
    // pixels leave 10 of Search's 190 free on the right.
    EXPECT_EQ(w.Search()->geometry(), QRect(749, 9, 190, 20));
    EXPECT_EQ(w.findtext()->parentWidget(), w.Search());
    EXPECT_EQ(w.findtext()->geometry(), QRect(0, 0, 180, 20));
    EXPECT_EQ(w.findtext()->text(), QStringLiteral("Find In Items"));
    EXPECT_FALSE(w.findtext()->isEnabled());
    EXPECT_EQ(w.Toplabel()->text(), QStringLiteral("Menu"));
    EXPECT_EQ(w.Toplabel()->geometry(), QRect(25, 4, 466, 26));
    EXPECT_TRUE(w.Toplabel()->bold());
    EXPECT_TRUE(w.Canvas2()->hasImage);
    EXPECT_FALSE(w.Canvas2()->buttonImage.isNull());
    EXPECT_FALSE(w.BgRect()->isVisibleTo(w.content()));
}

// The holders keep their own number as text and must stay out of the user's reach. Lying at 1023
// or beyond puts them past the edge only at the smallest width; the window can grow to 3000, so
// they must be hidden as well.
TEST_F(Frame, HoldersCarryTheirFieldNumbers)
{
    mainwin::main &w = mainwin::instance();
    for (int f : {7, 9, 10, 11, 12, 13, 14, 17, 18, 26, 27, 28, 30}) {
        LimitedField *h = w.Itemfield(f);
        ASSERT_NE(h, nullptr) << f;
        EXPECT_EQ(h->text(), QString::number(f));
        EXPECT_TRUE(h->isReadOnly()) << f;
        EXPECT_FALSE(h->isEnabled()) << f;
        EXPECT_FALSE(h->isVisibleTo(w.content())) << f;
        EXPECT_GE(h->x(), 1023) << f;
    }
    EXPECT_EQ(w.MenuButton()->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(w.MenuButton()->Caption(), QStringLiteral("Menu"));
    // The caption wins over the text, so "Untitled" is not what the button shows.
    EXPECT_EQ(ButtonBox::labelFor(w.MenuButton()->text(), w.MenuButton()->Caption()), QStringLiteral("Menu"));
    EXPECT_EQ(w.MenuButton()->toolTip(), QStringLiteral("Return to main index"));
    EXPECT_EQ(w.RoundRectangle18()->title, QStringLiteral("Controls"));
    EXPECT_EQ(w.copycat(1)->text(), QStringLiteral("cc"));
}

// Positions are taken before the first resize and compared after it. A control locked to the right
// or bottom edge moves with it, one locked to opposite edges stretches, and one without locks
// stays where it was.
TEST_F(Frame, LocksKeepDistancesToTheEdges)
{
    mainwin::main &w = mainwin::instance();
    const QRect search = w.Search()->geometry();
    const QRect glass = w.Canvas2()->geometry();
    const QRect strip = w.Canvas16()->geometry();
    const QRect menuBtn = w.Box2(4)->geometry();
    const QRect title = w.Toplabel()->geometry();
    const QRect bg = w.BgRect()->geometry();
    const QRect holder = w.Itemfield(7)->geometry();
    const QRect corner = w.selecteditem()->geometry();
    w.setContentSize(1500, 800);
    QCoreApplication::processEvents();
    // The growth is 477 across and 200 down: Search goes from x 749 to 1226 and keeps 84 pixels to
    // the right edge (1023 - 939 and 1500 - 1416).
    const int dx = 1500 - 1023, dy = 800 - 600;
    EXPECT_EQ(w.Search()->geometry(), search.translated(dx, 0));          // top, right
    EXPECT_EQ(w.Canvas2()->geometry(), glass.translated(dx, 0));          // top, right
    EXPECT_EQ(w.findtext()->geometry(), QRect(0, 0, 180, 20));            // rides on Search
    EXPECT_EQ(w.Canvas16()->geometry(), strip);                           // left, top
    EXPECT_EQ(w.Box2(4)->geometry(), menuBtn);                            // no locks
    EXPECT_EQ(w.Toplabel()->geometry(), title);                           // no locks
    EXPECT_EQ(w.BgRect()->geometry(), bg.adjusted(0, 0, dx, dy));         // all four
    EXPECT_EQ(w.Itemfield(7)->geometry(), holder.translated(0, dy));       // left, bottom
    EXPECT_EQ(w.selecteditem()->geometry(), corner.translated(dx, dy));    // right, bottom
    // A control moved by code keeps its new distances.
    w.Search()->move(600, 9);
    // The distance now kept is the one after the move: 1500 - 790 = 710 pixels to the right edge,
    // so at a width of 1200 Search starts at 300.
    w.setContentSize(1200, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Search()->x(), 600 + (1200 - 1500));
    // Back at the design size everything is where the design put it.
    w.setContentSize(1023, 600);
    QCoreApplication::processEvents();
    // Search is not compared here, as its move above gave it another distance to the edge.
    EXPECT_EQ(w.Canvas2()->geometry(), glass);
    EXPECT_EQ(w.BgRect()->geometry(), bg);
}

// Ports, periods and serial settings are filled in by the design, but nothing may start by itself.
// The objects are asked first, then the system.
TEST_F(Frame, NoServerListensNoTimerRunsNoSocketConnects)
{
    mainwin::main &w = mainwin::instance();
    ASSERT_NE(w.mserversocket(), nullptr);
    EXPECT_EQ(w.mserversocket()->Port, 2080);
    EXPECT_EQ(w.mServerSocket2()->Port, 2081);
    EXPECT_EQ(w.mserversocket()->MaximumSocketsConnected, 1000);
    EXPECT_FALSE(w.mserversocket()->IsListening());
    EXPECT_FALSE(w.mServerSocket2()->IsListening());
    EXPECT_EQ(w.serversock(0)->state(), QAbstractSocket::UnconnectedState);
    EXPECT_EQ(w.serversock(0)->Port, 80);
    for (kinds::Timer *t : {w.Timer1(), w.Timer3(), w.Timer4(), w.checkDailyTimer()}) {
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mode(), 0);
        EXPECT_FALSE(t->isRunning());
    }
    EXPECT_EQ(w.Timer1()->period(), 2000);
    EXPECT_EQ(w.Timer3()->period(), 1000);
    EXPECT_EQ(w.Timer4()->period(), 1);
    EXPECT_EQ(w.Serial1()->baudRate(), 4800);
    EXPECT_EQ(w.Serial1()->dataBits(), QSerialPort::Data8);
    EXPECT_EQ(w.Serial1()->parity(), QSerialPort::EvenParity);
    EXPECT_FALSE(w.Serial1()->isOpen());
    EXPECT_EQ(w.TCPSocket1()->Port, 80);

    // Ask the system, as a person would.
    const QString ss = QStandardPaths::findExecutable(QStringLiteral("ss"), {"/usr/bin", "/bin", "/usr/sbin", "/sbin"});
    // ss is searched for in the listed folders only, not along the PATH, and the test fails when
    // it is absent instead of passing unchecked.
    ASSERT_FALSE(ss.isEmpty()) << "ss (iproute2) is needed";
    QByteArray out;
    // Lists listening TCP sockets with numeric ports and no heading; with service names in place
    // of numbers the pattern below could miss a port.
    ASSERT_EQ(testutil::run(ss, {QStringLiteral("-ltnH")}, &out), 0);
    const QString listing = QString::fromLocal8Bit(out);
    // The white space after the port keeps 20801 from counting as 2080. The listing is not limited
    // to this process, so another program listening on 2080 or 2081 fails the test too.
    EXPECT_FALSE(listing.contains(QRegularExpression(QStringLiteral(":208[01]\\s")))) << listing;
}

TEST_F(Frame, TheSocketServerListensOnlyWhenAsked)
{
    mainwin::main &w = mainwin::instance();
    kinds::ServerSocket *s = w.mServerSocket2();
    s->Address = QStringLiteral("127.0.0.1");
    s->Port = 0; // any free port for the test
    // QTcpServer would take 0 as "choose a port"; this server refuses it, hence the probe below,
    // which has the system choose one.
    EXPECT_FALSE(s->Listen()); // port 0 is refused: a server needs its port
    s->Port = 0;
    // A free port of our own on the loopback.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // Read before close(), after which the probe no longer reports a port; the probe must also be
    // closed before s can listen there.
    const int port = probe.serverPort();
    probe.close();
    s->Port = port;
    ASSERT_TRUE(s->Listen());
    int offered = 0;
    // The handler supplies the socket for the incoming connection through e.socket. It has to be
    // set before the client connects, and the window, as parent, owns the socket.
    w.setHandler(QStringLiteral("mServerSocket2_AddSocket"), [&](mainwin::ControlEvent &e) {
        ++offered;
        e.socket = new QTcpSocket(&w);
    });
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(client.waitForConnected(3000));
    // The client can count as connected before the server has handled the connection in the event
    // loop, so events are run until the handler is called, for at most 50 rounds.
    for (int i = 0; i < 50 && offered == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(s->ActiveConnections(), 1);
    s->StopListening();
    EXPECT_FALSE(s->IsListening());
}

TEST_F(Frame, MenuItemsByName)
{
    mainwin::main &w = mainwin::instance();
    QMenuBar *bar = w.Menu();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction *a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Navigation", "Search", "Help"}));
    ASSERT_NE(w.about(), nullptr);
    ASSERT_NE(w.deactivatequickstart(), nullptr);
    EXPECT_TRUE(w.HelpMenu()->menu()->actions().contains(w.about()));
    EXPECT_TRUE(w.HelpMenu()->menu()->actions().contains(w.deactivatequickstart()));
    const QList<QAction *> file = w.FileMenu()->menu()->actions();
    // Quit has to stay the last entry, so new File items go before it; the names below fix the
    // order of the rest.
    EXPECT_EQ(file.last(), w.FileQuit());
    QStringList names;
    for (QAction *a : file)
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"FileNew", "FileUser", "FileAddLabelPrinter", "FilePrint",
                                  "FilePrintToThermalPrinter", "FileBackup", "f", "FileQuit"}));
    EXPECT_EQ(w.FileNew()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(w.sendtoback()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Alt+B")));
    // This name belongs to a dividing line, not to an item that can be chosen.
    EXPECT_TRUE(w.NavBookout()->isSeparator());
    EXPECT_EQ(mainwin::main::itemText(w.NavigationBookInOut()), QStringLiteral("Book In-Out"));
    // An unknown name gives a null pointer, so callers must be ready for one.
    EXPECT_EQ(w.menuItem(QStringLiteral("NoSuchItem")), nullptr);
    // An item taken out of its menu is no longer found.
    QAction *backup = w.FileBackup();
    // Removing an action from a menu does not delete it: backup still exists, but the lookup by
    // name goes by what the menus hold.
    w.FileMenu()->menu()->removeAction(backup);
    EXPECT_EQ(w.FileBackup(), nullptr);
    // Texts with an ampersand read back as set.
    mainwin::main::setItemText(w.FileNew(), QStringLiteral("New Nuts & Bolts"));
    // Qt takes a single ampersand in a menu text as the mark of a shortcut letter, so items are
    // written and read through this pair of functions, not through QAction's text directly.
    EXPECT_EQ(mainwin::main::itemText(w.FileNew()), QStringLiteral("New Nuts & Bolts"));
}
