// The layout group and layout choice of the layout commands, and the label
// editor page's "Choose Layout" button (see layoutcommands.h).
#include "pages/editor/layoutcommands.h"
#include "pages/editor/editorpage.h"
#include "db/layoutquery.h"
#include "state/yield.h"

#include "pages/editor/editmode.h"
#include "state/enginestate.h"
#include "state/wiring.h"
#include "layout/datasources.h"
#include "layout/datatext.h"
#include "layout/labelmodel.h"
#include "layout/layoutlinks.h"
#include "layout/recordsource.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "layoutwin/layoutprompts.h"
#include "layoutwin/librarywindows.h"
#include "layoutwin/newlayoutwizard.h"
#include "uicommon/commondialogs.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "uicommon/Canvas.h"
#include "uicommon/popmenu.h"
#include "uicommon/smallcontrols.h"
#include "records/openlayout.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QScopedValueRollback>
#include <QDir>
#include <QFileInfo>

namespace app {

namespace pl = parselabels;

namespace {

mainwin::main *window() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

// Null-safe steps: an edition may lack a control of the page.
template <class C>
void setText(C *control, const QString &text)
{
    if (control)
        control->setText(text);
}
void hide(QWidget *control)
{
    if (control)
        control->setVisible(false);
}

// A name from a layout list names one file of the group's folder; a text
// that would reach outside it opens nothing.
bool plainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The layouts of the current group as the rows of the drop-down menu.
void fillMenuWithGroupLayouts(mainwin::main &w)
{
    popmenu *nav = w.NavMenu();
    if (!nav)
        return;
    nav->DeleteAllRows();
    for (const QString &name : pl::layoutNames(pl::labelfolder()))
        nav->Addrow(name);
}

// The layout's data source is asked for again (step by the kind its header
// named), each chooser starting with no source open.
void chooseDataSource(label::Document &doc)
{
    switch (doc.source.iscsv) {
    case -1:
        doc.source.currentdbstr.clear();
        doc.source.gdbstr.clear();
        doc.source.csvopen = 0;
        pl::setcsvfile(doc);
        doc.source.iscsv = 1;
        doc.source.currentdbstr = doc.source.gdbstr;
        break;
    case -2:
        // Reading the layout has just asked for its workbook and sheet;
        // asking again would show the file question and the sheet chooser a
        // second time. It asks when the reading chose no workbook.
        if (doc.source.csvopen == 0) {
            doc.source.currentdbstr = doc.source.gdbstr = QStringLiteral("Excel");
            pl::setexcelfile(doc);
        }
        doc.source.iscsv = 2;
        doc.source.currentdbstr = doc.source.gdbstr;
        break;
    case -3:
    case -4: {
        // Reading the layout has just asked for its source and table (the
        // loader opens the connection the editor shows its fields from);
        // asking again here would only show the chooser a second time,
        // starting on the first source listed. It asks when the reading did
        // not.
        const QString kind = doc.source.iscsv == -3 ? QStringLiteral("Filemaker") : QStringLiteral("ODBC");
        pl::setodbcconnection(doc);
        doc.source.currentdbstr = doc.source.gdbstr = kind;
        doc.source.iscsv = 3;
        break;
    }
    default:
        break;
    }
}

// Code 34: the label page's criteria rows hidden (the values of criteria 4
// to 6 kept), the canvas at its top, and the caption group " > " name.
void showOnLabelPage(label::Document &doc, mainwin::main &w, const QString &name)
{
    chooseDataSource(doc);
    if (kinds::ScrollBar *scroll = w.ScrollBar2())
        scroll->setValue(0);
    for (int i = 0; i <= 5; ++i)
        hide(w.reportfind(i));
    hide(w.startlabel(2));
    hide(w.labstart(2));
    for (int i : {2, 3, 4})
        setText(w.labstart(i), QString());
    hide(w.startlabel(3));
    hide(w.labstart(3));
    hide(w.startlabel(4));
    hide(w.labstart(4));
    hide(w.startlabel(9));
    hide(w.labstart(8));
    hide(w.startlabel(13));
    hide(w.labstart(9));
    hide(w.startlabel(14));
    hide(w.labstart(10));
    setText(w.StaticText22(), pl::labelfolder() + QStringLiteral(" > ") + name);
}

// Code 36: the layout becomes the record list's list, filled from its
// first record.
void showAsRecordList(pl::OpenLayout &layout, mainwin::main &w, const QString &path, const QString &name)
{
    label::Document &doc = layout.doc;
    setText(w.Toplabel(), QString());
    const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(doc);
    setText(w.repTitleLbl(), model ? model->title : QString());
    setText(w.countfiel(), QString());
    setText(w.layoutname(), name);
    for (int i : {10, 11, 12})
        hide(w.startlabel(i));
    for (int i : {5, 6, 7}) {
        setText(w.labstart(i), QString());
        hide(w.labstart(i));
    }
    pl::recordpage()->placeRecordList(132, 0);
    pl::SetLabelListBox(w.ListBox1());
    importstuff::currentstartrecord = 0;
    if (w.ListBox1())
        w.ListBox1()->DeleteAllRows();
    QString query;
    pl::printlabel(layout, nullptr, query, -3, 0, 0);
    doc.file.labellayoutname = path;
}

void chooseLayout(pl::OpenLayout &layout, int code, const QString &name)
{
    label::Document &doc = layout.doc;
    if (!plainName(name))
        return;
    // Looked up as a folder of this system's would: letter case aside when
    // no file has the exact name.
    const QString folder = pl::lpath2();
    const QString path = folder.isEmpty() ? name : personality::entryPath(QDir(folder).path(), name);
    // The library lists the folder as it was read at start-up or at the last
    // import: a file deleted or renamed since, or one whose name came from
    // another machine in another encoding (its search hit shows the name
    // with the unreadable bytes replaced, and that name leads to no file),
    // would open as an empty layout under the listed name, and a save would
    // write a new file beside the one meant. Nothing changes for such a name.
    if (!QFileInfo(path).isFile()) {
        ui::msgbox(QStringLiteral("The layout \"%1\" cannot be found.").arg(name));
        return;
    }
    datastore::gsearch.clear();
    pl::EditorState &ed = *layout.editor;
    ed.editmode = false;
    ed.changes = false;
    ed.inmove = 0;
    const QString before = doc.file.labellayoutname;
    pl::SetLabelLayoutName(doc, nullptr, path);
    // A choice is made outside any run: the layout is read in its own state
    // between runs, on screen while it does.
    pl::RunState &run = layout.run;
    // Whether the layout numbers its labels is learnt anew as it is drawn:
    // the layout chosen before may have, this one need not.
    run.serialflag = false;
    QScopedValueRollback<bool> screen(run.onscreen, true);
    // The read and the data-source step after it are one open: a CSV
    // layout's file is asked for once.
    const label::CsvAskedOnce askedOnce(doc.source);
    // A file the load refused (it said why) is not chosen: the page goes on
    // showing the layout it had, under that layout's name, so nothing is
    // saved over the refused file.
    if (pl::loadtemplate(layout, run, doc.file.labellayoutname, false) == pl::LoadOutcome::Refused) {
        pl::SetLabelLayoutName(doc, nullptr, before);
        return;
    }
    ed.cfield = ed.cfield2 = ed.selection = ed.selecteditem = -1;
    mainwin::main *w = window();
    if (w) {
        if (kinds::PagePanel *properties = w->PagePanel3())
            properties->setValue(0);
        static_cast<QWidget *>(w)->setFocus();
        if (navInfoBar *bar = w->RoundRectangle13()) {
            bar->title = QStringLiteral("Print Mode - ") + name;
            bar->update();
        }
        if (code == 36)
            showAsRecordList(layout, *w, path, name);
        else
            showOnLabelPage(doc, *w, name);
    }
}

// Codes 33 and 35 alike: the open layout stays; the group's folder is where
// the next layout choice looks its name up.
void chooseGroup(const QString &group)
{
    pl::labelfolder() = group;
    const QString folder = pl::groupFolder(group);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        pl::lpath2() = QDir(folder).absolutePath() + QLatin1Char('/');
    if (mainwin::main *w = window()) {
        setText(w->StaticText22(), group + QLatin1Char('>'));
        fillMenuWithGroupLayouts(*w);
    }
}

} // namespace

bool runLayoutChoice(int code, const QString &text)
{
    // Opening the layout and its first drawing read its query: a slow one
    // holds the window for one bound in all, not one at each read.
    const databaseutils::SharedQueryBound bound;
    if (code == 33 || code == 35)
        chooseGroup(text);
    else if (code == 34 || code == 36)
        chooseLayout(editorpage::pageLayout(), code, text);
    else
        return false;
    // Pending events run before the window is drawn again whole.
    yielding::pump(100);
    if (mainwin::main *w = window())
        static_cast<QWidget *>(w)->update();
    return true;
}

void chooseLayoutButton(commondialogs::Navigation &navigation)
{
    mainwin::main *w = window();
    if (!w || !mainwin::InEditMode(false))
        return;
    setText(w->repeatlabel(), QStringLiteral("1"));
    setText(w->labstart(0), QStringLiteral("1"));
    setText(w->labstart(1), QStringLiteral("1"));
    if (kinds::ScrollBar *scroll = w->ScrollBar2())
        scroll->setValue(0);
    hide(w->startlabel(2));
    hide(w->startlabel(3));
    hide(w->labstart(3));
    hide(w->startlabel(4));
    hide(w->labstart(4));
    hide(w->startlabel(9));
    hide(w->labstart(8));
    hide(w->startlabel(13));
    hide(w->labstart(9));
    hide(w->startlabel(14));
    hide(w->labstart(10));
    for (int i = 0; i <= 5; ++i)
        hide(w->reportfind(i));
    if (kinds::PagePanel *margins = w->marginc())
        margins->setValue(1);
    w->csvCount = -1;
    navigation.dobuttons(8);
    openLabel::instance(editorpage::pageLayout(), editorpage::pageOpens())->showWithin(w);
}

} // namespace app
