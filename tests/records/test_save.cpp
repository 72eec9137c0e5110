// Saving the record shown on the item page over its stored row, on a real
// SQLite file: the page's fields and stamps are written, the loan columns a
// booking set meanwhile are not undone.
#include "records/booking_fixture.h"
#include "records/save.h"

#include "uicommon/LimitedField.h"

using namespace bookingtest;

namespace {

class Saving : public Databases {
protected:
    void SetUp() override { setUpDatabases(0); }
    void box(int n, const QString &text) { mainwin::instance().Itemfield(n)->setText(text); }
};

TEST_F(Saving, TheShownItemIsSavedWithoutUndoingABookingMadeMeanwhile)
{
    addItem("I1", "IN", "1");
    // The page as it was loaded: in, no holder.
    for (int n = 0; n <= 36; ++n)
        box(n, "");
    box(0, "I1");
    box(1, "Drill \"XL\"");
    box(7, "IN");
    box(29, "3");
    datastore::currentitemdbindex = "I1";
    // Another station books the item out before the page is saved.
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'OUT', itemfield9 = '2026-04-01', itemfield10 = "
                          "'2026-03-10', itemfield11 = '09:00', itemfield12 = 'U9' WHERE itemfield0 = 'I1'");

    datastore::dbupdate("items");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield7, itemfield9, itemfield10, itemfield11, "
                                     "itemfield12, itemfield29, itemfield30 FROM items"),
              "Drill \"\"XL\"\"|OUT|2026-04-01|2026-03-10|09:00|U9|3|M");
}

TEST_F(Saving, AnIdChangedToAnotherStoredRecordIsRefused)
{
    addItem("I1");
    addItem("I2");
    for (int n = 0; n <= 36; ++n)
        box(n, "");
    box(0, "I2");
    box(1, "changed");
    datastore::currentitemdbindex = "I1";
    datastore::dbupdate("items");
    EXPECT_EQ(messages(), QStringList{"Duplicated number for item. Could not update record.  Please check serial "
                                      "number settings."});
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield1 FROM items ORDER BY itemfield0"),
              (QStringList{"Name of I1", "Name of I2"}));
}

} // namespace
