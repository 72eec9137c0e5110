#include "app/navigation.h"
#include "app/frame.h"
#include "pages/editor/editorpage.h"
#include "state/yield.h"
#include "state/clock.h"
#include "pages/editor/dataeditors.h"
#include "pages/booking/bookingrun.h"
#include "records/bookingmode.h"
#include "pages/editor/layoutcommands.h"
#include "devices/camwindow.h"


#include "pages/booking/bookingpage.h"
#include "app/controlsteps.h"
#include "app/menucommands.h"
#include "pages/details/detailpages.h"
#include "pages/recordlist/groupdelete.h"
#include "pages/recordlist/recordlistpage.h"
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "db/backup.h"
#include "db/databaseutils.h"
#include "db/startupcheck.h"
#include "startpages/importwizard.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "pos/window/poswindow.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "records/commit.h"
#include "records/count.h"
#include "records/datastore.h"
#include "records/deposit.h"
#include "records/recordscreen.h"
#include "records/save.h"
#include "startpages/delete.h"
#include "startpages/extendall.h"
#include "records/listrun.h"
#include "records/locmove.h"
#include "records/useritems.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "records/userlist.h"
#include "uicommon/ButtonBox.h"
#include "layoutwin/librarywindows.h"
#include "layout/loader.h"
#include "uicommon/CalBlock.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QPainter>
#include <QTableWidget>

namespace mainwin {

namespace {

// A next page starts this many rows past the page size beyond the top row:
// the record list's page holds that many rows more than importstuff::grecordlimit.
constexpr int kPageOverlap = 18;

main &win() { return instance(); }

using app::controls::setShown;
using app::controls::setText;
using app::controls::shown;

QString title(const QString &word) { return wordforms::titleCase(word); }

int page()
{
    kinds::PagePanel *panel = win().TabPanel1();
    return panel ? panel->value() : -1;
}

void setPage(int value)
{
    if (kinds::PagePanel *panel = win().TabPanel1())
        panel->setValue(value);
}

void setTitle(const QString &text) { setText(win().Toplabel(), text); }

// The booking page's instruction panel words itself from the page title and
// the due field. Its modes all share the one page, so no page change
// repaints the panel when the mode changes: each mode asks for it.
void repaintInstructions()
{
    if (QWidget *panel = win().Canvas10(1))
        panel->update();
}

// The due date's calendar belongs to the mode it was opened in: a mode
// chosen while it is open (another of the page's modes, so no page change
// hides it) would otherwise leave it over the page, its day going into a
// due box the new mode may not even show.
void closeDueCalendar()
{
    setShown(qobject_cast<QWidget *>(win().madeControl(QStringLiteral("CalBlock1"), 0)), false);
}

void emptySearch() { setText(win().Search(), QString()); }

bool isDetailsPage(int value) { return value == 4 || value == 5 || value == 7; }

// False when the page refused a box's value or the database refused the
// record: it stays on its page with the user's edits, and the command that
// would replace it stops.
bool commit() { return datastore::updateornot(); }

// The commit of a command that leaves the page or replaces its record: a
// store refused there may be given up, at the user's word, so the command
// goes on without it (a new record under an id they cannot put right would
// otherwise keep them on the page for good). Update, which stays, commits
// alone.
bool leave() { return datastore::updateorleave(); }

// Leaves the caption-editing modes of the details pages and the
// list-column mode of the record list: each banner shown is hidden, with
// one save of the preferences (where the edited captions, value lists and
// columns live).
void closeBanners()
{
    main &w = win();
    const QList<QWidget *> banners{w.userlabels(), w.itemlabels(), w.locationlabels(), w.listlabels()};
    for (QWidget *banner : banners) {
        if (!shown(banner))
            continue;
        init::saveprefs();
        banner->hide();
        if (banner == w.listlabels())
            setShown(w.Box4(7), false);
        // The mode showed every arrow of the item page; back in entry mode
        // it shows those of the lists there are now, one emptied in the mode
        // none, whether or not the command goes on to another page.
        if (banner == w.itemlabels())
            details::showValueListArrows();
    }
}

void resetPositions()
{
    main &w = win();
    w.currentitem = 0;
    w.currentperson = 0;
    w.currentlocation = 0;
}

// A kind's kept count, counted again when it holds none. The counts kept
// since start-up know only this station's own records: another station may
// have stored the first records of the kind in the shared file or server
// since, and a command that took the kept none at its word would say there
// are none and make a record for them. Out of reach, the databases are not
// asked: nothing could be counted, and the commands say why themselves.
// -1 when the count failed, which has been said: the command stops.
int freshCount(int &kept, const char *table)
{
    if (kept < 1 && !databaseutils::databasesOutOfReach()) {
        const std::optional<int> n = datastore::dbcountOrSay(QLatin1String(table));
        if (!n)
            return -1;
        kept = *n;
    }
    return kept;
}

// The three record kinds as the dispatcher addresses them.
struct Kind {
    const char *table;
    int details;   // the details page
    int clearCode; // datastore::clearscreen's code
    QString word() const
    {
        return table[0] == 'i' ? init::data1title : table[0] == 'u' ? init::data2title : init::data3title;
    }
    int count() const
    {
        return freshCount(table[0] == 'i' ? init::numitems : table[0] == 'u' ? init::numusers : init::numlocations,
                          table);
    }
};
const Kind kItems{"items", 4, 4};
const Kind kUsers{"users", 5, 6};
const Kind kLocations{"locations", 7, 5};

// A kind without records gets its first one: the message, then a new record
// on its details page. The message keeps its fixed article and its literal
// plural ("You don't have any Boxs to track, I am creating you an box").
// Read only, nothing is created: the commands that would make it ask
// refusedFirstRecord before they title anything.
void firstRecord(const Kind &k, bool subMode)
{
    const QString word = k.word();
    ui::msgbox(QStringLiteral("You don't have any ") + title(word) + QStringLiteral("s to track, I am creating you ") +
               (k.table[0] == 'i' ? QStringLiteral("an ") : QStringLiteral("a ")) + word);
    datastore::clearscreen(k.clearCode);
    setPage(k.details);
    // The new record is marked once its page is shown: the page change
    // commits a record pending on the page it leaves, not this one.
    win().newrec = 1;
    datastore::addnewrecord();
    if (subMode)
        setTitle(title(word) + QStringLiteral(" Details"));
}

// True, having said so, when the start found the databases out of reach
// (their folder away, a server down) and the settings have not been set
// again since: a new record would have nowhere to go.
bool refusedOutOfReach()
{
    if (!databaseutils::databasesOutOfReach())
        return false;
    const QString gone = databaseutils::missingDataFolder();
    ui::msgbox(gone.isEmpty() ? QStringLiteral("One or more of the databases cannot be reached, please check "
                                               "database settings in preferences and try again")
                              : databaseutils::missingDataFolderText(gone));
    return true;
}

// True, having said so, when a command would have to make the first record
// of a kind in a read-only database. It is asked before the command titles
// the window: a refused command leaves the page shown under its own title,
// and the back command remembers that one. With the databases out of reach
// the counts are 0 because nothing could be counted, not because there are
// no records: no first record is made then either.
bool refusedFirstRecord(bool needsOne)
{
    return needsOne && (refusedOutOfReach() || datastore::refuseReadOnly());
}

// Codes 3, 5, 12.
void recordList(const Kind &k, QWidget *firstField, const QString &ending,
                void (*list)(const QString &))
{
    main &w = win();
    const int records = k.count();
    if (records < 0 || refusedFirstRecord(records == 0))
        return;
    resetPositions();
    if (firstField)
        firstField->setFocus();
    const QString heading = title(k.word()) + ending;
    setTitle(heading);
    setText(w.repTitleLbl(), heading);
    if (records == 0) {
        firstRecord(k, false);
        return;
    }
    setTitle(QString());
    setText(w.layoutname(), QString());
    setPage(3);
    datastore::clearscreen(k.clearCode);
    importstuff::currentstartrecord = 0;
    list(QStringLiteral("SELECT * FROM ") + QLatin1String(k.table));
    if (w.ListBox1())
        w.ListBox1()->setFocus();
}

// Codes 4, 6, 13 (and the first steps of 21).
void newRecordSteps(const Kind &k)
{
    resetPositions();
    setPage(k.details);
    setTitle(title(k.word()) + QStringLiteral(" Details"));
    if (k.count() > 0)
        datastore::dbgoto(0, QLatin1String(k.table), 0);
    win().newrec = 1;
}

void newRecord(const Kind &k)
{
    if (refusedOutOfReach() || datastore::refuseReadOnly())
        return;
    newRecordSteps(k);
    datastore::addnewrecord();
    emptySearch();
}

void duplicate(const Kind &k)
{
    if (datastore::refuseReadOnly())
        return;
    resetPositions();
    setPage(k.details);
    setTitle(title(k.word()) + QStringLiteral(" Details"));
    win().newrec = 1;
    {
        // The page keeps its fields: the copy takes a new id only.
        const QScopedValueRollback<int> copying(datastore::dupl, 1);
        datastore::addnewrecord();
    }
    emptySearch();
}

void addMultiple()
{
    if (datastore::refuseReadOnly())
        return;
    newRecordSteps(kItems);
    win().gloc = QStringLiteral("mode");
    datastore::addnewrecord();
    // The location every new item takes is picked from the locations.
    pickers::openPicker(QStringLiteral("halvxloc"), 0, &mainwin::pageLookups());
    emptySearch();
}

datastore::BookingMode bookingMode()
{
    return datastore::BookingMode(Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), 0)));
}

