// The defaults of the preference keys: the e-mail step that runs at every
// load, and the general step that stands in for a missing older positional
// file. The kind of each value (text, flag, integer, double) is part of its
// default: readers convert, but some of them tell "0" from 0.
#include "prefs/prefs.h"
#include "prefs/prefsinternal.h"
#include "prefs/prefslinks.h"

#include "state/dictionary.h"
#include "state/runstate.h"

#include <QDateTime>

namespace init {

namespace {

// The QVariant keeps the C++ type it is built from, so the argument's type here decides the kind
// the dictionary holds. The key goes through fromLatin1, so key names must stay within Latin-1.
void put(const char *key, const QVariant &value) { prefsdictionary.setValue(QString::fromLatin1(key), value); }
// These three wrappers exist to fix that kind through their parameter type: "loanperiod" set by
// text() is the string "30", while "timeout" set by integer() is the number 30. Swapping one
// wrapper for another changes the stored default even when the digits look the same.
void text(const char *key, const QString &value) { put(key, value); }
void flag(const char *key, bool value) { put(key, value); }
void integer(const char *key, int value) { put(key, value); }

// Stores empty texts under numbered keys, both ends included: (0, 12) fills "companyinfo(0)" to
// "companyinfo(12)", 13 keys. The two calls in generaldefaults() meet without a gap and cover 0 to
// 20. A from above to stores nothing.
void companyinfo(int from, int to)
{
    for (int i = from; i <= to; ++i)
        prefsdictionary.setValue(QStringLiteral("companyinfo(%1)").arg(i), QString());
}

// Seconds since 1904-01-01 00:00:00 on the local wall clock, the program's
// count for moments in time.
double totalSecondsNow()
{
    // The clock is read once, so that date and time belong to the same moment; two readings could
    // fall on either side of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Relabels the local date and time as UTC without converting them. With both ends in UTC,
    // secsTo() counts plain wall-clock seconds, free of zone offset and daylight saving: 00:00:10
    // on 2 January 1904 gives 86410 in every zone.
    const QDateTime wall(now.date(), now.time(), Qt::UTC);
    const QDateTime origin(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    // Present-day counts are above 3.7 billion, too large for a signed 32-bit integer; a double
    // holds them exactly.
    return static_cast<double>(origin.secsTo(wall));
}

// Lines are separated by a lone carriage return, two of them leaving a blank line. The names in
// angle brackets are stored literally, nothing is filled in here. They contain no "<!!!" or
// "!!!>", so prefsio::escapeValue() returns the text unchanged.
QString overdueMessage()
{
    const QString cr(QChar(13));
    return QStringLiteral("Dear <Title> <FirstName> <SurName>") + cr + cr +
           QStringLiteral("The items below are now overdue.") + cr + cr + QStringLiteral("<ItemList>") + cr + cr +
           QStringLiteral("If you do not return the items you will incur a \u00A3<FineAmount> fine every <FineDays> "
                          "for each item until they are returned.") +
           cr + cr + QStringLiteral("Sincerely,") + cr + QStringLiteral("Library");
}

void caption(int index, const char *text) { prefsmainwindow().setFieldLabel(index, QString::fromUtf8(text)); }

} // namespace

void setDefaultPrefs()
{
    text("fineamount", QStringLiteral("0.00"));
    integer("fineperiod", 0);
    integer("emailRemDays", 0);
    text("emailOverNotice", QString());
    text("emailOutSrv", QString());
    text("emailOutUsr", QString());
    text("emailOutPass", QString());
    text("emailNotifCCAddr", QString());
    flag("emailUseAuth", false);
    flag("emailUseSSL", false);
    text("emailRemMessage", QString());
    text("emailNotifMessage", overdueMessage());
    text("emailNotifSubj", QStringLiteral("Your Have <ItemCount> Overdue Loan Item"));
    text("emailFromAddr", QString());
    text("emailNotifIteFormat", QStringLiteral("<ItemName>\t|\tDue Back: <ItemDueDate>"));
    integer("emailreminder", 0);
    // Stored as a double and taken from the clock, so this default differs from one call to the
    // next.
    put("emailSendDate", totalSecondsNow());
}

// Sets three places that must agree: the dictionary, the main window's captions and margins, and
// datastore::nextIds. The record counts must be known before the call, since the next ids are
// computed from them. The notification texts, sender address and "emailSendDate" are not set here,
// only in setDefaultPrefs().
void generaldefaults()
{
    // 1. Field captions of the item, user and location details pages.
    static const char *const item[] = {"ID Number",    "Description",   "Make",  "Model",   "Colour",
                                       "Serial Number", "Purchase Date", "Notes", "Category"};
    static const char *const user[] = {"ID Number",     "Title",         "Name",         "Surname", "Position",
                                       "Company",       "Building",      "Street",       "Town/City",
                                       "County/State",  "Post/Zip Code", "Country",      "Notes",
                                       "Telephone #1",  "Telephone #2",  "Fax",          "EMail"};
    static const char *const loc[] = {"ID Number", "Name",          "Row",     "Shelf",   "Position",  "Company",
                                      "Building",  "Street",        "Town/City", "County/State", "Post/Zip Code",
                                      "Country",   "Notes",         "Custom1", "Custom2", "Custom3",   "Custom4",
                                      "Custom5"};
    // The captions share one index range on the main window: item 0 to 8, user 9 to 25, location
    // 75 to 92, and a further Custom1 to Custom7 at 119 to 125. The loop bounds are written out by
    // hand, so a caption added to an array needs its bound changed, and must not run into the next
    // block.
    for (int i = 0; i < 9; ++i)
        caption(i, item[i]);
    for (int i = 0; i < 17; ++i)
        caption(9 + i, user[i]);
    for (int i = 0; i < 7; ++i)
        prefsmainwindow().setFieldLabel(119 + i, QStringLiteral("Custom%1").arg(i + 1));
    for (int i = 0; i < 18; ++i)
        caption(75 + i, loc[i]);

    // 2. Next-id parts: the number parts follow the record counts.
    datastore::nextIds.user.prefix.clear();
    // The sum is made in 64 bits, so a count at the 32-bit maximum does not wrap. With 41 users
    // the body is "42", with none "1"; no zeros are padded in front.
    datastore::nextIds.user.body = QString::number(qint64(numusers) + 1);
    // The dictionary gets the very text just put into nextIds, so the two start out equal; the
    // empty prefixes and suffixes are matched in step 3.
    text("userserialstart", datastore::nextIds.user.body);
    datastore::nextIds.user.suffix.clear();
    datastore::nextIds.item.prefix.clear();
    datastore::nextIds.item.body = QString::number(qint64(numitems) + 1);
    text("itemserialstart", datastore::nextIds.item.body);
    datastore::nextIds.item.suffix.clear();
    datastore::nextIds.loc.prefix.clear();
    datastore::nextIds.loc.suffix.clear();
    datastore::nextIds.loc.body = QString::number(qint64(numlocations) + 1);
    text("locserialstart", datastore::nextIds.loc.body);

    // 3.
    text("userprefix", QString());
    text("usersuffix", QString());
    text("itemprefix", QString());
    text("itemsuffix", QString());
    text("locprefix", QString());
    text("locsuffix", QString());
    text("serialdigits", QStringLiteral("6"));
    text("dispnumpre", QString());
    text("dispnumbody", QStringLiteral("1"));
    text("loanperiod", QStringLiteral("30"));
    flag("PrintAddressNote", false);
    flag("receipt", false);
    flag("multiitem", false);
    flag("selectid", true);

    // 4. Layout margin fields.
    prefsmainwindow().setMargin(0, QStringLiteral("0"));
    prefsmainwindow().setMargin(1, QStringLiteral("0"));

    // 5.
    flag("showoverdue", false);
    flag("autollookup", true);
    flag("readonly", false);
    text("backuplocation", QStringLiteral("Backups"));
    text("personality", QStringLiteral("Default"));
    text("sptdata", QString());
    text("dunmere", QString());
    integer("openingscreen", -1);
    flag("enablewebshare", false);
    flag("enableipshare", false);
    flag("confirmbooking", false);
    integer("loanoptions", 1);
    text("webproxy", QString());
    text("webuser", QString());
    text("webpass", QString());

    // 6.
    companyinfo(0, 12);

    // 7.
    text("datalocation", QString());
    flag("batchmode", false);
    integer("bookingmode", 0);
    text("pellory", QString());
    integer("ilookupfield", 0);
    flag("reorderwarning", false);
    flag("usdollars", false);
    text("fineamount", QStringLiteral("0.00"));
    // Text here but an integer in setDefaultPrefs(), so the kind in force depends on which of the
    // two ran last.
    text("fineperiod", QStringLiteral("0"));
    integer("emailreminder", 0);
    text("vatrate", QStringLiteral("20"));
    flag("pellorytime", false);
    flag("mobilereaderscreen", false);
    text("processname", QStringLiteral("Done"));
    flag("alternateweb", false);
    flag("showdebug", false);
    integer("timeout", 30);
    flag("startedg", true);
    flag("skipdueback", false);
    flag("autocap", true);
    text("itemdefault", QStringLiteral("1"));
    flag("copyloc", false);

    // 8.
    companyinfo(13, 20);

    // 9.
    flag("PrintInvoice", false);
    text("defaultprinter", QString());
    flag("hideprintdialog", false);
    text("mobilereader", QStringLiteral("Pellory III"));
    text("duedatequantity", QStringLiteral("Do not evaluate"));
    text("limititems", QStringLiteral("0"));
    text("userdefault", QStringLiteral("1"));
    text("locationdefault", QStringLiteral("1"));
    flag("askfordata", false);
    text("initialbooking", QStringLiteral("OUT"));
    text("posprinter", QStringLiteral("Not Connected"));
    flag("refundreceipt", true);
    flag("copyreceipt", false);
    text("supervisor", QString());
    text("labelprefix", QString());
    // Has to be text: as an integer the leading zeros would be lost and "0001" would become 1.
    text("labserialstart", QStringLiteral("0001"));
    text("labelsuffix", QString());
    text("labdigits", QStringLiteral("10"));
    // This and the next two hold the words "true" and "false" as strings, unlike the flags around
    // them. QVariant::toBool() reads both words correctly, but a comparison with text sees the
    // word itself.
    text("choicesscreen", QStringLiteral("true"));
    text("savelabelprints", QStringLiteral("false"));
    text("bookcomponents", QStringLiteral("true"));
    flag("createitems", false);
    flag("shareddata", false);
    flag("ignorecsvline", false);
    detail::mailaccountdefaults();
}

void detail::mailaccountdefaults()
{
    // Both day counts are texts, whereas setDefaultPrefs() stores an integer 0 and an empty text
    // under the same keys.
    text("emailRemDays", QStringLiteral("2"));
    text("emailOverNotice", QStringLiteral("7"));
    text("emailOutSrv", QString());
    text("emailOutUsr", QString());
    text("emailOutPass", QString());
    flag("emailUseAuth", false);
    flag("emailUseSSL", false);
}

} // namespace init
