/*
 * Lets the user choose which records to print and hands their tags back to the caller. Event_Open
 * fills the table through the model, and the search and heading handlers store the shown rows'
 * state in m_selected before the rows change, then select again from that set. The print handlers
 * end the window through finish, which fills retRows and retVal. A load with nothing to list ends
 * the choice before the dialog has run, so chooseRecordsToPrint calls Event_Open first and checks
 * ended() before exec().
 */
#include "layoutwin/recordprintsel.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "db/csvrecordset.h"
#include "layout/labelmodel.h"
#include "prefs/prefs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/dialogsupport.h"
#include "uitable/controlfactory.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <algorithm>

namespace {

using tablewin::control;
using tablewin::LayoutTable;

// The design size that the control positions are laid out in. The white background ends at 416,
// the table inside it at 134 + 270 = 404, and the bottom row of buttons stands in the remaining 52
// points.
constexpr int kWidth = 744, kHeight = 468;

// The table: several rows at once, by row, 30 points high, resizable columns.
QObject *makeRecordsTable(QWidget *container, QObject *)
{
    auto *t = new QTableView(container);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAlternatingRowColors(true);
    // The view's palette can only be read in place, so a copy is changed and set back.
    QPalette p = t->palette();
    p.setColor(QPalette::AlternateBase, QColor(245, 244, 245));
    t->setPalette(p);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(30);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    t->horizontalHeader()->setDefaultSectionSize(100);
    t->setWordWrap(false);
    return t;
}

LayoutTable selectionTable()
{
    using tablewin::LockBottom;
    using tablewin::LockLeft;
    using tablewin::LockRight;
    using tablewin::LockTop;
    // Every ButtonBox below takes these two properties; a change here reaches all of them.
    const tablewin::PropList button = {{"textFont", QStringLiteral("System")}, {"textSize", 0}};
    return {
        control("Rectangle", "BGRect").at(0, 0, kWidth, 416).lock(LockLeft | LockTop | LockRight | LockBottom)
            .set("FillColor", QColor(Qt::white)).set("BorderWidth", 0),
        control("navInfoBar", "navInfoBar1").at(0, 0, kWidth, 32).lock(LockLeft | LockTop | LockRight)
            .set("colour", QColor(254, 101, 0)).set("textColor", QColor(Qt::white)).set("textSize", 16)
            .set("title", QStringLiteral("Select Items To Print")),
        control("Label", "infoLbl").at(20, 40, 704, 48).lock(LockLeft | LockTop | LockRight).set("Multiline", true)
            .set("Text", QStringLiteral("Select items below to print.\rHold the Shift key or drag to select a range "
                                        "of rows.\rHold the <<SYSKEY>> key to select multiple rows.")),
        control("Canvas", "searchIcon").at(20, 96, 28, 28),
        control("TextField", "searchFld").at(48, 99, 258, 22),
        control("ButtonBox", "searchBtn").at(314, 97, 80, 26).with(button).set("text", QStringLiteral("Search")),
        control("Label", "colRepLbl1").at(410, 100, 140, 20).set("Text", QStringLiteral("(Optional) Use Column"))
            .set("TextAlign", 3),
        control("TextField", "colRepFld").at(556, 99, 74, 22),
        control("Label", "colRepLbl2").at(636, 100, 72, 20).set("Text", QStringLiteral("For Repeats")),
        control("ButtonBox", "colRepeatInfoBtn").at(708, 99, 22, 22).with(button).set("text", QStringLiteral("?")),
        control("recordsTable", "recordsTbl").at(20, 134, 704, 270).lock(LockLeft | LockTop | LockRight | LockBottom),
        control("CheckBox", "firstRowChk").at(20, 430, 200, 20).lock(LockLeft | LockBottom)
            .set("Caption", QStringLiteral("First Row Headings")),
        control("ButtonBox", "cancelBtn").at(346, 426, 110, 28).lock(LockRight | LockBottom).with(button)
            .set("text", QStringLiteral("Cancel")),
        control("ButtonBox", "clearSelectionBtn").at(464, 426, 130, 28).lock(LockRight | LockBottom).with(button)
            .set("text", QStringLiteral("Clear Selection")),
        control("ButtonBox", "printBtn").at(602, 426, 122, 28).lock(LockRight | LockBottom).with(button)
            .set("text", QStringLiteral("Print Selected")),
        // Out of view, as designed: only "Print Selected" and "Cancel" end the choice.
        control("ButtonBox", "printAllBtn").at(764, -211, 110, 28).lock(LockRight | LockBottom).with(button)
            .set("text", QStringLiteral("Print All")),
    };
}

} // namespace

