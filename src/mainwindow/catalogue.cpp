#include "mainwindow/catalogue.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace mainwin::catalogue {

namespace {

// One line per name and group: class, name, member indexes of a set in that
// group, and "hidden" (every listed member, or the single control) or
// "hidden:<indexes>" for some members.
const char *const kCatalogue = R"(
@window
ButtonBox Box2 0,1,2,4,5,6,10,8
ButtonBox mainLayoutsBtn
ButtonBox Canvas2
Canvas Canvas16
Label findtext
Label Toplabel
Label itemcover 3
PagePanel TabPanel1
Rectangle BgRect hidden
TextField Search

@nonvisual
HTTPSocket TCPSocket1
Serial Serial1
ServerSocket mserversocket
ServerSocket mServerSocket2
SMTPSocket TCPSocket2
TCPSocket serversock 0
Timer Timer1
Timer Timer3
Timer Timer4
Timer checkDailyTimer

@value0
ButtonBox Box3 0-3,5,6,10,21,22,37-40
Label ScreenText 28-35
navInfoBar navInfoBar2 hidden
RectBox RoundRectangle7
RectBox RoundRectangle8
RectBox RoundRectangle9
RectBox RoundRectangle10
RectBox RoundRectangle11

@value1
ButtonBox Canvas3
ButtonBox Canvas14
ButtonBox Canvas15
ButtonBox BookingBox
ButtonBox BookingBox1
ButtonBox BookingBox2
Canvas Canvas18
Canvas Canvas17
Canvas Canvas13
Canvas due hidden
Canvas bookquancan hidden
Canvas Canvas10 0,1
Label copycat 3,4,12
Label ScreenText 0-3,95
Label comment1
Label ItemStatus
Label StaticText18
Label comment
Label recordBrowseLbl hidden
Label transactionid
Listbox ListBox9
navInfoBar navInfoBar1
PopupArrow recordBrowseNext hidden
PopupArrow recordBrowsePrev hidden
RectBox currentListList
TextField itemid
TextField dueback
TextField BookQuantity
TextField userid

@value2
ButtonBox scaleg 0,1
ButtonBox Box4 0,34,36
CalBlock CalBlock1 1 hidden
Canvas hRuler hidden
Canvas vRuler hidden
GridDisplayListbox editPrevTabs
labelcanvas canvas6
navInfoBar RoundRectangle13
Rectangle Rectangle16
Rectangle seperatorRect
RectBox RoundRectangle14
RectBox RoundRectangle15
ScrollBar ScrollBar2
ScrollBar ScrollBar3
SidebarContainer LabelEditorSidebar

@value3
ButtonBox listDelete
ButtonBox listExportBtn
ButtonBox listPrintBtn hidden
ButtonBox listNewBtn
ButtonBox Box4 5,6,24-26,7 hidden
Canvas listlabels hidden
Label startlabel 10-12 hidden
Label ScreenText 4
Label countfiel
Label layoutname
Label repTitleLbl
LB_DataOnDemand ListBox1
navInfoBar RoundRectangle17
Rectangle ScrollBack
ScrollBar ScrollBar4
TextField labstart 5-7 hidden

@value4
ButtonBox Box2 7
ButtonBox ItemImgRemBtn
ButtonBox ItemImgCamBtn hidden
ButtonBox ItemImageFileBtn
ButtonBox Box5 0-3
ButtonBox Box4 14-17,30
ButtonBox itemDetPrev
ButtonBox itemDetNext
Canvas Canvas8
Canvas itemlabels hidden
Label Fieldlabel 0-8,29-35,119-125
Label depvalues
Label ScreenText 5-8,15,26
Label copycat 5-10
Label historytag
LimitedField Itemfield 0-6,8,15,16,19-25,29,31-36 hidden:8
Listbox ListBox2
navInfoBar RoundRectangle20
PagePanel DetailPanel
PopupArrow PopupArrow1 0-15 hidden
PopupArrow PopupArrow2
Rectangle imagesplitter1
RectBox RoundRectangle21
RectBox RoundRectangle22
TextField datesearchstart
TextField datesearchend

@value5
ButtonBox Box2 9,13 hidden:9
ButtonBox Box5 5
ButtonBox Box4 11-13,31
ButtonBox userDetPrev
ButtonBox userDetNext
Canvas Canvas11
Canvas userlabels hidden
Label Fieldlabel 9-26,28,36,37
Label ScreenText 9,24,44
Label copycat9
Listbox ListBox4
navInfoBar RoundRectangle29
PopupArrow usrPopupData 0-16
Rectangle imagesplitter11
RectBox RoundRectangle28
RectBox RoundRectangle27
TextField Userfield 0-5,8,9,11-20,24-26

@value6
ButtonBox BevelButton1 11-18
ButtonBox Box4 19-21
Canvas OldRoundRectangle31
Canvas Seperator
Canvas Seperator1
Canvas Seperator2
CheckBox CheckBox5
CheckBox CheckBox8
CheckBox CheckBox9 hidden
Label ScreenText 10-13,16,41-43,47,89,92-94
Label impofilename
Label irecnum
Listbox ListBox8
Listbox ListBox5
navInfoBar Rectangle24
navInfoBar Rectangle25
navInfoBar Rectangle26
navInfoBar RoundRectangle31
PagePanel PagePanel2
PopupMenu PopupMenu1
PopupMenu PopupMenu2
PopupMenu PopupMenu3
PopupMenu PopupMenu10
ScrollBar ScrollBar1

@value7
ButtonBox Box2 14,15 hidden:15
ButtonBox Box4 8-10,32
ButtonBox locDetNext hidden
ButtonBox locDetPrev hidden
Canvas Canvas12
Canvas locationlabels hidden
Label Fieldlabel 75-92
Label ScreenText 14,25,45
Listbox ListBox3
navInfoBar RoundRectangle26
PopupArrow locPopupData 0-16
Rectangle imagesplitter111
RectBox RoundRectangle25
RectBox RoundRectangle24
TextField Userfield 75-92

@value8
ButtonBox Box3 7-9,11,13-15
Label ScreenText 17-23
RoundRectangle RoundRectangle1
RoundRectangle RoundRectangle6
RoundRectangle RoundRectangle3
RoundRectangle RoundRectangle4
RoundRectangle RoundRectangle5
TextField EditField1
TextField EditField2
TextField EditField6
TextField EditField5
TextField EditField7

@value12
ButtonBox BevelButton1 0-10
ButtonBox Box4 28,27
Label ScreenText 48-66,78,80,84-87
Listbox ListBox6
Listbox ListBox7
PagePanel PagePanel1
PopupMenu PopupMenu4
PopupMenu PopupMenu9
PopupMenu PopupMenu5
PopupMenu PopupMenu6
PopupMenu PopupMenu7
PopupMenu PopupMenu8
Rectangle Rectangle12
Rectangle Rectangle13
Rectangle Rectangle14
Rectangle Rectangle15
RectBox RoundRectangle19
TextField reportedit 0-10

@parked
ButtonBox MenuButton hidden
ButtonBox PushButton1 hidden
ButtonBox PushButton2 hidden
ButtonBox Box2 100 hidden
ButtonBox Box4 1,3,4 hidden:1
Canvas hover hidden
Canvas Canvas5
Canvas selecteditem
Label curite hidden
Label copycat 1
Label Fieldlabel1 24
Label Fieldlabel 27 hidden
Label cscroll
LimitedField Itemfield 7,9-14,17,18,26-28,30 hidden
popmenu popupdata
popmenu NavMenu
popmenu Contextualfind
RectBox RoundRectangle18
TextField Userfield 22 hidden
TextField superuser hidden
TextField hoverfield hidden
Canvas handle hidden
popmenu ContextualMenu2
ButtonBox BevelButton211
ButtonBox BevelButton21
Canvas Textpop
Label Label23
Label Label2
popmenu ContextualMenu21
popmenu ContextualMenu1
PopupMenu tablPop hidden
TextField TextField5
ButtonBox toDBBtn hidden
ButtonBox Box4 37
ButtonBox BevelButton4
ButtonBox BevelButton3
ButtonBox BevelButton2
Canvas noSelCanv
Canvas popuphere 0-4,6,8,10-14
Canvas fieldattributes
Canvas picoptions hidden
Canvas aligncanv
CustomheiFld heiFld
CustomheiFld heiFld1
GridDisplayListbox formatTabs
Label startlabel 0,1,7,8 hidden:0,1
Label Label11 0-2
Label Label1 1,2,11-14
Label Label5 2,3
Label Label6 3,4
Label rollovers 0-3,6,10-13
Label fieldLbl
Label leftLbl
Label topLbl
Label widLbl
Label heightLbl
Label Label18 7
Label Label17 6,7
Label Label13 5,6
Label Label21 12
Label cornerRadLbl
Listbox customFldLst hidden
PagePanel PagePanel3
PagePanel marginc
PagePanel formatPanel
PagePanel dataEntryPanel
PagePanel PagePanel4
Rectangle Rectangle1
SegmentedControl SegmentedControl2
SegmentedControl SegmentedControl1
Separator Separator1 hidden
TextArea lblFldDat1
TextArea lblFldDat
TextArea lblFldDat2 hidden
TextField Margins 0,1
TextField labstart 0,1 hidden
TextField TextField7
TextField leftFld
TextField topFld
TextField widFld
TextField TextField6
TextField TextField2
TextField cornerRadFld
ButtonBox imgBtn
ButtonBox rectBtn
ButtonBox textBtn
ButtonBox barcBtn
ButtonBox circBtn
ButtonBox lineBtn
ButtonBox alignBtn
ButtonBox alignVBtn
ButtonBox dupeBtn
ButtonBox delBtn
ButtonBox frontBtn
ButtonBox backBtn
ButtonBox showRulers
ButtonBox showOverRuler
ButtonBox rotBtn
Canvas toolbarCanv hidden
Label Label24
ButtonBox Box4 2,29,35 hidden:35
CalBlock CalBlock1 0 hidden
Canvas popuphere 5,9 hidden:9
CheckBox CheckBox1 hidden
CheckBox CheckBox12 hidden
CheckBox CheckBox13 hidden
findbox reportfind 0-5 hidden
findbox selRecord hidden
Label rollovers 4,5,8,9 hidden:9
Label startlabel 2-5,9,13-15 hidden
Label equLbl hidden
Label findLbl hidden
Label copycat 0,2
Label StaticText22
Listbox fieldLst
TextArea rtfDrawFld hidden
TextField pointsize
TextField labstart 2-4,8-11 hidden
TextField repeatlabel hidden
TextField Userfield 6,7,10,21,23 hidden
)";

