// The scanner-input server as the application object starts it: a line from
// a peer into the main window's focused text field, the bytes of its
// replies, and where it listens and whom it lets in.
#include "app/App.h"
#include "mainwindow/mainwindow.h"
#include "net/scannerserver.h"
#include "netfixture.h"
#include "state/dictionary.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QHostInfo>
#include <QLineEdit>
#include <QPushButton>

using nettest::exchange;

namespace {

const QByteArray kOk = QByteArrayLiteral("\x4f\x4b\x5c\x6e");
const QByteArray kNok = QByteArrayLiteral("\x4e\x4f\x4b\x5c\x6e");

class Scanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::prefsdictionary.Clear();
        mainwin::destroyInstance();
        restart();
        mainwin::main &w = mainwin::instance();
        field = new QLineEdit(&w);
        field->setText(QStringLiteral("before"));
        w.show();
        field->show();
        field->setFocus();
    }
    void TearDown() override
    {
        if (App::sServer)
            App::sServer->StopListening();
        App::serv = 0;
        mainwin::destroyInstance();
        init::prefsdictionary.Clear();
    }
    // Started as the open event starts it.
    void restart()
    {
        if (App::sServer && App::sServer->isListening())
            App::startstopserver();
        App::startstopserver();
        if (App::serv != 1)
            HX_MISSING("the scanner port 6789 is taken on this machine");
    }
    QLineEdit *field = nullptr;
    ui::ScopedRecordingUi rec;
};

} // namespace

TEST_F(Scanner, ALineIntoTheFocusedField)
{
    ASSERT_TRUE(App::sServer->isListening());
    struct Case {
        QList<QByteArray> parts;
        QByteArray reply;
        QString field;
    } cases[] = {
        {{"GET /?scan=ABC123 HTTP/1.1\r\nHost: localhost:6789\r\n\r\n"}, kOk, "ABC123"},
        {{"GET /?id=7&scan=5 HTTP/1.1\r\n"}, kOk, "5"},
        {{"GET /?scan=12%2034 HTTP/1.1\r\n"}, kOk, "12%2034"},
        {{"GET /?scan=99\n"}, kOk, "99"},
        {{"GET /?scan=NOEND"}, kOk, "NOEND"},                  // read after half a second of quiet
        {{"GET /?sc", "an=SPLIT HTTP/1.1\r\n"}, kOk, "SPLIT"},  // two pieces, one request
        {{"GET /index.html HTTP/1.1\r\n"}, kNok, "before"},
        {{QByteArray("GET /?scan=A") + '\0' + "B HTTP/1.1\r\n"}, kNok, "before"},
        {{"GET /?scan=\xff HTTP/1.1\r\n"}, kNok, "before"},
        {{"POST /?scan=1 HTTP/1.1\r\n"}, "", "before"},        // closed unanswered
        {{"GET /?scan=" + QByteArray(1024 * 1024, 'A')}, "", "before"},
    };
    for (const Case &c : cases) {
        field->setText(QStringLiteral("before"));
        const nettest::Reply r = exchange(6789, c.parts, 0.2);
        EXPECT_EQ(r.bytes.toHex(), c.reply.toHex()) << c.parts.first().left(40).toStdString();
        EXPECT_TRUE(r.eof || r.reset) << c.parts.first().left(40).toStdString();
        EXPECT_EQ(field->text(), c.field) << c.parts.first().left(40).toStdString();
    }
    // Over IPv6 too.
    EXPECT_EQ(exchange(6789, {"GET /?scan=V6 HTTP/1.1\r\n"}, 0, {}, "::1").bytes, kOk);
    EXPECT_EQ(field->text(), "V6");
}

TEST_F(Scanner, NoEditableFieldWithTheFocusIsNok)
{
    const QByteArray line = "GET /?scan=X HTTP/1.1\r\n";
    field->setReadOnly(true);
    EXPECT_EQ(exchange(6789, line).bytes, kNok);
    field->setReadOnly(false);
    auto *button = new QPushButton(&mainwin::instance());
    button->show();
    button->setFocus();
    EXPECT_EQ(exchange(6789, line).bytes, kNok);
    EXPECT_EQ(field->text(), "before");
    mainwin::destroyInstance();
    EXPECT_EQ(exchange(6789, line).bytes, kNok);
}

