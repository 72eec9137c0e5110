// The record picker (see listwindow.h).
#include "pickers/listwindow.h"

#include <QScopedValueRollback>
#include "platform/savefile.h"

#include <algorithm>

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "layout/labelsources.h"
#include "layout/labelmodel.h"
#include "layout/macroman.h"
#include "mainwindow/columns.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "personality/personalityfiles.h"
#include "pickers/printtimefields.h"
#include "prefs/prefslinks.h"
#include "records/booking.h"
#include "records/datastore.h"
#include "records/fines.h"
#include "records/itemlookup.h"
#include "records/locmove.h"
#include "records/lookuputil.h"
#include "records/recordrows.h"
#include "records/userlookup.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/smallcontrols.h"
#include "uitable/pictures.h"
#include "ui/uiservice.h"
#include "state/labelrun.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QPainter>
#include <QSaveFile>

namespace pickers {

namespace du = databaseutils;
using mainwin::LB_DataOnDemand;
using tablewin::control;
using lookuputil::same;
using tablewin::rgb;

QPointer<ListWindow> ListWindow::s_open;

namespace {

constexpr int kWidth = 793;
constexpr int kHeight = 520;
// The item list shows at most this many of the table's columns.
constexpr int kItemColumns = 30;

struct SearchKind {
    const char *datalist;
    const char *base;
    QStringList columns;
};

QStringList numbered(const char *prefix, std::initializer_list<int> numbers)
{
    QStringList out;
    for (int n : numbers)
        out << QLatin1String(prefix) + QString::number(n);
    return out;
}

const QList<SearchKind> &searchKinds()
{
    static const QList<SearchKind> kinds = {
        {"halvxuser", "SELECT * FROM users",
         numbered("userfield", {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})},
        {"halvxitem", "SELECT * FROM items",
         numbered("itemfield", {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})},
        {"halvxloc", "SELECT * FROM locations",
         numbered("locfield", {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})},
        {"halvxlog", "SELECT * FROM log",
         {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("itemid"), QStringLiteral("userid"),
          QStringLiteral("dispnum"), QStringLiteral("serial"), QStringLiteral("username")}},
    };
    return kinds;
}

// The picker's controls in creation order.
tablewin::LayoutTable pickerTable()
{
    const auto button = [](const char *name, const char *text, int x, int y, int w, int h) {
        return control("ButtonBox", name)
            .at(x, y, w, h)
            .set("text", QString::fromLatin1(text))
            .set("cornerWidth", 5)
            .set("cornerHeight", 5)
            .set("borderWidth", 1)
            .set("textAlign", 1)
            .set("textSize", 12)
            .set("textFont", QStringLiteral("System"))
            .set("UseDefaultColors", true)
            .set("showsMouseOver", true)
            .set("showsMouseDown", true)
            .set("isDefault", false);
    };
    // The two orange titled frames: the search above, the list below.
    const auto frame = [](const char *name, int y, int h, const char *title) {
        return control("RectBox", name)
            .at(11, y, 770, h)
            .set("colour", rgb(0xFF6600))
            .set("linesize", 3)
            .set("title", QString::fromLatin1(title));
    };
    return {
        frame("RoundRectangle11", 113, 364, "Choose An Item Below"),
        control("LB_DataOnDemand", "ListBox1")
            .in("RoundRectangle11")
            .at(31, 144, 724, 320)
            .set("ColumnCount", 30)
            .set("ColumnWidths", QStringLiteral("100,340,90,100,195,100%"))
            .set("HasHeading", true)
            .set("DefaultRowHeight", 22)
            .set("TextFont", QStringLiteral("Helvetica"))
            .set("TextSize", 11)
            .set("SelectionType", 1)
            .set("ColumnsResizable", true)
            .set("GridLinesHorizontal", 1),
        control("Rectangle", "ScrollBack")
            .in("RoundRectangle11")
            .at(754, 143, 17, 320)
            .set("FillColor", rgb(0xFFFFFF))
            .set("BorderWidth", 1)
            .set("TopLeftColor", rgb(0xBFBFBF))
            .set("BottomRightColor", rgb(0xBFBFBF)),
        control("ScrollBar", "ScrollBar1")
            .in("RoundRectangle11")
            .at(754, 144, 16, 318)
            .set("Minimum", 0)
            .set("Maximum", 100)
            .set("Value", 0)
            .set("LineStep", 1)
            .set("PageStep", 20)
            .set("LiveScroll", false),
        button("PushButton1", "OK", 712, 489, 69, 20),
        button("PushButton2", "Cancel", 631, 489, 69, 20),
        frame("RoundRectangle111", 10, 94, "To Find A Record Type What You Require Below And Press Return"),
        control("Label", "StaticText1")
            .in("RoundRectangle111")
            .at(384, 39, 376, 50)
            .set("Multiline", true)
            .set("TextFont", QStringLiteral("Arial"))
            .set("TextSize", 10)
            .set("TextColor", rgb(0x000000))
            .set("Selectable", false),
        button("Box1", "Show All", 229, 70, 132, 22).in("RoundRectangle111").set("textFont", QStringLiteral("Arial")),
        control("Canvas", "Canvas1").in("RoundRectangle111").at(82, 39, 21, 22),
        control("TextField", "TextField1")
            .in("RoundRectangle111")
            .at(103, 39, 258, 22)
            .set("TextFont", QStringLiteral("Arial"))
            .set("BackColor", rgb(0xFFFFFF))
            .set("Border", true),
        button("batchbutton", "Add To Batch", 11, 489, 150, 20).hidden(),
        control("Listbox", "ListBox1O")
            .at(849, 125, 739, 320)
            .hidden()
            .disabled()
            .set("ColumnCount", 10)
            .set("ColumnWidths", QStringLiteral("150,150,200,100,100,250"))
            .set("HasHeading", true)
            .set("TextFont", QStringLiteral("System"))
            .set("TextSize", 12)
            .set("SelectionType", 1)
            .set("ColumnsResizable", true),
    };
}

Dictionary &prefs() { return init::prefsdictionary; }

} // namespace

// ---- Search --------------------------------------------------------------------

du::BoundQuery searchQuery(const QString &datalist, const QString &text, int serverType)
{
    for (const SearchKind &k : searchKinds()) {
        if (!same(datalist, QLatin1String(k.datalist)))
            continue;
        // MySQL reads a backslash inside a LIKE pattern as its escape: one
        // typed is doubled there, so `\'` is the two characters typed.
        // An accented letter typed or stored as a letter and its combining
        // marks (pasted from another system's file names) is looked for in
        // both forms, which a server compares as different texts.
        QStringList forms{text.normalized(QString::NormalizationForm_C)};
        if (const QString decomposed = text.normalized(QString::NormalizationForm_D); decomposed != forms.first())
            forms << decomposed;
        QStringList terms;
        QVariantList values;
        for (QString pattern : forms) {
            if (serverType == 1)
                pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            const QString value = QLatin1Char('%') + pattern + QLatin1Char('%');
            for (const QString &c : k.columns) {
                terms << c + QStringLiteral(" like ?");
                values << value;
            }
        }
        return {QLatin1String(k.base) + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" or ")), values};
    }
    return {};
}

