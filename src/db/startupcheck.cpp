#include "db/startupcheck.h"

#include "db/databaseutils.h"
#include "db/quiet.h"
#include "db/schema.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

namespace databaseutils {

namespace {

// The keyboard as the window system reports it.
class KeyboardCommandKey : public CommandKey {
public:
    bool down() override
    {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false; // no window system: no keyboard to read
        return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    }
};

struct LogicalDatabase {
    QString name;
    QStringList tables;
    QString failure;  // shown when the database cannot be created
};

// The four databases of the check with their tables, in the order they are handled.
QList<LogicalDatabase> checkedDatabases()
{
    return {
        {init::dbNames.itemsbase, {QStringLiteral("items")}, QStringLiteral("Could not create items database table")},
        {init::dbNames.userbase, {QStringLiteral("users")}, QStringLiteral("Could not create users database table")},
        {init::dbNames.locbase, {QStringLiteral("locations")}, QStringLiteral("Could not create locations database table")},
        {init::dbNames.logbase,
         {QStringLiteral("log"), QStringLiteral("curlist"), QStringLiteral("loclist"), QStringLiteral("complist"),
          QStringLiteral("reservelist"), QStringLiteral("depositlist")},
         QStringLiteral("Could not create log database table")},
    };
}

void createTables(const LogicalDatabase &d)
{
    for (const QString &t : d.tables)
        dbcreatetablesB(d.name, t);
}

// A local database file cut down to nothing (a full disk, a copy stopped
// half-way) still opens as an empty database: every page would then say
// "no such table" and the backup would copy the empty file over the day's
// good copy. The set-up makes its files with their tables at once, so an
// empty file at an ordinary start is one that lost its data.
bool anEmptyLocalFile(const QList<LogicalDatabase> &databases, QString &which)
{
    for (const LogicalDatabase &d : databases) {
        const QFileInfo file(localdbpath(d.name));
        if (file.isFile() && file.size() == 0) {
            which = d.name;
            return true;
        }
    }
    return false;
}

// A local database file that holds none of its database's tables (another
// program's file put in its place, or one whose tables were all dropped)
// opens without a word: every count reads 0, every page stands empty and
// the backup keeps it as the day's copy. The set-up makes the tables with
// the file, so at an ordinary start such a file is one that lost its data.
// A file that does not open is left to the first open that needs it.
bool holdsNoneOfItsTables(const LogicalDatabase &d)
{
    if (!QFileInfo(localdbpath(d.name)).isFile())
        return false;
    DbHandle db;
    {
        Quiet quiet;
        db = openrealdb(d.name);
    }
    if (!db)
        return false;
    QStringList marks;
    QVariantList names;
    for (const QString &t : d.tables) {
        marks << QStringLiteral("?");
        names << t.toLower();
    }
    RecordSetPtr rs = datasqlselect(db,
                                    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                   "lower(name) IN (") +
                                        marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                    names);
    const bool none = rs && !rs->atEOF() && rs->IdxField(1) && rs->IdxField(1)->IntegerValue() == 0;
    if (rs)
        rs->Close();
    dbclose(db);
    return none;
}

bool aLocalFileThatLostItsTables(const QList<LogicalDatabase> &databases, QString &which)
{
    for (const LogicalDatabase &d : databases) {
        if (holdsNoneOfItsTables(d)) {
            which = d.name;
            return true;
        }
    }
    return false;
}

// Exit code of the program when the databases cannot be set up.
constexpr int kDatabaseFailureExit = 1;

} // namespace

QStringList tablesOfDatabase(const QString &name)
{
    for (const LogicalDatabase &d : checkedDatabases())
        if (d.name == name)
            return d.tables;
    return {};
}

wiring::Slot<CommandKey> &commandkey()
{
    return wiring::slotOf<CommandKey, KeyboardCommandKey, "databaseutils::CommandKey">();
}

bool commandKeyDown() { return commandkey()->down(); }

namespace {
bool check();
} // namespace

bool databasesOutOfReach() { return datastore::outOfReach; }

bool initialisedatabasesA()
{
    const bool ok = check();
    datastore::outOfReach = !ok;
    return ok;
}

namespace {

bool check()
{
    try {
        if (datastore::dbconn.server == 2)
            openODBCdb();

        // At an ordinary start, the folder of the local files has gone:
        // nothing is made, and the start-up stage goes on to the settings.
        if (const QString gone = init::initialsetup == -1 ? QString() : missingDataFolder(); !gone.isEmpty()) {
            ui::msgbox(missingDataFolderText(gone));
            return false;
        }

        const QList<LogicalDatabase> databases = checkedDatabases();
        if (init::initialsetup == -1) {
            // The database set-up: every database is made when it is missing.
            for (const LogicalDatabase &d : databases) {
                if (!dbdatabaseexists(d.name)) {
                    createnewdb(d.name);
                    if (!dbdatabaseexists(d.name)) {
                        ui::msgbox(d.failure);
                        init::quitApplication(kDatabaseFailureExit);
                        return false;
                    }
                }
                createTables(d);
            }
        } else if (QString empty; datastore::dbconn.server == 0 && (anEmptyLocalFile(databases, empty) ||
                                                                     aLocalFileThatLostItsTables(databases, empty))) {
            ui::msgbox(QStringLiteral("The database ") + empty +
                       QStringLiteral(" couldn't be opened. It is probably damaged. Restore from backup."));
            dontbackup = true;
            init::quitApplication(kDatabaseFailureExit);
            return false;
        } else if (commandKeyDown()) {
            // An ordinary start with Control held: existing databases are
            // brought up to date; missing ones are left to the set-up.
            for (const LogicalDatabase &d : databases)
                if (dbdatabaseexists(d.name))
                    createTables(d);
        }

        if (commandKeyDown())
            fixcurlist();

        if (datastore::dbconn.server == 0)
            return true;
        for (const QString &name : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase}) {
            if (!dbdatabaseexists(name)) {
                ui::msgbox(QStringLiteral("One or more of the databases cannot be reached, please check database "
                                          "settings in preferences and try again"));
                return false;
            }
        }
        return true;
    } catch (...) {
        ui::msgbox(QStringLiteral("Unable to connect to databases, quitting Halvex, please check settings and try again"));
        init::quitApplication(kDatabaseFailureExit);
        return false;
    }
}

} // namespace

} // namespace databaseutils
