#include "startpages/importwizard.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QTableWidgetItem>

#include <algorithm>
#include <QPainter>
#include <QScrollBar>

#include "state/runstate.h"
#include "state/wiring.h"
#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "startpages/sharedsets.h"
#include "personality/importmapping.h"
#include "records/bulkrun.h"
#include "records/dbimport.h"
#include "uicommon/ButtonBox.h"
#include "ui/uiservice.h"

namespace startpages {

namespace {

class DialogChooser : public ImportFileChooser {
public:
    QString chooseImportFile() override
    {
        return QFileDialog::getOpenFileName(mainwin::exists() ? &mainwin::instance() : nullptr,
                                            QStringLiteral("Choose a file to import"));
    }
};

wiring::Slot<ImportFileChooser> &chooserSlot()
{
    return wiring::slotOf<ImportFileChooser, DialogChooser, "startpages::ImportFileChooser">();
}

ImportFileChooser &chooser() { return chooserSlot().get(); }

const char *const kKindProperty = "hxImportKind";
const QString kTabType = QStringLiteral("Tab Seperated");

void fill(kinds::PopupMenu *menu, const QStringList &rows)
{
    menu->DeleteAllRows();
    for (const QString &r : rows)
        menu->AddRow(r);
    menu->setListIndex(0);
}

QString chosenFile(mainwin::main &w) { return w.impofilename()->text().trimmed(); }

// Why the file cannot be read from its start (a disk or share that fails),
// or empty when it can.
QString readFailure(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    f.read(1);
    return f.error() == QFileDevice::NoError ? QString() : f.errorString();
}

// Shows record n (from 1) of the chosen file. An empty preview says why, so
// that a file that gives nothing is not taken for one with no values.
void preview(mainwin::main &w, int n)
{
    const QString file = chosenFile(w);
    w.irecnum()->setText(QString::number(n));
    importstuff::loadfirstlineimport(w.ListBox5(), file, n);
    if (w.ListBox5()->rowCount() > 0)
        return;
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        ui::msgbox(QStringLiteral("The file \"%1\" could not be read.").arg(info.fileName()));
    else if (w.PopupMenu1()->currentText() != kTabType && info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        ui::msgbox(QStringLiteral("Only files ending in \".csv\" are read as comma separated, and \"%1\" does not "
                                  "(choose \"Tab Seperated\" for a tab separated file).")
                       .arg(info.fileName()));
    else if (const QString why = readFailure(file); !why.isEmpty())
        ui::msgbox(QStringLiteral("The file \"%1\" could not be read (%2).").arg(info.fileName(), why));
    else
        ui::msgbox(QStringLiteral("No records could be read from \"%1\": the file is empty.").arg(info.fileName()));
}

bool tabFile(mainwin::main &w) { return w.PopupMenu1()->currentText() == kTabType; }

// "Tab Seperated" stays chosen from the import before: a comma-separated
// file chosen under it, with no tab in any line, was read as one value a
// line, and its import stored each whole line as a record's id. The choice
// is said when the file is chosen or the type changed, with what to do.
void warnNoTabs(mainwin::main &w)
{
    if (!tabFile(w))
        return;
    QFile f(chosenFile(w));
    if (!f.open(QIODevice::ReadOnly))
        return;
    bool comma = false;
    while (!f.atEnd()) {
        const QByteArray block = f.read(64 * 1024);
        if (block.isEmpty())
            return;
        if (block.contains('\t'))
            return;
        comma = comma || block.contains(',');
    }
    if (comma)
        ui::msgbox(QStringLiteral("No line of \"%1\" holds a tab, so each line would be imported as one value "
                                  "(choose \"CSV - Comma Seperated\" for a comma separated file).")
                       .arg(QFileInfo(chosenFile(w)).fileName()));
}

// A file that is no text (a spreadsheet program's own workbook, a picture)
// would preview as a row of noise and, converted as tab separated, leave
// that noise in the copy the import reads; the import then refuses it
// anyway. It is said at once, with what to do instead, and nothing of it is
// shown or converted. A workbook is known by its first bytes: a ZIP archive
// (.xlsx, .ods) or the older compound file (.xls).
bool refusedAsNoText(mainwin::main &w)
{
    const QString file = chosenFile(w);
    if (!datastore::bulk::binaryFile(file))
        return false;
    QFile f(file);
    const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
    const bool workbook = head == QByteArray("PK\x03\x04") || head == QByteArray("\xD0\xCF\x11\xE0");
    const QString name = QFileInfo(file).fileName();
    w.ListBox5()->setRowCount(0);
    if (workbook)
        ui::msgbox(QStringLiteral("\"%1\" is a spreadsheet workbook, not a text file. Save it from your spreadsheet "
                                  "program as CSV (comma separated) and choose that file.")
                       .arg(name));
    else
        ui::msgbox(QStringLiteral("\"%1\" is not a text file. Choose a comma or tab separated text file.").arg(name));
    return true;
}

void chooseFile(mainwin::main &w)
{
    const QString path = chooser().chooseImportFile();
    if (path.isEmpty())
        return;
    w.impofilename()->setText(QFileInfo(path).absoluteFilePath());
    if (refusedAsNoText(w))
        return;
    // A tab-separated file is converted at once, so the preview and the
    // import never read a copy left over from an earlier file.
    if (tabFile(w) && !importstuff::tabconvert(chosenFile(w)))
        return;
    preview(w, 1);
    w.BevelButton1(14)->setEnabled(true);
    warnNoTabs(w);
}

// Puts the shown record's rows in the order given by column numbers ("B" a
// blank line); a column the record does not reach shows empty in its place.
// A column the order does not name (a longer record) follows the named
// ones, before the blank lines left over.
void arrange(kinds::Listbox *list, const QStringList &order)
{
    QMap<QString, QString> values;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->Cell(r, 1) != QLatin1String("B"))
            values.insert(list->Cell(r, 1), list->Cell(r, 0));
    QList<QPair<QString, QString>> rows;
    qsizetype blanksAtEnd = 0;
    for (const QString &number : order) {
        if (number == QLatin1String("B")) {
            rows.append({QStringLiteral("-Blank Line-"), number});
            ++blanksAtEnd;
        } else {
            // A column this record does not reach shows empty, in its place.
            rows.append({values.contains(number) ? values.take(number) : QStringLiteral(" "), number});
            blanksAtEnd = 0;
        }
    }
    QList<QPair<QString, QString>> rest;
    for (auto it = values.begin(); it != values.end(); ++it)
        rest.append({it.value(), it.key()});
    std::sort(rest.begin(), rest.end(), [](const auto &a, const auto &b) { return a.second.toInt() < b.second.toInt(); });
    // One after another, where the named ones end.
    const qsizetype at = rows.size() - blanksAtEnd;
    for (qsizetype i = 0; i < rest.size(); ++i)
        rows.insert(at + i, rest.at(i));
    list->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(rows.at(r).first));
        list->setItem(r, 1, new QTableWidgetItem(rows.at(r).second));
    }
}

