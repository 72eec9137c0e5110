// The layout page's print and export commands (see layoutcommands.h).
#include "pages/editor/layoutcommands.h"
#include "mainwindow/menubar.h"
#include "pages/editor/editorpage.h"
#include "layoutwin/newlayoutwizard.h"

#include "pages/editor/editmode.h"
#include "layout/recordsource.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "layout/korvanerecordset.h"
#include "layout/excelimport.h"
#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/layoutlinks.h"
#include "layout/odbcsource.h"
#include "layout/parselabel.h"
#include "layout/render.h"
#include "layoutwin/classicwindows.h"
#include "layoutwin/layoutprompts.h"
#include "layoutwin/recordprintsel.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/printdialogs.h"
#include "mainwindow/thermalwinside.h"
#include "startpages/reportwizard.h"
#include "prefs/prefslinks.h"
#include "personality/fieldlists.h"
#include "print/printrun.h"
#include "records/listrun.h"
#include "thermalwin/thermalwin.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/Quantity.h"
#include "uicommon/commondialogs.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QDir>
#include <QScopedValueRollback>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <utility>

namespace app {

namespace pl = parselabels;

namespace {

// The print and list runs start at the first label position, one copy each.
void firstPositionOneCopy()
{
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    for (kinds::TextField *f : {w.repeatlabel(), w.labstart(0), w.labstart(1)})
        if (f)
            f->setText(QStringLiteral("1"));
}

// The list runs write into the record list, emptied first.
void emptyRecordList()
{
    if (!mainwin::exists())
        return;
    auto &m = mainwin::instance();
    pl::SetLabelListBox(m.ListBox1());
    if (m.ListBox1())
        m.ListBox1()->DeleteAllRows();
}

bool needLayout(const label::Document &doc)
{
    if (!doc.file.labellayoutname.isEmpty())
        return true;
    ui::msgbox(QStringLiteral("You need to select a layout"));
    return false;
}

// Whether the current layout shows rows of its data source, by the tests of
// its kind; a workbook or ODBC layout counts as showing data without a count.
bool showsData(const LabelManager::KorvaneLabelLayout &layout)
{
    if (layout.dataSet && layout.dataSet->Count() >= 1 && layout.dbLabel)
        return true;
    if (layout.csvLabel && layout.dataSetCSV && layout.dataSetCSV->RecordCount() >= 1)
        return true;
    return layout.excelLabel || layout.odbcLabel || layout.filemakerLabel;
}

// The source the selection window lists (1 CSV file, 2 worksheet, 3 ODBC,
// 0 the layout's own records), as the print run will read it.
int sourceKind(const LabelManager::KorvaneLabelLayout &layout)
{
    if (layout.csvLabel)
        return 1;
    if (layout.excelLabel)
        return 2;
    if (layout.odbcLabel || layout.filemakerLabel)
        return 3;
    return 0;
}

// After a print of the layout on the page, the canvas draws it again: the
// print moved its serial numbers and the label ID on, and while the job ran
// (its dialog open over the canvas) the canvas kept its old picture.
void showAfterPrint()
{
    if (pl::CanvasRedraw *canvas = pl::canvasRedraw())
        canvas->redraw();
}

void print(pl::OpenLayout &layout)
{
    label::Document &doc = layout.doc;
    if (!needLayout(doc))
        return;
    if (pl::refusesdateanswer(layout))
        return;
    // The answers of the page's entries; the questions below put theirs in.
    const pl::RecordSource record = pl::recordpage()->shownRecord();
    label::PrintJob job = printrun::jobFromEntries(doc, record);
    job.selection.clear();
    job.serialCount = 0;
    // A walk learns that the layout numbers its labels when it meets a
    // number; the canvas walks only the places it shows, so a layout not
    // drawn yet, or one whose first place to print lies outside the canvas,
    // has met none. Its element lines tell all the same.
    if (layout.run.serialflag || pl::numbersItsLabels(doc.items())) {
        // A serial layout asks how many labels instead of which rows. The
        // window deletes itself when closed; closed without OK it leaves no
        // count, and nothing is printed. The count is this print's: taken,
        // it is not left for the next one.
        int counted = 0;
        QPointer<Quantity> ask = Quantity::newSerialWindow([&counted](int count) { counted = count; });
        ask->showModalWithin(mainwin::exists() ? &mainwin::instance() : nullptr);
        if (ask)
            ask->deleteLater();
        job.serialCount = counted;
        if (job.serialCount < 1)
            return;
    } else if (!doc.source.label_type.isEmpty() && doc.source.label_type.at(0) != 0) {
        // A layout fed from data prints the rows chosen from it; without
        // rows there is nothing to print.
        const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(doc);
        if (!model || !showsData(*model)) {
            ui::msgbox(QStringLiteral("No data found."));
            return;
        }
        doc.source.iscsv = sourceKind(*model);
        if (pl::chooseRecordsToPrint(layout, job.selection) == -1)
            return; // cancelled: nothing is printed
    }
    {
        // A page printer's job at the printer's own resolution.
        pl::RunScope run(layout.run);
        run.state().gthermal = 0;
        printrun::printerprintlabel(layout, run.state(), job, record, mainwin::printDialogs());
    }
    showAfterPrint();
    // The record picker's batch was for this print, as the thermal window's
    // print takes it too.
    if (mainwin::exists())
        mainwin::instance().globquant.clear();
}

// Whether a layout fed from data has rows to print on the thermal printer,
// by the tests of its kind; a workbook or ODBC layout counts its rows here.
bool hasThermalRows(const LabelManager::KorvaneLabelLayout &layout)
{
    if (layout.dataSet && layout.dataSet->Count() >= 1)
        return true;
    if (layout.csvLabel && layout.dataSetCSV && layout.dataSetCSV->RecordCount() >= 1)
        return true;
    if (layout.excelLabel && excelimport::excelmaxlines() >= 1)
        return true;
    return (layout.odbcLabel || layout.filemakerLabel) && odbcfilemaker::gmrecordcount() >= 1;
}

// "Print To Thermal Printer": the rows to print chosen first for a layout
// fed from data, then the thermal printer window with the label count and
// the label's size; its Print makes the run.
void printToThermalPrinter(pl::OpenLayout &layout)
{
    label::Document &doc = layout.doc;
    if (!needLayout(doc))
        return;
    // As the page's Print: a date answered with no date would print as
    // 1 January 1904 on every label.
    if (pl::refusesdateanswer(layout))
        return;
    int count = 0;
    QList<int> rows;
    if (!doc.source.label_type.isEmpty() && doc.source.label_type.at(0) != 0) {
        const LabelManager::LayoutPtr model = LabelManager::CurrentLabelLayout(doc);
        if (!model || !hasThermalRows(*model)) {
            ui::msgbox(QStringLiteral("No data found."));
            return;
        }
        doc.source.iscsv = sourceKind(*model);
        if (pl::chooseRecordsToPrint(layout, rows) == -1)
            return; // cancelled: no window, nothing printed
        count = int(rows.size());
    }
    if (count == 0)
        count = 1;
    thermalwin::ThermalWin &w = thermalwin::ThermalWin::open(mainwin::thermalSide());
    w.printsEditorsLayout(layout, rows); // the layout being edited, the rows chosen
    w.ShowWithin(mainwin::exists() ? &mainwin::instance() : nullptr);
    if (mainwin::exists() && mainwin::instance().therwinopen == 1) {
        w.setText(QStringLiteral("labelnum(1)"), QString::number(count));
        w.setText(QStringLiteral("width1"), QString::number(doc.lacross * doc.lwidth.mm.value));
        w.setText(QStringLiteral("FeedLength"), QString::number(doc.lheight.mm.value));
    }
}

// "Print to Falconet 4": the page-printer job on the label printer that is
// installed as a page printer, at its 203 dots per inch.
void printToFalconet(pl::OpenLayout &layout)
{
    label::Document &doc = layout.doc;
    pl::RunScope run(layout.run);
    run.state().gthermal = 1;
    const pl::RecordSource record = pl::recordpage()->shownRecord();
    printrun::printerprintlabel(layout, run.state(), printrun::jobFromEntries(doc, record), record,
                                mainwin::printDialogs());
    showAfterPrint();
}

void viewAsList(pl::OpenLayout &layout)
{
    label::Document &doc = layout.doc;
    if (!needLayout(doc))
        return;
    const QString layoutName = doc.file.labellayoutname;
    if (mainwin::exists())
        if (kinds::Label *count = mainwin::instance().countfiel())
            count->setText(QString());
    firstPositionOneCopy();
    importstuff::currentstartrecord = 0;
    emptyRecordList();
    QString query;
    pl::printlabel(layout, nullptr, query, -3, 0, 0);
    if (mainwin::exists())
        if (kinds::PagePanel *panel = mainwin::instance().TabPanel1())
            panel->setValue(3); // the record list page
    doc.file.labellayoutname = layoutName;
}

void exportCsv(pl::OpenLayout &layout)
{
    label::Document &doc = layout.doc;
    if (!needLayout(doc))
        return;
    // As the page's Print: a date answered with no date would be written
    // as 1 January 1904's seconds on every row. Said before the file is
    // asked for.
    if (pl::refusesdateanswer(layout))
        return;
    const QString layoutName = doc.file.labellayoutname;
    firstPositionOneCopy();
    emptyRecordList();
    QString query;
    {
        const pl::RecordSource record = pl::recordpage()->shownRecord();
        const QScopedValueRollback<const pl::RecordSource *> handed(layout.run.record, &record);
        // The export file is asked for before the job, which asks nothing;
        // a layout that cannot run is told without asking.
        label::PrintJob job = printrun::jobFromEntries(doc, record);
        job.target.kind = label::PrintTarget::Kind::CommaExport;
        job.target.path =
            printrun::runnable(doc) ? mainwin::printDialogs().exportFile(-2) : QString();
        label::JobOutcome outcome;
        printrun::runAsJob(layout, layout.run, nullptr, query, -2, 0, 0, nullptr, job, outcome);
        printrun::showFaults(outcome);
    }
    // The record list shows the layout's records again, from where it was.
    pl::printlabel(layout, nullptr, query, -3, 0, 0);
    doc.file.labellayoutname = layoutName;
}

// ---- The layout options ---------------------------------------------------------

bool is(const QString &command, const char *caption)
{
    return command.compare(QLatin1String(caption), Qt::CaseInsensitive) == 0;
}

// The Edit/Save button's caption names the command it offers next.
void setToggleCaption(const QString &caption)
{
    if (!mainwin::exists())
        return;
    if (ButtonBox *toggle = mainwin::instance().Box4(35)) {
        toggle->setText(caption);
        toggle->update();
    }
}

// The margin fields or the start position on the label sheet.
void toggleMargins(const label::Document &doc)
{
    if (!needLayout(doc) || !mainwin::exists())
        return;
    if (kinds::PagePanel *margins = mainwin::instance().marginc())
        margins->setValue(margins->value() == 1 ? 0 : 1);
}

void editLayoutSettings(label::Document &doc)
{
    if (!needLayout(doc))
        return;
    // Edit mode ends (with its save) first; the window reads the layout
    // again from its file.
    if (editorpage::pageLayout().editor->editmode) {
        runLayoutOption(QStringLiteral("Save Layout"));
        if (editorpage::pageLayout().editor->editmode)
            return; // the layout could not be written
        doc.setHeader(doc.header().mid(0, 1));
        doc.setItems(doc.items().mid(0, 1));
    }
    showLayoutSettings();
}

void createNewLayout()
{
    // Read as the command is chosen, before any question is answered.
    const bool blank = init::keyboardandscreens()->altDown();
    // The new layout takes the editor's place: edit mode ends with its save
    // question first, as the menus' New Label rows end it, so a changed
    // layout is not let go of unasked. One that could not be written keeps
    // the editor, and no new layout is begun.
    if (editorpage::pageLayout().editor->editmode) {
        runLayoutOption(QStringLiteral("Save Layout"));
        if (editorpage::pageLayout().editor->editmode)
            return;
    }
    pl::labelfolder() = QStringLiteral("Main");
    if (blank) {
        showBlankLayoutSettings();
        return;
    }
    // The wizard opens the layout it wrote in edit mode.
    editorpage::showNewLayoutWizard();
}

// The current layout becomes "Default Layout" in the templates folder,
// which start-up opens. The copy replaces the old one whole or not at all.
void setAsDefaultLayout(const label::Document &doc)
{
    if (doc.file.labellayoutname.isEmpty()) {
        ui::msgbox(QStringLiteral("You have not chosen a layout"));
        return;
    }
    // The copy is of the layout's file: edits made since it was last
    // written (a value still being typed among them) would be left out of
    // the default, unseen. They are asked about first, as leaving edit mode
    // asks; one that could not be written copies nothing.
    if (editorpage::pageLayout().editor->editmode) {
        parselabels::inspector()->CommitPending();
        if (mainwin::layoutEditsUnsaved()) {
            runLayoutOption(QStringLiteral("Save Layout"));
            if (editorpage::pageLayout().editor->editmode)
                return;
        }
    }
    const QFileInfo current(doc.file.labellayoutname);
    // A layout moved or deleted since it was opened has nothing to copy:
    // saying so, as the other layout commands do, rather than leaving the
    // user to think the old default was replaced.
    if (!current.isFile()) {
        ui::msgbox(QStringLiteral("Error: Layout Moved or Deleted"));
        return;
    }
    const QString folder = pl::templatesFolder();
    if (!folder.isEmpty()) {
        QFile in(current.absoluteFilePath());
        QSaveFile out(QDir(folder).filePath(QStringLiteral("Default Layout")));
        bool written = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
        if (written) {
            const QByteArray bytes = in.readAll();
            written = in.error() == QFileDevice::NoError && out.write(bytes) == bytes.size() && out.flush() &&
                      out.commit();
        }
        if (!written)
            ui::msgbox(QStringLiteral("The file could not be created: ") + QDir::toNativeSeparators(out.fileName()));
        else
            pl::layoutFileWritten();
    }
    if (mainwin::exists())
        if (Canvas *status = mainwin::instance().Canvas5())
            status->update();
}

} // namespace

// The classic layout setup window ("Paper Setup") within the main window.
// It asks a protected layout's password itself before it shows the layout.
void showLayoutSettings()
{
    labelsetup::editLayoutSettings(editorpage::pageLayout(), editorpage::pageOpens(), mainwin::exists() ? &mainwin::instance() : nullptr);
}
void showBlankLayoutSettings()
{
    labelsetup::createNewLayout(editorpage::pageLayout(), editorpage::pageOpens(), mainwin::exists() ? &mainwin::instance() : nullptr);
}
// The password prompt of a protected layout, waiting until it closes (a
// right password has carried its action out by then).
void showLayoutPasswordPrompt(int passMode)
{
    enterPassword *prompt = enterPassword::instance(editorpage::pageLayout(), editorpage::pageOpens());
    prompt->passMode = passMode;
    // A right password for edit mode goes on past the check that asked.
    QObject::disconnect(prompt, &enterPassword::editModeAllowed, nullptr, nullptr);
    if (passMode == 0)
        QObject::connect(prompt, &enterPassword::editModeAllowed, prompt, [] { mainwin::InEditMode(true, true); });
    prompt->showModalWithin(mainwin::exists() ? &mainwin::instance() : nullptr);
}
void showNewLayoutPassword(const label::Document &doc)
{
    if (!needLayout(doc))
        return;
    newPassword::instance(editorpage::pageLayout())->showWithin(mainwin::exists() ? &mainwin::instance() : nullptr);
}

void runLayoutOption(const QString &command)
{
    // A level that may not edit layouts (the one that hides Layout Options
    // and the Edit menu's Edit Layout) gets neither edit mode nor the
    // layout's setup window, whichever route asked: the layouts button's
    // rows, the Design tab, the new-layout wizard.
    if ((is(command, "Edit Layout") || is(command, "Edit Layout Settings")) &&
        !mainwin::menucommands()->commandAllowed(QStringLiteral("edititem")))
        return;
    // The options work on the layout the label editor edits.
    pl::OpenLayout &layout = editorpage::pageLayout();
    label::Document &doc = layout.doc;
    if (is(command, "Adjust Margins") || is(command, "Hide Margins")) {
        toggleMargins(doc);
    } else if (is(command, "Create or Edit QuickReport/Label")) {
        // The wizard takes the page: edit mode ends with its save question
        // first, as the page change would end it. A layout that could not be
        // written keeps the editor, under its own heading, and no wizard
        // opens over it.
        if (layout.editor->editmode) {
            runLayoutOption(QStringLiteral("Save Layout"));
            if (layout.editor->editmode)
                return;
        }
        startpages::openReportWizard();
    } else if (is(command, "Edit Layout Settings")) {
        editLayoutSettings(doc);
    } else if (is(command, "Create New Layout")) {
        createNewLayout();
    } else if (is(command, "Encrypt Layout")) {
        showNewLayoutPassword(doc);
    } else if (is(command, "Edit Layout")) {
        mainwin::InEditMode(true);
        if (layout.editor->editmode)
            setToggleCaption(QStringLiteral("Save Layout"));
    } else if (is(command, "Save Layout")) {
        if (mainwin::InEditMode(false))
            setToggleCaption(QStringLiteral("Edit Layout"));
    } else if (is(command, "Set As Default Layout")) {
        setAsDefaultLayout(doc);
    }
    // The whole window is drawn again after the command.
    if (mainwin::exists())
        static_cast<QWidget &>(mainwin::instance()).update();
}

bool runLayoutCommand(const QString &command)
{
    static const struct {
        const char *name;
        void (*run)(pl::OpenLayout &layout);
    } commands[] = {
        {"View As List", viewAsList},
        {"Export As CSV File", exportCsv},
        {"Print", print},
        {"Print to Falconet 4", printToFalconet},
        {"Print To Thermal Printer", printToThermalPrinter},
        {"Page SetUp", [](pl::OpenLayout &layout) { printrun::doprintersetup(layout.doc, mainwin::printDialogs()); }},
    };
    for (const auto &c : commands) {
        if (command.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            // The commands work on the layout the label editor edits.
            c.run(editorpage::pageLayout());
            return true;
        }
    }
    return false;
}

void runEditLayouts(int code, const QString &command)
{
    if (code == 30)
        runLayoutOption(command);
    else if (!runLayoutChoice(code, command))
        runLayoutCommand(command);
}

} // namespace app

namespace editorpage {

void showNewLayoutWizard()
{
    LabelCreateNew1::instance(pageLayout(), pageOpens())->showModalWithin(mainwin::exists() ? &mainwin::instance() : nullptr);
}

} // namespace editorpage
