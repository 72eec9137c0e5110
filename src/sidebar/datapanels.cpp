/*
 * Shows where the selected element's text or image comes from and lets the user change it. A load
 * calls setData or setImagePath with changing false, and the value is read back into captions,
 * pages and radio buttons. A user's choice runs the other way: the handler sets the captions,
 * UpdateData turns them into a token through dataToken, and setData, with changing now true,
 * raises Changed, which DataSidebar relays. The captions are thus the working state between the
 * menus and the token, so they must be set before UpdateData runs.
 */
#include "sidebar/datapanels.h"

#include "layout/datafronts.h"

#include "layout/datatext.h"
#include "layout/datatrans.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layout/odbcsource.h"
#include "layout/rtf.h"
#include "db/csvrecordset.h"
#include "personality/fieldlists.h"
#include "sidebar/fielddataeditor.h"
#include "sidebar/mainside.h"
#include "sidebar/serialwindow.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"
#include "uitable/kinds.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>

namespace sidebar {

namespace pl = parselabels;

namespace {

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LockAll;
using tablewin::LockBottom;
using tablewin::LockLeft;
using tablewin::LockRight;
using tablewin::LockTop;

// Qt returns an empty string when the dialog is cancelled, which chooseImgBtn_Action takes as no
// choice.
class SystemPictureChooser final : public ImageFileChooser {
public:
    QString choosePicture(QWidget *parent) override
    {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            QStringLiteral("Pictures (*.jpg *.jpeg *.png *.gif *.pdf)"));
    }
};

ControlRecord caption(const char *name, const char *text, int l, int t, int w, int h, int align = 3)
{
    return control("Label", name).at(l, t, w, h).lock(LockLeft | LockTop).set("Text", text).set("TextFont", "System")
        .set("TextSize", 11).set("TextAlign", align).set("Transparent", true).set("TextColor", QColor(46, 46, 46));
}

ControlRecord button(const char *name, const char *text, int l, int t, bool popup)
{
    return control("ButtonBox", name).at(l, t, 139, 28).lock(LockLeft | LockTop | LockRight).set("text", text)
        .set("Popup", popup).set("textFont", "System").set("textSize", 12).set("cornerWidth", 5)
        .set("cornerHeight", 5).set("borderWidth", 1);
}

// Shows the entries at the mouse pointer and returns the chosen row's text, or an empty string
// when the menu is dismissed. The index is the row's zero-based position and is written only after
// a choice, so the caller's starting value survives a dismissal. Callers must test the text before
// using the index.
QString chooseFrom(const QStringList &entries, int *index = nullptr)
{
    QMenu menu;
    for (const QString &e : entries)
        uicommon::addMenuRow(&menu, e);
    QAction *chosen = uicommon::runPopupMenu(&menu, QCursor::pos());
    if (!chosen)
        return QString();
    if (index)
        *index = int(menu.actions().indexOf(chosen));
    return uicommon::menuRowText(chosen);
}

// Shared by dataFrom_Action, which starts with the first name, and baseEntries, which offers the
// whole list, so the default is also a menu entry.
const QStringList kAddressFields = {"First Name", "Middle Name",  "Last Name", "Address",  "Company Name", "Email Address",
                                    "Website",    "Phone Number", "Birthday",  "Job Title", "Notes"};

// Blank names are left out, so a position in the result need not match the position in the
// personality: "A", "", "B" gives "B" at index 1. Use the name, not the index, to identify a field
// taken from here.
QStringList usedNames(const QString &kind)
{
    QStringList names;
    for (const QString &n : importstuff::fieldNamesFromPersonality(kind))
        if (!n.trimmed().isEmpty())
            names << n;
    return names;
}

// Unlike usedNames this takes entry 0 as it stands, blank or not; an empty list gives an empty
// string.
QString firstName(const QString &kind) { return importstuff::fieldNamesFromPersonality(kind).value(0); }

// Fields with a fixed caption use it; the others look theirs up by slot, so those names follow the
// personality. The menus add these after the item fields only.
QStringList statusEntries()
{
    QStringList e;
    for (const personality::FixedItemField &f : personality::kFixedItemFields)
        e << (f.caption ? QString::fromLatin1(f.caption) : personality::caption(f.captionSlot));
    return e;
}


// The record kind a Database menu entry names: 0 items, 1 users, 2
// locations, -1 for none.
int kindOfTitle(const QString &title)
{
    // Pointers are kept so that each call compares with the titles as they are now. The titles are
    // tried in kind order, so if two were equal the lower kind would win.
    const QString *titles[] = {&init::data1title, &init::data2title, &init::data3title};
    for (int kind = 0; kind < 3; ++kind)
        if (title == *titles[kind])
            return kind;
    return -1;
}

// The reverse of kindOfTitle. A kind outside 0 to 2 gives an empty string, so the -1 that means no
// kind can be passed in.
QString titleOfKind(int kind)
{
    const QString *titles[] = {&init::data1title, &init::data2title, &init::data3title};
    return kind >= 0 && kind < 3 ? *titles[kind] : QString();
}

// Indexed by record kind, in the same order as the title arrays above. These are the fixed words
// that fieldNamesFromPersonality is asked with, whereas the titles are what the user sees. Callers
// check the range first.
const char *const kKindWords[] = {"Item", "User", "Location"};

} // namespace