// Another record of the same file: the columns stay lined up as the user
// dragged the blank lines between them, since that alignment is what the
// import reads, whichever record is shown.
void step(mainwin::main &w, int by)
{
    if (chosenFile(w).isEmpty() || refusedAsNoText(w))
        return;
    const int n = qMax(1, w.irecnum()->text().toInt() + by);
    QStringList order;
    for (int r = 0; r < w.ListBox5()->rowCount(); ++r)
        order << w.ListBox5()->Cell(r, 1);
    preview(w, n);
    if (!order.isEmpty() && w.ListBox5()->rowCount() > 0)
        arrange(w.ListBox5(), order);
}

void typeChanged(mainwin::main &w)
{
    // Back to comma separated: the chosen file is shown as the import will
    // read it now. The preview kept the tab reading (one value a line), and
    // the column map taken from it left every column but the first out.
    if (!tabFile(w)) {
        // A file that is no text was refused when it was chosen (and the
        // type set back here by that refusal): it is not said twice.
        if (!chosenFile(w).isEmpty() && !datastore::bulk::binaryFile(chosenFile(w)))
            preview(w, qMax(1, w.irecnum()->text().toInt()));
        return;
    }
    if (chosenFile(w).isEmpty()) {
        ui::msgbox(QStringLiteral("Select a file first"));
        w.PopupMenu1()->setListIndex(0);
        return;
    }
    if (refusedAsNoText(w)) {
        w.PopupMenu1()->setListIndex(0);
        return;
    }
    if (importstuff::tabconvert(chosenFile(w))) {
        preview(w, qMax(1, w.irecnum()->text().toInt()));
        warnNoTabs(w);
    }
}

