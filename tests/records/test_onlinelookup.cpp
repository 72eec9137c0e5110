// The online product lookup against a stand-in service (python3's
// http.server, tests/records/lookupservice.py): the request lines, the proxy,
// the reply on the item page and in the items table, the batch of new
// items, the connection test, and replies that are slow, silent, too large
// or not replies at all. The commands are reached as start-up wires them:
// the Search menu, the navigation command's lookup, the code box's Return,
// the import wizard's lookup option.
#include "records/wireddatabases.h"
#include "support/mariadb.h"
#include "support/cancelpresser.h"
#include "state/yield.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "app/partlinks.h"
#include "records/dbimport.h"
#include "records/insertnumbering.h"
#include "records/onlinelookup.h"
#include "startpages/importwizard.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/progresswindows.h"
#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"

#include <QBuffer>
#include <cstdio>
#include <cstdlib>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTimer>
#include <QTest>
#include <QApplication>

namespace {

const QString kNoConnection = "Invalid Internet Connection, please check your connection";
const QString kBook = "9780552154901";
const QString kUnreadable =
    "The product lookup service sent a reply that could not be read, so nothing was filled in. Try again later.";

class OnlineLookup : public bookingtest::WiredDatabases {
protected:
    void SetUp() override
    {
        if (!setUpWired())
            return;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("replies")));
        service.setProgram("python3");
        service.setArguments({testutil::env("HX_SOURCE_DIR") + "/tests/records/lookupservice.py",
                              dir.filePath("replies"), dir.filePath("requests.log")});
        service.start();
        if (!service.waitForStarted(5000) || !service.waitForReadyRead(10000))
            HX_MISSING("python3 cannot run the stand-in lookup service");
        port = service.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        lookupPrefs();
    }
    // The stand-in service's preferences, as every test starts them.
    void lookupPrefs()
    {
        setPref("lookupbase", QStringLiteral("http://127.0.0.1:%1").arg(port));
        setPref("timeout", 5);
        setPref("usdollars", false);
        setPref("webproxy", "");
        setPref("ilookupfield", 0);
        datastore::CurrentPicture = QImage();
        w().TabPanel1()->setPanelCount(std::max(9, w().TabPanel1()->panelCount()));
    }
    // The test's databases made anew on the MariaDB server, under a new
    // main window, the service's preferences set again.
    void moveToTheServer()
    {
        bookingtest::Databases::TearDown();
        ASSERT_TRUE(setUpWired(1));
        lookupPrefs();
    }
    void TearDown() override
    {
        service.kill();
        service.waitForFinished(5000);
        datastore::CurrentPicture = QImage();
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }

    void reply(const QString &name, const QByteArray &body)
    {
        QFile f(dir.filePath("replies/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QStringList requests()
    {
        QFile f(dir.filePath("requests.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    static QByteArray cover(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return jpeg;
    }
    // The service's reply for a book it knows, lines as given.
    static QByteArray page(const QByteArray &code, const QByteArray &lines, const QByteArray &picture = {})
    {
        return "<html><head></head><body>" + code + "<BR>" + lines + "Image:<BR>" + picture.toBase64() +
               "End Image:<BR></body></html>";
    }
    static QByteArray found(const QByteArray &code, const QByteArray &title = "Making Money")
    {
        return page(code,
                    "Title: " + title + "<BR>Author: Oscar De La Hoya<BR>Publisher: Caf&#233; Noir<BR>"
                    "Media: Paperback<BR>Group: Book<BR>Publish Date: 2008-09-01<BR>RRP: &#163;7.99<BR>",
                    cover(40, 60));
    }

    // The main menu on show in the active window, the items counted as the
    // start counts them: where a user starts a new item with the keys.
    void startOnTheMenu()
    {
        init::numitems = count(init::dbNames.itemsbase, "items");
        w().TabPanel1()->setValue(0);
        w().show();
        QApplication::setActiveWindow(&w());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w(), 2000));
    }
    // The item page showing a code in the lookup box, the Search menu's
    // internet search chosen.
    void searchFromMenu(const QString &code)
    {
        w().TabPanel1()->setValue(4);
        // The date boxes empty, as on every item page the program fills:
        // their design texts ("20", "34") are no dates, which a commit
        // refuses.
        for (int n : {20, 34})
            w().Itemfield(n)->clear();
        w().Itemfield(0)->setText(code);
        App::_SearchSearchforitemoninternet_Action();
    }
    QString box(int n) { return w().Itemfield(n)->text(); }
    // Return typed in box n of the item page, as the toolkit raises it.
    // Return typed into the item page's field n, as the user types it.
    void returnIn(int n)
    {
        QWidget *field = w().Itemfield(n);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }

    QTemporaryDir dir;
    QProcess service;
    int port = 0;
};

TEST_F(OnlineLookup, TheRequestLineForEachCodeMarketAndProxy)
{
    struct Case {
        const char *code;
        bool usDollars;
        bool viaProxy;
        const char *line;
    };
    const Case cases[] = {
        {"9780552154901", false, false, "GET /ama.php?it=9780552154901&la=co.uk HTTP/1.1"},
        {"9780552154901", true, false, "GET /ama.php?it=9780552154901&la=com HTTP/1.1"},
        {"12 3&4", false, false, "GET /ama.php?it=12%203%264&la=co.uk HTTP/1.1"},
        // An ISBN-10 with its five-digit add-on is asked for without it.
        {"055215490X51299", false, false, "GET /ama.php?it=055215490X&la=co.uk HTTP/1.1"},
        {"9780552154901", false, true, "GET http://lookup.example/ama.php?it=9780552154901&la=co.uk HTTP/1.1"},
    };
    for (const Case &c : cases) {
        QFile::remove(dir.filePath("requests.log"));
        rec.ui.clear();
        setPref("usdollars", c.usDollars);
        setPref("webproxy", c.viaProxy ? QStringLiteral("127.0.0.1:%1").arg(port) : QString());
        setPref("lookupbase", c.viaProxy ? QStringLiteral("http://lookup.example") : QStringLiteral("http://127.0.0.1:%1").arg(port));
        searchFromMenu(c.code);
        EXPECT_EQ(requests(), QStringList{c.line}) << c.code;
        // Nothing known under these codes: the stand-in's 404 page is no reply.
        EXPECT_EQ(messages(), QStringList{kNoConnection}) << c.code;
    }
}

// The service's address refuses the connection: the main window's HTTP
// client says so once and ends the progress window, then the lookup says
// its own. The connection test after a lookup through a proxy goes through
// that proxy too.
TEST_F(OnlineLookup, AConnectionThatCannotBeMadeIsSaidAndEndsTheProgressWindow)
{
    const QString down = "An error occurred while connecting please check your internet connection";
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 none = closed.serverPort();
    closed.close();
    setPref("lookupbase", QStringLiteral("http://127.0.0.1:%1").arg(none));
    searchFromMenu(kBook);
    EXPECT_EQ(messages(), (QStringList{down, kNoConnection}));
    // The message came while the search's progress window was open, and the
    // window was closed right after it.
    QStringList order;
    for (const auto &e : rec.ui.events)
        order << e.kind;
    const qsizetype said = order.indexOf("message");
    ASSERT_GE(said, 1) << order.join(",").toStdString();
    EXPECT_EQ(order.at(said - 1), "progress-cancellable") << order.join(",").toStdString();
    EXPECT_EQ(order.value(said + 1), "progress-close") << order.join(",").toStdString();
    EXPECT_FALSE(rec.ui.progressOpen);

    // A login asked for by a server: the proxy's user name and password are
    // filled in but not sent, so the page is refused.
    rec.ui.clear();
    setPref("webuser", "proxyuser");
    setPref("webpass", "proxypass");
    QString user, password;
    bool accept = true;
    Q_EMIT w().TCPSocket1()->AuthenticationRequired("realm", &user, &password, &accept);
    EXPECT_EQ(user, "proxyuser");
    EXPECT_EQ(password, "proxypass");
    EXPECT_FALSE(accept);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(OnlineLookup, WithoutABaseAddressNothingIsSent)
{
    setPref("lookupbase", "");
    searchFromMenu(kBook);
    EXPECT_EQ(messages(), QStringList{kNoConnection});
    rec.ui.clear();
    // The Return key looks up quietly, and walks on.
    returnIn(0);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(w().focusWidget(), w().Itemfield(1));
    app::internetlookup()->ilookupallnew();
    EXPECT_EQ(messages(), QStringList{kNoConnection});
    rec.ui.clear();
    datastore::checkinternetconnection();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("There is a problem with your internet connection from Halvex."));
    EXPECT_TRUE(requests().isEmpty());
}

TEST_F(OnlineLookup, TheFoundReplyFillsTheItemPage)
{
    reply(kBook, found(kBook.toLatin1()));
    // A re-order level already typed stays; the empty stock box is started.
    w().Itemfield(15)->setText("4");
    w().Itemfield(29)->setText("");
    w().Itemfield(7)->setText("NEW");
    w().update = 0;
    const QString box30 = box(30);
    const int rowsBefore = count(init::dbNames.itemsbase, "items");
    searchFromMenu(kBook);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    const std::pair<int, QString> filled[] = {{1, "Making Money"}, {2, "De La Hoya, Oscar "}, {3, "Café Noir"},
                                              {4, "Paperback"},    {5, "7.99"},               {6, "2008-09-01"},
                                              {16, "Book"},        {31, "7.99"},              {15, "4"},
                                              {29, "1"},           {7, "NEW"},                {30, box30}};
    for (const auto &[n, text] : filled)
        EXPECT_EQ(box(n), text) << "box " << n;
    EXPECT_EQ(w().update, 1);
    EXPECT_EQ(datastore::CurrentPicture.size(), QSize(40, 60));
    // The page's own save stores it: nothing in the table yet.
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), rowsBefore);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM Pictures"), "0");

    // A second reply without a cover keeps the picture shown.
    reply(kBook, page(kBook.toLatin1(), "Title: Other<BR>Author: Plato<BR>Publisher: <BR>Media: <BR>Group: <BR>"
                                        "Publish Date: <BR>RRP: <BR>"));
    searchFromMenu(kBook);
    EXPECT_EQ(box(1), "Other");
    EXPECT_EQ(box(2), "Plato, ");
    EXPECT_EQ(box(3), "Café Noir"); // an empty value clears nothing
    EXPECT_EQ(datastore::CurrentPicture.size(), QSize(40, 60));

    // The Return key in the code box looks up too.
    reply(kBook, found(kBook.toLatin1(), "By Return"));
    returnIn(0);
    EXPECT_EQ(box(1), "By Return");
    EXPECT_EQ(requests().size(), 3);
}

