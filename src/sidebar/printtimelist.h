#pragma once
// The print-time field list (customFldLst): one row per print-time field
// of the label editor's layout, its name, the value given for this print
// and (never shown) its choices or look-up field. The rows are that
// document's own (printFields.customFldLst, {name, value, extra}),
// the one store the print, the data texts and the record picker's
// hand-back use; the list only shows and edits them, by the rules of the
// parked list (layoutwin::CustomFieldList), which it is attached to.
#include "layoutwin/customfieldlist.h"
#include "sidebar/editorref.h"
#include "sidebar/mainside.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>
#include <optional>

namespace sidebar {

class PrintTimeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The rows were replaced or changed outside the list.
    void reload();
    // The editor's layout whose rows the model shows.
    void setEditor(parselabels::OpenLayout &layout);
    parselabels::OpenLayout &layout() const { return m_editor.layout(); }

Q_SIGNALS:
    // A value was edited in the list.
    void CellTextChange(int row, int column);

private:
    EditorRef m_editor;
};

class PrintTimeList : public QTableView {
    Q_OBJECT
public:
    explicit PrintTimeList(QWidget *parent = nullptr);
    ~PrintTimeList() override;

    PrintTimeModel *model() const { return m_model; }
    // The label editor's layout the list shows the print-time fields of
    // (the shell hands it down).
    void setEditor(parselabels::OpenLayout &layout);
    // What the list reaches of the main window (the shell hands it down).
    void setMainSide(MainSide &side) { m_side = &side; }
    MainSide &mainSide() const { return *m_side; }
    // The cell texts as the store holds them (empty outside it).
    QString Cell(int row, int column) const;
    int ListCount() const { return m_model->rowCount(); }
    // The rows shown again from the store.
    void refresh();
    // Fills the store from the open layout's print-time fields.
    void fillFromLayout();

    // The magnifier picture (drawn on first use).
    static const QPixmap &magnifier();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // Column 0 takes 40 %, column 1 the rest; column 2 is never shown.
    void applyWidths();
    PrintTimeModel *m_model = nullptr;
    MainSide *m_side = &noMainWindow();
    // What the list's rules (layoutwin::CustomFieldList, attached to the
    // list) reach of the program.
    std::unique_ptr<layoutwin::CustomFieldList::Host> m_host;
    // The rows as the list last showed them from the store (none before
    // the first showing).
    std::optional<QList<QStringList>> m_shown;
};

} // namespace sidebar