// Keeps references to the layout and its document, not copies, so both must outlive the window.
// printBtn_Action writes the repeat column through m_doc.
recordPrintSel::recordPrintSel(parselabels::OpenLayout &layout, QWidget *parent)
    : Tabled(QStringLiteral("recordPrintSel"), QSize(kWidth, kHeight), parent), m_layout(layout), m_doc(layout.doc)
{
    setWindowFlags(Qt::Sheet | Qt::Dialog);
    resize(designSize());
    setMinimumSize(64, 64);
    // A function-local static is initialised once, so the kind is registered by the first window
    // only. This comes before build, whose table names the kind.
    static const bool registered = [] {
        tablewin::registerKind(QStringLiteral("recordsTable"), makeRecordsTable, true, QStringLiteral("QTableView"));
        return true;
    }();
    (void)registered;
    build(selectionTable());
    m_model = new parselabels::RecordSelectionModel(this);
    // Setting a model gives the view a new selection model, so nothing may be taken from
    // selectionModel() before this line.
    recordsTbl()->setModel(m_model);
    // The buttons take no focus: keys stay with the search field and table.
    for (const char *b : {"searchBtn", "printBtn", "printAllBtn", "cancelBtn", "clearSelectionBtn", "colRepeatInfoBtn"})
        single<ButtonBox>(QString::fromLatin1(b))->setFocusPolicy(Qt::NoFocus);

    layoutwin::connectActions(this, {
        {"searchBtn", &recordPrintSel::searchBtn_Action},
        {"colRepeatInfoBtn", &recordPrintSel::colRepeatInfoBtn_Action},
        {"printBtn", &recordPrintSel::printBtn_Action},
        {"printAllBtn", &recordPrintSel::printAllBtn_Action},
        {"cancelBtn", &recordPrintSel::cancelBtn_Action},
        {"clearSelectionBtn", &recordPrintSel::clearSelectionBtn_Action},
    });
    connect(firstRowChk(), &kinds::CheckBox::Action, this, [this] { firstRowChk_Action(); });
    // One filter serves three widgets: it handles keys for the search field and the table, and
    // does the painting for the icon's canvas.
    for (QWidget *w : std::initializer_list<QWidget *>{searchFld(), recordsTbl(), searchIcon()})
        w->installEventFilter(this);

    // The box takes the stored choice; its change is not acted on until open.
    firstRowChk()->setChecked(init::prefsdictionary.Lookup(QStringLiteral("ignorecsvline"), false).toBool());
}

recordPrintSel::~recordPrintSel() = default;

void recordPrintSel::Event_Open()
{
    // Once replaced, the marker is gone from the text, so a second opening leaves the label as it
    // is.
    infoLbl()->setText(infoLbl()->text().replace(QLatin1String("<<SYSKEY>>"), QLatin1String("Control")));
    retRows.clear();
    m_selected.clear();
    // Only a source with iscsv 1 gets a record set; otherwise the model is handed a null pointer.
    // The set is made once and then serves every reload, such as the one after the heading box
    // changes.
    if (!m_csv && m_doc.source.iscsv == 1)
        m_csv = std::make_unique<CSVRecordSet>(m_doc.source.gdbstr, CSVRecordSet::Counting::All, 0,
                                               CSVRecordSet::Mark::Dropped);
    loadDataToTable();
    // Set last, so that a change of the heading box before or during the first load does not start
    // another load from firstRowChk_Action.
    m_windowOpen = true;
}