TEST_F(Scanner, ListensOnLoopbackUnlessPeersAreListed)
{
    QStringList where;
    for (const QHostAddress &a : App::sServer->addresses())
        where << a.toString();
    where.sort();
    EXPECT_EQ(where, (QStringList{"127.0.0.1", "::1"}));
    if (!nettest::addPeerAddresses())
        HX_MISSING("cannot add the peers' addresses (ip addr, the test run's network namespace)");
    // Not reachable from another address of this machine.
    EXPECT_TRUE(exchange(6789, {"GET /?scan=NO HTTP/1.1\r\n"}, 0, {}, "10.77.0.1").bytes.isEmpty());

    init::prefsdictionary.setValue(QStringLiteral("scannerpeers"), QStringLiteral("10.77.0.1, 192.168.9.0/24 junk"));
    restart();
    ASSERT_EQ(App::sServer->addresses(), QList<QHostAddress>{QHostAddress(QHostAddress::Any)});
    nettest::Reply listed = exchange(6789, {"GET /?scan=PEER HTTP/1.1\r\n"}, 0, "10.77.0.1", "10.77.0.1");
    EXPECT_EQ(listed.bytes, kOk);
    EXPECT_EQ(field->text(), "PEER");
    nettest::Reply other = exchange(6789, {"GET /?scan=OTHER HTTP/1.1\r\n"}, 0, "10.77.0.2", "10.77.0.1");
    EXPECT_TRUE(other.bytes.isEmpty());
    EXPECT_TRUE(other.eof || other.reset);
    EXPECT_EQ(field->text(), "PEER");
    EXPECT_EQ(exchange(6789, QByteArray("GET /?scan=LOCAL HTTP/1.1\r\n")).bytes, kOk);
}

TEST_F(Scanner, ABrowsersCrossSiteRequestTypesNothing)
{
    // What a page of another site makes the local browser send, and what a
    // scanner or a typed address sends.
    const QByteArray line = "GET /?scan=TYPED HTTP/1.1\r\nHost: 127.0.0.1:6789\r\n";
    struct Case {
        QByteArray headers;
        QByteArray reply;
        QString field;
    } cases[] = {
        {"Origin: http://evil.example\r\n\r\n", kNok, "before"},
        {"Origin: null\r\n\r\n", kNok, "before"},
        {"Referer: http://evil.example/page.html\r\n\r\n", kNok, "before"},
        {"Referer: http://127.0.0.1:8000/page.html\r\n\r\n", kNok, "before"},
        {"Sec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n\r\n", kNok, "before"},
        {"Sec-Fetch-Site: same-site\r\n\r\n", kNok, "before"},
        // Headers split from the line: read before the answer.
        {"User-Agent: x\r\nSec-Fetch-Site: cross-site\r\n\r\n", kNok, "before"},
        {"Sec-Fetch-Site: none\r\n\r\n", kOk, "TYPED"},
        {"Referer: http://127.0.0.1:6789/\r\n\r\n", kOk, "TYPED"},
        {"\r\n", kOk, "TYPED"},
    };
    for (const Case &c : cases) {
        field->setText(QStringLiteral("before"));
        const nettest::Reply r = exchange(6789, {line, c.headers}, 0.1);
        EXPECT_EQ(r.bytes.toHex(), c.reply.toHex()) << c.headers.toStdString();
        EXPECT_EQ(field->text(), c.field) << c.headers.toStdString();
    }
}

TEST_F(Scanner, PeersInTheirIpv6FormAndLoopbackPeers)
{
    if (!nettest::addPeerAddresses())
        HX_MISSING("cannot add the peers' addresses (ip addr, the test run's network namespace)");
    // Only this machine listed: still only the loopback addresses.
    init::prefsdictionary.setValue(QStringLiteral("scannerpeers"), QStringLiteral("127.0.0.1"));
    restart();
    QStringList where;
    for (const QHostAddress &a : App::sServer->addresses())
        where << a.toString();
    where.sort();
    EXPECT_EQ(where, (QStringList{"127.0.0.1", "::1"}));
    EXPECT_TRUE(exchange(6789, {"GET /?scan=NO HTTP/1.1\r\n"}, 0, "10.77.0.1", "10.77.0.1").bytes.isEmpty());
    // An IPv4 peer written in its IPv6 form is that peer.
    init::prefsdictionary.setValue(QStringLiteral("scannerpeers"), QStringLiteral("::ffff:10.77.0.1"));
    restart();
    EXPECT_EQ(exchange(6789, {"GET /?scan=MAPPED HTTP/1.1\r\n"}, 0, "10.77.0.1", "10.77.0.1").bytes, kOk);
    EXPECT_EQ(field->text(), "MAPPED");
    EXPECT_TRUE(exchange(6789, {"GET /?scan=NO HTTP/1.1\r\n"}, 0, "10.77.0.2", "10.77.0.1").bytes.isEmpty());
    EXPECT_EQ(field->text(), "MAPPED");
}