// Codes 0, 60-64.
void bookingModeCommand(int code)
{
    main &w = win();
    // The set-up creates the first user or item when there is none: not in
    // a read-only database.
    if (refusedFirstRecord(freshCount(init::numusers, "users") == 0 || freshCount(init::numitems, "items") == 0))
        return;
    w.dispctrl = code == 62 ? main::QuotePage : main::PlainBooking;
    closeDueCalendar();
    // The title below is the command's for the booking page or the till to
    // read; a till opens over the page shown, which gets this title back
    // when the till closes.
    const QString pageTitle = w.Toplabel() ? w.Toplabel()->text() : QString();
    const int shownPage = page();
    const poswin::POS *tillBefore = poswin::POS::current();
    // Codes 60 to 63 in turn; 64 books tickets.
    static const char *const titles[] = {"Book In", "Book Out", "Quick Quote", "Refund"};
    if (code == 0)
        setTitle(bookingMode() == datastore::BookingMode::OperationManager
                    || bookingMode() == datastore::BookingMode::ProcessManager
                ? QStringLiteral("Process")
                : QStringLiteral("Book In/Out"));
    else if (code >= 60 && code <= 63)
        setTitle(QString::fromLatin1(titles[code - 60]));
    else
        setTitle(QStringLiteral("Book Tickets"));
    // Under its "Reserve Date" caption the due box holds the reserve date of
    // the reservation pages, whichever page came between; a booking page
    // taking it over read it as the due date typed (Extend All moved every
    // loan of the user to the day of the last reservation).
    if (w.ScreenText(3) && w.ScreenText(3)->text() == QLatin1String("Reserve Date"))
        setText(w.dueback(), QString());
    bookingsetup();
    if (poswin::POS *till = poswin::POS::current(); till && till != tillBefore)
        till->keepPageTitle(shownPage, pageTitle);
    if (code == 60 || code == 63 || code == 64)
        setShown(w.due(), false);
    repaintInstructions();
}

