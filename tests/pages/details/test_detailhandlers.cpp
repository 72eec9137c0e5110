// The details pages' own controls as their library wires them: the
// picture wells (fixtures made by ImageMagick), the item page's tabs,
// history menu, date range and history list, the current-item lists' row
// colours and double-click, caption editing and the steps through the
// record list (SQLite files and the live MariaDB server). A new record
// made with the command bar and left is the whole program's to wire: the
// bar's commands and the commit as the page changes are its frame's.
#include "records/booking_fixture.h"
#include "support/painted.h"
#include "support/testclock.h"
#include "support/unwritable.h"
#include "x11driver.h"

#include "pages/booking/bookingpage.h"
#include "pages/details/detailpages.h"
#include "pages/details/listselection.h"
#include "pages/pagelinks.h"
#include "pickers/listwindow.h"
#include "mainwindow/lb_dataondemand.h"
#include "app/menucommands.h"
#include "app/partlinks.h"
#include "db/databaseutils.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/datastore.h"
#include "records/useritems.h"
#include "personality/personalityfiles.h"
#include "records/commit.h"
#include "records/count.h"
#include "records/creditdebit.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/ChoiceWindow.h"
#include <QPlainTextEdit>
#include <QTextCursor>
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"
#include "support/fakebundle.h"

#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QHeaderView>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QMetaMethod>
#include <algorithm>
#include <functional>
#include <QPainter>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {

class Chooser : public details::PictureFileChooser {
public:
    QString path;
    int asked = 0;
    QString choosePicture() override
    {
        ++asked;
        return path;
    }
};

class DetailHandlers : public bookingtest::Databases {
protected:
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    void SetUp() override { start(0); }
    void start(int server)
    {
        pagetest::unlink();
        link();
        setUpDatabases(server);
        if (HasFatalFailure() || IsSkipped())
            return;
        loadPreferences();
        init::data3title = "location";
        init::userlevel = 0;
        details::setPictureFileChooser(&chooser);
        addUser("U1", "Ann", "Lee");
        addItem("A7", "OUT", "1", "U1", "Kettle");
        addLoan("A7", "U1", 1, "2026-03-01");
        addItem("B2", "IN", "1", "", "Lamp");
        ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES (?, ?)", {"L1", "Store"}));
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO log (date, time, seconds, itemid, userid, username, status, units, dispnum) "
                         "VALUES ('2026-03-01', '10:00', ?, 'A7', 'U1', 'Ann', 'OUT', 1, 'T1')",
                         {QString::number(QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toSecsSinceEpoch())}));
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO loclist (date, time, seconds, itemid, locid, username) "
                         "VALUES ('2026-03-02', '11:00', '0', 'A7', 'L1', 'Ann')"));
    }
    // The three pages as their library adds them to the window, with the
    // booking page, whose current items list the pages' look-ups colour and
    // open, over the window's sides for the record procedures and the
    // personalities.
    virtual void link()
    {
        bookingpage::link();
        details::link();
        pagetest::linkWindow();
    }
    virtual void loadPreferences() { pagetest::loadPreferences(); }
    void TearDown() override
    {
        details::setPictureFileChooser(nullptr);
        details::setRecordListSelection(nullptr);
        init::userlevel = 0;
        bookingtest::Databases::TearDown();
        pagetest::unlink();
    }

    mainwin::main &w() { return mainwin::instance(); }

    // A picture file made by ImageMagick.
    QString picture(const QString &name, const QStringList &args)
    {
        const QString path = dir.filePath(name);
        const int rc = testutil::run(QStringLiteral("convert"), args + QStringList{path});
        EXPECT_EQ(rc, 0) << name.toStdString();
        return path;
    }
    QString twoColours(const QString &name, int width, int height)
    {
        return picture(name, {"-size", QStringLiteral("%1x%2").arg(width).arg(height), "xc:red"});
    }

    // A control's event as the control raises it: the signal of that name
    // of the control (the window's control of that name and index unless
    // one is given), with the key typed or the text handed over, or for
    // the focus the widget's own focus event. The event's answer (a key
    // handled, a press taken); false for an event that gives none.
    bool raise(const QString &name, int index, const QString &event, QObject *control = nullptr,
               const QString &text = QString())
    {
        if (!control)
            control = index < 0 ? w().ControlByName(name) : w().ControlByNameIndex(name, index);
        if (!control) {
            ADD_FAILURE() << "no control " << name.toStdString() << " " << index;
            return false;
        }
        if (event == QLatin1String("GotFocus") || event == QLatin1String("LostFocus")) {
            QFocusEvent focus(event == QLatin1String("GotFocus") ? QEvent::FocusIn : QEvent::FocusOut,
                              Qt::OtherFocusReason);
            QCoreApplication::sendEvent(control, &focus);
            return false;
        }
        bool result = false;
        const QMetaObject *mo = control->metaObject();
        for (int i = mo->methodCount() - 1; i >= 0; --i) {
            const QMetaMethod signal = mo->method(i);
            if (signal.methodType() != QMetaMethod::Signal || signal.name() != event.toLatin1())
                continue;
            const QList<QByteArray> types = signal.parameterTypes();
            bool *answer = &result;
            bool invoked = false;
            if (types.isEmpty())
                invoked = signal.invoke(control, Qt::DirectConnection);
            else if (types == QList<QByteArray>{"QString", "bool*"})
                invoked = signal.invoke(control, Qt::DirectConnection, Q_ARG(QString, text), Q_ARG(bool *, answer));
            else if (types == QList<QByteArray>{"int", "int", "bool*"})
                invoked = signal.invoke(control, Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(int, 1), Q_ARG(bool *, answer));
            else if (types == QList<QByteArray>{"int", "int"})
                invoked = signal.invoke(control, Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(int, 1));
            EXPECT_TRUE(invoked) << name.toStdString() << "_" << event.toStdString();
            return result;
        }
        ADD_FAILURE() << name.toStdString() << " raises no " << event.toStdString();
        return false;
    }
    // A file dropped on the item well: the well hands the dropped file's
    // path on (Canvas::DropObject) as it does for the desktop's drop.
    void dropFile(const QString &path) { Q_EMIT w().Canvas8()->DropObject(path); }
    static QString typed(int key) { return QString(QChar(key)); }

    void showItem(const QString &id)
    {
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto(id, "items", 0);
        w().update = 0;
    }
    // The item page's Update button, as the window shows it.
    ButtonBox *updateButton()
    {
        ButtonBox *update = nullptr;
        for (ButtonBox *b : w().findChildren<ButtonBox *>())
            if (b->isVisible() && (b->text() == "Update" || b->Caption() == "Update"))
                update = b;
        return update;
    }

    Chooser chooser;
    QTemporaryDir dir;
};

// The same pages in the whole program, for what its frame does around
// them: the pages' command bars ("New" and the other record commands are
// the frame's, shared with the menus) and the commit of a record left by a
// change of page.
class DetailHandlersInProgram : public DetailHandlers {
protected:
    void link() override
    {
        app::installMenuCommands();
        app::linkParts();
    }
    // The program's window loads them as it opens.
    void loadPreferences() override {}
    void onlyItemsStillOutShowOverdueAtTheirLocation();
    void listsCutShortSayWhichRowsTheyKept();
    void aNewIdTypedWithBlanksIsStoredWithoutThem();
};

// ---- Picture wells ----------------------------------------------------------------

TEST_F(DetailHandlers, TheItemWellFitsAFilePictureAndKeepsItsPictureForAnUnreadableFile)
{
    mainwin::main &m = w();
    showItem("A7");
    chooser.path = twoColours("wide.png", 300, 200);
    m.ItemImageFileBtn()->push();
    const QImage stored = datastore::CurrentPicture;
    ASSERT_EQ(stored.size(), QSize(150, 150));
    EXPECT_EQ(stored.pixelColor(75, 75), QColor(Qt::red));
    EXPECT_EQ(stored.pixelColor(75, 20).alpha(), 0) << "150 x 100, centred";
    EXPECT_EQ(stored.pixelColor(75, 30), QColor(Qt::red));
    EXPECT_EQ(m.update, 1);

    // Unreadable: a text file, a truncated JPEG, a folder: the well keeps
    // its picture, says so, marks nothing.
    const QString jpeg = picture("cut.jpg", {"-size", "300x200", "gradient:blue-yellow"});
    QFile cut(jpeg);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(200);
    cut.close();
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
    text.close();
    // A PNG signature, a header of 30000 x 30000 and an empty data chunk:
    // its size can be read, no dot of it.
    QFile huge(dir.filePath("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200007530000075300806000000"
                                   "6627f8ba000000004944415435af061e"));
    huge.close();
    for (const QString &bad : {text.fileName(), jpeg, dir.path()}) {
        m.update = 0;
        rec.ui.clear();
        chooser.path = bad;
        m.ItemImageFileBtn()->push();
        EXPECT_EQ(datastore::CurrentPicture.cacheKey(), stored.cacheKey()) << bad.toStdString();
        EXPECT_EQ(rec.ui.messages(), QStringList{"This format is not supported"}) << bad.toStdString();
        EXPECT_EQ(m.update, 0) << bad.toStdString();
    }
    // A header claiming 30,000 x 30,000, chosen or dropped, and on the user
    // well: refused with its size and the bound, not called unsupported.
    const QString tooLarge = "The picture is 30000 x 30000 dots, too large to be taken (at most 144 million dots, "
                             "12000 x 12000). Make it smaller and choose it again.";
    datastore::currentpicture2 = stored;
    for (int way = 0; way < 3; ++way) {
        m.update = 0;
        rec.ui.clear();
        chooser.path = huge.fileName();
        if (way == 0)
            m.ItemImageFileBtn()->push();
        else if (way == 1)
            dropFile(huge.fileName());
        else
            QTest::mouseClick(m.Canvas11(), Qt::LeftButton);
        EXPECT_EQ(rec.ui.messages(), QStringList{tooLarge}) << way;
        EXPECT_EQ(datastore::CurrentPicture.cacheKey(), stored.cacheKey()) << way;
        EXPECT_EQ(datastore::currentpicture2.cacheKey(), stored.cacheKey()) << way;
        EXPECT_EQ(m.update, 0) << way;
    }

    // Cancelled: nothing at all.
    chooser.path.clear();
    rec.ui.clear();
    m.ItemImageFileBtn()->push();
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(datastore::CurrentPicture.cacheKey(), stored.cacheKey());
}

TEST_F(DetailHandlers, TheItemWellsKeysRemoveAndSwallowAndReadOnlyChangesNothing)
{
    mainwin::main &m = w();
    showItem("A7");
    QImage red(150, 150, QImage::Format_ARGB32);
    red.fill(Qt::red);
    datastore::CurrentPicture = red;
    m.Canvas8()->setFocus();

    // Read-only, by level or by preference: no key, button, menu or drop
    // changes the picture or marks the record.
    for (int pass = 0; pass < 2; ++pass) {
        init::userlevel = pass == 0 ? 5 : 0;
        setPref("readonly", pass == 1);
        m.update = 0;
        QTest::keyClick(m.Canvas8(), Qt::Key_Backspace);
        m.ItemImgRemBtn()->push();
        chooser.path = twoColours("other.png", 40, 40);
        m.ItemImageFileBtn()->push();
        dropFile(chooser.path);
        EXPECT_EQ(datastore::CurrentPicture.cacheKey(), red.cacheKey()) << pass;
        EXPECT_EQ(m.update, 0) << pass;
    }
    init::userlevel = 0;
    setPref("readonly", false);

    // A letter is swallowed, Delete empties the well.
    m.update = 0;
    QTest::keyClick(m.Canvas8(), Qt::Key_A);
    EXPECT_EQ(datastore::CurrentPicture.cacheKey(), red.cacheKey());
    QTest::keyClick(m.Canvas8(), Qt::Key_Delete);
    EXPECT_TRUE(datastore::CurrentPicture.isNull());
    EXPECT_EQ(m.update, 1);

    // The empty well: its frame and "No Image".
    QImage drawn(108, 123, QImage::Format_ARGB32);
    drawn.fill(Qt::white);
    {
        QPainter g(&drawn);
        details::drawWell(g, drawn.size(), QImage(), true);
    }
    EXPECT_EQ(drawn.pixelColor(0, 60), QColor(Qt::black));
    int dark = 0;
    for (int x = 20; x < 90; ++x)
        for (int y = 14; y < 27; ++y)
            dark += drawn.pixelColor(x, y).lightness() < 128;
    EXPECT_GT(dark, 20) << "No Image";

    // A dropped picture file is taken like a chosen one.
    dropFile(twoColours("dropped.png", 100, 80));
    ASSERT_EQ(datastore::CurrentPicture.size(), QSize(150, 150));
    EXPECT_EQ(datastore::CurrentPicture.pixelColor(75, 75), QColor(Qt::red));
    EXPECT_EQ(datastore::CurrentPicture.pixelColor(20, 75).alpha(), 0) << "100 x 80 unscaled, centred";
}

TEST_F(DetailHandlers, TheUserWellTakesAClickedFileAt150WideInSixteenBitColour)
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    struct Case {
        int width, height;
        QSize stored;
    };
    for (const Case &c : {Case{300, 200, {150, 100}}, Case{120, 400, {120, 400}}, Case{151, 10, {150, 9}}}) {
        chooser.path = twoColours(QStringLiteral("u%1.png").arg(c.width), c.width, c.height);
        m.update = 0;
        QTest::mouseClick(m.Canvas11(), Qt::LeftButton);
        EXPECT_EQ(datastore::currentpicture2.size(), c.stored) << c.width;
        EXPECT_EQ(datastore::currentpicture2.format(), QImage::Format_RGB16);
        EXPECT_EQ(m.update, 1);
    }
    // The location well the same way; an unreadable file keeps the picture.
    m.TabPanel1()->setValue(7);
    chooser.path = twoColours("l.png", 300, 200);
    QTest::mouseClick(m.Canvas12(), Qt::LeftButton);
    EXPECT_EQ(datastore::currentpicture3.size(), QSize(150, 100));
    const qint64 kept = datastore::currentpicture3.cacheKey();
    chooser.path = dir.path();
    m.update = 0;
    rec.ui.clear();
    QTest::mouseClick(m.Canvas12(), Qt::LeftButton);
    EXPECT_EQ(datastore::currentpicture3.cacheKey(), kept);
    EXPECT_EQ(rec.ui.messages(), QStringList{"This format is not supported"});
    EXPECT_EQ(m.update, 0);
}

// A picture file chosen and then moved or deleted before it is read: the
// item, user and location wells each say the file is gone and keep their
// picture, the record unmarked ("This format is not supported" blamed the
// kind of picture).
TEST_F(DetailHandlers, AChosenPictureFileRemovedBeforeItIsReadIsSaidToBeGone)
{
    mainwin::main &m = w();
    const QString gone = twoColours("gone.png", 40, 40);
    ASSERT_TRUE(QFile::remove(gone));
    const QString said = "The file \"" + QDir::toNativeSeparators(gone) +
                         "\" could not be found. It may have been moved or deleted; choose the picture again.";
    showItem("A7");
    QImage red(150, 150, QImage::Format_ARGB32);
    red.fill(Qt::red);
    datastore::CurrentPicture = red;
    datastore::currentpicture2 = red;
    datastore::currentpicture3 = red;
    const struct {
        int page;
        std::function<void()> choose;
        QImage *slot;
    } wells[] = {{4, [&] { QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5)); },
                  &datastore::CurrentPicture},
                 {5, [&] { QTest::mouseClick(m.Canvas11(), Qt::LeftButton); }, &datastore::currentpicture2},
                 {7, [&] { QTest::mouseClick(m.Canvas12(), Qt::LeftButton); }, &datastore::currentpicture3}};
    for (const auto &well : wells) {
        m.TabPanel1()->setValue(well.page);
        chooser.path = gone;
        chooser.asked = 0;
        m.update = 0;
        rec.ui.clear();
        well.choose();
        EXPECT_EQ(chooser.asked, 1) << well.page;
        EXPECT_EQ(rec.ui.messages(), QStringList{said}) << well.page;
        EXPECT_EQ(well.slot->cacheKey(), red.cacheKey()) << well.page;
        EXPECT_EQ(m.update, 0) << well.page;
    }
}

