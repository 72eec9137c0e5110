// Label-printer installation: the printer-model database, the PPD from the
// template (checked by cupstestppd), the queue name, the lpadmin vector and
// its failures, the connection test, the window's model choices, and whole
// installs against the test print scheduler with its stand-in usb backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <QTest>
#include <QSignalBlocker>
#include <QScopeGuard>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <signal.h>
#include <unistd.h>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "platform/privileged.h"
#include "support/fakebundle.h"
#include "support/testutil.h"
#include "thermaldriver/thermaldriver.h"
#include "thermalinstall/installwindow.h"
#include "thermalinstall/ppd.h"
#include "thermalinstall/printersdb.h"
#include "thermalinstall/queue.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "thermalwin/thermalwin.h"
#include "uicommon/popmenu.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

using namespace printerinstall;

namespace {

// Resolves a path from the source tree's root, taken from HX_SOURCE_DIR, so the tests find the
// shipped SQL and template from whatever working directory they are started in.
QString source(const QString &rel) { return QDir(testutil::env("HX_SOURCE_DIR")).filePath(rel); }

// A database made by sqlite3 from SQL text; empty path when the tool fails.
QString makeDb(const QString &folder, const QString &name, const QByteArray &sql)
{
    // The name passed in becomes the database's file name, so two databases made in one folder
    // need different names. With an equal name sqlite3 would open the earlier file and run the new
    // SQL on top of its tables.
    const QString path = QDir(folder).filePath(name);
    QProcess p;
    // The tool gets just the file as its argument and reads the statements from its standard
    // input, so the SQL needs no shell quoting and can hold quotes and line ends as they are.
    p.start(QStringLiteral("sqlite3"), {path});
    if (!p.waitForStarted(5000))
        return {};
    p.write(sql);
    // Closing the input tells sqlite3 that the SQL has ended. Without it the tool would go on
    // waiting for more, and the wait below would run to its ten seconds.
    p.closeWriteChannel();
    p.waitForFinished(10000);
    return p.exitCode() == 0 ? path : QString();
}

// The SQL text the shipped database is built from, or an empty array when it cannot be read.
// Several tests cut it at its first "INSERT", which keeps the real table definition and lets them
// put rows of their own behind it.
QByteArray shippedSql()
{
    QFile f(source(QStringLiteral("src/thermalinstall/printersDB.sql")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a command line tool gave back. The code stays -1 when the tool could not be started or did
// not end within a minute; an exit status is never negative, so callers read a negative code as
// "tool missing" and anything else as the tool's own verdict.
struct ToolOut {
    int code = -1;
    QString out;
};
ToolOut run(const QString &program, const QStringList &args)
{
    QProcess p;
    // Error output is merged into the normal output, so the text a failed check prints holds the
    // tool's complaint, and searches in the output see both streams.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolOut r;
    // A program that is not installed fails at the first wait. The result then goes back
    // unchanged, with code -1 and no text.
    if (!p.waitForStarted(5000) || !p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// The installation's files as the program lays them out: the bundled copy
// holding the printer-model database, "default.ppd" beside it, and the
// support folder the PPDs go into.
struct TestFolders {
    // The database file, the template file and the folder above "PPDs", in the order makePPD takes
    // them after the choices. Tests overwrite the database path to point a build at another file,
    // or at none.
    QString db, templ, supportPath;
};

// Gives each test a resources folder of its own in a temporary directory, laid out so that the
// program's own look-ups find it, and records the messages the program would show. Tests either
// hand the paths in "files" to makePPD or open a window, which finds the same files by itself.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once, and googletest then skips the test body but
        // still runs TearDown. TearDown must therefore work after a SetUp that stopped half-way.
        ASSERT_TRUE(tmp.isValid());
        const QString resources = QDir(tmp.path()).filePath(QStringLiteral("resources"));
        const QString edition = QDir(resources).filePath(QStringLiteral("support"));
        ASSERT_TRUE(QDir().mkpath(edition));
        files.templ = QDir(resources).filePath(QStringLiteral("default.ppd"));
        ASSERT_TRUE(QFile::copy(source(QStringLiteral("share/HalvexPro/default.ppd")), files.templ));
        files.supportPath = AppState::supportLoc();
        files.db = makeDb(edition, QStringLiteral("printersDB"), shippedSql());
        // An empty path means that sqlite3 is absent or refused the SQL. This is reported as a
        // missing tool, as no test on this fixture can run without the database.
        if (files.db.isEmpty()) {
            HX_MISSING("sqlite3 could not build the printer-model database");
        }
        // From here the program's look-ups go to the temporary folder. The two assertions that
        // follow check that it arrives at exactly these files: the database inside the folder that
        // was set, the template one level above it.
        bundle.set(edition);
        ASSERT_EQ(printersDBFile(), files.db);
        ASSERT_EQ(templatePPDFile(), files.templ);
        // Called here and again in TearDown, so a template remembered by one test cannot serve the
        // next, whose template lies in another temporary folder.
        forgetTemplate();
        // Known starting values for the selected queue and its language, which are shared by the
        // whole process. Tests of refused or failed installs check that "previous" and "Datamax"
        // are still there; a finished install replaces them.
        ThermalPrinter::gport = QStringLiteral("previous");
        ThermalPrinter::glang = QStringLiteral("Datamax");
    }
    void TearDown() override
    {
        // The lpadmin program is a process-wide setting that some tests point at a script in their
        // temporary folder. It is cleared here because that folder goes away with the test, and a
        // later install would otherwise look for the script.
        setLpadminProgram({});
        forgetTemplate();
    }
    QStringList messages() const { return rec.ui.messages(); }
    // The model database the window reads from now on: this one, put where
    // the program keeps its own.
    void useModels(const QString &db)
    {
        // QFile::copy refuses to overwrite an existing file, so the database made in SetUp has to
        // go first.
        QFile::remove(files.db);
        ASSERT_TRUE(QFile::copy(db, files.db));
    }
    // Members are destroyed in reverse order. The temporary folder is declared first and so goes
    // last, after the bundle setting that points into it.
    QTemporaryDir tmp;
    testutil::SupportFolder support;
    testutil::BundleAt bundle;
    TestFolders files;
    ui::ScopedRecordingUi rec;
};

// ---- Printer-model database ------------------------------------------------------------

TEST_F(InstallTest, ShippedDatabaseHasModelsForEveryMakeAndKnownLanguages)
{
    // The makes whose rows the tests walk through. The same list stands in the cupstestppd tests,
    // so a new make has to be added in each of them; the count in the test of all shipped rows
    // fails when one is forgotten.
    const QStringList makes = {"Zebra", "Korvane", "TSC", "TEC", "Datamax", "Brady", "Godex",
                               "Citizen", "Argox", "Intermec", "Dymo", "Falconet 5"};
    // A row may name no language outside this list. The language decides the talk code written
    // into the PPD, so a spelling that differs here would end in a queue of the wrong kind.
    const QStringList languages = {"C.ITOH EZ Series", "GODEX EZ Series", "Korvane", "Brady", "Datamax", "Citizen",
                                   "Citizen Z Series", "Zebra EPL", "Argox PPLB", "Argox PPLA", "Argox PPLZ",
                                   "Zebra ZPL", "TSC", "TEC", "Intermec DP", "DYMO", "Brady BMP"};
    for (const QString &make : makes) {
        const Lookup l = modelList(files.db, make);
        // A look-up that works but finds nothing is not an error to modelList, so success and a
        // non-empty list are checked one after the other.
        ASSERT_TRUE(l.ok) << l.message().toStdString();
        EXPECT_FALSE(l.rows.isEmpty()) << make.toStdString();
        for (const PrinterRow &r : l.rows) {
            EXPECT_TRUE(languages.contains(r.defLanguage)) << r.model.toStdString();
            // ppdFileName drops slashes, so a model name with one would be installed under a file
            // name that no longer matches it.
            EXPECT_FALSE(r.model.contains(QLatin1Char('/'))) << r.model.toStdString();
        }
    }
}

TEST_F(InstallTest, LookupFailuresGiveTheMessagesAndNullsReadEmpty)
{
    struct Case {
        // Serves twice: as the label in failure output and as the file name of the database made
        // for the case, which is why each text differs.
        const char *what;
        QByteArray sql; // empty: no file
        QString message; // beginning of the message
    };
    // The cases stop at different points: the first at opening the file, the second at the missing
    // table, the third at a column missing from a table that does exist. The beginning of the
    // message tells them apart, since only a failed open gives the longer sentence.
    const QList<Case> cases = {
        {"missing", {}, QStringLiteral("The database couldn't be opened. Error: ")},
        {"no table", "CREATE TABLE other(x);", QStringLiteral("Error: no such table: printers")},
        {"no column", "CREATE TABLE printers(make, model);", QStringLiteral("Error: no such column")},
    };
    for (const Case &c : cases) {
        // The case without SQL gets a path at which nothing is ever created; the others get a
        // database built from their statements.
        const QString path = c.sql.isEmpty() ? QDir(tmp.path()).filePath(QStringLiteral("absent"))
                                             : makeDb(tmp.path(), QString::fromLatin1(c.what), c.sql);
        const Lookup l = modelList(path, QStringLiteral("Zebra"));
        EXPECT_FALSE(l.ok) << c.what;
        EXPECT_TRUE(l.message().startsWith(c.message)) << c.what << ": " << l.message().toStdString();
    }
    // SQLite creates a missing file by default when it opens a database. The look-up must not do
    // that, or a lost database would come back as an empty one and fail with "no such table" from
    // then on.
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("absent"))));
    // A file that is not a database opens and fails at the select.
    const QString junk = QDir(tmp.path()).filePath(QStringLiteral("junk"));
    // SQLite does not look at the file's contents until the first statement runs. A block of 4096
    // equal bytes therefore opens without complaint, and the error comes from the select.
    ASSERT_TRUE(testutil::writeFile(junk, QByteArray(4096, 'x')));
    const Lookup j = modelLookup(junk, QStringLiteral("GK420d"));
    EXPECT_TRUE(j.message().startsWith(QStringLiteral("Error: "))) << j.message().toStdString();

    // The shipped table definition with a single row that names just a make and a model, so the
    // remaining columns hold NULL. Reading one of them has to give an empty text and leave the
    // look-up successful.
    const QString nulls = makeDb(tmp.path(), QStringLiteral("nulls"), shippedSql().left(shippedSql().indexOf("INSERT")) +
                                                                          "INSERT INTO printers(make, model) VALUES('Zebra','Z1');");
    const Lookup n = modelLookup(nulls, QStringLiteral("Z1"));
    ASSERT_TRUE(n.ok);
    ASSERT_EQ(n.rows.size(), 1);
    EXPECT_EQ(n.rows.first().resolution, QString());
    // A value with a quote is bound, not spliced.
    EXPECT_TRUE(modelLookup(files.db, QStringLiteral("x' OR '1'='1")).rows.isEmpty());
}

// ---- PPD ----------------------------------------------------------------------------------

TEST(InstallPPD, TalkCodesReadTheQueueTableBackwards)
{
    // Several languages share a code: "Z" stands for three of them and "D" for three more. The
    // last entry, written in small letters, shows that case does not matter.
    const QList<QPair<const char *, const char *>> cases = {
        {"Zebra ZPL", "Z"}, {"Zebra EPL", "E"}, {"Datamax", "D"}, {"Korvane", "P"}, {"TEC", "TPCL"},
        {"TSC", "TSPL"}, {"GODEX EZ Series", "EZ"}, {"DYMO", "DY"}, {"Brady BMP", "BMP"},
        {"Citizen Z Series", "Z"}, {"Argox PPLZ", "Z"}, {"Argox PPLB", "E"}, {"Citizen", "D"},
        {"Argox PPLA", "D"}, {"C.ITOH EZ Series", "EZ"}, {"zebra zpl", "Z"}};
    for (const auto &c : cases)
        EXPECT_EQ(talkCode(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
    // Each code maps back to a make the queue list accepts (or refuses Intermec).
    for (const auto &c : cases) {
        // The text is built the way "lpoptions -l" prints a queue's option, with a star before the
        // current choice. The check asks that the code is recognised, not that the same language
        // returns: "D" cannot say which of its three languages it came from.
        const QString back = ThermalDriver::KorvanePrinter::langFromString(
            QStringLiteral("Talk/Talk: *") + QString::fromLatin1(c.second));
        if (QByteArray(c.second) != "BMP")
            EXPECT_NE(back, QStringLiteral("Not Correct")) << c.first;
    }
}

TEST_F(InstallTest, OtherModelGetsTheFixedValuesAndPassesCupstestppd)
{
    // The fields are make, model, resolution and whether a ribbon is used. The true at the end is
    // what turns into "*DefaultppMeth: 1" below; the other test of makes passes false and gets 0.
    PPDChoices c{QStringLiteral("Other"), QStringLiteral("EPL Printer"), QStringLiteral("300"), true};
    // A missing database gives a message when it is looked into, as another test shows. That no
    // message appears here proves that the make "Other" is served without the look-up.
    files.db = QDir(tmp.path()).filePath(QStringLiteral("no database")); // never opened for "Other"
    const PPDResult r = makePPD(c, files.db, files.templ, files.supportPath);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(r.path.isEmpty());
    // The file name keeps what a queue name keeps: no blank.
    EXPECT_EQ(QFileInfo(r.path).fileName(), QStringLiteral("KorvaneOtherEPLPrinter.ppd"));
    EXPECT_EQ(QFileInfo(r.path).dir().dirName(), QStringLiteral("PPDs"));
    // The fixed values bring their own language. It is the same although the model chosen is
    // called "EPL Printer", so the language does not follow from the model's name.
    EXPECT_EQ(r.language, QStringLiteral("Zebra ZPL"));
    // Latin-1 turns each byte into one character, so the text can be searched without any decoding
    // error, whatever the file holds.
    const QString text = QString::fromLatin1(testutil::readFile(r.path));
    // Template placeholders begin with "@!". One that is left over would mean a value was never
    // filled in.
    EXPECT_FALSE(text.contains(QLatin1String("@!")));
    // The fixed values, each with the range text that goes with it: a default temperature of 10
    // stands beside "(0 to 14)", a speed of 12 beside "(1 to 12)". A default outside its range
    // would show up as a pair that does not fit.
    for (const char *line : {"*Manufacturer: \"Other\"", "*Product: \"(EPL Printer)\"", "*DefaultResolution: 300dpi",
                             "*DefaultppMeth: 1", "*DefaultppTemp: 10", "(0 to 14)", "*DefaultppSpeed: 12", "(1 to 12)",
                             "*DefaultppGap: 3", "(1 to 10)", "*DefaultppBarOffset: 0", "(0 to 12)", "*DefaultTalk: Z",
                             "*Talk Z/Zebra ZPL:", "KorvaneOtherEPLPrinter.ppd"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("*FileVersion: \"%1\"").arg(QStringLiteral(HX_VERSION))));
    // cupstestppd ends with 0 when the PPD conforms, so the exit code is the verdict and the
    // output is kept to explain a failure.
    const ToolOut t = run(QStringLiteral("cupstestppd"), {r.path});
    if (t.code < 0) {
        HX_MISSING("cupstestppd is not installed");
    }
    EXPECT_EQ(t.code, 0) << t.out.toStdString();
}

TEST_F(InstallTest, AModelOfEachMakePassesCupstestppdWithItsRowAndTalkCode)
{
    for (const char *make : {"Zebra", "Korvane", "TSC", "TEC", "Datamax", "Brady", "Godex", "Citizen", "Argox",
                             "Intermec", "Dymo", "Falconet 5"}) {
        const Lookup l = modelList(files.db, QString::fromLatin1(make));
        ASSERT_FALSE(l.rows.isEmpty()) << make;
        // One row stands for its make, here the last of the list. The test further down goes
        // through all rows and resolutions.
        const PrinterRow &row = l.rows.last();
        // A row lists its resolutions separated by commas, and the first is taken: "203,300" gives
        // "203". Passing the whole field would not be a choice the window can make.
        PPDChoices c{QString::fromLatin1(make), row.model, row.resolution.section(QLatin1Char(','), 0, 0), false};
        const PPDResult r = makePPD(c, files.db, files.templ, files.supportPath);
        ASSERT_FALSE(r.path.isEmpty()) << make;
        EXPECT_EQ(r.language, row.defLanguage);
        const QString text = QString::fromLatin1(testutil::readFile(r.path));
        // Compares the PPD with talkCode for the row's language, so the file and the table tested
        // above cannot drift apart. The temperature below is checked against the row in the same
        // way.
        EXPECT_TRUE(text.contains(QStringLiteral("*DefaultTalk: ") + talkCode(row.defLanguage))) << make;
        EXPECT_TRUE(text.contains(QStringLiteral("*DefaultppTemp: ") + row.defTemp)) << make;
        EXPECT_TRUE(text.contains(QStringLiteral("*DefaultppMeth: 0"))) << make;
        EXPECT_FALSE(text.contains(QLatin1String("@!"))) << make;
        const ToolOut t = run(QStringLiteral("cupstestppd"), {r.path});
        if (t.code < 0) {
            HX_MISSING("cupstestppd is not installed");
        }
        EXPECT_EQ(t.code, 0) << make << ": " << t.out.toStdString();
    }
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace

namespace {

// The shipped table with rows of its own: each value quoted for SQL.
QByteArray rowsSql(const QList<QStringList> &rows)
{
    // Keeps the shipped text up to its first "INSERT", so the rows go into a table with the real
    // columns in the real order. A row must therefore have a value for each column.
    QByteArray sql = shippedSql().left(shippedSql().indexOf("INSERT")) + "INSERT INTO printers VALUES ";
    QStringList lines;
    for (const QStringList &row : rows) {
        QStringList quoted;
        // The loop variable is a copy because replace changes the text in place. Quotes are
        // doubled as SQL asks, so the value "it's" is written as 'it''s' and reads back unchanged;
        // the tests depend on odd values arriving whole.
        for (QString v : row)
            quoted << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        lines << QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql + lines.join(QLatin1Char(',')).toUtf8() + ";";
}

// A row of the shipped kind with one field changed (columns in table order).
QStringList rowWith(const QString &model, int column = -1, const QString &value = {})
{
    // Seventeen values, numbered from 0 as the column argument counts them. The tests change 1
    // (model), 3 (resolution), 5 (minTemp), 7 (defSpeed), 10 (defGap), 15 (maxBarOff) and 16
    // (defLanguage); unchanged, the row gives a PPD.
    QStringList row = {"Zebra", model, "DT,TT", "203", "20", "0", "30", "4", "2", "5", "3", "1", "10", "0", "0", "12",
                       "Zebra ZPL"};
    // The default of -1 leaves the row as it is. Any other number must lie between 0 and 16,
    // because it is used as an index without a further check.
    if (column >= 0)
        row[column] = value;
    return row;
}

TEST_F(InstallTest, EveryShippedRowAtEachResolutionPassesCupstestppd)
{
    // Every row the shipped database holds, read back through the model
    // list of its make, at each resolution it offers.
    const QString check = QDir(tmp.path()).filePath(QStringLiteral("check"));
    // The PPDs are copied here as they are made. Their names come from make and model alone, so
    // the file for the next resolution of a model takes the place of the one before it.
    ASSERT_TRUE(QDir().mkpath(check));
    int rows = 0;
    QStringList written;
    for (const char *make : {"Zebra", "Korvane", "TSC", "TEC", "Datamax", "Brady", "Godex", "Citizen", "Argox",
                             "Intermec", "Dymo", "Falconet 5"}) {
        const Lookup l = modelList(files.db, QString::fromLatin1(make));
        ASSERT_TRUE(l.ok) << make;
        for (const PrinterRow &row : l.rows) {
            ++rows;
            // The split does not trim, so a resolution with a blank before it would be passed on
            // with that blank and be refused by makePPD. This also checks how the shipped rows are
            // written.
            for (const QString &dpi : row.resolution.split(QLatin1Char(','))) {
                // The ribbon is asked for where the row's type is "DT,TT", the same condition
                // under which the window enables the ribbon choice, so each model is built in the
                // richest form it offers.
                PPDChoices c{row.make, row.model, dpi, row.type == QLatin1String("DT,TT")};
                const PPDResult r = makePPD(c, files.db, files.templ, files.supportPath);
                ASSERT_FALSE(r.path.isEmpty()) << row.model.toStdString() << " " << dpi.toStdString() << ": "
                                               << messages().join(QLatin1Char('|')).toStdString();
                // The number of files copied so far goes in front of the name, which makes it
                // unique: a model with two resolutions gives "0-name.ppd" and "1-name.ppd".
                const QString copy = QDir(check).filePath(QStringLiteral("%1-%2").arg(written.size()).arg(QFileInfo(r.path).fileName()));
                ASSERT_TRUE(QFile::copy(r.path, copy));
                written << copy;
            }
        }
    }
    // In the SQL text each row begins on a line of its own with a blank, a parenthesis and a
    // quote, so counting that beginning counts the rows. A row whose make is missing from the list
    // above would leave the two numbers unequal.
    EXPECT_EQ(rows, shippedSql().count("\n ('"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    // One call checks all the files, which is much quicker than a process for each of them.
    const ToolOut t = run(QStringLiteral("cupstestppd"), written);
    if (t.code < 0) {
        HX_MISSING("cupstestppd is not installed");
    }
    EXPECT_EQ(t.code, 0) << t.out.toStdString();
    // The exit code speaks for the whole batch. Counting the passes as well shows that each file
    // was really looked at and none was left out.
    EXPECT_EQ(t.out.count(QLatin1String(": PASS")), written.size()) << t.out.toStdString();
}

TEST_F(InstallTest, RowsThatWouldChangeThePPDOrThatCupsRefusesWriteNothing)
{
    // The value is made to fit the place where the template writes a range such as "(0 to 12)". It
    // closes the parenthesis, starts a cupsFilter2 line and ends with "*%", which opens a PPD
    // comment that would swallow the rest of the original line. Written as it stands, it would
    // give the queue a filter from the database.
    const QString injected = QStringLiteral("12): \"\"\n*cupsFilter2: \"application/vnd.cups-postscript "
                                            "application/octet-stream 0 -\"\n*%(");
    struct Case {
        // Each case spoils one field and names it, so a refusal for some other reason does not
        // count as a pass.
        const char *what;
        QStringList row;
        QString resolution; // the resolution chosen
        const char *field;  // the field the message names
        QString shownModel; // the model as the message shows it
    };
    // The model of the second case holds a line end, which its message shows as a blank, so the
    // text stays on one line. The accented name fits into Latin-1 and is refused all the same,
    // unlike the case before it, which cannot be encoded. In the last case the row's list "203,
    // 300" splits into "203" and " 300", and the second part is the one chosen.
    const QList<Case> cases = {
        {"filter line through maxBarOff", rowWith("Z1", 15, injected), "203", "maxBarOff", "Z1"},
        {"lines after the model name", rowWith("Z2\" \n*cupsFilter2: \"x 0 -"), "203", "model",
         "Z2\"  *cupsFilter2: \"x 0 -"},
        {"model outside Latin-1", rowWith(QStringLiteral("Z3 \u03A9")), "203", "model", QStringLiteral("Z3 \u03A9")},
        {"model name CUPS refuses", rowWith(QStringLiteral("Caf\u00e9 (2)")), "203", "model",
         QStringLiteral("Caf\u00e9 (2)")},
        {"empty default speed", rowWith("Z4", 7, ""), "203", "defSpeed", "Z4"},
        {"blank inside a gap choice", rowWith("Z5", 10, "3 4"), "203", "defGap", "Z5"},
        {"word for a temperature", rowWith("Z6", 5, "cold"), "203", "minTemp", "Z6"},
        {"line end in the language", rowWith("Z7", 16, "Zebra ZPL\n*cupsFilter2: \"a b 0 -\""), "203",
         "defLanguage", "Z7"},
        {"blank before a resolution", rowWith("Z8", 3, "203, 300"), " 300", "resolution", "Z8"},
    };
    QList<QStringList> rows;
    for (const Case &c : cases)
        rows << c.row;
    // All rows share one database. That works because their model names differ, so each look-up by
    // model finds exactly one row, as the assertion further down confirms.
    files.db = makeDb(tmp.path(), QStringLiteral("fuzzed"), rowsSql(rows));
    ASSERT_FALSE(files.db.isEmpty());
    const QString ppds = QDir(files.supportPath).filePath(QStringLiteral("PPDs"));
    for (const Case &c : cases) {
        PPDChoices choices{QStringLiteral("Zebra"), c.row[1], c.resolution, false};
        // Messages pile up over the cases, so each case compares with the count before it and
        // expects exactly one more.
        const qsizetype before = messages().size();
        EXPECT_TRUE(makePPD(choices, files.db, files.templ, files.supportPath).path.isEmpty()) << c.what;
        ASSERT_EQ(messages().size(), before + 1) << c.what;
        const QString m = messages().last();
        // The field's name is followed by a blank in the pattern, so "model" cannot be matched by
        // a longer name that merely begins with it.
        EXPECT_TRUE(m.startsWith(QStringLiteral("The printer model \"%1\" cannot be installed: its %2 ")
                                     .arg(c.shownModel, QString::fromLatin1(c.field))))
            << c.what << ": " << m.toStdString();
        EXPECT_FALSE(m.contains(QLatin1Char('\n'))) << c.what;
        // fillTemplate itself gives no text for the row.
        QString problem;
        const Lookup l = modelLookup(files.db, c.row[1]);
        ASSERT_EQ(l.rows.size(), 1) << c.what;
        // The same row is given to fillTemplate directly, without makePPD around it. It must
        // return an empty text and put the reason into its last argument, and that reason has to
        // be word for word the message makePPD showed.
        EXPECT_TRUE(fillTemplate(templateText(files.templ), choices, &l.rows.first(), QStringLiteral("1.0.0"), &problem)
                        .isEmpty())
            << c.what;
        EXPECT_EQ(problem, m) << c.what;
    }
    // Looked at once after all cases, since a refused row must leave no file, not even a partly
    // written one. A "PPDs" folder that was never created also gives an empty list.
    EXPECT_TRUE(QDir(ppds).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
        << QDir(ppds).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

TEST_F(InstallTest, PlaceholdersAreFilledInOnePassAndNamesStayInTheFolder)
{
    // A value that reads like a placeholder goes in as it is.
    PPDChoices c{QStringLiteral("@!MODEL"), QStringLiteral("GK420d"), QStringLiteral("203"), false};
    // The row is found by the model's name alone, so a make that exists nowhere in the database
    // does not stop the build.
    const PPDResult r = makePPD(c, files.db, files.templ, files.supportPath);
    ASSERT_FALSE(r.path.isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    const QString text = QString::fromLatin1(testutil::readFile(r.path));
    // If the placeholders were replaced one after the other, a make put in early would be taken
    // for the model's placeholder later on and come out as "GK420d". The exact text shows that
    // filled-in values are not searched again.
    EXPECT_TRUE(text.contains(QLatin1String("*Manufacturer: \"@!MODEL\"\n")));
    EXPECT_TRUE(text.contains(QLatin1String("*NickName: \"Korvane @!MODEL GK420d, ")));
    EXPECT_EQ(QFileInfo(r.path).fileName(), QStringLiteral("Korvane@!MODELGK420d.ppd"));
    const ToolOut t = run(QStringLiteral("cupstestppd"), {r.path});
    if (t.code < 0) {
        HX_MISSING("cupstestppd is not installed");
    }
    EXPECT_EQ(t.code, 0) << t.out.toStdString();

    // Names keep what a queue name keeps.
    const QList<QPair<QStringList, QString>> names = {
        {{"Other", "EPL Printer"}, "KorvaneOtherEPLPrinter.ppd"},
        {{"Zebra", "a/../../x"}, "KorvaneZebraax.ppd"},
        {{"Zebra", "a\\b#c,d'e\tf"}, "KorvaneZebraabcdef.ppd"},
        {{"Falconet 5", "Falconet 5 Plus"}, "KorvaneFalconet5Falconet5Plus.ppd"},
    };
    // Blanks, slashes, dots, backslashes, the hash sign, commas, apostrophes and tabs are dropped,
    // and nothing takes their place. "a/../../x" therefore becomes "ax" and can no longer name a
    // folder.
    for (const auto &n : names)
        EXPECT_EQ(ppdFileName(n.first[0], n.first[1]), n.second) << n.second.toStdString();

    // A model whose name climbs out of the folder is written inside it, even
    // with the folder it names present.
    files.db = makeDb(tmp.path(), QStringLiteral("climb"), rowsSql({rowWith("a/../../x")}));
    ASSERT_FALSE(files.db.isEmpty());
    const QString ppds = QDir(files.supportPath).filePath(QStringLiteral("PPDs"));
    // This folder makes the climb possible. With the name used as it is, the path would be
    // "PPDs/KorvaneZebraa/../../x.ppd", which leads to "x.ppd" in the support folder, but the
    // system resolves it only if "KorvaneZebraa" exists. Without the folder the write would fail
    // by itself and prove nothing.
    ASSERT_TRUE(QDir().mkpath(QDir(ppds).filePath(QStringLiteral("KorvaneZebraa"))));
    PPDChoices climb{QStringLiteral("Zebra"), QStringLiteral("a/../../x"), QStringLiteral("203"), false};
    const PPDResult in = makePPD(climb, files.db, files.templ, files.supportPath);
    ASSERT_FALSE(in.path.isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    // canonicalFilePath resolves links and gives an empty text for a path that does not exist, so
    // this compares with the real folder on disk.
    EXPECT_EQ(QFileInfo(in.path).absolutePath(), QFileInfo(ppds).canonicalFilePath());
    EXPECT_EQ(QFileInfo(in.path).fileName(), QStringLiteral("KorvaneZebraax.ppd"));
    EXPECT_FALSE(QFileInfo::exists(QDir(files.supportPath).filePath(QStringLiteral("x.ppd"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("x.ppd"))));
    // Cleaning touches the file name alone. Inside the PPD the model keeps its full name, slashes
    // and dots included.
    EXPECT_TRUE(QString::fromLatin1(testutil::readFile(in.path)).contains(QLatin1String("*ModelName: \"Korvane a/../../x\"")));

    // A link standing at the name is not written through.
    const QString outside = QDir(tmp.path()).filePath(QStringLiteral("outside.txt"));
    ASSERT_TRUE(testutil::writeFile(outside, "kept"));
    // The PPD just written has to be removed first, because a link cannot be created at a name
    // that is in use. The next build then meets the link exactly where it wants to write.
    ASSERT_TRUE(QFile::remove(in.path));
    ASSERT_TRUE(QFile::link(outside, in.path));
    const qsizetype before = messages().size();
    EXPECT_TRUE(makePPD(climb, files.db, files.templ, files.supportPath).path.isEmpty());
    ASSERT_EQ(messages().size(), before + 1);
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("The printer description could not be written: ")));
    // The file behind the link still has its old contents, so the refusal came before anything was
    // written through it.
    EXPECT_EQ(testutil::readFile(outside), QByteArray("kept"));
}

TEST_F(InstallTest, MissingTemplateNamesItWritesNothingAndIsNotKept)
{
    // Nothing lies at this path yet: the fixture's template is in the "resources" folder, one
    // level further down.
    const QString moved = QDir(tmp.path()).filePath(QStringLiteral("default.ppd"));
    PPDChoices c{QStringLiteral("Other"), QStringLiteral("ZPL Printer"), QStringLiteral("203"), false};
    EXPECT_TRUE(makePPD(c, files.db, moved, files.supportPath).path.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QLatin1String("default.ppd")));
    EXPECT_FALSE(QFileInfo::exists(QDir(files.supportPath).filePath(QStringLiteral("PPDs/KorvaneOtherZPLPrinter.ppd"))));
    // Put back, the next build reads it.
    ASSERT_TRUE(QFile::copy(files.templ, moved));
    // forgetTemplate is not called in between, so this also shows that a failed read is not
    // remembered as an empty template.
    EXPECT_FALSE(makePPD(c, files.db, moved, files.supportPath).path.isEmpty());
    // An empty model list is refused.
    c.model.clear();
    EXPECT_TRUE(makePPD(c, files.db, moved, files.supportPath).path.isEmpty());
    // The two messages are the one for the missing template and the one for the empty model. The
    // successful build between them added none.
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(InstallTest, FailedModelLookupWritesNothing)
{
    const QString junk = QDir(tmp.path()).filePath(QStringLiteral("junk"));
    ASSERT_TRUE(testutil::writeFile(junk, QByteArray(4096, 'x')));
    PPDChoices c{QStringLiteral("Zebra"), QStringLiteral("GK420d"), QStringLiteral("203"), false};
    // A database that opens but cannot be read stops the build. The contrast follows below: when
    // the file cannot be opened at all, the message is shown but a PPD is still made from the same
    // fixed values as for "Other".
    EXPECT_TRUE(makePPD(c, junk, files.templ, files.supportPath).path.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("Error: ")));
    // No database: the fixed values, with the message.
    const PPDResult r = makePPD(c, QDir(tmp.path()).filePath(QStringLiteral("absent")), files.templ, files.supportPath);
    EXPECT_FALSE(r.path.isEmpty());
    EXPECT_EQ(r.language, QStringLiteral("Zebra ZPL"));
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("The database couldn't be opened. Error: ")));
}

// ---- Queue name and lpadmin -----------------------------------------------------------------

TEST(InstallQueue, NamesAreCleanedAndRefusedAsCupsWould)
{
    // The characters dropped are the blanks, the comma, the dot and the apostrophe: "Dock 3, Line
    // A.1's" becomes "Dock3LineA1s". The cleaned name is what the whole installs below expect as
    // their queue.
    EXPECT_EQ(cleanQueueName(QStringLiteral("Dock 3, Line A.1's")), QStringLiteral("Dock3LineA1s"));
    EXPECT_TRUE(queueNameProblem(QStringLiteral("Dock3LineA1s")).isEmpty());
    // 127 bytes is the longest name accepted. The limit counts bytes and not characters: among the
    // refused names below is one of 64 accented letters, which take two bytes each in UTF-8 and so
    // make 128.
    EXPECT_TRUE(queueNameProblem(QString(127, QLatin1Char('a'))).isEmpty());
    for (const QString &bad : {QString(), QString(128, QLatin1Char('a')), QString(64, QChar(0x00E9)),
                               QStringLiteral("a/b"), QStringLiteral("a#b"), QStringLiteral("a\\b"),
                               QStringLiteral("a\tb"), QStringLiteral("a\x7f")})
        EXPECT_FALSE(queueNameProblem(bad).isEmpty()) << bad.toStdString();
    // The description keeps the name as it was typed, with its blank, and adds a fixed ending. The
    // whole installs look for this text in the queue's printer-info.
    EXPECT_EQ(queueDescription(QStringLiteral("Dock 3")), QStringLiteral("Dock 3 \U0001F6AB - Tagora"));
}

TEST(InstallQueue, LpadminVectorAndDeviceUris)
{
    // The arguments are queue name, device URI, description and PPD path. The place of "-E"
    // matters: after "-p" it enables the queue and lets it accept jobs, while before "-p" lpadmin
    // takes it as a request for encryption.
    EXPECT_EQ(lpadminArguments(QStringLiteral("Q"), QStringLiteral("usb://K/M?serial=A1"), QStringLiteral("D"),
                               QStringLiteral("/p/K.ppd")),
              QStringList({"-p", "Q", "-v", "usb://K/M?serial=A1", "-L", "Location", "-D", "D", "-P", "/p/K.ppd", "-o",
                           "printer-is-shared=false", "-E"}));
    EXPECT_EQ(deviceUriFor(QStringLiteral("usb://K/M?serial=A1")), QStringLiteral("usb://K/M?serial=A1"));
    // Just the "pusb" scheme gets the extra option at its end; the plain "usb" address above
    // passes through unchanged.
    EXPECT_EQ(deviceUriFor(QStringLiteral("pusb://K/M?serial=A1")), QStringLiteral("pusb://K/M?serial=A1&Opt=BXVG"));
    // The number is the row of the network type menu: 0 for LPD, 1 for a raw socket, 2 for IPP.
    // Blanks around the address are dropped and a typed port is kept. The socket form ends without
    // a queue name, the other two with "queue1".
    EXPECT_EQ(networkUri(0, QStringLiteral(" 10.0.0.5 ")), QStringLiteral("lpd://10.0.0.5/queue1"));
    EXPECT_EQ(networkUri(1, QStringLiteral("127.0.0.1:1234")), QStringLiteral("socket://127.0.0.1:1234/"));
    EXPECT_EQ(networkUri(2, QStringLiteral("host")), QStringLiteral("ipp://host/queue1"));
    // CUPS prints the deprecation warning even when nothing is wrong. It is taken out, together
    // with the final line end, so that the message to the user names the actual error.
    EXPECT_EQ(errorLines(QStringLiteral("lpadmin: Printer drivers are deprecated and will stop working.\n"
                                        "lpadmin: Bad device-uri\n")),
              QStringLiteral("lpadmin: Bad device-uri"));
}

TEST(InstallQueue, ConnectionTargetsFollowTheConnectionType)
{
    struct Case {
        const char *address, *type, *host, *port;
    };
    // The typed port counts for LPR/LPD alone: " host:600:7 " gives 600, while "host:1234" under
    // IPP is still tested on 631 and the print server type on 9100. A colon with nothing after it
    // falls back to 515. The type is compared without regard to case, and text that is no number
    // is handed on for the connection test to judge.
    const Case cases[] = {
        {"  ", "TCP-IP LPR/LPD", "", "515"},
        {"host:", "TCP-IP LPR/LPD", "host", "515"},
        {"host:abc", "TCP-IP LPR/LPD", "host", "abc"},
        {" host:600:7 ", "tcp-ip lpr/lpd", "host", "600"},
        {"127.0.0.1:1234", "Zebra Print Server", "127.0.0.1", "9100"},
        {"host:1234", "IPP - Internet Printing Protocol", "host", "631"},
        {"fe80::1", "TCP-IP LPR/LPD", "fe80", "515"},
    };
    for (const Case &c : cases) {
        QString host, port;
        connectionTarget(QString::fromLatin1(c.address), QString::fromLatin1(c.type), &host, &port);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.address;
        EXPECT_EQ(port, QString::fromLatin1(c.port)) << c.address;
    }
    // "abc" begins with no number: port 0, which cannot connect.
    EXPECT_NE(checkconnection(QStringLiteral("127.0.0.1"), QStringLiteral("abc"), 2000), QStringLiteral("Open TCP Port"));
}

TEST(InstallQueue, ConnectionTestOpenClosedAndFull)
{
    QTcpServer open;
    // No port is named, so the system picks a free one, and the test cannot collide with a service
    // on this machine.
    ASSERT_TRUE(open.listen(QHostAddress::LocalHost));
    EXPECT_EQ(checkconnection(QStringLiteral("127.0.0.1"), QString::number(open.serverPort())),
              QStringLiteral("Open TCP Port"));
    // The number is read before closing, because a server that has stopped listening reports port
    // 0. After the close nobody answers there and the connection is refused at once, which gives
    // "Socket Error" and not a timeout.
    const quint16 closedPort = open.serverPort();
    open.close();
    EXPECT_EQ(checkconnection(QStringLiteral("127.0.0.1"), QString::number(closedPort)), QStringLiteral("Socket Error"));

    // A listener whose accept queue is full: backlog 0 and one connection
    // left unaccepted, so the next handshake is never answered.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The braces zero the structure, which leaves port 0: bind then chooses a free port, and
    // getsockname reads back which one it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ASSERT_EQ(::listen(fd, 0), 0);
    const QString port = QString::number(ntohs(a.sin_port));
    QTcpSocket first;
    first.connectToHost(QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
    // Neither this wait nor the next one is checked. These connections exist to fill the queue,
    // and the second is expected to run out of time.
    first.waitForConnected(2000);
    QTcpSocket second;
    second.connectToHost(QStringLiteral("127.0.0.1"), ntohs(a.sin_port));
    second.waitForConnected(500);
    // The short limit keeps the test quick, as this attempt has to wait until its time is up. The
    // blank at the end belongs to the text that checkconnection returns.
    EXPECT_EQ(checkconnection(QStringLiteral("127.0.0.1"), port, 1500), QStringLiteral("No connection "));
    ::close(fd);
}

// ---- The window's model choices ----------------------------------------------------------

TEST_F(InstallTest, ModelChoicesFollowMakeModelAndUsbName)
{
    // The three models differ in what the window reacts to: one resolution and no ribbon, two
    // resolutions with a ribbon, and a list with a blank after its comma under another make.
    const QString db = makeDb(tmp.path(), QStringLiteral("models"),
                              shippedSql().left(shippedSql().indexOf("INSERT")) +
                                  "INSERT INTO printers VALUES"
                                  "('Korvane','LX200','DT','300','1','0','2','3','1','4','3','1','9','0','0','9','Korvane'),"
                                  "('Korvane','LX 200 Plus','DT,TT','203,300','1','0','2','3','1','4','3','1','9','0','0','9','Korvane'),"
                                  "('Falconet 5','F5','DT','203, 300','1','0','2','3','1','4','3','1','9','0','0','9','Zebra ZPL');");
    ASSERT_FALSE(db.isEmpty());
    // Has to come before the window and its menus, which read the models from the program's own
    // place and not from a path given by the test.
    useModels(db);
    installPrinterWindow w;
    w.PrintersPop()->AddRow(QStringLiteral("Printer LX 200 Plus"));
    w.PrintersPop()->setListIndex(0);
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Korvane")));
    // Two models of the chosen make and one of the second make, which is listed after them.
    ASSERT_EQ(w.modelPop()->ListCount(), 3);
    EXPECT_EQ(w.modelPop()->List(0), QStringLiteral("LX200"));
    EXPECT_EQ(w.modelPop()->List(1), QStringLiteral("LX 200 Plus"));
    EXPECT_EQ(w.modelPop()->List(2), QStringLiteral("F5"));
    // Falconet 5's own load chose nothing: row 0 of the whole list.
    EXPECT_EQ(w.modelPop()->Text(), QStringLiteral("LX200"));
    // A model with a single resolution leaves nothing to choose, so the menu shows it but is
    // disabled. Its type "DT" disables the ribbon choice in the same way.
    EXPECT_FALSE(w.resPop()->isEnabled());
    EXPECT_EQ(w.resPop()->Text(), QStringLiteral("300"));
    EXPECT_FALSE(w.ribbonSeg()->isEnabled());

    w.modelPop()->setListIndex(1);
    EXPECT_TRUE(w.resPop()->isEnabled());
    ASSERT_EQ(w.resPop()->ListCount(), 2);
    EXPECT_EQ(w.resPop()->Text(), QStringLiteral("203"));
    EXPECT_TRUE(w.ribbonSeg()->isEnabled());

    w.modelPop()->setListIndex(2);
    // The menu shows the parts of "203, 300" as the split leaves them, with the blank. makePPD
    // refuses such a choice, as the test of spoiled rows shows.
    EXPECT_EQ(w.resPop()->List(1), QStringLiteral(" 300"));

    // "Next" on page 1 loads the make's models and picks the named one.
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Other")));
    // "Other" takes its fifteen models and three resolutions from the program itself; the database
    // in use here holds three rows in all.
    EXPECT_EQ(w.modelPop()->ListCount(), 15);
    EXPECT_EQ(w.resPop()->ListCount(), 3);
    EXPECT_TRUE(w.resPop()->isEnabled());
    {
        // With its signals blocked, the menu changes its row without loading any models. What the
        // lists hold after "Next" is therefore the work of "Next" alone.
        const QSignalBlocker quiet(w.makePop());
        w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Korvane")));
    }
    w.installBtn_Action();
    // The panel counts from 0: the USB page, the network page, then the page with model and name.
    // "Next" leads from either of the first two straight to 2.
    EXPECT_EQ(w.PagePanel1()->value(), 2);
    EXPECT_EQ(w.modelPop()->ListCount(), 2); // "Next" loads the make alone
    // The USB printer is called "Printer LX 200 Plus". That name contains the model "LX 200 Plus"
    // but not "LX200", so the second row is picked.
    EXPECT_EQ(w.modelPop()->Text(), QStringLiteral("LX 200 Plus"));
    EXPECT_EQ(w.nameFld()->text(), QStringLiteral("Printer LX 200 Plus"));
    EXPECT_EQ(w.installBtn()->text(), QStringLiteral("Install"));
    w.closeBtn_Action();
    EXPECT_EQ(w.PagePanel1()->value(), 0);
    EXPECT_EQ(w.closeBtn()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();

    // The model database gone: the window's next look-up says so.
    ASSERT_TRUE(QFile::remove(files.db));
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Zebra")));
    // The old make's models are gone as well. Left standing, they could be installed under a make
    // they do not belong to.
    EXPECT_EQ(w.modelPop()->ListCount(), 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The database couldn't be opened. Error: ")));
}

TEST_F(InstallTest, PageChecksShowTheirMessages)
{
    installPrinterWindow w;
    // Event_Open is not called, so no USB search runs. The row and the disabled menu reproduce
    // what the window shows when the search finds nothing.
    w.PrintersPop()->AddRow(QStringLiteral("No Printers Found"));
    w.PrintersPop()->setEnabled(false);
    QTest::keyClick(&w, Qt::Key_Return); // Return acts as "Next"
    w.TypeTab()->setSelectedCell(1);
    EXPECT_EQ(w.PagePanel1()->value(), 1);
    // Blanks alone count as no address.
    w.ipFld()->setText(QStringLiteral("   "));
    w.installBtn_Action();
    QTcpServer s;
    ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
    // A port that was free a moment ago and is closed again refuses the connection, which makes
    // the failure quick and certain.
    const quint16 port = s.serverPort();
    s.close();
    w.ipFld()->setText(QStringLiteral(" 127.0.0.1:%1 ").arg(port));
    w.installBtn_Action();
    // One message for each of the three attempts, in their order. In the last one the address
    // appears without the blanks typed around it.
    EXPECT_EQ(messages(), QStringList({"No Printer selected", "No IP Address entered",
                                       QStringLiteral("Could not connect to printer at 127.0.0.1:%1").arg(port)}));
    EXPECT_EQ(w.PagePanel1()->value(), 1);

    // A port typed past 65535 is not the port it would wrap round to.
    QTcpServer listening;
    quint16 low = 0;
    // Finds a port that can really be listened on; from 1024 up no special rights are needed. The
    // listener matters: if the typed number were cut to 16 bits, the test would reach it and pass.
    // Port 1024, for example, is typed as 66560, which wraps round to 1024.
    for (quint16 p = 1024; p < 4000 && !low; ++p)
        if (listening.listen(QHostAddress::LocalHost, p))
            low = p;
    ASSERT_NE(low, 0);
    const QString wrapped = QStringLiteral("127.0.0.1:%1").arg(int(low) + 65536);
    w.ipFld()->selectAll();
    QTest::keyClick(w.ipFld(), Qt::Key_Delete);
    // Typed key by key instead of being set, so the number also has to get through whatever the
    // field does with keyboard input.
    QTest::keyClicks(w.ipFld(), wrapped);
    QTest::keyClick(w.ipFld(), Qt::Key_Return); // Next, tested on the typed port (LPR/LPD)
    ASSERT_EQ(messages().size(), 4);
    EXPECT_EQ(messages().last(), QStringLiteral("Could not connect to printer at ") + wrapped);
    EXPECT_EQ(w.PagePanel1()->value(), 1);
}

TEST_F(InstallTest, FailedLpadminLeavesPageAndPortAndSendsNothing)
{
    // A stand-in lpadmin that fails as CUPS does, with a warning line.
    const QString fake = QDir(tmp.path()).filePath(QStringLiteral("lpadmin"));
    ASSERT_TRUE(testutil::writeFile(fake, "#!/bin/sh\necho 'lpadmin: Printer drivers are deprecated and will stop "
                                          "working in a future version of CUPS.' >&2\necho 'lpadmin: Bad device-uri "
                                          "scheme \"lpd\".' >&2\nexit 1\n"));
    // The script has to be executable for its owner, or it could not be started and the test would
    // meet the error for a missing tool instead.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setLpadminProgram(fake);
    installPrinterWindow w;
    w.TypeTab()->setSelectedCell(1);
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Other")));
    // Goes straight to the last page, past the connection test, so no printer has to answer at the
    // address given below.
    w.PagePanel1()->setValue(2);
    w.nameFld()->setText(QStringLiteral("Dock 3"));
    w.ipFld()->setText(QStringLiteral("127.0.0.1"));
    w.installBtn_Action();
    ASSERT_EQ(messages().size(), 1);
    // The script prints two lines, and the deprecation warning must not appear in the message.
    EXPECT_EQ(messages().first(),
              QStringLiteral("The printer could not be installed: lpadmin: Bad device-uri scheme \"lpd\"."));
    EXPECT_EQ(w.PagePanel1()->value(), 2);
    // The queue and language of the last working printer stay selected, so printing goes on as
    // before the failed attempt.
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("previous"));
    EXPECT_EQ(ThermalPrinter::glang, QStringLiteral("Datamax"));
    EXPECT_EQ(w.nameFld()->text(), QStringLiteral("Dock 3"));

    // A missing tool is named.
    setLpadminProgram(QDir(tmp.path()).filePath(QStringLiteral("no-such-lpadmin")));
    w.installBtn_Action();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("The printer could not be installed: "))) << messages().last().toStdString();
    EXPECT_TRUE(messages().last().contains(QLatin1String("no-such-lpadmin")));
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("previous"));

    // A name CUPS refuses is refused, in the program's words, before any PPD
    // is written: nothing left once cleaned, and the characters lpadmin turns
    // down as "not printable".
    const QString rule = QStringLiteral("Please give the printer a name of at most 127 bytes, without \"/\", \"#\", "
                                        "\"\\\", \"?\", the double quote or control characters.");
    // The first name is empty once its blank, dot, comma and apostrophe are dropped. Each of the
    // others keeps a character that the rule forbids.
    for (const char *typed : {" .,'", "Dock 3?", "Dock \"3\"", "Dock/3", "Dock #3"}) {
        SCOPED_TRACE(typed);
        const qsizetype before = messages().size();
        w.nameFld()->selectAll();
        QTest::keyClick(w.nameFld(), Qt::Key_Delete);
        QTest::keyClicks(w.nameFld(), QString::fromLatin1(typed));
        QTest::keyClick(&w, Qt::Key_Return); // Install
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().last(), rule);
        EXPECT_EQ(w.PagePanel1()->value(), 2);
        // The one file is left from the two failed attempts above, which wrote the same name
        // because make and model were the same. A refused name that got as far as the PPD would
        // still use that name, so the count guards against other files.
        EXPECT_EQ(QDir(QDir(files.supportPath).filePath(QStringLiteral("PPDs"))).entryList(QDir::Files).size(), 1);
    }
}

// An lpadmin that never answers (as it waits on a print scheduler that
// took the connection and says nothing): Install waits for it through the
// one yield, so the windows repaint meanwhile instead of standing frozen
// until the tool's time limit (a minute); the failure is said and the page
// is kept.
TEST_F(InstallTest, InstallWaitsForAnLpadminThatDoesNotAnswerThroughTheYield)
{
    const QString fake = QDir(tmp.path()).filePath(QStringLiteral("lpadmin"));
    // With "exec" the shell turns into the sleep, so the process that the program started is
    // itself called "sleep". The search below relies on that name and on its parent being this
    // test.
    ASSERT_TRUE(testutil::writeFile(fake, "#!/bin/sh\nexec sleep 600\n"));
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setLpadminProgram(fake);
    // A yield while the tool runs is noted, and the tool is then ended, as
    // its time limit would end it.
    struct Held {
        // The clock bounds both the search and the test; the flag records that a yield came while
        // the tool was still running.
        QElapsedTimer since;
        bool yieldedWhileHeld = false;
    } held;
    yielding::setObserver(
        [](quint64, void *context) {
            auto *h = static_cast<Held *>(context);
            // Reading through /proc is slow and yields can come often, so the search ends with the
            // first hit. It also ends after ten seconds, when the test has failed anyway.
            if (h->yieldedWhileHeld || h->since.elapsed() > 10000)
                return;
            for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                // The fields of the stat file are separated by blanks: the process number, the
                // name in parentheses, the state, the parent's number. Names that hold blanks
                // shift the later fields, but they cannot equal "(sleep)", so they are passed
                // over.
                const QList<QByteArray> f = stat.readAll().split(' ');
                // Asking for this test as the parent keeps the signal away from any other sleep
                // that runs on the machine.
                if (f.size() > 3 && f[1] == "(sleep)" && f[3].toInt() == ::getpid()) {
                    h->yieldedWhileHeld = true;
                    ::kill(pid.toInt(), SIGKILL);
                }
            }
        },
        &held);
    // The observer holds a pointer to a local variable. The guard is declared after that variable
    // and so runs before it is gone, even when an assertion leaves the test early.
    const auto noObserver = qScopeGuard([] { yielding::setObserver(nullptr, nullptr); });
    installPrinterWindow w;
    w.TypeTab()->setSelectedCell(1);
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Other")));
    w.PagePanel1()->setValue(2);
    w.nameFld()->setText(QStringLiteral("Dock 4"));
    w.ipFld()->setText(QStringLiteral("127.0.0.1"));
    held.since.start();
    QTest::keyClick(&w, Qt::Key_Return); // Install
    const qint64 took = held.since.elapsed();
    EXPECT_TRUE(held.yieldedWhileHeld) << "Install held the window while lpadmin did not answer";
    // Ten seconds is far below the tool's time limit of a minute, so the install must have ended
    // because the tool was stopped from inside a yield.
    EXPECT_LT(took, 10000);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The printer could not be installed: ")))
        << messages().first().toStdString();
    EXPECT_EQ(w.PagePanel1()->value(), 2);
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("previous"));
}

// ---- Whole installs against the test print scheduler ----------------------------------------

} // namespace

namespace {

// Adds a real print scheduler to the fixture. The tests list each queue name in "made" before they
// install it, and TearDown deletes those queues, as the scheduler goes on running from one test to
// the next.
class CupsInstallTest : public InstallTest {
protected:
    void SetUp() override
    {
        InstallTest::SetUp();
        // A failure or skip in the base SetUp returns from that function alone. Without this check
        // the code would go on and change the environment for a test that will not run.
        if (HasFatalFailure() || IsSkipped())
            return;
        const QString server = testutil::env("HX_CUPS_SERVER");
        usbJobs = testutil::env("HX_CUPS_USB_JOBS");
        if (server.isEmpty() || usbJobs.isEmpty()) {
            HX_MISSING("the test print scheduler is not running (HX_CUPS_SERVER)");
        }
        // The CUPS tools and library read this variable, and without it the installs would go to
        // the scheduler of the machine. HOME is moved as well, since CUPS keeps a user's own
        // printer settings below it.
        qputenv("CUPS_SERVER", server.toUtf8());
        qputenv("HOME", testutil::env("HX_CUPS_HOME").toUtf8());
    }
    void TearDown() override
    {
        // Runs for names that were never installed too: lpadmin then fails and its result is
        // ignored.
        for (const QString &q : made)
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
        InstallTest::TearDown();
    }
    QStringList usbJobFiles() const { return QDir(usbJobs).entryList(QDir::Files, QDir::Name); }
    QString usbJobs;
    QStringList made;
    testutil::SupportFolder prefs;
};

TEST_F(CupsInstallTest, UsbPrinterBecomesAQueueTheDriverListsAndIsCalibrated)
{
    // Noted before the install, so the queue is deleted even if an assertion ends the test
    // half-way. This is the cleaned form of the name typed further down.
    made << QStringLiteral("Dock3LineA1s");
    // Other tests leave their jobs in the same folder. A new job is recognised by not being in
    // this list.
    const QStringList before = usbJobFiles();
    installPrinterWindow w;
    // Lists the USB printers, as happens when the window opens from the menu. The constructor
    // alone leaves the printer menu without them.
    w.Event_Open();
    ASSERT_TRUE(w.PrintersPop()->isEnabled()) << w.PrintersPop()->Text().toStdString();
    EXPECT_EQ(w.PrintersPop()->Text(), QStringLiteral("Falconet 5"));
    w.installBtn_Action(); // Next
    ASSERT_EQ(w.PagePanel1()->value(), 2);
    EXPECT_EQ(w.nameFld()->text(), QStringLiteral("Falconet 5"));
    // Make "Korvane" lists Falconet 5's models after its own and picks the USB printer's.
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Korvane")));
    // The make's own models come first in the list, yet the one that matches the USB printer is
    // selected, so the user need not search for it.
    EXPECT_EQ(w.modelPop()->Text(), QStringLiteral("Falconet 5"));
    w.nameFld()->setText(QStringLiteral("Dock 3, Line A.1's"));
    w.installBtn_Action(); // Install
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("Dock3LineA1s"));
    EXPECT_EQ(ThermalPrinter::glang, QStringLiteral("Zebra ZPL"));

    const ToolOut devices = run(QStringLiteral("lpstat"), {QStringLiteral("-v"), QStringLiteral("Dock3LineA1s")});
    // The address holds the blank as "%20" and a model name other than the one the window shows.
    // The queue has to carry it exactly as the device listing gave it.
    EXPECT_TRUE(devices.out.contains(QLatin1String("usb://Korvane/METAPACE%20L-42DT?serial=A1"))) << devices.out.toStdString();
    EXPECT_FALSE(devices.out.contains(QLatin1String("Opt=BXVG")));
    const ToolOut info = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QStringLiteral("Dock3LineA1s")});
    // The apostrophe may be printed with or without a backslash before it, so both spellings are
    // accepted.
    EXPECT_TRUE(info.out.contains(QStringLiteral("printer-info='Dock 3, Line A.1\\'s \U0001F6AB - Tagora'")) ||
                info.out.contains(QStringLiteral("printer-info='Dock 3, Line A.1's \U0001F6AB - Tagora'")))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QLatin1String("printer-location=Location"))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QLatin1String("printer-is-shared=false"))) << info.out.toStdString();
    const ToolOut opts = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QStringLiteral("Dock3LineA1s"), QStringLiteral("-l")});
    // The star marks the queue's default, so the talk code got from the PPD into the scheduler.
    EXPECT_TRUE(opts.out.contains(QLatin1String("Talk/Talk: *Z"))) << opts.out.toStdString();

    ThermalDriver::GetInstalledPrinters();
    // The checks inside the loop do not run if the queue is missing from the list, so finding it
    // is recorded and tested on its own.
    bool listed = false;
    for (const auto &p : ThermalDriver::korvanePrinters)
        if (p.internalName == QLatin1String("Dock3LineA1s")) {
            listed = true;
            EXPECT_EQ(p.language, QStringLiteral("Zebra ZPL"));
            // The driver's list gives the description back without the added ending and without
            // its apostrophe.
            EXPECT_EQ(p.name.trimmed(), QStringLiteral("Dock 3, Line A.1s"));
        }
    EXPECT_TRUE(listed);

    // The calibration reached the printer through the new queue.
    QByteArray job;
    (void)QTest::qWaitFor(
        [&] {
            // A file can appear before its contents do. While it is still empty the condition
            // stays false and is tried again, for twenty seconds at most.
            for (const QString &f : usbJobFiles())
                if (!before.contains(f))
                    job = testutil::readFile(QDir(usbJobs).filePath(f));
            return !job.isEmpty();
        },
        20000);
    // "~JC" is the ZPL command that calibrates the media sensor. The exact comparison also shows
    // that nothing was added to the job on its way through the queue.
    EXPECT_EQ(job, QByteArray("~JC\r\n"));
}