wiring::Slot<ImageFileChooser> &imagefilechooser()
{
    return wiring::slotOf<ImageFileChooser, SystemPictureChooser, "sidebar::ImageFileChooser">();
}

// Builds the text stored in the element from the panel's captions. With base "Users" and field
// "Email", a database source gives "[Users.Email]"; an Excel source with base "C" gives
// "ExcelCell(C)". Sources with no token, such as Text, Serial Numbers and Calculation, give an
// empty string, which UpdateData takes as nothing to write.
QString dataToken(const QString &source, const QString &base, const QString &field, int column)
{
    auto is = [&](const char *s) { return source.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (is("Print Time Fields"))
        return QLatin1Char('{') + base + QLatin1Char('}');
    // When tagora is 1 the panel has no separate field button: base already holds the field name
    // and the record title is always data1title. Otherwise base is the record title and field the
    // name within it.
    if (is("Database Field"))
        return init::tagora == 1 ? QLatin1Char('[') + init::data1title + QLatin1Char('.') + base + QLatin1Char(']')
                                 : QLatin1Char('[') + base + QLatin1Char('.') + field + QLatin1Char(']');
    // The only source that uses column. It is a zero-based menu index while the token counts from
    // 1, so index 2 gives "~CSV Column Item 3~".
    if (is("CSV File"))
        return QStringLiteral("~CSV Column Item %1~").arg(column + 1);
    if (is("Excel File"))
        return QStringLiteral("ExcelCell(") + base + QLatin1Char(')');
    if (is("FileMaker") || is("ODBC"))
        return QStringLiteral("DBField(") + base + QLatin1Char(')');
    if (is("Address Book"))
        return QStringLiteral("AddressBook(") + base + QLatin1Char(')');
    return {};
}

// ---- Data source panel ----

DataSidebarContainer::DataSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("DataSidebarContainer"), QSize(246, 152), parent)
{
    // The page given to in() counts from 1, while the panel's Value counts from 0: the controls in
    // page 1 are those seen at Value 0. Page 1 holds the base and field buttons, page 2 the editor
    // button and page 3 the note about the Format tab. The names are looked up again right below,
    // so a renamed row needs its lookup renamed too.
    buildTable({
        caption("Label1", "Data", 10, 3, 226, 20, 0).set("TextSize", 0),
        button("dataFrom", "System", 97, 31, true),
        caption("dataFromLbl", "Get Data From", 0, 31, 85, 24),
        control("PagePanel", "Panel").at(0, 67, 246, 85).lock(LockAll).set("PanelCount", 3).set("Value", 0),
        button("fldPopBtn", "ID", 97, 116, true).in("Panel", 1),
        button("basePopBtn", "Items", 97, 76, true).in("Panel", 1),
        caption("databaseLbl", "Database", 0, 80, 85, 20).in("Panel", 1),
        caption("fieldLbl", "Field", 0, 119, 85, 20).in("Panel", 1),
        caption("editLbl", "Edit", 10, 80, 75, 20).in("Panel", 2),
        button("showEditorBtn", "Show Editor", 97, 76, false).in("Panel", 2),
        caption("Label6", "Edit Text On The Format Tab", 97, 78, 138, 54, 0).in("Panel", 3).set("Multiline", true)
            .lock(LockLeft | LockTop | LockRight),
    });
    m_from = single<ButtonBox>(QStringLiteral("dataFrom"));
    m_base = single<ButtonBox>(QStringLiteral("basePopBtn"));
    m_field = single<ButtonBox>(QStringLiteral("fldPopBtn"));
    m_editor = single<ButtonBox>(QStringLiteral("showEditorBtn"));
    m_baseLbl = single<kinds::Label>(QStringLiteral("databaseLbl"));
    m_fieldLbl = single<kinds::Label>(QStringLiteral("fieldLbl"));
    m_panel = single<kinds::PagePanel>(QStringLiteral("Panel"));
    connect(m_from, &ButtonBox::Action, this, &DataSidebarContainer::dataFrom_Action);
    connect(m_base, &ButtonBox::Action, this, &DataSidebarContainer::basePopBtn_Action);
    connect(m_field, &ButtonBox::Action, this, &DataSidebarContainer::fldPopBtn_Action);
    connect(m_editor, &ButtonBox::Action, this, &DataSidebarContainer::showEditorBtn_Action);
}

