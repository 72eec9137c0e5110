/*
 * Builds and runs two modal choosers for imported data: one picks a worksheet of an Excel file,
 * the other connects to an ODBC source and picks a table. Each constructor lays its controls out
 * from a table, looks them up by name and wires them; Event_Open then fills the first menu.
 * Choices take effect as they are made: the Change handlers pass them straight to excelimport or
 * odbcfilemaker, which hold the state. Closing a window therefore hands nothing back, and Cancel
 * does not undo a choice already passed on.
 */
#include "layoutwin/datasourcewindows.h"

#include "layout/excelimport.h"
#include "layout/odbcsource.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QSignalBlocker>

namespace {

using layoutwin::fillRows;
using layoutwin::selectFirst;
using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;
using tablewin::rgb;

// The blue band across the top with the window's heading in it.
LayoutTable band(const char *heading)
{
    // Both windows are 600 wide, so the band runs from edge to edge and the heading's 560 leaves
    // 20 on either side.
    return {
        control("Rectangle", "Rectangle4").at(0, 0, 600, 40).set("FillColor", rgb(0x327BBC)).set("BorderWidth", 0),
        control("Label", "Label2").in("Rectangle4").at(20, 10, 560, 22).set("Text", QString::fromLatin1(heading))
            .set("TextFont", QStringLiteral("Helvetica")).set("TextSize", 16).set("Bold", true)
            .set("TextColor", QColor(Qt::white)),
    };
}

// The default width suits OK and Cancel: in the worksheet chooser Cancel at 404 ends at 486, 12
// short of OK at 498, which ends at 580.
ControlRecord button(const char *name, const char *caption, int x, int y, int w = 82)
{
    return control("ButtonBox", name).at(x, y, w, 28).set("text", QString::fromLatin1(caption));
}

// With right set, the text ends beside its control: a label at 100, 190 wide, ends at 290, 11
// before the menus and fields at 301.
ControlRecord caption(const char *name, const char *text, int x, int y, int w, bool right)
{
    ControlRecord r = control("Label", name).at(x, y, w, 20).set("Text", QString::fromLatin1(text));
    if (right)
        r.set("TextAlign", 3);
    return r;
}

// Both windows: white, held at their design size, no title-bar buttons but
// the title (the worksheet chooser's, for both).
void frame(layoutwin::Tabled<QDialog> *w)
{
    w->setWindowTitle(QStringLiteral("Excel Select"));
    // CustomizeWindowHint drops the default title-bar buttons, leaving the title alone. Changing
    // the flags hides a visible widget, so this belongs in construction, before the window is
    // shown.
    w->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w->setFixedSize(w->designSize());
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

// ---- Worksheet chooser ------------------------------------------------------

ExcelSelect::ExcelSelect(QWidget *parent) : Tabled(QStringLiteral("ExcelSelect"), QSize(600, 170), parent)
{
    frame(this);
    LayoutTable t = band("Choose the excel worksheet to import from");
    t << caption("Label1", "Choose Worksheet", 129, 72, 160, false)
      << control("PopupMenu", "PopupMenu1").at(297, 71, 156, 20).on({QStringLiteral("Change")})
      << button("prevBtn", "Cancel", 404, 123) << button("nextBtn", "OK", 498, 123);
    // The controls must be built before they are looked up by name and connected.
    build(t);
    m_menu = single<kinds::PopupMenu>(QStringLiteral("PopupMenu1"));
    m_cancel = single<ButtonBox>(QStringLiteral("prevBtn"));
    m_ok = single<ButtonBox>(QStringLiteral("nextBtn"));
    connect(m_menu, &kinds::PopupMenu::Change, this, [this] { PopupMenu1_Change(); });
    // OK and Cancel both close: the sheet loaded last stays the data.
    connect(m_ok, &ButtonBox::Action, this, [this] { accept(); });
    connect(m_cancel, &ButtonBox::Action, this, [this] { reject(); });
}

void ExcelSelect::Event_Open()
{
    QStringList names;
    const QString problem = excelimport::readxlsx(names);
    // An empty text means the file was read. Otherwise the problem is shown and the menu stays
    // unfilled.
    if (!problem.isEmpty()) {
        ui::msgbox(problem);
        return;
    }
    fillRows(m_menu, names);
    // The tag is the sheet's position counted from 1, so the third name carries "3" and
    // PopupMenu1_Change selects worksheet 3 whatever its name is.
    for (int i = 0; i < names.size(); ++i)
        m_menu->setRowTag(i, QString::number(i + 1));
    selectFirst(m_menu);
}

void ExcelSelect::PopupMenu1_Change()
{
    // The index is below zero while no row is chosen, and then there is no tag to read.
    const int row = m_menu->listIndex();
    if (row < 0)
        return;
    const QString problem = excelimport::selectworksheet(m_menu->RowTag(row).toString().toInt());
    if (!problem.isEmpty())
        ui::msgbox(problem);
}

// ---- ODBC chooser -----------------------------------------------------------

ODBCSelect::ODBCSelect(QWidget *parent) : Tabled(QStringLiteral("ODBCSelect"), QSize(600, 322), parent)
{
    frame(this);
    LayoutTable t = band("Choose the data source to import from");
    t << caption("Label3", "Choose Datasource", 100, 70, 190, true)
      << control("PopupMenu", "PopupMenu1").at(301, 69, 200, 20).on({QStringLiteral("Change")})
      << caption("Label4", "User", 100, 109, 190, true)
      << control("TextField", "TextField1").at(301, 107, 200, 22).set("Text", QStringLiteral("Admin"))
      << caption("Label5", "Password", 100, 147, 190, true)
      << control("TextField", "TextField2").at(301, 145, 200, 22).set("Password", true)
      << button("nextBtn", "Connect", 301, 181, 156)
      << caption("Label1", "Choose Table", 100, 225, 190, true)
      << control("PopupMenu", "PopupMenu2").at(301, 224, 200, 20).on({QStringLiteral("Change")})
      << button("prevBtn", "Cancel", 404, 275) << button("nextBtn1", "OK", 505, 275);
    build(t);
    m_sources = single<kinds::PopupMenu>(QStringLiteral("PopupMenu1"));
    m_user = single<kinds::TextField>(QStringLiteral("TextField1"));
    m_password = single<kinds::TextField>(QStringLiteral("TextField2"));
    // The button names differ between the windows: nextBtn is Connect here, and OK is nextBtn1.
    m_connect = single<ButtonBox>(QStringLiteral("nextBtn"));
    m_tables = single<kinds::PopupMenu>(QStringLiteral("PopupMenu2"));
    m_cancel = single<ButtonBox>(QStringLiteral("prevBtn"));
    m_ok = single<ButtonBox>(QStringLiteral("nextBtn1"));
    connect(m_sources, &kinds::PopupMenu::Change, this, [this] { PopupMenu1_Change(); });
    connect(m_tables, &kinds::PopupMenu::Change, this, [this] { PopupMenu2_Change(); });
    layoutwin::connectActions(this, {
        {"nextBtn", &ODBCSelect::nextBtn_Action},
        {"nextBtn1", &ODBCSelect::nextBtn1_Action},
    });
    connect(m_cancel, &ButtonBox::Action, this, [this] { reject(); });
}

void ODBCSelect::Event_Open()
{
    fillRows(m_sources, odbcfilemaker::getodbcsources());
    selectFirst(m_sources);
}

// The source is set here, ahead of Connect, which passes only the user and password. With no row
// chosen, the name set before stays.
void ODBCSelect::PopupMenu1_Change()
{
    if (m_sources->listIndex() >= 0)
        odbcfilemaker::gmsource() = m_sources->Text();
}

// A connection that does not open leaves the table menu as it was; one that opens refills it from
// the new source.
void ODBCSelect::nextBtn_Action()
{
    if (!odbcfilemaker::openodbcconnection(m_user->text(), m_password->text()))
        return;
    fillRows(m_tables, odbcfilemaker::getodbctables());
    selectFirst(m_tables);
}

void ODBCSelect::PopupMenu2_Change()
{
    if (m_tables->listIndex() >= 0)
        odbcfilemaker::choosetable(m_tables->Text());
}

// Without a connection OK only shows the message and the window stays open, so the user can still
// connect or cancel.
void ODBCSelect::nextBtn1_Action()
{
    if (!odbcfilemaker::connected()) {
        ui::msgbox(QStringLiteral("You have not opened a connection to a database"));
        return;
    }
    accept();
}

// ---- The engine's windows ---------------------------------------------------

namespace parselabels {

void DataSourceDialogs::showExcelSelect()
{
    ExcelSelect w(QApplication::activeWindow());
    // Filling comes before exec, which blocks until the window closes. A read problem is thus told
    // first, and the chooser still opens after it.
    w.Event_Open();
    w.exec();
}

void DataSourceDialogs::showODBCSelect()
{
    ODBCSelect w(QApplication::activeWindow());
    w.Event_Open();
    w.exec();
}

} // namespace parselabels