TEST_F(CupsInstallTest, NetworkPrinterKeepsTheTypedPortAndContinuousSendsNothing)
{
    QTcpServer printer;
    // The print server type is tested on port 9100 whatever port is typed, so something has to
    // listen there before "Next" is pressed.
    if (!printer.listen(QHostAddress::LocalHost, 9100)) {
        HX_MISSING("port 9100 is taken here (./test.sh runs in a network of its own)");
    }
    made << QStringLiteral("Net1");
    const QStringList before = usbJobFiles();
    installPrinterWindow w;
    w.TypeTab()->setSelectedCell(1);
    w.networkTypePop()->setListIndex(1); // Zebra Print Server: tested on 9100
    w.ipFld()->setText(QStringLiteral(" 127.0.0.1:1234 "));
    w.installBtn_Action();
    ASSERT_EQ(w.PagePanel1()->value(), 2) << messages().join(QLatin1Char('|')).toStdString();
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Zebra")));
    // Continuous stock sends no calibration job, which is what the checks at the end of this test
    // confirm.
    w.mediaPop()->setListIndex(1); // Continuous
    w.nameFld()->setText(QStringLiteral("Net 1"));
    const QString portBefore = ThermalPrinter::gport;
    w.installBtn_Action();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("Net1"));
    const ToolOut devices = run(QStringLiteral("lpstat"), {QStringLiteral("-v"), QStringLiteral("Net1")});
    EXPECT_TRUE(devices.out.contains(QLatin1String("socket://127.0.0.1:1234/"))) << devices.out.toStdString();
    // A job is handed to the scheduler before the install returns: the new
    // queue's list of every job it was ever given is empty.
    const ToolOut jobs = run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"),
                                                       QStringLiteral("-o"), QStringLiteral("Net1")});
    EXPECT_TRUE(jobs.out.trimmed().isEmpty()) << jobs.out.toStdString();
    // A second look from the other side: the USB printer has received nothing either.
    EXPECT_EQ(usbJobFiles(), before);
    EXPECT_NE(portBefore, ThermalPrinter::gport);
}