// Codes 14-20.
void bookingSubMode(int code)
{
    main &w = win();
    const bool needsLocation = code == 14 && freshCount(init::numlocations, "locations") == 0;
    const bool needsItem = code >= 14 && code <= 18 && freshCount(init::numitems, "items") == 0;
    if (refusedFirstRecord(needsLocation || needsItem))
        return;
    w.dispctrl = main::PlainBooking;
    closeDueCalendar();
    const QString item = title(init::data1title);
    const QString user = title(init::data2title);
    switch (code) {
    case 14:
        setTitle(QStringLiteral("Set An ") + item + QStringLiteral("s Location"));
        break;
    case 15:
        setTitle(QStringLiteral("Set ") + item + QStringLiteral(" Component"));
        break;
    case 16:
        setTitle(QStringLiteral("Remove ") + item + QStringLiteral(" Component"));
        break;
    case 17:
        setTitle(QStringLiteral("Reserve ") + item);
        break;
    case 18:
        setTitle(QStringLiteral("Cancel Reservation ") + item);
        break;
    case 19:
        setTitle(QStringLiteral("Withdraw Deposit"));
        break;
    default:
        setTitle(QStringLiteral("Add Deposit"));
        break;
    }
    if (code == 14 && init::numlocations == 0) {
        firstRecord(kLocations, true);
        return;
    }
    if (code >= 14 && code <= 18 && init::numitems == 0) {
        firstRecord(kItems, true);
        return;
    }
    if (code == 15 || code == 16) {
        setShown(w.Canvas3(), true);
        setShown(w.Canvas14(), true);
    } else if (code >= 19) {
        // The deposit pages' second box takes an amount: the item picker
        // beside it put an item's id there as the amount (a deposit of
        // nothing, accepted) and showed the item's loan on the page.
        setShown(w.Canvas14(), false);
    } else {
        // Back from a deposit page, the item box has its picker again, as
        // the booking page gives it in every mode but the time keepers'.
        setShown(w.Canvas14(), !datastore::timeKeeper(bookingMode()));
    }
    setPage(1);
    const QString userId = user + QStringLiteral(" ID");
    const QString itemId = item + QStringLiteral(" ID");
    switch (code) {
    case 14:
        setText(w.BookingBox(), QStringLiteral("Set Location"));
        setText(w.ScreenText(0), title(init::data3title) + QStringLiteral(" ID"));
        setText(w.ScreenText(1), itemId);
        break;
    case 15:
    case 16:
        setText(w.BookingBox(), code == 15 ? QStringLiteral("Add Component") : QStringLiteral("Remove Component"));
        setText(w.ScreenText(0), QStringLiteral("Master ") + itemId);
        setText(w.ScreenText(1), QStringLiteral("Part ") + itemId);
        break;
    case 17:
        setText(w.BookingBox(), QStringLiteral("Reserve ") + init::data1title);
        setText(w.ScreenText(0), userId);
        setText(w.ScreenText(1), itemId);
        setText(w.ScreenText(3), QStringLiteral("Reserve Date"));
        if (w.ListBox9())
            w.ListBox9()->DeleteAllRows();
        if (bookingpage::Page *page = bookingpage::Page::of(w))
            page->listedUser.clear();
        setText(w.dueback(), datastore::stampdate(label::now()));
        break;
    case 18:
        setText(w.BookingBox(), QStringLiteral("Cancel Reserve"));
        setText(w.ScreenText(0), userId);
        setText(w.ScreenText(1), itemId);
        setText(w.ScreenText(3), QStringLiteral("Reserve Date"));
        break;
    default:
        // The page's button books the deposit: left with the caption of the
        // page before (a kit's "Add Component"), it named another command.
        setText(w.BookingBox(), code == 19 ? QStringLiteral("Withdraw Deposit") : QStringLiteral("Add Deposit"));
        setText(w.ScreenText(0), userId);
        setText(w.ScreenText(1), QStringLiteral("Amount"));
        break;
    }
    setShown(w.transactionid(), false);
    setShown(w.due(), code == 17);
    if (w.userid())
        w.userid()->setFocus();
    if (code <= 18) {
        setShown(w.BookingBox1(), false);
        setShown(w.BookingBox2(), false);
        setShown(w.currentListList(), code == 17 || code == 18);
    }
    repaintInstructions();
}

void layoutsPage(label::Document &doc)
{
    main &w = win();
    setText(w.StaticText22(), QString());
    doc.file.labellayoutname.clear();
    // The print-time fields' rows go with the layout let go of.
    doc.printFields.customFldLst.clear();
    if (auto *sidebar = qobject_cast<sidebar::SidebarContainer *>(w.LabelEditorSidebar()))
        sidebar->customFldLst()->refresh();
    if (page() != 2)
        setPage(2);
    if (init::tagora != 0) {
        setTitle(QStringLiteral("Labels"));
        setText(w.StaticText22(), QString());
        if (navInfoBar *bar = w.RoundRectangle13()) {
            bar->title = QStringLiteral("Print Mode - ");
            bar->update();
        }
    } else {
        setTitle(QStringLiteral("Reports"));
        // The strip reads as the page does entered with no layout open: on
        // the page already, it still named the layout let go of (leaving
        // edit mode had just written it).
        if (navInfoBar *bar = w.RoundRectangle13()) {
            bar->title = QStringLiteral("Layout - Print");
            bar->update();
        }
    }
    setText(w.StaticText22(), QString());
    doc.file.labellayoutname.clear();
}

// Why no location is deleted: items stand in these.
QString locationsInUse(const QStringList &inUse)
{
    return QStringLiteral("These ") + wordforms::plural(title(init::data3title)) + QStringLiteral(" still have ") +
           wordforms::plural(title(init::data1title)) + QStringLiteral(" standing in them, so none was deleted. Move the ") +
           wordforms::plural(title(init::data1title)) + QStringLiteral(" first.") + QChar(13) +
           inUse.join(QStringLiteral(", "));
}

