// Record insertion on the Halvex Server (server type 3), against a small
// peer on 127.0.0.1: the server's answer to the insert decides the outcome,
// so a refused row is reported and moves neither the count nor the numbering.
#include "recordlayerfixture.h"

#include "db/hxserver.h"
#include "db/hxserverpeer.h"
#include "records/booking.h"
#include "startpages/delete.h"
#include "uicommon/LimitedField.h"

using namespace recordtest;
using namespace hxservertest;

namespace {

// Answers a select with no rows, an insert of the id "TAKEN" with the
// server's key refusal, everything else with OK.
Answer ownServerAnswer(const QByteArray &request, int)
{
    if (request.contains(":SELECT"))
        return {{"itemfield0\rOK" + kEnd}};
    if (request.contains("INSERT INTO items") && request.contains("'TAKEN'"))
        return {{"Insert failed: primary key violation" + kEnd}};
    return {{kOk}};
}

class OwnServer : public RecordLayerTest {
protected:
    void SetUp() override
    {
        RecordLayerTest::SetUp();
        databaseutils::hxserver::resetSettings();
        databaseutils::hxserver::dropConnection();
        databaseutils::hxserver::setReplyTimeoutMs(2000);
        peer.answer = ownServerAnswer;
        databaseutils::hxserver::setPort(peer.port());
        datastore::dbconn.server = 3;
        datastore::dbconn.host = QStringLiteral("127.0.0.1");
        datastore::dbconn.dbusername = QStringLiteral("hxuser");
        init::dbNames.itemsbase = QStringLiteral("halvxitems");
        datastore::insertsteps().install(&steps);
    }
    void TearDown() override
    {
        databaseutils::hxserver::dropConnection();
        databaseutils::hxserver::resetSettings();
        RecordLayerTest::TearDown();
    }
    // The id check finds nothing; the numbering steps are noted.
    struct Steps : datastore::InsertSteps {
        bool recordalreadyexists(const QString &, const QString &, int) override { return false; }
        void serialinc(const QString &counter, const databaseutils::DbHandle &) override { moved << counter; }
        QStringList moved;
    } steps;
    QStringList &moved = steps.moved;
    Peer peer;
};

TEST_F(OwnServer, ARefusedInsertIsReportedAndMovesNothing)
{
    idSettings("item", "TAK", "EN", "");
    init::numitems = 5;
    datastore::currentitemdbindex = "OLD";
    mainwin::instance().Itemfield(0)->setText("TAKEN");
    datastore::dbaddrecord("items");
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().last(),
              QStringLiteral("Duplicated ID number. Could not add record. Please check serial number settings."));
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(init::numitems, 5);
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("OLD"));
    for (const QByteArray &r : peer.requests)
        EXPECT_FALSE(r.contains("UPDATE items")) << r.toStdString();
}

TEST_F(OwnServer, AStoredRowTakesItsValuesAsLiteralsAndMovesTheNumbering)
{
    idSettings("item", "NEW", "1", "");
    mainwin::instance().Itemfield(0)->setText("NEW1");
    mainwin::instance().Itemfield(1)->setText("O'Brien");
    datastore::dbaddrecord("items");
    EXPECT_TRUE(messages().isEmpty()) << messages();
    EXPECT_EQ(moved, QStringList{"item"});
    EXPECT_EQ(init::numitems, 1);
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("NEW1"));
    bool updated = false;
    for (const QByteArray &r : peer.requests)
        updated |= r.startsWith("halvxitems:UPDATE items SET itemfield1 = 'O''Brien'");
    EXPECT_TRUE(updated) << QByteArray(peer.requests.join('\n')).toStdString();
}

} // namespace

namespace {

// The own server has no transactions: a booking sends its statements one
// by one, each to the database it belongs to, and is made.
TEST_F(OwnServer, ABookingSendsItsStatementsOneByOne)
{
    init::dbNames.logbase = QStringLiteral("halvxlog");
    init::prefsdictionary.setValue("initialbooking", "OUT");
    init::prefsdictionary.setValue("bookingmode", 0);
    init::prefsdictionary.setValue("duedatequantity", "Do not evaluate");
    init::prefsdictionary.setValue("confirmbooking", false);
    EXPECT_TRUE(datastore::bookinout("OUT", "I1", "U1", "", "", "", "T1", "2026-03-17", "1", 1, 0, "", "0", "0", "0",
                                     ""));
    EXPECT_TRUE(messages().isEmpty()) << messages();
    QStringList sent;
    for (const QByteArray &r : peer.requests)
        sent << QString::fromUtf8(r.left(r.indexOf(' '))).trimmed();
    EXPECT_TRUE(sent.contains("halvxlog:INSERT") && sent.contains("halvxitems:UPDATE")) << sent.join(", ");
}

// The server runs each statement as it comes and has no transactions: a
// record deleted there goes, with its picture, and is counted out.
TEST_F(OwnServer, ADeleteSendsItsStatementsAndCountsTheRecordOut)
{
    init::dbNames.logbase = QStringLiteral("halvxlog");
    peer.answer = [](const QByteArray &request, int) -> Answer {
        if (request.contains(":SELECT itemfield0 FROM items"))
            return {{"itemfield0\rI1\rOK" + kEnd}};
        return ownServerAnswer(request, 0);
    };
    init::numitems = 2;
    startpages::dbdelete("I1", "items", 0);
    EXPECT_TRUE(messages().isEmpty()) << messages();
    QStringList sent;
    for (const QByteArray &r : peer.requests)
        sent << QString::fromUtf8(r).section(QLatin1Char('\r'), 0, 0).trimmed();
    EXPECT_TRUE(sent.contains("halvxitems:DELETE FROM items WHERE itemfield0 = 'I1'")) << sent.join("\n");
    EXPECT_TRUE(sent.contains("halvxlog:DELETE FROM reservelist WHERE itemid = 'I1'")) << sent.join("\n");
    EXPECT_EQ(init::numitems, 1);
}

} // namespace