// A new item made with the keys, its code typed, the internet search asked
// for with its key, the page left: the stored item has the lookup's
// re-order level and stock, not the new page's starting "0".
TEST_F(OnlineLookup, ANewItemLookedUpGetsReorderLevelAndStockOne)
{
    reply(kBook, found(kBook.toLatin1()));
    ASSERT_NO_FATAL_FAILURE(startOnTheMenu());
    auto settle = [](const std::function<bool()> &done) { (void)QTest::qWaitFor(done, 3000); };
    QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier);
    settle([this] { return w().TabPanel1()->value() == 4; });
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    ASSERT_EQ(box(15), "0");
    QWidget *code = w().Itemfield(0);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(code, kBook);
    QTest::keyClick(&w(), Qt::Key_1, Qt::ControlModifier);
    settle([this] { return box(1) == "Making Money"; });
    EXPECT_EQ(box(1), "Making Money");
    EXPECT_EQ(box(15), "1");
    EXPECT_EQ(box(29), "1");
    QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
    settle([this] { return w().TabPanel1()->value() == 0; });
    // No key stays held for the tests after this one (an import stops
    // when it finds Control down): the Control key let go of.
    QTest::keyRelease(&w(), Qt::Key_Control);
    EXPECT_FALSE(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield15, itemfield29 FROM items WHERE itemfield0 = ?",
                    {kBook}),
              "Making Money|1|1")
        << messages().join("\n").toStdString();
}