// The changing flag tells the direction. When true, the value came from this panel's own controls,
// so it is announced and the captions are left alone; when false, it came from outside, so it is
// only shown. Announcing a load would report an edit nobody made.
void DataSidebarContainer::setData(const QString &v)
{
    mData = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("Data"), v);
        return;
    }
    // The panel edits the selected element of the label editor's layout.
    LoadDataFields(inspectedLayout().doc);
}

// Sets up one of three pages: 0 for a source with a base and perhaps a field, 1 for the editor
// button, 2 for plain text. Pages 1 and 2 have no base or field, so the function returns before
// touching those controls and they keep their former text.
void DataSidebarContainer::showPage(int page, const QString &source, const QString &caption, const QString &base,
                                    bool fieldShown)
{
    m_panel->setValue(page);
    m_from->setText(source);
    if (page != 0)
        return;
    m_baseLbl->setText(caption);
    m_base->setText(base);
    m_fieldLbl->setVisible(fieldShown);
    m_field->setVisible(fieldShown);
}

// Reads mData back into captions without changing it. Styled text is reduced to plain text in a
// local copy, because the source is recognised from the characters alone, while mData keeps its
// styling for the editor opened later.
void DataSidebarContainer::LoadDataFields(const label::Document &doc)
{
    QString text = mData;
    if (datatrans::startsRtf(text))
        text = rtf::plainText(text);
    const QString field = QStringLiteral("Field");
    // The one reading of a data text the property panel shares; this panel
    // shows it in captions of its own.
    const datafronts::DataSource d = datafronts::readSource(text, PrintTimeNames);
    switch (d.kind) {
    case datafronts::DataSource::Calculation:
        showPage(1, QStringLiteral("Calculation"), {}, {}, false);
        break;
    case datafronts::DataSource::DatabaseField:
        if (init::tagora == 1) {
            showPage(0, QStringLiteral("Database Field"), field, d.field, false);
        } else {
            showPage(0, QStringLiteral("Database Field"), QStringLiteral("Database"), d.base, true);
            m_fieldLbl->setText(field);
            m_field->setText(d.field);
        }
        break;
    case datafronts::DataSource::CsvColumn:
        // A column number that isn't positive leaves the column button blank.
        showPage(0, QStringLiteral("CSV File"), QStringLiteral("Column"), d.column > 0 ? d.base : QString(), false);
        break;
    case datafronts::DataSource::WorksheetColumn:
        showPage(0, QStringLiteral("Excel File"), QStringLiteral("Worksheet Column"), d.base, false);
        break;
    case datafronts::DataSource::SourceField:
        // FileMaker and ODBC fields share the form "DBField(name)", so the text can't tell them
        // apart; the document's first label_type decides, with 4 meaning FileMaker here.
        showPage(0, doc.source.label_type.value(0) == 4 ? QStringLiteral("FileMaker") : QStringLiteral("ODBC"),
                 field, d.base, false);
        break;
    case datafronts::DataSource::AddressBookField:
        showPage(0, QStringLiteral("Address Book"), field, d.base, false);
        break;
    case datafronts::DataSource::PrintTimeField:
        showPage(0, QStringLiteral("Print Time Fields"), field, d.base, false);
        break;
    case datafronts::DataSource::SerialNumbers:
        showPage(1, QStringLiteral("Serial Numbers"), {}, {}, false);
        break;
    case datafronts::DataSource::Text:
        showPage(2, QStringLiteral("Text"), {}, {}, false);
        break;
    }
}