// The 34 control sets in the order in which the layout creates their first
// members: name, base kind, members, template member, events.
struct SetRow {
    const char *name, *kind, *members;
    int templ;
    const char *events;
};
const SetRow kSets[] = {
    {"Box2", "ButtonBox", "0-2,4-10,13-15,100", 6, "MouseDown MouseUp"},
    {"Userfield", "TextField", "0-26,75-92", 22, "MouseUp MouseDown GotFocus LostFocus TextChange KeyDown"},
    {"Itemfield", "LimitedField", "0-36", 9,
     "LostFocus TextChange GotFocus KeyDown ContextualMenuAction ConstructContextualMenu"},
    {"copycat", "Label", "0-10,12", 1, ""},
    {"Fieldlabel1", "Label", "24", 24, ""},
    {"Fieldlabel", "Label", "0-37,75-92,119-125", 27, "MouseDown MouseUp MouseExit MouseEnter"},
    {"serversock", "TCPSocket", "0", 0, "DataAvailable Connected"},
    {"Box4", "ButtonBox", "0-17,19-21,24-32,34-37", 4, "MouseDown MouseUp"},
    {"itemcover", "Label", "3", 3, "MouseDown"},
    {"startlabel", "Label", "0-5,7-15", 10, "MouseUp MouseDown"},
    {"labstart", "TextField", "0-11", 7, "TextChange KeyDown MouseDown"},
    {"ScreenText", "Label", "0-26,28-35,41-45,47-66,78,80,84-87,89,92-95", 33, ""},
    {"Box3", "ButtonBox", "0-3,5-11,13-15,21,22,37-40", 5, "MouseDown MouseUp"},
    {"reportedit", "TextField", "0-10", 10, ""},
    {"BevelButton1", "ButtonBox", "0-18", 0, "Action"},
    {"CalBlock1", "CalBlock", "0,1", 1, "DateMade"},
    {"scaleg", "ButtonBox", "0,1", 0, "Paint Action"},
    {"PopupArrow1", "PopupArrow", "0-15", 15, "MouseDown"},
    {"Box5", "ButtonBox", "0-3,5", 2, "MouseDown MouseUp"},
    {"usrPopupData", "PopupArrow", "0-16", 0, "MouseDown"},
    {"locPopupData", "PopupArrow", "0-16", 0, "MouseDown"},
    {"Canvas10", "Canvas", "0,1", 1, "MouseDown Paint"},
    {"rollovers", "Label", "0-6,8-13", 4, "MouseDown"},
    {"reportfind", "findbox", "0-5", 5, "Paint MouseDown MouseUp"},
    {"popuphere", "Canvas", "0-6,8-14", 9, "Paint MouseDown"},
    {"Margins", "TextField", "0,1", 0, "TextChange"},
    {"Label11", "Label", "0-2", 1, ""},
    {"Label1", "Label", "1,2,11-14", 14, ""},
    {"Label5", "Label", "2,3", 3, ""},
    {"Label6", "Label", "3,4", 4, ""},
    {"Label18", "Label", "7", 7, ""},
    {"Label17", "Label", "6,7", 6, ""},
    {"Label13", "Label", "5,6", 5, ""},
    {"Label21", "Label", "12", 12, ""},
};

