#pragma once
// The main window's control catalogue and its control sets.
//
// The catalogue lists every control of the window by group (the pages of
// TabPanel1, the window level inside the design area, the non-visual
// controls and the parked controls), each name with its declared class and,
// for a control set, the member indexes in that group, and which of them are
// created hidden. A set appears in every group that holds some of its members.
//
// The control sets: name, base kind, members, template member (the first
// member the layout creates) and the events wired on every member, in wiring
// order.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace mainwin::catalogue {

struct Entry {
    QString group;       // "window", "nonvisual", "value0" ... "value12", "parked"
    QString cls;         // declared class ("ButtonBox", "Label", ...)
    QString name;
    bool isSet = false;
    QList<int> indexes;  // set members in this group
    QSet<int> hidden;    // members (or, for a single control, {-1}) created hidden
};

struct Name {
    QString name;
    QString cls;
    bool isSet = false;
    QList<int> members;  // sorted, all groups
    QStringList groups;  // groups holding it, in catalogue order
};

// Every catalogue line, in catalogue order.
const QList<Entry> &entries();
// Every name once, in catalogue order of first appearance.
const QList<Name> &names();
const Name *find(const QString &name);
// Number of controls: single controls plus set members.
int controlCount();
// The groups in catalogue order.
QStringList groups();
// The page value of a group ("value4" -> 4), -1 for the others.
int pageOfGroup(const QString &group);
// Parses an index list such as "0-2,4,10-12".
QList<int> parseIndexes(const QString &text);

struct SetClass {
    QString name;         // the set's name; its class is main.<name>
    QString baseKind;     // "ButtonBox", "Label", "TextField", ...
    QList<int> members;
    int templateIndex = 0;
    QStringList events;   // in wiring order
};
const QList<SetClass> &setClasses();
const SetClass *findSet(const QString &name);

} // namespace mainwin::catalogue
