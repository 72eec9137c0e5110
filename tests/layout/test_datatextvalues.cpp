// The data-text values that come from the booking side (depreciation table
// lines, the overdue fine) read from a real SQLite record; the number
// helpers; the tick wait; and the CSV data file question, asked directly
// and through a layout header whose data is a CSV file.
#include "state/dictionary.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "label/datasource.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/myrecordset.h"
#include "layout/datasources.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/odbcsource.h"
#include "datatextfixture.h"
#include "records/bookingforms.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <ctime>
#include "support/editorlayout.h"

using namespace parselabels;
namespace du = databaseutils;

namespace {
const QChar kCr(13);
}

class DataTextValuesTest : public DataTextFixture {
protected:
    void SetUp() override
    {
        DataTextFixture::SetUp();
        init::dbNames.itemsbase = QStringLiteral("dvitems");
        du::createnewdb(init::dbNames.itemsbase);
        db = du::dbopen(init::dbNames.itemsbase);
        ASSERT_TRUE(db);
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield9 TEXT, "
                                                          "itemfield32 TEXT, itemfield33 TEXT, itemfield34 TEXT)")));
    }
    void TearDown() override
    {
        DataTextFixture::TearDown();
    }
    // The one item: due back, cost, rates and purchase date.
    void item(const QString &due, const QString &cost, const QString &rates, const QString &bought)
    {
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("DELETE FROM items")));
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES ('A1', ?, ?, ?, ?)"),
                                       {due, cost, rates, bought}));
        record = std::make_shared<My_RecordSet>(du::datasqlselect(db, QStringLiteral("SELECT * FROM items")), false);
        ASSERT_EQ(record->RecordCount(), 1);
    }
    QString eval(const QString &text) { return builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), text, nullptr, 0, text, 2); }

    du::DbHandle db;
};

TEST_F(DataTextValuesTest, DepreciationLines)
{
    const QString pound = QStringLiteral("\u00a3");
    // Bought this year: one year line, the index has reached the years elapsed.
    item(QString(), pound + QStringLiteral("1200"), QStringLiteral("25,25,25,25"), QStringLiteral("2026-01-10"));
    EXPECT_EQ(depreciationTable(record.get()), QStringLiteral("Year 2026 Depreciation: \u00a3300.00") + kCr +
                                                   QStringLiteral("Current Value: \u00a3900.00") + kCr);

    // A year later: two year lines; the line numbers of the table.
    item(QString(), pound + QStringLiteral("1200"), QStringLiteral("25,25,25,25"), QStringLiteral("2025-06-30"));
    const QString table = QStringLiteral("Year 2025 Depreciation: \u00a3300.00") + kCr +
                          QStringLiteral("Year 2026 Depreciation: \u00a3300.00") + kCr +
                          QStringLiteral("Current Value: \u00a3600.00") + kCr;
    EXPECT_EQ(depreciationTable(record.get()), table);
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"%Depreciation0%", " \u00a3600.00"},  {"%Depreciation1%", " \u00a3300.00"},
        {"%Depreciation2%", " \u00a3300.00"},  {"%Depreciation3%", " \u00a3600.00"},
        {"%Depreciation9%", " \u00a3600.00"},  {"Value:^%depreciation0%", "Value: \u00a3600.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.text)), QString::fromUtf8(c.want)) << c.text;
    EXPECT_EQ(eval(QStringLiteral("%Depreciation-1%")), table);

    // A share of the cost depreciates; amounts below one have no leading zero.
    item(QString(), QStringLiteral("1000"), QStringLiteral("50:10,10"), QStringLiteral("14/03/2026"));
    EXPECT_EQ(depreciationTable(record.get()),
              QStringLiteral("Year 2026 Depreciation: 50.00") + kCr + QStringLiteral("Current Value: 450.00") + kCr);
    item(QString(), QStringLiteral("$4"), QStringLiteral("10"), QStringLiteral("2026-02-01"));
    EXPECT_EQ(eval(QStringLiteral("%Depreciation1%")), QStringLiteral(" $.40"));
    // Rates that ran out years ago leave nothing.
    item(QString(), QStringLiteral("100"), QStringLiteral("50,50"), QStringLiteral("2020-01-01"));
    EXPECT_EQ(eval(QStringLiteral("%Depreciation0%")), QStringLiteral(" .00"));

    // No purchase date, no table; no record, no table; no fault either.
    item(QString(), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("soon"));
    EXPECT_EQ(eval(QStringLiteral("%Depreciation0%")), QString());
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("%Depreciation0%"), nullptr, 0, QString(), 2), QString());
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
}