TEST_F(CupsInstallTest, ANameTakenByAnotherPrinterIsRefusedAndALabelPrinterCanBeSetUpAgain)
{
    QTcpServer printer;
    if (!printer.listen(QHostAddress::LocalHost, 9100)) {
        HX_MISSING("port 9100 is taken here (./test.sh runs in a network of its own)");
    }
    made << QStringLiteral("Net2");
    const QStringList laser{QStringLiteral("-v"), QStringLiteral("Office_Laser")};
    const ToolOut laserBefore = run(QStringLiteral("lpstat"), laser);
    // The queue belongs to the test scheduler and has to exist, or the comparison with its later
    // state would hold without meaning anything.
    ASSERT_EQ(laserBefore.code, 0) << laserBefore.out.toStdString();
    const QString ppds = QDir(files.supportPath).filePath(QStringLiteral("PPDs"));

    // The user's way to page 3: the network tab, a printer that answers on
    // 9100, Return for "Next".
    auto toPage3 = [](installPrinterWindow &w) {
        w.TypeTab()->setSelectedCell(1);
        w.networkTypePop()->setListIndex(1); // Zebra Print Server
        QTest::keyClicks(w.ipFld(), QStringLiteral("127.0.0.1"));
        QTest::keyClick(&w, Qt::Key_Return);
        w.mediaPop()->setListIndex(1); // Continuous: no calibration job
    };
    auto typeName = [](installPrinterWindow &w, const QString &name) {
        // Key presses are added to what the field already holds, and the window fills in a name of
        // its own, so the old text is removed first.
        w.nameFld()->selectAll();
        QTest::keyClick(w.nameFld(), Qt::Key_Delete);
        QTest::keyClicks(w.nameFld(), name);
    };

    installPrinterWindow w;
    w.show();
    toPage3(w);
    ASSERT_EQ(w.PagePanel1()->value(), 2) << messages().join(QLatin1Char('|')).toStdString();
    // CUPS takes queue names without regard to case.
    struct Case {
        const char *typed, *queue;
    };
    // The second name differs just in case, and the fourth becomes "Lab;x$y" once its blank and
    // dot are dropped. The comparison therefore has to use the cleaned name and ignore case, and
    // the message names the queue as the scheduler spells it.
    for (const Case &c : {Case{"Office_Laser", "Office_Laser"}, Case{"office_laser", "Office_Laser"},
                          Case{"Lab;x$y", "Lab;x$y"}, Case{"Lab; x$y.", "Lab;x$y"}}) {
        SCOPED_TRACE(c.typed);
        const qsizetype before = messages().size();
        typeName(w, QString::fromLatin1(c.typed));
        QTest::keyClick(&w, Qt::Key_Return); // Install
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().last(), QStringLiteral("There is already a printer named \"%1\". Please give the label "
                                                    "printer another name.")
                                         .arg(QString::fromLatin1(c.queue)));
        EXPECT_EQ(w.PagePanel1()->value(), 2);
        // The field keeps what was typed and not the cleaned form, so the user can correct it.
        EXPECT_EQ(w.nameFld()->text(), QString::fromLatin1(c.typed));
        // Rejected is the result a dialog has until it is accepted, so this says that the window
        // was not closed as a success.
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("previous"));
        // The name is checked before the PPD is written, so a refused install leaves no file
        // behind.
        EXPECT_EQ(QDir(ppds).entryList(QDir::Files).size(), 0);
    }
    EXPECT_EQ(run(QStringLiteral("lpstat"), laser).out, laserBefore.out);
    const ToolOut laserInfo = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QStringLiteral("Office_Laser")});
    EXPECT_FALSE(laserInfo.out.contains(QLatin1String("Tagora"))) << laserInfo.out.toStdString();

    // A free name installs.
    typeName(w, QStringLiteral("Net 2"));
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_EQ(w.result(), QDialog::Accepted) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("Net2"));

    // The label printer set up again under its own name, in another case,
    // as make "Other" at 300 dpi: the same queue with the new driver.
    installPrinterWindow again;
    again.show();
    toPage3(again);
    ASSERT_EQ(again.PagePanel1()->value(), 2);
    again.makePop()->setListIndex(again.makePop()->findText(QStringLiteral("Other")));
    again.resPop()->setListIndex(again.resPop()->findText(QStringLiteral("300")));
    typeName(again, QStringLiteral("net 2"));
    const qsizetype before = messages().size();
    QTest::keyClick(&again, Qt::Key_Return);
    EXPECT_EQ(messages().size(), before) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    const ToolOut queues = run(QStringLiteral("lpstat"), {QStringLiteral("-v")});
    // The name "net 2" is cleaned to "net2", which CUPS takes for the same queue. One entry, still
    // spelled "Net2", means that the queue was changed in place.
    EXPECT_EQ(queues.out.count(QLatin1String("device for Net2:")), 1) << queues.out.toStdString();
    const ToolOut opts = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QStringLiteral("Net2"), QStringLiteral("-l")});
    // The star has to stand directly before 300 on the resolution's own line, which makes it the
    // new default and not just one of the choices.
    EXPECT_TRUE(opts.out.contains(QRegularExpression(QStringLiteral("Resolution[^\\n]*\\*300")))) << opts.out.toStdString();
}