struct Data {
    QList<Entry> entries;
    QList<Name> names;
    QHash<QString, int> byName;
    QStringList groups;
    QList<SetClass> sets;
    QHash<QString, int> setByName;
    int controls = 0;
};

const Data &data()
{
    static const Data d = [] {
        Data d;
        QString group;
        const QStringList lines = QString::fromLatin1(kCatalogue).split(QLatin1Char('\n'));
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1Char('@'))) {
                group = line.mid(1);
                d.groups << group;
                continue;
            }
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() < 2)
                throw std::logic_error("bad catalogue line");
            Entry e;
            e.group = group;
            e.cls = f.at(0);
            e.name = f.at(1);
            for (int i = 2; i < f.size(); ++i) {
                const QString &w = f.at(i);
                if (w == QLatin1String("hidden")) {
                    if (e.isSet)
                        for (int x : e.indexes)
                            e.hidden.insert(x);
                    else
                        e.hidden.insert(-1);
                } else if (w.startsWith(QLatin1String("hidden:"))) {
                    for (int x : parseIndexes(w.mid(7)))
                        e.hidden.insert(x);
                } else {
                    e.isSet = true;
                    e.indexes = parseIndexes(w);
                }
            }
            d.entries << e;
            d.controls += e.isSet ? int(e.indexes.size()) : 1;
            auto it = d.byName.find(e.name);
            if (it == d.byName.end()) {
                Name n;
                n.name = e.name;
                n.cls = e.cls;
                n.isSet = e.isSet;
                d.byName.insert(e.name, int(d.names.size()));
                d.names << n;
                it = d.byName.find(e.name);
            }
            Name &n = d.names[*it];
            n.members << e.indexes;
            if (!n.groups.contains(group))
                n.groups << group;
        }
        for (Name &n : d.names)
            std::sort(n.members.begin(), n.members.end());
        for (const SetRow &r : kSets) {
            SetClass s;
            s.name = QString::fromLatin1(r.name);
            s.baseKind = QString::fromLatin1(r.kind);
            s.members = parseIndexes(QString::fromLatin1(r.members));
            s.templateIndex = r.templ;
            s.events = QString::fromLatin1(r.events).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            d.setByName.insert(s.name, int(d.sets.size()));
            d.sets << s;
        }
        return d;
    }();
    return d;
}

} // namespace

QList<int> parseIndexes(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int dash = int(part.indexOf(QLatin1Char('-'), 1));
        if (dash > 0) {
            const int a = part.left(dash).toInt(), b = part.mid(dash + 1).toInt();
            for (int i = a; i <= b; ++i)
                out << i;
        } else {
            out << part.toInt();
        }
    }
    return out;
}

const QList<Entry> &entries() { return data().entries; }
const QList<Name> &names() { return data().names; }

const Name *find(const QString &name)
{
    const auto &d = data();
    const auto it = d.byName.constFind(name);
    return it == d.byName.cend() ? nullptr : &d.names.at(*it);
}

int controlCount() { return data().controls; }
QStringList groups() { return data().groups; }

int pageOfGroup(const QString &group)
{
    if (!group.startsWith(QLatin1String("value")))
        return -1;
    return group.mid(5).toInt();
}

const QList<SetClass> &setClasses() { return data().sets; }

const SetClass *findSet(const QString &name)
{
    const auto &d = data();
    const auto it = d.setByName.constFind(name);
    return it == d.setByName.cend() ? nullptr : &d.sets.at(*it);
}

} // namespace mainwin::catalogue
