#pragma once
// Overdue fines, hire quantities and the overdue reminder e-mails of the
// booking engine.
#include "state/wiring.h"
#include "db/database.h"
#include "records/emailreminder.h"

#include <QString>
#include <functional>
#include <optional>

namespace datastore {

struct RunSettings;

// The overdue fine of the loaned item on the current row of rs (its due-back
// date itemfield9, "yyyy-mm-dd"): whole fine periods ("fineperiod" days,
// fraction dropped) since the due date times "fineamount". 0 when the item
// is not a whole day overdue, when the due date is no date, and when the
// period is below 1 day (no period, no fine). A result without the column
// itemfield9 throws, as a missing preference does.
double calcfineforline(const databaseutils::RecordSetPtr &rs);

// The fine owed on the current loans of an item, each loan fined by its own
// due date as the reminders fine it: the units of a stock item lent to
// several users are loans of their own, while the item's due date is its
// latest loan's. Nothing when the item has no current loan on file; throws
// when the loans cannot be read.
std::optional<double> loanfines(const QString &itemid);

// What a user owes on their current loans, each loan fined by its own due
// date as the reminders fine it (0 with none overdue); throws when the
// loans cannot be read.
double userloanfines(const QString &userid);

// The same for the many items of one print run, read on one connection to
// the loans, opened at the first item and closed when the run lets it go:
// a connection opened for each label made a report of a few hundred items
// slow, and on a database server used up the connections it allows. A
// loans database that cannot be opened is not tried again: every item then
// throws, without one more attempt (and one more box) each.
class LoanFines {
public:
    LoanFines() = default;
    ~LoanFines();
    LoanFines(const LoanFines &) = delete;
    LoanFines &operator=(const LoanFines &) = delete;
    // As loanfines and userloanfines.
    std::optional<double> of(const QString &itemid);
    double ofUser(const QString &userid);

private:
    std::optional<double> sum(const QString &column, const QString &id);
    databaseutils::DbHandle m_log;
    bool m_unopened = false;
};

// The hire quantity of a booking due back at that date text, in the unit of
// the preference "duedatequantity" ("Hourly", "Daily", "Weekly", "Monthly"):
// the started units from now to the due moment (months by calendar month).
// At least 1; 1 for a text that is no date and for any other unit.
int calcquantityfromdate(const QString &dueback);
// The same in the unit of the preferences the caller was handed.
int calcquantityfromdate(const QString &dueback, const RunSettings &settings);

// The reminder run: when the next-run time "emailSendDate" has passed and
// current loans are overdue, asks whether to send and e-mails each user one
// reminder listing the overdue items, their due dates and fines (with a
// copy to "emailNotifCCAddr" when set). The next-run time moves on to the
// start of the day "emailRemDays" days after today only when every message
// of the run went out or was refused for good (an address that is none, or
// one the server refuses outright: said, with the users it was for); until
// then the messages that did go out are kept ("emailRemSent", saved with the
// preferences at once), and the run offered again sends only the others.
// After a run with addresses refused for good they are kept until the next
// run is due, so that Send Now, once the records are put right, sends only
// the reminders that did not go. A message that fails for the connection's sake (no server
// answering, a refused login) ends the sending: the rest would only fail
// the same way, one wait and one box each. An address the server's policy
// refuses (a blocked domain) is passed over like one refused for good and
// the sending goes on; while the server has taken no message of the run
// (relaying denied meets every address) such refusals keep the run due, and
// the users are named at its end.
void checkforreminders();

// The mail connection the reminders go out through.
class ReminderMail {
public:
    virtual ~ReminderMail() = default;
    // Hands one message (recipient, body, subject) to the connection and
    // says how it went.
    virtual mail::Delivery emailreminder(const QString &address, const QString &body, const QString &subject) = 0;
};
// The program's own mail client (mail::send, emailreminder.h); tests install
// a recorder.
wiring::Slot<ReminderMail> &remindermail();

} // namespace datastore