// The item well's menu, Paste Image chosen: a picture file copied in a file
// manager (the clipboard holds its address) is taken as if chosen; a
// clipboard with no picture is said, the picture kept and the record
// unmarked (the row did nothing at all).
TEST_F(DetailHandlers, PasteImageTakesACopiedPictureFileAndSaysWhenThereIsNone)
{
    mainwin::main &m = w();
    showItem("A7");
    QImage blue(150, 150, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    datastore::CurrentPicture = blue;
    auto pasteImage = [&] {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Paste Image"));
        const QPoint at(5, 5);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, m.Canvas8()->mapToGlobal(at));
        QCoreApplication::sendEvent(m.Canvas8(), &menuEvent);
    };

    m.update = 0;
    rec.ui.clear();
    QGuiApplication::clipboard()->setText("some words");
    pasteImage();
    EXPECT_EQ(rec.ui.messages(), QStringList{"There is no picture on the clipboard to paste. Copy a picture first, "
                                             "or choose Image From File."});
    EXPECT_EQ(datastore::CurrentPicture.cacheKey(), blue.cacheKey());
    EXPECT_EQ(m.update, 0);

    auto *copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(twoColours("copied.png", 300, 200))});
    QGuiApplication::clipboard()->setMimeData(copied);
    rec.ui.clear();
    pasteImage();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    ASSERT_EQ(datastore::CurrentPicture.size(), QSize(150, 150));
    EXPECT_EQ(datastore::CurrentPicture.pixelColor(75, 75), QColor(Qt::red));
    EXPECT_EQ(m.update, 1);
}

// ---- Item tabs and history ------------------------------------------------------------

TEST_F(DetailHandlers, TheItemTabsAndTheHistoryMenuFillThePanelAndTheList)
{
    mainwin::main &m = w();
    // "itemdefault" 1 ("Status") shows the booking history with the item.
    setPref("itemdefault", 1);
    showItem("A7");
    EXPECT_EQ(m.historytag()->text(), "Booking History");
    EXPECT_EQ(m.DetailPanel()->value(), 0);
    EXPECT_EQ(m.ListBox2()->Cell(0, 2), "U1");

    // "Details" shows the holders on the stock page.
    raise("Box5", 0, "MouseUp", m.Box5(0));
    EXPECT_EQ(m.DetailPanel()->value(), 1);
    EXPECT_EQ(m.ListBox2()->Cell(0, 2), "U1");

    // "History" offers four lists; the location history, chosen.
    QStringList offered;
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Item Location History", &offered));
        raise("Box5", 1, "MouseDown", m.Box5(1));
    }
    EXPECT_EQ(offered, (QStringList{"Item Booking History", "Item Location History", "Item Component List",
                                    "Item Reservation List"}));
    EXPECT_EQ(m.historytag()->text(), "Location History");
    EXPECT_EQ(m.ListBox2()->Cell(0, 2), "L1");
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Item Booking History"));
        raise("Box5", 1, "MouseDown", m.Box5(1));
    }
    EXPECT_EQ(m.historytag()->text(), "Booking History");

    // The date range: Return in the start field with no end leaves the key.
    m.datesearchstart()->setText("02/03/2026");
    m.datesearchend()->clear();
    EXPECT_FALSE(raise("datesearchstart", -1, "KeyDown", m.datesearchstart(), typed(uicommon::key::Return)));
    // A range after the booking lists nothing (one blank row); a date that
    // does not exist lists without harm.
    m.datesearchend()->setText("09/03/2026");
    QTest::keyClick(m.datesearchend(), Qt::Key_Return);
    EXPECT_TRUE(m.ListBox2()->Cell(0, 2).trimmed().isEmpty());
    m.datesearchstart()->setText("31/02/2026");
    QTest::keyClick(m.datesearchend(), Qt::Key_Return);
    EXPECT_EQ(m.historytag()->text(), "Booking History");
    m.datesearchstart()->clear();
    m.datesearchend()->clear();
    QTest::keyClick(m.datesearchend(), Qt::Key_Return);
    EXPECT_EQ(m.ListBox2()->Cell(0, 2), "U1");

    // The user page's "History" offers three lists.
    offered.clear();
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("", &offered));
        raise("Box5", 5, "MouseDown");
    }
    EXPECT_EQ(offered, (QStringList{"User Booking History", "User Current", "User Reservations"}));

    // A booking-history row opens the user.
    m.ListBox2()->setListIndex(0);
    Q_EMIT m.ListBox2()->DoubleClick();
    EXPECT_EQ(m.TabPanel1()->value(), 5);
    EXPECT_EQ(m.Toplabel()->text(), "User Details");
    EXPECT_EQ(m.Userfield(0)->text(), "U1");
}

TEST_F(DetailHandlers, TheUserListsHeadingsComeBackAfterTheReservations)
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    kinds::Listbox *list = m.ListBox4();
    auto headings = [list] {
        QStringList h;
        for (int c = 0; c < 7; ++c)
            h << (list->horizontalHeaderItem(c) ? list->horizontalHeaderItem(c)->text() : QString());
        return h;
    };
    const QStringList own = headings();
    ASSERT_EQ(own.value(3), "Desc");
    auto show = [this](const char *choice) {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(choice));
        raise("Box5", 5, "MouseDown");
    };
    show("User Reservations");
    EXPECT_EQ(headings().value(3), "Name");
    // The loans go back under their own headings, chosen from the menu or
    // shown for the next user the page opens.
    show("User Current");
    EXPECT_EQ(headings(), own);
    show("User Reservations");
    show("User Booking History");
    EXPECT_EQ(headings(), own);
    show("User Reservations");
    datastore::dbitemgoto("U1", "users", 0);
    EXPECT_EQ(headings(), own);
}

TEST_F(DetailHandlers, CurrentItemListsPaintOverdueRowsAndOpenTheirItem)
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    kinds::Listbox *list = m.ListBox4();
    ASSERT_EQ(list->Cell(0, 2), "A7");
    // Due 1 March, today 10 March: red text on the user page.
    auto textColour = [](kinds::Listbox *l, const char *name) {
        QImage cell(40, 15, QImage::Format_ARGB32);
        QPainter g(&cell);
        g.setPen(Qt::black);
        bool drawn = false;
        Q_EMIT l->CellTextPaint(&g, 0, 1, &drawn);
        EXPECT_FALSE(drawn) << name;
        return g.pen().color();
    };
    EXPECT_EQ(textColour(list, "ListBox4"), QColor(255, 0, 0));
    setPref("bookingmode", 6);
    EXPECT_EQ(textColour(list, "ListBox4"), QColor(Qt::black));
    setPref("bookingmode", 0);

    // The booking page's list: the overdue row pink.
    w().TabPanel1()->setValue(1);
    MainMod::getuseritemscurrent("U1", m.ListBox9());
    ASSERT_EQ(m.ListBox9()->RowTag(0).toString(), "O");
    m.ListBox9()->clearSelection();
    QImage cell(40, 15, QImage::Format_ARGB32);
    cell.fill(Qt::white);
    {
        QPainter g(&cell);
        bool drawn = false;
        Q_EMIT m.ListBox9()->CellBackgroundPaint(&g, 0, 1, &drawn);
        EXPECT_TRUE(drawn);
    }
    EXPECT_EQ(cell.pixelColor(m.ListBox9()->columnWidth(1) / 2, 5), QColor(255, 203, 211));

    // A double-click on a row opens the item; a blank cell opens nothing.
    m.ListBox9()->setListIndex(0);
    Q_EMIT m.ListBox9()->DoubleClick();
    EXPECT_EQ(m.TabPanel1()->value(), 4);
    EXPECT_EQ(m.Toplabel()->text(), "Item Details");
    EXPECT_EQ(m.Itemfield(0)->text(), "A7");
    m.TabPanel1()->setValue(5);
    list->setCell(0, 2, "   ");
    list->setListIndex(0);
    Q_EMIT list->DoubleClick();
    EXPECT_EQ(m.TabPanel1()->value(), 5);
}

// ---- Caption editing ----------------------------------------------------------------

TEST_F(DetailHandlers, CaptionsAreEditedInPlaceUnderTheBanner)
{
    mainwin::main &m = w();
    showItem("A7");
    // An edit pending when the mode starts is stored first.
    m.Itemfield(1)->setText("Kettle Two");
    m.update = 1;
    ASSERT_TRUE(details::startCaptionEditing("Set Item Field Names"));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'A7'"), "Kettle Two");
    EXPECT_FALSE(m.itemlabels()->isHidden());
    EXPECT_EQ(m.TabPanel1()->value(), 4);
    EXPECT_EQ(m.Toplabel()->text(), "Set Item Field Names");

    auto click = [&](int i) { raise("Fieldlabel", i, "MouseUp", m.Fieldlabel(i)); };
    for (int i : {30, 35}) {
        click(i);
        EXPECT_TRUE(m.hoverfield()->isHidden()) << i;
        EXPECT_EQ(m.editfiid, -1) << i;
    }
    const QString a = m.Fieldlabel(119)->text();
    click(119);
    EXPECT_FALSE(m.hoverfield()->isHidden());
    EXPECT_EQ(m.hoverfield()->text(), a);
    m.hoverfield()->setText("Changed");
    click(2);
    EXPECT_EQ(m.Fieldlabel(119)->text(), a) << "A then B restores A";
    EXPECT_FALSE(m.Fieldlabel(119)->isHidden());
    EXPECT_EQ(m.editfiid, 2);
    m.hoverfield()->setText("Colour");
    QTest::keyClick(m.hoverfield(), Qt::Key_Return);
    EXPECT_EQ(m.Fieldlabel(2)->text(), "Colour");
    EXPECT_TRUE(m.hoverfield()->isHidden());
    EXPECT_EQ(m.editfiid, -1);

    // Under the banner the boxes take no typing and the tabs do nothing.
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m, 3000));
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m, 3000));
    // The box takes the focus, then gives it up.
    m.Itemfield(3)->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.focusWidget() != m.Itemfield(3); }, 2000));
    m.itemlabels()->hide();
    m.Itemfield(3)->setFocus();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m.focusWidget(), m.Itemfield(3)) << "out of the mode the box keeps the focus";
    m.Itemfield(4)->setFocus();
    init::userlevel = 5;
    m.Itemfield(3)->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.focusWidget() != m.Itemfield(3); }, 2000)) << "level 5";
    init::userlevel = 0;
    m.itemlabels()->show();
    // In the mode an arrow opens its list's editor and marks nothing.
    m.PopupArrow1(2)->show();
    m.update = 0;
    raise("PopupArrow1", 2, "MouseDown");
    ASSERT_NE(ChoiceWindow::instance(), nullptr);
    EXPECT_EQ(ChoiceWindow::instance()->listchoice, 3);
    EXPECT_EQ(ChoiceWindow::instance()->listFile(),
              QDir(personality::GetDataListFolder(QString())).filePath(QStringLiteral("datalist3")))
        << "the personality's value lists";
    ChoiceWindow::instance()->close();
    EXPECT_EQ(m.update, 0);
    m.DetailPanel()->setValue(0);
    raise("Box5", 0, "MouseUp", m.Box5(0));
    EXPECT_EQ(m.DetailPanel()->value(), 0);
    EXPECT_FALSE(details::startCaptionEditing("Set Nothing Field Names"));
}

// ---- Field boxes ----------------------------------------------------------------

TEST_F(DetailHandlers, TheItemBoxesWriteTheStatusLinesAndWalkOnReturn)
{
    mainwin::main &m = w();
    init::data1title = "book";
    showItem("A7");
    EXPECT_EQ(m.copycat(9)->text(), "Status - This book is OUT");
    EXPECT_EQ(m.copycat(7)->text(), "User ID - U1");
    m.Itemfield(13)->setText("01/02/2026");
    m.Itemfield(14)->setText("10:15");
    EXPECT_EQ(m.copycat(8)->text(), "Last updated - 01/02/2026 @ 10:15");
    showItem("B2");
    EXPECT_EQ(m.copycat(9)->text(), "Status - This book is IN");
    EXPECT_TRUE(m.copycat(6)->text().isEmpty());
    EXPECT_TRUE(m.copycat(7)->text().isEmpty());

    // Return walks the column; box 8 keeps it.
    setPref("ilookupfield", 40);
    struct Step {
        int from, to;
    };
    for (const Step &s : {Step{6, 16}, Step{16, 36}, Step{36, 19}, Step{25, 1}, Step{29, 36}, Step{3, 4}}) {
        m.update = 0;
        EXPECT_TRUE(raise("Itemfield", s.from, "KeyDown", m.Itemfield(s.from), typed(uicommon::key::Return)))
            << s.from;
        EXPECT_EQ(m.update, 1);
        EXPECT_EQ(m.focusWidget(), m.Itemfield(s.to)) << s.from;
    }
    EXPECT_FALSE(raise("Itemfield", 8, "KeyDown", nullptr, typed(uicommon::key::Return)));

    // Escape in box 16 opens value list 7's editor beside arrow 6.
    m.PopupArrow1(6)->show();
    EXPECT_FALSE(raise("Itemfield", 16, "KeyDown", m.Itemfield(16), typed(uicommon::key::Escape)));
    ASSERT_NE(ChoiceWindow::instance(), nullptr);
    EXPECT_EQ(ChoiceWindow::instance()->listchoice, 7);
    ChoiceWindow::instance()->close();

    // Capitals only for text typed since the box took the focus.
    setPref("autocap", true);
    auto focusEvent = [&](const char *event, const QString &key = {}) { raise("Itemfield", 2, event, m.Itemfield(2), key); };
    m.Itemfield(2)->setText("ann@example.org");
    focusEvent("GotFocus");
    focusEvent("KeyDown", QString(QChar(uicommon::key::Tab)));
    focusEvent("LostFocus");
    EXPECT_EQ(m.Itemfield(2)->text(), "ann@example.org") << "a Tab through is no typing";
    focusEvent("GotFocus");
    focusEvent("LostFocus");
    EXPECT_EQ(m.Itemfield(2)->text(), "ann@example.org");
    m.Itemfield(2)->setText("hello wORLD");
    focusEvent("GotFocus");
    focusEvent("KeyDown", "D");
    focusEvent("LostFocus");
    EXPECT_EQ(m.Itemfield(2)->text(), "Hello World");
    m.Itemfield(2)->setText("ABC-123");
    focusEvent("GotFocus");
    focusEvent("KeyDown", "3");
    focusEvent("LostFocus");
    EXPECT_EQ(m.Itemfield(2)->text(), "ABC-123");
}