TEST_F(DataTextValuesTest, OverdueFine)
{
    init::prefsdictionary.setValue(QStringLiteral("fineamount"), QStringLiteral("2.5"));
    init::prefsdictionary.setValue(QStringLiteral("fineperiod"), QStringLiteral("1"));
    struct Case {
        const char *due, *want;
    } cases[] = {{"2026-03-11", "7.5"}, {"2026-03-06", "20"}, {"2026-03-14", "0"}, {"2026-04-01", "0"}, {"", "0"}};
    for (const Case &c : cases) {
        item(QLatin1String(c.due), QString(), QString(), QString());
        EXPECT_EQ(eval(QStringLiteral("Fine %/F%")), QStringLiteral("Fine ") + QLatin1String(c.want)) << c.due;
        EXPECT_EQ(currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("/f"), record.get(), 1), QLatin1String(c.want)) << c.due;
    }
    // A weekly period counts whole weeks only.
    init::prefsdictionary.setValue(QStringLiteral("fineperiod"), QStringLiteral("7"));
    item(QStringLiteral("2026-02-28"), QString(), QString(), QString());
    EXPECT_EQ(eval(QStringLiteral("%/F%")), QStringLiteral("5"));
    // No record: the empty text.
    EXPECT_EQ(currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("/F"), nullptr, 0), QString());
}

// The run's data source hands the evaluation its own record: the price,
// depreciation and fine codes read that record, as they read the record
// set's row; a source record without the field gives nothing.
TEST_F(DataTextValuesTest, PriceDepreciationAndFineReadTheSourcesRecord)
{
    init::prefsdictionary.setValue(QStringLiteral("fineamount"), QStringLiteral("2.5"));
    init::prefsdictionary.setValue(QStringLiteral("fineperiod"), QStringLiteral("1"));
    item(QStringLiteral("2026-03-11"), QStringLiteral("50-20%"), QStringLiteral("10"), QStringLiteral("2025-01-01"));
    label::Record row;
    for (int i = 1; i <= record->FieldCount(); ++i)
        row.addField(record->IdxField(i)->Name(), record->IdxField(i)->StringValue());
    label::Record bare;
    bare.addField(QStringLiteral("itemfield0"), QStringLiteral("A1"));
    for (const char *code : {"Price2", "Price4", "Depreciation0", "Depreciation1", "/F"}) {
        SCOPED_TRACE(code);
        const QString fromSet = currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QLatin1String(code), record.get(), 0);
        EXPECT_FALSE(fromSet.isEmpty());
        EXPECT_EQ(currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QLatin1String(code), nullptr, 0, &row), fromSet);
        EXPECT_EQ(currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QLatin1String(code), nullptr, 0, &bare), QString());
    }
}

// The number helpers: "." is the only decimal point in every locale, and
// every millimetre value written reads back as its rounded value.
TEST_F(DataTextValuesTest, NumbersReadAndWrittenWithAPoint)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Read {
        const char *text;
        double want;
    } reads[] = {{"", 0},     {"abc", 0},       {"12", 12},       {"12.5", 12.5},       {"1.05", 1.05},  {"2.10", 2.1},
                 {"10.100", 10.1}, {".5", 0.5}, {"5.", 5},        {".", 0},             {"-1.5", -1.5},  {"-0.25", -0.25},
                 {"-.25", -0.25},  {"1,5", 1},  {"1.5.9", 1.5},   {"3.5mm", 3.5},       {"0.123456789", 0.123456789}};
    for (const Read &r : reads)
        EXPECT_DOUBLE_EQ(cdblg(QLatin1String(r.text)), r.want) << r.text;
    struct Write {
        double mm;
        const char *want;
        double back;
    } writes[] = {{12.5, "12.5", 12.5}, {0.25, ".25", 0.25}, {3, "3.", 3}, {0, ".", 0}, {1.23456, "1.235", 1.235},
                  {-1.5, "-1.5", -1.5}, {123456.7, "123456.7", 123456.7}};
    for (const Write &w : writes) {
        EXPECT_EQ(strg(w.mm), QLatin1String(w.want)) << w.mm;
        EXPECT_DOUBLE_EQ(cdblg(strg(w.mm)), w.back) << w.mm;
    }
}

