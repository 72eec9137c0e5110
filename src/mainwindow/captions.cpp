// The personality's words for items, users and locations, and the captions
// and menu texts of the main window built from them.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QRegularExpression>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/personalityfiles.h"
#include "records/bookingmode.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"
#include "ui/uiservice.h"

namespace mainwin {

namespace {

// A child of a folder by name, matching whatever the letter case; empty
// when there is none.
QString childIgnoringCase(const QString &folder, const QString &name, QDir::Filters kind)
{
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact) && (kind & QDir::Dirs ? QFileInfo(exact).isDir() : QFileInfo(exact).isFile()))
        return exact;
    for (const QString &entry : dir.entryList(kind | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Sets the text of a button or label the window may lack.
template <typename Control>
void setTextOf(Control *c, const QString &text)
{
    if (c)
        c->setText(text);
}

// Sets the text of a button or label of a page that may be held back, once
// the page is made (a caption does not make the page).
void setButtonText(main &w, const QString &name, int index, const QString &text)
{
    w.withText<ButtonBox>(name, index, text);
}
void setLabelText(main &w, const QString &name, int index, const QString &text)
{
    w.withText<kinds::Label>(name, index, text);
}

} // namespace

void main::setdatanames()
{
    // 1-3. The personality's data-names file.
    QString personality = init::prefsdictionary.Lookup(QStringLiteral("personality"), QString()).toString();
    if (personality.isEmpty())
        personality = QStringLiteral("Default");
    const QString root = personality::GetPersonalitiesFolder();
    QString folder = childIgnoringCase(root, personality, QDir::Dirs);
    if (folder.isEmpty())
        folder = childIgnoringCase(root, QStringLiteral("Default"), QDir::Dirs);
    const QString english = childIgnoringCase(folder, QStringLiteral("English"), QDir::Dirs);
    const QString path = childIgnoringCase(english, QStringLiteral("datanames.fil"), QDir::Files);

    // 4. Without the file nothing changes.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ui::msgbox(QStringLiteral("Unable to load personality"));
        return;
    }

    // 5. Lines 2, 4 and 6 hold the user, item and location words. The
    // personality editor ends lines with a carriage return; a file written
    // elsewhere may end them with line feeds or both, read the same way.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    auto line = [&lines](int n) { return n <= lines.size() ? lines.at(n - 1).trimmed() : QString(); };
    init::data2title = line(2);
    init::data1title = line(4);
    init::data3title = line(6);

    // 6. The captions.
    const QString w1 = init::data1title, w2 = init::data2title, w3 = init::data3title;
    const QString p1 = wordforms::pluralEnding(w1), p2 = wordforms::pluralEnding(w2),
                  p3 = wordforms::pluralEnding(w3);
    const QString T1 = wordforms::titleCase(w1), T2 = wordforms::titleCase(w2), T3 = wordforms::titleCase(w3);
    const bool pos = init::editionFlags.possoftware == 1;
    const datastore::BookingMode bookingmode
        = datastore::BookingMode(Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), 0)));

    // Table 1: controls.
    setTextOf(Box2(2), T1 + p1);
    setTextOf(Box2(1), T2 + p2);
    setTextOf(Box2(10), T3 + p3);
    setButtonText(*this, QStringLiteral("Box3"), 2, T1 + p1);
    setLabelText(*this, QStringLiteral("ScreenText"), 28, pos ? QStringLiteral("Click here to sell ") + w1 + p1 + QStringLiteral(", add ") + w1 +
                                           p1 + QStringLiteral(", or change the ") + w1 + p1 +
                                           QStringLiteral(" location")
                                     : QStringLiteral("Click here to book ") + w1 + p1 +
                                           QStringLiteral(" in and out, or change the ") + w1 + p1 +
                                           QStringLiteral(" location"));
    setLabelText(*this, QStringLiteral("ScreenText"), 30,
                 QStringLiteral("Click here to view ") + w1 + QStringLiteral(" details, what is where, or add a new ") + w1);
    setLabelText(*this, QStringLiteral("ScreenText"), 31,
                 QStringLiteral("Click here to view ") + w2 + QStringLiteral(" details, what is where, or add a new ") + w2);
    setLabelText(*this, QStringLiteral("ScreenText"), 32,
                 QStringLiteral("Click here to view ") + w3 + QStringLiteral(" details, what is where, or add a new ") + w3);
    // The main-menu and money-box plurals take the same ending as the toolbar
    // and the start-up captions.
    setButtonText(*this, QStringLiteral("Box3"), 1, T2 + p2);
    setButtonText(*this, QStringLiteral("Box3"), 10, T3 + p3);
    // The find field's caption names the mode a find runs: the mode goes
    // with it, or a users or locations mode picked before would go on
    // finding there under a caption that names the items.
    if (findtext()) {
        findtext()->setText(QStringLiteral("Find ") + T1 + p1 + QStringLiteral("' Containing"));
        findctrl = 10;
    }
    setButtonText(*this, QStringLiteral("Box3"), 7, T2 + p2);
    setButtonText(*this, QStringLiteral("Box3"), 13, QStringLiteral("New ") + T2);
    setButtonText(*this, QStringLiteral("Box3"), 9, T2 + QStringLiteral(" Reports"));
    const bool process = bookingmode == datastore::BookingMode::OperationManager;
    const QString booking = process ? QStringLiteral("Process")
                            : pos   ? QStringLiteral("Sell / Buy")
                                    : QStringLiteral("Book In/Out");
    setTextOf(Box2(0), booking);
    setButtonText(*this, QStringLiteral("Box3"), 0, booking);
    setLabelText(*this, QStringLiteral("ScreenText"), 9,
                 userListTitle(T1 + p1, T2, T1 + p1 + QStringLiteral(" Currently With This ") + T2));
    setLabelText(*this, QStringLiteral("ScreenText"), 14, T1 + p1 + QStringLiteral(" Currently With This ") + T3);
    setLabelText(*this, QStringLiteral("ScreenText"), 15, QStringLiteral("Current ") + T2 + QStringLiteral("s For This ") + T1);

    // Table 2: menu items (some only outside the label edition).
    const bool label = init::tagora == 1;
    setItemText(FileNew(), QStringLiteral("New ") + T1);
    if (!label)
        setItemText(FileUser(), QStringLiteral("New ") + T2);
    setItemText(SearchFindinItems(), QStringLiteral("Find in ") + T1 + p1);
    if (!label)
        setItemText(SearchFindinUsers(), QStringLiteral("Find in ") + T2 + p2);
    setItemText(SearchSearchforitemoninternet(), QStringLiteral("Search The Internet For ") + T1 + QStringLiteral(" Details"));
    setItemText(NavigationItemDetails(), T1 + QStringLiteral(" Register"));
    if (!label) {
        setItemText(NavigationUserDetails(), T2 + QStringLiteral(" Register"));
        setItemText(NavigationLocation(), T3 + QStringLiteral(" Register"));
        setItemText(NavigationListOverdueItems(), QStringLiteral("List Overdue ") + T1 + p1);
        setItemText(NavigationSetLocation(), QStringLiteral("Set ") + T3);
    }

    // Table 3: the booking items of the Navigation menu.
    if (label)
        return;
    QAction *bookInOut = NavigationBookInOut();
    QAction *bookOut = NavBookout();
    if (bookingmode == datastore::BookingMode::SeparateBookInOut
        || bookingmode == datastore::BookingMode::DespatchSeparateBookInOut
        || bookingmode == datastore::BookingMode::DespatchWithSerialNumbers
        || bookingmode == datastore::BookingMode::DespatchSalesManager) {
        setItemText(bookInOut, QStringLiteral("Book ") + T1 + p1 + QStringLiteral(" In from ") + T2 + p2);
        setItemText(bookOut, QStringLiteral("Book ") + T1 + p1 + QStringLiteral(" Out to ") + T2 + p2);
        if (bookOut)
            bookOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_AsciiCircum));
    } else if (bookingmode == datastore::BookingMode::OperationManager) {
        setItemText(bookInOut, QStringLiteral("Process ") + T1 + p1);
        setItemText(bookOut, QStringLiteral("-"));
    } else if (pos) {
        setItemText(bookOut, QStringLiteral("Sell ") + T1 + QStringLiteral("s to ") + T2 + p2);
    } else {
        setItemText(bookInOut, QStringLiteral("Book ") + T1 + p1 + QStringLiteral(" In/Out to ") + T2 + p2);
        setItemText(bookOut, QStringLiteral("-"));
    }
}