void deleteAll(const Kind &k, const QString &heading)
{
    if (datastore::refuseReadOnly())
        return;
    // The locations go only when no item stands in any of them: emptied,
    // those items would name places that are gone. They are named, and
    // nothing is asked or deleted.
    if (k.table == kLocations.table) {
        const std::optional<QStringList> inUse = startpages::locationsinuse();
        if (!inUse) {
            ui::msgbox(QStringLiteral("The ") + wordforms::plural(title(init::data1title)) +
                       QStringLiteral(" could not be read, so no ") + title(init::data3title) +
                       QStringLiteral(" was deleted. Try again."));
            return;
        }
        if (!inUse->isEmpty()) {
            ui::msgbox(locationsInUse(*inUse));
            return;
        }
    }
    const bool yes = datastore::yesnobox(QStringLiteral("Are you sure you wish to delete these records?") + QChar(13) +
                                             QStringLiteral("You cannot undo deleted items"),
                                         heading, nullptr);
    if (!yes)
        return;
    const startpages::DeleteAllOutcome done =
        startpages::dbdeleteall(QStringLiteral("*****"), QLatin1String(k.table), 1);
    if (!done.standing.isEmpty()) {
        ui::msgbox(locationsInUse(done.standing));
        return;
    }
    if (done.loansUnread) {
        ui::msgbox(QStringLiteral("The loans could not be read, so no ") + title(init::data2title) +
                   QStringLiteral(" was deleted. Try again."));
        return;
    }
    const QStringList &kept = done.kept;
    const bool one = kept.size() == 1;
    const QString user = title(init::data2title), item = wordforms::plural(title(init::data1title));
    if (!kept.isEmpty())
        ui::msgbox((one ? QStringLiteral("This ") + user + QStringLiteral(" still has ")
                        : QStringLiteral("These ") + wordforms::plural(user) + QStringLiteral(" still have ")) +
                   item +
                   (one ? QStringLiteral(" booked out and was not deleted. Book them in first.")
                        : QStringLiteral(" booked out and were not deleted. Book them in first.")) +
                   QLatin1Char('\r') + kept.join(QStringLiteral(", ")));
    // Said as the record list's group delete says it.
    const QStringList &onDeposit = done.onDeposit;
    if (!onDeposit.isEmpty())
        ui::msgbox((onDeposit.size() == 1
                        ? QStringLiteral("This ") + user +
                              QStringLiteral(" still has money on deposit and was not deleted. Withdraw it first.")
                        : QStringLiteral("These ") + wordforms::plural(user) +
                              QStringLiteral(" still have money on deposit and were not deleted. Withdraw it first.")) +
                   QLatin1Char('\r') + onDeposit.join(QStringLiteral(", ")));
}

void act(int code)
{
    main &w = win();
    switch (code) {
    case 0:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
        bookingModeCommand(code);
        break;
    case 1:
    case 111:
        importstuff::currentstartrecord = 0;
        MainMod::getoverduenew(code == 1 ? QStringLiteral("Show Overdue Items") : QStringLiteral("Show Out Items"));
        if (page() == 3)
            setTitle(readyListTitle(code));
        break;
    case 3:
        recordList(kItems, w.Itemfield(1), QStringLiteral(" Register"), MainMod::getitemlist);
        break;
    case 5:
        recordList(kUsers, w.Userfield(1), QStringLiteral(" Details"), MainMod::getuserlist);
        break;
    case 12:
        recordList(kLocations, w.Userfield(75), QStringLiteral(" Details"), MainMod::getlocationlist);
        break;
    case 4:
        newRecord(kItems);
        break;
    case 6:
        newRecord(kUsers);
        break;
    case 13:
        newRecord(kLocations);
        break;
    case 44:
        duplicate(kItems);
        break;
    case 66:
        duplicate(kUsers);
        break;
    case 21:
        addMultiple();
        break;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        bookingSubMode(code);
        break;
    case 2:
        setTitle(QStringLiteral("Mobile Syncronisation"));
        setPage(12);
        break;
    case 7:
        setPage(9);
        setTitle(QStringLiteral("Preferences"));
        break;
    case 8:
        layoutsPage(editorpage::pageDocument());
        break;
    case 9:
        if (refusedReadOnly())
            break;
        setPage(6);
        // The wizard imports the kind it was opened for: without one its
        // Import could do nothing, so the main menu's Import opens it for
        // the items (the navigation menu names the other kinds).
        startpages::openImportWizard(QStringLiteral("items"));
        break;
    case 10:
        init::quitApplication(0);
        break;
    case 11:
        if (datastore::dbconn.server == 0)
            databaseutils::dbbackupprep(false);
        else
            ui::msgbox(QStringLiteral("Backing up must be done in your source database"));
        break;
    case 104:
        deleteAll(kItems, QStringLiteral("Delete Records?"));
        break;
    case 105:
        deleteAll(kUsers, QStringLiteral("Delete Records?"));
        break;
    case 106:
        deleteAll(kLocations, QStringLiteral("Delete Records"));
        break;
    default:
        break;
    }
}

// ---- Record commands -------------------------------------------------------

bool altDown()
{
    return init::keyboardandscreens()->altDown();
}

// The label editor page's "Print". A page of A4 or US Letter upright, or
// one larger than 279 x 215 mm, goes to the page printer; any other page is
// a label for the thermal printer unless Alt is held (the key is read only
// then). Letter is the office paper of a US user, and the stock list offers
// sheets of labels on it: such a sheet is no thermal label. Edit mode
// ends first through its save, so the print is the layout as Preview shows
// it: its records read, none of the editor's marks. A layout that could not
// be written prints nothing: the editor keeps it as it was.
void printFromEditorPage(const label::Document &doc)
{
    // The page in whole millimetres from the header line by position, as
    // the header's parse reads it: the layout need not have been parsed
    // for the editor page yet.
    QString header = doc.headerLine();
    if (header.endsWith(QLatin1Char('>')))
        header.chop(1);
    const QStringList fields = header.split(QLatin1Char('|'));
    auto millimetres = [&fields](int at) {
        return at < fields.size() ? parselabels::wholeNumberOf(fields.at(at).section(QLatin1Char('='), 1)) : 0;
    };
    const int width = millimetres(9), height = millimetres(10);
    const bool a4Upright = width == 210 && height == 297;
    // Letter is 215.9 x 279.4 mm; a page typed as 216 x 279 is the same
    // paper.
    auto near = [&fields](int at, double mm) {
        return at < fields.size() && qAbs(parselabels::cdblg(fields.at(at).section(QLatin1Char('='), 1)) - mm) < 0.5;
    };
    const bool letterUpright = near(9, 215.9) && near(10, 279.4);
    const bool pagePrinter = a4Upright || letterUpright || (height > 215 && width > 279) || altDown();
    if (editorpage::pageEditor().editmode) {
        app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        if (editorpage::pageEditor().editmode)
            return;
    }
    app::menuparts()->doeditlayouts(32, pagePrinter ? QStringLiteral("Print") : QStringLiteral("Print To Thermal Printer"));
}

