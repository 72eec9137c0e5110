// The naming stage of the start-up and the opening page.
#include "app/captions.h"
#include "app/controlsteps.h"

#include "app/menucommands.h"
#include "app/navigation.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "uicommon/ButtonBox.h"

#include <QAction>
#include <QKeySequence>

namespace app {

namespace {

int bookingmode() { return Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), 0)); }

void setItem(QAction *item, const QString &text) { mainwin::main::setItemText(item, text); }

// "Click here to view <word> details, what is where, or add a new <word>",
// with the label editions' ending.
QString viewExplanation(const QString &word)
{
    QString text = QStringLiteral("Click here to view ") + word +
                   QStringLiteral(" details, what is where, or add a new ") + word;
    if (init::tagora != 0)
        text += QStringLiteral(" for use on a label with lookup.");
    return text;
}

// The user words that a person carries: the list caption reads "With This".
bool personWord(const QString &U)
{
    for (const char *w : {"User", "Person", "Student", "Pupil", "Borrower"})
        if (U.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool splitBookingMode(int mode) { return mode == 4 || mode == 5 || mode == 7 || mode == 8; }

QString bookInCaption()
{
    const QString I = wordforms::titleCase(init::data1title), U = wordforms::titleCase(init::data2title);
    return QStringLiteral("Book ") + I + wordforms::pluralEnding(init::data1title) + QStringLiteral(" In from ") + U +
           wordforms::pluralEnding(init::data2title);
}

QString bookOutCaption()
{
    const QString I = wordforms::titleCase(init::data1title), U = wordforms::titleCase(init::data2title);
    return QStringLiteral("Book ") + I + wordforms::pluralEnding(init::data1title) + QStringLiteral(" Out to ") + U +
           wordforms::pluralEnding(init::data2title);
}

} // namespace app

namespace init {

using app::setItem;
using app::controls::hide;
using app::controls::setText;

void setstartupcaptions()
{
    mainwin::main &w = mainwin::instance();

    // 1. Edition adjustments.
    if (init::editionFlags.proversion == 0) {
        w.setWindowTitle(QStringLiteral("Korvane Halvex V7 Start"));
        datastore::dbconn.server = 0;
        hide(w.Box2(10));
        hide(w, QStringLiteral("Box3"), 10);
        hide(w, QStringLiteral("Box3"), 39);
        hide(w, QStringLiteral("ScreenText"), 32);
    }
    if (mainscreen == 8) {
        for (int i : {0, 1, 2, 5, 6, 10})
            hide(w.Box2(i));
        hide(w.Search());
        hide(w.Canvas2());
        hide(w.findtext());
        hide(w, QStringLiteral("ScreenText"), 9);
        hide(w, QStringLiteral("ListBox4"), -1);
    }

    // 2. Plural endings.
    const QString i = data1title, u = data2title, l = data3title;
    w.ending = wordforms::pluralEnding(i);
    w.ending2 = wordforms::pluralEnding(u);
    w.ending3 = wordforms::pluralEnding(l);
    const QString &eI = w.ending, &eU = w.ending2, &eL = w.ending3;
    const QString I = wordforms::titleCase(i), U = wordforms::titleCase(u), L = wordforms::titleCase(l);

    // 3. Button and label captions.
    setText(w.Box2(2), I + eI);
    setText(w.Box2(1), U + eU);
    setText<ButtonBox>(w, QStringLiteral("Box3"), 7, U + eU);
    setText<ButtonBox>(w, QStringLiteral("Box3"), 13, QStringLiteral("New ") + U);
    setText<ButtonBox>(w, QStringLiteral("Box3"), 9, U + QStringLiteral(" Reports"));
    setText(w.Box2(10), L + eL);
    setText<ButtonBox>(w, QStringLiteral("Box3"), 2, I + eI);
    if (init::editionFlags.possoftware == 1)
        setText<kinds::Label>(w, QStringLiteral("ScreenText"), 28, QStringLiteral("Click here to sell ") + i + eI + QStringLiteral(", add ") + i + eI +
                                      QStringLiteral(", or change the ") + i + eI + QStringLiteral(" location"));
    else
        setText<kinds::Label>(w, QStringLiteral("ScreenText"), 28, QStringLiteral("Click here to book ") + i + eI +
                                      QStringLiteral(" in and out, or change the ") + i + eI +
                                      QStringLiteral(" location"));
    setText<kinds::Label>(w, QStringLiteral("ScreenText"), 30, app::viewExplanation(i));
    setText<kinds::Label>(w, QStringLiteral("ScreenText"), 31, app::viewExplanation(u));
    setText<kinds::Label>(w, QStringLiteral("ScreenText"), 32, app::viewExplanation(l));
    setText<ButtonBox>(w, QStringLiteral("Box3"), 1, U + eU);
    setText<ButtonBox>(w, QStringLiteral("Box3"), 10, L + eL);
    setText<kinds::Label>(w, QStringLiteral("Fieldlabel"), 29, L);
    setText<kinds::Label>(w, QStringLiteral("ScreenText"), 9,
                          w.userListTitle(I + eI, U,
                                          I + eI + (app::personWord(U) ? QStringLiteral(" Currently With This ")
                                                                       : QStringLiteral(" Currently At This ")) + U));
    setText<kinds::Label>(w, QStringLiteral("ScreenText"), 14, I + eI + QStringLiteral(" Currently At This ") + L);
    setText<kinds::Label>(w, QStringLiteral("ScreenText"), 15, QStringLiteral("Current ") + U + QStringLiteral("s For This ") + I);

    // 4. Booking-mode caption.
    const int mode = app::bookingmode();
    if (mode == 9) {
        setText(w.Box2(0), QStringLiteral("Process"));
        setText<ButtonBox>(w, QStringLiteral("Box3"), 0, QStringLiteral("Process"));
    }

    // 5. Menu texts.
    const bool label = init::tagora != 0;
    setItem(w.FileNew(), QStringLiteral("New ") + I);
    if (!label)
        setItem(w.FileUser(), QStringLiteral("New ") + U);
    setItem(w.SearchFindinItems(), QStringLiteral("Find in ") + I + eI);
    if (!label)
        setItem(w.SearchFindinUsers(), QStringLiteral("Find in ") + U + eU);
    setItem(w.SearchSearchforitemoninternet(), QStringLiteral("Search The Internet For ") + I + QStringLiteral(" Details"));
    setItem(w.NavigationItemDetails(), I + QStringLiteral(" Register"));
    if (!label) {
        setItem(w.NavigationUserDetails(), U + QStringLiteral(" Register"));
        setItem(w.NavigationLocation(), L + QStringLiteral(" Register"));
        setItem(w.NavigationListOverdueItems(), QStringLiteral("List Overdue ") + I + eI);
        setItem(w.NavigationSetLocation(), QStringLiteral("Set ") + L);

        QAction *bookInOut = w.NavigationBookInOut();
        QAction *bookOut = w.NavBookout();
        if (app::splitBookingMode(mode)) {
            setItem(bookInOut, app::bookInCaption());
            setItem(bookOut, app::bookOutCaption());
            // "^" carries no modifier of its own; as a menu shortcut it is
            // Control with the caret key.
            if (bookOut)
                bookOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_AsciiCircum));
        } else if (mode == 9) {
            setItem(bookInOut, QStringLiteral("Process ") + I + eI);
            setItem(bookOut, QStringLiteral("-"));
        } else {
            setItem(bookInOut, QStringLiteral("Book ") + I + eI + QStringLiteral(" In/Out to ") + U + eU);
            setItem(bookOut, QStringLiteral("-"));
        }
    }
}