void recordPrintSel::loadDataToTable()
{
    using Load = parselabels::RecordSelectionModel::Load;
    // The results fall in two groups. NoData, Stopped and Unopened end the window through
    // cancelBtn_Action and return. Refused and Failed only show a message and go on to reselect,
    // so the window stays open.
    const Load result = m_model->load(m_layout, m_layout.run, m_csv.get(), firstRowChk()->isChecked());
    firstRowChk()->setVisible(m_model->headingChoiceShown());
    if (result == Load::NoData) {
        ui::msgbox(QStringLiteral("There is no data for your query"));
        cancelBtn_Action();
        return;
    }
    if (result == Load::Stopped || result == Load::Unopened) {
        // The model, or the database as it was opened, has said why.
        cancelBtn_Action();
        return;
    }
    if (result == Load::Refused) {
        // A database's refusal is no fault of a CSV file.
        const QString why = m_model->refusal().trimmed();
        // The two values go in with a single arg call, so a "%2" inside the database's name is not
        // taken for a place marker. The colon comes with the reason and is left out when there is
        // none.
        ui::msgbox(QStringLiteral("The records could not be read from the database %1%2. Check the layout's query "
                                  "and the database, then try again.")
                       .arg(m_model->refusingDatabase(), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    if (result == Load::Failed)
        ui::msgbox(QStringLiteral("Error loading csv, please check your file and try again."));
    reselect();
}

// Turns the set of tags back into a table selection. A chosen row that the search hides has no row
// here; its tag just stays in m_selected.
void recordPrintSel::reselect()
{
    QItemSelection chosen;
    // Each chosen row becomes a range from its first to its last column. With no columns the max
    // keeps the last column at 0 instead of -1.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_selected.contains(m_model->tagAt(r)))
            chosen.select(m_model->index(r, 0), m_model->index(r, std::max(0, m_model->columnCount() - 1)));
    // One call replaces the whole selection; when no shown row is chosen, it clears it.
    recordsTbl()->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Must run before the model changes its rows, because the table's selection does not outlive them.
// For example, with tags 3 and 7 chosen and a search showing 7 and 9, deselecting 7 and selecting
// 9 leaves 3 and 9 in the set.
void recordPrintSel::saveSelection()
{
    const QItemSelectionModel *s = recordsTbl()->selectionModel();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const qint32 tag = m_model->tagAt(r);
        if (s->isRowSelected(r, {}))
            m_selected.insert(tag);
        else
            m_selected.remove(tag); // deselected where the user can see it
    }
}

void recordPrintSel::searchBtn_Action()
{
    // Saved first: rows that the new search hides can no longer be asked for their state
    // afterwards.
    saveSelection();
    m_model->setSearch(searchFld()->text());
    reselect();
}

void recordPrintSel::colRepeatInfoBtn_Action()
{
    ui::msgbox(QStringLiteral("Column to use for repeats") + QChar(13) + QChar(13) +
               QStringLiteral("Enter the column number of the column to be used for the number of copies of each "
                              "record to print"));
}

void recordPrintSel::firstRowChk_Action()
{
    if (!m_windowOpen)
        return;
    // The choice is saved as a preference, which the constructor reads for the next window. The
    // reload itself reads the box, not the preference.
    init::prefsdictionary.setValue(QStringLiteral("ignorecsvline"), firstRowChk()->isChecked());
    init::saveprefs();
    saveSelection();
    loadDataToTable();
}

void recordPrintSel::printBtn_Action()
{
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(m_doc);
    // The current layout may be null, so it is tested before excelLabel is read.
    const bool workbook = m_doc.source.iscsv == 2 || (layout && layout->excelLabel);
    const int column = parselabels::repeatColumn(colRepFld()->text(), workbook);
    // Column 0 passes and means that no repeat column is used; it is stored below as -1. With 5
    // source columns, 5 is accepted and 6 is refused with the window left open.
    if (column < 0 || column > m_model->sourceColumns()) {
        ui::msgbox(QStringLiteral("The column \"%1\" for repeats is not one of the %2 columns of the data.")
                       .arg(colRepFld()->text().trimmed())
                       .arg(m_model->sourceColumns()));
        return;
    }
    m_doc.source.csvrepeat = column == 0 ? -1 : column;
    saveSelection();
    // Only rows the source still lists: a tag of a heading line is not a record.
    QList<qint32> rows;
    // Walking the model's tags rather than the set gives the rows the model's order, since a QSet
    // has none.
    for (const qint32 tag : m_model->allTags())
        if (m_selected.contains(tag))
            rows << tag;
    if (rows.isEmpty()) {
        ui::msgbox(QStringLiteral("Please select at least one row"));
        return;
    }
    finish(rows, 1);
}

void recordPrintSel::printAllBtn_Action()
{
    // The search is lifted before the tags are taken, and m_selected plays no part here.
    m_model->setSearch(QString());
    finish(m_model->allTags(), 2);
}

// The results are stored before accept(), so they are complete when exec() returns to the caller.
void recordPrintSel::finish(const QList<qint32> &rows, int result)
{
    retRows = rows;
    retVal = result;
    m_ended = true;
    accept();
}

// Also called from loadDataToTable before the dialog runs. reject() then has no exec() to end, and
// m_ended is what keeps the caller from starting one. retVal is left alone, so it stays -1.
void recordPrintSel::cancelBtn_Action()
{
    m_ended = true;
    reject();
}

void recordPrintSel::clearSelectionBtn_Action()
{
    // The set is emptied first, so reselect finds no tags and clears the table. Calling
    // saveSelection here would put the shown rows back in.
    m_selected.clear();
    m_model->setSearch(QString());
    reselect();
}

// Returning true stops a key here, so Return in the search field starts a search and does not
// reach the dialog, which could press a default button. Backspace is handled on release because
// the field has by then removed the character and its text is up to date.
bool recordPrintSel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == searchFld() && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            searchBtn_Action();
            return true;
        }
        if (k->key() == Qt::Key_Tab) {
            recordsTbl()->setFocus();
            return true;
        }
    } else if (watched == searchFld() && event->type() == QEvent::KeyRelease) {
        // Clearing the field brings the whole table back.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace && searchFld()->text().trimmed().isEmpty())
            searchBtn_Action();
    } else if (watched == recordsTbl() && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
            // Takes the rows the model shows, so during a search only those are added to the
            // choice.
            recordsTbl()->selectAll();
            return true;
        }
    } else if (watched == searchIcon() && event->type() == QEvent::Paint) {
        // The search field's left cap with a magnifier.
        QPainter g(searchIcon());
        g.setRenderHint(QPainter::Antialiasing);
        const int w = searchIcon()->width(), h = searchIcon()->height();
        QPainterPath cap;
        // The shape is twice as wide as the canvas, so its right-hand corners fall outside and
        // only the left ones show as round. The half-point offset puts the thin outline on pixel
        // centres.
        cap.addRoundedRect(QRectF(0.5, 0.5, 2 * w, h - 1), 5, 5);
        g.fillPath(cap, QColor(240, 240, 240));
        g.setPen(QColor(120, 120, 120));
        g.drawPath(cap);
        g.setPen(QPen(QColor(90, 90, 90), 2));
        // On the 28 by 28 canvas the lens is centred at 12, 12 with radius 5, and the handle runs
        // from 16, 16 to 21, 21.
        g.drawEllipse(QPointF(w / 2.0 - 2, h / 2.0 - 2), 5, 5);
        g.drawLine(QPointF(w / 2.0 + 2, h / 2.0 + 2), QPointF(w / 2.0 + 7, h / 2.0 + 7));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace parselabels {

// When nothing was chosen it returns -1 and leaves chosen as the caller passed it; otherwise
// chosen is replaced, not added to.
int chooseRecordsToPrint(OpenLayout &layout, QList<int> &chosen)
{
    label::Document &doc = layout.doc;
    // A sheet of the main window, whichever window had the focus when the
    // print began (none, once a print dialog has just closed): over another
    // window, or centred on the screen, it hung below the main window.
    QWidget *main = commondialogs::mainWindow();
    recordPrintSel w(layout, main ? main : QApplication::activeWindow());
    w.Event_Open();
    // The layout's own records may have given nothing: the window then
    // ended at its opening.
    if (!w.ended()) {
        // At the main window's top edge, as its other sheets stand, not
        // centred over it where it covered the page behind.
        commondialogs::placeSheet(&w, w.parentWidget());
        w.exec();
    }
    if (w.retVal != -1) {
        QList<qint32> rows = w.retRows;
        // retRows comes in the model's order, so the ascending order is made here, on a copy.
        std::sort(rows.begin(), rows.end());
        chosen = QList<int>(rows.begin(), rows.end());
    }
    return w.retVal;
}

} // namespace parselabels