// A print system that does not answer is not "No Printers Found" alone:
// the user is told why nothing is listed, and Refresh lists the printer
// once the print system answers again.
// An Intermec model installed here, then picked in the thermal printer
// window's printer menu: the window takes it as an "Intermec DP" printer
// (it refused it as one it cannot print to, though the install had offered
// it and the bitmap output drives it).
TEST_F(CupsInstallTest, AnIntermecPrinterInstalledHereIsTakenByTheThermalWindow)
{
    made << QStringLiteral("DockPM43");
    installPrinterWindow w;
    w.Event_Open();
    ASSERT_TRUE(w.PrintersPop()->isEnabled()) << w.PrintersPop()->Text().toStdString();
    w.installBtn_Action(); // Next
    ASSERT_EQ(w.PagePanel1()->value(), 2);
    w.makePop()->setListIndex(w.makePop()->findText(QStringLiteral("Intermec")));
    // The model is chosen by hand, so it need not match the printer on the USB port. What is
    // tested is the language that the row gives to the queue.
    w.modelPop()->setListIndex(w.modelPop()->findText(QStringLiteral("PM43")));
    ASSERT_EQ(w.modelPop()->Text(), QStringLiteral("PM43"));
    w.nameFld()->setText(QStringLiteral("Dock PM43"));
    w.installBtn_Action(); // Install
    ASSERT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ThermalPrinter::glang, QStringLiteral("Intermec DP"));
    const ToolOut opts = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), QStringLiteral("DockPM43"), QStringLiteral("-l")});
    EXPECT_TRUE(opts.out.contains(QLatin1String("Talk/Talk: *I"))) << opts.out.toStdString();

    thermalwin::install(thermalwin::noMainWindow());
    const auto closeWindow = qScopeGuard([] {
        if (thermalwin::ThermalWin::exists())
            thermalwin::ThermalWin::instance().close();
        // A window that is closed may delete itself later, through an event that waits for the
        // event loop. No loop runs here, so these events are sent by hand, before the pointer to
        // the window is cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThermalPrinter::setThermalWin(nullptr);
    });
    thermalwin::ThermalWin &t = thermalwin::ThermalWin::open(thermalwin::noMainWindow());
    t.fillprintmenu(t.popupdata());
    QString row;
    // The menu shows descriptions, while the tag of a row holds its queue name. The row is found
    // by its tag, and its text is then passed on as a user's choice would be.
    for (int i = 0; i < t.popupdata()->items.size(); ++i)
        if (t.popupdata()->RowTag.value(i) == QLatin1String("DockPM43"))
            row = t.popupdata()->items.at(i);
    ASSERT_FALSE(row.isEmpty()) << t.popupdata()->items.join(QLatin1Char('|')).toStdString();
    t.popupdata_Action(row);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    // The flag would be set for a printer the window refuses, so it has to stay 0 along with there
    // being no message.
    EXPECT_EQ(t.illegal, 0);
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("DockPM43"));
    EXPECT_EQ(t.text(QStringLiteral("make")), QStringLiteral("Intermec DP"));
    ThermalDriver::GetInstalledPrinters();
    for (const auto &p : ThermalDriver::korvanePrinters)
        if (p.internalName == QLatin1String("DockPM43"))
            EXPECT_EQ(p.language, QStringLiteral("Intermec DP"));
}

