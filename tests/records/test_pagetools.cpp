// The record layer's small services: SQL quoting and the stored text form,
// the Yes/No question and the status line, emptying a details page, and the
// column heading maps.
#include "recordlayerfixture.h"

#include "mainwindow/columns.h"
#include "mainwindow/kinds.h"
#include "uicommon/LimitedField.h"

using namespace recordtest;

namespace {

TEST(Quoting, EscapeAndUnescape)
{
    // Both quote characters are doubled, so O'Brien becomes O''Brien, while a backslash passes
    // through untouched.
    const struct {
        QString in, escaped;
    } escapes[] = {{"O'Brien", "O''Brien"}, {"say \"hi\"", "say \"\"hi\"\""}, {"", ""}, {"a\\b", "a\\b"}};
    // Each pair is checked in both directions, so a change to the escaping has to be matched in
    // the unescaping or the round trip fails here.
    for (const auto &c : escapes) {
        EXPECT_EQ(datastore::sqlescape(c.in), c.escaped);
        EXPECT_EQ(datastore::sqlunescape(c.escaped), c.in);
    }
    // Only a doubled quote collapses, and a lone one stays. Three single quotes therefore give
    // two: the first two become one and the third is kept. Text such as it's, which was never
    // escaped, comes back unchanged.
    const struct {
        QString in, out;
    } unescapes[] = {{"''''", "''"}, {"'''", "''"}, {"O''Brien", "O'Brien"}, {"\"\"\"\"", "\"\""},
                     {"\"\"\"", "\"\""}, {"it's", "it's"}, {"", ""}};
    for (const auto &c : unescapes)
        EXPECT_EQ(datastore::sqlunescape(c.in), c.out) << c.in.toStdString();

    // Unlike sqlescape, the stored form doubles only the double quotes and leaves the apostrophe
    // single.
    EXPECT_EQ(datastore::storedform("O'Brien \"x\""), QStringLiteral("O'Brien \"\"x\"\""));
}

using PageTools = RecordLayerTest;

TEST_F(PageTools, QuestionsAndTheStatusLine)
{
    // The answers are used up in order: No makes the first yesnobox return false, Yes makes the
    // second return true. The recorded question is the first argument, not the second.
    rec.ui.answers = {ui::Answer::No, ui::Answer::Yes};
    EXPECT_FALSE(datastore::yesnobox("Delete?", "Delete Records?", nullptr));
    EXPECT_TRUE(datastore::yesnobox("Reset?", "Reset Record?"));
    EXPECT_EQ(rec.ui.questions(), QStringList({"Delete?", "Reset?"}));

    // The second message replaces the first in the same progress display, which stays open
    // afterwards.
    datastore::showmessage("Trying to connect to database");
    datastore::showmessage("Connected to MySQL");
    EXPECT_TRUE(rec.ui.progressOpen);
    EXPECT_EQ(rec.ui.progressCaption, QStringLiteral("Connected to MySQL"));
}

TEST_F(PageTools, ClearingEmptiesFieldsListsAndStatusLinesButKeepsTheExceptions)
{
    // Every field gets a text of its own, so that a field that keeps its content can be told from
    // one that was emptied.
    for (int i = 0; i <= 36; ++i)
        w().Itemfield(i)->setText(QStringLiteral("i%1").arg(i));
    for (int i = 0; i <= 26; ++i)
        w().Userfield(i)->setText(QStringLiteral("u%1").arg(i));
    for (int i = 75; i <= 92; ++i)
        w().Userfield(i)->setText(QStringLiteral("l%1").arg(i));
    for (int i : {5, 6, 7, 8, 9, 10})
        w().copycat(i)->setText("line");
    w().copycat9()->setText("Last updated");
    w().ListBox2()->AddRow("row");
    w().ListBox3()->AddRow("row");
    w().ListBox4()->AddRow("row");
    w().superuser()->setText("holder");

    // An unknown code has to leave the page alone; the checks below rely on the fields still being
    // filled.
    datastore::clearscreen(7);  // no such page code
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("i0"));

    // Code 4 empties the item fields except the eight listed. Collecting the indexes that still
    // hold text catches both a field wrongly kept and one wrongly emptied.
    datastore::clearscreen(4);
    QStringList kept;
    for (int i = 0; i <= 36; ++i)
        if (!w().Itemfield(i)->text().isEmpty())
            kept << QString::number(i);
    EXPECT_EQ(kept, QStringList({"15", "17", "18", "26", "27", "28", "30", "35"}));
    EXPECT_EQ(w().ListBox2()->ListCount(), 0);
    EXPECT_EQ(w().superuser()->text(), QString());
    for (int i : {5, 6, 7, 8, 9})
        EXPECT_EQ(w().copycat(i)->text(), QString()) << i;
    EXPECT_EQ(w().copycat(10)->text(), QStringLiteral("line"));