TEST_F(DetailHandlers, TheUserBoxesTabOnAndTheDepositBoxOpensTheDepositWindow)
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    for (const auto &[from, to] : {std::pair{20, 1}, std::pair{5, 8}, std::pair{9, 11}}) {
        EXPECT_TRUE(raise("Userfield", from, "KeyDown", m.Userfield(from), typed(uicommon::key::Tab)));
        EXPECT_EQ(m.focusWidget(), m.Userfield(to)) << from;
    }
    m.Userfield(22)->clear();
    m.Userfield(21)->setText("01/02/2026");
    EXPECT_EQ(m.copycat9()->text(), "Last updated 01/02/2026 @ ");

    // The deposit box: the user is stored first, edited or not, and stays
    // marked; the window has the id in both panels.
    m.Userfield(2)->setText("Anne");
    m.update = 0;
    QTest::mouseClick(m.Userfield(24), Qt::LeftButton);
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = 'U1'"), "Anne");
    EXPECT_EQ(m.update, 1);
    ASSERT_TRUE(Creditdebit::exists());
    EXPECT_EQ(Creditdebit::instance().EditField1()->text(), "U1");
    EXPECT_EQ(Creditdebit::instance().EditField6()->text(), "U1");
    Creditdebit::instance().close();

    // The window's user id can be typed over: a movement for another user
    // leaves the shown user's balance box as it was, one for the shown user
    // shows the new balance there.
    addUser("U2", "Bob", "Day");
    ASSERT_TRUE(exec(init::dbNames.logbase, "CREATE TABLE IF NOT EXISTS depositlist (date varchar(10), "
                                            "time varchar(10), userid varchar(30), units numeric)"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield24 = '7.00' WHERE userfield0 = 'U1'"));
    datastore::dbitemgoto("U1", "users", 0);
    ASSERT_EQ(m.Userfield(24)->text(), "7.00");
    struct Movement {
        QString typedUser;
        bool credit;
        QString amount;
        QString u1, u2, box;
    };
    for (const Movement &c : {Movement{"U2", true, "3", "7.00", "3.00", "7.00"},
                              Movement{"U2", false, "1", "7.00", "2.00", "7.00"},
                              Movement{"U1", true, "2", "9.00", "2.00", "9.00"},
                              Movement{"U1", false, "4", "5.00", "2.00", "5.00"}}) {
        const std::string what = ((c.credit ? "credit " : "debit ") + c.amount + " for " + c.typedUser).toStdString();
        rec.ui.clear();
        QTest::mouseClick(m.Userfield(24), Qt::LeftButton);
        ASSERT_TRUE(Creditdebit::exists()) << what;
        Creditdebit &win = Creditdebit::instance();
        kinds::TextField *user = c.credit ? win.EditField1() : win.EditField6();
        kinds::TextField *amount = c.credit ? win.EditField2() : win.EditField5();
        user->setFocus();
        user->selectAll();
        QTest::keyClicks(user, c.typedUser);
        QTest::keyClick(user, Qt::Key_Return);
        QTest::keyClicks(amount, c.amount);
        QTest::keyClick(amount, Qt::Key_Return);
        ASSERT_EQ(rec.ui.messages().size(), 1) << what << ": " << rec.ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(rec.ui.messages().first().contains(" accepted.")) << what << ": " << rec.ui.messages().first().toStdString();
        EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), c.u1) << what;
        EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U2'"), c.u2) << what;
        EXPECT_EQ(m.Userfield(0)->text(), "U1") << what;
        EXPECT_EQ(m.Userfield(24)->text(), c.box) << what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Creditdebit::exists()) << what;
    }

    // A page loaded before a deposit does not write the old balance back.
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield24 = '25.00' WHERE userfield0 = 'U1'"));
    m.update = 1;
    datastore::updateornot();
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), "25.00");
}

// A balance written by a station under another locale (one users database
// shared, or a support folder moved) is the money held all the same: the
// next movement through the deposit box starts from it, not from nothing.
TEST_F(DetailHandlers, TheDepositBoxCountsABalanceWrittenUnderAnotherLocale)
{
    mainwin::main &m = w();
    const QLocale before;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    ASSERT_TRUE(exec(init::dbNames.logbase, "CREATE TABLE IF NOT EXISTS depositlist (date varchar(10), "
                                            "time varchar(10), userid varchar(30), units numeric)"));
    const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
    struct Case {
        QLocale locale;
        QString stored;
        bool credit;
        QString typed;
        QString after, message;
    };
    for (const Case &c : {Case{us, "1248,57", true, "1", "1249.57", "now has 1249.57 on deposit. Deposit accepted."},
                          Case{us, "1248,57", false, "1000", "248.57", "now has 248.57 on deposit. Withdrawal accepted."},
                          Case{us, ",50", false, "1", ",50", "has only .50 on deposit. Withdrawal cancelled."},
                          Case{us, "-2,00", true, "5", "3.00", "now has 3.00 on deposit. Deposit accepted."},
                          Case{us, "1,234.50", true, "1", "1235.50", "now has 1235.50 on deposit. Deposit accepted."},
                          Case{de, "12.50", true, "1,5", "14,00", "now has 14,00 on deposit. Deposit accepted."},
                          Case{de, "1.234,50", false, "0,5", "1234,00", "now has 1234,00 on deposit. Withdrawal accepted."}}) {
        const std::string what = (c.locale.name() + " " + c.stored + (c.credit ? " + " : " - ") + c.typed).toStdString();
        QLocale::setDefault(c.locale);
        ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield24 = '" + c.stored + "' WHERE userfield0 = 'U1'"));
        m.TabPanel1()->setValue(5);
        datastore::dbitemgoto("U1", "users", 0);
        ASSERT_EQ(m.Userfield(24)->text(), c.stored) << what;
        rec.ui.clear();
        QTest::mouseClick(m.Userfield(24), Qt::LeftButton);
        ASSERT_TRUE(Creditdebit::exists()) << what;
        kinds::TextField *amount = c.credit ? Creditdebit::instance().EditField2() : Creditdebit::instance().EditField5();
        amount->setFocus();
        QTest::keyClicks(amount, c.typed);
        QTest::keyClick(amount, Qt::Key_Return);
        EXPECT_EQ(rec.ui.messages(), QStringList{"This User " + c.message}) << what;
        EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), c.after) << what;
        EXPECT_EQ(m.Userfield(24)->text(), c.after) << what;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Creditdebit::exists()) << what;
    }
}

// The deposit window left without a movement (Cancel, Escape, its close
// button) moves no money, and the next opening starts afresh: no amount
// typed before stands ready to be booked with one Return.
TEST_F(DetailHandlers, TheDepositWindowLeftWithoutAMovementOpensAfresh)
{
    mainwin::main &m = w();
    ASSERT_TRUE(exec(init::dbNames.logbase, "CREATE TABLE IF NOT EXISTS depositlist (date varchar(10), "
                                            "time varchar(10), userid varchar(30), units numeric)"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield24 = '7.00' WHERE userfield0 = 'U1'"));
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    const std::pair<const char *, std::function<void(Creditdebit &)>> leaves[] = {
        {"Cancel", [](Creditdebit &win) { QTest::mouseClick(win.Box1(), Qt::LeftButton); }},
        {"Escape", [](Creditdebit &win) { QTest::keyClick(win.EditField2(), Qt::Key_Escape); }},
        {"close", [](Creditdebit &win) { win.close(); }},
    };
    for (const auto &[how, leave] : leaves) {
        rec.ui.clear();
        QTest::mouseClick(m.Userfield(24), Qt::LeftButton);
        ASSERT_TRUE(Creditdebit::exists()) << how;
        Creditdebit &win = Creditdebit::instance();
        EXPECT_TRUE(win.EditField2()->text().isEmpty()) << how;
        EXPECT_TRUE(win.EditField5()->text().isEmpty()) << how;
        EXPECT_EQ(win.focusWidget(), win.EditField2()) << how;
        win.EditField2()->setFocus();
        QTest::keyClicks(win.EditField2(), "3");
        leave(win);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Creditdebit::exists() && Creditdebit::instance().isVisible()) << how;
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << how;
        EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), "7.00") << how;
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM depositlist"), "0") << how;
    }
}

TEST_F(DetailHandlers, ValueListsFillTheirFieldWhateverTheLineEnds)
{
    mainwin::main &m = w();
    const QString folder = personality::GetDataListFolder(QString());
    ASSERT_TRUE(QDir().mkpath(folder));
    auto write = [&folder](const QString &name, const QByteArray &bytes) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto arrow = [this](const char *set, int index, const QString &choose, QStringList *offered) {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(choose, offered));
        raise(set, index, "MouseDown");
    };
    showItem("A7");
    for (const QByteArray &ends : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        write("datalist3", " Red " + ends + ends + "Green" + ends + "  " + ends + "Blue" + ends);
        QStringList offered;
        m.update = 0;
        arrow("PopupArrow1", 2, "Green", &offered);
        EXPECT_EQ(offered, (QStringList{"Red", "Green", "Blue"}));
        EXPECT_EQ(m.Itemfield(3)->text(), "Green");
        EXPECT_EQ(m.update, 1);
    }
    // Only blank lines, binary, a file too large: no menu at all.
    QByteArray big(11 << 20, 'a');
    for (const QByteArray &bad : {QByteArray("\r\n  \n"), QByteArray("ab\0cd\xff\xfe", 7), big}) {
        write("datalist3", bad);
        QStringList offered;
        arrow("PopupArrow1", 2, "Red", &offered);
        EXPECT_TRUE(offered.isEmpty());
    }

    datastore::dbitemgoto("U1", "users", 0);
    m.TabPanel1()->setValue(5);
    write("userlist6", "North\nSouth\n");
    arrow("usrPopupData", 5, "South", nullptr);
    EXPECT_EQ(m.Userfield(8)->text(), "South");
    init::numlocations = 1;
    datastore::dbitemgoto("L1", "locations", 0);
    m.TabPanel1()->setValue(7);
    EXPECT_EQ(m.TabPanel1()->value(), 7) << rec.ui.messages().join("|").toStdString();
    write("loclist2", "Shelf\n");
    QStringList offeredHere;
    arrow("locPopupData", 1, "Shelf", &offeredHere);
    EXPECT_EQ(offeredHere, QStringList{"Shelf"}) << m.TabPanel1()->value() << " " << m.popuplistchoice;
    EXPECT_EQ(m.Userfield(77)->text(), "Shelf");

    // Read-only: the arrows change nothing.
    setPref("readonly", true);
    m.Userfield(77)->clear();
    m.update = 0;
    arrow("locPopupData", 1, "Shelf", nullptr);
    EXPECT_TRUE(m.Userfield(77)->text().isEmpty());
    EXPECT_EQ(m.update, 0);
    setPref("readonly", false);
}


// Under an X server: the item page in caption-editing mode with a picture
// in its well, and the booking page with an overdue row, grabbed to PNG and
// read back by ImageMagick.
TEST_F(DetailHandlers, ScreenshotsX11)
{
    if (!apptest::onX11())
        HX_MISSING("the page screenshots need an X server");
    mainwin::main &m = w();
    QDir out;
    ASSERT_TRUE(apptest::showForPictures(m, &out));
    auto pixel = [](const QString &png, const QPoint &p) {
        QByteArray text;
        testutil::run("convert", {png, "-format", QStringLiteral("%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]"),
                                  "-crop", QStringLiteral("1x1+%1+%2").arg(p.x()).arg(p.y()), "info:"},
                      &text);
        return QString::fromLatin1(text).trimmed();
    };

    showItem("A7");
    raise("Box5", 0, "MouseUp", m.Box5(0));
    // An empty well shows the page behind its frame and caption, not black:
    // read from the X server's own picture of the window, as a user sees it.
    ASSERT_TRUE(testutil::waitForPaint(&m));
    const QString empty = out.filePath("details-emptywell.png");
    ASSERT_TRUE(m.screen()->grabWindow(m.winId()).save(empty, "PNG"));
    EXPECT_NE(pixel(empty, m.Canvas8()->mapTo(&m, QPoint(10, 10))), "0,0,0");
    chooser.path = twoColours("well.png", 300, 200);
    m.ItemImageFileBtn()->push();
    ASSERT_TRUE(details::startCaptionEditing("Set Item Field Names"));
    ASSERT_TRUE(testutil::waitForPaint(m.content()));
    const QString items = out.filePath("details-items.png");
    ASSERT_TRUE(m.content()->grab().save(items, "PNG"));
    const QPoint banner = m.itemlabels()->mapTo(m.content(), QPoint(6, 14));
    EXPECT_EQ(pixel(items, banner), "200,200,200");
    const QPoint well = m.Canvas8()->mapTo(m.content(), QPoint(54, 61));
    EXPECT_EQ(pixel(items, well), "255,0,0");

    m.TabPanel1()->setValue(1);
    MainMod::getuseritemscurrent("U1", m.ListBox9());
    m.ListBox9()->clearSelection();
    ASSERT_TRUE(testutil::waitForPaint(m.content()));
    const QString booking = out.filePath("details-booking.png");
    ASSERT_TRUE(m.content()->grab().save(booking, "PNG"));
    kinds::Listbox *list = m.ListBox9();
    const QRect cell = list->visualItemRect(list->item(0, 1));
    const QPoint row = list->viewport()->mapTo(m.content(), cell.topLeft() + QPoint(cell.width() - 4, 2));
    EXPECT_EQ(pixel(booking, row), "255,203,211");
}


TEST_F(DetailHandlers, PreviousAndNextStepThroughTheRecordListSavingOnlyAnEditedRecord)
{
    mainwin::main &m = w();
    detailstest::TenRows list;
    list.ids = {"A7", "B2"};
    list.selected = {0};
    details::setRecordListSelection(&list);
    showItem("A7");
    // Another station changes the item: an unedited page does not write over it.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = 'Blue' WHERE itemfield0 = 'A7'"));
    m.itemDetNext()->push();
    EXPECT_EQ(m.Itemfield(0)->text(), "B2");
    EXPECT_EQ(list.selected, QList<int>{1});
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = 'A7'"), "Blue");
    // The last row: nothing more.
    m.itemDetNext()->push();
    EXPECT_EQ(m.Itemfield(0)->text(), "B2");
    // An edit is saved before the step back.
    m.Itemfield(1)->setText("Lamp Two");
    m.update = 1;
    m.itemDetPrev()->push();
    EXPECT_EQ(m.Itemfield(0)->text(), "A7");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'"), "Lamp Two");
    // No selected row: nothing.
    list.selected.clear();
    m.itemDetNext()->push();
    EXPECT_EQ(m.Itemfield(0)->text(), "A7");
}


// A picture taken into a well is stored with the record when it is saved:
// read back from the database by ImageMagick's identify.
namespace du = databaseutils;

TEST_F(DetailHandlers, AWellsPictureIsStoredWithItsRecord)
{
    mainwin::main &m = w();
    auto stored = [this](const QString &base, const QString &table, const QString &id) {
        du::DbHandle db = du::dbopen(base);
        du::RecordSetPtr rs = du::datasqlselect(db, "SELECT Picture FROM " + table + " WHERE ID = ?", {id});
        QByteArray bytes;
        if (rs && !rs->atEOF())
            bytes = rs->IdxField(1)->Value().toByteArray();
        if (rs)
            rs->Close();
        du::dbclose(db);
        const QString path = dir.filePath(QFileInfo(base).fileName() + table + ".jpg");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(bytes);
        f.close();
        QByteArray out;
        testutil::run("identify", {"-format", "%wx%h", path}, &out);
        return QString::fromLatin1(out).trimmed();
    };
    showItem("A7");
    chooser.path = twoColours("item.png", 300, 200);
    m.ItemImageFileBtn()->push();
    datastore::updateornot();
    EXPECT_EQ(stored(init::dbNames.itemsbase, "Pictures", "A7"), "150x150");

    datastore::dbitemgoto("U1", "users", 0);
    m.TabPanel1()->setValue(5);
    chooser.path = twoColours("user.png", 300, 200);
    QTest::mouseClick(m.Canvas11(), Qt::LeftButton);
    datastore::updateornot();
    EXPECT_EQ(stored(init::dbNames.userbase, "Pictures", "U1"), "150x100");

    // Removed, the stored picture goes with the next save.
    m.TabPanel1()->setValue(4);
    datastore::dbitemgoto("A7", "items", 0);
    ASSERT_FALSE(datastore::CurrentPicture.isNull());
    m.ItemImgRemBtn()->push();
    datastore::updateornot();
    EXPECT_EQ(count(init::dbNames.itemsbase, "Pictures"), 0);
}