TEST_F(CupsInstallTest, AListingThatFailsSaysSoAndRefreshListsAgain)
{
    const QByteArray server = qgetenv("CUPS_SERVER");
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 closedPort = gone.serverPort();
    gone.close();
    // Points the tools at a port that was just closed, for the first listing alone. The saved
    // address is put back right after it, so that Refresh reaches the real test scheduler.
    qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(closedPort));
    installPrinterWindow w;
    w.Event_Open(); // as File > Add Label Printer opens it
    qputenv("CUPS_SERVER", server);
    w.show();
    EXPECT_EQ(w.PrintersPop()->Text(), QStringLiteral("No Printers Found"));
    EXPECT_FALSE(w.PrintersPop()->isEnabled());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The USB printers could not be listed: lpinfo"))) << messages().first().toStdString();

    QTest::mouseClick(w.RefrBtn(), Qt::LeftButton, {}, QPoint(5, 5));
    // Still one message, the one from the failed listing, so the second listing worked without a
    // complaint.
    EXPECT_EQ(messages().size(), 1) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(w.PrintersPop()->isEnabled());
    EXPECT_EQ(w.PrintersPop()->Text(), QStringLiteral("Falconet 5"));
}

// The name field starts with the USB printer's name, on the network page
// too: a second printer installed under it would take the first one's
// queue. The user is asked first; "No" leaves that queue as it was.
TEST_F(CupsInstallTest, AnotherDeviceUnderALabelPrintersNameAsksBeforeTakingItsQueue)
{
    QTcpServer printer;
    if (!printer.listen(QHostAddress::LocalHost, 9100)) {
        HX_MISSING("port 9100 is taken here (./test.sh runs in a network of its own)");
    }
    made << QStringLiteral("Falconet5");
    const QStringList device{QStringLiteral("-v"), QStringLiteral("Falconet5")};
    {
        // The USB printer under the name the window offers.
        installPrinterWindow usb;
        usb.show();
        usb.Event_Open();
        QTest::keyClick(&usb, Qt::Key_Return); // Next
        ASSERT_EQ(usb.PagePanel1()->value(), 2) << messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(usb.nameFld()->text(), QStringLiteral("Falconet 5"));
        usb.mediaPop()->setListIndex(1); // Continuous
        QTest::keyClick(usb.nameFld(), Qt::Key_Return); // Install
        ASSERT_EQ(usb.result(), QDialog::Accepted) << messages().join(QLatin1Char('|')).toStdString();
    }
    const ToolOut usbDevice = run(QStringLiteral("lpstat"), device);
    ASSERT_TRUE(usbDevice.out.contains(QLatin1String("usb://Korvane/"))) << usbDevice.out.toStdString();
    // The first install selected its queue. The starting value is put back, so a refused second
    // install can be told from one that changed it.
    ThermalPrinter::gport = QStringLiteral("previous");

    // A network printer, its name left as offered.
    installPrinterWindow net;
    net.show();
    // Lists the USB printer again, and this is where the name in the field comes from, although
    // the test then turns to the network page.
    net.Event_Open();
    net.TypeTab()->setSelectedCell(1);
    net.networkTypePop()->setListIndex(1); // Zebra Print Server
    QTest::keyClicks(net.ipFld(), QStringLiteral("127.0.0.1"));
    QTest::keyClick(net.ipFld(), Qt::Key_Return); // Next
    ASSERT_EQ(net.PagePanel1()->value(), 2) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(net.nameFld()->text(), QStringLiteral("Falconet 5"));
    net.mediaPop()->setListIndex(1);
    // The device in the question is taken from lpstat, which prints "device for", the queue, a
    // colon and the address. What follows the first colon and blank is the address itself.
    const QString question = QStringLiteral("There is already a label printer named \"Falconet5\", printing to %1. Do "
                                            "you want to replace it with this printer?")
                                 .arg(usbDevice.out.section(QLatin1String(": "), 1).trimmed());
    // The answer has to be waiting before the key is pressed, because the question is asked and
    // answered while the install runs.
    rec.ui.answers.push_back(ui::Answer::No);
    QTest::keyClick(net.nameFld(), Qt::Key_Return); // Install
    EXPECT_EQ(rec.ui.questions(), QStringList{question});
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(net.PagePanel1()->value(), 2);
    EXPECT_NE(net.result(), QDialog::Accepted);
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("previous"));
    // Comparing the whole output shows that after "No" the queue still prints to the USB printer.
    EXPECT_EQ(run(QStringLiteral("lpstat"), device).out, usbDevice.out);

    // "Yes": the queue is the network printer's now.
    rec.ui.answers.push_back(ui::Answer::Yes);
    QTest::keyClick(net.nameFld(), Qt::Key_Return);
    EXPECT_EQ(rec.ui.questions().size(), 2);
    EXPECT_EQ(net.result(), QDialog::Accepted) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ThermalPrinter::gport, QStringLiteral("Falconet5"));
    const ToolOut netDevice = run(QStringLiteral("lpstat"), device);
    // No port was typed this time, so the address holds none.
    EXPECT_TRUE(netDevice.out.contains(QLatin1String("socket://127.0.0.1/"))) << netDevice.out.toStdString();
}