// The tick wait sleeps instead of spinning, lets a timer (a redraw) run in
// between, and returns at once for no ticks.
TEST_F(DataTextValuesTest, DelaySleepsInSlices)
{
    int argc = 0;
    QCoreApplication *app = QCoreApplication::instance();
    std::unique_ptr<QCoreApplication> own;
    if (!app)
        own = std::make_unique<QCoreApplication>(argc, nullptr);
    QElapsedTimer wall;
    wall.start();
    Delay(0);
    Delay(-5);
    EXPECT_LT(wall.elapsed(), 5);

    bool fired = false;
    QTimer::singleShot(50, [&] { fired = true; });
    wall.restart();
    const std::clock_t cpu = std::clock();
    Delay(30); // half a second
    const double cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    EXPECT_GE(wall.elapsed(), 495);
    EXPECT_LT(wall.elapsed(), 900);
    EXPECT_LT(cpuMs, 150) << "the wait spins";
    // The window redraws during the delay, but no timer of another part
    // runs inside it: it comes due once the delay has ended.
    EXPECT_FALSE(fired) << "a timer ran inside the delay";
    QElapsedTimer after;
    after.start();
    while (!fired && after.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(fired);
}

namespace {
// The program's boxes, and its open dialog for the CSV file answered with
// one file (empty: cancelled); the layout shows its question while it is
// asked.
class OneAnswer : public ui::RecordingUi {
public:
    QString answer;
    int asked = 0;
    QString chooseFile(const QString &caption, const QString &, const QString &) override
    {
        ++asked;
        EXPECT_EQ(caption, QStringLiteral("CSV file"));
        EXPECT_TRUE(testutil::editorDocument().source.showingOpenCSV);
        return answer;
    }
};
} // namespace

TEST_F(DataTextValuesTest, CsvFileQuestion)
{
    OneAnswer chooser;
    ui::install(&chooser);
    // The fixture's own service again however the test ends.
    const struct Restore {
        ui::RecordingUi &to;
        ~Restore() { ui::install(&to); }
    } restore{rec.ui};
    const QString tab = support.file(QStringLiteral("stock.csv"));
    ASSERT_TRUE(testutil::writeFile(tab, QByteArray("id\tname\r\nA1\ta,b\r\n\r\nB2\tpen\r\n  \r\n")));
    chooser.answer = tab;

    // No open layout, a choice already made, a choice showing: nothing asked.
    setcsvfile(testutil::editorDocument());
    auto layout = std::make_shared<LabelManager::KorvaneLabelLayout>();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), layout);
    testutil::editorDocument().source.csvopen = 1;
    setcsvfile(testutil::editorDocument());
    testutil::editorDocument().source.csvopen = 0;
    testutil::editorDocument().source.showingOpenCSV = true;
    setcsvfile(testutil::editorDocument());
    testutil::editorDocument().source.showingOpenCSV = false;
    EXPECT_EQ(chooser.asked, 0);

    // Cancelled: nothing changes, the next call asks again.
    chooser.answer.clear();
    setcsvfile(testutil::editorDocument());
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 0);
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);
    EXPECT_TRUE(testutil::editorDocument().source.gdbstr.isEmpty());
    EXPECT_TRUE(layout->csvPath.isEmpty());

    // A tab file (named .csv) is read through its copy; a worksheet loaded
    // before reads nothing now.
    excelimport::celldata() = std::make_shared<excelimport::CellMap>();
    chooser.answer = tab;
    setcsvfile(testutil::editorDocument());
    EXPECT_EQ(chooser.asked, 2);
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 1);
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);
    EXPECT_EQ(layout->csvPath, QFileInfo(tab).absoluteFilePath());
    EXPECT_EQ(testutil::editorDocument().source.gdbstr, QDir(support.path()).absoluteFilePath(QStringLiteral("tempcsv.csv")));
    EXPECT_EQ(testutil::readFile(testutil::editorDocument().source.gdbstr), QByteArray("id,name\r\nA1,\"a,b\"\r\n\r\nB2,pen\r\n"));
    EXPECT_FALSE(excelimport::celldata());

    // The same layout again: no question; the file it remembers is copied
    // afresh, so the run reads its columns (not the tab file as one column).
    ASSERT_TRUE(testutil::writeFile(testutil::editorDocument().source.gdbstr, "stale"));
    testutil::editorDocument().source.csvopen = 0;
    setcsvfile(testutil::editorDocument());
    EXPECT_EQ(chooser.asked, 2);
    EXPECT_EQ(layout->csvPath, QFileInfo(tab).absoluteFilePath());
    EXPECT_EQ(testutil::readFile(testutil::editorDocument().source.gdbstr), QByteArray("id,name\r\nA1,\"a,b\"\r\n\r\nB2,pen\r\n"));
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 1);

    // A comma file named .tab is used as it is.
    const QString comma = support.file(QStringLiteral("list.tab"));
    ASSERT_TRUE(testutil::writeFile(comma, QByteArray("a,b\r\nc\td\r\n")));
    auto second = std::make_shared<LabelManager::KorvaneLabelLayout>();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), second);
    chooser.answer = comma;
    testutil::editorDocument().source.csvopen = 0;
    setcsvfile(testutil::editorDocument());
    EXPECT_EQ(testutil::editorDocument().source.gdbstr, QFileInfo(comma).absoluteFilePath());

    // Through the program's own wiring: a layout header whose data is a CSV
    // file ("~") asks when no file is chosen yet.
    auto third = std::make_shared<LabelManager::KorvaneLabelLayout>();
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), third);
    testutil::editorDocument().source.gdbstr.clear();
    testutil::editorDocument().source.csvopen = 1;
    chooser.answer = tab;
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM x|~|PW=50|PH=25|False|"));
    EXPECT_EQ(chooser.asked, 4);
    EXPECT_EQ(third->csvPath, QFileInfo(tab).absoluteFilePath());
    EXPECT_EQ(testutil::editorDocument().source.currentdbstr, QDir(support.path()).absoluteFilePath(QStringLiteral("tempcsv.csv")));
    EXPECT_EQ(testutil::editorDocument().source.label_type.value(0), 1);

    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