// Turns the current captions into a token and stores it as a user's edit. An empty token leaves
// the data untouched and raises nothing. The index is used up by this call and goes back to -1, so
// a handler must set selectedIndex afresh just before calling.
void DataSidebarContainer::UpdateData()
{
    changing = true;
    const QString token = dataToken(m_from->text(), m_base->text(), m_field->text(), selectedIndex);
    if (!token.isEmpty())
        setData(token);
    selectedIndex = -1;
    changing = false;
}

// Text, Serial Numbers and Calculation are always offered. Each outside source appears only when
// the current layout is bound to it, the address book only for a first label_type of 6, and
// print-time fields only when some are defined. The layout pointer can be null, in which case the
// layout's own sources are skipped.
QStringList DataSidebarContainer::sourceEntries(const label::Document &doc) const
{
    QStringList e{QStringLiteral("Text")};
    if (const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc)) {
        if (layout->dbLabel)
            e << QStringLiteral("Database Field");
        if (layout->excelLabel)
            e << QStringLiteral("Excel File");
        if (layout->filemakerLabel)
            e << QStringLiteral("FileMaker");
        if (layout->csvLabel)
            e << QStringLiteral("CSV File");
        if (layout->odbcLabel)
            e << QStringLiteral("ODBC");
    }
    if (doc.source.label_type.value(0) == 6)
        e << QStringLiteral("Address Book");
    e << QStringLiteral("Serial Numbers");
    if (!PrintTimeNames.isEmpty())
        e << QStringLiteral("Print Time Fields");
    e << QStringLiteral("Calculation");
    return e;
}