// A page whose name a rebinding name server points at 127.0.0.1 makes the
// browser send that name as its Host, with no Origin or Referer: the
// scanner types only for a Host that names this machine (and for a
// scanner's bare line, which has none); an id the web share would refuse
// is not typed either.
TEST_F(Scanner, ARequestForAnotherNameOrAnOddIdTypesNothing)
{
    if (!nettest::addPeerAddresses())
        HX_MISSING("cannot add the peers' addresses (ip addr, the test run's network namespace)");
    const QByteArray line = "GET /?scan=TYPED HTTP/1.1\r\n";
    const QByteArray own = QHostInfo::localHostName().toUtf8();
    struct Case {
        QByteArray headers;
        QByteArray reply;
        QString field;
    } cases[] = {
        {"Host: evil.test:6789\r\n\r\n", kNok, "before"},
        {"Host: evil.test\r\n\r\n", kNok, "before"},
        {"Host: 127.0.0.1:6789\r\nHost: evil.test:6789\r\n\r\n", kNok, "before"},
        {"host: 127.0.0.1:6789\r\nHOST: 127.0.0.1:6789\r\n\r\n", kNok, "before"},
        {"Host: 127.0.0.1:8080\r\n\r\n", kNok, "before"},
        {"Host: 127.0.0.1:6789\r\n\r\n", kOk, "TYPED"},
        {"Host: [::1]:6789\r\n\r\n", kOk, "TYPED"},
        {"Host: 127.5.6.7:6789\r\n\r\n", kOk, "TYPED"},
        {"Host: LOCALHOST:6789\r\n\r\n", kOk, "TYPED"},
        {"Host: " + own + ":6789\r\n\r\n", kOk, "TYPED"},
        {"Host: 10.77.0.1:6789\r\n\r\n", kOk, "TYPED"},  // one of this machine's addresses
    };
    for (const Case &c : cases) {
        field->setText(QStringLiteral("before"));
        const nettest::Reply r = exchange(6789, {line, c.headers}, 0.1);
        EXPECT_EQ(r.bytes.toHex(), c.reply.toHex()) << c.headers.toStdString();
        EXPECT_EQ(field->text(), c.field) << c.headers.toStdString();
    }
    // A peer the peers list names may be the Host as well.
    init::prefsdictionary.setValue(QStringLiteral("scannerpeers"), QStringLiteral("10.77.0.0/24"));
    restart();
    EXPECT_EQ(exchange(6789, {line, "Host: 10.77.0.9:6789\r\n\r\n"}, 0.1).bytes, kOk);
    EXPECT_EQ(exchange(6789, {line, "Host: 10.78.0.9:6789\r\n\r\n"}, 0.1).bytes, kNok);
    // Invisible characters that change what an id reads as.
    for (const QByteArray &odd : {QByteArray("%EF%BB%BFab"), QByteArray("\xef\xbb\xbf" "ab"), QByteArray("\xef\xbf\xbe" "ab"),
                                  QByteArray("a\xe2\x80\xae" "b"), QByteArray("a\xe2\x80\x8b" "b"), QByteArray("a\xe2\x80\xa8" "b")}) {
        field->setText(QStringLiteral("before"));
        const QByteArray reply = exchange(6789, {"GET /?scan=" + odd + " HTTP/1.1\r\n"}).bytes;
        if (odd.startsWith('%'))
            EXPECT_EQ(reply, kOk);  // typed as written: the value is not decoded
        else
            EXPECT_EQ(reply, kNok) << odd.toHex().toStdString();
        EXPECT_EQ(field->text(), odd.startsWith('%') ? QString::fromLatin1(odd) : QStringLiteral("before"));
    }
}