// Two new items made with the keys, codes typed, stored by going back to the
// menu; then "Lookup all new items on the internet" from the item page's
// iLookup button: each gets the lookup's re-order level 1, as a new item
// looked up on its page does, not the page's starting "0".
TEST_F(OnlineLookup, TheBatchGivesNewItemsMadeOnTheirPageReorderLevelOne)
{
    const QString second = "9780552154902";
    reply(kBook, found(kBook.toLatin1()));
    reply(second, found(second.toLatin1(), "Going Postal"));
    ASSERT_NO_FATAL_FAILURE(startOnTheMenu());
    auto settle = [](const std::function<bool()> &done) { (void)QTest::qWaitFor(done, 3000); };
    for (const QString &code : {kBook, second}) {
        QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier);
        settle([this] { return w().TabPanel1()->value() == 4; });
        ASSERT_EQ(w().TabPanel1()->value(), 4);
        QWidget *box = w().Itemfield(0);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, code);
        QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
        settle([this] { return w().TabPanel1()->value() == 0; });
    }
    QTest::keyRelease(&w(), Qt::Key_Control);
    ASSERT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield15 FROM items WHERE itemfield0 = ?", {kBook}), "0");

    QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier);
    settle([this] { return w().TabPanel1()->value() == 4; });
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Lookup all new items on the internet"));
        QTest::mouseClick(w().Box4(15), Qt::LeftButton, {}, QPoint(5, 5));
    }
    settle([this] { return requests().size() >= 2 && !datastore::lookupWaiting(); });
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    for (const auto &[code, title] : {std::pair{kBook, QString("Making Money")}, std::pair{second, QString("Going Postal")}})
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield15, itemfield29 FROM items WHERE itemfield0 = ?",
                        {code}),
                  title + "|1|1")
            << code.toStdString();
}

// At the read-only level, and at a level whose entry screens the "readonly"
// preference makes read only, neither lookup runs: not the item page's (its
// iLookup menu, the Search menu), whose reply could never be stored from
// the page, nor the batch, which writes the items table itself. Each says
// the database is read only and asks the service nothing.
TEST_F(OnlineLookup, TheReadOnlyLevelLooksNothingUp)
{
    const auto restore = qScopeGuard([] {
        init::userlevel = 0;
        init::prefsdictionary.setValue(QStringLiteral("readonly"), false);
    });
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield15, itemfield36) "
                     "VALUES (?, '', 'NEW', '0', '')",
                     {kBook}));
    reply(kBook, found(kBook.toLatin1()));
    const QString stored = "SELECT itemfield0, itemfield1, COALESCE(itemfield2, '') FROM items WHERE itemfield0 <> '*****'";
    ASSERT_NO_FATAL_FAILURE(startOnTheMenu());
    const struct {
        int level;
        bool readonlyPreference;
    } cases[] = {{5, false}, {3, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        init::userlevel = c.level;
        init::prefsdictionary.setValue(QStringLiteral("readonly"), c.readonlyPreference);
        for (const char *row : {"Lookup this item on the internet", "Lookup all new items on the internet"}) {
            SCOPED_TRACE(row);
            w().TabPanel1()->setValue(4);
            datastore::dbitemgoto(kBook, "items", 0);
            w().update = 0;
            rec.ui.clear();
            {
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
                QTest::mouseClick(w().Box4(15), Qt::LeftButton, {}, QPoint(5, 5));
            }
            (void)QTest::qWaitFor([] { return !datastore::lookupWaiting(); }, 3000);
            EXPECT_EQ(messages(), QStringList{"This database is read only"});
            EXPECT_EQ(box(1), "") << "the item page filled";
        }
        searchFromMenu(kBook);
        EXPECT_EQ(box(1), "") << "the Search menu filled the page";
        // Return in the code box, which looks up quietly where it may.
        rec.ui.clear();
        returnIn(0);
        EXPECT_EQ(box(1), "") << "the Return key filled the page";
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_TRUE(requests().isEmpty()) << requests().join("\n").toStdString();
        EXPECT_EQ(value(init::dbNames.itemsbase, stored), kBook + "||");
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM Pictures"), "0");
    }
}