// Picking a source also picks a first field for it, so the element gets a complete token at once.
// CSV File, for example, shows column 1 and, with selectedIndex 0, writes "~CSV Column Item 1~".
// The entry texts are compared exactly, so they must stay the same as those in sourceEntries and
// dataToken.
void DataSidebarContainer::dataFrom_Action()
{
    const QString entry = chooseFrom(sourceEntries(inspectedLayout().doc));
    if (entry.isEmpty())
        return;
    auto is = [&](const char *s) { return entry == QLatin1String(s); };
    if (is("Serial Numbers") || is("Calculation")) {
        // The element's data changes only when the editor is confirmed;
        // Cancel leaves it and the panel as they were.
        m_from->setText(entry);
        m_panel->setValue(1);
        showEditorBtn_Action();
        return;
    }
    m_from->setText(entry);
    changing = true;
    if (is("Database Field")) {
        if (init::tagora == 1)
            showPage(0, entry, QStringLiteral("Field"), firstName(QStringLiteral("Item")), false);
        else {
            // The layout's own kind first: on a layout of users or
            // locations an item field has nothing to print from.
            const datatrans::Context ctx = datatrans::fromOpenLayout(inspectedLayout().doc);
            // A negative kind means the layout has no record kind of its own; it is raised to 0,
            // items, so that both lookups below stay in range.
            const int own = qMax(0, datatrans::ownKind(ctx));
            showPage(0, entry, QStringLiteral("Database"), titleOfKind(own), true);
            m_field->setText(firstName(QLatin1String(kKindWords[own])));
        }
    } else if (is("Print Time Fields")) {
        showPage(0, entry, QStringLiteral(" Field"), PrintTimeNames.value(0), false);
    } else if (is("CSV File")) {
        showPage(0, entry, QStringLiteral("CSV Column"), pl::colNumToString(1), false);
    } else if (is("Excel File")) {
        showPage(0, entry, QStringLiteral("Excel Column"), QStringLiteral("A"), false);
    } else if (is("FileMaker") || is("ODBC")) {
        // ODBC is loaded afresh at every choice; FileMaker reuses the open record set unless it or
        // its database is missing. The result can still be null, hence the test before its fields
        // are read. Field indexes count from 1.
        if (is("ODBC") || !odbcfilemaker::gmcc() || !odbcfilemaker::gmDB())
            odbcfilemaker::gmcc() = odbcfilemaker::LoadODBCData();
        const auto &rs = odbcfilemaker::gmcc();
        QString first;
        // An ODBC source's first column only when it has a row; a driver
        // that cannot count its rows ahead (RecordCount -1) still stands on
        // the first one when there is one.
        if (rs && rs->FieldCount() > 0 && (is("FileMaker") || !rs->atEOF()))
            if (auto f = rs->IdxField(1))
                first = f->Name();
        showPage(0, entry, is("ODBC") ? QStringLiteral("ODBC Field") : QStringLiteral("FileMaker Field"), first, false);
    } else if (is("Address Book")) {
        // Shown as a loaded address-book text shows: page 0, "Field", its
        // first field.
        showPage(0, entry, QStringLiteral("Field"), kAddressFields.first(), false);
    } else if (is("Text")) {
        m_panel->setValue(2);
    }
    // The first entry of every source is index 0. This must be set even after an earlier choice,
    // because UpdateData resets it to -1 and a CSV token would otherwise be numbered 0.
    selectedIndex = 0;
    UpdateData();
}

// Opens the file only when the path differs from the one last counted, or nothing has been counted
// yet, since the menu asks each time it opens. When the path names no existing file, 20 columns
// are offered so that a column can still be chosen.
int DataSidebarContainer::columnsOfCsv(const label::Document &doc)
{
    // Counted once per layout: another layout's file has its own columns.
    const QString file = doc.source.gdbstr;
    if (csvCount >= 0 && csvCountedFor == file)
        return csvCount;
    csvCountedFor = file;
    if (QFileInfo(file).isFile()) {
        CSVRecordSet csv(file);
        csvCount = csv.FieldCount();
    } else {
        csvCount = 20;
    }
    return csvCount;
}

// Lists what the base button offers for the source now shown. With tagora at 1 a database source
// lists item fields directly; otherwise it lists the three record titles, and the fields come from
// fieldEntries. CSV and Excel columns are listed by their letters, up to 16384. An unlisted source
// gives an empty menu.
QStringList DataSidebarContainer::baseEntries(const label::Document &doc)
{
    const QString source = m_from->text();
    auto is = [&](const char *s) { return source == QLatin1String(s); };
    QStringList e;
    if (is("Database Field")) {
        if (init::tagora == 1)
            e << usedNames(QStringLiteral("Item")) << statusEntries();
        else
            e << init::data1title << init::data2title << init::data3title;
    } else if (is("CSV File")) {
        const int n = qMin(columnsOfCsv(doc), 16384);
        for (int i = 1; i <= n; ++i)
            e << pl::colNumToString(i);
    } else if (is("Excel File")) {
        for (int i = 1; i <= qMin(excelimport::excelColCount(), 16384); ++i)
            e << pl::colNumToString(i);
    } else if (is("FileMaker") || is("ODBC")) {
        // Loaded again each time the menu opens, so the names offered are those of the source at
        // that moment. The shared record set is replaced, which dataFrom_Action may reuse later
        // for FileMaker.
        odbcfilemaker::gmcc() = odbcfilemaker::LoadODBCData();
        // A table without rows still names its fields.
        if (const auto &rs = odbcfilemaker::gmcc())
            for (int i = 1; i <= rs->FieldCount(); ++i)
                e << rs->FieldName(i);
    } else if (is("Address Book")) {
        e = kAddressFields;
    } else if (is("Print Time Fields")) {
        e = PrintTimeNames;
    }
    return e;
}

