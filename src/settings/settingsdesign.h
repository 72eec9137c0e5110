#pragma once
// What tells the two settings windows apart. One class (`settings`) runs
// both: the asset editions' window and the label editions' window
// (`settingsVendrix`) carry the same control names, indexes and handlers, and
// differ only in the data here: their layout tables, which `Box2` member does
// what, which pages hide "< Back" and "Next >", what a first run hides, and
// how the open event arranges the serial-number rows.
#include <QList>
#include <QPair>
#include <QStringList>

#include "uitable/layoutrecord.h"

namespace settingsui {

class settings;

// What a `Box2` member's release does.
enum class Act {
    None,
    Cancel,
    OK,
    Next,
    Back,
    SetupDatabase,
    DatabaseStep,      // the database page of the first set-up
    UseDefaults,
    RemoveLogo,
    DeletePersonality,
    CreatePersonality,
    EditPersonality,
    ExportForUpgrade,
    ImportUpgrade,
    HandheldFolder,    // the handheld's data folder into mainprefs(9)
    BackupFolder,      // the backup folder into mainprefs(1)
    HeaderPicture,
    DatabaseFolder,    // the database folder into mainprefs(22)
    ImportInstructions,// arg: the instruction page (88, 98, 108)
    Logon,
    Section,           // arg: the section the settings opener shows
    BookingPage,       // arg: the value of bookingsettings
    CheckConnection,   // the product lookup service answers
    ResizePictures,    // the item pictures resized into a copy, from mainprefs(28)
};

struct Box2Action {
    int index;
    Act act;
    int arg = 0;
};

// What a page of prefpanel (by value) does to "< Back" and "Next >" when
// it is shown.
struct PageRule {
    int page;
    bool hideBack = false;
    bool hideNextInFirstRun = false;
    bool hideNextOutsideFirstRun = false;
    bool hideNext = false;
    bool showOkInFirstRun = false;
};

using ControlRef = QPair<const char *, int>; // name, index (-1 single)

struct WindowDesign {
    const char *name;
    int width, height;
    bool resizable;
    bool label;
    tablewin::LayoutTable (*table)();
    QList<Box2Action> actions;
    QList<PageRule> pageRules;
    // Hidden while a first run is on; shown again otherwise.
    QList<ControlRef> firstRunHidden;
    QList<ControlRef> shownOutsideFirstRun;
    // The prefpop members whose rows the window fills when it opens.
    QList<int> filledPopups;
    // The logo well keeps its frame around a picture.
    bool framedLogo;
    // The open event's own arrangement (the label window moves its label
    // row into the user row's place); may be null.
    void (*arrange)(settings &);
};

// The `Box2` members both windows give the same action.
QList<Box2Action> sharedBox2Actions();

const WindowDesign &assetDesign();
const WindowDesign &labelDesign();

// The design shared by the two windows' tables.
namespace style {
extern const tablewin::PropList button;
extern const tablewin::PropList title;
extern const tablewin::PropList text;
extern const tablewin::PropList arial12;
extern const QStringList buttonEvents;
} // namespace style

} // namespace settingsui