// Said when an item out on loan, or a user who holds items, is to be
// deleted: before the questions, or at the delete itself, when another
// station booked it out while they were open.
QString itemBookedOut()
{
    return QStringLiteral("This ") + title(init::data1title) +
           QStringLiteral(" is booked out and cannot be deleted. Book it in first.");
}

QString userHolds(int loans)
{
    return QStringLiteral("This ") + title(init::data2title) + QStringLiteral(" still has ") + QString::number(loans) +
           QLatin1Char(' ') + (loans == 1 ? title(init::data1title) : wordforms::plural(title(init::data1title))) +
           QStringLiteral(" booked out and cannot be deleted. Book them in first.");
}

QString userOnDeposit(double held)
{
    return QStringLiteral("This ") + title(init::data2title) + QStringLiteral(" still has ") +
           datastore::deposit::format(held) + QStringLiteral(" on deposit and cannot be deleted. Withdraw it first.");
}

// Why a location is not deleted: items stand in it.
QString locationInUse(int standing)
{
    const QString item = title(init::data1title);
    return QStringLiteral("This ") + title(init::data3title) + QStringLiteral(" still has ") +
           QString::number(standing) + QLatin1Char(' ') +
           (standing == 1 ? item + QStringLiteral(" standing in it") : wordforms::plural(item) + QStringLiteral(" standing in it")) +
           QStringLiteral(" and cannot be deleted. Move ") + (standing == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(" to another ") + title(init::data3title) + QStringLiteral(" first.");
}

// The two questions before a record is deleted, then the delete: No to the
// first keeps the record, the second says whether its linked lists go too.
void askDelete(const QString &id, const Kind &k, const QString &heading, const QString &what,
               const QString &linkedHeading)
{
    // Another station may have deleted the record since this page showed
    // it: both questions would then be about a record that is gone, and the
    // delete would end without a word, the page still showing it. A look-up
    // that fails has said so; nothing is deleted then either. (A page that
    // holds a record never stored, its adding declined, is not asked about.)
    const int number = k.table[0] == 'i' ? 0 : k.table[0] == 'u' ? 1 : 2;
    try {
        if (datastore::screenState().loaded[number].holds(id) &&
            !datastore::recordalreadyexists(QLatin1String(k.table), id, 1)) {
            ui::msgbox(QStringLiteral("The %1 \"%2\" is no longer on file: another station has deleted it.")
                           .arg(k.word(), id));
            return;
        }
    } catch (const datastore::RecordCheckFailed &) {
        return;
    }
    const bool yes = datastore::yesnobox(QStringLiteral("Are you sure you wish to delete?") + QChar(13) +
                                             QStringLiteral("You cannot undo a deleted ") + what,
                                         heading, &win());
    if (!yes)
        return;
    const bool linked =
        datastore::yesnobox(QStringLiteral("Delete Linked Items List and Log List As Well?"), linkedHeading, &win());
    // A record opened from the record list gives way to its neighbour there.
    const int listed = details::listedRowOf(QLatin1String(k.table), id);
    const startpages::DeleteOutcome done = startpages::dbdelete(id, QLatin1String(k.table), linked ? 1 : 0);
    if (done.loans > 0) {
        ui::msgbox(number == 0 ? itemBookedOut() : userHolds(done.loans));
        return;
    }
    if (done.deposit > 0) {
        ui::msgbox(userOnDeposit(done.deposit));
        return;
    }
    if (done.standing > 0) {
        ui::msgbox(locationInUse(done.standing));
        return;
    }
    details::showListedAfterDelete(QLatin1String(k.table), id, listed);
}

// Keeps the edit on show before a change to the records; false, keeping
// nothing, on a read-only connection. A change that replaces the record on
// show (New) may leave a refused one behind.
bool commitForChange(bool leaving = false)
{
    if (datastore::refuseReadOnly())
        return false;
    return leaving ? leave() : commit();
}

// The record before (delta -1) or after (1) the one at current, when there
// is one, after the edit on show is kept. The last record is the last to
// show: a step past it would leave the position one beyond the table.
void stepRecord(int current, int delta, const Kind &k)
{
    if (!leave())
        return;
    const int to = current + delta;
    if (delta < 0 ? to >= 0 : to < k.count())
        datastore::dbgoto(to, QLatin1String(k.table), 0);
}

// The commands the item and user pages share: the previous and next record
// (codes 0, 1), keeping the edit (2) and every record listed afresh with the
// search emptied (3). False for any other code.
bool sharedRecordCommand(int code, int current, const Kind &k,
                         void (*list)(const QString &))
{
    switch (code) {
    case 0:
    case 1:
        stepRecord(current, code == 0 ? -1 : 1, k);
        return true;
    case 2:
        commit();
        return true;
    case 3:
        if (!leave())
            return true;
        emptySearch();
        list(QStringLiteral("SELECT * FROM ") + QLatin1String(k.table));
        return true;
    default:
        return false;
    }
}

QString fieldText(QLineEdit *field) { return field ? field->text() : QString(); }

// The list page's paging: the record list shows every row on demand, so a
// page is a view of rows; next moves the view down by a page of rows and
// the rows kept between pages, previous up by a page, first to the top.
void pageList(int code)
{
    int &start = importstuff::currentstartrecord;
    // A page moves from the row the list shows at the top now, however the
    // list was scrolled since the last page.
    if (kinds::ScrollBar *bar = win().ScrollBar4())
        start = bar->value();
    if (code == 8)
        start += importstuff::grecordlimit + kPageOverlap;
    else if (code == 9)
        start = std::max(0, start - importstuff::grecordlimit);
    else
        start = 0;
    // The list's scroll bar holds the data row at the top of the view.
    if (kinds::ScrollBar *bar = win().ScrollBar4()) {
        start = std::min(start, bar->maximum());
        bar->setValue(start);
    }
}

} // namespace

QString readyListTitle(int code)
{
    const QString items = wordforms::plural(title(init::data1title));
    return code == 1 ? QStringLiteral("Overdue ") + items : items + QStringLiteral(" Out");
}

