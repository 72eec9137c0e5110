// The web share as the settings switch starts it, serving the program's own
// pages (share/HalvexPro/webshare of the build tree) to a real peer: pages
// and their tags, the exact 404, paths that leave the folder, bookings from
// this server's own pages only, HTML-escaped values, read-only mode, and
// bad requests.
#include "net/sharing.h"
#include "net/openfailures.h"
#include "net/webshare.h"
#include "netfixture.h"
#include "db/databaseutils.h"
#include "records/bookingforms.h"
#include "records/itemlookup.h"
#include "records/bookingtables.h"
#include "records/lookupfixture.h"
#include "records/lookuputil.h"
#include "settings/settingswindow.h"
#include "support/mariadb.h"

#include <QDir>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

using nettest::exchange;

namespace {

class WebShare : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        addUser("U1", {{2, "Ann"}, {3, "Smith"}});
        addItem("I7", {{7, "IN"}, {29, "1"}});
        startSharing();
    }
    // The web share switched on in the preferences and started as the
    // settings' OK starts it.
    void startSharing()
    {
        setPrefs({{"enablewebshare", true}});
        net::webShare().StopListening();
        settingsui::settings::applySharing();
        if (!net::webShare().isListening())
            HX_MISSING("port 2080 is taken on this machine");
    }
    void TearDown() override
    {
        net::webShare().StopListening();
        net::WebShareServer::setPagesFolder(QString());
        LookupTest::TearDown();
    }
    static QByteArray get(const QByteArray &path)
    {
        return exchange(2080, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n").bytes;
    }
    // A form posted with these headers, and the page its answer sends the
    // browser on to asked for as a browser asks, on the host it was sent to.
    static nettest::Reply post(const QByteArray &body, const QByteArray &headers,
                               const QByteArray &path = "/Bookout.html")
    {
        const nettest::Reply sent = exchange(2080, "POST " + path + " HTTP/1.1\r\n" + headers +
                                                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
        if (!sent.bytes.startsWith("HTTP/1.1 303 See Other\r\n"))
            return sent;
        QByteArray location, host;
        for (const QByteArray &line : sent.bytes.left(sent.bytes.indexOf("\r\n\r\n")).split('\n'))
            if (line.startsWith("Location: "))
                location = line.mid(10).trimmed();
        for (const QByteArray &line : headers.split('\n'))
            if (line.startsWith("Host: "))
                host = line.trimmed() + "\r\n";
        EXPECT_TRUE(location.startsWith('/')) << sent.bytes.toStdString();
        return exchange(2080, "GET " + location + " HTTP/1.1\r\n" + host + "\r\n");
    }
    QString item(const char *columns) { return sql(init::dbNames.itemsbase, QString("select ") + columns + " from items where itemfield0 = 'I7'"); }
};

const QByteArray kSameSite = "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n"
                             "Referer: http://127.0.0.1:2080/Bookout.html\r\n";

TEST_F(WebShare, PagesWithTheirTagsFilled)
{
    const QByteArray home = get("/");
    EXPECT_TRUE(home.startsWith("HTTP/1.1 200 \r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n<!DOCTYPE html>")) << home.left(80).toStdString();
    EXPECT_TRUE(home.contains("<a href=\"/Bookout.html\">Book Item Out</a>")) << home.toStdString();
    EXPECT_TRUE(home.contains("<p><BR><BR></p>"));
    // The home page's sentence reads right whatever the kind words are: no
    // "a" before them ("a Item", "a Asset").
    EXPECT_TRUE(home.contains("<p>Use the links above to book each Item out or back in from this browser.</p>"))
        << home.toStdString();
    EXPECT_FALSE(home.contains(" a Item")) << home.toStdString();
    EXPECT_FALSE(home.contains('%')) << home.toStdString();

    // The book-out page proposes the due date of a new loan.
    setPrefs({{"loanperiod", "7"}, {"loanoptions", 4}});
    bool timed = false;
    const QString due = itemlookup::duebacktext(itemlookup::proposeddue(now, "7", 4, true, &timed), timed);
    const QByteArray out = get("/Bookout.html");
    EXPECT_TRUE(out.contains("name=\"dueback\" value=\"" + due.toUtf8() + "\"")) << out.toStdString();
    EXPECT_TRUE(get("/Bookin.html").contains("name=\"itemid\" value=\"\""));

    for (const QByteArray path : {"/nothere.html", "/../x", "/%2e%2e/x", "/..%2fx", "/a%00.html", "/%", "//etc/passwd",
                                  "/default.html/", "/menu.html%00"}) {
        const nettest::Reply r = exchange(2080, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n");
        EXPECT_EQ(r.bytes, "HTTP/1.1 404 File not found.\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
                           "<body><p>The requested file could not be found.</p></body>")
            << path.toStdString();
        EXPECT_TRUE(r.eof) << path.toStdString();
    }
}

TEST_F(WebShare, ALinkOutOfThePagesIsNotFollowed)
{
    QTemporaryDir pages;
    for (const QString &f : QDir(net::WebShareServer::pagesFolder()).entryList(QDir::Files))
        QFile::copy(net::WebShareServer::pagesFolder() + "/" + f, pages.filePath(f));
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.html"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    ASSERT_TRUE(QFile::link(secret.fileName(), pages.filePath("out.html")));
    ASSERT_TRUE(QFile::link(outside.path(), pages.filePath("dir")));
    net::WebShareServer::setPagesFolder(pages.path());
    EXPECT_TRUE(get("/default.html").startsWith("HTTP/1.1 200 "));
    EXPECT_TRUE(get("/out.html").startsWith("HTTP/1.1 404 File not found."));
    EXPECT_TRUE(get("/dir/secret.html").startsWith("HTTP/1.1 404 File not found."));
}

// A page named in another letter case than its file is the page, as the
// folders the pages come from found it: typed or linked as "bookout.html"
// it is served with its tags filled, a sub-folder's default page too, and
// a form it sent books and is answered with it.
TEST_F(WebShare, APageIsFoundWhateverItsLetterCase)
{
    QTemporaryDir pages;
    for (const QString &f : QDir(net::WebShareServer::pagesFolder()).entryList(QDir::Files))
        QFile::copy(net::WebShareServer::pagesFolder() + "/" + f, pages.filePath(f));
    ASSERT_TRUE(QDir(pages.path()).mkdir("Forms"));
    ASSERT_TRUE(QFile::copy(pages.filePath("Bookin.html"), pages.filePath("Forms/Default.html")));
    net::WebShareServer::setPagesFolder(pages.path());

    const struct {
        QByteArray path, shows;
    } cases[] = {
        {"/bookout.html", "<h1>Book Item Out</h1>"},
        {"/BOOKIN.HTML", "<h1>Book Item In</h1>"},
        {"/Default.HTML", "<p><BR><BR></p>"},
        {"/forms/", "<h1>Book Item In</h1>"},
        {"/FORMS/default.html", "<h1>Book Item In</h1>"},
    };
    for (const auto &c : cases) {
        const QByteArray page = get(c.path);
        EXPECT_TRUE(page.startsWith("HTTP/1.1 200 \r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n")) << c.path.toStdString() << "\n"
                                                                                            << page.left(80).toStdString();
        EXPECT_TRUE(page.contains(c.shows)) << c.path.toStdString();
        EXPECT_FALSE(page.contains("%message")) << c.path.toStdString();
    }
    EXPECT_TRUE(get("/bookout.html").contains("name=\"dueback\" value=\"")) << "the proposed due date";
    EXPECT_TRUE(get("/nothere.html").startsWith("HTTP/1.1 404 File not found."));

    const nettest::Reply booked =
        post("action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book",
             "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\nReferer: http://127.0.0.1:2080/bookout.html\r\n");
    EXPECT_TRUE(booked.bytes.startsWith("HTTP/1.1 200 OK\r\n")) << booked.bytes.left(200).toStdString();
    EXPECT_TRUE(booked.bytes.contains("<h1>Book Item Out</h1>")) << booked.bytes.toStdString();
    EXPECT_TRUE(booked.bytes.contains("<p>Last Item Booked Out<BR><BR></p>")) << booked.bytes.toStdString();
    EXPECT_EQ(item("itemfield7, itemfield9, itemfield12"), "OUT|2025-02-01|U1");
}

TEST_F(WebShare, BooksOnlyFromItsOwnPages)
{
    const QByteArray body = "action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book";
    for (const QByteArray headers :
         {QByteArray("Host: 127.0.0.1:2080\r\n"),                                                   // no Origin, no Referer
          QByteArray("Host: 127.0.0.1:2080\r\nOrigin: http://evil.example\r\n"),                    // another site
          QByteArray("Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:8080\r\n"),                  // another port
          QByteArray("Host: evil.example:2080\r\nOrigin: http://evil.example:2080\r\n"),            // a rebound name
          QByteArray("Host: 127.0.0.1:2080\r\nReferer: http://evil.example/Bookout.html\r\n")}) {
        EXPECT_EQ(post(body, headers).bytes, net::kForbidden) << headers.toStdString();
    }
    EXPECT_EQ(item("itemfield7"), "IN");

    const nettest::Reply booked = post(body, kSameSite);
    EXPECT_TRUE(booked.bytes.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "));
    EXPECT_TRUE(booked.bytes.contains("<p>Last Item Booked Out<BR><BR></p>")) << booked.bytes.toStdString();
    EXPECT_TRUE(booked.eof);
    const qsizetype split = booked.bytes.indexOf("\r\n\r\n");
    EXPECT_EQ(booked.bytes.mid(split + 4).size(),
              booked.bytes.mid(booked.bytes.indexOf("Content-Length: ") + 16).split('\r').first().toInt());
    EXPECT_EQ(item("itemfield7, itemfield9, itemfield12"), "OUT|2025-02-01|U1");

    // Through localhost as well; the refusal is the booking engine's, the
    // sent id shown escaped.
    const nettest::Reply escaped =
        post("action=bookin&userid=U1&itemid=%3Cb%3E%22&send=Book",
             "Host: localhost:2080\r\nOrigin: http://localhost:2080\r\nReferer: http://localhost:2080/Bookin.html\r\n");
    EXPECT_TRUE(escaped.bytes.contains("name=\"itemid\" value=\"&lt;b&gt;&quot;\"")) << escaped.bytes.toStdString();
    EXPECT_FALSE(escaped.bytes.contains("<b>"));
    EXPECT_TRUE(escaped.bytes.contains("<h1>Book Item In</h1>"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// Switched off, the share books no more: a form whose connection was open
// before, its body sent after the switch, is closed unanswered and the item
// stays in.
TEST_F(WebShare, AFormFinishedAfterTheSwitchIsOffBooksNothing)
{
    const QByteArray body = "action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book";
    const QByteArray head = "POST /Bookout.html HTTP/1.1\r\n" + kSameSite +
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n";
    QTimer::singleShot(700, [] {
        setPrefs({{"enablewebshare", false}});
        settingsui::settings::applySharing();
    });
    const nettest::Reply r = exchange(2080, {head, body}, 2.0);
    EXPECT_FALSE(net::webShare().isListening());
    EXPECT_TRUE(r.bytes.isEmpty()) << r.bytes.toStdString();
    EXPECT_TRUE(r.eof || r.reset);
    EXPECT_EQ(item("itemfield7, itemfield12"), "IN|");
}

// The rows "*****" keep the numbering of new ids: a form that names one
// books nothing, neither as the item nor as the user, and reports nothing
// of it; the numbering row stays as it was.
TEST_F(WebShare, TheNumberingRowIsNeitherAnItemNorAUser)
{
    addItem("*****", {{1, "6"}, {2, "000002"}});
    addUser("*****", {{1, "6"}, {2, "000002"}});
    const QString row = sql(init::dbNames.itemsbase, "select * from items where itemfield0 = '*****'");
    const QByteArray noItem = "<p>No such " + init::data1title.toUtf8() + "<BR><BR></p>";
    const QByteArray noUser = "<p>No such " + init::data2title.toUtf8() + "<BR><BR></p>";
    const struct {
        QByteArray body, says;
    } cases[] = {
        {"action=bookout&userid=U1&itemid=%2A%2A%2A%2A%2A&dueback=01%2f02%2f2025&send=Book", noItem},
        {"action=bookout&userid=U1&itemid=*****&dueback=01%2f02%2f2025&send=Book", noItem},
        {"action=bookout&userid=*****&itemid=I7&dueback=01%2f02%2f2025&send=Book", noUser},
        {"action=bookout&userid=U1&itemid=*****+&dueback=01%2f02%2f2025&send=Book", noItem},
        {"action=bookin&userid=U1&itemid=*****&send=Book", noItem},
        {"action=bookin&userid=*****&itemid=I7&send=Book", noUser},
    };
    for (const auto &c : cases) {
        const nettest::Reply r = post(c.body, kSameSite);
        EXPECT_TRUE(r.bytes.contains(c.says)) << c.body.toStdString() << "\n" << r.bytes.toStdString();
        EXPECT_FALSE(r.bytes.contains("***** 6")) << c.body.toStdString() << "\n" << r.bytes.toStdString();
    }
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select * from items where itemfield0 = '*****'"), row);
    EXPECT_EQ(item("itemfield7"), "IN");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log"), "0");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from curlist"), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The due date of a web book-out is the one the form sent: a text that
// cannot be read as a date books nothing and says so, as the desk does,
// and a field left empty lends for the loan period from now, as the page
// proposed, never a loan due the moment it is made.
TEST_F(WebShare, ABookOutDueDateIsReadOrRefused)
{
    setPrefs({{"loanperiod", "7"}, {"loanoptions", 4}});
    bool timed = false;
    const QDate proposed = itemlookup::proposeddue(now, "7", 4, true, &timed).date();
    ASSERT_NE(proposed, now.date());
    struct Case {
        QByteArray due;
        QByteArray says;
        QString stored; // itemfield7|itemfield9
    } cases[] = {
        {"next+friday", "<p>The due date &quot;NEXT FRIDAY&quot; cannot be read as a date<BR><BR></p>", "IN|"},
        {"31%2f13%2f2025", "<p>The due date &quot;31/13/2025&quot; cannot be read as a date<BR><BR></p>", "IN|"},
        {"", "<p>Last Item Booked Out<BR><BR></p>", "OUT|" + datastore::bookingforms::sqldate(proposed)},
        {"+", "<p>Last Item Booked Out<BR><BR></p>", "OUT|" + datastore::bookingforms::sqldate(proposed)},
    };
    for (const Case &c : cases) {
        exec(init::dbNames.itemsbase, "update items set itemfield7 = 'IN', itemfield9 = '', itemfield12 = '', "
                                      "itemfield29 = '1' where itemfield0 = 'I7'");
        exec(init::dbNames.logbase, "delete from curlist");
        const nettest::Reply r = post("action=bookout&userid=U1&itemid=I7&dueback=" + c.due + "&send=Book", kSameSite);
        EXPECT_TRUE(r.bytes.contains(c.says)) << c.due.toStdString() << "\n" << r.bytes.toStdString();
        EXPECT_EQ(item("itemfield7, itemfield9"), c.stored) << c.due.toStdString();
        EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from curlist"), QString(c.stored.startsWith("OUT") ? "1" : "0"))
            << c.due.toStdString();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A due date sent from the book-out page reads in the user's own order of
// day and month, as a date typed at the desk does: under a month-first
// setting "15/04/2026" (a month 15) books nothing and says so, instead of
// lending until the 15th of April, and "4/15/2026" is that day; under a
// day-first one the other way round. The date the page itself proposes
// books in every order.
TEST_F(WebShare, ADueDateIsReadInTheUsersOrder)
{
    setPrefs({{"loanperiod", "7"}, {"loanoptions", 4}});
    struct Case {
        const char *locale;
        QByteArray due;  // empty: the date the page proposed
        QString stored;  // itemfield7|itemfield9
    } cases[] = {
        {"en_US", "4%2f15%2f2026", "OUT|2026-04-15"},
        {"en_US", "15%2f04%2f2026", "IN|"},
        {"en_US", "31%2f12%2f2026", "IN|"},
        {"en_US", "", ""},
        {"en_GB", "15%2f04%2f2026", "OUT|2026-04-15"},
        {"en_GB", "4%2f15%2f2026", "IN|"},
        {"en_GB", "", ""},
        {"de_DE", "15.04.2026", "OUT|2026-04-15"},
        {"de_DE", "4%2f15%2f2026", "IN|"},
        {"de_DE", "", ""},
        {"sv_SE", "2026-04-15", "OUT|2026-04-15"},
        {"sv_SE", "", ""},
        {"cs_CZ", "", ""},
        {"ko_KR", "", ""},
        {"nl_NL", "", ""},
        {"fr_CA", "", ""},
        {"hu_HU", "", ""},
        {"ja_JP", "", ""},
    };
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    bool timed = false;
    const QDate proposed = itemlookup::proposeddue(now, "7", 4, true, &timed).date();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " '" + c.due.toStdString() + "'");
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        exec(init::dbNames.itemsbase, "update items set itemfield7 = 'IN', itemfield9 = '', itemfield12 = '', "
                                      "itemfield29 = '1' where itemfield0 = 'I7'");
        exec(init::dbNames.logbase, "delete from curlist");
        QByteArray due = c.due;
        QString stored = c.stored;
        if (due.isEmpty()) {
            // What the page proposes, sent back as the browser sends it.
            const QByteArray page = get("/Bookout.html");
            const qsizetype at = page.indexOf("name=\"dueback\" value=\"");
            ASSERT_GE(at, 0) << page.toStdString();
            const qsizetype from = at + 22;
            due = QUrl::toPercentEncoding(QString::fromUtf8(page.mid(from, page.indexOf('"', from) - from)));
            ASSERT_FALSE(due.isEmpty());
            stored = "OUT|" + datastore::bookingforms::sqldate(proposed);
        }
        const nettest::Reply r = post("action=bookout&userid=U1&itemid=I7&dueback=" + due + "&send=Book", kSameSite);
        EXPECT_EQ(item("itemfield7, itemfield9"), stored) << r.bytes.toStdString();
        if (stored.startsWith("IN"))
            EXPECT_TRUE(r.bytes.contains("cannot be read as a date<BR><BR></p>")) << r.bytes.toStdString();
        else
            EXPECT_TRUE(r.bytes.contains("<p>Last Item Booked Out<BR><BR></p>")) << r.bytes.toStdString();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A stock item comes back from a browser only from a user who holds units
// of it: nobody is there to say whose loan a unit of someone else's came
// back from, and the book-in would put a unit on the shelf that no loan
// gave back. The holder's own return lands.
TEST_F(WebShare, AStockItemIsBookedInOnlyByAUserWhoHoldsSome)
{
    addUser("U2", {{2, "Bob"}});
    addUser("U3", {{2, "Cy"}});
    addItem("S5", {{7, "OUT"}, {29, "3"}, {12, "U2"}});
    for (const char *user : {"U1", "U2"})
        exec(init::dbNames.logbase, "insert into curlist (itemid, userid, units, seconds) values (?, ?, ?, ?)",
             {"S5", user, 1, "2026-03-10"});
    const QString stock = "select itemfield7, itemfield12, itemfield29 from items where itemfield0 = 'S5'";
    const QString loans = "select userid, units from curlist where itemid = 'S5' order by userid";
    const struct {
        const char *user;
        QByteArray says;
        QString item, loans, history;
    } cases[] = {
        {"U3", "<p>This user has none of this item booked out<BR><BR></p>", "OUT|U2|3", "U1|1\nU2|1", ""},
        {"U1", "<p>Last Item Booked In<BR><BR></p>", "OUT|U2|4", "U2|1", "U1|IN|1"},
    };
    for (const auto &c : cases) {
        const nettest::Reply r = post(QByteArray("action=bookin&userid=") + c.user + "&itemid=S5&send=Book", kSameSite);
        EXPECT_TRUE(r.bytes.contains(c.says)) << c.user << "\n" << r.bytes.toStdString();
        EXPECT_EQ(sql(init::dbNames.itemsbase, stock), c.item) << c.user;
        EXPECT_EQ(sql(init::dbNames.logbase, loans), c.loans) << c.user;
        EXPECT_EQ(sql(init::dbNames.logbase, "select userid, status, units from log"), c.history) << c.user;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A book-in from a browser of an item another user has reserved is made, and
// its answer goes on to say what the desk says of it: the item is reserved
// by that user. The reservation stays for them.
TEST_F(WebShare, ABookInOfAnItemAnotherUserReservedSaysSoAfterItsAnswer)
{
    addUser("U2", {{2, "Bob"}});
    exec(init::dbNames.itemsbase, "update items set itemfield7 = 'OUT', itemfield12 = 'U1' where itemfield0 = 'I7'");
    exec(init::dbNames.logbase, "insert into curlist (itemid, userid, units, seconds) values ('I7', 'U1', 1, ?)",
         {"2026-03-20"});
    exec(init::dbNames.logbase, "insert into reservelist (itemid, userid, username, gen) values (?, ?, ?, ?)",
         {"I7", "U2", "Bob", "0000000000000001"});
    const nettest::Reply r = post("action=bookin&userid=U1&itemid=I7&send=Book", kSameSite, "/Bookin.html");
    EXPECT_TRUE(r.bytes.contains("<p>Last Item Booked In. This Item is reserved by another Bob and 0 others<BR><BR></p>"))
        << r.bytes.toStdString();
    EXPECT_EQ(item("itemfield7"), "IN");
    EXPECT_EQ(sql(init::dbNames.logbase, "select userid from reservelist where itemid = 'I7'"), "U2");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// An item out with no unit left is out whatever its count's text says (left
// empty by an import, "0.00" from a sheet): a browser's book-out by another
// user is refused, as the desk asks first, and the holder's loan stays the
// only one.
TEST_F(WebShare, AnItemOutWithNoUnitLeftIsNotLentTwice)
{
    addUser("U2", {{2, "Bob"}});
    for (const char *units : {"", "0.00", " 0", "-1"}) {
        exec(init::dbNames.itemsbase, "update items set itemfield7 = 'OUT', itemfield9 = '2026-03-20', "
                                      "itemfield12 = 'U2', itemfield29 = ? where itemfield0 = 'I7'",
             {units});
        exec(init::dbNames.logbase, "delete from curlist");
        exec(init::dbNames.logbase, "insert into curlist (itemid, userid, units, seconds) values ('I7', 'U2', 1, ?)",
             {"2026-03-20"});
        const nettest::Reply r =
            post("action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book", kSameSite);
        EXPECT_TRUE(r.bytes.contains("<p>This item is already booked out<BR><BR></p>"))
            << "[" << units << "]\n" << r.bytes.toStdString();
        EXPECT_EQ(item("itemfield7, itemfield9, itemfield12"), QString("OUT|2026-03-20|U2")) << "[" << units << "]";
        EXPECT_EQ(sql(init::dbNames.logbase, "select userid, units from curlist"), QString("U2|1")) << "[" << units << "]";
    }
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log"), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// Another station deletes the user just as a browser books an item out to
// them: its delete holds the users' file and then the log's, as a delete
// does, and keeps them a moment later. The request's look-up still found
// the user; the booking waits for the log, then finds the user gone and
// says so, instead of lending the item to nobody.
TEST_F(WebShare, ABookOutToAUserAnotherStationIsDeletingIsRefused)
{
    QProcess station;
    station.setProcessChannelMode(QProcess::MergedChannels);
    station.start(QStringLiteral("sqlite3"), {file(init::dbNames.userbase)});
    ASSERT_TRUE(station.waitForStarted());
    station.write(".timeout 5000\nATTACH '" + file(init::dbNames.logbase).toUtf8() +
                  "' AS log;\nBEGIN;\nDELETE FROM users WHERE userfield0 = 'U1';\n"
                  "DELETE FROM log.curlist WHERE 1 = 0;\nSELECT 'held';\n");
    ASSERT_TRUE(station.waitForReadyRead(10000));
    ASSERT_EQ(station.readAllStandardOutput().trimmed(), QByteArray("held"));
    // Kept a second from now, while the request books.
    station.write(".system sleep 1\nCOMMIT;\nSELECT 'kept';\n.quit\n");
    station.closeWriteChannel();
    const nettest::Reply r = post("action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book", kSameSite);
    // The request's wait may have seen the station end already.
    ASSERT_TRUE(station.state() == QProcess::NotRunning || station.waitForFinished(30000));
    EXPECT_EQ(station.readAll().trimmed(), QByteArray("kept"));
    EXPECT_TRUE(r.bytes.contains("<p>The user &quot;U1&quot; is no longer on file: another station has deleted it. Nothing "
                                 "was booked out.<BR><BR></p>"))
        << r.bytes.toStdString();
    EXPECT_EQ(sql(init::dbNames.userbase, "select count(*) from users where userfield0 = 'U1'"), "0");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from curlist"), "0");
    EXPECT_EQ(item("itemfield7"), QString("IN"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// Another program keeps the items' file held past its wait while a browser
// books an item out or adds one: the share tries the form again every few
// milliseconds until it gives up, and the log says the hold once for the
// request, not a line for every try.
namespace {
QStringList g_logged;
void keepLogged(QtMsgType, const QMessageLogContext &, const QString &text) { g_logged << text; }
} // namespace

TEST_F(WebShare, AFormRetriedWhileItsFileIsHeldLogsTheHoldOnce)
{
    const struct {
        QByteArray form;
        QByteArray page;
        QByteArray says;
        QString item;
        QString stored;  // the item's status afterwards
    } cases[] = {
        {"action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book", "/Bookout.html",
         testutil::heldRowsSaid().toUtf8(), "I7", "IN"},
        {"action=insert&itemid=I8&send=Add", "/Newitem.html", "Error adding record", "I8", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        QProcess station;
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.start(QStringLiteral("sqlite3"), {file(init::dbNames.itemsbase)});
        ASSERT_TRUE(station.waitForStarted());
        station.write(".timeout 5000\nBEGIN IMMEDIATE;\nUPDATE items SET itemfield1 = itemfield1;\nSELECT 'held';\n");
        ASSERT_TRUE(station.waitForReadyRead(10000));
        ASSERT_EQ(station.readAllStandardOutput().trimmed(), QByteArray("held"));
        station.write(".system sleep 7\nROLLBACK;\n.quit\n");
        station.closeWriteChannel();
        g_logged.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepLogged);
        const nettest::Reply r = post(c.form,
                                      "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n"
                                      "Referer: http://127.0.0.1:2080" + c.page + "\r\n",
                                      c.page);
        qInstallMessageHandler(before);
        ASSERT_TRUE(station.state() == QProcess::NotRunning || station.waitForFinished(30000));
        EXPECT_TRUE(r.bytes.contains(c.says)) << r.bytes.toStdString();
        EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7 from items where itemfield0 = '" + c.item + "'"),
                  c.stored);
        // Each line that speaks of the hold: the share's own, and the
        // sentence a statement that met it was given.
        QStringList held;
        for (const QString &line : std::as_const(g_logged))
            if (line.contains(QStringLiteral("held")) || line.contains(testutil::heldRowsSaid()))
                held << line;
        EXPECT_EQ(held.size(), 1) << held.join('\n').toStdString();
    }
}

// The most loans one user may hold ("Limit Number Items Per User To") holds
// for a browser as at the desk: a user at the limit is told so and given
// nothing more.
TEST_F(WebShare, AUserAtTheLoanLimitIsRefusedAsAtTheDesk)
{
    setPrefs({{"limititems", "1"}});
    addItem("I8", {{7, "IN"}, {29, "1"}});
    const struct {
        const char *item;
        QByteArray says;
        QString loans;
    } cases[] = {
        {"I7", "<p>Last Item Booked Out<BR><BR></p>", "I7|U1"},
        {"I8", "<p>User already has items booked, cannot allocate more.<BR><BR></p>", "I7|U1"},
    };
    for (const auto &c : cases) {
        const nettest::Reply r = post(QByteArray("action=bookout&userid=U1&itemid=") + c.item +
                                          "&dueback=01%2f04%2f2026&send=Book",
                                      kSameSite);
        EXPECT_TRUE(r.bytes.contains(c.says)) << c.item << "\n" << r.bytes.toStdString();
        EXPECT_EQ(sql(init::dbNames.logbase, "select itemid, userid from curlist order by itemid"), c.loans) << c.item;
    }
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7, itemfield12 from items where itemfield0 = 'I8'"), "IN|");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log where itemid = 'I8'"), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A form sent with an id left out, or left blank, says which field wants
// filling in, as the booking page does, rather than that no such item is
// on file; nothing is stored.
TEST_F(WebShare, AFormWithAnIdLeftOutSaysWhichFieldToFillIn)
{
    const QByteArray fillUser = "<p>User ID field must be filled in<BR><BR></p>";
    const QByteArray fillItem = "<p>Item ID field must be filled in<BR><BR></p>";
    const struct {
        const char *page;
        QByteArray body, says;
    } cases[] = {
        {"/Bookout.html", "action=bookout&userid=U1&dueback=01%2f04%2f2026&send=Book", fillItem},
        {"/Bookout.html", "action=bookout&userid=U1&itemid=+&dueback=01%2f04%2f2026&send=Book", fillItem},
        {"/Bookin.html", "action=bookin&userid=U1&send=Book", fillItem},
        {"/Bookout.html", "action=bookout&itemid=I7&send=Book", fillUser},
        {"/Bookout.html", "action=bookout&send=Book", fillUser},
    };
    for (const auto &c : cases) {
        const QByteArray headers = QByteArray("Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\nReferer: "
                                              "http://127.0.0.1:2080") +
                                   c.page + "\r\n";
        const nettest::Reply r = post(c.body, headers, c.page);
        EXPECT_TRUE(r.bytes.contains(c.says)) << c.body.toStdString() << "\n" << r.bytes.toStdString();
    }
    EXPECT_EQ(item("itemfield7"), "IN");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log"), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A booking from a browser is written under the user's name, as the desk
// writes one: the item's history and the loan lists name the borrower.
TEST_F(WebShare, ABookingIsWrittenUnderTheUsersName)
{
    const nettest::Reply out = post("action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book", kSameSite);
    ASSERT_TRUE(out.bytes.contains("<p>Last Item Booked Out<BR><BR></p>")) << out.bytes.toStdString();
    EXPECT_EQ(sql(init::dbNames.logbase, "select userid, username, rtrim(usernamef, ', ') from curlist"), "U1|Ann|Smith");
    const nettest::Reply in = post("action=bookin&userid=U1&itemid=I7&send=Book", kSameSite, "/Bookin.html");
    ASSERT_TRUE(in.bytes.contains("<p>Last Item Booked In<BR><BR></p>")) << in.bytes.toStdString();
    EXPECT_EQ(sql(init::dbNames.logbase, "select status, username, rtrim(usernamef, ', ') from log order by status"),
              "IN|Ann|Smith\nOUT|Ann|Smith");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A form whose page is too big to be served books nothing: the browser is
// told the page cannot be found, and that is all that happened.
TEST_F(WebShare, AFormFromAPageThatCannotBeServedBooksNothing)
{
    QTemporaryDir pages;
    for (const QString &f : QDir(net::WebShareServer::pagesFolder()).entryList(QDir::Files))
        QFile::copy(net::WebShareServer::pagesFolder() + "/" + f, pages.filePath(f));
    QFile big(pages.filePath("Big.html"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("<html><body><p>%message</p>" + QByteArray(5 * 1024 * 1024, ' ') + "</body></html>");
    big.close();
    net::WebShareServer::setPagesFolder(pages.path());
    const nettest::Reply r = post("action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book",
                                  "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n"
                                  "Referer: http://127.0.0.1:2080/Big.html\r\n",
                                  "/Big.html");
    EXPECT_TRUE(r.bytes.startsWith("HTTP/1.1 404 Not Found\r\n")) << r.bytes.left(200).toStdString();
    EXPECT_EQ(item("itemfield7"), "IN");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log"), "0");
}

TEST_F(WebShare, OtherActionsAndReadOnly)
{
    const nettest::Reply other = post("action=delete&itemid=I7&send=x", kSameSite);
    EXPECT_TRUE(other.bytes.startsWith("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: "));
    EXPECT_TRUE(other.bytes.contains("<h1>Not Found</h1>"));
    EXPECT_TRUE(other.eof);

    setPrefs({{"readonly", true}});
    const nettest::Reply refused = post("action=bookout&userid=U1&itemid=I7&send=Book", kSameSite);
    EXPECT_TRUE(refused.bytes.contains("<p>This database is read only<BR><BR></p>")) << refused.bytes.toStdString();
    EXPECT_EQ(item("itemfield7"), "IN");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log"), "0");
}

// In read-only mode every page says so as it is opened, before a form is
// filled in; with the mode off the pages say nothing.
TEST_F(WebShare, InReadOnlyModeThePagesSaySoBeforeAFormIsFilledIn)
{
    for (const bool readonly : {true, false}) {
        setPrefs({{"readonly", readonly}});
        for (const QByteArray path : {"/", "/Bookout.html", "/Bookin.html", "/Newitem.html"}) {
            const QByteArray page = get(path);
            EXPECT_TRUE(page.startsWith("HTTP/1.1 200 ")) << path.toStdString();
            EXPECT_EQ(page.contains("<p>This database is read only<BR><BR></p>"), readonly)
                << readonly << " " << path.toStdString() << "\n" << page.toStdString();
        }
    }
}

// The add-item page posted by curl, as a browser on this machine posts it:
// the item is added as the IP share's insert adds one, with its refusals,
// and "%report" shows the item the form named as it is stored now.
TEST_F(WebShare, TheInsertFormAddsAnItemAndTheReportShowsIt)
{
    const auto curl = [](const QByteArray &body, const QString &page = QStringLiteral("Newitem.html")) {
        const QString url = QStringLiteral("http://127.0.0.1:2080/") + page;
        // The last answer: the page the form's answer sent curl on to.
        const QByteArray out =
            nettest::runServed(QStringLiteral("curl"),
                               {QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("-L"), QStringLiteral("--data-binary"),
                                QString::fromLatin1(body), QStringLiteral("-H"),
                                QStringLiteral("Origin: http://127.0.0.1:2080"), QStringLiteral("-e"), url, url});
        return out.mid(std::max<qsizetype>(0, out.lastIndexOf("HTTP/1.1 ")));
    };
    const QString count = sql(init::dbNames.itemsbase, "select count(*) from items");
    const int counted = init::numitems;
    const QByteArray added = curl("action=insert&itemid=I9&send=Add");
    EXPECT_TRUE(added.startsWith("HTTP/1.1 200 OK\r\n")) << added.toStdString();
    EXPECT_TRUE(added.contains("<h1>Add Item</h1>")) << added.toStdString();
    EXPECT_TRUE(added.contains("<p>Last Item Added<BR><BR></p>")) << added.toStdString();
    EXPECT_TRUE(added.contains("<p class=\"report\">I9: NEW</p>")) << added.toStdString();
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7, itemfield29 from items where itemfield0 = 'I9'"), "NEW|1");
    EXPECT_EQ(init::numitems, counted + 1);

    // Refused as the IP share refuses, nothing added, the count kept.
    struct Case {
        QByteArray body;
        QByteArray message;
    } cases[] = {
        {"action=insert&itemid=I7&send=Add", "Record already exists"},
        {"action=insert&itemid=I9&send=Add", "Record already exists"},
        {"action=insert&itemid=&send=Add", "You cannot enter empty id numbers"},
        {"action=insert&itemid=+&send=Add", "You cannot enter empty id numbers"},
    };
    for (const Case &c : cases) {
        const QByteArray page = curl(c.body);
        EXPECT_TRUE(page.contains("<p>" + c.message + "<BR><BR></p>")) << c.body.toStdString() << "\n" << page.toStdString();
    }
    EXPECT_EQ(init::numitems, counted + 1);
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items"), QString::number(count.toInt() + 1));
    // From another site: forbidden, nothing added.
    EXPECT_EQ(post("action=insert&itemid=I10&send=Add", "Host: 127.0.0.1:2080\r\nOrigin: http://evil.example\r\n").bytes,
              net::kForbidden);
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'I10'"), "0");

    // Ids typed with blanks around them are stored and booked without them,
    // as the desk reads a typed id.
    EXPECT_TRUE(curl("action=insert&itemid=+W300+&send=Add").contains("<p class=\"report\">W300: NEW</p>"));
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'W300'"), "1");
    EXPECT_TRUE(curl("action=bookout&userid=U1+&itemid=+W300&dueback=01%2f02%2f2025&send=Book", "Bookout.html")
                    .contains("<p class=\"report\">W300: OUT, User U1,"));

    // The report of a booking: out, to whom, until when; escaped.
    const QByteArray out = curl("action=bookout&userid=U1&itemid=I9&dueback=01%2f02%2f2025&send=Book", "Bookout.html");
    const QString due = itemlookup::duebacktext(QDateTime(QDate(2025, 2, 1), QTime(0, 0)), false);
    EXPECT_TRUE(out.contains("<p class=\"report\">I9: OUT, User U1, due back " + due.toUtf8() + "</p>")) << out.toStdString();
    EXPECT_TRUE(curl("action=insert&itemid=%3Cb%3E&send=Add").contains("<p class=\"report\">&lt;b&gt;: NEW</p>"));
    // A page not answering a form, and a form naming no stored item: empty.
    EXPECT_TRUE(get("/Newitem.html").contains("<p class=\"report\"></p>"));
    EXPECT_TRUE(curl("action=bookin&userid=U1&itemid=none&send=Book", "Bookin.html").contains("<p class=\"report\"></p>"));

    setPrefs({{"readonly", true}});
    EXPECT_TRUE(curl("action=insert&itemid=I11&send=Add").contains("<p>This database is read only<BR><BR></p>"));
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'I11'"), "0");
    setPrefs({{"readonly", false}});
    // No items file (a first start before the set-up): said on the page,
    // and no box waits on this screen for the peer's request.
    const QString file = databaseutils::localdbpath(init::dbNames.itemsbase);
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    EXPECT_TRUE(curl("action=insert&itemid=I12&send=Add").contains("<p>Error adding record<BR><BR></p>"));
    ASSERT_TRUE(QFile::rename(file + ".away", file));
    // No users file: the booking is refused on the page; the program goes on.
    const QString users = databaseutils::localdbpath(init::dbNames.userbase);
    ASSERT_TRUE(QFile::rename(users, users + ".away"));
    const QByteArray refused = curl("action=bookin&userid=U1&itemid=I9&send=Book", "Bookin.html");
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 200 OK")) << refused.toStdString();
    EXPECT_FALSE(refused.contains("<p>Last Item Booked In<BR><BR></p>")) << refused.toStdString();
    ASSERT_TRUE(QFile::rename(users + ".away", users));
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7 from items where itemfield0 = 'I9'"), "OUT");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

TEST_F(WebShare, BadRequestsGetAClearAnswerOrAClose)
{
    QByteArray many = "GET / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n";
    for (int i = 0; i < 100; ++i)
        many += "X-" + QByteArray::number(i) + ": v\r\n";
    // A browser shows the answer's body: each refusal says, in a page of
    // its own length, what became of the request.
    const QByteArray nothing = "Nothing was booked or added.";
    const QByteArray longForm = "action=bookout&userid=U1&itemid=I7&dueback=" + QByteArray(70 * 1024, '1') + "&send=Book";
    struct Case {
        QByteArray request;
        QByteArray statusLine;
        QByteArray says;
    } cases[] = {
        {many + "\r\n", "HTTP/1.1 431 ", "headers were too long to be read. " + nothing},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 ", "could not be read. " + nothing},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n", "HTTP/1.1 413 ", "too long to be read. " + nothing},
        {"POST /Bookout.html HTTP/1.1\r\n" + kSameSite + "Content-Length: " + QByteArray::number(longForm.size()) +
             "\r\n\r\n" + longForm,
         "HTTP/1.1 413 ", "The form was too long to be read. " + nothing},
        {"POST / HTTP/1.1\r\n\r\naction=bookout", "HTTP/1.1 411 ", "without its length. " + nothing},
        {"DELETE / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD, POST\r\n",
         "only its pages and their forms"},
        {"OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n", "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD, POST\r\n",
         "only its pages and their forms"},
        {"\x16\x03\x01\x02\x01\xfc\x03\x03\r\n\r\n", "HTTP/1.1 400 ", "could not be read. " + nothing},
        {"GET / HTTP/1.1\r\n" + QByteArray(1024 * 1024, 'a'), "HTTP/1.1 431 ", "too long to be read"},
        // Lines ended without their CR, as a tool that sends none types
        // them: refused at once rather than left unanswered until the limit.
        {"GET / HTTP/1.1\nHost: 127.0.0.1:2080\n\n", "HTTP/1.1 400 ", "could not be read. " + nothing},
        {"POST /Bookout.html HTTP/1.1\nHost: 127.0.0.1:2080\nOrigin: http://127.0.0.1:2080\nContent-Length: 41\n\n"
         "action=bookout&userid=U1&itemid=I7&send=x",
         "HTTP/1.1 400 ", "could not be read. " + nothing},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\n", "HTTP/1.1 400 ", "could not be read. " + nothing},
        // A page whose form sends its fields as a file upload's parts.
        {"POST /Bookout.html HTTP/1.1\r\n" + kSameSite +
             "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 56\r\n\r\n"
             "--b\r\nContent-Disposition: form-data; name=\"action\"\r\n\r\nbo",
         "HTTP/1.1 415 ", "sent in a form this server does not read. " + nothing},
    };
    for (const Case &c : cases) {
        const nettest::Reply r = exchange(2080, c.request);
        EXPECT_TRUE(r.bytes.startsWith(c.statusLine) || (r.bytes.isEmpty() && r.reset))
            << c.request.left(40).toStdString() << " -> " << r.bytes.left(60).toStdString();
        EXPECT_TRUE(r.eof || r.reset);
        if (r.bytes.isEmpty())
            continue;
        const qsizetype end = r.bytes.indexOf("\r\n\r\n");
        const QByteArray body = r.bytes.mid(end + 4);
        EXPECT_TRUE(r.bytes.left(end).contains("\r\nContent-Type: text/html\r\n")) << r.bytes.toStdString();
        EXPECT_TRUE(r.bytes.left(end).contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"))
            << r.bytes.toStdString();
        EXPECT_TRUE(body.contains(c.says)) << c.request.left(40).toStdString() << " -> " << r.bytes.toStdString();
    }
    EXPECT_EQ(item("itemfield7"), "IN");
    // A short body, and a byte now and then: closed at the time limit with
    // nothing booked and nothing sent.
    net::webShare().RequestTime = 1500;
    EXPECT_TRUE(exchange(2080, QByteArray("POST /Bookout.html HTTP/1.1\r\n") + kSameSite +
                                   "Content-Length: 500\r\n\r\naction=bookout&userid=U1&itemid=I7")
                    .bytes.isEmpty());
    EXPECT_EQ(item("itemfield7"), "IN");
    const nettest::Reply slow = exchange(2080, {"G", "E", "T", " ", "/"}, 0.6);
    EXPECT_TRUE(slow.bytes.isEmpty());
    EXPECT_TRUE(slow.eof || slow.reset);
    net::webShare().RequestTime = 30000;
}

// A request far past the share's bounds sent whole before its answer is
// read, as Python's http.client sends a form: the client is told why (413
// for the form, 431 for a path as long), where it met a broken connection
// in the middle of sending and never read the answer; nothing is booked.
TEST_F(WebShare, ARequestFarTooLargeSentWholeIsToldWhy)
{
    const QString client = QStringLiteral(R"(
import http.client, json
out = []
form = {'Content-Type': 'application/x-www-form-urlencoded', 'Origin': 'http://127.0.0.1:2080',
        'Referer': 'http://127.0.0.1:2080/Bookout.html'}
big = 5 * 1024 * 1024
for method, path, body in [('POST', '/Bookout.html', b'action=bookout&userid=U1&itemid=I7&dueback=' + b'1' * big),
                           ('GET', '/Bookout.html?' + 'a' * big, None)]:
    c = http.client.HTTPConnection('127.0.0.1', 2080, timeout=20)
    try:
        c.request(method, path, body, form if body else {})
        r = c.getresponse()
        out.append([r.status, r.getheader('Content-Length', ''), r.read().decode('utf-8')])
    except Exception as e:
        out.append([repr(e)])
    c.close()
print(json.dumps(out))
)");
    const QJsonArray answers =
        QJsonDocument::fromJson(nettest::runServed(nettest::python(), {QStringLiteral("-c"), client})).array();
    const struct {
        int status;
        const char *says;
    } expected[] = {
        {413, "The form was too long to be read. Nothing was booked or added."},
        {431, "The request's headers were too long to be read. Nothing was booked or added."},
    };
    ASSERT_EQ(answers.size(), 2) << QJsonDocument(answers).toJson().toStdString();
    for (int i = 0; i < 2; ++i) {
        const QJsonArray a = answers.at(i).toArray();
        const std::string said = QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
        ASSERT_EQ(a.size(), 3) << said;
        EXPECT_EQ(a.at(0).toInt(), expected[i].status) << said;
        EXPECT_EQ(a.at(1).toString(), QString::number(a.at(2).toString().toUtf8().size())) << said;
        EXPECT_TRUE(a.at(2).toString().contains(expected[i].says)) << said;
    }
    EXPECT_EQ(item("itemfield7"), "IN");
}

// A form whose client sends its body in chunks, as Python's http.client
// sends one it is given piece by piece: read and booked as a form sent
// with its length, where it was refused as sent in a form the share does
// not read. A chunked form past the bound is refused as too long.
TEST_F(WebShare, AFormSentInChunksBooks)
{
    const QString client = QStringLiteral(R"(
import http.client, json
out = []
form = {'Content-Type': 'application/x-www-form-urlencoded', 'Origin': 'http://127.0.0.1:2080',
        'Referer': 'http://127.0.0.1:2080/Bookout.html'}
for parts in [[b'action=bookout&userid=U1', b'&itemid=I7&dueback=01%2f02%2f2025', b'&send=Book'],
              [b'action=bookout&userid=U1&itemid=I7&dueback=', b'1' * 70000]]:
    c = http.client.HTTPConnection('127.0.0.1', 2080, timeout=10)
    try:
        c.request('POST', '/Bookout.html', iter(parts), form)
        r = c.getresponse()
        out.append([r.status, r.getheader('Location', ''), r.read().decode('utf-8')])
    except Exception as e:
        out.append([repr(e)])
    c.close()
print(json.dumps(out))
)");
    const QJsonArray answers =
        QJsonDocument::fromJson(nettest::runServed(nettest::python(), {QStringLiteral("-c"), client})).array();
    ASSERT_EQ(answers.size(), 2) << QJsonDocument(answers).toJson().toStdString();
    const QJsonArray booked = answers.at(0).toArray(), tooLong = answers.at(1).toArray();
    const std::string said = QJsonDocument(answers).toJson(QJsonDocument::Compact).toStdString();
    ASSERT_EQ(booked.size(), 3) << said;
    EXPECT_EQ(booked.at(0).toInt(), 303) << said;
    EXPECT_TRUE(booked.at(1).toString().startsWith("/Bookout.html?outcome=")) << said;
    EXPECT_TRUE(booked.at(2).toString().contains("Last Item Booked Out")) << said;
    EXPECT_EQ(item("itemfield7, itemfield9, itemfield12"), "OUT|2025-02-01|U1");
    ASSERT_EQ(tooLong.size(), 3) << said;
    EXPECT_EQ(tooLong.at(0).toInt(), 413) << said;
    EXPECT_TRUE(tooLong.at(2).toString().contains("The form was too long to be read. Nothing was booked or added."))
        << said;
}

// A page asked for with a length but no body (a client that sends
// "Content-Length" on every request) is answered at once, whole, and the
// connection ends with it: the share reads a body only for a form, and
// waiting for one held the browser until the time limit.
TEST_F(WebShare, APageAskedForWithALengthIsAnsweredAtOnce)
{
    const QByteArray home = get("/");
    ASSERT_TRUE(home.startsWith("HTTP/1.1 200 ")) << home.left(80).toStdString();
    const QByteArray headers = "Host: 127.0.0.1:2080\r\nContent-Length: 5\r\n\r\n";
    struct Case {
        QList<QByteArray> parts;
        QByteArray answer;  // the whole answer; a HEAD's is the page's headers
    } cases[] = {
        {{"GET / HTTP/1.1\r\n" + headers}, home},
        {{"GET / HTTP/1.1\r\n" + headers + "hello"}, home},
        {{"HEAD / HTTP/1.1\r\n" + headers}, home.left(home.indexOf("\r\n\r\n") + 4)},
        {{"GET / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nContent-Length: 0\r\n\r\n"}, home},
        {{"GET / HTTP/1.1\r\n" + headers, "hel", "lo"}, home},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.parts.first().left(4).toStdString() + " in " + std::to_string(c.parts.size()) + " parts");
        QElapsedTimer t;
        t.start();
        const nettest::Reply r = exchange(2080, c.parts, c.parts.size() > 1 ? 0.3 : 0);
        EXPECT_LT(t.elapsed(), 5000);
        // The form token differs from one filling to the next.
        static const QRegularExpression token("[0-9a-f]{32}");
        EXPECT_EQ(QString::fromLatin1(r.bytes).replace(token, "T"), QString::fromLatin1(c.answer).replace(token, "T"));
        EXPECT_TRUE(r.eof);
    }
}

// A big page asked for with a body that is still coming (a client that
// sends one with every request, slowly) reaches the browser whole: the
// share answers once the headers end and lets go of what the peer sends
// after, where closing with those bytes unread reset the connection and
// cut the page short.
TEST_F(WebShare, AnAnswerGoesWholeWhileThePeerStillSends)
{
    QTemporaryDir pages;
    QFile big(pages.filePath("big.html"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2 * 1024 * 1024, 'x'));
    big.close();
    net::WebShareServer::setPagesFolder(pages.path());
    const QString client = QStringLiteral(R"(
import socket, time, threading
s = socket.create_connection(('127.0.0.1', 2080), timeout=20)
s.sendall(b'GET /big.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nContent-Length: 100000\r\n\r\n')
said = []
def feed():
    try:
        for i in range(10):
            s.sendall(b'y' * 10000)
            time.sleep(0.02)
    except OSError as e:
        said.append('send: %s' % e)
sender = threading.Thread(target=feed)
sender.start()
time.sleep(0.3)
got = b''
try:
    while True:
        b = s.recv(65536)
        if not b:
            break
        got += b
except OSError as e:
    said.append('recv: %s' % e)
sender.join()
print(len(got) - got.find(b'\r\n\r\n') - 4, got.split(b'\r\n')[0].decode(), said)
)");
    EXPECT_EQ(nettest::runServed(nettest::python(), {QStringLiteral("-c"), client}).trimmed(),
              QByteArray::number(2 * 1024 * 1024) + " HTTP/1.1 200  []");
}

// A peer that ends its sending side before the end of its request (a
// form's body shorter than its length, headers without their empty line)
// is told its request arrived cut short and that nothing was done, instead
// of having its connection closed with no word; a whole form sent and
// ended after books as ever.
TEST_F(WebShare, ARequestCutShortIsToldSo)
{
    const QByteArray body = "action=bookout&userid=U1&itemid=I7&dueback=&send=Book";
    const QByteArray form = "POST /Bookout.html HTTP/1.1\r\n" + kSameSite +
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n";
    struct Case {
        QByteArray request;
        QByteArray statusLine;
        QByteArray says;
        const char *stored;
    } cases[] = {
        {form + body.left(20), "HTTP/1.1 400 ", "The form arrived cut short. Nothing was booked or added.", "IN|"},
        {form, "HTTP/1.1 400 ", "The form arrived cut short. Nothing was booked or added.", "IN|"},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n", "HTTP/1.1 400 ",
         "The request arrived cut short. Nothing was booked or added.", "IN|"},
        {form + body, "HTTP/1.1 303 ", "", "OUT|U1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.right(30).toStdString());
        const nettest::Reply r = exchange(2080, {c.request}, 0, {}, QStringLiteral("127.0.0.1"), true);
        EXPECT_TRUE(r.bytes.startsWith(c.statusLine)) << r.bytes.toStdString();
        EXPECT_TRUE(r.bytes.contains(c.says)) << r.bytes.toStdString();
        EXPECT_TRUE(r.eof);
        EXPECT_EQ(item("itemfield7, itemfield12"), c.stored);
    }
}

// A client that asks whether its form is wanted before it sends it
// ("Expect: 100-continue") is told to go on at once, sends the form, and
// has it booked and answered; it was left to wait out a timer of its own
// (a second for curl, ten for this one) before sending it, or, waiting
// longer, had the share's time limit close the connection unbooked.
TEST_F(WebShare, AFormThatAsksFirstIsToldToGoOn)
{
    const QString client = QStringLiteral(R"(
import socket, sys, time
body = b'action=bookout&userid=U1&itemid=I7&dueback=&send=Book'
s = socket.create_connection(('127.0.0.1', 2080), timeout=10)
s.sendall(b'POST /Bookout.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n'
          b'Referer: http://127.0.0.1:2080/Bookout.html\r\nContent-Type: application/x-www-form-urlencoded\r\n'
          b'Expect: 100-continue\r\nContent-Length: %d\r\n\r\n' % len(body))
t = time.time()
interim = b''
try:
    while not interim.endswith(b'\r\n\r\n'):
        b = s.recv(1)
        if not b:
            break
        interim += b
except socket.timeout:
    pass
print(repr(interim), round(time.time() - t) < 5)
s.sendall(body)
reply = b''
while True:
    b = s.recv(65536)
    if not b:
        break
    reply += b
print(reply.split(b'\r\n')[0].decode())
)");
    const QStringList said = QString::fromUtf8(nettest::runServed(nettest::python(), {QStringLiteral("-c"), client}))
                                 .trimmed()
                                 .split('\n');
    EXPECT_EQ(said, (QStringList{"b'HTTP/1.1 100 Continue\\r\\n\\r\\n' True", "HTTP/1.1 303 See Other"}));
    EXPECT_EQ(item("itemfield7, itemfield12"), "OUT|U1");
}

// Ten "Add Item" forms posted at once by curl: each is served whole in its
// turn, every one lands and every client gets its page, while the window
// keeps answering; the file comes out whole. One curl makes the ten
// connections at once: ten curls starting together on a machine of two
// cores took the window's turns for their own start-up, which is no work
// of the share's.
TEST_F(WebShare, ConcurrentFormsAllLand)
{
    const QString count = sql(init::dbNames.itemsbase, "select count(*) from items");
    nettest::ClickProbe probe;
    QStringList args{QStringLiteral("-s"), QStringLiteral("--parallel"), QStringLiteral("--parallel-immediate"),
                     QStringLiteral("--parallel-max"), QStringLiteral("10")};
    for (int i = 1; i <= 10; ++i) {
        if (i > 1)
            args << QStringLiteral("--next");
        args << QStringLiteral("-L") << QStringLiteral("-m60") << QStringLiteral("-H") << QStringLiteral("Origin: http://127.0.0.1:2080")
             << QStringLiteral("-H") << QStringLiteral("Referer: http://127.0.0.1:2080/Newitem.html")
             << QStringLiteral("--data") << QStringLiteral("action=insert&itemid=R%1&send=x").arg(i)
             << QStringLiteral("http://127.0.0.1:2080/Newitem.html");
    }
    QProcess client;
    client.start(QStringLiteral("curl"), args);
    QElapsedTimer t;
    t.start();
    while (client.state() != QProcess::NotRunning && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    client.waitForFinished(1000);
    const int added = int(client.readAllStandardOutput().count("<p>Last Item Added<BR><BR></p>"));
    EXPECT_EQ(added, 10);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_LT(probe.worstMs(), 100);
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 like 'R%'"), "10");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items"), QString::number(count.toInt() + 10));
    EXPECT_EQ(sql(init::dbNames.itemsbase, "pragma integrity_check"), "ok");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// An id the form cannot store as the scanner would type it (a control
// character, a line end, bad UTF-8, longer than the column), or the id of
// the numbering row, is refused on the page and nothing is added.
TEST_F(WebShare, TheInsertFormRefusesIdsThatCannotBeStored)
{
    const QString count = sql(init::dbNames.itemsbase, "select count(*) from items");
    struct Case {
        QByteArray id;
        QByteArray message;
    } cases[] = {
        {"A%00B", "The id holds characters that cannot be stored"},
        {"A%0D%0AB", "The id holds characters that cannot be stored"},
        {"A%FFB", "The id holds characters that cannot be stored"},
        {QByteArray(60000, 'X'), "The id is longer than 50 characters"},
        // Invisible characters: a byte-order mark the database layer would
        // strip or take as a byte order, direction and zero-width marks, a
        // line separator.
        {"%EF%BB%BFab", "The id holds characters that cannot be stored"},
        {"%EF%BF%BEab", "The id holds characters that cannot be stored"},
        {"ab%EF%BB%BF", "The id holds characters that cannot be stored"},
        {"a%E2%80%AEb", "The id holds characters that cannot be stored"},
        {"a%E2%80%8Bb", "The id holds characters that cannot be stored"},
        {"a%E2%80%A8b", "The id holds characters that cannot be stored"},
        // The id of the row that keeps the numbering of new ids, as typed.
        {"*****", "The id ***** is kept for the numbering of new ids; choose another id"},
        {"+%2A%2A%2A%2A%2A+", "The id ***** is kept for the numbering of new ids; choose another id"},
    };
    for (const Case &c : cases) {
        const QByteArray body = "action=insert&itemid=" + c.id + "&send=Add";
        const QByteArray page = post(body, "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n"
                                           "Referer: http://127.0.0.1:2080/Newitem.html\r\n").bytes;
        EXPECT_TRUE(page.contains("<p>" + c.message + "<BR><BR></p>")) << c.id.left(20).toStdString() << "\n"
                                                                        << page.left(300).toStdString();
    }
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items"), count);
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = '*****'"), "0");
}

// Pages of 4 MB asked for by many connections that read nothing: the
// replies waiting for their readers are bounded together, those past the
// bound answered "503 Service Unavailable", and the memory comes back.
TEST_F(WebShare, BigPagesToManySlowReadersAreBounded)
{
    QTemporaryDir pages;
    QFile big(pages.filePath("big.html"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(4 * 1024 * 1024 - 16, 'x'));
    big.close();
    net::WebShareServer::setPagesFolder(pages.path());
    EXPECT_TRUE(get("/nothere.html").startsWith("HTTP/1.1 404"));
    const qint64 before = nettest::rssKb();
    nettest::ClickProbe probe;
    const QByteArray request = "GET /big.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n";
    const QByteArray out = nettest::runServed(
        nettest::python(), {testutil::env("HX_SOURCE_DIR") + "/tests/net/flood.py", "stall", "2080", "200",
                            QString::fromLatin1(request.toHex()), "4"});
    EXPECT_TRUE(out.contains("\"opened\": 200")) << out.toStdString();
    EXPECT_LT(probe.peakKb() - before, 150 * 1024);
    EXPECT_LT(probe.worstMs(), 100);
    nettest::serveFor(500);
    EXPECT_LT(nettest::rssKb(), before * 12 / 10 + 4096);
    // A reader that reads gets the page whole.
    const QByteArray whole = get("/big.html");
    EXPECT_TRUE(whole.startsWith("HTTP/1.1 200")) << whole.left(100).toStdString();
    EXPECT_TRUE(whole.endsWith(QByteArray(4 * 1024 * 1024 - 16, 'x')));
}

// A form that arrives while big pages to slow readers fill the bound of the
// replies in flight: it is booked, and its answer is small, so it goes to
// the browser as it is; a "busy, nothing was booked" in its place would
// have the user book again what is booked already.
TEST_F(WebShare, AFormBookedWhileBigRepliesFillTheBoundIsAnsweredWithItsOutcome)
{
    QTemporaryDir pages;
    for (const QString &f : QDir(net::WebShareServer::pagesFolder()).entryList(QDir::Files))
        QFile::copy(net::WebShareServer::pagesFolder() + "/" + f, pages.filePath(f));
    QFile big(pages.filePath("big.html"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(4 * 1024 * 1024 - 16, 'x'));
    big.close();
    net::WebShareServer::setPagesFolder(pages.path());
    const qint64 limit = net::webShare().ReplyBytesLimit;
    // Room for one big page to a reader that reads nothing, and no more.
    net::webShare().ReplyBytesLimit = big.size() + 100;
    QProcess stall;
    stall.start(nettest::python(), {testutil::env("HX_SOURCE_DIR") + "/tests/net/flood.py", "stall", "2080", "2",
                                    QString::fromLatin1(QByteArray("GET /big.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n").toHex()),
                                    "3"});
    ASSERT_TRUE(stall.waitForStarted());
    nettest::serveFor(1000);
    const nettest::Reply booked = post("action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2030&send=Book", kSameSite);
    EXPECT_TRUE(booked.bytes.contains("<p>Last Item Booked Out<BR><BR></p>")) << booked.bytes.left(300).toStdString();
    EXPECT_EQ(item("itemfield7, itemfield12"), "OUT|U1");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from log"), "1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stall.state() == QProcess::NotRunning; }, 20000));
    net::webShare().ReplyBytesLimit = limit;
}

// A page whose name a rebinding name server points at this machine gets
// no page and books nothing: the web share answers only a Host that names
// this machine, once. An id with letters beyond ASCII is stored as it was
// answered.
TEST_F(WebShare, ARequestForAnotherNameGetsNoPage)
{
    const QByteArray own = QHostInfo::localHostName().toUtf8();
    struct Case {
        QByteArray hosts;
        QByteArray status;
    } cases[] = {
        {"Host: evil.test:2080\r\n", "HTTP/1.1 421 "},
        {"Host: evil.test\r\n", "HTTP/1.1 421 "},
        {"Host: 127.0.0.1:2081\r\n", "HTTP/1.1 421 "},
        {"Host: 127.0.0.1:2080\r\nHost: evil.test:2080\r\n", "HTTP/1.1 400 "},
        {"Host: 127.0.0.1:2080\r\nHost: 127.0.0.1:2080\r\n", "HTTP/1.1 400 "},
        // A request that names no host at all names no site of this machine.
        {"", "HTTP/1.1 400 "},
        {"Host: 127.0.0.1:2080\r\n", "HTTP/1.1 200 "},
        {"Host: [::1]:2080\r\n", "HTTP/1.1 200 "},
        {"Host: localhost:2080\r\n", "HTTP/1.1 200 "},
        {"Host: " + own + ":2080\r\n", "HTTP/1.1 200 "},
        // The machine's own name on the local link, in capitals, and names
        // written with their final dot; a name that only begins or ends
        // like one of them is another site's.
        {"Host: " + own.toUpper() + ".LOCAL:2080\r\n", "HTTP/1.1 200 "},
        {"Host: " + own + ".local.:2080\r\n", "HTTP/1.1 200 "},
        {"Host: localhost.:2080\r\n", "HTTP/1.1 200 "},
        {"Host: " + own + ".evil.test:2080\r\n", "HTTP/1.1 421 "},
        {"Host: evil.local:2080\r\n", "HTTP/1.1 421 "},
        {"Host: x" + own + ".local:2080\r\n", "HTTP/1.1 421 "},
    };
    for (const Case &c : cases) {
        const QByteArray page = exchange(2080, "GET /Bookout.html HTTP/1.1\r\n" + c.hosts + "\r\n").bytes;
        EXPECT_TRUE(page.startsWith(c.status)) << c.hosts.toStdString() << page.left(60).toStdString();
        // The browser is told why it has no page, not left at a blank one.
        if (c.status == "HTTP/1.1 421 ")
            EXPECT_TRUE(page.endsWith("<p>This share answers only when it is opened by this machine's own name or "
                                      "address.</p></body></html>"))
                << page.toStdString();
    }
    // A form through a rebound name adds nothing, even with a matching Origin.
    const QString count = sql(init::dbNames.itemsbase, "select count(*) from items");
    EXPECT_EQ(post("action=insert&itemid=EVIL&send=Add",
                   "Host: evil.test:2080\r\nOrigin: http://evil.test:2080\r\nReferer: http://evil.test:2080/Newitem.html\r\n")
                  .bytes,
              net::kForbidden);
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items"), count);
    // A browser that opened the share by the machine's own name, in its DNS
    // domain when it has one, else on the local link, books through it.
    const QByteArray domain = QHostInfo::localDomainName().toUtf8();
    const QByteArray full = own + (domain.isEmpty() ? QByteArray(".local") : "." + domain) + ":2080";
    const QByteArray byName = post("action=insert&itemid=BYNAME&send=Add", "Host: " + full + "\r\nOrigin: http://" + full +
                                                                          "\r\nReferer: http://" + full + "/Newitem.html\r\n")
                                  .bytes;
    EXPECT_TRUE(byName.contains("<p>Last Item Added<BR><BR></p>")) << byName.left(300).toStdString();
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'BYNAME'"), "1");
    const QByteArray page = post("action=insert&itemid=%C3%89t%C3%A9%E2%82%AC%E4%B8%AD&send=Add",
                                 "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n"
                                 "Referer: http://127.0.0.1:2080/Newitem.html\r\n").bytes;
    EXPECT_TRUE(page.contains("Added<BR><BR>")) << page.left(300).toStdString();
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select hex(itemfield0) from items where itemfield1 is null and itemfield7 = 'NEW' "
                                   "and itemfield0 like '%t%'"),
              QString::fromLatin1(QByteArray("\xc3\x89t\xc3\xa9\xe2\x82\xac\xe4\xb8\xad").toHex().toUpper()));
}

// A browser or script that keeps its connection for the next request: the
// share ends each connection after its answer, and says so in the answer,
// so the client opens a new one instead of sending its next request into a
// closed one. One HTTP/1.1 client makes every request here on one
// connection object; each gets its page, the booking is made once, and a
// HEAD gets the headers alone.
TEST_F(WebShare, AClientKeepingItsConnectionGetsEveryAnswer)
{
    const QString client = QStringLiteral(R"(
import http.client, json
c = http.client.HTTPConnection('127.0.0.1', 2080, timeout=10)
form = {'Content-Type': 'application/x-www-form-urlencoded', 'Origin': 'http://127.0.0.1:2080',
        'Referer': 'http://127.0.0.1:2080/Bookout.html'}
out = []
for method, path, body in [('GET', '/', None), ('HEAD', '/Bookin.html', None), ('GET', '/Bookin.html', None),
                           ('POST', '/Bookout.html', 'action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book'),
                           ('GET', '/nothere.html', None), ('GET', '/Bookout.html', None)]:
    try:
        c.request(method, path, body, form if body else {})
        r = c.getresponse()
        if r.status == 303:  # a form's answer: the page it names, as a browser follows it
            r.read()
            c.request('GET', r.getheader('Location'))
            r = c.getresponse()
        out.append([method, path, r.status, r.getheader('Connection', ''), r.read().decode('utf-8')])
    except Exception as e:
        out.append([method, path, repr(e)])
print(json.dumps(out))
)");
    const QJsonArray answers =
        QJsonDocument::fromJson(nettest::runServed(nettest::python(), {QStringLiteral("-c"), client})).array();
    const struct {
        int status;
        const char *shows;
    } expected[] = {
        {200, "Use the links above"}, {200, ""}, {200, "<h1>Book Item In</h1>"},
        {200, "<p>Last Item Booked Out<BR><BR></p>"}, {404, "could not be found"}, {200, "<h1>Book Item Out</h1>"},
    };
    ASSERT_EQ(answers.size(), 6) << QJsonDocument(answers).toJson().toStdString();
    for (int i = 0; i < 6; ++i) {
        const QJsonArray a = answers.at(i).toArray();
        const std::string said = QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
        ASSERT_EQ(a.size(), 5) << said;
        EXPECT_EQ(a.at(2).toInt(), expected[i].status) << said;
        EXPECT_EQ(a.at(3).toString(), "close") << said;
        EXPECT_TRUE(a.at(4).toString().contains(expected[i].shows)) << said;
    }
    EXPECT_EQ(item("itemfield7, itemfield9, itemfield12"), "OUT|2025-02-01|U1");
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from curlist"), "1");

    // A HEAD is answered with the headers a GET would have, and no page.
    const nettest::Reply head = exchange(2080, "HEAD /Bookin.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n");
    EXPECT_TRUE(head.bytes.startsWith("HTTP/1.1 200 \r\nContent-Type: text/html; charset=utf-8\r\n")) << head.bytes.toStdString();
    EXPECT_TRUE(head.bytes.endsWith("\r\n\r\n")) << head.bytes.toStdString();
    EXPECT_TRUE(head.eof);
}

// A page of the folder that does not name its characters itself: the
// answer says the filled page is UTF-8, as it is, so a browser neither
// shows a user's accented name as other letters nor sends the form back in
// its own default characters, which would name no stored user. The client
// here reads and sends as a browser does: in the characters the answer
// declares, else in windows-1252.
TEST_F(WebShare, APageWithoutItsOwnCharsetIsReadAndSentAsUtf8)
{
    addUser(QString::fromUtf8("Zoë€"), {{2, "Zoe"}});
    QTemporaryDir pages;
    for (const QString &f : QDir(net::WebShareServer::pagesFolder()).entryList(QDir::Files))
        QFile::copy(net::WebShareServer::pagesFolder() + "/" + f, pages.filePath(f));
    QFile plain(pages.filePath("Lend.html"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("<html><body><p>%message</p><p>%report</p><form method=\"post\" action=\"/Lend.html\">"
                "<input name=\"action\" value=\"bookout\"><input name=\"userid\" value=\"%userid\">"
                "<input name=\"itemid\"><input name=\"dueback\"></form></body></html>");
    plain.close();
    net::WebShareServer::setPagesFolder(pages.path());
    const QString client = QStringLiteral(R"(
import urllib.request, urllib.parse, json
def charset(r):
    return r.headers.get_content_charset() or 'windows-1252'
page = urllib.request.urlopen(urllib.request.Request('http://127.0.0.1:2080/Lend.html'), timeout=10)
first = charset(page)
page.read()
body = urllib.parse.urlencode([('action', 'bookout'), ('userid', 'Zoë€'), ('itemid', 'I7'),
                               ('dueback', '01/02/2025'), ('send', 'Book')], encoding=first, errors='xmlcharrefreplace')
r = urllib.request.urlopen(urllib.request.Request('http://127.0.0.1:2080/Lend.html', body.encode('ascii'), {
    'Origin': 'http://127.0.0.1:2080', 'Referer': 'http://127.0.0.1:2080/Lend.html'}), timeout=10)
print(json.dumps([first, r.headers.get('Content-Type'), r.read().decode(charset(r), 'replace')]))
)");
    const QJsonArray a =
        QJsonDocument::fromJson(nettest::runServed(nettest::python(), {QStringLiteral("-c"), client})).array();
    const std::string said = QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
    ASSERT_EQ(a.size(), 3) << said;
    EXPECT_EQ(a.at(0).toString(), "utf-8") << said;
    EXPECT_EQ(a.at(1).toString(), "text/html; charset=utf-8") << said;
    EXPECT_TRUE(a.at(2).toString().contains("<p>Last Item Booked Out<BR><BR></p>")) << said;
    EXPECT_TRUE(a.at(2).toString().contains(QString::fromUtf8("value=\"Zoë€\""))) << said;
    EXPECT_EQ(item("itemfield7, itemfield12"), QString::fromUtf8("OUT|Zoë€"));
}

// A browser on the share's pages: a form posted from the page it shows, a
// redirect followed with a GET as browsers follow one, and a refresh or a
// step back that asks again for what the tab showed, a posted form posted
// again. Each case opens a tab of its own, books, refreshes, opens the home
// page and goes back; what the tab showed each time is printed. The stock item lent once, the item
// added once and the single item lent once, with the page still saying so
// after the refresh, is what a user means by the booking.
TEST_F(WebShare, ARefreshedAnswerBooksNothingAgain)
{
    addItem("S5", {{7, "IN"}, {29, "3"}});
    const QString browser = QStringLiteral(R"(
import http.client, json, re, sys
def fetch(method, path, body, referer):
    c = http.client.HTTPConnection('127.0.0.1', 2080, timeout=10)
    h = {'Referer': 'http://127.0.0.1:2080' + referer} if referer else {}
    if body is not None:
        h.update({'Content-Type': 'application/x-www-form-urlencoded', 'Origin': 'http://127.0.0.1:2080'})
    c.request(method, path, body, h)
    r = c.getresponse()
    page, location = r.read().decode('utf-8'), r.getheader('Location')
    c.close()
    return r.status, location, page
class Tab:
    def __init__(self):
        self.history = []
    def go(self, method, path, body=None, referer=None):
        status, location, page = fetch(method, path, body, referer)
        for _ in range(5):
            if status not in (301, 302, 303):
                break
            method, path, body = 'GET', location, None
            status, location, page = fetch(method, path, None, referer)
        self.history.append((method, path, body, referer))
        self.status, self.page = status, page
    def said(self):
        m = re.search(r'<p>(.*?)<BR><BR></p>', self.page)
        return '%d %s' % (self.status, m.group(1) if m else '-')
out = []
for page, body in json.loads(sys.argv[1]):
    tab = Tab()
    tab.go('GET', '/' + page)
    shown = tab.history[-1][1]
    tab.go('POST', '/' + page, body, shown)
    said = [tab.said()]
    tab.go(*tab.history[-1])  # refresh
    said.append(tab.said())
    tab.go('GET', '/')
    tab.go(*tab.history[-2])  # back to the answer
    said.append(tab.said())
    out.append(said)
print(json.dumps(out))
)");
    const struct {
        const char *page, *body, *says;
    } cases[] = {
        {"Bookout.html", "action=bookout&userid=U1&itemid=S5&dueback=01%2F02%2F2030&send=Book+Out", "Last Item Booked Out"},
        {"Bookin.html", "action=bookin&userid=U1&itemid=S5&send=Book+In", "Last Item Booked In"},
        {"Newitem.html", "action=insert&itemid=N5&send=Add", "Last Item Added"},
        {"Bookout.html", "action=bookout&userid=U1&itemid=I7&dueback=01%2F02%2F2030&send=Book+Out", "Last Item Booked Out"},
    };
    QJsonArray steps;
    for (const auto &c : cases)
        steps.append(QJsonArray{QString(c.page), QString(c.body)});
    const QByteArray printed = nettest::runServed(
        nettest::python(), {QStringLiteral("-c"), browser, QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact))});
    const QJsonArray said = QJsonDocument::fromJson(printed).array();
    ASSERT_EQ(said.size(), int(std::size(cases))) << printed.toStdString();
    for (int i = 0; i < said.size(); ++i) {
        const QString shown = QString("200 ") + cases[i].says;
        EXPECT_EQ(said.at(i).toVariant().toStringList().join(" / "), shown + " / " + shown + " / " + shown) << cases[i].body;
    }
    EXPECT_EQ(sql(init::dbNames.logbase, "select itemid, userid, status, units from log order by itemid, status"),
              "I7|U1|OUT|1\nS5|U1|IN|1\nS5|U1|OUT|1");
    EXPECT_EQ(sql(init::dbNames.logbase, "select itemid, userid, units from curlist"), "I7|U1|1");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7, itemfield29 from items where itemfield0 = 'S5'"), "IN|3");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'N5'"), "1");
    EXPECT_EQ(item("itemfield7, itemfield12"), "OUT|U1");
    // An outcome no longer kept (the program started since): the page, and
    // a word that what became of its form is not known here, rather than an
    // empty form that reads as one never sent.
    for (const QByteArray path : {"/Bookout.html?outcome=0123456789abcdef", "/Bookin.html?x=1&outcome="}) {
        const QByteArray gone = get(path);
        EXPECT_TRUE(gone.startsWith("HTTP/1.1 200 ")) << gone.left(100).toStdString();
        EXPECT_TRUE(gone.contains("<p>The outcome of the form sent from this page is no longer known here: the "
                                  "program may have been started again since. Check the item before you send the "
                                  "form again.<BR><BR></p>"))
            << gone.toStdString();
        EXPECT_TRUE(gone.contains("name=\"itemid\" value=\"\"")) << gone.toStdString();
    }
    EXPECT_TRUE(get("/Bookout.html?x=1").contains("<p><BR><BR></p>"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A browser's button pressed twice before the first answer came: the
// browser sends the form twice and shows the answer to the second. The
// form is done once and both answers show its outcome; the same values sent
// again from a fresh showing of the page, or changed on a page the browser
// stepped back to, are bookings of their own; a refused form sent again
// from its page is tried again. The client reads the page's form as a
// browser does and sends every field it holds; it keeps the pages it
// showed between its runs, as a browser's history does. A page of the
// folder written without the form's name ("Lend.html") gets it too.
TEST_F(WebShare, AFormSentTwiceByADoubleClickIsDoneOnce)
{
    addItem("S5", {{7, "IN"}, {29, "3"}});
    addItem("L4", {{7, "IN"}, {29, "1"}});
    QTemporaryDir pages;
    for (const QString &f : QDir(net::WebShareServer::pagesFolder()).entryList(QDir::Files))
        QFile::copy(net::WebShareServer::pagesFolder() + "/" + f, pages.filePath(f));
    QFile older(pages.filePath("Lend.html"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("<html><body><p>%message</p><FORM Method=POST action=\"/Lend.html\">"
                "<input type=\"hidden\" name=\"action\" value=\"bookout\"><input name=\"userid\">"
                "<input name=\"itemid\"><input name=\"dueback\"><input type=\"submit\" name=\"send\" value=\"Lend\">"
                "</FORM></body></html>");
    older.close();
    net::WebShareServer::setPagesFolder(pages.path());
    const QString browser = QStringLiteral(R"(
import http.client, json, re, socket, sys
from html.parser import HTMLParser
from urllib.parse import urlencode
class Form(HTMLParser):
    def __init__(self, page):
        super().__init__()
        self.fields = []
        self.feed(page)
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'input' and 'name' in a:
            self.fields.append([a['name'], a.get('value', '')])
def get(path):
    c = http.client.HTTPConnection('127.0.0.1', 2080, timeout=10)
    c.request('GET', path)
    r = c.getresponse()
    page = r.read().decode('utf-8')
    c.close()
    return page
def said(page):
    m = re.search(r'<p>(.*?)<BR><BR></p>', page)
    return m.group(1) if m else '-'
def press(page, fields, values, times):
    body = urlencode([(n, values.get(n, v)) for n, v in fields]).encode()
    request = ('POST /%s HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n'
               'Referer: http://127.0.0.1:2080/%s\r\nContent-Type: application/x-www-form-urlencoded\r\n'
               'Content-Length: %d\r\n\r\n' % (page, page, len(body))).encode() + body
    sent = []
    for _ in range(times):
        s = socket.create_connection(('127.0.0.1', 2080), timeout=10)
        s.sendall(request)
        sent.append(s)
    out = []
    for s in sent:
        reply = b''
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
        s.close()
        location = re.search(rb'\r\nLocation: (\S+)\r\n', reply)
        out.append(said(get(location.group(1).decode())) if location else reply.split(b'\r\n')[0].decode())
    return out
try:
    forms = json.load(open(sys.argv[2]))
except FileNotFoundError:
    forms = {}
out = []
for page, values, times, fresh in json.loads(sys.argv[1]):
    if fresh or page not in forms:
        forms[page] = Form(get('/' + page)).fields
    out.append(press(page, forms[page], values, times))
json.dump(forms, open(sys.argv[2], 'w'))
print(json.dumps(out))
)");
    struct Press {
        const char *page, *user, *item;
        int times;
        bool fresh;  // the page shown anew before the press, else the one shown before
        QString says;
    };
    const QString noUser = "No such " + init::data2title;
    const QList<QList<Press>> runs{
        {
            {"Bookout.html", "U1", "I7", 2, true, "Last Item Booked Out"},
            {"Bookout.html", "U1", "S5", 2, true, "Last Item Booked Out"},
            {"Newitem.html", "", "N5", 2, true, "Last Item Added"},
            {"Bookin.html", "U1", "I7", 2, true, "Last Item Booked In"},
            {"Bookout.html", "U1", "S5", 1, true, "Last Item Booked Out"},   // the same values again, a fresh page
            {"Bookout.html", "U2", "S5", 1, false, "Last Item Booked Out"},  // back to that page, the user changed
            {"Bookout.html", "U9", "I7", 1, true, noUser},
            {"Lend.html", "U1", "L4", 2, true, "Last Item Booked Out"},
        },
        // The user added at the desk meanwhile; back to the page of the refusal.
        {{"Bookout.html", "U9", "I7", 1, false, "Last Item Booked Out"}},
    };
    addUser("U2", {{2, "Bob"}});
    QTemporaryDir history;
    for (const QList<Press> &run : runs) {
        if (&run != &runs.first())
            addUser("U9", {{2, "Di"}});
        QJsonArray steps;
        for (const Press &c : run) {
            QJsonObject values{{"itemid", c.item}, {"dueback", "01/02/2030"}};
            if (*c.user)
                values.insert("userid", c.user);
            steps.append(QJsonArray{QString(c.page), values, c.times, c.fresh});
        }
        const QByteArray printed =
            nettest::runServed(nettest::python(), {QStringLiteral("-c"), browser,
                                                   QString::fromUtf8(QJsonDocument(steps).toJson(QJsonDocument::Compact)),
                                                   history.filePath("forms.json")});
        const QJsonArray said = QJsonDocument::fromJson(printed).array();
        ASSERT_EQ(said.size(), run.size()) << printed.toStdString();
        for (int i = 0; i < said.size(); ++i)
            EXPECT_EQ(said.at(i).toVariant().toStringList(), QStringList(run[i].times, run[i].says))
                << run[i].page << " " << run[i].user << " " << run[i].item;
    }
    EXPECT_EQ(sql(init::dbNames.logbase,
                  "select itemid, userid, status, sum(units), count(*) from log group by itemid, userid, status "
                  "order by itemid, userid, status"),
              "I7|U1|IN|1|1\nI7|U1|OUT|1|1\nI7|U9|OUT|1|1\nL4|U1|OUT|1|1\nS5|U1|OUT|2|2\nS5|U2|OUT|1|1");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7, itemfield29 from items where itemfield0 = 'S5'"), "OUT|0");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'N5'"), "1");
    EXPECT_EQ(item("itemfield7, itemfield12"), "OUT|U9");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The report of an item on loan shows the day it is due back as the
// booking page shows it, whatever form the date was stored in: an import
// writes dates in the user's own form, dotted, with the month's name, or
// leaves the day to the due moment beside it.
TEST_F(WebShare, TheReportShowsTheDueDayOfALoanInAnyStoredForm)
{
    addUser("U2", {{2, "Bob"}});
    const QString moment = QString::number(lookuputil::totalSeconds(QDateTime(QDate(2026, 3, 9), QTime(17, 0))));
    const struct {
        const char *locale, *due;
        QString moment;
        QDate shows;  // none: no due day in the report
    } cases[] = {
        {"en_US", "2026-03-09", "", QDate(2026, 3, 9)},
        {"en_US", "15/03/2025", "", QDate(2025, 3, 15)},
        {"en_GB", "09/03/2026", "", QDate(2026, 3, 9)},
        {"en_US", "09.03.26", moment, QDate(2026, 3, 9)},
        {"de_DE", "09.03.26", "", QDate(2026, 3, 9)},
        {"en_US", "15-Mar-2025", "", QDate(2025, 3, 15)},
        {"en_US", "9 March 2026", "", QDate(2026, 3, 9)},
        {"en_US", "soon", "", QDate()},
    };
    const QLocale was;
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        exec(init::dbNames.itemsbase, "update items set itemfield7 = 'OUT', itemfield9 = ?, itemfield17 = ?, "
                                      "itemfield12 = 'U1', itemfield29 = '0' where itemfield0 = 'I7'",
             {c.due, c.moment});
        const nettest::Reply r = post("action=bookout&userid=U2&itemid=I7&dueback=01%2f04%2f2026&send=Book", kSameSite);
        const QByteArray report = "<p class=\"report\">I7: OUT, User U1" +
                                  (c.shows.isValid()
                                       ? ", due back " + datastore::bookingforms::shortdate(c.shows).toUtf8()
                                       : QByteArray()) +
                                  "</p>";
        EXPECT_TRUE(r.bytes.contains(report)) << c.locale << " " << c.due << "\n" << r.bytes.toStdString();
    }
    QLocale::setDefault(was);
    EXPECT_EQ(item("itemfield7, itemfield12"), "OUT|U1");
}

// A browser that sends no Referer (its owner turned it off) still sends
// the form's Origin: it is answered with the page the form was posted to,
// ready for the next booking, not with the home page.
TEST_F(WebShare, AFormSentWithoutItsRefererIsAnsweredWithItsOwnPage)
{
    exec(init::dbNames.itemsbase, "update items set itemfield7 = 'OUT', itemfield12 = 'U1' where itemfield0 = 'I7'");
    exec(init::dbNames.logbase, "insert into curlist (itemid, userid, units, seconds) values ('I7', 'U1', 1, '2026-03-01')");
    const QByteArray body = "action=bookin&userid=U1&itemid=I7&send=Book";
    const nettest::Reply r =
        post(body, "Host: 127.0.0.1:2080\r\nOrigin: http://127.0.0.1:2080\r\n", "/Bookin.html");
    EXPECT_TRUE(r.bytes.startsWith("HTTP/1.1 200 OK\r\n")) << r.bytes.toStdString();
    EXPECT_TRUE(r.bytes.contains("<h1>Book Item In</h1>")) << r.bytes.toStdString();
    EXPECT_TRUE(r.bytes.contains("<p>Last Item Booked In<BR><BR></p>")) << r.bytes.toStdString();
    EXPECT_EQ(item("itemfield7"), "IN");
}

// A request that names its target whole, host and all, as a client sends
// it through a proxy (curl -x, a browser's proxy setting pointing here) and
// some send it to any server: the page the path names, the host it names
// checked as a Host header is, and a form so sent books.
TEST_F(WebShare, ARequestNamingItsTargetWholeIsAnswered)
{
    const QByteArray host = "Host: 127.0.0.1:2080\r\n";
    const struct {
        QByteArray request;
        QByteArray statusLine, shows;
    } cases[] = {
        {"GET http://127.0.0.1:2080/Bookout.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 ", "<h1>Book Item Out</h1>"},
        {"GET http://127.0.0.1:2080 HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 ", "Use the links above"},
        {"GET HTTP://localhost:2080/bookin.html?x=1 HTTP/1.1\r\nHost: localhost:2080\r\n\r\n", "HTTP/1.1 200 ",
         "<h1>Book Item In</h1>"},
        {"HEAD http://127.0.0.1:2080/Bookin.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 200 ", ""},
        // The host the target names is the one checked, whatever the
        // Host header says.
        {"GET http://elsewhere.example:2080/ HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 421 ", "own name or address"},
        {"GET http://127.0.0.1:2080/../default.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 ", "could not be found"},
        {"GET http:///Bookin.html HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 400 ", "could not be read"},
        {"GET http://127.0.0.1:2080/ HTTP/1.1\r\n\r\n", "HTTP/1.1 400 ", "named no host"},
    };
    for (const auto &c : cases) {
        const nettest::Reply r = exchange(2080, c.request);
        EXPECT_TRUE(r.bytes.startsWith(c.statusLine)) << c.request.left(50).toStdString() << " -> "
                                                      << r.bytes.left(200).toStdString();
        EXPECT_TRUE(r.bytes.contains(c.shows)) << c.request.left(50).toStdString() << " -> " << r.bytes.toStdString();
        EXPECT_TRUE(r.eof);
    }

    // curl told to go through a proxy here asks so.
    const QByteArray viaProxy =
        nettest::runServed("curl", {"-sS", "-i", "--max-time", "10", "-x", "http://127.0.0.1:2080",
                                    "http://127.0.0.1:2080/Bookout.html"});
    EXPECT_TRUE(viaProxy.startsWith("HTTP/1.1 200 ")) << viaProxy.toStdString();
    EXPECT_TRUE(viaProxy.contains("<h1>Book Item Out</h1>")) << viaProxy.toStdString();

    // A form: booked, and the browser sent on to the page it was posted to.
    const QByteArray body = "action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book";
    const nettest::Reply sent = exchange(
        2080, "POST http://127.0.0.1:2080/Bookout.html HTTP/1.1\r\n" + host +
                  "Origin: http://127.0.0.1:2080\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(sent.bytes.startsWith("HTTP/1.1 303 See Other\r\nLocation: /Bookout.html?outcome="))
        << sent.bytes.toStdString();
    EXPECT_EQ(item("itemfield7, itemfield12"), "OUT|U1");
}

// A database that cannot be opened is known as such for a few seconds: a
// run of forms naming it is answered at once ("Error adding record"), not
// each after the open's retries, while the window answers; a file put in
// its place is tried at once.
TEST_F(WebShare, ADatabaseThatCannotBeOpenedIsAnsweredAtOnce)
{
    const QString file = databaseutils::localdbpath(init::dbNames.itemsbase);
    const QString aside = file + QStringLiteral(".aside");
    QFile::remove(aside);
    // What twenty asks of a page cost, mostly the peer's own start for each,
    // which a loaded machine slows: the forms below may take two seconds
    // more, where forms each answered after the open's retries would take
    // some nine.
    QElapsedTimer base;
    base.start();
    for (int i = 0; i < 20; ++i) {
        const QByteArray page = exchange(2080, "GET /Newitem.html HTTP/1.1\r\n" + kSameSite + "\r\n").bytes;
        EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(200).toStdString();
    }
    const qint64 peerMs = base.elapsed();
    ASSERT_TRUE(QFile::rename(file, aside));
    nettest::ClickProbe probe;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 20; ++i) {
        const nettest::Reply r = post("action=insert&itemid=N10&send=Add1", kSameSite, "/Newitem.html");
        EXPECT_TRUE(r.bytes.contains("<p>Error adding record<BR><BR></p>")) << r.bytes.toStdString();
    }
    EXPECT_LT(t.elapsed(), peerMs + 2000) << "the peers alone " << peerMs << " ms";
    EXPECT_LT(probe.worstMs(), 100);
    ASSERT_TRUE(QFile::copy(aside, file));
    QFile::remove(aside);
    const nettest::Reply added = post("action=insert&itemid=N11&send=Add", kSameSite);
    EXPECT_TRUE(added.bytes.contains("<p>Last Item Added<BR><BR></p>")) << added.bytes.toStdString();
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select count(*) from items where itemfield0 = 'N11'"), "1");
}

// A booking names two databases, the users' and the items': while either
// cannot be opened, a run of booking forms is answered, saying the booking
// was not made, from the share's memory of the failure rather than each
// after the open's retries, while the window answers; the file put back is
// booked on at once. The share tells the log each open it waited through:
// at most one for each few seconds the failure is remembered, however slow
// the machine makes the forms, where forms each retried would be twenty.

} // namespace
namespace {
QStringList g_said;
QtMessageHandler g_before = nullptr;
void keepSaid(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("The web share could not open the database")))
        g_said << text;
    if (g_before)
        g_before(type, context, text);
}

TEST_F(WebShare, ABookingOnADatabaseThatCannotBeOpenedIsAnsweredAtOnce)
{
    struct Case {
        QString database;
        QByteArray body;
    };
    const Case cases[] = {
        {init::dbNames.itemsbase, "action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book"},
        {init::dbNames.itemsbase, "action=bookin&userid=U1&itemid=I7&send=Book"},
        {init::dbNames.userbase, "action=bookout&userid=U1&itemid=I7&dueback=01%2f02%2f2025&send=Book"},
    };
    for (const Case &c : cases) {
        const QString file = databaseutils::localdbpath(c.database);
        const QString aside = file + QStringLiteral(".aside");
        QFile::remove(aside);
        ASSERT_TRUE(QFile::rename(file, aside));
        // A failure an earlier case left in the share's memory is forgotten:
        // a program starts with none.
        net::OpenFailures::opened(c.database);
        nettest::ClickProbe probe;
        QElapsedTimer t;
        t.start();
        g_said.clear();
        g_before = qInstallMessageHandler(keepSaid);
        QByteArray first;
        for (int i = 0; i < 20; ++i) {
            const nettest::Reply r = post(c.body, kSameSite);
            const qsizetype at = r.bytes.indexOf("<p>");
            const QByteArray said = r.bytes.mid(at, r.bytes.indexOf("</p>", at) - at);
            if (i == 0)
                first = said;
            EXPECT_TRUE(r.bytes.startsWith("HTTP/1.1 200 OK\r\n")) << r.bytes.left(200).toStdString();
            EXPECT_EQ(said, first) << c.database.toStdString() << " " << c.body.toStdString();
            // Not "No such item": the item and the user are stored.
            EXPECT_EQ(said, "<p>The booking was not made.<BR><BR>");
        }
        qInstallMessageHandler(g_before);
        const qint64 took = t.elapsed();
        EXPECT_GE(g_said.size(), 1) << c.database.toStdString();
        EXPECT_LE(g_said.size(), 1 + took / net::OpenFailures::kKnownMs)
            << c.database.toStdString() << " " << c.body.toStdString() << ": " << g_said.size()
            << " opens waited through in " << took << " ms";
        EXPECT_LT(probe.worstMs(), 100);
        ASSERT_TRUE(QFile::rename(aside, file));
    }
    EXPECT_EQ(item("itemfield7"), "IN");
    const nettest::Reply booked = post(cases[0].body, kSameSite);
    EXPECT_TRUE(booked.bytes.contains("<p>Last Item Booked Out<BR><BR></p>")) << booked.bytes.toStdString();
    EXPECT_EQ(item("itemfield7"), "OUT");
}

// The web share of a station that shares one MariaDB database with
// another station.
class WebShareBesideAStation : public WebShare {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        if (!testutil::useMariaDb())
            HX_MISSING("no MariaDB server");
        const QString prefix = QStringLiteral("hxwebst_%1_").arg(testutil::runTag());
        for (QString *base : {&init::dbNames.itemsbase, &init::dbNames.userbase, &init::dbNames.locbase, &init::dbNames.logbase})
            *base = prefix + *base;
        dropDatabases();
        datastore::startingup = true;
        bookingdb::createTables();
        datastore::startingup = false;
        addUser("U1", {{2, "Ann"}});
        addUser("U2", {{2, "Bob"}});
        addItem("I7", {{7, "IN"}, {29, "1"}});
        startSharing();
    }
    void TearDown() override
    {
        dropDatabases();
        WebShare::TearDown();
        testutil::defaultDatabaseNames();
    }
    void dropDatabases()
    {
        for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
            testutil::MariaDbClient::fromEnv().run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    }
    // Rows read back through a connection of the server's own client.
    static QString maria(const QString &sql) { return testutil::MariaDbClient::fromEnv().run(sql).trimmed(); }
    QString items() const { return QStringLiteral("`%1`.items").arg(init::dbNames.itemsbase); }
    QString curlist() const { return QStringLiteral("`%1`.curlist").arg(init::dbNames.logbase); }
};

// The other station books the item out or in at the moment a browser asks
// this station for the same: the request waits for that booking and decides
// on what it left, so the single item is not lent to a second user, nor its
// count raised by a return that already came in.
TEST_F(WebShareBesideAStation, ABookingTheOtherStationIsMakingIsNotMadeAgain)
{
    const struct {
        QByteArray form;
        QString before;   // the item and the loans as the request first reads them
        QString station;  // the other station's booking of the same item
        QByteArray says;
        QString item, loans;
    } cases[] = {
        {"action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book",
         "UPDATE {items} SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'",
         "UPDATE {items} SET itemfield7 = 'OUT', itemfield12 = 'U2', itemfield29 = '0'; "
         "INSERT INTO {curlist} (itemid, userid, units, seconds) VALUES ('I7', 'U2', 1, '2026-04-01');",
         "<p>This item is already booked out<BR><BR></p>", "OUT\tU2\t0", "U2\t1"},
        {"action=bookin&userid=U2&itemid=I7&send=Book",
         "UPDATE {items} SET itemfield7 = 'OUT', itemfield12 = 'U2', itemfield29 = '0'; "
         "INSERT INTO {curlist} (itemid, userid, units, seconds) VALUES ('I7', 'U2', 1, '2026-04-01');",
         "UPDATE {items} SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'; DELETE FROM {curlist};",
         "<p>Item already booked in<BR><BR></p>", "IN\t\t1", ""},
    };
    auto tables = [this](QString sql) { return sql.replace("{items}", items()).replace("{curlist}", curlist()); };
    for (const auto &c : cases) {
        maria(tables("DELETE FROM {curlist}; " + c.before));
        // The other station's unit: the item's row locked, its rows
        // written, held a moment before the commit.
        QProcess station;
        station.start("mariadb", testutil::MariaDbClient::fromEnv().arguments(tables(
                                     "BEGIN; SELECT itemfield0 FROM {items} WHERE itemfield0 = 'I7' FOR UPDATE; " +
                                     c.station + "; SELECT SLEEP(2.5); COMMIT;")));
        ASSERT_TRUE(station.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                return maria("SELECT count(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User sleep' "
                             "AND INFO LIKE '%SLEEP(2.5)%'") == "1";
            },
            20000));
        const nettest::Reply r = post(c.form, kSameSite);
        EXPECT_TRUE(r.bytes.contains(c.says)) << c.form.toStdString() << "\n" << r.bytes.toStdString();
        station.waitForFinished(30000);  // false when it ended already
        ASSERT_EQ(station.state(), QProcess::NotRunning);
        ASSERT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
        EXPECT_EQ(maria(tables("SELECT itemfield7, itemfield12, itemfield29 FROM {items}")), c.item) << c.form.toStdString();
        EXPECT_EQ(maria(tables("SELECT userid, units FROM {curlist} ORDER BY userid")), c.loans) << c.form.toStdString();
    }
    EXPECT_EQ(maria(QStringLiteral("SELECT count(*) FROM `%1`.log").arg(init::dbNames.logbase)), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The other station keeps the item's row held in an open transaction (the
// server's own lock wait left as it is) while a browser books it: the page
// answers within a few seconds in the program's words, not the server's,
// and nothing is booked; once the other station lets go, the same booking
// is made.
TEST_F(WebShareBesideAStation, ABookingOfAnItemTheOtherStationHoldsIsAnsweredWithinSeconds)
{
    const QByteArray form = "action=bookout&userid=U1&itemid=I7&dueback=01%2f04%2f2026&send=Book";
    testutil::HeldRows station(QStringLiteral("SELECT itemfield0 FROM %1 WHERE itemfield0 = 'I7' FOR UPDATE").arg(items()));
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    nettest::Reply r = post(form, kSameSite);
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_TRUE(r.bytes.contains(testutil::heldRowsSaid().toUtf8())) << r.bytes.toStdString();
    EXPECT_FALSE(r.bytes.contains("Lock wait")) << r.bytes.toStdString();
    EXPECT_EQ(maria(QStringLiteral("SELECT itemfield7, itemfield29 FROM %1").arg(items())), "IN\t1");
    EXPECT_EQ(maria(QStringLiteral("SELECT count(*) FROM %1").arg(curlist())), "0");

    ASSERT_TRUE(station.release());
    r = post(form, kSameSite);
    EXPECT_EQ(maria(QStringLiteral("SELECT itemfield7, itemfield12 FROM %1").arg(items())), "OUT\tU1");
    EXPECT_EQ(maria(QStringLiteral("SELECT userid FROM %1").arg(curlist())), "U1");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
