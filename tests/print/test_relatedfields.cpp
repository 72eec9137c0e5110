// Related fields on paper: a layout whose relationship lines reach the users
// of the items, one through a query code on the item's own field and one by
// a fixed id, printed by bench/printrun from the support folder's databases;
// pdftotext reads each item's owner back from the PDF.
#include "support/printrunfolder.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

TEST(RelatedFields, EachLabelPrintsItsOwnersAndTheFixedUsersFields)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    testutil::PrintRunFolder printing;
    ASSERT_EQ(printing.create({}), QString());
    // Each item names its owner's id in itemfield12; the third names nobody.
    ASSERT_EQ(printing.store(QStringLiteral("halvxitems"), QStringLiteral("items"),
                             {QStringLiteral("itemfield0"), QStringLiteral("itemfield1"), QStringLiteral("itemfield12")},
                             {{"I1", "Drill", "U1"}, {"I2", "Saw", "U2"}, {"I3", "Ladder", ""}}),
              QString());
    ASSERT_EQ(printing.store(QStringLiteral("halvxusers"), QStringLiteral("users"),
                             {QStringLiteral("userfield0"), QStringLiteral("userfield1")},
                             {{"U1", "Ada Lovelace"}, {"U2", "Fergus O'Brien"}, {"U3", "Mary Somerville"}}),
              QString());

    // Three labels down an A4 sheet, one an item; the relationships follow
    // the title line as the layout set-up writes them.
    const QStringList lines{
        "<Label|T=10|L=10|A=1|D=3|W=120|H=30|select * from items order by itemfield0|halvxitems|PW=210|PH=297|False|>",
        "<Title=Owners>",
        "<Relationship|owner|select * from users where userfield0 = '%<<main.itemfield12>'|halvxusers|B|>",
        "<Relationship|fixed|SELECT * FROM users WHERE userfield0 = 'U3'|halvxusers|B|>",
        "<Header>",
        "</Header>",
        "<Text|X=2|Y=2|W=110|H=7|Data=[itemfield1]|Font=Arial|Size=11|Style=|Align=Left|>",
        "<Text|X=2|Y=10|W=110|H=7|Data=\"Owner: \"^<owner.userfield1>|Font=Arial|Size=11|Style=|Align=Left|>",
        "<Text|X=2|Y=18|W=110|H=7|Data=\"Fixed: \"^<fixed.userfield1>|Font=Arial|Size=11|Style=|Align=Left|>",
        "<Footer=>",
        "</Footer>",
    };
    const QString layout = printing.layout(QStringLiteral("Owners"));
    ASSERT_TRUE(testutil::writeFile(layout, "\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8()));

    const QString pdf = printing.file(QStringLiteral("owners.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text), 0);
    QStringList printed;
    for (const QByteArray &line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            printed << QString::fromUtf8(line.trimmed());
    EXPECT_EQ(printed, (QStringList{"Drill", "Owner: Ada Lovelace", "Fixed: Mary Somerville",   //
                                    "Saw", "Owner: Fergus O'Brien", "Fixed: Mary Somerville", //
                                    "Ladder", "Owner:", "Fixed: Mary Somerville"}))
        << text.toStdString();
}