// A user made with "New", then "Previous": the new user is saved and the user
// made before it shown, its row selected in the list of every user; "Next"
// then walks that list and stops at its last row.
TEST_F(DetailHandlersInProgram, PreviousOnANewUserShowsTheUserMadeBeforeIt)
{
    mainwin::main &m = w();
    addUser("U2", "Bo", "Kim");
    m.TabPanel1()->setValue(5);
    m.show();
    QTest::mouseClick(m.Box4(31), Qt::LeftButton, {}, QPoint(10, 10));
    const QString fresh = m.Userfield(0)->text();
    ASSERT_FALSE(fresh.isEmpty());
    m.Userfield(1)->setFocus();
    QTest::keyClicks(m.Userfield(1), "Cy");
    QTest::mouseClick(m.userDetPrev(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m.TabPanel1()->value(), 5);
    EXPECT_EQ(m.Userfield(0)->text(), "U2");
    EXPECT_EQ(m.Userfield(2)->text(), "Bo");
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield1 FROM users WHERE userfield0 = ?", {fresh}), "Cy");
    // From there on the list's rows are walked.
    QTest::mouseClick(m.userDetNext(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m.Userfield(0)->text(), fresh);
    QTest::mouseClick(m.userDetNext(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m.Userfield(0)->text(), fresh);
}

// At the read-only level, and at the level whose entry screens the
// "readonly" preference makes read only, a details box takes no edit by a
// route that types nothing: a pick box's list and a date box's calendar
// stay shut, a box's own menu offers no Paste, a dropped text is not taken.
// The page goes on showing the stored record, marked unedited, so leaving
// it says nothing. At full access the same list and menu edit the box.
TEST_F(DetailHandlersInProgram, TheReadOnlyBoxesTakeNoPickPasteOrDrop)
{
    mainwin::main &m = w();
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m, 3000));
    const auto restore = qScopeGuard([] { init::prefsdictionary.setValue(QStringLiteral("readonly"), false); });
    QGuiApplication::clipboard()->setText(QStringLiteral("Pasted"));

    // The item page's first box of a type, as the personality made it.
    auto boxOfType = [&](const QString &type) -> LimitedField * {
        for (const auto &[n, box] : details::Page::of(m)->Itemfield)
            if (box->fieldType() == type && box->isVisible() && (type != "Popup Only" || !box->PopupValues.isEmpty()))
                return box;
        return nullptr;
    };
    // The button the box shows for its list or calendar.
    auto typeButton = [](LimitedField *box) -> QWidget * {
        for (QAction *a : box->actions())
            for (QObject *o : a->associatedObjects())
                if (auto *button = qobject_cast<QWidget *>(o); button && button != box && button->isVisible())
                    return button;
        return nullptr;
    };
    auto calendarShown = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == "dateCalendar" && top->isVisible())
                return true;
        return false;
    };
    // The box's menu as the user opens it, Paste chosen when offered; false
    // when no menu opened.
    auto pasteFromMenu = [](QLineEdit *box, bool *offered) {
        *offered = false;
        bool shown = false;
        uicommon::ScopedMenuChooser pick([offered, &shown](QMenu *menu, const QPoint &) -> QAction * {
            shown = true;
            for (QAction *a : menu->actions())
                if (a->text().remove('&').section('\t', 0, 0) == "Paste" && a->isEnabled() && a->isVisible()) {
                    *offered = true;
                    return a;
                }
            return nullptr;
        });
        const QPoint at(5, 5);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QCoreApplication::sendEvent(box, &menuEvent);
        return shown;
    };
    auto drop = [](QLineEdit *box) {
        QMimeData data;
        data.setText(QStringLiteral("Dropped"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &dropped);
        return enter.isAccepted();
    };

    const struct {
        int level;
        bool readonlyPreference;
    } readOnly[] = {{5, false}, {3, true}};
    for (const auto &c : readOnly) {
        SCOPED_TRACE(c.level);
        init::userlevel = c.level;
        init::prefsdictionary.setValue(QStringLiteral("readonly"), c.readonlyPreference);
        showItem("B2");
        LimitedField *pick = boxOfType("Popup Only");
        LimitedField *date = boxOfType("Date");
        ASSERT_NE(pick, nullptr) << "a pick box on the item page";
        ASSERT_NE(date, nullptr) << "a date box on the item page";
        ASSERT_NE(typeButton(pick), nullptr);
        ASSERT_NE(typeButton(date), nullptr);
        const QString picked = pick->text(), dated = date->text(), description = m.Itemfield(1)->text();
        EXPECT_EQ(description, "Lamp");

        QStringList offered;
        {
            uicommon::ScopedMenuChooser choose(uicommon::chooseRow(0, &offered));
            QTest::mouseClick(typeButton(pick), Qt::LeftButton);
            QTest::mouseClick(pick, Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_TRUE(offered.isEmpty()) << "the list opened: " << offered.join(", ").toStdString();
        QTest::mouseClick(typeButton(date), Qt::LeftButton);
        EXPECT_FALSE(calendarShown());
        bool pasteOffered = true;
        // The menu still opens, for what only reads the box.
        EXPECT_TRUE(pasteFromMenu(m.Itemfield(1), &pasteOffered));
        EXPECT_FALSE(pasteOffered) << "the item box's menu";
        EXPECT_FALSE(drop(m.Itemfield(1)));
        EXPECT_EQ(pick->text(), picked);
        EXPECT_EQ(date->text(), dated);
        EXPECT_EQ(m.Itemfield(1)->text(), description);
        EXPECT_EQ(m.update, 0) << "the item page marked edited";

        m.TabPanel1()->setValue(5);
        datastore::dbitemgoto("U1", "users", 0);
        m.update = 0;
        EXPECT_TRUE(pasteFromMenu(m.Userfield(2), &pasteOffered));
        EXPECT_FALSE(pasteOffered) << "the user box's menu";
        EXPECT_FALSE(drop(m.Userfield(2)));
        EXPECT_EQ(m.Userfield(2)->text(), "Ann");
        EXPECT_EQ(m.update, 0) << "the user page marked edited";
    }

    // Full access: the list fills its box and the menu's Paste pastes.
    init::userlevel = 0;
    init::prefsdictionary.setValue(QStringLiteral("readonly"), false);
    showItem("B2");
    LimitedField *pick = boxOfType("Popup Only");
    ASSERT_NE(pick, nullptr);
    {
        uicommon::ScopedMenuChooser choose(uicommon::chooseRow(0));
        QTest::mouseClick(typeButton(pick), Qt::LeftButton);
    }
    EXPECT_EQ(pick->text(), pick->PopupValues.value(0));
    bool pasteOffered = false;
    pasteFromMenu(m.Itemfield(1), &pasteOffered);
    EXPECT_TRUE(pasteOffered);
    EXPECT_TRUE(m.Itemfield(1)->text().contains("Pasted")) << m.Itemfield(1)->text().toStdString();
    EXPECT_EQ(m.update, 1);
}

// A new user stored by leaving its page, then edited and left again: the
// second store is an update of the page's boxes, and the creation stamp the
// first one wrote stays (the page's caption keeps showing it too).
TEST_F(DetailHandlersInProgram, ANewUsersCreationStampOutlivesItsNextUpdate)
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(5);
    m.show();
    QTest::mouseClick(m.Box4(31), Qt::LeftButton, {}, QPoint(10, 10));
    const QString fresh = m.Userfield(0)->text();
    ASSERT_FALSE(fresh.isEmpty());
    const auto stamp = [&] {
        return value(init::dbNames.userbase, "SELECT userfield10 FROM users WHERE userfield0 = ?", {fresh});
    };
    m.Userfield(1)->setFocus();
    QTest::keyClicks(m.Userfield(1), "Cy");
    m.TabPanel1()->setValue(1);
    const QString created = stamp();
    ASSERT_TRUE(created.contains('|')) << created.toStdString();
    m.TabPanel1()->setValue(5);
    m.Userfield(2)->setFocus();
    QTest::keyClicks(m.Userfield(2), "Dee");
    m.TabPanel1()->setValue(1);
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = ?", {fresh}), "Dee");
    EXPECT_EQ(stamp(), created);
}

// Another station shares the database: while an item is on this page, a
// booking there takes a unit from its stock and a move gives it another
// location. The Update button then stores what was typed here and keeps
// those two unless they were typed over on the page's stock panel.
TEST_F(DetailHandlersInProgram, UpdateKeepsTheStockAndLocationChangedElsewhere)
{
    mainwin::main &m = w();
    m.show();
    showItem("B2");
    ButtonBox *update = updateButton();
    ASSERT_NE(update, nullptr);
    const struct {
        const char *name;
        int box;
        const char *typed;
        const char *stored; // description | units in stock | location
    } cases[] = {
        // Typed in lower case: the automatic capitals reach the row too.
        {"the description edited", 1, "Desk lamp", "Desk Lamp|2|L2"},
        {"the stock typed over", 29, "5", "Lamp|5|L2"},
        {"the location typed over", 35, "L3", "Lamp|2|L3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Lamp', itemfield29 = '3', "
                                                  "itemfield30 = 'M', itemfield35 = 'L1' WHERE itemfield0 = 'B2'"));
        showItem("B2");
        ASSERT_EQ(m.Itemfield(29)->text(), "3");
        // The other station's booking and move.
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "UPDATE items SET itemfield29 = '2', itemfield35 = 'L2' WHERE itemfield0 = 'B2'"));
        QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5)); // "Details": the stock panel
        LimitedField *box = m.Itemfield(c.box);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, c.typed);
        ASSERT_EQ(box->text(), c.typed);
        QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(value(init::dbNames.itemsbase,
                        "SELECT itemfield1, itemfield29, itemfield35 FROM items WHERE itemfield0 = 'B2'"),
                  QString(c.stored));
        // A second store of the same page writes nothing back over a
        // booking made after the first.
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield29 = '1' WHERE itemfield0 = 'B2'"));
        m.update = 1;
        QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'B2'"), QString("1"));
        rec.ui.clear();
    }
}

// The item page's two ways onto the location page: the "View" button beside
// the item's location, and a row of its location history double-clicked.
// Either shows the location with the items that stand there, under the
// location page's own title, as the Locations menu opens it.
TEST_F(DetailHandlersInProgram, TheItemPagesWaysToItsLocationNameTheLocationPage)
{
    mainwin::main &m = w();
    m.show();
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 IN ('A7', 'B2')"));
    const struct {
        const char *name;
        const char *item;
        std::function<void()> open;
    } cases[] = {
        {"View beside the location", "B2",
         [&] {
             QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5)); // "Details": the location box
             ASSERT_EQ(m.Itemfield(35)->text(), "L1");
             QTest::mouseClick(m.Box2(7), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"a row of the location history", "A7",
         [&] {
             {
                 uicommon::ScopedMenuChooser pick(uicommon::chooseText("Item Location History"));
                 QTest::mousePress(m.Box5(1), Qt::LeftButton, {}, QPoint(5, 5));
             }
             ASSERT_EQ(m.ListBox2()->Cell(0, 2), "L1");
             m.ListBox2()->setListIndex(0);
             Q_EMIT m.ListBox2()->DoubleClick();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        showItem(c.item);
        m.Toplabel()->setText("Item Details");
        ASSERT_NO_FATAL_FAILURE(c.open());
        EXPECT_EQ(m.TabPanel1()->value(), 7);
        EXPECT_EQ(m.Userfield(75)->text(), "L1");
        EXPECT_EQ(m.Toplabel()->text(), "Location Details");
        QStringList listed;
        for (int row = 0; row < m.ListBox3()->ListCount(); ++row)
            listed << m.ListBox3()->Cell(row, 2);
        listed.sort();
        EXPECT_EQ(listed, (QStringList{"A7", "B2"}));
    }
}

// The user and the item typed on the booking page in Book In/Out, each with
// Return, and the due date proposed taken with Return where it is asked.
void bookAtThePage(mainwin::main &m, const char *user, const char *item)
{
    m.TabPanel1()->setValue(1);
    m.Toplabel()->setText("Book In/Out");
    m.userid()->setFocus();
    m.userid()->selectAll();
    QTest::keyClicks(m.userid(), user);
    QTest::keyClick(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), item);
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    if (QApplication::focusWidget() == m.dueback())
        QTest::keyClick(m.dueback(), Qt::Key_Return);
}

// The location page's items as the user sees them days after a loan and its
// return at the booking page: the item still out past its due date is
// painted red, the one brought back (its due box then holding the day of
// its return) is not, nor is the one never lent.
void DetailHandlersInProgram::onlyItemsStillOutShowOverdueAtTheirLocation()
{
    mainwin::main &m = w();
    QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
    testutil::setClock([&now] { return now; });
    const auto restore = qScopeGuard([] { testutil::setClock({}); });
    addItem("C3", "IN", "1", "", "Ladder");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1', itemfield9 = '2026-03-01' "
                                              "WHERE itemfield0 = 'A7'"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 IN ('B2', 'C3')"));
    m.show();
    // B2 lent to U1 and brought back, typed in at the booking page.
    for (const char *step : {"OUT", "IN"}) {
        bookAtThePage(m, "U1", "B2");
        ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'B2'"), step);
    }
    now = now.addDays(4);
    // The item page's "View" beside its location opens the location page.
    showItem("B2");
    m.Toplabel()->setText("Item Details");
    QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5)); // "Details"
    QTest::mouseClick(m.Box2(7), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(m.TabPanel1()->value(), 7);
    kinds::Listbox *list = m.ListBox3();
    ASSERT_TRUE(testutil::waitForPaint(list->viewport()));
    const QImage shown = list->viewport()->grab().toImage();
    // The red letters painted in a row.
    auto redIn = [&](int row) {
        int red = 0;
        const int top = list->rowViewportPosition(row);
        for (int y = std::max(0, top); y < std::min(shown.height(), top + list->rowHeight(row)); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        return red;
    };
    QMap<QString, int> red;
    for (int row = 0; row < list->ListCount(); ++row)
        red[list->Cell(row, 2)] = redIn(row);
    ASSERT_EQ(red.keys(), (QStringList{"A7", "B2", "C3"}));
    EXPECT_GT(red["A7"], 0) << "out, due 1 March";
    EXPECT_EQ(red["B2"], 0) << "brought back on 5 March, due box " << list->Cell(1, 4).toStdString();
    EXPECT_EQ(red["C3"], 0) << "never lent";
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

TEST_F(DetailHandlersInProgram, TheLocationsItemsShowOnlyAnItemStillOutAsOverdue)
{
    onlyItemsStillOutShowOverdueAtTheirLocation();
}

// The holder named over the item page's history belongs to the item shown:
// from A7, lent to Ann, to its location and on to B2, which nobody holds,
// the page (set to open on the location history) names nobody over B2's
// location moves, and Ann again over A7's component list.
TEST_F(DetailHandlersInProgram, TheHolderOverTheHistoryIsTheShownItemsOwn)
{
    mainwin::main &m = w();
    setPref("itemdefault", 4);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 IN ('A7', 'B2')"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield12 = 'U1' WHERE itemfield0 = 'A7'"));
    m.show();
    showItem("A7");
    m.Toplabel()->setText("Item Details");
    auto choose = [&](const char *list) {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(list));
        QTest::mousePress(m.Box5(1), Qt::LeftButton, {}, QPoint(5, 5));
    };
    choose("Item Booking History");
    ASSERT_EQ(m.copycat(5)->text(), "Ms Ann Lee");
    choose("Item Location History");
    // A double-click on a list's row, as the user gives it.
    auto doubleClick = [](kinds::Listbox *list, const QString &id) {
        for (int row = 0; row < list->ListCount(); ++row)
            if (list->Cell(row, 2) == id) {
                list->scrollToItem(list->item(row, 2));
                const QPoint at = list->visualItemRect(list->item(row, 2)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        ADD_FAILURE() << "no row " << id.toStdString();
    };
    doubleClick(m.ListBox2(), "L1");
    ASSERT_EQ(m.TabPanel1()->value(), 7);
    doubleClick(m.ListBox3(), "B2");
    ASSERT_EQ(m.TabPanel1()->value(), 4);
    ASSERT_EQ(m.Itemfield(0)->text(), "B2");
    ASSERT_EQ(m.historytag()->text(), "Location History");
    EXPECT_EQ(m.copycat(5)->text(), "") << "over B2's location moves";
    showItem("A7");
    choose("Item Component List");
    EXPECT_EQ(m.copycat(5)->text(), "Ms Ann Lee") << "over A7's parts";
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// The item's holders ("Details") double-clicked after another list was
// chosen from "History", also with the depreciation shown beside them: the
// row names a user, and the user's page opens, whatever list was chosen
// before.
TEST_F(DetailHandlersInProgram, AHolderDoubleClickedOpensTheUserWhateverListCameBefore)
{
    mainwin::main &m = w();
    m.show();
    for (const bool depreciation : {false, true})
    for (const char *before : {"Item Location History", "Item Component List", "Item Booking History"}) {
        SCOPED_TRACE(std::string(before) + (depreciation ? ", then Depreciation" : ""));
        rec.ui.clear();
        showItem("A7");
        m.Toplabel()->setText("Item Details");
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(before));
            QTest::mousePress(m.Box5(1), Qt::LeftButton, {}, QPoint(5, 5));
        }
        QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5)); // "Details"
        if (depreciation)
            QTest::mouseClick(m.Box5(2), Qt::LeftButton, {}, QPoint(5, 5));
        kinds::Listbox *list = m.ListBox2();
        ASSERT_EQ(list->Cell(0, 2), "U1");
        const QPoint at = list->visualItemRect(list->item(0, 2)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(m.TabPanel1()->value(), 5);
        EXPECT_EQ(m.Userfield(0)->text(), "U1");
        EXPECT_EQ(m.Toplabel()->text(), "User Details");
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }
}