bool refusedReadOnly() { return datastore::refuseReadOnly(); }

bool dobuttons(int code)
{
    main &w = win();
    if (!leave())
        return false;
    // The layouts page shown afresh lets go of the layout in the editor.
    // Leaving the page ends edit mode through its save question, but a
    // command run on the page itself (Reports, Import/Export Label Layouts)
    // changes no page: edit mode ends here first, so an edited layout is
    // never let go of without the question. A layout that could not be
    // written keeps the editor, and the command goes no further.
    if (code == 8 && editorpage::pageEditor().editmode) {
        app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        if (editorpage::pageEditor().editmode)
            return false;
    }
    closeBanners();
    act(code);
    commandDone();
    return true;
}

void commandDone()
{
    // The back command returns to a page under the title its command gave
    // it, whether that command titled the page before or after showing it,
    // or retitled the page without leaving it (the booking page's modes,
    // whose title is what its buttons do).
    main &w = win();
    if (w.Toplabel())
        w.thislabel = w.Toplabel()->text();
}

void buttonitems(int code)
{
    main &w = win();
    if (sharedRecordCommand(code, w.currentitem, kItems, MainMod::getitemlist))
        return;
    switch (code) {
    case 4:
        if (!commitForChange(true))
            break;
        if (isDetailsPage(page())) {
            w.newrec = 1;
            datastore::addnewrecord();
            if (!w.gloc.isEmpty() && w.gloc != QLatin1String("mode")) {
                setText(w.userid(), w.gloc);
                setText(w.itemid(), fieldText(w.Itemfield(0)));
                mainwin::dbchangelocation();
            }
            w.QWidget::update();
        }
        emptySearch();
        break;
    case 5:
        // Only the item page shows the item this deletes.
        if (commitForChange() && page() == 4) {
            const QString id = fieldText(w.Itemfield(0));
            // An item out on loan stays: deleting it would leave a loan that
            // names an item that is gone, listed with its user for good,
            // with nothing to book in, and the user refused deletion for it.
            const int loans = startpages::itemloans(id);
            if (loans > 0) {
                ui::msgbox(itemBookedOut());
                break;
            }
            if (loans == 0)
                askDelete(id, kItems, QStringLiteral("Delete Item?"), QStringLiteral("item"),
                          QStringLiteral("Delete Linked Items List And Log List?"));
        }
        break;
    case 6:
        recordlist::deleteSelected(app::pageNavigation());
        break;
    case 7:
        dobuttons(8);
        break;
    case 8:
    case 9:
    case 10:
        pageList(code);
        break;
    case 11:
        recordlist::exportCSV(QStringLiteral(","), app::pageNavigation());
        break;
    case 12:
        if (altDown())
            startpages::dbresetitemlog();
        else
            commit();
        break;
    case 13:
        recordlist::exportCSV(QStringLiteral("\t"), app::pageNavigation());
        break;
    default:
        break;
    }
}

void buttonlayers(int code)
{
    main &w = win();
    if (sharedRecordCommand(code, w.currentperson, kUsers, MainMod::getuserlist))
        return;
    switch (code) {
    case 6:
    case 8:
    case 26:
        commit();
        break;
    case 4:
    case 24:
        if (!commitForChange(true))
            break;
        if (page() == 4 || page() == 5 || (code == 24 && page() == 7)) {
            w.newrec = 1;
            datastore::addnewrecord();
        }
        emptySearch();
        break;
    case 5: {
        if (!commitForChange())
            break;
        const QString id = fieldText(w.Userfield(0));
        // A user who still holds items keeps them: deleting the user would
        // leave loans that point at nobody.
        const int loans = startpages::currentloans(id);
        if (loans > 0) {
            ui::msgbox(userHolds(loans));
            break;
        }
        if (loans != 0)
            break;
        // Nor is a user who has money on deposit: the desk holds it for
        // them, and with the record gone nobody could be paid it back.
        const std::optional<double> held = startpages::depositheld(id);
        if (!held)
            break;
        if (*held > 0) {
            ui::msgbox(userOnDeposit(*held));
            break;
        }
        askDelete(id, kUsers, QStringLiteral("Delete Item?"), QStringLiteral("item"),
                  QStringLiteral("Delete Linked Item List And Log List?"));
        break;
    }
    case 7:
        if (w.newrec == 1) {
            ui::msgbox(QStringLiteral("New record.  Cannot expand"));
            break;
        }
        if (!leave())
            break;
        setPage(12);
        break;
    case 25: {
        if (!commitForChange())
            break;
        const QString id = fieldText(w.Userfield(75));
        // A location that items still stand in stays: deleted, those items
        // would name a place that is gone, listed under no location at all.
        const int standing = startpages::itemsat(id);
        if (standing > 0) {
            ui::msgbox(locationInUse(standing));
            break;
        }
        if (standing == 0)
            askDelete(id, kLocations, QStringLiteral("Delete Location?"), QStringLiteral("location"),
                      QStringLiteral("Delete Linked Item List And Log List"));
        break;
    }
    default:
        break;
    }
}

void goback()
{
    main &w = win();
    struct Back {
        int page;
        QString *id;
        const char *table;
        QString word;
    };
    const QList<Back> details{{4, &datastore::currentitemdbindex, "items", init::data1title},
                              {5, &datastore::currentuserdbindex, "users", init::data2title},
                              {7, &datastore::currentlocdbindex, "locations", init::data3title}};
    for (const Back &b : details) {
        if (w.previouslayer != b.page)
            continue;
        if (b.id->isEmpty())
            return;
        // A record deleted since (from the record list, by another
        // station) is said to be gone: loaded, it would leave an empty page
        // under its title.
        if (!leave() || !datastore::recordOnFile(*b.id, QLatin1String(b.table)))
            return;
        const QString id = *b.id;
        resetPositions();
        datastore::dbitemgoto(id, QLatin1String(b.table), 0);
        if (b.page == 7)
            MainMod::getlocitems(id);
        setPage(b.page);
        setTitle(title(b.word) + QStringLiteral(" Details"));
        w.thislabel = w.Toplabel() ? w.Toplabel()->text() : QString();
        return;
    }
    // An edit is never dropped by going back from its page.
    if (isDetailsPage(page()) && !leave())
        return;
    const QString label = w.previouslabel;
    const int back = w.previouslayer;
    setPage(back);
    // The start pages are titled by the page change, whatever the title
    // the window showed before it first changed page.
    if (back == 0 || back == 8)
        return;
    setTitle(label);
    w.thislabel = label;
}