// The windows as a user sees them, grabbed to PNG in the build tree's
// installwin/ (run under xvfb-run with QT_QPA_PLATFORM=xcb to see the X
// server's rendering).
TEST_F(InstallTest, WindowsAreDrawnAtTheirSizes)
{
    // Without a build folder in the environment the pictures go to the temporary one and vanish
    // with it.
    const QString out = QDir(testutil::env("HX_BINARY_DIR").isEmpty() ? tmp.path() : testutil::env("HX_BINARY_DIR"))
                            .filePath(QStringLiteral("installwin"));
    QDir().mkpath(out);
    installPrinterWindow w;
    w.PrintersPop()->AddRow(QStringLiteral("Falconet 5"));
    w.show();
    EXPECT_EQ(w.size(), QSize(428, 403));
    QPixmap page1 = w.grab();
    // On a screen with scaling the grabbed picture has more pixels than the window has units.
    // Dividing by the ratio makes the sizes comparable.
    EXPECT_EQ(page1.size() / page1.devicePixelRatio(), QSize(428, 403));
    EXPECT_TRUE(page1.save(QDir(out).filePath(QStringLiteral("page1.png"))));
    w.TypeTab()->setSelectedCell(1);
    EXPECT_TRUE(w.grab().save(QDir(out).filePath(QStringLiteral("page2.png"))));
    w.TypeTab()->setSelectedCell(0);
    // The printer's row was added by hand, which is enough for "Next" to open the last page.
    w.installBtn_Action();
    ASSERT_EQ(w.PagePanel1()->value(), 2);
    EXPECT_TRUE(w.grab().save(QDir(out).filePath(QStringLiteral("page3.png"))));
    // On page 1 no control of the other pages shows.
    w.closeBtn_Action();
    EXPECT_FALSE(w.modelPop()->isVisible());
    EXPECT_FALSE(w.ipFld()->isVisible());
    EXPECT_TRUE(w.PrintersPop()->isVisible());
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join(QLatin1Char('|')).toStdString();

    PrinterInstall prompt;
    prompt.show();
    EXPECT_EQ(prompt.size(), QSize(600, 400));
    EXPECT_TRUE(prompt.grab().save(QDir(out).filePath(QStringLiteral("prompt.png"))));
    EXPECT_TRUE(prompt.buildIssues().isEmpty()) << prompt.buildIssues().join(QLatin1Char('|')).toStdString();

    driverDl driver;
    driver.show();
    EXPECT_EQ(driver.size(), QSize(635, 266));
    EXPECT_TRUE(driver.grab().save(QDir(out).filePath(QStringLiteral("driver.png"))));
    EXPECT_TRUE(driver.buildIssues().isEmpty()) << driver.buildIssues().join(QLatin1Char('|')).toStdString();
}