// Both lists scroll together: the bar's value is the row at their tops.
void scrollLists(mainwin::main &w)
{
    const int row = w.ScrollBar1()->value();
    for (kinds::Listbox *list : {w.ListBox8(), w.ListBox5()}) {
        if (row < list->rowCount())
            list->scrollTo(list->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        else
            list->scrollToBottom();
    }
}

// The column map, row by row: column 1 of each row of the list.
QStringList numbersOf(kinds::Listbox *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->Cell(r, 1);
    return out;
}

// Import: the wizard's controls as the import run reads them, the run, and
// the page the program goes on to.
void runImport(mainwin::main &w)
{
    const QString kind = importKind();
    datastore::ImportRun run;
    run.chosenFile = chosenFile(w);
    if (run.chosenFile.isEmpty()) {
        ui::msgbox(QStringLiteral("Import cancelled no file chosen"));
        w.TabPanel1()->setValue(init::mainscreen);
        return;
    }
    run.readFile = run.chosenFile;
    if (tabFile(w)) {
        // Converted again, so a file changed since it was chosen is read as it is now.
        run.readFile = importstuff::tempCsvPath();
        if (QFileInfo(run.chosenFile).isFile() && !importstuff::tabconvert(run.chosenFile))
            return;
    }
    const QString padding = w.PopupMenu3()->currentText();
    if (padding.startsWith(QLatin1String("To ")))
        run.padding = qBound(0, padding.mid(3).section(QLatin1Char(' '), 0, 0).toInt(), 10);
    run.skipFirstLine = w.CheckBox5()->isChecked();
    const bool items = kind == QLatin1String("items");
    run.lookup = items && w.CheckBox8()->isChecked();
    run.reverseField = items ? qMax(0, w.PopupMenu10()->listIndex()) : 0;
    run.swapDates = items && !w.PopupMenu2()->currentText().isEmpty() &&
                    w.PopupMenu2()->currentText().compare(QLatin1String("Don't convert date format"),
                                                          Qt::CaseInsensitive) != 0;
    run.fieldNumbers = numbersOf(w.ListBox8());
    run.fileColumns = numbersOf(w.ListBox5());

    const datastore::ImportResult done = datastore::dbimport2(kind, run);
    if (done.committed) {
        if (items)
            w.currentitem += done.written;
        else if (kind == QLatin1String("users"))
            w.currentperson += done.read;
    }
    if (w.preflayer > 7) {
        w.preflayer = 5;
        w.TabPanel1()->setValue(11);
    } else {
        w.TabPanel1()->setValue(init::mainscreen);
    }
    w.setFocus();
}

// A separator over the step buttons: a black line over a white one, both
// 70 % transparent.
void paintSeparator(mainwin::ControlEvent &e)
{
    auto *c = qobject_cast<QWidget *>(e.control);
    if (!e.g || !c)
        return;
    e.g->save();
    e.g->setOpacity(0.3);
    e.g->setPen(QColor(0, 0, 0));
    e.g->drawLine(0, 0, c->width(), 0);
    e.g->setPen(QColor(255, 255, 255));
    e.g->drawLine(0, 1, c->width(), 1);
    e.g->restore();
}

} // namespace

void setImportFileChooser(ImportFileChooser *c) { chooserSlot().install(c); }