TEST_F(OnlineLookup, TheBatchWritesNewItemsRowsAndTheirOwnCovers)
{
    auto item = [&](const QString &id, const QVariant &status, const QString &title, const QString &reorder) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield15, itemfield36) "
                         "VALUES (?, ?, ?, ?, '')",
                         {id, title, status, reorder}));
    };
    item(kBook, "NEW", " ", "4");
    item("9780000000002", QVariant(QMetaType(QMetaType::QString)), "", ""); // imported: no status
    item("9780000000003", "IN", "", "");
    item("9780000000004", "NEW", "Has a title", "");
    item("9780000000005", "SCANNED", "", "");
    item("12345", "NEW", "", "");
    reply(kBook, found(kBook.toLatin1()));
    reply("9780000000005", "<html><body><ErrorMsg>Invalid Asin</ErrorMsg></body></html>");
    const QImage shown(8, 8, QImage::Format_RGB32);
    datastore::CurrentPicture = shown;

    datastore::unfounditems = "9780000000099\r"; // from an earlier run
    app::internetlookup()->ilookupallnew();
    // The one the service did not know is named; the one found is filled in.
    EXPECT_EQ(messages(),
              QStringList{"The lookup service did not find these items, which were left as they were:\n9780000000005"});
    EXPECT_EQ(requests(), (QStringList{"GET /ama.php?it=9780552154901&la=co.uk HTTP/1.1",
                                       "GET /ama.php?it=9780000000005&la=co.uk HTTP/1.1"}));
    EXPECT_EQ(value(init::dbNames.itemsbase,
                    "SELECT itemfield1, itemfield2, itemfield3, itemfield4, itemfield5, itemfield6, itemfield16, "
                    "itemfield15, itemfield29, itemfield31 FROM items WHERE itemfield0 = ?",
                    {kBook}),
              "Making Money|De La Hoya, Oscar |Café Noir|Paperback|7.99|2008-09-01|Book|4|1|7.99");
    EXPECT_EQ(datastore::unfounditems, "9780000000099\r9780000000005\r");
    // The cover went with its own item; the page's picture is untouched.
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT ID FROM Pictures"), QStringList{kBook});
    EXPECT_EQ(datastore::CurrentPicture, shown);
    EXPECT_EQ(datastore::onscreen, 1);
}

// With no time-out ("timeout" 0) and a service that takes the request and
// never answers, the progress window's Cancel is the way out: the user
// presses it and the window is free at once, nothing is said to have gone
// wrong and nothing is written. The batch stops there too: the item after
// the one waited for is not asked for.
TEST_F(OnlineLookup, CancelEndsAWaitForAServiceThatNeverAnswers)
{
    const QString second = "9780552154902";
    setPref("timeout", 0);
    reply(kBook, found(kBook.toLatin1()));
    reply(kBook + ".mode", "silence");
    reply(second, found(second.toLatin1(), "Going Postal"));
    for (const QString &id : {kBook, second})
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES (?, '', 'NEW', '')",
                         {id}));
    rec.ui.realProgress = true;
    // The user's Cancel, pressed once the request has reached the service.
    const auto asked = [&] { return QFileInfo(dir.filePath("requests.log")).size() > 0; };
    const struct {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        {"the Search menu", [&] { searchFromMenu(kBook); }},
        {"the batch", [] { app::internetlookup()->ilookupallnew(); }},
        {"the connection test", [] { datastore::checkinternetconnection(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rec.ui.clear();
        QFile::remove(dir.filePath("requests.log"));
        w().Itemfield(1)->setText("kept");
        testutil::CancelPresser presser("the lookup", asked);
        presser.start();
        c.run();
        presser.stop();
        EXPECT_EQ(presser.pressed(), 1);
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_FALSE(datastore::lookupWaiting());
        EXPECT_FALSE(rec.ui.progressOpen);
        EXPECT_EQ(booking::openWindow(), nullptr);
        ASSERT_EQ(requests().size(), 1) << requests().join("\n").toStdString();
        EXPECT_TRUE(requests()[0].contains(kBook));
        EXPECT_EQ(box(1), "kept");
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0"),
                  (QStringList{"", ""}));
    }
    // A lookup after a cancelled one is answered as usual.
    QFile::remove(dir.filePath("replies/" + kBook + ".mode"));
    rec.ui.clear();
    searchFromMenu(kBook);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(box(1), "Making Money");
}

// Accented titles as a service sends them: in UTF-8, or in a Latin-1 page
// (bytes that are no UTF-8, read as Windows-1252, as the program reads a
// CSV file). Each character reaches the item page, and the items table in
// the batch, as it was meant; none is lost to a replacement mark.
TEST_F(OnlineLookup, AccentedRepliesInUtf8OrLatin1KeepEveryCharacter)
{
    const struct {
        QByteArray code, title, publisher;
        QString shown, publisherShown;
    } cases[] = {
        {"9780000000021", "Caf\xc3\xa9 Noir \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac", "Gallimard &#38; Fils",
         QString::fromUtf8("Café Noir — 東京"), "Gallimard & Fils"},
        {"9780000000022", "Caf\xe9 Noir \x96 L\xe9on", "\xc9" "ditions du Seuil",
         QString::fromUtf8("Café Noir – Léon"), QString::fromUtf8("Éditions du Seuil")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QByteArray body = page(c.code, "Title: " + c.title + "<BR>Author: Plato<BR>Publisher: " + c.publisher +
                                                 "<BR>Media: <BR>Group: <BR>Publish Date: <BR>RRP: <BR>");
        reply(QString::fromLatin1(c.code), body);
        rec.ui.clear();
        searchFromMenu(QString::fromLatin1(c.code));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(box(1), c.shown);
        EXPECT_EQ(box(3), c.publisherShown);

        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES (?, '', 'NEW', '')",
                         {QString::fromLatin1(c.code)}));
        app::internetlookup()->ilookupallnew();
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield3 FROM items WHERE itemfield0 = ?",
                        {QString::fromLatin1(c.code)}),
                  c.shown + "|" + c.publisherShown);
    }
}