    // With dupl set, code 6 keeps the user's field text but still empties the list and the status
    // line. The flag is shared state, so it goes back to 0 before the next call, which then
    // empties field 24 and still spares 25 and 26.
    datastore::dupl = 1;
    w().Userfield(3)->setText("copy me");
    datastore::clearscreen(6);
    EXPECT_EQ(w().Userfield(3)->text(), QStringLiteral("copy me"));
    EXPECT_EQ(w().ListBox4()->ListCount(), 0);
    EXPECT_EQ(w().copycat9()->text(), QString());
    datastore::dupl = 0;
    datastore::clearscreen(6);
    EXPECT_EQ(w().Userfield(24)->text(), QString());
    EXPECT_EQ(w().Userfield(25)->text(), QStringLiteral("u25"));
    EXPECT_EQ(w().Userfield(26)->text(), QStringLiteral("u26"));

    // Code 5 covers the Userfield range 75 to 92 together with ListBox3.
    datastore::clearscreen(5);
    for (int i = 75; i <= 92; ++i)
        EXPECT_EQ(w().Userfield(i)->text(), QString()) << i;
    EXPECT_EQ(w().ListBox3()->ListCount(), 0);
}

TEST_F(PageTools, HeadingsMapToColumns)
{
    const QString dir = support.file("Personalities/Default/English");
    QDir().mkpath(dir);
    QStringList items, users, locs;
    for (int i = 0; i < 18; ++i)
        items << QStringLiteral("Item Name %1").arg(i);
    items[3] = "Status";
    for (int i = 0; i < 12; ++i)
        users << QStringLiteral("User Name %1").arg(i);
    // Two equal names in neighbouring slots make the lookup ambiguous; the table expects the
    // column of slot 7, userfield9.
    users[7] = "Same";
    users[8] = "Same";
    for (int i = 0; i < 22; ++i)
        locs << QStringLiteral("Loc %1").arg(i);
    // Names are separated by carriage returns under their section marker, and a name's place,
    // counted from 0, decides its column.
    testutil::writeFile(dir + "/fieldnames.fil",
                        ("<Item>\r" + items.join("\r") + "\r<User>\r" + users.join("\r") + "\r<Location>\r" +
                         locs.join("\r") + "\r")
                            .toUtf8());
    // These captions are set on the window and do not occur in the names file.
    w().Fieldlabel(31)->setText("Price");
    w().Fieldlabel(29)->setText("Location");

    // Headings match whatever their case. Slot and column numbers can differ: item slot 6 gives
    // itemfield6, but slot 7 gives itemfield16. Slot 16 has a name in the file yet no column, so
    // it yields an empty string, as an unknown heading does.
    const struct {
        QString (*map)(const QString &);
        QString heading, column;
    } cases[] = {
        {mainwin::itemfieldMap, "item name 6", "itemfield6"},
        {mainwin::itemfieldMap, "Item Name 7", "itemfield16"},
        {mainwin::itemfieldMap, "Item Name 8", "itemfield36"},
        {mainwin::itemfieldMap, "Item Name 9", "itemfield19"},
        {mainwin::itemfieldMap, "Item Name 15", "itemfield25"},
        {mainwin::itemfieldMap, "Item Name 16", ""},
        {mainwin::itemfieldMap, "STATUS", "itemfield3"},  // the personality's name wins
        {mainwin::itemfieldMap, "loaned to", "itemfield12"},
        {mainwin::itemfieldMap, "Price", "itemfield31"},
        {mainwin::itemfieldMap, "location", "itemfield35"},
        {mainwin::itemfieldMap, "Updated Time", "itemfield14"},
        {mainwin::itemfieldMap, "Nothing", ""},
        {mainwin::userfieldMap, "User Name 6", "userfield8"},
        {mainwin::userfieldMap, "same", "userfield9"},  // the first of two
        {mainwin::userfieldMap, "User Name 10", "userfield13"},
        {mainwin::userfieldMap, "Nothing", ""},
        {mainwin::locfieldMap, "Loc 20", "locfield20"},
        {mainwin::locfieldMap, "Nothing", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.map(c.heading), c.column) << c.heading.toStdString();
}

} // namespace