namespace {
class NoConnection : public DataSourceWindows {
public:
    int odbcShown = 0;
    QString chooseWorkbook() override { return {}; }
    void showExcelSelect() override {}
    void showODBCSelect() override
    {
        ++odbcShown;
        EXPECT_TRUE(testutil::editorDocument().source.showingOpenCSV);
    }
};
} // namespace

// The ODBC chooser closed without a connection: the source counts as chosen
// (asked once) but names nothing new.
TEST_F(DataTextValuesTest, OdbcChooserClosedWithoutAConnection)
{
    NoConnection w;
    setDataSourceWindows(&w);
    odbcfilemaker::gmDB().reset();
    odbcfilemaker::gmsource() = QStringLiteral("Stock");
    testutil::editorDocument().source.gdbstr = QStringLiteral("earlier");
    testutil::editorDocument().source.csvopen = 1;
    setodbcconnection(testutil::editorDocument());
    EXPECT_EQ(w.odbcShown, 0);
    testutil::editorDocument().source.csvopen = 0;
    setodbcconnection(testutil::editorDocument());
    EXPECT_EQ(w.odbcShown, 1);
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 1);
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);
    EXPECT_EQ(testutil::editorDocument().source.gdbstr, QStringLiteral("earlier"));
    setDataSourceWindows(nullptr);
}