// A cover whose Base64 comes in lines (76 characters and a line break, as
// mail and many web scripts write it) is the same cover: it reaches the
// item page, and the batch stores it with its item.
TEST_F(OnlineLookup, ACoverSentInBase64LinesIsTaken)
{
    const QByteArray lines = "Title: Lined<BR>Author: Plato<BR>Publisher: <BR>Media: <BR>Group: <BR>"
                             "Publish Date: <BR>RRP: <BR>";
    QByteArray wrapped;
    const QByteArray base64 = cover(40, 60).toBase64();
    for (qsizetype i = 0; i < base64.size(); i += 76)
        wrapped += base64.mid(i, 76) + "\r\n";
    const QByteArray body = "<html><head></head><body>" + kBook.toLatin1() + "<BR>" + lines + "Image:<BR>" + wrapped +
                            "End Image:<BR></body></html>";
    reply(kBook, body);
    searchFromMenu(kBook);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(box(1), "Lined");
    EXPECT_EQ(datastore::CurrentPicture.size(), QSize(40, 60));

    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES (?, '', 'NEW', '')", {kBook}));
    app::internetlookup()->ilookupallnew();
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = ?", {kBook}), "Lined");
    QImage stored;
    {
        auto db = databaseutils::dbopen(init::dbNames.itemsbase);
        ASSERT_TRUE(datastore::readStoredPicture(db, 0, kBook, stored));
        databaseutils::dbclose(db);
    }
    EXPECT_EQ(stored.size(), QSize(40, 60));
}

TEST_F(OnlineLookup, TheUpstreamErrorIsAskedTwice)
{
    reply(kBook, "<html><body>Error getting XML from Amazon</body></html>");
    reply(kBook + ".second", "<html><body><ErrorMsg>Invalid Asin</ErrorMsg></body></html>");
    searchFromMenu(kBook);
    EXPECT_EQ(requests().size(), 2);
    EXPECT_EQ(messages(), QStringList{"Unable to find this item in online database"});
}

TEST_F(OnlineLookup, RepliesThatAreNotProductsChangeNothing)
{
    setPref("timeout", 1);
    struct Case {
        const char *code;
        QByteArray body, status, mode;
        QStringList messages;
        QString title; // box 1 afterwards
    };
    const Case cases[] = {
        // Nothing for a whole second: given up.
        {"1000000001", found("1"), "", "silence", {kNoConnection}, "kept"},
        // A byte now and then keeps the wait going past the time-out.
        {"1000000002", found("2", "Dripped"), "", "drip", {}, "Dripped"},
        {"1000000003", found("3", "Not Found Page"), "404", "", {kNoConnection}, "kept"},
        // A page that is no product reply, or one without its author line:
        // said, not left as if the lookup had never run.
        {"1000000004", "<html>no body</html>", "", "", {kUnreadable}, "kept"},
        {"1000000005", "<html><body>5<BR>Title: Short<BR>x</body></html>", "", "", {kUnreadable}, "kept"},
        {"1000000006", "", "", "huge", {kNoConnection}, "kept"},
        {"1000000007", found("7", "X&#99999999;"), "", "", {}, "X&#99999999;"},
        {"1000000008", page("8", "Title: No Author<BR>"), "", "", {kUnreadable}, "kept"},
    };
    const int rowsBefore = count(init::dbNames.itemsbase, "items");
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        reply(code, c.body);
        if (!c.status.isEmpty())
            reply(code + ".status", c.status);
        if (!c.mode.isEmpty())
            reply(code + ".mode", c.mode);
        rec.ui.clear();
        w().Itemfield(1)->setText("kept");
        QFile::remove(dir.filePath("requests.log"));
        // A timer that comes due while the lookup waits runs after it, never
        // inside it.
        bool ran = false, ranInside = false;
        if (c.mode == "drip")
            QTimer::singleShot(500, [&] {
                ran = true;
                ranInside = yielding::inYield();
            });
        searchFromMenu(code);
        if (c.mode == "drip") {
            EXPECT_FALSE(ran) << "the timer ran inside the lookup";
            EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
            EXPECT_FALSE(ranInside);
        }
        EXPECT_EQ(messages(), c.messages) << c.code;
        EXPECT_EQ(box(1), c.title) << c.code;
        EXPECT_EQ(requests().size(), 1) << c.code;
    }
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), rowsBefore);
}

// A time-out typed as a very long one (more seconds than a month holds) is
// a long wait, not one cut short: a reply that takes a second and a half
// fills the page.
TEST_F(OnlineLookup, AVeryLongTimeoutWaitsForALateReply)
{
    setPref("timeout", 4294968);
    reply(kBook, found(kBook.toLatin1(), "Late"));
    reply(kBook + ".mode", "late");
    searchFromMenu(kBook);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(box(1), "Late");
}

TEST_F(OnlineLookup, TheConnectionTest)
{
    reply(kBook, found(kBook.toLatin1()));
    datastore::checkinternetconnection();
    EXPECT_EQ(messages(), QStringList{"Your connection is working"});
    EXPECT_EQ(requests(), QStringList{"POST /ama.php?it=9780552154901&la=co.uk HTTP/1.1"});
    rec.ui.clear();
    reply(kBook, "<html><body>something else</body></html>");
    datastore::checkinternetconnection();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("There is a problem with your internet connect from Halvex."));
}

} // namespace

namespace {

// Nothing the user or a timer asks for runs inside the lookup's wait: a
// move to another page asked for meanwhile comes after the reply has been
// shown on the page it was asked from.
TEST_F(OnlineLookup, APageChangeDueWhileWaitingComesAfterTheReply)
{
    reply(kBook, found(kBook.toLatin1()));
    reply(kBook + ".mode", "drip");
    w().Itemfield(1)->setText("kept");
    QTimer::singleShot(300, [this] { w().TabPanel1()->setValue(3); });
    searchFromMenu(kBook);
    EXPECT_EQ(requests().size(), 1);
    EXPECT_EQ(w().TabPanel1()->value(), 4);
    EXPECT_EQ(box(1), "Making Money");
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([this] { return w().TabPanel1()->value() == 3; }, 2000));
}

} // namespace