bool writeMissingIds(const QString &path, const QList<QStringList> &rows)
{
    QByteArray text;
    for (const QStringList &r : rows)
        text += (r.value(0) + QLatin1Char(' ') + r.value(2)).toUtf8() + '\n';
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && platform::commitWhole(file))
        return true;
    ui::msgbox(QStringLiteral("The list of missing ids could not be saved to \"%1\": %2")
                   .arg(QFileInfo(path).fileName(), platform::failureText(file)));
    return false;
}

// ---- Window ----------------------------------------------------------------------

ListWindow *ListWindow::current() { return s_open.data(); }

ListWindow *ListWindow::instance(parselabels::OpenLayout *edited, PrintTimeFieldList *fields)
{
    if (!s_open) {
        QWidget *parent = nullptr;
        if (mainwin::exists())
            parent = &mainwin::instance();
        s_open = new ListWindow(parent, edited, fields);
        // Modal from its first showing: exec() makes no window that is
        // already shown modal, and a picker left modeless let a click on the
        // page behind it move on to another record, which then took the
        // pick meant for the one the picker was opened from.
        s_open->setWindowModality(Qt::ApplicationModal);
        s_open->show();
    }
    return s_open.data();
}

ListWindow::ListWindow(QWidget *parent, parselabels::OpenLayout *edited, PrintTimeFieldList *fields)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      TableWindow(QStringLiteral("ListWindow"), QSize(kWidth, kHeight))
{
    if (edited) {
        m_evaluated = edited;
    } else {
        m_ownLayout = std::make_unique<parselabels::OpenLayout>();
        m_evaluated = m_ownLayout.get();
    }
    if (fields) {
        m_fields = fields;
    } else if (edited) {
        m_ownFields = std::make_unique<LayoutPrintTimeFields>(*edited);
        m_fields = m_ownFields.get();
    }
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ListWindow"));
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);
    setProperty("hxDesignSize", QSize(kWidth, kHeight));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    mainwin::installDataOnDemandList();
    build(pickerTable());
    parselabels::listWinOpen = true;

    LB_DataOnDemand *list = ListBox1();
    if (list) {
        list->UseBlankCellBkgdPaint = true;
        list->VisibleRowRoundingPref = 1;
        list->setOwner(this);
        list->ForwardRequestsOnly = true;
    }
    if (auto *bar = ScrollBar1())
        connect(bar, &QScrollBar::valueChanged, this, [this](int v) {
            if (ListBox1())
                ListBox1()->setScrollPosition(v);
        });
    connect(PushButton1(), &ButtonBox::Action, this, &ListWindow::PushButton1_Action);
    connect(PushButton2(), &ButtonBox::Action, this, &ListWindow::PushButton2_Action);
    connect(Box1(), &ButtonBox::MouseUp, this, &ListWindow::Box1_MouseUp);
    connect(batchbutton(), &ButtonBox::Action, this, &ListWindow::batchbutton_Action);
    connect(Canvas1(), &Canvas::Paint, this, [this](QPainter *g) {
        const int w = Canvas1()->width(), h = Canvas1()->height();
        g->setRenderHint(QPainter::Antialiasing);
        g->setPen(Qt::NoPen);
        g->setBrush(QColor(240, 240, 240));
        g->drawRoundedRect(QRectF(0, 0, w * 2, h), 5, 5);
        g->setBrush(Qt::NoBrush);
        g->setPen(QColor(255, 255, 255));
        g->drawRoundedRect(QRectF(1, 1, w * 2, h), 5, 5);
        g->setPen(QColor(120, 120, 120));
        g->drawRoundedRect(QRectF(0.5, 0.5, w * 2, h - 1), 5, 5);
        const QPixmap p = tablewin::pictures::get(QStringLiteral("Viduriv"));
        if (!p.isNull())
            g->drawPixmap(QRect(5, 4, p.width() / 2, p.height() / 2), p);
    });
    TextField1()->installEventFilter(this);
    ListBox1O()->installEventFilter(this);
    connect(ListBox1O(), &kinds::Listbox::Change, this, &ListWindow::ListBox1O_Change);
    connect(ListBox1O(), &kinds::Listbox::DoubleClick, this, [this] { PushButton1()->push(); });
    StaticText1()->setText(QString());
    TextField1()->setFocus();

    // The print-time field values as they are now: a pick handed back to
    // one row writes every other row back as it was. A handful of rows, read
    // without yielding: nothing else may run while the window is half made.
    OSFVals.clear();
    if (m_fields)
        for (int r = 0, last = m_fields->lastIndex(); r <= last; ++r)
            OSFVals << m_fields->value(r);
}