// The item page set to open on the depreciation: the list beside it, in
// view whatever the panel shows, shows the item opened next's own rows of
// the list it showed (its bookings, its holders), not the item's before.
TEST_F(DetailHandlersInProgram, TheListBesideTheDepreciationIsTheNextItemsOwn)
{
    mainwin::main &m = w();
    setPref("itemdefault", 2);
    m.show();
    const struct {
        const char *list;
        int tab; // Box5: 3 "Status", 0 "Details"
        int column;
        const char *a7;
    } cases[] = {
        {"booking history", 3, 6, "T1"},
        {"holders", 0, 2, "U1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        showItem("A7");
        m.Toplabel()->setText("Item Details");
        ASSERT_EQ(m.DetailPanel()->value(), 2) << "the depreciation";
        QTest::mouseClick(m.Box5(c.tab), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(m.ListBox2()->Cell(0, c.column), c.a7);
        showItem("B2");
        ASSERT_EQ(m.Itemfield(0)->text(), "B2");
        EXPECT_EQ(m.DetailPanel()->value(), 2);
        ASSERT_EQ(m.ListBox2()->ListCount(), 1);
        EXPECT_EQ(m.ListBox2()->Cell(0, c.column), " ") << "B2 has none";
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A location picked with the arrow beside the item's location box while the
// page shows the item's location history: the move is on top of the list at
// once, as the booking history shows a booking.
TEST_F(DetailHandlersInProgram, ALocationPickedBesideTheLocationHistoryIsListedAtOnce)
{
    mainwin::main &m = w();
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L2', 'Workshop')"));
    m.show();
    showItem("A7");
    m.Toplabel()->setText("Item Details");
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Item Location History"));
        QTest::mousePress(m.Box5(1), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(m.ListBox2()->Cell(0, 2), "L1");
    auto *arrow = m.findChild<QWidget *>("PopupArrow2");
    ASSERT_NE(arrow, nullptr);
    // The arrow clicked, L2's row chosen in the picker and OK pushed.
    QString picked;
    QTimer pick;
    int ticks = 0;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (++ticks > 500 && p) {
            pick.stop();
            picked = "not listed";
            p->close();
            return;
        }
        if (!p || !p->isVisible())
            return;
        kinds::Listbox *plain = p->ListBox1O();
        mainwin::LB_DataOnDemand *list = p->ListBox1();
        const int listed = p->oldStyle() ? plain->ListCount() : list->ListCountDOD();
        if (listed < 2)
            return;
        pick.stop();
        for (int r = 0; r < listed; ++r)
            if ((p->oldStyle() ? plain->Cell(r, 0) : list->Cell(r, 0)) == "L2") {
                if (p->oldStyle())
                    plain->selectRow(r);
                else
                    list->setSelectedRows(true, {r});
                picked = "L2";
            }
        p->PushButton1()->push();
        if (pickers::ListWindow::current() == p) {
            picked = "refused: " + messages().join(' ');
            p->close();
        }
    });
    pick.start(10);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    pick.stop();
    ASSERT_EQ(picked, "L2");
    ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'A7'"), "L2");
    ASSERT_EQ(m.historytag()->text(), "Location History");
    QStringList shown;
    for (int row = 0; row < m.ListBox2()->ListCount(); ++row)
        shown << m.ListBox2()->Cell(row, 2);
    EXPECT_EQ(shown, (QStringList{"L2", "L1"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// The location picker open over an item's page, and a click on the page
// behind it ("New", "Next" or the toolbar, in reach on the desktop): the
// click went through, the page moved on to another record, and the location
// then picked was written into that record, not into the item the picker
// was opened for. The picker holds the program until it is closed: the
// click goes nowhere, and the pick goes to the item it was asked for.
TEST_F(DetailHandlersInProgram, AClickBehindTheLocationPickerLeavesThePageToThePick)
{
    mainwin::main &m = w();
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L2', 'Workshop')"));
    m.show();
    showItem("A7");
    m.Toplabel()->setText("Item Details");
    ButtonBox *newButton = nullptr;
    for (ButtonBox *b : m.findChildren<ButtonBox *>())
        if (b->isVisible() && (b->text() == "New" || b->Caption() == "New"))
            newButton = b;
    ASSERT_NE(newButton, nullptr);
    auto *arrow = m.findChild<QWidget *>("PopupArrow2");
    ASSERT_NE(arrow, nullptr);
    QString picked, behind;
    QTimer pick;
    int ticks = 0;
    QObject::connect(&pick, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (++ticks > 500 && p) {
            pick.stop();
            picked = "not listed";
            p->close();
            return;
        }
        if (!p || !p->isVisible() || p->ListBox1O()->ListCount() < 2)
            return;
        pick.stop();
        // "New" clicked on the page behind, as the desktop delivers a click.
        QTest::mouseClick(m.windowHandle(), Qt::LeftButton, {}, newButton->mapTo(&m, newButton->rect().center()));
        behind = m.Itemfield(0)->text();
        for (int r = 0; r < p->ListBox1O()->ListCount(); ++r)
            if (p->ListBox1O()->Cell(r, 0) == "L2") {
                p->ListBox1O()->selectRow(r);
                picked = "L2";
            }
        p->PushButton1()->push();
        if (pickers::ListWindow::current() == p) {
            picked = "refused: " + messages().join(' ');
            p->close();
        }
    });
    pick.start(10);
    QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    pick.stop();
    ASSERT_EQ(picked, "L2");
    EXPECT_EQ(behind, "A7") << "the click behind the picker reached the page";
    EXPECT_EQ(m.Itemfield(0)->text(), "A7");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield35 FROM items WHERE itemfield0 = 'A7'"), "L2");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield35 = 'L2'"), "1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// An item named with quotes on its page, at a location and lent to a user:
// the location's items, the user's current items and history and the
// booking page's list describe it as it was typed.
TEST_F(DetailHandlersInProgram, ListsOfItemsDescribeANameWithQuotesAsTyped)
{
    mainwin::main &m = w();
    m.show();
    showItem("B2");
    QTest::mouseClick(m.Itemfield(1), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(m.Itemfield(1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m.Itemfield(1), "Lamp \"big\"");
    ASSERT_NE(updateButton(), nullptr);
    QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1' WHERE itemfield0 = 'B2'"));
    bookAtThePage(m, "U1", "B2");
    ASSERT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM curlist WHERE itemid = 'B2'"), "1");
    auto describes = [](kinds::Listbox *list) {
        for (int row = 0; row < list->ListCount(); ++row)
            if (list->Cell(row, 2) == "B2")
                return list->Cell(row, 3);
        return QString("no row");
    };
    MainMod::getuseritemscurrent("U1", m.ListBox9());
    EXPECT_TRUE(describes(m.ListBox9()).contains(" Lamp \"big\" ")) << describes(m.ListBox9()).toStdString();
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    for (const char *list : {"User Current", "User Booking History"}) {
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(list));
            raise("Box5", 5, "MouseDown");
        }
        EXPECT_TRUE(describes(m.ListBox4()).contains(" Lamp \"big\" ")) << list << ": "
                                                                          << describes(m.ListBox4()).toStdString();
    }
    showItem("B2");
    m.Toplabel()->setText("Item Details");
    QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5)); // "Details"
    QTest::mouseClick(m.Box2(7), Qt::LeftButton, {}, QPoint(5, 5)); // "View"
    ASSERT_EQ(m.TabPanel1()->value(), 7);
    EXPECT_TRUE(describes(m.ListBox3()).contains(" Lamp \"big\" ")) << describes(m.ListBox3()).toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A new item stored from the page stays on it. Another station books it out
// (its one unit taken); the description typed on here afterwards is stored
// when the page is left, and the item's stock stays as the booking left it.
TEST_F(DetailHandlersInProgram, ANewItemLeftAfterABookingElsewhereKeepsItsStock)
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(4);
    m.show();
    const auto button = [&](const QString &caption) {
        ButtonBox *found = nullptr;
        for (ButtonBox *b : m.findChildren<ButtonBox *>())
            if (b->isVisible() && (b->text() == caption || b->Caption() == caption))
                found = b;
        return found;
    };
    ASSERT_NE(button("New"), nullptr);
    QTest::mouseClick(button("New"), Qt::LeftButton, {}, QPoint(5, 5));
    const QString fresh = m.Itemfield(0)->text();
    ASSERT_FALSE(fresh.isEmpty());
    m.Itemfield(1)->setFocus();
    QTest::keyClicks(m.Itemfield(1), "Wheelbarrow");
    ASSERT_NE(button("Update"), nullptr);
    QTest::mouseClick(button("Update"), Qt::LeftButton, {}, QPoint(5, 5));
    const auto stored = [&] {
        return value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield29 FROM items WHERE itemfield0 = ?", {fresh});
    };
    ASSERT_EQ(stored(), QString("Wheelbarrow|1"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "UPDATE items SET itemfield7 = 'OUT', itemfield12 = 'U1', itemfield29 = '0' WHERE itemfield0 = ?",
                     {fresh}));
    m.Itemfield(1)->setFocus();
    QTest::keyClick(m.Itemfield(1), Qt::Key_End);
    QTest::keyClicks(m.Itemfield(1), " (green)");
    m.TabPanel1()->setValue(1);
    EXPECT_EQ(stored(), QString("Wheelbarrow (green)|0"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A picture smaller than the well's 150 x 150, or one with a clear
// background, taken in with "From File" and stored with Update: the item
// opened again shows it on white, as it showed before, and the stored JPEG
// (read by ImageMagick) has white margins, not black ones.
TEST_F(DetailHandlersInProgram, AFittedItemPictureComesBackOnWhite)
{
    mainwin::main &m = w();
    m.show();
    const struct {
        const char *file;
        QStringList args;
    } cases[] = {
        {"small.png", {"-size", "40x30", "xc:red"}},
        {"clear.png", {"-size", "300x200", "xc:none", "-fill", "red", "-draw", "circle 150,100 150,20"}},
    };
    for (const auto &c : cases) {
        showItem("A7");
        QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5));
        chooser.path = picture(c.file, c.args);
        QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_NE(updateButton(), nullptr);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));

        const QByteArray bytes = value(init::dbNames.itemsbase, "SELECT hex(Picture) FROM Pictures WHERE ID = 'A7'").toLatin1();
        QFile out(dir.filePath(QString("stored-%1.jpg").arg(c.file)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromHex(bytes));
        out.close();
        QByteArray corner;
        ASSERT_EQ(testutil::run("convert", {out.fileName(), "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]",
                                            "-crop", "1x1+2+2", "info:"},
                                &corner),
                  0);
        const QStringList rgb = QString::fromLatin1(corner).trimmed().split(',');
        ASSERT_EQ(rgb.size(), 3) << corner.toStdString();
        for (const QString &channel : rgb)
            EXPECT_GT(channel.toInt(), 235) << c.file << " stored corner " << corner.toStdString();

        showItem("B2");
        showItem("A7");
        const QImage shown = datastore::CurrentPicture;
        ASSERT_EQ(shown.size(), QSize(150, 150)) << c.file;
        const QColor edge = shown.pixelColor(2, 2);
        EXPECT_GT(std::min({edge.red(), edge.green(), edge.blue()}), 235) << c.file << " shown corner " << edge.name().toStdString();
        const QColor middle = shown.pixelColor(75, 75);
        EXPECT_GT(middle.red(), 200) << c.file;
        EXPECT_LT(middle.green(), 60) << c.file;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A phone's photo of 8000 x 6000 dots (48 megapixels, more than the
// toolkit's readers allocate by default) taken into the item well with
// "From File" and into the user well with a click, each stored with
// Update: both wells take it, fitted, without a word, as they take a
// smaller one.
TEST_F(DetailHandlersInProgram, APhonesLargePhotoIsTakenIntoTheItemAndUserWells)
{
    mainwin::main &m = w();
    m.show();
    const int limit = QImageReader::allocationLimit();
    const auto storedSize = [this](const QString &base, const QString &id) {
        const QByteArray bytes = value(base, "SELECT hex(Picture) FROM Pictures WHERE ID = ?", {id}).toLatin1();
        QImage stored;
        stored.loadFromData(QByteArray::fromHex(bytes));
        return stored.size();
    };
    const struct {
        const char *file;
        const char *kind;
        QSize stored;
    } cases[] = {
        {"photo.jpg", "items", QSize(150, 150)},
        {"photo.png", "users", QSize(150, 112)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        rec.ui.clear();
        chooser.path = picture(c.file, {"-size", "8000x6000", "gradient:red-blue"});
        const bool item = QLatin1String(c.kind) == QLatin1String("items");
        if (item) {
            showItem("A7");
            QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            m.TabPanel1()->setValue(5);
            datastore::dbitemgoto("U1", "users", 0);
            m.update = 0;
            QTest::mouseClick(m.Canvas11(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(m.update, 1);
        ASSERT_NE(updateButton(), nullptr);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(storedSize(item ? init::dbNames.itemsbase : init::dbNames.userbase, item ? "A7" : "U1"), c.stored);
    }
    // The raised bound was for those reads only.
    EXPECT_EQ(QImageReader::allocationLimit(), limit);
}

// A camera stores a photo held upright as the sensor saw it, on its side,
// with an orientation tag saying how to turn it. Such a photo taken into
// the item well with "From File" or dropped on it, and into the user and
// location wells with a click, is stored upright: taller than wide, its
// red corner (the sensor's top left, the viewer's top right) at the right.
TEST_F(DetailHandlersInProgram, APhotoTakenOnItsSideIsStoredUpright)
{
    mainwin::main &m = w();
    m.show();
    // 300 x 150 as stored, red over the top left quarter, then an Exif
    // block with the orientation 6 (turn a quarter clockwise) put after the
    // JPEG's start marker.
    const QString path = picture("sideways.jpg", {"-size", "300x150", "xc:white", "-fill", "red", "-draw",
                                                  "rectangle 0,0 149,74", "-strip"});
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray jpeg = f.readAll();
        f.close();
        const QByteArray tiff = QByteArray::fromHex("4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
        const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray segment = QByteArray::fromHex("ffe1");
        segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff)).append(app1);
        jpeg.insert(2, segment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(jpeg);
    }
    const auto stored = [this](const QString &base, const QString &id) {
        QImage picture;
        picture.loadFromData(QByteArray::fromHex(
            value(base, "SELECT hex(Picture) FROM Pictures WHERE ID = ?", {id}).toLatin1()));
        return picture;
    };
    const auto isRed = [](const QColor &c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const auto isWhite = [](const QColor &c) { return std::min({c.red(), c.green(), c.blue()}) > 220; };
    const struct {
        const char *how;
        const char *kind;
    } cases[] = {{"From File", "items"}, {"dropped", "items"}, {"clicked", "users"}, {"clicked", "locations"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.how) + " into " + c.kind);
        rec.ui.clear();
        chooser.path = path;
        const QString kind = QLatin1String(c.kind);
        if (kind == "items") {
            showItem("A7");
            QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5));
            if (QLatin1String(c.how) == QLatin1String("dropped"))
                dropFile(path);
            else
                QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            const bool user = kind == "users";
            datastore::dbitemgoto(user ? "U1" : "L1", kind, 0);
            m.TabPanel1()->setValue(user ? 5 : 7);
            m.update = 0;
            QTest::mouseClick(user ? m.Canvas11() : m.Canvas12(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        ASSERT_EQ(m.update, 1);
        ASSERT_NE(updateButton(), nullptr);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        const QImage picture = kind == "items"     ? stored(init::dbNames.itemsbase, "A7")
                               : kind == "users" ? stored(init::dbNames.userbase, "U1")
                                                 : stored(init::dbNames.locbase, "L1");
        if (kind == "items") {
            // 75 x 150 upright in the middle of the well's 150 x 150.
            ASSERT_EQ(picture.size(), QSize(150, 150));
            EXPECT_TRUE(isWhite(picture.pixelColor(20, 75))) << "left margin";
            EXPECT_TRUE(isWhite(picture.pixelColor(130, 75))) << "right margin";
            EXPECT_TRUE(isRed(picture.pixelColor(95, 30))) << "the red corner at the top right";
            EXPECT_TRUE(isWhite(picture.pixelColor(55, 30))) << "white at the top left";
        } else {
            ASSERT_EQ(picture.size(), QSize(150, 300));
            EXPECT_TRUE(isRed(picture.pixelColor(110, 60))) << "the red corner at the top right";
            EXPECT_TRUE(isWhite(picture.pixelColor(30, 60))) << "white at the top left";
            EXPECT_TRUE(isWhite(picture.pixelColor(110, 240))) << "white below";
        }
    }
}

// A JPEG cut off half-way (a download stopped, a copy from a card taken out
// too soon) decodes as far as its bytes go: chosen with "From File",
// dropped on the item well, or clicked into the user and location wells,
// it was taken without a word, its lower part grey, and Update stored it
// over the record's good picture. It is refused as a picture that cannot be
// taken; the record keeps the picture it had.
TEST_F(DetailHandlersInProgram, AJpegCutOffHalfWayIsRefusedAndTheRecordKeepsItsPicture)
{
    mainwin::main &m = w();
    m.show();
    const QString good = twoColours("good.png", 120, 80);
    const QString cut = picture("cut.jpg", {"-size", "400x300", "gradient:red-blue"});
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 2000);
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    const struct {
        const char *how;
        const char *kind;
        const char *id;
    } cases[] = {{"From File", "items", "A7"}, {"dropped", "items", "A7"}, {"clicked", "users", "U1"},
                 {"clicked", "locations", "L1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.how) + " into " + c.kind);
        const QString kind = QLatin1String(c.kind);
        const QString base = kind == "items"   ? init::dbNames.itemsbase
                             : kind == "users" ? init::dbNames.userbase
                                               : init::dbNames.locbase;
        const auto choose = [&](const QString &path) {
            chooser.path = path;
            if (kind == "items") {
                showItem(c.id);
                QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5));
                if (QLatin1String(c.how) == QLatin1String("dropped"))
                    dropFile(path);
                else
                    QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
            } else {
                datastore::dbitemgoto(c.id, kind, 0);
                m.TabPanel1()->setValue(kind == "users" ? 5 : 7);
                m.update = 0;
                QTest::mouseClick(kind == "users" ? m.Canvas11() : m.Canvas12(), Qt::LeftButton, {}, QPoint(5, 5));
            }
        };
        const auto storedHex = [&] {
            return value(base, "SELECT hex(Picture) FROM Pictures WHERE ID = ?", {QString::fromLatin1(c.id)});
        };
        rec.ui.clear();
        choose(good);
        ASSERT_EQ(m.update, 1);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        const QString before = storedHex();
        ASSERT_FALSE(before.isEmpty());

        rec.ui.clear();
        choose(cut);
        EXPECT_EQ(messages(), QStringList{"This format is not supported"});
        EXPECT_EQ(m.update, 0);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(storedHex() == before) << "the stored picture was replaced";
    }
}

// A picture dragged out of another program's window (a browser, a picture
// editor) comes as picture data, with no file behind it; dropped on the
// item well it becomes the item's picture, fitted, and is stored with
// Update. Picture data and a file in one drop: the picture data is taken.
// Plain words dropped change nothing.
TEST_F(DetailHandlersInProgram, APictureDraggedFromAnotherProgramIsTakenByTheItemWell)
{
    mainwin::main &m = w();
    m.show();
    Canvas *well = m.Canvas8();
    ASSERT_NE(well, nullptr);
    // The drag entering the well, then the drop: whether each was accepted.
    const auto drag = [well](QMimeData &data) {
        const QPoint at(well->width() / 2, well->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &enter);
        if (!enter.isAccepted())
            return std::pair{false, false};
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(well, &drop);
        return std::pair{true, drop.isAccepted()};
    };
    QImage blue(300, 200, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const struct {
        const char *what;
        bool withFile;
    } cases[] = {{"picture data", false}, {"picture data and a file", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        showItem("A7");
        datastore::CurrentPicture = QImage();
        QMimeData data;
        data.setImageData(blue);
        if (c.withFile)
            data.setUrls({QUrl::fromLocalFile(twoColours("red.png", 50, 50))});
        EXPECT_EQ(drag(data), std::pair(true, true));
        ASSERT_EQ(datastore::CurrentPicture.size(), QSize(150, 150));
        EXPECT_EQ(datastore::CurrentPicture.pixelColor(75, 75), QColor(Qt::blue));
        EXPECT_EQ(m.update, 1);
        ASSERT_NE(updateButton(), nullptr);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        QImage stored;
        stored.loadFromData(QByteArray::fromHex(
            value(init::dbNames.itemsbase, "SELECT hex(Picture) FROM Pictures WHERE ID = 'A7'").toLatin1()));
        ASSERT_EQ(stored.size(), QSize(150, 150));
        const QColor middle = stored.pixelColor(75, 75);
        EXPECT_TRUE(middle.blue() > 200 && middle.red() < 60) << middle.name().toStdString();
    }
    // Plain words: nothing to take.
    showItem("A7");
    const qint64 kept = datastore::CurrentPicture.cacheKey();
    QMimeData words;
    words.setText("a kettle");
    drag(words);
    EXPECT_EQ(datastore::CurrentPicture.cacheKey(), kept);
    EXPECT_EQ(m.update, 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A large photo made small for the wells is averaged, not sampled: fine
// detail (here a one-dot black and white chequer, 4000 x 3000) comes out
// as the grey it averages to, not as a pattern of black, white and greys
// made by the dots the sampling happened to hit. Into the item well with
// "From File" and into the user well with a click.
TEST_F(DetailHandlersInProgram, ALargePictureIsAveragedDownNotSampled)
{
    mainwin::main &m = w();
    m.show();
    const QString path = picture("chequer.png", {"-size", "4000x3000", "pattern:gray50"});
    for (const bool item : {true, false}) {
        SCOPED_TRACE(item ? "item well" : "user well");
        chooser.path = path;
        QImage taken;
        QRect inside;
        if (item) {
            showItem("A7");
            QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
            taken = datastore::CurrentPicture;
            inside = QRect(2, 21, 146, 108); // 150 x 112 from row 19
        } else {
            m.TabPanel1()->setValue(5);
            datastore::dbitemgoto("U1", "users", 0);
            QTest::mouseClick(m.Canvas11(), Qt::LeftButton, {}, QPoint(5, 5));
            taken = datastore::currentpicture2;
            inside = QRect(2, 2, 146, 108); // 150 x 112
        }
        ASSERT_FALSE(taken.isNull());
        int darkest = 255, lightest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int grey = qGray(taken.pixel(x, y));
                darkest = std::min(darkest, grey);
                lightest = std::max(lightest, grey);
            }
        EXPECT_GE(darkest, 100);
        EXPECT_LE(lightest, 156);
    }
}

// A picture fitted into the item well reaches the well's edges along its
// longer side, whatever its width (281 and 1109 dots wide came out a dot
// short, with a white line down the right edge), and one far thinner than
// it is wide keeps a line of itself rather than vanishing into a blank
// square. Taken with "From File", stored with Update, read back from the
// database.
TEST_F(DetailHandlersInProgram, AFittedItemPictureReachesTheWellsEdges)
{
    mainwin::main &m = w();
    m.show();
    const struct {
        int width, height;
        QPoint red; // a dot of the picture in the stored 150 x 150
    } cases[] = {{281, 100, {149, 75}}, {1109, 400, {149, 75}}, {100, 281, {50, 149}}, {3000, 8, {75, 74}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        showItem("A7");
        chooser.path = twoColours(QStringLiteral("fit%1x%2.png").arg(c.width).arg(c.height), c.width, c.height);
        QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(10, 10));
        const QByteArray bytes = QByteArray::fromHex(
            value(init::dbNames.itemsbase, "SELECT hex(Picture) FROM Pictures WHERE ID = 'A7'").toLatin1());
        const QImage stored = QImage::fromData(bytes);
        ASSERT_EQ(stored.size(), QSize(150, 150));
        const QColor dot = stored.pixelColor(c.red);
        // Red, as far as a JPEG keeps a one-dot line red; the white of the
        // margin, or red blurred into it, is not.
        EXPECT_GT(dot.red() - dot.green(), 80) << dot.name().toStdString();
    }
}

// A scanner's TIFF and a web page's WebP picture are pictures like a PNG or
// a JPEG: taken with "From File" into the item well, stored with Update
// (both were refused as "This format is not supported").
TEST_F(DetailHandlersInProgram, TiffAndWebPPicturesAreTakenIntoTheItemWell)
{
    mainwin::main &m = w();
    m.show();
    for (const char *suffix : {"jpg", "tif", "webp"}) {
        SCOPED_TRACE(suffix);
        showItem("A7");
        rec.ui.clear();
        chooser.path = twoColours(QStringLiteral("scan.%1").arg(QLatin1String(suffix)), 300, 200);
        QTest::mouseClick(m.ItemImageFileBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" ").toStdString();
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(10, 10));
        const QImage stored = QImage::fromData(QByteArray::fromHex(
            value(init::dbNames.itemsbase, "SELECT hex(Picture) FROM Pictures WHERE ID = 'A7'").toLatin1()));
        ASSERT_EQ(stored.size(), QSize(150, 150));
        EXPECT_GT(qRed(stored.pixel(75, 75)), 200);
        EXPECT_LT(qGreen(stored.pixel(75, 75)), 60);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM Pictures"));
    }
}

// Names are stored with each double quote doubled, as the record pages
// store every field. An item named with quotes on its page and made a
// component of another on the booking page's kit screen, and rows of
// bookings, moves and reservations by names with quotes (as their writers
// store them): the item page's lists show each name as it was typed.
TEST_F(DetailHandlersInProgram, TheItemPagesListsShowNamesWithQuotesAsTyped)
{
    mainwin::main &m = w();
    m.show();
    showItem("B2");
    QTest::mouseClick(m.Itemfield(1), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(m.Itemfield(1), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m.Itemfield(1), "Lamp \"big\"");
    ASSERT_NE(updateButton(), nullptr);
    QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'"), "Lamp \"\"big\"\"");

    // Book In/Out > "Add An Item as a component of another": the kit A7,
    // the part B2, each typed and entered.
    // The records were written by the fixture: counted as start-up counts them.
    init::numitems = datastore::dbcount("items");
    init::numusers = datastore::dbcount("users");
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Add An Item as a component of another"));
        QTest::mousePress(m.Box2(0), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(m.Box2(0), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_EQ(m.Toplabel()->text(), "Set Item Component");
    QTest::keyClicks(m.userid(), "A7");
    QTest::keyClick(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "B2");
    QTest::keyClick(m.itemid(), Qt::Key_Return);
    ASSERT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM complist WHERE masteritemid = 'A7' AND itemid = 'B2'"), "1");

    const QString seconds = QString::number(QDateTime(QDate(2026, 3, 3), QTime(9, 0)).toSecsSinceEpoch());
    ASSERT_TRUE(exec(init::dbNames.logbase,
                     "INSERT INTO log (date, time, seconds, itemid, userid, username, status, units, dispnum) "
                     "VALUES ('2026-03-03', '09:00', ?, 'A7', 'U1', 'Ann \"\"Nan\"\"', 'IN', 1, 'T2')",
                     {seconds}));
    ASSERT_TRUE(exec(init::dbNames.logbase,
                     "INSERT INTO loclist (date, time, seconds, itemid, locid, username) "
                     "VALUES ('2026-03-03', '09:00', ?, 'A7', 'L2', 'Store \"\"East\"\"')",
                     {seconds}));
    ASSERT_TRUE(exec(init::dbNames.logbase,
                     "INSERT INTO reservelist (date, time, seconds, itemid, userid, username, status, dispnum, units, "
                     "usernamef) VALUES ('2026-03-03', '09:00', ?, 'A7', 'U1', 'Ann \"\"Nan\"\"', 'Res', '0', 1, 'Lee')",
                     {seconds}));

    const struct {
        const char *list;
        int column;
        const char *shown;
    } lists[] = {
        {"Item Component List", 3, "Lamp \"big\","},
        {"Item Booking History", 3, "Ann \"Nan\""},
        {"Item Location History", 3, "Store \"East\""},
        {"Item Reservation List", 3, "Ann \"Nan\""},
    };
    // The holder of A7, U1, renamed with quotes on the user's own page would be stored so.
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield2 = 'Ann \"\"Nan\"\"' WHERE userfield0 = 'U1'"));
    showItem("A7");
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(l.list));
            raise("Box5", 1, "MouseDown", m.Box5(1));
        }
        QStringList cells;
        for (int r = 0; r < m.ListBox2()->rowCount(); ++r)
            cells << m.ListBox2()->Cell(r, l.column);
        EXPECT_TRUE(cells.contains(l.shown)) << cells.join(" | ").toStdString();
    }
    // The holder's name over the booking history.
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Item Booking History"));
        raise("Box5", 1, "MouseDown", m.Box5(1));
    }
    EXPECT_EQ(m.superuser()->text(), "Ms Ann \"Nan\" Lee");
}

// A kit of more parts than the item page lists, with as many reservations
// and bookings: each list chosen from "History" stops at 200 rows and its
// last row says which rows it kept. The histories come newest first and
// keep the latest; the parts and the reservations come in the order they
// were added and keep the first, and the note must not call them latest.
void DetailHandlersInProgram::listsCutShortSayWhichRowsTheyKept()
{
    mainwin::main &m = w();
    m.show();
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int n = 1; n <= 203; ++n) {
        const QDateTime at = start.addSecs(qint64(n) * 3600);
        const QString seconds = QString::number(at.toSecsSinceEpoch());
        const QString tag = QString::asprintf("%03d", n);
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO complist (date, time, seconds, masteritemid, itemid, username, itename) "
                         "VALUES ('2026-01-01', '08:00', ?, 'A7', ?, '', ?)",
                         {seconds, "P" + tag, "Part " + tag + ","}));
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO reservelist (date, time, seconds, itemid, userid, username, status, dispnum, "
                         "units, usernamef) VALUES ('2026-01-01', '08:00', ?, 'A7', ?, 'Ann', 'Res', '0', 1, 'Lee')",
                         {seconds, "R" + tag}));
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO log (date, time, seconds, itemid, userid, username, status, units, dispnum) "
                         "VALUES ('2026-01-01', '08:00', ?, 'A7', ?, 'Ann', 'IN', 1, ?)",
                         {seconds, "U1", "T" + tag}));
    }
    const struct {
        const char *list;
        int column;
        const char *top, *bottom, *note;
    } lists[] = {
        {"Item Component List", 2, "P001", "P200", "Only the first 200 of 203 rows are listed"},
        {"Item Reservation List", 2, "R001", "R200", "Only the first 200 of 203 rows are listed"},
        // The booking the fixture wrote, in March, is the newest of 204.
        {"Item Booking History", 6, "T1", "T005", "Only the latest 200 of 204 rows are listed"},
    };
    showItem("A7");
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list);
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(l.list));
            raise("Box5", 1, "MouseDown", m.Box5(1));
        }
        kinds::Listbox *list = m.ListBox2();
        ASSERT_EQ(list->ListCount(), 201);
        EXPECT_EQ(list->Cell(0, l.column), QString(l.top));
        EXPECT_EQ(list->Cell(199, l.column), QString(l.bottom));
        EXPECT_EQ(list->Cell(200, 3), QString(l.note));
    }
    // The booking history sorted by its headings, as a user sorts it: the
    // note stays under the rows, whichever way they turn.
    kinds::Listbox *list = m.ListBox2();
    QHeaderView *header = list->horizontalHeader();
    for (const int column : {3, 3, 6, 6}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
        ASSERT_TRUE(header->isSortIndicatorShown());
        ASSERT_EQ(list->ListCount(), 201);
        EXPECT_EQ(list->Cell(200, 3), "Only the latest 200 of 204 rows are listed") << "sorted by " << column;
        EXPECT_EQ(list->Cell(199, 3), "Ann") << "sorted by " << column;
    }
}