namespace {

TEST_F(OnlineLookup, TheTrackListAndABrokenOne)
{
    const QByteArray lines = "Title: Songs<BR>Author: Plato<BR>Publisher: P<BR>Media: CD<BR>Group: Music<BR>"
                             "Publish Date: 2001<BR>RRP: 5<BR>Tracks: ";
    reply("1000000011", page("11", lines + "<Tracks><Disc Number=\"1\"><Track Number=\"1\">One|"
                                           "<Track Number=\"2\">Two &amp; Three|</Disc></Tracks></Item><BR>"));
    searchFromMenu("1000000011");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(box(36), "Disc 1\r\t1. One\r\t2. Two & Three\r\r");

    rec.ui.clear();
    w().Itemfield(1)->setText("kept");
    reply("1000000012", page("12", lines + "<Item><Disc Number=\"1\"><Track Number=\"1\">One</Item><BR>"));
    searchFromMenu("1000000012");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith("XML error: ")) << messages()[0].toStdString();
    EXPECT_EQ(box(1), "kept");
}

} // namespace

namespace {

// The import wizard's file chooser, answering with the test's file.
class FixedChooser : public startpages::ImportFileChooser {
public:
    QString chooseImportFile() override { return path; }
    QString path;
};

TEST_F(OnlineLookup, TheImportLooksEachIdUpAndWritesItsOwnRow)
{
    FixedChooser chooser;
    startpages::setImportFileChooser(&chooser);
    struct Reset {
        ~Reset() { startpages::setImportFileChooser(nullptr); }
    } reset;
    // Known with a cover; refused by the service; already stored with a
    // picture and answered without a cover; unknown to the stand-in (its
    // 404 is no reply), which ends the run before the last.
    const QString stored = "9780000000006";
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES (?, 'old', '')",
                     {stored}));
    const QImage storedPicture(12, 10, QImage::Format_RGB32);
    {
        auto db = databaseutils::dbopen(init::dbNames.itemsbase);
        QImage p = storedPicture;
        p.fill(Qt::red);
        datastore::AddPictureToDatabase(db, stored, p, 0);
        databaseutils::dbclose(db);
    }
    reply(kBook, found(kBook.toLatin1()));
    reply("9780000000005", "<html><body><ErrorMsg>Invalid Asin</ErrorMsg></body></html>");
    reply(stored, page(stored.toLatin1(), "Title: Renewed<BR>Author: Plato<BR>Publisher: <BR>Media: <BR>Group: <BR>"
                                          "Publish Date: <BR>RRP: <BR>"));
    // An error page in place of a reply: the id is made all the same, as
    // one the service does not know, not lost from the import.
    reply("9780000000009", "<html><body>Service temporarily unavailable</body></html>");
    const QString path = dir.filePath("codes.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBook.toLatin1() + ",Odyssey\n9780000000005,x\n" + stored.toLatin1() +
                ",y\n9780000000009,v\n9780000000007,z\n9780000000008,w\n");
    }
    const QImage shown(8, 8, QImage::Format_RGB32);
    datastore::CurrentPicture = shown;

    startpages::openImportWizard("items");
    chooser.path = path;
    w().Box4(19)->push();
    w().CheckBox8()->setChecked(true);
    rec.ui.clear();
    w().BevelButton1(17)->push();

    EXPECT_EQ(messages(), (QStringList{"Unable to find this item in online database", kNoConnection}));
    EXPECT_EQ(requests(), (QStringList{"GET /ama.php?it=9780552154901&la=co.uk HTTP/1.1",
                                       "GET /ama.php?it=9780000000005&la=co.uk HTTP/1.1",
                                       "GET /ama.php?it=9780000000006&la=co.uk HTTP/1.1",
                                       "GET /ama.php?it=9780000000009&la=co.uk HTTP/1.1",
                                       "GET /ama.php?it=9780000000007&la=co.uk HTTP/1.1"}));
    // The file's second column is not read; the reply's fields are.
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield1, itemfield2, itemfield29 FROM items "
                                    "WHERE itemfield0 <> '*****' ORDER BY itemfield0"),
              (QStringList{"9780000000006|Renewed|Plato, |1", "9780000000009|NULL|NULL|NULL", kBook + "|Making Money|De La Hoya, Oscar |1"}));
    // Each cover under its own id; a reply without one keeps the stored
    // picture; the page's picture is untouched.
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT ID FROM Pictures ORDER BY ID"), (QStringList{stored, kBook}));
    QImage kept;
    {
        auto db = databaseutils::dbopen(init::dbNames.itemsbase);
        ASSERT_TRUE(datastore::readStoredPicture(db, 0, stored, kept));
        databaseutils::dbclose(db);
    }
    EXPECT_EQ(kept.size(), storedPicture.size());
    EXPECT_EQ(datastore::CurrentPicture, shown);
    EXPECT_EQ(datastore::onscreen, 1);
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);
}

// An import with the lookup option against a service that never answers,
// with no time-out: the import's progress window has a Cancel, which the
// user presses while the first id waits. The import ends there, says so,
// and asks for no further id.
TEST_F(OnlineLookup, CancelEndsALookupImportWaitingForAServiceThatNeverAnswers)
{
    FixedChooser chooser;
    startpages::setImportFileChooser(&chooser);
    struct Reset {
        ~Reset()
        {
            startpages::setImportFileChooser(nullptr);
            yielding::setObserver(nullptr, nullptr);
        }
    } reset;
    setPref("timeout", 0);
    reply(kBook, found(kBook.toLatin1()));
    reply(kBook + ".mode", "silence");
    reply("9780000000005", found("9780000000005", "Second"));
    const QString path = dir.filePath("codes.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBook.toLatin1() + "\n9780000000005\n");
    }
    startpages::openImportWizard("items");
    chooser.path = path;
    w().Box4(19)->push();
    w().CheckBox8()->setChecked(true);
    rec.ui.clear();
    rec.ui.realProgress = true;
    testutil::CancelPresser presser("the import",
                                    [&] { return QFileInfo(dir.filePath("requests.log")).size() > 0; });
    presser.start();
    w().BevelButton1(17)->push();
    presser.stop();
    EXPECT_EQ(presser.pressed(), 1);
    EXPECT_EQ(messages(), QStringList{"Import cancelled"});
    EXPECT_EQ(requests(), QStringList{"GET /ama.php?it=9780552154901&la=co.uk HTTP/1.1"});
    EXPECT_TRUE(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****'").isEmpty());
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);
    EXPECT_EQ(booking::openWindow(), nullptr);
}