bool mayCloseWithRecord()
{
    if (commit())
        return true;
    if (!datastore::yesnobox(QStringLiteral("The record on the page could not be stored. Quit and lose its changes?"),
                             QStringLiteral("Quit"), &win()))
        return false;
    // Quitting without it: the closing commit does not ask the database
    // again.
    win().newrec = 0;
    win().update = 0;
    return true;
}

// ---- Page change ---------------------------------------------------------------

void TabPanel1_Change()
{
    main &w = win();
    kinds::PagePanel *panel = w.TabPanel1();
    if (!panel)
        return;
    const int value = panel->value();
    // A change is a change of the Value: setting the page shown again is
    // none.
    const QVariant last = panel->property("hxShownPage");
    if (last.isValid() && last.toInt() == value)
        return;
    panel->setProperty("hxShownPage", value);
    const int left = w.thislayer;

    // 1, 2. The floating editors; a caption edit left open is dropped.
    setShown(w.hoverfield(), false);
    setShown(w.hover(), false);
    // A calendar not made yet is hidden as its table has it: looking it up
    // would make the label editor's page on every change of page.
    for (int i : {1, 0})
        setShown(qobject_cast<QWidget *>(w.madeControl(QStringLiteral("CalBlock1"), i)), false);
    if (w.editfiid != -1) {
        setShown(w.Fieldlabel(w.editfiid), true);
        w.editfiid = -1;
    }
    // A record pending on the details page just left is stored with that
    // page's kind, whoever changed the page.
    // A page that refused what a box holds, or whose record the database
    // refused, is shown again with its edits (the refusal said why), and
    // nothing else of the change runs, unless the user gives the record up.
    if (isDetailsPage(left) && left != value && (w.newrec == 1 || w.update == 1) && !datastore::leavepage(left)) {
        panel->setProperty("hxShownPage", left);
        panel->setValue(left);
        return;
    }
    // 3. The label editor's edit mode ends through its save. A layout that
    // could not be written keeps the editor: the page goes back to it with
    // the layout whole (the save said why), and nothing else of the change
    // runs.
    if (editorpage::pageEditor().editmode) {
        app::menuparts()->doeditlayouts(30, QStringLiteral("Save Layout"));
        if (editorpage::pageEditor().editmode) {
            const int editorPage = last.isValid() ? last.toInt() : left;
            panel->setProperty("hxShownPage", editorPage);
            panel->setValue(editorPage);
            return;
        }
        // The saved layout stays whole in the editor: the editor page shows
        // it again without reading its file, and its next save writes what
        // it holds, so a layout cut down here would lose its lines.
    }
    // 4. The record list's find.
    if (value != 3)
        datastore::gsearch.clear();
    // 5. Page memory.
    w.previouslayer = w.thislayer;
    w.thislayer = value;
    w.previouslabel = w.thislabel;
    w.thislabel = w.Toplabel() ? w.Toplabel()->text() : QString();

    // 6. The page shown.
    if (value == 0 || value == 8) {
        setTitle(QStringLiteral("Main Menu"));
        // The start pages are remembered under the title they show. The
        // page left for them keeps its own: back from the main menu returns
        // it as it was left (the booking page's title is its mode).
        w.thislabel = QStringLiteral("Main Menu");
        w.setContentSize(main::DesignWidth, main::DesignHeight);
        if (init::tagora == 1)
            if (RectBox *box = w.RoundRectangle9()) {
                box->title = QStringLiteral("Labels - Layout - Print");
                box->update();
            }
    } else if (value == 1) {
        // The page empties its fields itself as it is entered
        // (bookingpage::Page::entered).
        w.setContentSize(w.Width(), main::DesignHeight);
    } else {
        w.setContentSize(main::DesignWidth, main::DesignHeight);
        auto printDefaults = [&w] {
            // The repeat and start fields are parked with the editor's
            // panels: set as they are made, so that another page does not
            // make the panels.
            setText<kinds::TextField>(w, QStringLiteral("repeatlabel"), -1, QStringLiteral("1"));
            setText<kinds::TextField>(w, QStringLiteral("labstart"), 0, QStringLiteral("1"));
            setText<kinds::TextField>(w, QStringLiteral("labstart"), 1, QStringLiteral("1"));
        };
        switch (value) {
        case 2: {
            yielding::yield();
            printDefaults();
            if (w.ScrollBar2())
                w.ScrollBar2()->setValue(0);
            const QList<std::pair<const char *, int>> rows{
                {"startlabel", 2}, {"startlabel", 3}, {"labstart", 3},   {"startlabel", 4}, {"labstart", 4},
                {"startlabel", 9}, {"labstart", 8},   {"startlabel", 13}, {"labstart", 9},   {"startlabel", 14},
                {"labstart", 10}};
            for (const auto &[name, member] : rows)
                setShown(qobject_cast<QWidget *>(w.ControlByNameIndex(QLatin1String(name), member)), false);
            for (int member = 0; member <= 5; ++member)
                setShown(qobject_cast<QWidget *>(w.reportfind(member)), false);
            if (w.marginc())
                w.marginc()->setValue(1);
            break;
        }
        case 3:
            // The record list page hides its criteria rows itself as it is
            // entered (recordlist::Page).
            printDefaults();
            break;
        // The details pages (4, 5, 7) show their value-list arrows and picture
        // buttons themselves as they are entered (details::installDetailPages).
        case 6:
            if (w.PagePanel2())
                w.PagePanel2()->setValue(0);
            break;
        case 12:
            if (w.PagePanel1())
                w.PagePanel1()->setValue(0);
            break;
        default:
            break;
        }
    }
    // 7. The label editor's title strip, or no current layout. The record
    // list keeps a layout of its own, and a listing of the editor's layout
    // ("View As List") reads the editor's: showing the list keeps it.
    if (value == 2) {
        if (navInfoBar *bar = w.RoundRectangle13()) {
            if (init::tagora == 1) {
                setText(w.StaticText22(), QString());
                bar->title = QStringLiteral("Print Mode - ");
            } else {
                bar->title = QStringLiteral("Layout - Print");
            }
            bar->update();
        }
    } else if (value != 3) {
        editorpage::pageDocument().file.labellayoutname.clear();
    }
    // 8.
    w.QWidget::update();
}