ListWindow::~ListWindow()
{
    if (ListBox1())
        ListBox1()->setOwner(nullptr);
    parselabels::listWinOpen = false;
}

void ListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        move(m.x() + (m.width() - width()) / 2, m.y());
        const int page = m.TabPanel1() ? m.TabPanel1()->value() : 0;
        if (page == 2)
            batchbutton()->show();
        if (page == 1 || page == 2)
            m.globquant.clear();
    }
}

void ListWindow::hideEvent(QHideEvent *e)
{
    // The rows are supplied only while the picker shows: however it went
    // (OK, Cancel, Escape, closed), the label walk must not go on adding
    // its texts to the row's.
    init::overlaylist = 0;
    QDialog::hideEvent(e);
}

void ListWindow::closeEvent(QCloseEvent *e)
{
    // Closed is gone: the next use builds a fresh picker, even before this
    // one is deleted.
    if (s_open == this)
        s_open.clear();
    parselabels::listWinOpen = false;
    QDialog::closeEvent(e);
}

RectBox *ListWindow::RoundRectangle11() const { return single<RectBox>(QStringLiteral("RoundRectangle11")); }
LB_DataOnDemand *ListWindow::ListBox1() const { return single<LB_DataOnDemand>(QStringLiteral("ListBox1")); }
kinds::Rectangle *ListWindow::ScrollBack() const { return single<kinds::Rectangle>(QStringLiteral("ScrollBack")); }
kinds::ScrollBar *ListWindow::ScrollBar1() const { return single<kinds::ScrollBar>(QStringLiteral("ScrollBar1")); }
ButtonBox *ListWindow::PushButton1() const { return single<ButtonBox>(QStringLiteral("PushButton1")); }
ButtonBox *ListWindow::PushButton2() const { return single<ButtonBox>(QStringLiteral("PushButton2")); }
RectBox *ListWindow::RoundRectangle111() const { return single<RectBox>(QStringLiteral("RoundRectangle111")); }
kinds::Label *ListWindow::StaticText1() const { return single<kinds::Label>(QStringLiteral("StaticText1")); }
ButtonBox *ListWindow::Box1() const { return single<ButtonBox>(QStringLiteral("Box1")); }
Canvas *ListWindow::Canvas1() const { return single<Canvas>(QStringLiteral("Canvas1")); }
kinds::TextField *ListWindow::TextField1() const { return single<kinds::TextField>(QStringLiteral("TextField1")); }
ButtonBox *ListWindow::batchbutton() const { return single<ButtonBox>(QStringLiteral("batchbutton")); }
kinds::Listbox *ListWindow::ListBox1O() const { return single<kinds::Listbox>(QStringLiteral("ListBox1O")); }

void ListWindow::setOldStyle(bool on)
{
    m_oldStyle = on;
    if (on) {
        ListBox1O()->move(ListBox1O()->parentWidget()->mapFrom(this, QPoint(26, 133)));
        ListBox1()->hide();
        ListBox1()->setEnabled(false);
        ScrollBar1()->hide();
        ScrollBar1()->setEnabled(false);
        ScrollBack()->hide();
        ListBox1O()->show();
        ListBox1O()->setEnabled(true);
    } else {
        ListBox1()->show();
        ListBox1()->setEnabled(true);
        ScrollBar1()->show();
        ScrollBar1()->setEnabled(true);
        ScrollBack()->show();
        ListBox1O()->hide();
        ListBox1O()->setEnabled(false);
    }
}

// ---- Fillers ---------------------------------------------------------------------

bool ListWindow::fill(const du::BoundQuery &query)
{
    // A picker's run starts with its fill, not with its showing: an Escape
    // or Cancel the user gives while the rows come in is held until the
    // picker shows, and then cancels this run (nothing may reset it later).
    init::cancelled = 0;
    if (same(datalist, QStringLiteral("halvxuser")))
        getcustomerlist(query);
    else if (same(datalist, QStringLiteral("halvxitem")))
        gettheitemlist(query);
    else if (same(datalist, QStringLiteral("halvxloc")))
        getlocationlist(query);
    else if (same(datalist, QStringLiteral("halvxlog")))
        getloglist(query);
    else
        return false;
    return true;
}

