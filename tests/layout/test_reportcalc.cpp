// The heading line of CSV and tab exports and the record list, read back
// with Python's csv module; and the column calculations on a real record
// (SQLite), under a locale whose decimal point is a comma.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/myrecordset.h"
#include "layout/labelmodel.h"
#include "layout/reportcalc.h"
#include "records/openlayout.h"
#include "layoutfixture.h"

#include <QBuffer>
#include <QLocale>
#include <QTableWidget>
#include <cmath>
#include "support/editorlayout.h"

using namespace parselabels;
namespace du = databaseutils;

namespace {

const QString kHeader = QStringLiteral("\r\n<Headings=Stock|Id|Name, first|Qty|>\r<Text|X=1|Data=\"x\"|>\r");

QByteArray headings(int mode, QList<bool> flags, const QString &header = kHeader)
{
    exportChoices().exportHeadings = true;
    exportChoices().exportColumns = flags;
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    setheadings(testutil::editorDocument(), testutil::editorLayout().run, header, mode, &b);
    return b.data();
}

} // namespace

class ReportCalcTest : public LayoutTest {};

TEST_F(ReportCalcTest, HeadingLines)
{
    const QByteArray csv = headings(-2, {true, true, true});
    EXPECT_EQ(csv, QByteArray("Id,\"Name, first\",Qty\r"));
    // Python's csv module reads exactly one record of three values.
    QByteArray out;
    ASSERT_EQ(testutil::run(QStringLiteral("python3"),
                            {QStringLiteral("-c"), QStringLiteral("import sys, csv, io\n"
                                                                  "rows = list(csv.reader(io.StringIO(sys.stdin.read(), newline='')))\n"
                                                                  "print(repr(rows))")},
                            &out, nullptr, csv),
              0);
    EXPECT_EQ(out.trimmed(), QByteArray("[['Id', 'Name, first', 'Qty']]"));

    EXPECT_EQ(headings(-4, {true, true, true}), QByteArray("Id\tName, first\tQty\r"));
    EXPECT_EQ(headings(-2, {true, true, false}), QByteArray("Id,\"Name, first\"\r"));
    EXPECT_EQ(headings(-2, {false, true, true}), QByteArray("\"Name, first\",Qty\r"));
    // A quotation mark inside a heading is doubled, so it cannot end the value.
    EXPECT_EQ(headings(-2, {true, true}, QStringLiteral("<HEADINGS=T|say \"hi\"|b|>")), QByteArray("\"say \"\"hi\"\"\",b\r"));
    // No heading line, too few fields, headings off: nothing, not an empty record.
    EXPECT_EQ(headings(-2, {true}, QStringLiteral("<Text|X=1|>")), QByteArray());
    EXPECT_EQ(headings(-2, {true}, QStringLiteral("<Headings=T|>")), QByteArray());
    exportChoices().exportHeadings = false;
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    setheadings(testutil::editorDocument(), testutil::editorLayout().run, kHeader, -2, &b);
    EXPECT_TRUE(b.data().isEmpty());

    // The record list: the title label and the list's column headings.
    auto layout = std::make_shared<LabelManager::KorvaneLabelLayout>(testutil::editorLayout(), testutil::editorLayout().run, LabelManager::LayoutFile{}, 
        QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Title=Stock List>\r"
                       "<Header>\r<Headings=Stock|Id|Qty|>\r</Header>\r"), false);
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), layout);
    QString title;
    windows.installControls();
    windows.setText = [&](const QString &name, int, const QString &text) {
        if (name == QLatin1String("repTitleLbl"))
            title = text;
    };
    QTableWidget list(0, 3);
    templist() = &list;
    setheadings(testutil::editorDocument(), testutil::editorLayout().run, kHeader, -3, nullptr);
    EXPECT_EQ(title, QStringLiteral("Stock List"));
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), QStringLiteral("Id"));
    EXPECT_EQ(list.horizontalHeaderItem(1)->text(), QStringLiteral("Qty"));
    EXPECT_EQ(list.horizontalHeaderItem(2)->text(), QString());
    templist() = nullptr;
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

TEST_F(ReportCalcTest, ColumnCalculations)
{
    init::dbNames.itemsbase = QStringLiteral("calcitems");
    du::createnewdb(init::dbNames.itemsbase);
    const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(h);
    ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("CREATE TABLE items (a REAL, b REAL, c REAL, qty REAL, price REAL)")));
    ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("INSERT INTO items VALUES (2, 3, 4, 6, 1.5)")));
    My_RecordSet record(du::datasqlselect(h, QStringLiteral("SELECT * FROM items")), false);
    // Numbers keep "." as their decimal point where the locale uses ",".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char *expression;
        double value;
    } cases[] = {
        {"a+b*c", (2 + 3) * 4.0}, {"10/4", 2.5}, {"-5", -5}, {"2*+3", 5}, {"", 0}, {"   ", 0},
        {"qty*2", 12}, {"price qty", 6}, {"a * b", 6}, {"a*b", 6}, {"2.5*2", 5}, {"(a+b)*c", 20},
        {"missing+1", 1}, {"a+(", 2}, {"1.5.5+1", 2.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(subcalc(QString::fromLatin1(c.expression), &record), c.value) << c.expression;
    const double inf = subcalc(QStringLiteral("7/0"), &record);
    EXPECT_TRUE(std::isinf(inf) && inf > 0);
    EXPECT_TRUE(std::isnan(subcalc(QStringLiteral("0/0"), nullptr)));
    EXPECT_DOUBLE_EQ(subcalc(QStringLiteral("a+1"), nullptr), 1);
    QLocale::setDefault(QLocale::c());
}