TEST_F(InstallTest, DriverPromptOpensNothingWithoutAnAddressOrOutsideTheLabelEdition)
{
    // The edition is a setting of the whole process, so it is saved here and put back at the end
    // for the tests that follow.
    const int edition = init::tagora;
    for (int tagora : {0, 1}) {
        init::tagora = tagora;
        driverDl d;
        d.show();
        // The function returns the address it opened, so an empty text means that nothing was
        // opened. The dialog is accepted all the same.
        EXPECT_EQ(d.installBtn_Action(), QString()); // no address set
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // A scheme that would run code instead of showing a page. The label edition is switched on
    // below, so the address itself has to be the reason for the refusal.
    init::prefsdictionary.setValue(QStringLiteral("driverdownloadurl"), QStringLiteral("javascript:alert(1)"));
    init::tagora = 1;
    driverDl d;
    EXPECT_EQ(d.installBtn_Action(), QString()); // not a web page
    init::prefsdictionary.Remove(QStringLiteral("driverdownloadurl"));
    init::tagora = edition;
}

// Where CUPS refuses the user (a user outside the print administrators:
// "Forbidden" over the local socket, "Unauthorized" from a scheduler reached
// over TCP, whose password a tool without a terminal cannot give), the
// device listing and the queue go once through the printer helper.
TEST_F(InstallTest, ForbiddenGoesOnceThroughThePrinterHelper)
{
    for (const char *answer : {"Forbidden", "Unauthorized"}) {
        SCOPED_TRACE(answer);
        const QString bin = QDir(tmp.path()).filePath(QStringLiteral("bin-") + QString::fromLatin1(answer));
        QDir().mkpath(bin);
        for (const char *tool : {"lpinfo", "lpadmin"}) {
            const QString path = QDir(bin).filePath(QString::fromLatin1(tool));
            // Both scripts print their own name and the answer to the error output and fail, in
            // the form the CUPS tools use. "lpinfo: Forbidden" is one of the four texts made here.
            ASSERT_TRUE(testutil::writeFile(path, QByteArray("#!/bin/sh\necho '") + tool + ": " + answer +
                                                      "' >&2\nexit 1\n"));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray oldPath = qgetenv("PATH");
        // The folder goes in front of the old path, so "lpinfo" is found here first while "sh" and
        // the rest are still found where they were. The lpadmin script is set separately, by its
        // full path.
        qputenv("PATH", bin.toUtf8() + ':' + oldPath);
        setLpadminProgram(QDir(bin).filePath(QStringLiteral("lpadmin")));
        QList<QStringList> commands;
        // Takes the place of the printer helper, so no real one is started, and records each
        // command it is asked to run.
        platform::privileged::setRunner([&commands](const QStringList &command) {
            commands << command;
            platform::privileged::Result r;
            r.started = true;
            // The listing succeeds and the queue does not, which tests both ends in one run. Exit
            // code 126 is what the window reports as "not authorised". The output has the layout
            // of a long lpinfo listing and is read for the USB printer.
            r.exitCode = command.contains(QStringLiteral("addqueue")) ? 126 : 0;
            r.output = QStringLiteral("Device: uri = usb://Korvane/LX200?serial=7\n"
                                      "        class = direct\n"
                                      "        info = LX200\n"
                                      "        make-and-model = Korvane LX200 (203dpi)\n");
            return r;
        });
        // The second answer starts with an empty record, or the message of the first round would
        // still be counted.
        rec.ui.clear();
        installPrinterWindow w;
        w.show();
        w.Event_Open(); // the USB listing, as File > Add Label Printer opens the window
        EXPECT_TRUE(w.PrintersPop()->isEnabled()) << messages().join(QLatin1Char('|')).toStdString();
        QTest::keyClick(&w, Qt::Key_Return); // Next
        ASSERT_EQ(w.PagePanel1()->value(), 2) << messages().join(QLatin1Char('|')).toStdString();
        w.nameFld()->selectAll();
        QTest::keyClick(w.nameFld(), Qt::Key_Delete);
        QTest::keyClicks(w.nameFld(), QStringLiteral("Q 1"));
        QTest::keyClick(w.nameFld(), Qt::Key_Return); // Install
        // The runner refers to the list of this round, so it is removed before the list goes out
        // of scope, and the path is restored with it.
        platform::privileged::setRunner({});
        qputenv("PATH", oldPath);
        ASSERT_EQ(ThermalDriver::availablePrinters.size(), 1);
        EXPECT_EQ(ThermalDriver::availablePrinters.first().url, QStringLiteral("usb://Korvane/LX200?serial=7"));
        // Two commands in all, one listing and one queue, so neither was tried a second time after
        // the helper had answered.
        ASSERT_EQ(commands.size(), 2);
        EXPECT_EQ(commands.at(0).last(), QStringLiteral("listusb"));
        // Whatever stands before "addqueue" depends on how the helper is started, so the
        // comparison begins at that word. It is followed by the cleaned queue name, the address,
        // the description with the typed name, and the PPD.
        const QStringList add = commands.at(1).mid(commands.at(1).indexOf(QStringLiteral("addqueue")));
        ASSERT_EQ(add.size(), 5);
        EXPECT_EQ(add.mid(0, 4), QStringList({"addqueue", "Q1", "usb://Korvane/LX200?serial=7",
                                              QStringLiteral("Q 1 \U0001F6AB - Tagora")}));
        EXPECT_TRUE(add.at(4).endsWith(QLatin1String(".ppd"))) << add.at(4).toStdString();
        EXPECT_EQ(messages(), QStringList{QStringLiteral("The printer could not be installed: not authorised")});
        EXPECT_EQ(w.PagePanel1()->value(), 2);
    }
}

TEST_F(InstallTest, AHangingLpadminIsStoppedAndNamed)
{
    const QString fake = QDir(tmp.path()).filePath(QStringLiteral("lpadmin"));
    // With "exec" the sleep takes the place of the shell, so stopping the tool ends it too and no
    // child is left behind for half a minute.
    ASSERT_TRUE(testutil::writeFile(fake, "#!/bin/sh\nexec sleep 30\n"));
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setLpadminProgram(fake);
    QElapsedTimer t;
    t.start();
    // The last argument is the time limit in milliseconds. Half a second keeps the test short; the
    // ten seconds allowed below leave room for a slow machine and are still well under the 30 the
    // script would take.
    const QueueResult r = addQueue(QStringLiteral("Q"), QStringLiteral("lpd://h/queue1"), QStringLiteral("Q"),
                                   QStringLiteral("/x/PPDs/Korvane.ppd"), 500);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("did not finish in time"))) << r.error.toStdString();
}

} // namespace
