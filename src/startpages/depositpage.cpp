#include "startpages/depositpage.h"

#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/deposit.h"
#include "records/lookuputil.h"
#include "ui/uiservice.h"

namespace startpages {

namespace {

// Return, Enter and Tab end a field's entry.
bool endsEntry(const QString &key)
{
    return key.size() == 1 && (key.at(0) == QChar(13) || key.at(0) == QChar(3) || key.at(0) == QChar(9));
}

// A user-id field: the end of entry moves on to the amount; "=" is never
// typed into an id.
void userIdKey(mainwin::ControlEvent &e, kinds::TextField *amount)
{
    if (endsEntry(e.text)) {
        amount->setFocus();
        e.result = true;
        return;
    }
    e.result = e.text == QLatin1String("=");
}

// An amount field: the end of entry checks both fields and books. The
// deposit engine reads the two fields itself, refuses what it cannot book
// and empties them after a booking.
void amountKey(mainwin::ControlEvent &e, kinds::TextField *userId, kinds::TextField *amount, int code)
{
    if (!endsEntry(e.text)) {
        e.result = false;
        return;
    }
    e.result = true;
    if (userId->text().trimmed().isEmpty()) {
        ui::msgbox(lookuputil::title(init::data2title) + QStringLiteral(" ID field must be filled in"));
        userId->setFocus();
        return;
    }
    if (amount->text().trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("Amount field must be filled in"));
        amount->setFocus();
        return;
    }
    datastore::dbwithdraw(code);
}

} // namespace

void installDepositPage(mainwin::main &w)
{
    // 11 credits and 10 debits from this page's field pairs.
    w.setHandler(QStringLiteral("EditField1_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { userIdKey(e, w.EditField2()); });
    w.setHandler(QStringLiteral("EditField6_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { userIdKey(e, w.EditField5()); });
    w.setHandler(QStringLiteral("EditField2_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { amountKey(e, w.EditField1(), w.EditField2(), 11); });
    w.setHandler(QStringLiteral("EditField5_KeyDown"),
                 [&w](mainwin::ControlEvent &e) { amountKey(e, w.EditField6(), w.EditField5(), 10); });
    // Typing is not filtered.
    w.setHandler(QStringLiteral("EditField5_TextChange"), [](mainwin::ControlEvent &) {});
    w.setHandler(QStringLiteral("EditField6_TextChange"), [](mainwin::ControlEvent &) {});
    // Typing replaces the whole search text.
    w.setHandler(QStringLiteral("EditField7_GotFocus"), [&w](mainwin::ControlEvent &) { w.EditField7()->selectAll(); });
}

} // namespace startpages