// kind 0 users, 1 locations, 2 transactions.
void ListWindow::fillPlain(const QString &base, const du::BoundQuery &query, const QString &defaultQuery, int kind)
{
    setOldStyle(true);
    kinds::Listbox *list = ListBox1O();
    const du::DbHandle db = du::dbopen(base);
    const du::BoundQuery run = query.isEmpty() ? du::BoundQuery(defaultQuery) : query;
    const du::RecordSetPtr rs = db ? du::datasqlselect(db, run.sql, run.values) : nullptr;
    list->DeleteAllRows();
    // Shift held as the list fills offers "Nobody" first (the keyboard's
    // state as the preferences' hook reads it).
    if (kind == 0 && init::keyboardandscreens()->shiftDown())
        list->AddRow(QStringList{QStringLiteral("0000"), QStringLiteral("Nobody"), QStringLiteral("Not Recommended")});
    const auto text = [&](const char *name, bool trim = true) {
        const du::FieldPtr f = du::getfield(rs, QLatin1String(name));
        const QString v = f ? f->StringValue() : QString();
        return trim ? v.trimmed() : v;
    };
    bool read = false;
    if (rs && !rs->atEOF()) {
        read = true;
        for (rs->MoveFirst(); !rs->atEOF(); rs->MoveNext()) {
            QStringList cells;
            if (kind == 0) {
                if (text("userfield0") == QLatin1String("*****"))
                    continue;
                // Each under the caption the user page gives its field: the
                // last two are headed by the captions of slots 22 and 25,
                // those of userfield16 and of the e-mail address.
                cells << text("userfield0")
                      << (text("userfield1", false) + QLatin1Char(' ') + text("userfield2", false) + QLatin1Char(' ') +
                          text("userfield3", false))
                             .trimmed()
                      << text("userfield5") << text("userfield16") << text("userfield19");
            } else if (kind == 1) {
                if (text("locfield0") == QLatin1String("*****"))
                    continue;
                for (const char *c : {"locfield0", "locfield1", "locfield2", "locfield3", "locfield4"})
                    cells << text(c);
            } else {
                if (text("dispnum", false) == QLatin1String("*****"))
                    continue;
                cells << text("dispnum", false) << text("date")
                      << text("username") + QStringLiteral(" - ") + text("userid") << text("serial") << text("units")
                      << text("price");
            }
            list->AddRow(cells);
            MainMod::yieldEvents();
        }
    }
    if (read) {
        QStringList headings;
        if (kind == 2) {
            QString user = init::data2title.toLower();
            if (!user.isEmpty())
                user[0] = user[0].toUpper();
            headings = {QStringLiteral("Transaction"), QStringLiteral("Date"), user, QStringLiteral("Serial"),
                        QStringLiteral("Units"), QStringLiteral("Price")};
        } else if (mainwin::exists()) {
            mainwin::main &m = mainwin::instance();
            const auto caption = [&](int i) { return m.Fieldlabel(i) ? m.Fieldlabel(i)->text() : QString(); };
            if (kind == 0) {
                const QString whole = caption(11);
                const QString second = whole.section(QLatin1Char(' '), 1, 1).trimmed();
                headings = {caption(9), second.isEmpty() ? whole : second, caption(14), caption(22), caption(25),
                            QStringLiteral(" ")};
            } else {
                headings = {caption(75), caption(76), caption(77), caption(78), caption(79), QStringLiteral(" ")};
            }
        }
        for (int i = 0; i < headings.size(); ++i) {
            auto *h = list->horizontalHeaderItem(i);
            if (!h)
                list->setHorizontalHeaderItem(i, h = new QTableWidgetItem);
            h->setText(headings.at(i));
        }
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    if (list->ListCount() > 0)
        list->setListIndex(0);
}

void ListWindow::getcustomerlist(const du::BoundQuery &query)
{
    fillPlain(init::dbNames.userbase, query, QStringLiteral("SELECT * FROM users"), 0);
}

void ListWindow::getlocationlist(const du::BoundQuery &query)
{
    fillPlain(init::dbNames.locbase, query, QStringLiteral("SELECT * FROM locations"), 1);
}

void ListWindow::getloglist(const du::BoundQuery &query)
{
    fillPlain(init::dbNames.logbase, query, QStringLiteral("SELECT * FROM log"), 2);
}

bool ListWindow::readItemColumns()
{
    m_dataTexts.clear();
    const QString folder = datastore::GetLabelTemplatesFolder();
    // Found as a macOS folder finds it, letter case aside.
    const QString path = folder.isEmpty() ? QString() : personality::entryPath(folder, QStringLiteral("Item List"));
    // Read apart from the layout engine, whose current layout (the one the
    // main window shows) stays as it is.
    const LabelManager::LayoutPtr layout =
        path.isEmpty() ? nullptr : LabelManager::KorvaneLabelLayout::readWithoutData(LabelManager::LayoutFile{path});
    const LabelManager::SectionPtr body = layout ? layout->Section(QStringLiteral("Body")) : nullptr;
    if (!body) {
        ui::msgbox(QStringLiteral("The layout \"Item List\" is not in the label templates folder, so the items "
                                  "cannot be listed."));
        return false;
    }
    for (const LabelManager::ItemPtr &item : body->items) {
        if (m_dataTexts.size() >= kItemColumns)
            break;
        if (item && (item->type().startsWith(QLatin1String("Tex"), Qt::CaseInsensitive) ||
                     item->type().startsWith(QLatin1String("Bar"), Qt::CaseInsensitive)))
            m_dataTexts << item->data();
    }
    m_headings = layout->headings.mid(0, m_dataTexts.size());
    while (m_headings.size() < m_dataTexts.size())
        m_headings << QString();
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QString text = opened ? parselabels::decodeLayoutBytes(file.readAll()) : QString();
    m_relationships = opened ? parselabels::reportRelationships(text) : QStringList();
    m_widths = parselabels::reportColumnWidths(text);
    return true;
}

void ListWindow::gettheitemlist(const du::BoundQuery &query)
{
    LB_DataOnDemand *list = ListBox1();
    list->DeleteAllRows();
    m_rows.reset();
    // The search is the record lists' search from now on: the record list
    // and the print run run it again, with its values.
    datastore::gsearch = query;
    if (!readItemColumns()) {
        pResetListBox(0, 0);
        return;
    }
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    if (!db)
        return;
    // The picker's own rows, kept while it is open: another list run
    // elsewhere cannot change what the picker's rows stand for.
    m_rows = std::make_shared<listrun::RecordRows>(
        db, query.isEmpty() ? du::BoundQuery(QStringLiteral("SELECT * FROM items")) : query, QString());
    const int n = m_rows->count();
    if (n < 0) {
        m_rows.reset();
        return;
    }
    m_columns = static_cast<int>(m_dataTexts.size());
    list->setColumnCount(qMax(m_columns, 1));
    list->setHorizontalHeaderLabels(m_headings);
    // The same widths as the record list gives the layout's columns.
    list->setLayoutColumnWidths(m_widths);
    pResetListBox(n, 0);
}

void ListWindow::pResetListBox(int rowCount, int scrollPosition)
{
    // The rows come from the shared mapping, which leaves the numbering row
    // out at the source: the count is exact.
    LB_DataOnDemand *list = ListBox1();
    list->setSortedColumn(-1);
    list->Reset(qMax(0, rowCount), scrollPosition, true);
}

void ListWindow::Open(QScrollBar *&scrollBar) { scrollBar = ScrollBar1(); }

namespace {

// A related column ("<" relation "." field ">", brackets aside) reads its
// relationship of "Item List" (from the row as resolved, when it is); any
// other column is the data text evaluated for the record.
QString columnText(parselabels::OpenLayout &layout, My_RecordSet *record, const QString &dataText,
                   const QStringList &relationships, const label::Record *row)
{
    const QString name = QString(dataText).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (!name.startsWith(QLatin1Char('<')))
        return parselabels::builddata(layout, layout.run, record, dataText, nullptr, -1, dataText, 0, row);
    try {
        return parselabels::relatedfieldformat(layout, layout.run, name.mid(1), record, relationships, row);
    } catch (const std::exception &e) {
        qWarning("HalvexPro: the picker's column %s: %s", qPrintable(dataText), e.what());
        return {};
    }
}

} // namespace

// The rows on screen are filled one after another: a fine column reads
// their loans on one connection, let go once they are all filled, not on a
// connection of its own for each row.
void ListWindow::BeforeRefresh()
{
    if (parselabels::holdsFineCode(m_dataTexts))
        m_loanFines = std::make_shared<datastore::LoanFines>();
}

void ListWindow::AfterRefresh() { m_loanFines.reset(); }

void ListWindow::RequestRowData(int dataRow)
{
    if (!m_rows)
        return;
    // Each column's data text evaluated for the row's record, as the list
    // layout prints it.
    QStringList cells;
    My_RecordSet *record = m_rows->record(dataRow);
    // The row's related columns read their relationships of "Item List"
    // once for the row, however many columns name them.
    // The query codes of the relationships read the layout the columns are
    // evaluated in, as the columns' data texts do, and its state between
    // runs.
    parselabels::OpenLayout &layout = *m_evaluated;
    parselabels::RecordNeeds needs =
        parselabels::recordNeeds(layout, layout.run, m_dataTexts, m_relationships, QString(), nullptr);
    needs.loanFines = m_loanFines;
    const label::Record row = parselabels::resolvedRecord(record, nullptr, needs);
    for (int c = 0; c < m_columns; ++c)
        cells << (record ? columnText(layout, record, m_dataTexts.at(c), m_relationships, &row) : QString());
    ListBox1()->AssignToCells(dataRow, 0, cells);
    init::overlaylist = 1;
}

QString ListWindow::cellText(My_RecordSet *record, const QString &dataText) const
{
    return columnText(*m_evaluated, record, dataText, m_relationships, nullptr);
}

void ListWindow::DoubleClick(int, int) { PushButton1()->push(); }

bool ListWindow::KeyDown(const QString &key)
{
    if (key == QStringLiteral("\r") || key == QString(QChar(3))) {
        PushButton1()->push();
        return true;
    }
    return false;
}

bool ListWindow::SortColumn(int column)
{
    if (!m_rows)
        return true;
    // A column whose data text is one field reference ("itemfield3" or
    // "[itemfield3]") sorts by that field; any other column (a related
    // field, several parts) gives the query's own order.
    static const QRegularExpression single(QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?$"));
    const QRegularExpressionMatch field = single.match(m_dataTexts.value(column).trimmed());
    const QString name = field.hasMatch() && m_rows->columnNames().contains(field.captured(1), Qt::CaseInsensitive)
                             ? field.captured(1)
                             : QString();
    const int server = m_rows->database() ? du::sqlServerOf(m_rows->database()) : datastore::dbconn.server;
    const QString order =
        listrun::sortClause(name, false, ListBox1()->ColumnSortDirection(column) == -1, server, m_rows->database());
    m_rows = std::make_shared<listrun::RecordRows>(m_rows->database(), m_rows->selection(), order);
    ListBox1()->Reset(qMax(0, m_rows->count()), 0, true);
    return true;
}

// ---- QuantityPicker ---------------------------------------------------------------

int ListWindow::ListIndexDOD() const { return ListBox1()->ListIndexDOD(); }
int ListWindow::ListCountDOD() const { return ListBox1()->ListCountDOD(); }
void ListWindow::ScrollPositionDataRow(int row) { ListBox1()->setScrollPositionDataRow(row); }
bool ListWindow::Selected(int row) const { return ListBox1()->Selected(row); }

QList<int> ListWindow::SelectedDataRows() const
{
    QList<int> rows = ListBox1()->SelectedRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ListWindow::Cell(int row, int column) const
{
    // From the mapping, so a row off screen reads as well as one on it.
    return m_rows ? m_rows->row(row).value(column) : QString();
}

// ---- Keys --------------------------------------------------------------------------

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const bool ret = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == TextField1()) {
        if (ret) {
            runSearch();
            return true;
        }
        if (k->key() == Qt::Key_Tab) {
            // On to the list shown: users, locations and the log are listed
            // in the plain list, and the hidden data-on-demand list cannot
            // take the focus, which would leave it in this field, where the
            // arrow keys and Return never reach a row.
            if (m_oldStyle)
                ListBox1O()->setFocus();
            else
                ListBox1()->setFocus();
            return true;
        }
        return false;
    }
    if (watched == ListBox1O()) {
        kinds::Listbox *l = ListBox1O();
        if (k->key() == Qt::Key_Escape) {
            // The plain list takes every key for itself; Escape still
            // cancels the window, as it does from the search field.
            reject();
            return true;
        }
        if (ret) {
            if (import != 1) {
                m_picked.clear();
                returnit();
            }
        } else if (k->key() == Qt::Key_Tab) {
            TextField1()->setFocus();
        } else if (k->key() == Qt::Key_Up) {
            if (l->listIndex() > 0)
                l->setListIndex(l->listIndex() - 1);
        } else if (k->key() == Qt::Key_Down) {
            if (l->listIndex() < l->ListCount() - 1)
                l->setListIndex(l->listIndex() + 1);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Buttons -------------------------------------------------------------------------

void ListWindow::runSearch()
{
    const QString text = TextField1()->text();
    if (text.isEmpty()) {
        Box1()->push();
        return;
    }
    // Behind an ODBC source the pattern is written for the server the
    // source reaches: MariaDB reads a backslash in it as it does directly.
    int server = datastore::dbconn.server;
    if (server == 2)
        if (const du::DbHandle db = du::dbopen(init::dbNames.itemsbase))
            server = du::sqlServerOf(db);
    const du::BoundQuery query = searchQuery(datalist, text, server);
    if (!query.isEmpty())
        fill(query);
}

void ListWindow::Box1_MouseUp() { fill(QString()); }

void ListWindow::ListBox1O_Change()
{
    kinds::Listbox *l = ListBox1O();
    const int r = l->listIndex();
    if (r < 0)
        return;
    StaticText1()->setText(QStringList{l->Cell(r, 0), l->Cell(r, 1), l->Cell(r, 2), l->Cell(r, 3)}.join(QLatin1Char('\r')));
}

void ListWindow::batchbutton_Action()
{
    // The label count window, made when none is open: "Add To Batch" asks
    // the count of the records chosen here, whose lines join the batch the
    // layout page's next print takes.
    if (Quantity *q = Quantity::forBatch(*this, [](const QString &lines) {
            if (mainwin::exists())
                mainwin::instance().globquant += lines;
        }))
        q->exec();
}

void ListWindow::PushButton1_Action()
{
    selectedRows.clear();
    m_picked.clear();
    const QString line = QStringLiteral(",*\r");
    // A pick for a print-time field is that field's value, not labels to
    // print: it joins no batch (a batch line would print in place of the
    // first field's value). Nor does a location picked for the shown item
    // (the hand-back's last case): it moves the item, and a batch line left
    // behind would print every later label of the record pages once per
    // location picked.
    const int context = mainwin::exists() ? mainwin::instance().imposcre : 0;
    const bool forField = context == 2;
    const bool forLocation = context != 1 && context != 2 && context != 3 && import != 1;
    QString noBatch;
    QString &batch = forField || forLocation || !mainwin::exists() ? noBatch : mainwin::instance().globquant;
    if (m_oldStyle) {
        kinds::Listbox *l = ListBox1O();
        for (int r = 0; r < l->ListCount(); ++r) {
            const QTableWidgetItem *item = l->item(r, 0);
            if (!item || !item->isSelected())
                continue;
            batch += l->Cell(r, 0) + line;
            selectedRows << r;
            m_picked << l->Cell(r, 0);
        }
    } else if (batch.trimmed().isEmpty()) {
        LB_DataOnDemand *list = ListBox1();
        if (list->SelCountDOD() < 1) {
            ui::msgbox(QStringLiteral("You need to choose an item"));
        } else {
            // The selected data rows in list order and each row's id from the
            // mapping: no row has to be on screen to be read.
            for (int r : list->SelectedRows()) {
                const QString id = m_rows ? m_rows->id(r) : QString();
                batch += id + line;
                selectedRows << r;
                m_picked << id;
            }
        }
    }
    init::overlaylist = 0;
    returnit();
}

void ListWindow::PushButton2_Action()
{
    init::overlaylist = 0;
    cancelit();
}

void ListWindow::cancelit()
{
    if (mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        if (same(m.gloc, QStringLiteral("mode"))) {
            ui::msgbox(QStringLiteral("Exiting Multi Item Entry Mode"));
            m.gloc.clear();
        }
    }
    init::cancelled = 1;
    close();
}

void ListWindow::reject()
{
    // A batch booking asks for its user here and stops when the picker was
    // cancelled: Escape or the close box must not let it book every line to
    // whatever id the booking page happened to hold.
    if (!m_handingBack && init::cancelled == 0) {
        cancelit();
        if (!isVisible())
            return;
    }
    QDialog::reject();
}

// ---- Hand-back ---------------------------------------------------------------------------

QStringList ListWindow::pickedIds() const
{
    if (!m_picked.isEmpty())
        return m_picked;
    // Return in the plain list hands back without OK: its selection.
    QStringList ids;
    if (m_oldStyle) {
        kinds::Listbox *l = ListBox1O();
        for (int r = 0; r < l->ListCount(); ++r)
            if (l->item(r, 0) && l->item(r, 0)->isSelected())
                ids << l->Cell(r, 0);
        if (ids.isEmpty() && l->listIndex() >= 0)
            ids << l->Cell(l->listIndex(), 0);
    } else if (m_rows) {
        for (int r : ListBox1()->SelectedRows())
            ids << m_rows->id(r);
    }
    return ids;
}

bool ListWindow::returnit()
{
    if (import == 1) {
        const QString path = QFileDialog::getSaveFileName(this, QString(), QStringLiteral("MissingItems.txt"));
        if (!path.isEmpty()) {
            QList<QStringList> rows;
            kinds::Listbox *l = ListBox1O();
            for (int r = 0; r < l->ListCount(); ++r)
                rows << QStringList{l->Cell(r, 0), l->Cell(r, 1), l->Cell(r, 2)};
            writeMissingIds(path, rows);
        }
    }
    const QStringList ids = pickedIds();
    if (ids.isEmpty()) {
        ui::msgbox(QStringLiteral("You haven't chosen an option"));
        return false;
    }
    const QString id = ids.first();
    const int context = mainwin::exists() ? mainwin::instance().imposcre : 0;
    if (context == 1 && mainwin::exists()) {
        mainwin::main &m = mainwin::instance();
        const bool component =
            m.Toplabel() && m.Toplabel()->text().contains(QLatin1String("Component"), Qt::CaseInsensitive);
        if (same(datalist, QStringLiteral("halvxuser"))) {
            m.userid()->setText(id);
            m.itemid()->setFocus();
            if (m_lookups)
                m_lookups->lookupUser();
        } else if (same(datalist, QStringLiteral("halvxitem")) && component && mode == 1) {
            m.userid()->setText(id);
            m.itemid()->setFocus();
            mode = 0;
        } else if (same(datalist, QStringLiteral("halvxitem"))) {
            handBackItems(ids);
        } else if (same(datalist, QStringLiteral("halvxloc"))) {
            m.userid()->setText(id);
            m.itemid()->setFocus();
        }
    } else if (context == 3) {
        handBackPointOfSale(id);
    } else if (context == 2) {
        if (!handBackPrintTimeField(id))
            return false;
    } else if (import != 1) {
        handBackLocation(id);
    }
    const QScopedValueRollback handingBack(m_handingBack, true);
    close();
    return true;
}

void ListWindow::handBackItems(const QStringList &ids)
{
    mainwin::main &m = mainwin::instance();
    m.itemid()->setText(ids.join(QLatin1Char(',')));
    if (m.Toplabel() && m.Toplabel()->text().contains(QLatin1String("Component"), Qt::CaseInsensitive))
        return;
    if (ids.size() < 2) {
        if (m_lookups)
            m_lookups->lookupItem(QString());
        m.recordBrowseLbl()->setText(QStringLiteral("1"));
        m.recordBrowseLbl()->hide();
        m.recordBrowseNext()->hide();
        m.recordBrowsePrev()->hide();
    } else {
        for (const QString &id : ids) {
            if (m_lookups)
                m_lookups->lookupItem(id);
            MainMod::yieldEvents();
        }
        if (m_lookups)
            m_lookups->lookupItem(ids.first());
        m.recordBrowseLbl()->setText(QStringLiteral("1"));
        m.recordBrowseLbl()->show();
        m.recordBrowseNext()->show();
        m.recordBrowsePrev()->show();
        m.recordBrowsePrev()->setEnabled(false);
        m.bookingViewingItem = 0;
    }
    const auto shown = [](QWidget *w) { return w && !w->isHidden(); };
    if (shown(m.bookquancan()))
        m.BookQuantity()->setFocus();
    else if (shown(m.dueback()) && !Dictionary::boolOf(prefs().Lookup(QStringLiteral("skipdueback"), false)))
        m.dueback()->setFocus();
    else if (const int bm = prefs().Lookup(QStringLiteral("bookingmode"), 0).toInt(); bm != 13 && bm != 14)
        m.userid()->setFocus();
}

void ListWindow::handBackPointOfSale(const QString &id)
{
    if (!m_till)
        return;
    datastore::PointOfSale &pos = *m_till;
    if (same(datalist, QStringLiteral("halvxuser"))) {
        pos.setposcustomer(id);
        // Mode 1 reads the customer back from the till's field.
        if (m_lookups && m_lookups->lookupCustomer(pos))
            pos.focusposproductcode();
    } else if (same(datalist, QStringLiteral("halvxitem"))) {
        pos.setposproductcode(id);
        // The till looks up what its field holds, as if typed there.
        if (pos.poslookupitem(0, pos.posproductcode())) {
            pos.booktolist();
            pos.setposquantity(QStringLiteral("1"));
            pos.setposproductcode(QString());
            pos.focusposproductcode();
        }
    }
}

std::optional<QString> ListWindow::printTimeValue(const QString &id) const
{
    if (returnField.trimmed().isEmpty())
        return id;
    struct Kind {
        const char *datalist, *table, *key;
        QString (*column)(const QString &);
        const QString &base;
    };
    const Kind kinds[] = {
        {"halvxitem", "items", "itemfield0", mainwin::itemfieldMap, init::dbNames.itemsbase},
        {"halvxuser", "users", "userfield0", mainwin::userfieldMap, init::dbNames.userbase},
        {"halvxloc", "locations", "locfield0", mainwin::locfieldMap, init::dbNames.locbase},
    };
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&](const Kind &k) { return same(datalist, QLatin1String(k.datalist)); });
    if (kind == std::end(kinds))
        return std::nullopt;
    // The heading as the row shows it, spaces and all; or the field named by
    // its column, as the layouts also write it ("itemfield1").
    QString column = kind->column(returnField);
    if (column.isEmpty()) {
        const QString prefix = QLatin1String(kind->key).chopped(1);
        const QString named = returnField.trimmed();
        bool number = false;
        if (named.startsWith(prefix, Qt::CaseInsensitive))
            named.mid(prefix.size()).toUInt(&number);
        if (number && named.mid(prefix.size()).size() <= 3)
            column = prefix + named.mid(prefix.size());
    }
    if (column.isEmpty())
        return std::nullopt;
    const du::DbHandle db = du::dbopen(kind->base);
    if (!db)
        return std::nullopt;
    const du::RecordSetPtr rs = du::datasqlselect(
        db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(du::quoteIdentifier(column, du::sqlServerOf(db)), QLatin1String(kind->table),
                 QLatin1String(kind->key)),
        {id});
    std::optional<QString> value;
    if (rs) {
        // No such record: the row gets the picked id.
        value = id;
        if (!rs->atEOF())
            if (const du::FieldPtr f = du::getfield(rs, column))
                value = f->StringValue();
    }
    du::dbclose(db);
    return value;
}

bool ListWindow::handBackPrintTimeField(const QString &id)
{
    const std::optional<QString> value = printTimeValue(id);
    if (!value)
        return false;
    // A picker opened for no editor has no print-time fields to write.
    if (!m_fields)
        return false;
    PrintTimeFieldList &fields = *m_fields;
    const int last = fields.lastIndex();
    const int row = mainwin::exists() ? mainwin::instance().impoind : -1;
    // A row the list no longer has: nothing is written and the picker stays
    // open, rather than leaving the other rows rewritten and the canvas
    // waiting on indraw.
    if (row < 0 || row > last)
        return false;
    parselabels::indraw() = 1;
    for (int r = 0; r <= last && r < OSFVals.size(); ++r) {
        fields.setValue(r, OSFVals.at(r));
        MainMod::yieldEvents();
    }
    fields.setValue(row, *value);
    fields.redraw();
    parselabels::indraw() = 0;
    return true;
}

void ListWindow::handBackLocation(const QString &id)
{
    if (!mainwin::exists())
        return;
    mainwin::main &m = mainwin::instance();
    m.update = 1;
    if (m.Itemfield(35))
        m.Itemfield(35)->setText(id);
    if (same(m.gloc, QStringLiteral("mode")))
        m.gloc = m.Itemfield(35) ? m.Itemfield(35)->text() : id;
    m.userid()->setText(id);
    m.itemid()->setText(m.Itemfield(0) ? m.Itemfield(0)->text() : QString());
    if (m_lookups)
        m_lookups->changeLocation();
}

// ---- Openers ---------------------------------------------------------------------------------

void openPicker(const QString &datalist, int mode, BookingLookups *lookups, datastore::PointOfSale *till)
{
    QPointer<ListWindow> w = ListWindow::instance(nullptr);
    w->setLookups(lookups);
    w->setTill(till);
    w->datalist = datalist;
    w->fill(QString());
    w->mode = mode;
    // Shown modal as it is made (instance()), so that over a modal window
    // (the handheld import window asking a batch's user, the till) it is
    // not blocked behind it.
    if (w)
        w->exec();
}

} // namespace pickers