TEST_F(DetailHandlersInProgram, AListCutShortSaysWhichRowsItKept) { listsCutShortSayWhichRowsTheyKept(); }

// The item page's booking history sorted by clicks on its headings, as a
// user checks who had an item: each click on "Name" turns the order, the
// heading's arrow says the order the rows are in, and a list filled anew
// (the location history, the first heading's re-run) shows no arrow over
// rows that are in their own order again.
TEST_F(DetailHandlersInProgram, TheHistoryHeadingsTurnTheOrderAndTheArrowFollowsTheRows)
{
    mainwin::main &m = w();
    int second = 0;
    for (const char *name : {"Cid", "Bea"}) {
        ++second;
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO log (date, time, seconds, itemid, userid, username, status, units, dispnum) "
                         "VALUES ('2026-03-05', '10:00', ?, 'A7', 'U1', ?, 'IN', 1, ?)",
                         {QString::number(QDateTime(QDate(2026, 3, 5), QTime(10, 0, second)).toSecsSinceEpoch()),
                          QString::fromLatin1(name), QStringLiteral("T%1").arg(second + 1)}));
    }
    m.show();
    showItem("A7");
    QTest::mouseClick(m.Box5(3), Qt::LeftButton, {}, QPoint(5, 5)); // "Status"
    kinds::Listbox *list = m.ListBox2();
    ASSERT_EQ(m.historytag()->text(), "Booking History");
    QHeaderView *header = list->horizontalHeader();
    auto names = [list] {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, 3);
        return out;
    };
    auto clickHeading = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    // The arrow shown: the column and the order, or -1 with none.
    auto arrow = [header] {
        return header->isSortIndicatorShown() ? std::make_pair(header->sortIndicatorSection(),
                                                               int(header->sortIndicatorOrder()))
                                              : std::make_pair(-1, -1);
    };
    ASSERT_EQ(names(), (QStringList{"Bea", "Cid", "Ann"})) << "newest first";
    EXPECT_EQ(arrow().first, -1);

    const struct {
        const char *what;
        int column;
        QStringList rows;
        std::pair<int, int> shown;
    } clicks[] = {
        {"Name", 3, {"Ann", "Bea", "Cid"}, {3, int(Qt::AscendingOrder)}},
        {"Name again", 3, {"Cid", "Bea", "Ann"}, {3, int(Qt::DescendingOrder)}},
        {"Name a third time", 3, {"Ann", "Bea", "Cid"}, {3, int(Qt::AscendingOrder)}},
        {"Ref", 6, {"Ann", "Cid", "Bea"}, {6, int(Qt::AscendingOrder)}},
        {"Date: the history again", 0, {"Bea", "Cid", "Ann"}, {-1, -1}},
        {"Name after the re-run", 3, {"Ann", "Bea", "Cid"}, {3, int(Qt::AscendingOrder)}},
    };
    for (const auto &c : clicks) {
        clickHeading(c.column);
        EXPECT_EQ(names(), c.rows) << c.what;
        EXPECT_EQ(arrow(), c.shown) << c.what;
    }
    // Another list in its place: no arrow over its rows.
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Item Location History"));
        raise("Box5", 1, "MouseDown", m.Box5(1));
    }
    ASSERT_EQ(list->Cell(0, 2), "L1");
    EXPECT_EQ(arrow().first, -1);
}