// Relationship lines that cannot give a value: each gives the empty text at
// once and the run's fault list says why; no row is changed.
TEST_F(DataTextValuesTest, RelationshipFaultsAreNamed)
{
    item(QStringLiteral("2026-03-01"), QString(), QString(), QString());
    testutil::editorDocument().printFields.customFldLst = {{"Id", "A1"}, {"Loop", "%<f2>"}};
    testutil::editorDocument().source.relationships = {
        QStringLiteral("<Relationship|open|SELECT itemfield0 FROM items WHERE itemfield0 = '%<f2|halvxitems"),
        QStringLiteral("<Relationship|short|SELECT itemfield0 FROM items"),
        QStringLiteral("<Relationship|two|SELECT itemfield0 FROM items; DELETE FROM items|halvxitems"),
        QStringLiteral("<Relationship|loop|SELECT COUNT(*) AS n FROM items WHERE itemfield0 = '%<f3>'|halvxitems"),
    };
    const struct {
        const char *text, *want;
        bool fault;
    } cases[] = {
        {"<open.itemfield0>", "", true},  {"<short.itemfield0>", "", true}, {"<two.itemfield0>", "", true},
        {"<loop.n>", "0", false},          {"<main.itemfield9>", "2026-03-01", false},
    };
    for (const auto &c : cases) {
        testutil::editorLayout().run.datafaults.clear();
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QString::fromLatin1(c.text), nullptr, 7, {}, 2), QLatin1String(c.want)) << c.text;
        EXPECT_LT(t.elapsed(), 2000) << c.text;
        ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), c.fault ? 1 : 0) << c.text << testutil::editorLayout().run.datafaults.join('\n').toStdString();
        if (c.fault)
            EXPECT_TRUE(testutil::editorLayout().run.datafaults[0].startsWith(QStringLiteral("Element line 7: \"") + QLatin1String(c.text)))
                << testutil::editorLayout().run.datafaults[0].toStdString();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    const du::RecordSetPtr rs = du::datasqlselect(db, QStringLiteral("SELECT COUNT(*) FROM items"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QStringLiteral("1"));
}

// Cut-off and oversized data texts: each gives a result quickly, no crash.
TEST_F(DataTextValuesTest, BadDataTextsGiveAResult)
{
    item(QStringLiteral("2026-03-01"), QStringLiteral("100"), QStringLiteral("10"), QStringLiteral("2026-01-01"));
    const QString big = QStringLiteral("%Depreciation1%^%/F%^[itemfield0]^").repeated(3000); // about 100 KB
    const QString texts[] = {QStringLiteral("%WHS-IP['0801"),  QStringLiteral("%WHS-IP["), QStringLiteral("%Depreciation"),
                             QStringLiteral("%/F"),            QStringLiteral("\u00a7"),   QStringLiteral("\\u167"),
                             QStringLiteral("{Mid("),          QStringLiteral("^"),        QStringLiteral("mids("),
                             QStringLiteral("<"),              QStringLiteral("%<f2"),     big};
    for (const QString &text : texts) {
        QElapsedTimer t;
        t.start();
        builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), text, nullptr, 0, text, 0);
        EXPECT_LT(t.elapsed(), 5000) << text.left(40).toStdString();
    }
    init::prefsdictionary.setValue(QStringLiteral("fineamount"), QStringLiteral("1"));
    init::prefsdictionary.setValue(QStringLiteral("fineperiod"), QStringLiteral("1"));
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), big, nullptr, 0, big, 0), QStringLiteral(" 10.0013A1").repeated(3000));
}

// The field families' own edge cases, on a record and through a data text.
TEST_F(DataTextValuesTest, PriceCompanyAndTotals)
{
    init::prefsdictionary.setValue(QStringLiteral("companyinfo(3)"), QStringLiteral("High Street"));
    testutil::editorLayout().run.globtotal = QStringList(16);
    testutil::editorLayout().run.globtotal[5] = QStringLiteral("7.6");
    testutil::editorLayout().run.gcalc = 1;
    const struct {
        const char *field32, *code, *want;
    } cases[] = {
        {"50-20%", "Price2", "10.00"}, {"50-20%", "Price3", "50.00"}, {"50-20%", "Price4", "20%"},
        {"50-7.5", "Price2", "7.50"},  {"50", "Price2", "50"},        {"50", "Price9", "50"},
        // A half cent is a cent, as the till and the booking round it,
        // whatever the binary value of 20.10 × 5 % or of 12.555.
        {"20.10-5%", "Price2", "1.01"}, {"12.555", "Price3", "12.56"}, {"1.005", "Price3", "1.01"},
        {"12.5-1", "Price1", ""},      {"", "CompanyInfo3", "High Street"}, {"", "CompanyInfo5", ""},
        {"", "/V5", "7.6"},            {"", "/VR5", "8"},             {"", "/V%5", "760%"},
        {"", "/v99", ""},              {"", "hello", "hello"},
    };
    for (const auto &c : cases) {
        item(QString(), QLatin1String(c.field32), QString(), QString());
        EXPECT_EQ(currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QLatin1String(c.code), record.get(), 0), QLatin1String(c.want)) << c.code;
    }
    item(QString(), QStringLiteral("50-20%"), QString(), QString());
    EXPECT_EQ(eval(QStringLiteral("Tax %Price2%")), QStringLiteral("Tax 10.00"));
    // In literal mode the field families are skipped.
    EXPECT_EQ(currentfieldformat(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("Price2"), record.get(), 1), QStringLiteral("Price2"));
}