bool DataSidebarContainer::refuseUnrelatedKind(const label::Document &doc, int kind)
{
    // A field of another kind prints only through one of the layout's
    // relationships (the save writes it as that relationship's field);
    // without one the label would print it empty, so it is not chosen and
    // the user is told what would make it print.
    const datatrans::Context ctx = datatrans::fromOpenLayout(doc);
    // A negative kind means the choice wasn't a record title, for example a CSV column, so there
    // is nothing to refuse.
    if (kind < 0 || datatrans::reachesKind(ctx, kind))
        return false;
    const QString other = titleOfKind(kind);
    const QString own = titleOfKind(datatrans::ownKind(ctx));
    ui::msgbox(QStringLiteral("This layout prints from the %1 records and has no relationship to the %2 records, "
                              "so %2 fields would print empty.\r"
                              "Add a relationship to the %2 records on the Relationships tab of Paper Setup, "
                              "then choose the field.")
                   .arg(own, other));
    return true;
}

// The refusal comes before any caption is changed, so a refused choice leaves both the panel and
// the element as they were.
void DataSidebarContainer::basePopBtn_Action()
{
    int index = -1;
    const QString entry = chooseFrom(baseEntries(inspectedLayout().doc), &index);
    if (entry.isEmpty())
        return;
    const bool kinds = m_from->text() == QLatin1String("Database Field") && init::tagora != 1;
    const int kind = kinds ? kindOfTitle(entry) : -1;
    if (refuseUnrelatedKind(inspectedLayout().doc, kind))
        return;
    m_base->setText(entry);
    selectedIndex = index;
    // The old field belongs to the former record kind, so it is replaced by the new kind's first
    // field. Without this, going from items to users would pair the users' title with an item
    // field in the token.
    if (kind >= 0)
        m_field->setText(firstName(QLatin1String(kKindWords[kind])));
    UpdateData();
}

// The kind is found from the base button's caption, tested in title order. Only items get the
// status entries. A base that is none of the three titles gives an empty list, so fldPopBtn_Action
// then has nothing to choose.
QStringList DataSidebarContainer::fieldEntries() const
{
    const QString base = m_base->text();
    if (base == init::data1title)
        return usedNames(QStringLiteral("Item")) + statusEntries();
    if (base == init::data2title)
        return usedNames(QStringLiteral("User"));
    if (base == init::data3title)
        return usedNames(QStringLiteral("Location"));
    return {};
}

void DataSidebarContainer::fldPopBtn_Action()
{
    int index = -1;
    const QString entry = chooseFrom(fieldEntries(), &index);
    if (entry.isEmpty())
        return;
    // Only the field changes; UpdateData joins it to the base already shown.
    m_field->setText(entry);
    selectedIndex = index;
    UpdateData();
}