// A stop part way through an import with the lookup option: the items
// answered before it were written and the message says so.
TEST_F(OnlineLookup, AStoppedLookupImportSaysWhatItKept)
{
    FixedChooser chooser;
    startpages::setImportFileChooser(&chooser);
    struct Reset {
        ~Reset() { startpages::setImportFileChooser(nullptr); }
    } reset;
    reply(kBook, found(kBook.toLatin1()));
    const QString path = dir.filePath("codes.csv");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBook.toLatin1() + "\n" + QByteArray((1 << 20) + 10, '9') + "\n");
    }
    startpages::openImportWizard("items");
    chooser.path = path;
    w().Box4(19)->push();
    w().CheckBox8()->setChecked(true);
    rec.ui.clear();
    w().BevelButton1(17)->push();
    EXPECT_EQ(messages(), QStringList{"The import stopped. Line 2 of the file: it is longer than 1 MB, more than any "
                                      "record can hold. The 1 records before it were kept."});
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****'"), QStringList{kBook});
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);
}

} // namespace

namespace {

// Replies as web pages write them, each code typed into the item page's code
// box and Return pressed, then the same codes in the iLookup button's batch,
// which stores them: HTML's own escapes in a title ("&amp;", a hexadecimal
// reference) read as their characters; a price with a decimal comma keeps
// its pence, one with thousands grouped keeps its pounds; a service that has
// moved redirects to the page that answers; a code with a space around it is
// asked for without it; a cover that is no picture is no picture, and
// nothing is said of it; a page whose tags are written in other letter
// cases ("<BODY>", "<br>"), its body tag with attributes, is the same
// reply, its cover with it (last: the page keeps a cover shown).
TEST_F(OnlineLookup, RepliesAsWebPagesWriteThemReachTheItem)
{
    const QByteArray rest = "<BR>Author: Plato<BR>Publisher: <BR>Media: <BR>Group: <BR>Publish Date: <BR>RRP: ";
    const struct {
        QString code;
        QByteArray title, price;
        QString shown, stored; // box 1 and box 5 afterwards
        bool redirected = false, otherCase = false;
    } cases[] = {
        {"1000000031", "Tom &amp; Jerry &#x263A; &quot;Live&quot; &lt;3", "12,99 \xe2\x82\xac",
         QString::fromUtf8("Tom & Jerry \u263a \"Live\" <3"), "12.99"},
        {"1000000032", "Grouped", "1.299,00 \xe2\x82\xac", "Grouped", "1299.00"},
        {"1000000033", "Dollars", "$1,299.00", "Dollars", "1299.00"},
        {"1000000034", "Moved", "\xc2\xa3" "5.50", "Moved", "5.50", true},
        {" 1000000035 ", "Spaced", "1,299", "Spaced", "1299"},
        {"1000000036", "Lower Case", "7.99", "Lower Case", "7.99", false, true},
    };
    for (const auto &c : cases) {
        const QString asked = c.code.trimmed();
        QByteArray body =
            page(asked.toLatin1(), "Title: " + c.title + rest + c.price + "<BR>", c.otherCase ? cover(40, 60) : "no picture here");
        if (c.otherCase)
            body.replace("<BR>", "<br>").replace("<body>", "<BODY class=\"lookup\">").replace("</body>", "</BODY>");
        if (c.redirected) {
            const QString moved = QStringLiteral("http://127.0.0.1:%1/ama.php?it=%2.new&la=co.uk").arg(port).arg(asked);
            reply(asked + ".location", moved.toLatin1());
            reply(asked + ".new", body);
        } else {
            reply(asked, body);
        }
    }
    ASSERT_NO_FATAL_FAILURE(startOnTheMenu());
    w().TabPanel1()->setValue(4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        rec.ui.clear();
        QFile::remove(dir.filePath("requests.log"));
        for (int n : {5, 20, 31, 34})
            w().Itemfield(n)->clear();
        QWidget *code = w().Itemfield(0);
        code->setFocus();
        QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(code, c.code);
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(box(1), c.shown);
        EXPECT_EQ(box(5), c.stored);
        EXPECT_EQ(box(31), c.stored);
        EXPECT_EQ(datastore::CurrentPicture.size(), c.otherCase ? QSize(40, 60) : QSize(0, 0));
        ASSERT_FALSE(requests().isEmpty());
        EXPECT_EQ(requests()[0], "GET /ama.php?it=" + c.code.trimmed() + "&la=co.uk HTTP/1.1");
        EXPECT_EQ(requests().size(), c.redirected ? 2 : 1);
    }
    w().update = 0;

    // The batch writes what it finds into the items' rows.
    for (const auto &c : cases)
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES (?, '', 'NEW', '')",
                         {c.code.trimmed()}));
    rec.ui.clear();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText("Lookup all new items on the internet"));
        QTest::mouseClick(w().Box4(15), Qt::LeftButton, {}, QPoint(5, 5));
    }
    (void)QTest::qWaitFor([] { return !datastore::lookupWaiting(); }, 5000);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    for (const auto &c : cases)
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield5, itemfield31 FROM items WHERE itemfield0 = ?",
                        {c.code.trimmed()}),
                  c.shown + "|" + c.stored + "|" + c.stored)
            << c.code.toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT ID FROM Pictures"), QStringList{"1000000036"});
}

} // namespace

