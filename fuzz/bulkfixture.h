/*
 * The first call of folder() sets up the whole environment, and later calls just return the same
 * directory. write() goes through folder() itself, but exec() and rows() open a database by name,
 * so a harness must have called folder() before them. The settings live in the program's own
 * globals, pointed at the temporary directory. Rows stay in the databases from one input to the
 * next, so a harness that needs a clean table must empty it.
 */
#pragma once
// What the harnesses of the record layer's file readers share: a support
// folder of their own with the four databases made by the program's own
// schema (SQLite files), a UI service that answers nothing and shows
// nothing, the Control key never held, and the reader's file written from
// the input.
#include "db/databaseutils.h"
#include "db/schema.h"
#include "state/dictionary.h"
#include "prefs/prefslinks.h"
#include "records/datastore.h"
#include "state/appstate.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <cstdint>

namespace fuzzfixture {

// Refusing every question and prompt at once lets the code under test run on without a person to
// answer.
class QuietUi : public ui::UiService {
public:
    void message(const QString &text, const QString &) override { last = text; }
    ui::Answer question(const QString &, const QString &, bool, QWidget *) override { return ui::Answer::No; }
    bool prompt(const QString &, const QString &, QString &, bool) override { return false; }
    void progressShow(const QString &) override {}
    void progressSetCaption(const QString &) override {}
    void progressClose() override {}
    bool progressVisible() const override { return false; }
    // Holds the latest message only, since each call overwrites it.
    QString last;
};

// Fixed answers make a branch on a held key go the same way for every input.
class NoKeys : public init::KeyboardAndScreens {
public:
    bool shiftDown() override { return false; }
    bool altDown() override { return false; }
    bool controlDown() override { return false; }
    int screenCount() override { return 1; }
};

// The folder the inputs are written into, made once for the whole run.
inline QTemporaryDir &folder()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does,
    // hence static.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    // The static initialiser makes this run once. quiet and keys are static too, because their
    // addresses are handed out and must stay valid after the lambda returns.
    static bool ready = [] {
        static QuietUi quiet;
        static NoKeys keys;
        ui::install(&quiet);
        init::keyboardandscreens().install(&keys);
        AppState::setSupportLoc(dir.path());
        init::prefolder = dir.filePath(QStringLiteral("Preferences"));
        datastore::dbconn.datalocation = dir.path() + QLatin1Char('/');
        datastore::dbconn.server = 0;
        init::prefsdictionary.setValue(QStringLiteral("sptdata"), dir.path());
        init::dbNames.itemsbase = QStringLiteral("halvxitems");
        init::dbNames.userbase = QStringLiteral("halvxusers");
        init::dbNames.locbase = QStringLiteral("halvxloc");
        init::dbNames.logbase = QStringLiteral("halvxlog");
        init::data1title = QStringLiteral("item");
        namespace du = databaseutils;
        // Raised only while the databases and tables are made, and lowered before a harness runs
        // its input.
        datastore::startingup = true;
        for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
            du::createnewdb(db);
        du::dbcreatetablesB(init::dbNames.itemsbase, "items");
        du::dbcreatetablesB(init::dbNames.userbase, "users");
        du::dbcreatetablesB(init::dbNames.locbase, "locations");
        for (const char *t : {"log", "curlist", "loclist", "reservelist", "complist"})
            du::dbcreatetablesB(init::dbNames.logbase, t);
        datastore::startingup = false;
        return true;
    }();
    (void)ready;
    return dir;
}

// Truncation matters because names are reused: 3 bytes written after 10 leave a file of 3. The
// file is closed on return, so the caller can read the path at once.
inline QString write(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = folder().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

// Opens and closes its own handle, also when the statement fails.
inline bool exec(const QString &base, const QString &sql, const QVariantList &values = {})
{
    databaseutils::DbHandle db = databaseutils::dbopen(base);
    const bool ok = databaseutils::datasqlexecute(db, sql, values);
    databaseutils::dbclose(db);
    return ok;
}

// One string per row, cells joined by U+001F: cells A and 5 give "A", U+001F, "5". A null record
// set gives an empty list, just as no rows do.
inline QStringList rows(const QString &base, const QString &sql)
{
    namespace du = databaseutils;
    QStringList out;
    du::DbHandle db = du::dbopen(base);
    du::RecordSetPtr rs = du::datasqlselect(db, sql);
    while (rs && !rs->atEOF()) {
        QStringList cols;
        // Fields count from 1, so the last index is FieldCount() itself.
        for (int i = 1; i <= rs->FieldCount(); ++i)
            cols << rs->IdxField(i)->StringValue();
        out << cols.join(QChar(0x1F));
        rs->MoveNext();
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    return out;
}

} // namespace fuzzfixture