// The booking history between two dates typed on the item page: a booking
// at the last second of a month or of the range's last day is in, one at
// the first second after it is not, whichever form the dates are typed in,
// and a range typed latest date first lists the same days.
TEST_F(DetailHandlersInProgram, TheHistoryRangeHoldsItsWholeDaysTypedEitherWayRound)
{
    mainwin::main &m = w();
    const struct {
        const char *ref;
        QDateTime at;
    } bookings[] = {
        {"R1", {QDate(2026, 1, 31), QTime(23, 59, 59)}},
        {"R2", {QDate(2026, 2, 1), QTime(0, 0, 0)}},
        {"R3", {QDate(2026, 2, 28), QTime(23, 59, 0)}},
        {"R4", {QDate(2026, 3, 1), QTime(0, 0, 0)}},
    };
    for (const auto &b : bookings) {
        const QTime t = b.at.time();
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO log (date, time, seconds, itemid, userid, username, status, units, dispnum) "
                         "VALUES (?, ?, ?, 'B2', 'U1', 'Ann', 'OUT', 1, ?)",
                         {b.at.date().toString("yyyy-MM-dd"), t.toString("HH:mm"),
                          QString::number(databaseutils::totalseconds(b.at.date(), t.hour(), t.minute(), t.second())),
                          QString::fromLatin1(b.ref)}));
    }
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    m.show();
    showItem("B2");
    QTest::mouseClick(m.Box5(3), Qt::LeftButton, {}, QPoint(5, 5)); // "Status"
    ASSERT_EQ(m.historytag()->text(), "Booking History");
    auto typeInto = [](QLineEdit *box, const QString &text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    };
    const struct {
        const char *start, *end;
        QStringList refs;
    } ranges[] = {
        {"01/02/2026", "28/02/2026", {"R3", "R2"}},
        {"28/02/2026", "01/02/2026", {"R3", "R2"}},
        {"31/01/2026", "31/01/2026", {"R1"}},
        {"2026-02-28", "1 Mar 2026", {"R4", "R3"}},
        {"1/3/26", "31.1.2026", {"R4", "R3", "R2", "R1"}},
    };
    for (const auto &r : ranges) {
        SCOPED_TRACE(std::string(r.start) + " - " + r.end);
        typeInto(m.datesearchstart(), r.start);
        typeInto(m.datesearchend(), r.end);
        QTest::keyClick(m.datesearchend(), Qt::Key_Return);
        QStringList refs;
        for (int row = 0; row < m.ListBox2()->ListCount(); ++row)
            if (!m.ListBox2()->Cell(row, 6).trimmed().isEmpty())
                refs << m.ListBox2()->Cell(row, 6);
        EXPECT_EQ(refs, r.refs);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// The same pages over the live MariaDB server.
class DetailHandlersOnServer : public DetailHandlersInProgram {
protected:
    void SetUp() override { start(1); }
};

// A new item whose id is typed with blanks round it: the blanks are no part
// of the id (the booking page and the scanner look an id up without them),
// so it is stored without them, and an id that is another item's once they
// are dropped is refused as that item's duplicate, not stored beside it.
void DetailHandlersInProgram::aNewIdTypedWithBlanksIsStoredWithoutThem()
{
    mainwin::main &m = w();
    m.TabPanel1()->setValue(4);
    m.show();
    const auto button = [&](const QString &caption) {
        ButtonBox *found = nullptr;
        for (ButtonBox *b : m.findChildren<ButtonBox *>())
            if (b->isVisible() && (b->text() == caption || b->Caption() == caption))
                found = b;
        return found;
    };
    const struct {
        const char *typed, *name;
        QString stored;  // the ids the items table holds for the name
        bool refused;
    } cases[] = {
        {"  Z9 ", "Rake", "Z9", false},
        {" B2", "Second lamp", "", true},
        {"B2  ", "Third lamp", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        rec.ui.clear();
        m.TabPanel1()->setValue(4);
        ASSERT_NE(button("New"), nullptr);
        QTest::mouseClick(button("New"), Qt::LeftButton, {}, QPoint(5, 5));
        m.Itemfield(0)->setFocus();
        m.Itemfield(0)->selectAll();
        QTest::keyClicks(m.Itemfield(0), QString::fromLatin1(c.typed));
        m.Itemfield(1)->setFocus();
        QTest::keyClicks(m.Itemfield(1), QString::fromLatin1(c.name));
        QTest::mouseClick(button("Update"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield1 = ?", {c.name}).join("|"),
                  c.stored);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items WHERE TRIM(itemfield0) = 'B2'"), "1");
        EXPECT_EQ(rec.ui.messages().contains(
                      "Duplicated number for item. Could not update record.  Please check serial number settings."),
                  c.refused)
            << rec.ui.messages().join("|").toStdString();
        m.TabPanel1()->setValue(1);
    }
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'"), "Lamp");
}

// Value lists whose file names are written in other letter case (as a
// personality made on a Mac may hold them): each page's arrow shows and
// offers its list, the value picked lands in the arrow's field, and the
// item list's editor edits that file, not a new empty one beside it.
TEST_F(DetailHandlersInProgram, ValueListsAreFoundWhateverTheCaseOfTheirNames)
{
    mainwin::main &m = w();
    m.show();
    const QString folder = personality::GetDataListFolder(QString());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir dir(folder);
    const QString accented = QString::fromUtf8("\xc3\x89tage 3, nord");
    for (const auto &[name, text] : {std::pair<QString, QString>{"Datalist4", "Oak\nPine\n"},
                                     {"USERLIST9", "Ground\n" + accented + "\n"},
                                     {"LocList3", "Bay\n"}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    const struct {
        const char *record, *table;
        int page;
        kinds::PopupArrow *arrow;
        QString pick;
        QLineEdit *field;
    } cases[] = {
        {"A7", "items", 4, m.PopupArrow1(3), "Pine", m.Itemfield(4)},
        {"U1", "users", 5, m.usrPopupData(8), accented, m.Userfield(12)},
        {"L1", "locations", 7, m.locPopupData(2), "Bay", m.Userfield(78)},
    };
    init::numlocations = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        m.TabPanel1()->setValue(1);
        datastore::dbitemgoto(c.record, c.table, 0);
        m.TabPanel1()->setValue(c.page);
        ASSERT_EQ(m.TabPanel1()->value(), c.page);
        ASSERT_TRUE(c.arrow->isVisible());
        QStringList offered;
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(c.pick, &offered));
            QTest::mouseClick(c.arrow, Qt::LeftButton, {}, QPoint(4, 4));
        }
        EXPECT_TRUE(offered.contains(c.pick)) << offered.join("|").toStdString();
        EXPECT_EQ(c.field->text(), c.pick);
    }

    // Escape in box 4 opens list 4's editor on the list; a value added is
    // saved into that file, and its arrow offers it.
    m.TabPanel1()->setValue(1);
    datastore::dbitemgoto("A7", "items", 0);
    m.TabPanel1()->setValue(4);
    m.Itemfield(4)->setFocus();
    QTest::keyClick(m.Itemfield(4), Qt::Key_Escape);
    ChoiceWindow *editor = ChoiceWindow::instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->EditField1()->toPlainText(), "Oak\nPine\n");
    editor->EditField1()->setFocus();
    editor->EditField1()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->EditField1(), "Ash");
    QTest::mouseClick(editor->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
    QFile saved(dir.filePath("Datalist4"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "Oak\nPine\nAsh");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("datalist4")));
    QStringList offered;
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Ash", &offered));
        QTest::mouseClick(m.PopupArrow1(3), Qt::LeftButton, {}, QPoint(4, 4));
    }
    EXPECT_EQ(offered, (QStringList{"Oak", "Pine", "Ash"}));
    EXPECT_EQ(m.Itemfield(4)->text(), "Ash");
}