// The evaluation's own edge cases not tied to one family: seconds fields in
// their forms, no record at all, worksheet cells, nested substrings.
TEST_F(DataTextValuesTest, SecondsCellsAndNestedSubstrings)
{
    ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("CREATE TABLE log (itemfield1 TEXT, seconds TEXT)")));
    const std::pair<const char *, QString> seconds[] = {
        {"3000000000", QLocale().toString(QDate(1999, 1, 24), QLocale::ShortFormat)},
        {"24/01/1999", QStringLiteral("24/01/1999")},
        // No date (an empty field, a count of 0) prints nothing, not
        // 1 January 1904; a date written out in the user's own form prints
        // as it stands.
        {"", QString()},
        {"0", QString()},
        {"24.01.99", QStringLiteral("24.01.99")},
    };
    for (const auto &[stored, want] : seconds) {
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("DELETE FROM log")));
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO log VALUES ('ABCDEF', ?)"), {QLatin1String(stored)}));
        My_RecordSet log(du::datasqlselect(db, QStringLiteral("SELECT * FROM log")), false);
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &log, QStringLiteral("[seconds]"), nullptr, 0, {}, 2), want) << stored;
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, &log, QStringLiteral("mids(mids([itemfield1],1,5),2,2)"), nullptr, 0, {}, 2), QString());
    }
    // No record: the field gives nothing, but the label is one with data.
    testutil::editorLayout().run.databaseOn = false;
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("Name: [itemfield1]"), nullptr, 0, {}, 2), QStringLiteral("Name: "));
    EXPECT_TRUE(testutil::editorLayout().run.databaseOn);
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("\"Name: \"^[itemfield1]"), nullptr, 0, {}, 2), QStringLiteral("Name: "));

    excelimport::celldata().reset();
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("ExcelCell(B)"), nullptr, 0, {}, 2), QString());
    excelimport::celldata() = std::make_shared<excelimport::CellMap>(
        std::initializer_list<std::pair<QString, QString>>{{"B3", "Widget"}, {"A3", "Gadget"}});
    excelimport::excelline() = 3;
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("ExcelCell(B)"), nullptr, 0, {}, 2), QStringLiteral("Widget"));
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("Price ExcelCell(B) each"), nullptr, 0, {}, 2), QStringLiteral("Widget"));
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("mids(ExcelCell(A),1,3)"), nullptr, 0, {}, 2), QStringLiteral("Gad"));
    excelimport::celldata().reset();
}

// Date and counter codes beyond the common ones.
TEST_F(DataTextValuesTest, YearFormsPagesAndTotals)
{
    testutil::setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(9, 5)); });
    testutil::editorLayout().run.pagenumber = 1;
    const std::pair<const char *, const char *> cases[] = {
        {"Page ##", "Page 1"}, {"///YY///", "24"},   {"///YYYY///", "2024"}, {"///-D01DD///", "29"},
        {"//date", "01/03/2024"}, {"/v0 /v20", "/v0 /v20"},
    };
    testutil::editorLayout().run.globtotal = QStringList(101);
    testutil::editorLayout().run.globtotal[0] = QStringLiteral("9");
    testutil::editorLayout().run.globtotal[2] = QStringLiteral("4.5");
    for (const auto &[text, want] : cases)
        EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QLatin1String(text)), QLatin1String(want)) << text;
    testutil::editorLayout().run.gcalc = 1;
    EXPECT_EQ(dospecialchars(testutil::editorLayout().run, QStringLiteral("/v20|/V0")), QStringLiteral("4.50|9"));
}
