#pragma once
// The edition the program runs as. One code base builds every edition: the
// asset-tracking product (Pro, Start, For Schools, the money-box edition),
// the label product with its Lite variant, the point-of-sale product and the
// ticketing product. The constants below choose the edition; the open event
// writes the edition flags from them once, gives the edition its names and
// adapts the main window and the menus. The rest of the program only reads
// the flags (state/runstate.h).
//
// The delivered build is the asset-tracking Pro edition.
#include <QString>
#include <QVariant>

class QObject;

namespace edition {

struct Constants {
    bool labelEdition = false;  // the label editions: init::tagora and the label names
    bool liteEdition = false;   // the Lite variant (read only with labelEdition)
    bool startEdition = false;  // the Start edition (read only without labelEdition)
    bool updateChecks = false;  // the open event sets up the update checker
    // The maker's update server; the feed path is the edition's (updateFeedPath).
    QString updateServer = QStringLiteral("https://updates.halvex.com");
    // Values the editions write into the flags.
    int schools = 0;      // 1: the For Schools edition
    int possoftware = 0;  // 1: the point-of-sale edition
    int tickets = 0;      // 1: the ticketing edition
    int thermal = 1;      // the label edition's thermal value (1: thermal printers)
    int mainscreen = 0;   // 8: the money-box edition
    bool noshared = true;
    int nousers = 0;
    int nolocations = 0;
    int nobooking = 0;
    int nomobile = 1;
};

// The constants of this build.
const Constants &delivered();
// The constants the open event reads: those of this build unless a test
// chose others.
Constants &current();
void resetToDelivered();

// What the edition changes on the main window and the menus. The main window
// gives access to its controls by name and index (index -1 for a control
// that is not part of a control set); nullptr means the window has no such
// control, which the edition steps skip.
class Surface {
public:
    virtual ~Surface() = default;
    virtual QObject *control(const QString &name, int index = -1) = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual QString title() const = 0;
    virtual void setIsTagora(bool on) = 0;
    // Removes the entry at a position of a menu ("File", "Navigation",
    // "Search"); false when there is none.
    virtual bool removeMenuEntry(const QString &menu, int position) = 0;
    // Sets the text of the menu item of that name ("-" makes it a separator).
    virtual void setMenuItemText(const QString &name, const QString &text) = 0;
    // Marks the whole window for redrawing without erasing it.
    virtual void invalidate() = 0;
    // Sets a design property of a control ("Caption" of a button, "Text" of
    // a label, "Popup", "Value", "ScrollBarHorizontal"); by default as a
    // Qt property of that name.
    virtual void set(QObject *control, const char *property, const QVariant &value);
};

// Steps E1 to E3 of the open event: the flags, the names and the switches.
void applyFlags();
// Step E4: the titles of the schools, point-of-sale, ticketing and label
// editions, and the label editions' first stage of window changes.
void applyTitles(Surface &window);
// Step E5: the home page, and the money-box edition's title and word.
void applyMainScreen(Surface &window);
// Step E6: the feature switches on the main window.
void applyFeatureSwitches(Surface &window);
// Step E7: the label editions' second stage, or the Start edition's
// booking-page changes.
void applySecondStage(Surface &window);
// The menu entries removed for the feature switches (open event, step 21).
void removeSwitchedOffMenuEntries(Surface &window);

// The path of the update feed of the running edition.
QString updateFeedPath();

// Helpers for the window changes; each does nothing for a missing control.
bool hide(Surface &window, const QString &name, int index = -1);
void setControlProperty(Surface &window, const QString &name, int index, const char *property, const QVariant &value);

} // namespace edition