// Value lists another machine or an older program wrote, their accents as
// single bytes in Mac Roman or in Windows-1252, offer their words on the
// field's arrow as written; a UTF-8 list stays as it is.
TEST_F(DetailHandlersInProgram, ValueListsWrittenInAnOlderEncodingOfferTheirWords)
{
    mainwin::main &m = w();
    m.show();
    const QDir dir(personality::GetDataListFolder(QString()));
    ASSERT_TRUE(dir.mkpath("."));
    const struct {
        QByteArray bytes;
        QStringList want;
    } cases[] = {
        {"Caf\x8E\rM\x9Fller\r\x80pfel\rStra\xA7" "e\r", {"Café", "Müller", "Äpfel", "Straße"}},
        {"Caf\xE9\r\r\nM\xFCller\r\n\xC4pfel\r\nStra\xDF" "e\r\n", {"Café", "Müller", "Äpfel", "Straße"}},
        {"Caf\xC3\xA9\nM\xC3\xBCller\n", {"Café", "Müller"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.want.join("|").toStdString());
        QFile f(dir.filePath("datalist4"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        m.TabPanel1()->setValue(1);
        datastore::dbitemgoto("A7", "items", 0);
        m.TabPanel1()->setValue(4);
        ASSERT_TRUE(m.PopupArrow1(3)->isVisible());
        QStringList offered;
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(c.want.at(1), &offered));
            QTest::mouseClick(m.PopupArrow1(3), Qt::LeftButton, {}, QPoint(4, 4));
        }
        EXPECT_EQ(offered, c.want);
        EXPECT_EQ(m.Itemfield(4)->text(), c.want.at(1));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
    }
}

// New items under a counter at the end of what its digits, or a double,
// hold: each item stored under the offered id, the next New offers the
// number after it, never the same one again or one further on.
TEST_F(DetailHandlersInProgram, NewOffersTheNumberAfterALongCounter)
{
    mainwin::main &m = w();
    m.show();
    const auto button = [&](const QString &caption) {
        ButtonBox *found = nullptr;
        for (ButtonBox *b : m.findChildren<ButtonBox *>())
            if (b->isVisible() && (b->text() == caption || b->Caption() == caption))
                found = b;
        return found;
    };
    const struct {
        const char *digits, *counter, *next;
    } cases[] = {
        {"16", "9007199254740993", "9007199254740994"},
        {"20", "99999999999999999998", "99999999999999999999"},
        {"21", "099999999999999999999", "100000000000000000000"},
        {"3", "999", "000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.counter);
        rec.ui.clear();
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = '*****'"));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield3, "
                                                  "itemfield4, itemfield36) VALUES ('*****', ?, ?, '', '', '')",
                         {c.digits, c.counter}));
        m.TabPanel1()->setValue(4);
        QTest::mouseClick(button("New"), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(m.Itemfield(0)->text(), QString::fromLatin1(c.counter));
        m.Itemfield(1)->setFocus();
        QTest::keyClicks(m.Itemfield(1), "Drill");
        QTest::mouseClick(button("Update"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = ?", {c.counter}), "Drill");
        QTest::mouseClick(button("New"), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(m.Itemfield(0)->text(), QString::fromLatin1(c.next));
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = '*****'"), c.next);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
        m.Itemfield(1)->setFocus();
        QTest::keyClicks(m.Itemfield(1), "Saw");
        m.TabPanel1()->setValue(1);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = ?", {c.next}), "Saw");
    }
}

TEST_F(DetailHandlersInProgram, ANewIdTypedWithBlanksIsStoredWithoutThem) { aNewIdTypedWithBlanksIsStoredWithoutThem(); }
TEST_F(DetailHandlersOnServer, ANewIdTypedWithBlanksIsStoredWithoutThem) { aNewIdTypedWithBlanksIsStoredWithoutThem(); }

TEST_F(DetailHandlersOnServer, TheLocationsItemsShowOnlyAnItemStillOutAsOverdue)
{
    onlyItemsStillOutShowOverdueAtTheirLocation();
}

TEST_F(DetailHandlersOnServer, AListCutShortSaysWhichRowsItKept) { listsCutShortSayWhichRowsTheyKept(); }

// An item and a user whose ids are longer than the history's columns once
// were (30 characters): the booking keeps each id whole, and the item page's
// booking history and holders and the user page's booking history and
// current items list the booking.
TEST_F(DetailHandlersOnServer, ListsOfRecordsWithIdsLongerThanTheHistorysColumnsShowTheirBookings)
{
    mainwin::main &m = w();
    const QString item = QStringLiteral("ITEM-0123456789-0123456789-0123456789");
    const QString user = QStringLiteral("USER-0123456789-0123456789-0123456789");
    ASSERT_GT(item.size(), 30);
    addItem(item, "IN", "1", "", "Long drill");
    addUser(user, "Nadia", "Perez");
    req.userid = user;
    req.itemid = item;
    req.username = "Nadia";
    req.dueback = "2026-03-17";
    ASSERT_TRUE(bookout());
    ASSERT_EQ(value(init::dbNames.logbase, "SELECT itemid FROM log WHERE itemid LIKE 'ITEM-%'"), item);
    m.show();
    showItem(item);
    ASSERT_EQ(m.Itemfield(0)->text(), item);
    QTest::mouseClick(m.Box5(3), Qt::LeftButton, {}, QPoint(5, 5)); // "Status"
    ASSERT_EQ(m.historytag()->text(), "Booking History");
    EXPECT_EQ(m.ListBox2()->Cell(0, 4), "OUT") << "booking history";
    QTest::mouseClick(m.Box5(0), Qt::LeftButton, {}, QPoint(5, 5)); // "Details"
    EXPECT_EQ(m.ListBox2()->Cell(0, 4), "1") << "holders";

    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto(user, "users", 0);
    ASSERT_EQ(m.Userfield(0)->text(), user);
    for (const char *list : {"User Booking History", "User Current"}) {
        {
            uicommon::ScopedMenuChooser pick(uicommon::chooseText(list));
            raise("Box5", 5, "MouseDown");
        }
        EXPECT_EQ(m.ListBox4()->Cell(0, 2), item) << list;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Another program reads the items file (a second station on a shared
// folder, a backup copying it) and holds its read lock while Update is
// clicked here: SQLite takes the change but refuses its commit. The user is
// told, the stored row stays as it was, and the edit, still on the page, is
// stored by the next Update once the reader has let go.
TEST_F(DetailHandlersInProgram, AnUpdateWhoseCommitIsRefusedIsSaidAndStoredByTheNextUpdate)
{
    mainwin::main &m = w();
    m.show();
    showItem("B2");
    ButtonBox *update = updateButton();
    ASSERT_NE(update, nullptr);
    const auto description = [&] {
        return value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'");
    };
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(databaseutils::localdbpath(init::dbNames.itemsbase));
        ASSERT_TRUE(reader.open());
        QSqlQuery read(reader);
        ASSERT_TRUE(read.exec(QStringLiteral("BEGIN")));
        ASSERT_TRUE(read.exec(QStringLiteral("SELECT count(*) FROM items")) && read.next());
        m.Itemfield(1)->setFocus();
        QTest::keyClick(m.Itemfield(1), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.Itemfield(1), "Desk lamp");
        QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(5, 5));
        // Said once, with the row's refusal: the picture, which the edit
        // left as shown, is not written again.
        ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
        EXPECT_EQ(messages().first(), "The item \"B2\" could not be stored; your changes are still on the page.\n\n" +
                                          databaseutils::heldRowsText());
        read.finish();
        ASSERT_TRUE(read.exec(QStringLiteral("ROLLBACK")));
        read = QSqlQuery();
        reader.close();
        reader = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    EXPECT_EQ(description(), QString("Lamp"));
    // The box was left as Update was pressed: its automatic capitals.
    EXPECT_EQ(m.Itemfield(1)->text(), "Desk Lamp");
    rec.ui.clear();
    m.update = 1;
    QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(description(), QString("Desk Lamp"));
}

// The folder of the databases cannot take a write: mounted read-only (a
// share or stick locked), or on a disk that is full. Update says which file
// could not be written and what to do about it, once, where it gave
// SQLite's own "attempt to write a readonly database"; the stored row
// stays whole, the edit stays on the page, and the next Update, with the
// folder writable again, stores it.
TEST_F(DetailHandlersInProgram, AnUpdateIntoAReadOnlyOrFullFolderSaysWhatToDoAndKeepsTheEdit)
{
    mainwin::main &m = w();
    m.show();
    const QFileInfo items(databaseutils::localdbpath(init::dbNames.itemsbase));
    const QString folder = items.absolutePath();
    const auto description = [&] {
        return value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'");
    };
    using Kind = testutil::UnwritableFolder::Kind;
    const struct {
        const char *name;
        Kind kind;
        QString said;
    } cases[] = {
        {"read-only folder", Kind::ReadOnly,
         QStringLiteral("The database file \"%1\" could not be written: the file or its folder \"%2\" is read-only. "
                        "Check the rights on that folder and the file, then try again.")
             .arg(items.fileName(), folder)},
        {"full disk", Kind::Full,
         QStringLiteral("The database file \"%1\" could not be written: the disk it is on is full. Free some space "
                        "on that disk, then try again.")
             .arg(items.fileName())},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = QStringLiteral("Desk lamp %1").arg(++round);
        showItem("B2");
        const QString before = description();
        testutil::UnwritableFolder unwritable(c.kind, folder, dir.filePath(QStringLiteral("fulldisk")));
        ASSERT_TRUE(unwritable.ready());
        rec.ui.clear();
        m.Itemfield(1)->setFocus();
        QTest::keyClick(m.Itemfield(1), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.Itemfield(1), typed);
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(messages(),
                  QStringList{QStringLiteral("The item \"B2\" could not be stored; your changes are still on the "
                                             "page.\n\n") + c.said});
        EXPECT_EQ(description(), before);
        // The box was left as Update was pressed: its automatic capitals.
        EXPECT_EQ(m.Itemfield(1)->text(), QStringLiteral("Desk Lamp %1").arg(round));

        ASSERT_TRUE(unwritable.release());
        rec.ui.clear();
        m.update = 1;
        QTest::mouseClick(updateButton(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(description(), m.Itemfield(1)->text());
    }
}

// Another program holds the items file's write lock (a second station's
// import, a copy of the file being made) while the user leaves an item's
// page for the main menu, having changed nothing, or having typed into a
// box and taken it back: there is nothing to store, so the page goes
// without reading the file, and without a word.
TEST_F(DetailHandlersInProgram, APageWithNothingChangedIsLeftWhileTheFileIsLocked)
{
    mainwin::main &m = w();
    m.show();
    for (const bool typedBack : {false, true}) {
        SCOPED_TRACE(typedBack ? "typed and taken back" : "untouched");
        showItem("B2");
        ASSERT_EQ(m.Itemfield(1)->text(), "Lamp");
        if (typedBack) {
            m.Itemfield(1)->setFocus();
            QTest::keyClick(m.Itemfield(1), Qt::Key_End);
            QTest::keyClick(m.Itemfield(1), Qt::Key_S);
            QTest::keyClick(m.Itemfield(1), Qt::Key_Backspace);
            ASSERT_EQ(m.update, 1);
        }
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(databaseutils::localdbpath(init::dbNames.itemsbase));
            ASSERT_TRUE(writer.open());
            QSqlQuery lock(writer);
            ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << lock.lastError().text().toStdString();
            QTest::mouseClick(m.Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
            EXPECT_EQ(m.TabPanel1()->value(), 0);
            EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
            ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
            lock = QSqlQuery();
            writer.close();
            writer = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        rec.ui.clear();
    }
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'"), "Lamp");
}

// The item's row cannot be read back when the user leaves its page with an
// edit (another program changed the file: a computed column that fails on
// that row). The look-up is said once, with what became of the edit; the
// page stays with it when the user, asked, does not leave it behind, and
// stores it once the row can be read again.
TEST_F(DetailHandlersInProgram, AnEditLeftWhenItsRecordCannotBeReadIsSaidOnceAndKept)
{
    mainwin::main &m = w();
    m.show();
    showItem("B2");
    m.Itemfield(1)->setFocus();
    QTest::keyClick(m.Itemfield(1), Qt::Key_End);
    QTest::keyClicks(m.Itemfield(1), " stand");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "ALTER TABLE items ADD COLUMN unreadable AS "
                                              "(abs(CASE WHEN itemfield0 = 'B2' THEN -9223372036854775807 - 1 ELSE 0 END)) "
                                              "VIRTUAL"));
    rec.ui.answers = {ui::Answer::No};
    QTest::mouseClick(m.Box2(4), Qt::LeftButton, {}, QPoint(3, 3)); // "Menu"
    EXPECT_EQ(rec.ui.questions(),
              QStringList{"The record on the page could not be stored. Leave the page and lose its changes?"});
    ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
    EXPECT_TRUE(messages().first().startsWith(
        "The item \"B2\" could not be stored; your changes are still on the page.\n\nCould not check whether the item "
        "\"B2\" is already on file: "))
        << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains("integer overflow")) << messages().first().toStdString();
    EXPECT_EQ(m.TabPanel1()->value(), 4);
    EXPECT_EQ(m.Itemfield(1)->text(), "Lamp Stand");

    ASSERT_TRUE(exec(init::dbNames.itemsbase, "ALTER TABLE items DROP COLUMN unreadable"));
    rec.ui.clear();
    QTest::mouseClick(m.Box2(4), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(m.TabPanel1()->value(), 0);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'B2'"), "Lamp Stand");
}

// The record list holds users (stepped back to from a new user) when an item
// is opened from the menu: the item page's Previous and Next have no row of
// items to step to, so they keep the item shown, and the users' list keeps
// its row, instead of showing the item that happens to share a user's id.
TEST_F(DetailHandlersInProgram, StepsOnAnotherKindsListKeepTheRecordShown)
{
    mainwin::main &m = w();
    addUser("B2", "Bo", "Kim");
    m.TabPanel1()->setValue(5);
    m.show();
    QTest::mouseClick(m.Box4(31), Qt::LeftButton, {}, QPoint(10, 10));
    m.Userfield(1)->setFocus();
    QTest::keyClicks(m.Userfield(1), "Dee");
    QTest::mouseClick(m.userDetPrev(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(m.userDetPrev(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(m.Userfield(0)->text(), "U1");
    // The user's item, opened from the user's list of current items.
    kinds::Listbox *items = m.ListBox4();
    ASSERT_EQ(items->Cell(0, 2), "A7");
    const QPoint row = items->visualItemRect(items->item(0, 1)).center();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, row);
    ASSERT_EQ(m.TabPanel1()->value(), 4);
    ASSERT_EQ(m.Itemfield(0)->text(), "A7");
    for (ButtonBox *step : {m.itemDetNext(), m.itemDetPrev()}) {
        QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(m.TabPanel1()->value(), 4);
        EXPECT_EQ(m.Itemfield(0)->text(), "A7");
        EXPECT_EQ(m.Itemfield(1)->text(), "Kettle");
    }
    // The users' list keeps its row: Next from the user goes on to B2.
    m.TabPanel1()->setValue(5);
    datastore::dbitemgoto("U1", "users", 0);
    QTest::mouseClick(m.userDetNext(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(m.Userfield(0)->text(), "B2");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
}

// A one-digit numbering whose every number an item holds: the clone says
// so at once, stores nothing and leaves the item shown as it was, instead
// of walking the numbering round for minutes and then showing the copy
// under another item's id.
TEST_F(DetailHandlersInProgram, CloneWhenEveryNumberIsTakenSaysSoAndKeepsTheItem)
{
    mainwin::main &m = w();
    m.show();
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = '*****'"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield3, "
                                              "itemfield4, itemfield36) VALUES ('*****', '1', '3', '', '', '')"));
    for (int n = 0; n <= 9; ++n)
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES (?, ?, '')",
                         {QString::number(n), QStringLiteral("Held %1").arg(n)}));
    showItem("B2");
    QElapsedTimer took;
    took.start();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Clone Item With Next Serial Number"));
        QLineEdit *id = m.Itemfield(0);
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3), id->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(id, &click);
    }
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{"Every item number the serial number settings allow is in use; no copy was made."});
    EXPECT_EQ(m.Itemfield(0)->text(), "B2");
    EXPECT_EQ(m.Itemfield(1)->text(), "Lamp");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT COUNT(*) FROM items"), "13");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = '3'"), "Held 3");
}

} // namespace