// Opens the serial number window or the calculation editor, depending on the source caption, and
// waits for it to close. m_side must be set first, as it supplies the window to sit over and the
// editor page. Each window lives only within its branch, so its outcome is copied to the locals
// before it goes.
void DataSidebarContainer::showEditorBtn_Action()
{
    QWidget *over = m_side->window();
    const QString serialDefault = QStringLiteral("\u00a70.0.0.0.0.0\u00a7");
    bool cancelled = true;
    QString edited;
    if (m_from->text() == QLatin1String("Serial Numbers")) {
        // The element's own serial text, or the default one. A text
        // element's data reaches the panel as styled text: its characters
        // are the serial text the window splits.
        const QString serial = datatrans::startsRtf(mData) ? rtf::plainText(mData) : mData;
        serialData w(inspectedLayout(), over, m_side->editorPage());
        w.returningToSidebar = true;
        // A text that doesn't begin with the section sign isn't a serial text, as when the source
        // has just been switched from plain text, so the window starts from the default instead.
        w.setData(serial.startsWith(QStringLiteral("\u00a7")) ? serial : serialDefault);
        w.showModalWithin(over);
        cancelled = w.cancelled;
        edited = w.Data();
    } else {
        // A calculation starts from the element's data (plain text unless
        // a text element's; the editor gives back the same form).
        fieldDataEdit w(inspectedLayout(), over, m_side->editorPage());
        w.returningToSidebar = true;
        w.loadText(mData);
        w.showModalWithin(over);
        cancelled = w.cancelled;
        edited = w.result();
    }
    // Only OK changes the element; Cancel shows its data again.
    if (cancelled) {
        // dataFrom_Action has already put the new source's name on the button by now; reading the
        // unchanged data again brings the old caption and page back.
        LoadDataFields(inspectedLayout().doc);
        return;
    }
    changing = true;
    setData(edited);
    changing = false;
}

// ---- Image source panel ----

ImageSidebarContainer::ImageSidebarContainer(QWidget *parent)
    : Container(QStringLiteral("ImageSidebarContainer"), QSize(214, 213), parent)
{
    // A separator line one pixel high.
    auto rule = [](const char *name, int l, int t, int w, int locks) {
        return control("Rectangle", name).at(l, t, w, 1).lock(locks).set("FillColor", QColor(200, 200, 200))
            .set("BorderWidth", 0);
    };
    // The three buttons share one name and differ by index, which is how they are fetched below
    // and which number imgTypBtn_Action receives.
    auto choice = [](int i, const char *text, int t) {
        return control("RadioButton", "imgTypBtn", i).at(12, t, 191, 20).lock(LockLeft | LockTop | LockRight)
            .set("text", text);
    };
    buildTable({
        rule("seperator", 10, 212, 194, LockLeft | LockRight | LockBottom),
        choice(0, "Current Item Image", 31),
        choice(1, "Company Logo", 59),
        choice(2, "Choose Other", 87),
        control("ButtonBox", "chooseImgBtn").at(69, 109, 75, 20).lock(LockLeft | LockTop).hidden()
            .set("text", "Choose").set("cornerWidth", 5).set("cornerHeight", 5),
        control("Label", "pathLbl").at(12, 138, 191, 67).lock(LockLeft | LockTop | LockRight).set("Text", "No Image")
            .set("Multiline", true).set("TextAlign", 2).set("TextColor", QColor(46, 46, 46)).set("TextSize", 11),
        rule("seperator1", 10, 84, 170, LockLeft | LockTop | LockRight),
        rule("seperator2", 10, 54, 170, LockLeft | LockTop | LockRight),
        control("Label", "Label1").at(10, 3, 194, 20).lock(LockLeft | LockTop | LockRight).set("Text", "Image")
            .set("TextColor", QColor(46, 46, 46)),
    });
    for (int i = 0; i < 3; ++i) {
        m_choices[i] = member<QRadioButton>(QStringLiteral("imgTypBtn"), i);
        m_choices[i]->setFont([] {
            QFont f = QApplication::font();
            f.setPixelSize(12);
            return f;
        }());
        // A switch toggles two buttons, the one turned off and the one turned on; only the latter
        // counts, so each switch is handled once.
        connect(m_choices[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                imgTypBtn_Action(i);
        });
    }
    m_choose = single<ButtonBox>(QStringLiteral("chooseImgBtn"));
    m_path = single<kinds::Label>(QStringLiteral("pathLbl"));
    // Checking the first button fires the handler just connected. With m_loading set, that only
    // arranges the panel; otherwise building it would already report an edit.
    m_loading = true;
    m_choices[0]->setChecked(true);
    m_loading = false;
    connect(m_choose, &ButtonBox::Action, this, &ImageSidebarContainer::chooseImgBtn_Action);
    resize(width(), 115);
}