// ---- Read-only state and value lists -------------------------------------------

// ---- Home button and direct buttons -------------------------------------------

void MenuButton_Action()
{
    main &w = win();
    const QString heading = w.Toplabel() ? w.Toplabel()->text() : QString();
    const bool captions = heading.right(5).compare(QLatin1String("names"), Qt::CaseInsensitive) == 0;
    const int v = page();
    if (isDetailsPage(v) && !captions) {
        if (!leave())
            return;
        w.gloc.clear();
    } else if (v == 1) {
        if (w.dispctrl == main::TillQuickQuote) {
            w.dispctrl = main::PlainBooking;
            setPage(12);
            return;
        }
    } else if (v != 12) {
        if (v == 11) {
            init::saveprefs();
        } else if (isDetailsPage(v) && captions) {
            setShown(v == 5 ? static_cast<QWidget *>(w.userlabels())
                     : v == 4 ? static_cast<QWidget *>(w.itemlabels())
                              : static_cast<QWidget *>(w.locationlabels()),
                     false);
            init::saveprefs();
        } else if (v == 3 && shown(w.listlabels())) {
            setShown(w.listlabels(), false);
            setShown(w.Box4(7), false);
            init::saveprefs();
        }
    }
    setPage(init::mainscreen);
}

void Box2_MouseUp(int index)
{
    main &w = win();
    w.userpic = QPixmap();
    w.itempic = QPixmap();
    // The print-time fields' rows go with the layout left behind.
    editorpage::pageDocument().printFields.customFldLst.clear();
    if (auto *sidebar = qobject_cast<sidebar::SidebarContainer *>(w.LabelEditorSidebar()))
        sidebar->customFldLst()->refresh();
    w.rowDatasets.clear();
    switch (index) {
    case 4:
        closeBanners();
        if (ButtonBox *home = w.MenuButton())
            home->push();
        break;
    case 5:
        if (init::tagora == 1) {
            init::initialsetup = -1;
            app::menuparts()->dopreferences(QStringLiteral("Settings"));
        }
        break;
    case 7: {
        const QString id = fieldText(w.Itemfield(35));
        if (id.isEmpty() || !leave() || !datastore::recordOnFile(id, QStringLiteral("locations")))
            break;
        datastore::dbitemgoto(id, QStringLiteral("locations"), 0);
        MainMod::getlocitems(id);
        setPage(7);
        // The page is named for the record it now shows, as every other
        // way onto the location page names it.
        setTitle(title(init::data3title) + QStringLiteral(" Details"));
        break;
    }
    case 8:
        goback();
        break;
    case 9:
    case 15:
        if (!refusedReadOnly())
            devices::showCamwindow();
        break;
    case 13:
    case 14:
        if (refusedReadOnly())
            break;
        (index == 13 ? datastore::currentpicture2 : datastore::currentpicture3) = QImage();
        w.update = 1;
        if (QWidget *well = index == 13 ? w.Canvas11() : w.Canvas12())
            well->update();
        break;
    default:
        break;
    }
}

void recordCommandButton(int mIndex)
{
    switch (mIndex) {
    case 7:
        app::setDefaultList();
        break;
    case 8:
        buttonlayers(24);
        break;
    case 9:
        buttonlayers(25);
        break;
    case 10:
        buttonlayers(26);
        break;
    case 11:
        buttonlayers(4);
        break;
    case 12:
        buttonlayers(6);
        break;
    case 13:
        buttonlayers(5);
        break;
    case 14:
        buttonitems(4);
        break;
    case 15:
        buttonitems(12);
        break;
    case 16:
        buttonitems(5);
        break;
    case 24:
        buttonitems(10);
        break;
    case 25:
        buttonitems(9);
        break;
    case 26:
        buttonitems(8);
        break;
    case 34:
        // The label editor page's "Choose Layout": the layout library.
        app::chooseLayoutButton(app::pageNavigation());
        break;
    case 36:
        // The label editor page's "Print": the current layout on the printer
        // its page is for, after the choice of records for a layout fed
        // from data.
        printFromEditorPage(editorpage::pageDocument());
        break;
    case 37:
        // The label editor page's data-editor button: the field-data editor
        // or the serial-number window for the selected element.
        app::dataEditorButton();
        break;
    default:
        break;
    }
}

} // namespace mainwin

namespace app {

void installNavigation(mainwin::main &w)
{
    if (kinds::PagePanel *panel = w.TabPanel1()) {
        panel->setProperty("hxShownPage", panel->value());
        w.thislayer = panel->value();
    }
    // The label editor's parked print-settings panels hold their pages (the
    // margins and the start position; the four element-property pages) and
    // the Edit/Save button its caption, also before their layout is built:
    // the layout commands switch them.
    // They are set as the panels are made, which is with the editor.
    auto atLeast = [](int count) {
        return [count](QObject *o) {
            if (auto *panel = qobject_cast<kinds::PagePanel *>(o); panel && panel->panelCount() < count)
                panel->setPanelCount(count);
        };
    };
    w.withControl(QStringLiteral("marginc"), -1, atLeast(2));
    w.withControl(QStringLiteral("PagePanel3"), -1, atLeast(4));
    w.withControl(QStringLiteral("Box4"), 35, [](QObject *o) {
        if (auto *toggle = qobject_cast<ButtonBox *>(o); toggle && toggle->text().isEmpty())
            toggle->setText(QStringLiteral("Edit Layout"));
    });
    // One frame a window: installed again, the window keeps the frame it
    // has, so no control answers twice.
    if (!Frame::of(w))
        new Frame(w);
}

} // namespace app
