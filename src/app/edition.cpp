/*
 * Works out from one set of constants which edition the program runs as, then renames, moves and
 * hides main-window controls and menu entries to match. The apply functions pass state on through
 * the shared run state: applyFlags writes the flags, and the later steps read those rather than
 * the constants, apart from the thermal and mainscreen values. Order matters, because applyTitles
 * raises further flags for the label edition that the feature switches and the menu removal act on
 * afterwards. Where several steps set the window title, the last one to run wins.
 */
#include "app/edition.h"

#include "app/App.h"
#include "state/runstate.h"

#include <QWidget>

namespace edition {

namespace {
// The changeable set, which starts out equal to delivered() because both come from the default
// member values in the header.
Constants g_current;

QWidget *widget(Surface &window, const QString &name, int index = -1)
{
    // Gives nullptr both for a missing control and for one that is not a widget, so callers need
    // only one check.
    return qobject_cast<QWidget *>(window.control(name, index));
}

int leftOf(Surface &window, const QString &name, int index)
{
    QWidget *w = widget(window, name, index);
    // A missing control reads as 0, so a control aligned to it would go to the left edge of its
    // parent.
    return w ? w->x() : 0;
}

void setLeft(Surface &window, const QString &name, int index, int left)
{
    if (QWidget *w = widget(window, name, index))
        w->move(left, w->y());
}

} // namespace

void Surface::set(QObject *control, const char *property, const QVariant &value)
{
    // Virtual, so a window can map the property names its own way; this default relies on Qt's
    // property system alone.
    if (control)
        control->setProperty(property, value);
}

const Constants &delivered()
{
    static const Constants c;
    return c;
}

Constants &current() { return g_current; }
void resetToDelivered() { g_current = delivered(); }

// Returns whether the control was found, not whether it was visible before; hiding the same
// control twice is harmless, and the editions' steps do overlap.
bool hide(Surface &window, const QString &name, int index)
{
    QObject *c = window.control(name, index);
    if (!c)
        return false;
    // A QObject that is not a widget has no setVisible to call, so it gets a "Visible" property
    // instead.
    if (auto *w = qobject_cast<QWidget *>(c))
        w->setVisible(false);
    else
        c->setProperty("Visible", false);
    return true;
}

void setControlProperty(Surface &window, const QString &name, int index, const char *property, const QVariant &value)
{
    if (QObject *c = window.control(name, index))
        window.set(c, property, value);
}

// Must run before the other apply steps and before updateFeedPath, which read what it writes.
void applyFlags()
{
    const Constants &c = current();
    // E1.
    init::editionFlags.proversion = 1;
    // proversion starts at 1 on each run and only the Start branch lowers it: startEdition without
    // labelEdition gives 0 and the name "Halvex Start". With labelEdition set, startEdition is not
    // looked at and proversion stays 1.
    init::editionFlags.schools = c.schools;
    // E2.
    if (c.labelEdition) {
        init::tagora = 1;
        App::Name = c.liteEdition ? QStringLiteral("Tagora - Lite") : QStringLiteral("Tagora");
    } else {
        if (c.startEdition)
            init::editionFlags.proversion = 0;
        App::Name = init::editionFlags.proversion == 1 ? QStringLiteral("Halvex Pro") : QStringLiteral("Halvex Start");
    }
    // E3.
    init::editionFlags.possoftware = c.possoftware;
    App::tickets = c.tickets;
    init::editionFlags.noshared = c.noshared;
    init::editionFlags.nousers = c.nousers;
    init::editionFlags.nolocations = c.nolocations;
    init::editionFlags.nobooking = c.nobooking;
    init::editionFlags.nomobile = c.nomobile;
}

// The blocks run in sequence, not as alternatives. With schools and possoftware both 1, the title
// ends as the Mercatto one while App::Name keeps the For Schools name.
void applyTitles(Surface &window)
{
    if (init::editionFlags.schools == 1) {
        App::Name = QStringLiteral("Halvex Pro - For Schools");
        window.setTitle(QStringLiteral("Korvane Halvex Pro - For Schools"));
    }
    if (init::editionFlags.possoftware == 1) {
        window.setTitle(QStringLiteral("Korvane Mercatto"));
        MainMod::productname = QStringLiteral("Mercatto");
    }
    if (App::tickets == 1)
        window.setTitle(QStringLiteral("Korvane Stubwise"));
    if (init::tagora != 1)
        return;

    // The label editions' first stage.
    window.setIsTagora(true);
    // Copied here and not in applyFlags, so the thermal flag is written for the label edition
    // only.
    init::editionFlags.thermal = current().thermal;
    if (init::editionFlags.thermal == 1) {
        window.setTitle(QStringLiteral("Korvane Tagora - For Thermal Printers"));
        setControlProperty(window, QStringLiteral("Box4"), 2, "Popup", false);
    } else {
        window.setTitle(QStringLiteral("Korvane Tagora"));
    }
    MainMod::productname = QStringLiteral("Tagora");
    // Overrides the values applyFlags copied from the constants. This has to happen before
    // applyFeatureSwitches and removeSwitchedOffMenuEntries, which then take the booking controls
    // and menu entry away.
    init::editionFlags.nobooking = 1;
    init::editionFlags.nomobile = 1;
    setControlProperty(window, QStringLiteral("Box3"), 3, "Caption", QStringLiteral("Labels"));
    setControlProperty(window, QStringLiteral("mainLayoutsBtn"), -1, "Caption", QStringLiteral("Labels"));
    // Three buttons take over the places of buttons that go away: mainLayoutsBtn that of Box2 1,
    // Box2 6 that of Box2 10, and Box2 5 that of Box2 0. The first two are hidden just below, and
    // Box2 0 follows in applyFeatureSwitches through nobooking.
    setLeft(window, QStringLiteral("mainLayoutsBtn"), -1, leftOf(window, QStringLiteral("Box2"), 1));
    setLeft(window, QStringLiteral("Box2"), 6, leftOf(window, QStringLiteral("Box2"), 10));
    setLeft(window, QStringLiteral("Box2"), 5, leftOf(window, QStringLiteral("Box2"), 0));
    // These are the same controls that nousers and nolocations hide, but the two flags themselves
    // are left as they are.
    hide(window, QStringLiteral("Box2"), 1);
    hide(window, QStringLiteral("Box2"), 10);
    hide(window, QStringLiteral("Box3"), 1);
    hide(window, QStringLiteral("Box3"), 10);
    hide(window, QStringLiteral("Box3"), 38);
    hide(window, QStringLiteral("Box3"), 39);
    hide(window, QStringLiteral("ScreenText"), 31);
    hide(window, QStringLiteral("ScreenText"), 32);
    QWidget *r8 = widget(window, QStringLiteral("RoundRectangle8"));
    QWidget *r9 = widget(window, QStringLiteral("RoundRectangle9"));
    QWidget *r10 = widget(window, QStringLiteral("RoundRectangle10"));
    if (r8)
        r8->resize(r8->width(), 57);
    // Stacks the three panels with gaps of 10, top to bottom, since each position depends on the
    // one above. With r8 at y 100 and height 57, r9 goes to 167; if r9 is 80 high, r10 goes to
    // 257.
    if (r8 && r9)
        r9->move(r9->x(), r8->y() + r8->height() + 10);
    if (r9 && r10)
        r10->move(r10->x(), r9->y() + r9->height() + 10);
    setControlProperty(window, QStringLiteral("ScreenText"), 33, "Text",
                       QStringLiteral("Click here to change settings, and set field names"));
    setControlProperty(window, QStringLiteral("ScreenText"), 35, "Text",
                       QStringLiteral("Click here to import data from a csv file"));
}

// Runs after applyTitles so that its title replaces the one set there; values other than 8 are
// stored but change nothing on the window.
void applyMainScreen(Surface &window)
{
    init::mainscreen = current().mainscreen;
    if (init::mainscreen == 8) {
        window.setTitle(QStringLiteral("Korvane Halvex Pro - Coinvault"));
        MainMod::productname = QStringLiteral("Coinvault");
    }
}

// Hides controls but never shows them again, so clearing a flag later and calling this again does
// not bring them back.
void applyFeatureSwitches(Surface &window)
{
    if (init::editionFlags.nousers == 1) {
        hide(window, QStringLiteral("Box2"), 1);
        hide(window, QStringLiteral("Box3"), 1);
        hide(window, QStringLiteral("Box3"), 38);
        hide(window, QStringLiteral("ScreenText"), 31);
    }
    if (init::editionFlags.nolocations == 1) {
        hide(window, QStringLiteral("Box2"), 10);
        hide(window, QStringLiteral("Box3"), 10);
        hide(window, QStringLiteral("Box3"), 39);
        hide(window, QStringLiteral("ScreenText"), 32);
    }
    if (init::editionFlags.nobooking == 1) {
        hide(window, QStringLiteral("RoundRectangle7"));
        hide(window, QStringLiteral("Box2"), 0);
        hide(window, QStringLiteral("Box3"), 0);
        hide(window, QStringLiteral("ScreenText"), 28);
    }
}

// The Start changes apply only outside the label edition, and rest on the proversion value left by
// applyFlags.
void applySecondStage(Surface &window)
{
    if (init::tagora == 1) {
        hide(window, QStringLiteral("ListBox2"));
        setControlProperty(window, QStringLiteral("DetailPanel"), -1, "Value", 1);
        for (int i : {29, 15, 31, 32, 35})
            hide(window, QStringLiteral("Itemfield"), i);
        for (int i : {29, 30, 31, 32, 35})
            hide(window, QStringLiteral("Fieldlabel"), i);
        for (int i : {4, 3, 1, 2})
            hide(window, QStringLiteral("Box5"), i);
        for (int i : {30, 33, 22})
            hide(window, QStringLiteral("Box4"), i);
        hide(window, QStringLiteral("Box2"), 7);
        hide(window, QStringLiteral("ScreenText"), 15);
        hide(window, QStringLiteral("PopupArrow2"));
        setControlProperty(window, QStringLiteral("ListBox2"), -1, "ScrollBarHorizontal", false);
        hide(window, QStringLiteral("RoundRectangle24"));
        hide(window, QStringLiteral("RoundRectangle27"));
        setControlProperty(window, QStringLiteral("ListBox4"), -1, "ScrollBarHorizontal", false);
        hide(window, QStringLiteral("Box5"), 5);
        window.removeMenuEntry(QStringLiteral("File"), 1);
        // Goes from the highest position down, so that removing one entry does not shift those
        // still to be removed.
        for (int p : {9, 8, 5, 3})
            window.removeMenuEntry(QStringLiteral("Navigation"), p);
        window.removeMenuEntry(QStringLiteral("Search"), 0);
    } else if (init::editionFlags.proversion == 0) {
        hide(window, QStringLiteral("currentListList"));
        hide(window, QStringLiteral("BookingBox1"));
    }
}

// Also works downwards, 8, 5, then 1, so each number still means its position in the full menu. In
// the label edition, position 1 lies below those applySecondStage removed and is therefore
// unaffected by them.
void removeSwitchedOffMenuEntries(Surface &window)
{
    if (init::editionFlags.nolocations == 1)
        window.removeMenuEntry(QStringLiteral("Navigation"), 8);
    if (init::editionFlags.nousers == 1)
        window.removeMenuEntry(QStringLiteral("Navigation"), 5);
    if (init::editionFlags.nobooking == 1) {
        window.removeMenuEntry(QStringLiteral("Navigation"), 1);
        window.setMenuItemText(QStringLiteral("NavBookout"), QStringLiteral("-"));
    }
}

QString updateFeedPath()
{
    // Depends on init::tagora, so the answer is right only once applyFlags has run.
    return init::tagora == 1 ? QStringLiteral("/UD/TG/v2.xml") : QStringLiteral("/UD/HX/v7.xml");
}

} // namespace edition