// Arranges the panel for the choice, for loads as well as clicks. At height 115 the path label,
// which starts at 138, lies below the edge; height 213 uncovers it, and the Choose button is shown
// along with it. The caption is reset first, and setImagePath puts the real path there afterwards.
void ImageSidebarContainer::imgTypBtn_Action(int index)
{
    m_path->setText(QStringLiteral("No Image"));
    m_choose->setVisible(false);
    // A load that switches the choice shows it; only the user's choice is
    // a change of the element.
    changing = !m_loading;
    if (index == 0) {
        resize(width(), 115);
        if (changing)
            setImagePath(QStringLiteral("Current Item"));
    } else if (index == 1) {
        resize(width(), 115);
        if (changing)
            setImagePath(QStringLiteral("Company Logo"));
    } else {
        resize(width(), 213);
        m_choose->setVisible(true);
        if (changing && (mImagePath.isEmpty() ||
                         mImagePath.compare(QLatin1String("%CompanyInfo20%"), Qt::CaseInsensitive) == 0))
            setImagePath(QStringLiteral("No Image"));
    }
    changing = false;
}

// A cancelled dialog or a file that doesn't exist leaves the image as it was. The path is stored
// absolute, so it doesn't depend on the working directory, and with the platform's own separators.
void ImageSidebarContainer::chooseImgBtn_Action()
{
    const QString path = imagefilechooser()->choosePicture(this);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    changing = true;
    setImagePath(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    changing = false;
}

// Announces the path when changing is true; otherwise picks the matching radio button. An empty
// path selects 0, "%CompanyInfo20%" in any case selects 1, and anything else, such as a file path,
// selects 2.
void ImageSidebarContainer::setImagePath(const QString &v)
{
    mImagePath = v;
    if (changing) {
        Q_EMIT Changed(QStringLiteral("ImageData"), v);
    } else {
        const int choice = v.isEmpty() ? 0 : v.compare(QLatin1String("%CompanyInfo20%"), Qt::CaseInsensitive) == 0 ? 1 : 2;
        // Keeps the toggle from being taken for a user's choice, which would overwrite the path
        // being loaded. If the button is already checked, no toggle fires and the layout stays as
        // it is.
        m_loading = true;
        m_choices[choice]->setChecked(true);
        m_loading = false;
    }
    // Must come last, since a toggle above sets the label to "No Image".
    m_path->setText(mImagePath);
}

// ---- Host ----

DataSidebar::DataSidebar(QWidget *parent) : Container(QStringLiteral("DataSidebar"), QSize(300, 300), parent)
{
    // The host gives each kind of element a page: data, image, or a note that there are no
    // options. The first two rows naming panel classes make the builder construct those panels
    // whole, so they can be looked up and relayed right after.
    buildTable({
        control("PagePanel", "Panel").at(0, 0, 300, 300).lock(LockAll).set("PanelCount", 3).set("Value", 0),
        control("DataSidebarContainer", "DataSidebarContainer1").in("Panel", 1).at(0, 0, 300, 300).lock(LockAll),
        control("ImageSidebarContainer", "ImageSidebarContainer1").in("Panel", 2).at(0, 0, 300, 115)
            .lock(LockLeft | LockTop | LockRight),
        control("Label", "Label1").in("Panel", 3).at(20, 20, 260, 260).lock(LockLeft | LockTop | LockRight)
            .set("Text", "No Data Options For This Field Type").set("Multiline", true).set("TextAlign", 2)
            .set("Selectable", false).set("TextFont", "System"),
    });
    m_panel = single<kinds::PagePanel>(QStringLiteral("Panel"));
    m_data = single<DataSidebarContainer>(QStringLiteral("DataSidebarContainer1"));
    m_image = single<ImageSidebarContainer>(QStringLiteral("ImageSidebarContainer1"));
    relay(m_data);
    relay(m_image);
}

// The values count from 0 and match the table's pages 1, 2 and 3 in order. Switching only changes
// what is visible; neither child panel's data is touched.
void DataSidebar::DataMode() { m_panel->setValue(0); }
void DataSidebar::ImageSidebar() { m_panel->setValue(1); }
void DataSidebar::NoneMode() { m_panel->setValue(2); }

} // namespace sidebar
