// A booking station: books out and in through the booking engine as the
// booking page asks it (the user's record looked up, the quantity panel for
// stock items), without a main window, so that several of them run as
// separate processes against one database.
//
//   hx_station setup <server> <where> <stations>
//   hx_station run <server> <where> <station> <bookings> <random-start> <journal> <tag> [wait]
//   hx_station book <server> <where> <user> <item> <limit>
//
// With "wait" the station says "ready" on its output once it is set up and
// starts booking when a line arrives on its input (the station benchmark
// starts every station at once that way).
//
// "book" books one item out to one user with the preference "limititems"
// at <limit>, and says "booked" or "refused" and the messages shown on its
// output: a second booking station beside a test's own.
//
// A run appends to its journal "A <number>" before each booking and
// "R <number> <1|0>" after it (whether it was written), and "M <text>" for
// each message shown; each line is written at once, so a station killed at
// any moment leaves a journal that tells what it had done.
#include "station.h"

#include "app/App.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "prefs/prefs.h"
#include "records/booking.h"
#include "records/bookingtables.h"
#include "records/datastore.h"
#include "records/userlookup.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace du = databaseutils;


namespace {

int journal = -1;

void note(const QString &line)
{
    const QByteArray b = line.toUtf8() + '\n';
    if (::write(journal, b.constData(), size_t(b.size())) != b.size())
        std::perror("journal");
}

// Every message goes to the journal (or the output).
void say(const QString &text)
{
    if (journal >= 0)
        note(QStringLiteral("M ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    else
        std::printf("M %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
}

// Answers as the station's operator: Yes to the hand-over and extension
// questions of single items, No to taking a stock item's units from
// another user.
class StationOperator : public datastore::BookingQuestions {
public:
    bool stockItem = false;
    bool ask(const QString &, const QString &) override { return !stockItem; }
};

// What else the station's program says goes to the journal too.
class StationUi : public ui::UiService {
public:
    void message(const QString &text, const QString &) override { say(text); }
    ui::Answer question(const QString &, const QString &, bool, QWidget *) override { return ui::Answer::Yes; }
    bool prompt(const QString &, const QString &, QString &, bool) override { return false; }
    void progressShow(const QString &) override {}
    void progressSetCaption(const QString &) override {}
    void progressClose() override {}
    bool progressVisible() const override { return false; }
};

using bookingdb::exec;

int setup(int stations)
{
    bookingdb::createTables();
    auto item = [](const QString &id, int stock) {
        return exec(init::dbNames.itemsbase,
                    "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield12, itemfield29, itemfield36) "
                    "VALUES (?, ?, 'IN', '', ?, '')",
                    {id, QStringLiteral("Item ") + id, QString::number(stock)});
    };
    bool ok = true;
    for (const QString &id : station::sharedSingles())
        ok = ok && item(id, 1);
    for (const QString &id : station::sharedStock())
        ok = ok && item(id, station::kStockUnits);
    for (int s = 1; s <= stations; ++s) {
        for (const QString &id : station::ownItems(s))
            ok = ok && item(id, 1);
        ok = ok && exec(init::dbNames.userbase,
                        "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield4, userfield5) "
                        "VALUES (?, 'Ms', ?, 'Station', 'Dept', 'Room')",
                        {station::userOf(s), QStringLiteral("Op%1").arg(s)});
    }
    return ok ? 0 : 1;
}

// The stock items this station's user holds now.
QStringList heldStock(const QString &user)
{
    QStringList held;
    for (const QString &id : bookingdb::rows(init::dbNames.logbase, "SELECT itemid FROM curlist WHERE userid = ?", {user}))
        if (station::isStock(id))
            held << id;
    return held;
}

// The booking as the booking page asks for it once the user is looked up.
datastore::BookingRequest request(const QString &user, const QString &item, bool stockItem)
{
    datastore::BookingRequest r;
    r.userid = user;
    r.itemid = item;
    const userlookup::UserRecord found = userlookup::find(user);
    r.username = found.name;
    r.usercomment = found.comment;
    r.quantityPanel = stockItem;
    r.quantity = stockItem ? QStringLiteral("1") : QString();
    r.dueback = QStringLiteral("2030-01-01");
    return r;
}

int run(int station, int bookings, quint32 randomStart, const QString &journalPath, const QString &tag, bool wait)
{
    journal = ::open(QFile::encodeName(journalPath).constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (journal < 0)
        return 2;
    QRandomGenerator rng(randomStart);
    StationOperator answers;
    const QString user = station::userOf(station);
    auto pick = [&](const QStringList &from) { return from.at(int(rng.bounded(quint32(from.size())))); };
    if (wait) {
        std::printf("ready\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    for (int i = 0; i < bookings; ++i) {
        const bool out = rng.bounded(100) < 50;
        const int kind = int(rng.bounded(10));  // 0-3 shared single, 4-6 own, 7-9 shared stock
        QString item;
        if (kind < 4) {
            item = pick(station::sharedSingles());
        } else if (kind < 7) {
            item = pick(station::ownItems(station));
        } else if (out) {
            item = pick(station::sharedStock());
        } else {
            // An operator books in the stock units in hand: those the user holds.
            const QStringList held = heldStock(user);
            item = held.isEmpty() ? pick(station::sharedSingles()) : pick(held);
        }
        const QString number = tag + QLatin1Char('-') + QString::number(i);
        init::prefsdictionary.setValue("dispnumpre", tag + QLatin1Char('-'));
        init::prefsdictionary.setValue("dispnumbody", QString::number(i));
        answers.stockItem = station::isStock(item);
        const datastore::BookingRequest r = request(user, item, answers.stockItem);
        note(QStringLiteral("A ") + number);
        const datastore::BookingOutcome o = out ? datastore::bookout(r, answers) : datastore::bookin(r, answers);
        for (const QString &m : o.messages)
            say(m);
        note(QStringLiteral("R %1 %2").arg(number).arg(o.done ? 1 : 0));
    }
    ::close(journal);
    return 0;
}

int bookOne(const QString &user, const QString &item, int limit)
{
    init::prefsdictionary.setValue("limititems", limit);
    init::prefsdictionary.setValue("dispnumpre", "S-");
    init::prefsdictionary.setValue("dispnumbody", "1");
    StationOperator answers;
    const datastore::BookingOutcome o = datastore::bookout(request(user, item, false), answers);
    for (const QString &m : o.messages)
        say(m);
    std::printf("%s\n", o.done ? "booked" : "refused");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: hx_station setup|run <server> <where> ...\n");
        return 2;
    }
    QTemporaryDir support;
    init::resetRunState();
    App::setSupportLoc(support.path());
    init::prefolder = support.filePath("Preferences");
    QDir().mkpath(init::prefolder);
    StationUi ui;
    ui::install(&ui);
    station::useDatabases(args.at(2).toInt(), args.at(3));
    init::setDefaultPrefs();
    auto &p = init::prefsdictionary;
    p.setValue("bookingmode", 0);
    p.setValue("initialbooking", "OUT");
    p.setValue("duedatequantity", "Do not evaluate");
    p.setValue("multiitem", false);
    p.setValue("confirmbooking", false);
    p.setValue("limititems", 0);
    p.setValue("createitems", false);
    init::data1title = "item";
    init::data2title = "user";
    datastore::startingup = args.at(1) == QLatin1String("setup");
    int rc = 2;
    if (args.at(1) == QLatin1String("setup"))
        rc = setup(args.at(4).toInt());
    else if (args.at(1) == QLatin1String("run") && args.size() >= 9)
        rc = run(args.at(4).toInt(), args.at(5).toInt(), args.at(6).toUInt(), args.at(7), args.at(8),
                 args.value(9) == QLatin1String("wait"));
    else if (args.at(1) == QLatin1String("book") && args.size() >= 7)
        rc = bookOne(args.at(4), args.at(5), args.at(6).toInt());
    datastore::releaseheldbooking();
    // The ODBC connection goes before the program's objects do.
    du::closeSharedConnections();
    ui::install(nullptr);
    return rc;
}