QString importKind()
{
    return mainwin::exists() ? mainwin::instance().property(kKindProperty).toString() : QString();
}

void openImportWizard(const QString &table)
{
    mainwin::main &w = mainwin::instance();
    const bool items = table == QLatin1String("items");
    const QString word = items ? init::data1title : table == QLatin1String("users") ? init::data2title
                                                                                   : init::data3title;
    // The page change stores the record of a details page left: one the
    // database refused keeps its page, edits and title, and the wizard
    // neither titles the window nor takes the kind it would import.
    w.TabPanel1()->setValue(6);
    if (w.TabPanel1()->value() != 6)
        return;
    w.setProperty(kKindProperty, table);
    w.PagePanel2()->setValue(0);
    w.Toplabel()->setText(wordforms::titleCase(word) + QStringLiteral(" Data Import Instructions"));
    // The two lists scroll together by whole rows: rows that fill each list
    // exactly keep the bottom row whole wherever the bar stands, and the
    // last field whole when scrolled to.
    for (kinds::Listbox *list : {w.ListBox8(), w.ListBox5()})
        list->fitWholeRows();
    importstuff::fillimportlist(w.ListBox8(), table);
    w.ScreenText(16)->setVisible(items);
    w.PopupMenu10()->setVisible(items);
}

void installImportWizard(mainwin::main &w)
{
    w.setHandler(QStringLiteral("PopupMenu1_Open"), [&w](mainwin::ControlEvent &) {
        fill(w.PopupMenu1(), {QStringLiteral("CSV - Comma Seperated"), kTabType});
    });
    w.setHandler(QStringLiteral("PopupMenu1_Change"), [&w](mainwin::ControlEvent &) { typeChanged(w); });
    w.setHandler(QStringLiteral("PopupMenu2_Open"), [&w](mainwin::ControlEvent &) {
        fill(w.PopupMenu2(), {QStringLiteral("Don't convert date format"), QStringLiteral("UK dd/mm/yy -> US mm/dd/yy dates"),
                              QStringLiteral("US mm/dd/yy -> UK dd/mm/yy dates")});
    });
    w.setHandler(QStringLiteral("PopupMenu3_Open"), [&w](mainwin::ControlEvent &) {
        QStringList rows = {QStringLiteral("Import As Is")};
        for (int n = 2; n <= 10; ++n)
            rows << QStringLiteral("To %1 Digits").arg(n);
        fill(w.PopupMenu3(), rows);
    });
    w.setHandler(QStringLiteral("ScrollBar1_ValueChanged"), [&w](mainwin::ControlEvent &) { scrollLists(w); });
    for (const char *name : {"Seperator_Paint", "Seperator1_Paint", "Seperator2_Paint"})
        w.setHandler(QString::fromLatin1(name), paintSeparator);

    // The wizard's buttons are members of sets other pages share; its step
    // buttons are BevelButton1's members 11 to 18.
    using enum StepAction;
    static constexpr StepAction kSteps[] = {Cancel, Cancel, Cancel, Next, Next, Back, Finish, Back};
    handleStepButtons(
        w, 11, kSteps, [&w] { return w.PagePanel2(); }, [&w] { w.MenuButton()->push(); },
        [&w] {
            // Opened without a kind (by a page switch alone) nothing is imported.
            if (!importKind().isEmpty())
                runImport(w);
        });
    const auto mine = [](const mainwin::ControlEvent &e) {
        const int code = mIndexOf(e);
        return code >= 19 && code <= 21;
    };
    handleOwnMembers(w, QStringLiteral("Box4_MouseDown"), mine, [](mainwin::ControlEvent &e) { e.result = true; });
    handleOwnMembers(w, QStringLiteral("Box4_MouseUp"), mine, [&w](mainwin::ControlEvent &e) {
        const int code = mIndexOf(e);
        if (code == 19)
            chooseFile(w);
        else
            step(w, code == 20 ? -1 : 1);
    });
}

} // namespace startpages