void setpagingcaptions()
{
    mainwin::main &w = mainwin::instance();
    const QString n = QString::number(importstuff::grecordlimit);
    setText<ButtonBox>(w, QStringLiteral("Box4"), 26, QStringLiteral("Next ") + n);
    setText<ButtonBox>(w, QStringLiteral("Box4"), 25, QStringLiteral("Prev ") + n);
    setText<ButtonBox>(w, QStringLiteral("Box4"), 24, QStringLiteral("First ") + n);
}

void openingscreen()
{
    mainwin::main &w = mainwin::instance();
    auto dobuttons = [](int code) { app::gotoPage(code); };
    const int mode = app::bookingmode();
    switch (Dictionary::intOf(prefsdictionary.Lookup(QStringLiteral("openingscreen"), -1))) {
    case 1:
        app::menuparts()->getoverduenew(QStringLiteral("Show Overdue Items"));
        if (w.TabPanel1() && w.TabPanel1()->value() == 3 && w.Toplabel())
            w.Toplabel()->setText(mainwin::readyListTitle(1));
        break;
    case 2:
        dobuttons(app::splitBookingMode(mode) ? 61 : 0);
        break;
    case 3:
        dobuttons(app::splitBookingMode(mode) ? 60 : 0);
        break;
    case 4:
        dobuttons(3);
        break;
    case 5:
        dobuttons(5);
        break;
    case 6:
        dobuttons(12);
        break;
    case 7:
        dobuttons(8);
        break;
    default:
        if (kinds::PagePanel *panel = mainwin::instance().TabPanel1())
            panel->setValue(mainscreen);
        break;
    }
}

} // namespace init