QString main::userListTitle(const QString &items, const QString &user, const QString &heldTitle)
{
    // The page's History menu chose the list and wrote its title; only the
    // words change here, not the list the title names. A title not made
    // yet (its page never shown) names the items held.
    const auto *label = qobject_cast<const QLabel *>(madeControl(QStringLiteral("ScreenText"), 9));
    const QString shown = label ? label->text() : QString();
    if (shown.endsWith(QLatin1String(" Has Had")))
        return items + QStringLiteral(" This ") + user + QStringLiteral(" Has Had");
    if (shown.contains(QLatin1String(" Currently Reserved By ")))
        return items + QStringLiteral(" Currently Reserved By ") + user;
    return heldTitle;
}

void main::readpersonalities()
{
    popmenu *menu = NavMenu();
    if (!menu)
        return;
    menu->DeleteAllRows();
    const QString root = personality::GetPersonalitiesFolder();
    const QDir dir(root);
    if (root.isEmpty() || !dir.exists())
        return;
    // In the folder's own listing order; files are skipped.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        menu->Addrow(name);
}

void main::setpopup(kinds::PopupMenu *menu, const QString &text)
{
    if (!menu || text.isEmpty())
        return;
    datastore::startingup = true;
    for (int i = 0; i < menu->ListCount(); ++i) {
        menu->setListIndex(i);
        if (menu->Text().compare(text, Qt::CaseInsensitive) == 0)
            break;
    }
    datastore::startingup = false;
    if (menu->ListCount() > 0 && menu->Text().compare(text, Qt::CaseInsensitive) == 0)
        menu->setListIndex(menu->listIndex());
}

} // namespace mainwin