namespace {

// Return in the code box of a new item whose code the user has cleared
// moves on to the next box, as Return does in any box: nothing is asked of
// the service and no box says that nothing was found.
TEST_F(OnlineLookup, ReturnInAnEmptyCodeBoxAsksNothingAndMovesOn)
{
    ASSERT_NO_FATAL_FAILURE(startOnTheMenu());
    QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier);
    (void)QTest::qWaitFor([this] { return w().TabPanel1()->value() == 4; }, 3000);
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    QWidget *code = w().Itemfield(0);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(code, Qt::Key_Delete);
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyRelease(&w(), Qt::Key_Control);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_TRUE(requests().isEmpty()) << requests().join("\n").toStdString();
    EXPECT_EQ(w().focusWidget(), w().Itemfield(1));
    EXPECT_FALSE(rec.ui.progressOpen);
}

} // namespace

namespace {

// On the MariaDB server, which holds each column to its width: a product
// whose title and group run past their columns' widths (a hundred and
// fifty characters of title are common on a shop's pages) fills the page
// with what the columns hold, so the item is stored when the page is left,
// not refused by the server; the batch stores such a product's row too.
TEST_F(OnlineLookup, ALongTitleIsStoredOnTheServerCutToItsColumn)
{
    ASSERT_NO_FATAL_FAILURE(moveToTheServer());
    const QString second = "9780552154902";
    const QString title = "Wireless Noise Cancelling Headphones, " + QString(140, 'x') + QString::fromUtf8("\u00e9");
    const QString group = "Consumer Electronics and Home Entertainment Equipment";
    const QByteArray lines = "Title: " + title.toUtf8() + "<BR>Author: Plato<BR>Publisher: <BR>Media: <BR>Group: " +
                             group.toUtf8() + "<BR>Publish Date: <BR>RRP: 5<BR>";
    reply(kBook, page(kBook.toLatin1(), lines));
    reply(second, page(second.toLatin1(), lines));
    ASSERT_NO_FATAL_FAILURE(startOnTheMenu());
    auto settle = [](const std::function<bool()> &done) { (void)QTest::qWaitFor(done, 3000); };
    QTest::keyClick(&w(), Qt::Key_N, Qt::ControlModifier);
    settle([this] { return w().TabPanel1()->value() == 4; });
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    QWidget *code = w().Itemfield(0);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(code, kBook);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(box(1), title.left(100));
    EXPECT_EQ(box(16), group.left(50));
    QTest::keyClick(&w(), Qt::Key_M, Qt::ControlModifier);
    settle([this] { return w().TabPanel1()->value() == 0; });
    QTest::keyRelease(&w(), Qt::Key_Control);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    const QString stored = "SELECT itemfield1, itemfield16, itemfield5 FROM items WHERE itemfield0 = ?";
    const QString cut = title.left(100) + "|" + group.left(50) + "|5";
    EXPECT_EQ(value(init::dbNames.itemsbase, stored, {kBook}), cut);

    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES (?, '', 'NEW', '')", {second}));
    rec.ui.clear();
    app::internetlookup()->ilookupallnew();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(value(init::dbNames.itemsbase, stored, {second}), cut);
}

// The batch on the server while another station keeps one new item's row
// held and another's picture row: the rest is filled in and stored with
// its cover; the held item is named as not filled in, and the one whose
// picture was held as filled in without its cover (not told that nothing
// was stored), each once at the end, after one wait for held rows; the
// held item fills in once let go.
TEST_F(OnlineLookup, TheBatchNamesOnceTheItemsAndCoversAnotherStationHolds)
{
    ASSERT_NO_FATAL_FAILURE(moveToTheServer());
    const QString held = "9780552154902", covered = "9780552154903";
    for (const QString &id : {kBook, held, covered}) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES (?, '', 'NEW', '')", {id}));
        reply(id, found(id.toLatin1()));
    }
    const QByteArray old = cover(20, 20);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO Pictures (ID, Picture) VALUES (?, ?)", {covered, old}));
    const QString titles = "SELECT itemfield0, itemfield1 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0";
    {
        testutil::HeldRows station(
            QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = '%2' FOR UPDATE; "
                           "SELECT ID FROM `%1`.Pictures WHERE ID = '%3' FOR UPDATE")
                .arg(init::dbNames.itemsbase, held, covered));
        ASSERT_TRUE(station.held);
        QElapsedTimer took;
        took.start();
        app::internetlookup()->ilookupallnew();
        // One wait for held rows in the batch, not one for each.
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_EQ(messages(),
                  (QStringList{"Another station was changing the item \"" + held +
                                   "\" and did not let go of it in time: it was not filled in. Try again in a moment.",
                               "The item \"" + covered +
                                   "\" was filled in, but another station was changing its picture and did not let go "
                                   "of it in time: its cover was not stored. Look it up again on its page in a moment "
                                   "to store it."}));
        EXPECT_EQ(rows(init::dbNames.itemsbase, titles),
                  (QStringList{kBook + "|Making Money", held + "|", covered + "|Making Money"}));
        EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT ID FROM Pictures ORDER BY ID"), (QStringList{kBook, covered}));
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT length(Picture) FROM Pictures WHERE ID = ?", {covered}),
                  QString::number(old.size()));
        ASSERT_TRUE(station.release());
    }
    rec.ui.clear();
    app::internetlookup()->ilookupallnew();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, titles),
              (QStringList{kBook + "|Making Money", held + "|Making Money", covered + "|Making Money"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT ID FROM Pictures ORDER BY ID"), (QStringList{kBook, held, covered}));
}

} // namespace
