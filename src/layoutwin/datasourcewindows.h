#pragma once
// The worksheet chooser (ExcelSelect) and the ODBC chooser (ODBCSelect):
// two small modal windows built from tables that finish the choice of a
// layout's workbook sheet or ODBC table. Neither keeps a choice of its own:
// each choice goes at once into the module state of excelimport or
// odbcfilemaker. A failure to read the workbook is shown and the window
// stays open with the sheet loaded before.
#include "layout/datasources.h"
#include "layoutwin/tabledwindow.h"

#include <QDialog>

class ButtonBox;
namespace kinds {
class PopupMenu;
class TextField;
} // namespace kinds

class ExcelSelect : public layoutwin::Tabled<QDialog> {
    Q_OBJECT
public:
    explicit ExcelSelect(QWidget *parent = nullptr);

    kinds::PopupMenu *PopupMenu1() const { return m_menu; }
    ButtonBox *nextBtn() const { return m_ok; }
    ButtonBox *prevBtn() const { return m_cancel; }

    // Lists the workbook's sheets and loads the first.
    void Event_Open();
    void PopupMenu1_Change();

private:
    kinds::PopupMenu *m_menu = nullptr;
    ButtonBox *m_ok = nullptr;
    ButtonBox *m_cancel = nullptr;
};

class ODBCSelect : public layoutwin::Tabled<QDialog> {
    Q_OBJECT
public:
    explicit ODBCSelect(QWidget *parent = nullptr);

    kinds::PopupMenu *PopupMenu1() const { return m_sources; }
    kinds::TextField *TextField1() const { return m_user; }
    kinds::TextField *TextField2() const { return m_password; }
    ButtonBox *nextBtn() const { return m_connect; }
    kinds::PopupMenu *PopupMenu2() const { return m_tables; }
    ButtonBox *prevBtn() const { return m_cancel; }
    ButtonBox *nextBtn1() const { return m_ok; }

    // Lists the data sources and takes the first.
    void Event_Open();
    void PopupMenu1_Change();
    void nextBtn_Action();
    void PopupMenu2_Change();
    void nextBtn1_Action();

private:
    kinds::PopupMenu *m_sources = nullptr;
    kinds::TextField *m_user = nullptr;
    kinds::TextField *m_password = nullptr;
    ButtonBox *m_connect = nullptr;
    kinds::PopupMenu *m_tables = nullptr;
    ButtonBox *m_cancel = nullptr;
    ButtonBox *m_ok = nullptr;
};

namespace parselabels {
// The engine's data-source windows: the two choosers, each shown modally.
// The start-up installs a subclass that adds the .xlsx open dialog.
class DataSourceDialogs : public DataSourceWindows {
public:
    void showExcelSelect() override;
    void showODBCSelect() override;
};
} // namespace parselabels
