#pragma once
// The print-time field list (customFldLst): one row per print-time field
// of the open layout, its name, the value given for this print and (never
// shown) its choices or look-up field. The rows are the engine's own
// (parselabels::document().printFields.customFldLst, {name, value, extra}),
// the one store the print, the data texts and the record picker's
// hand-back use; the list only shows and edits them.
#include <QAbstractTableModel>
#include <QTableView>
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

Q_SIGNALS:
    // A value was edited in the list.
    void CellTextChange(int row, int column);
};

class PrintTimeList : public QTableView {
    Q_OBJECT
public:
    explicit PrintTimeList(QWidget *parent = nullptr);

    PrintTimeModel *model() const { return m_model; }
    // The cell texts as the store holds them (empty outside it).
    QString Cell(int row, int column) const;
    int ListCount() const { return m_model->rowCount(); }
    // The rows shown again from the store.
    void refresh();
    // Fills the store from the open layout's print-time fields.
    void fillFromLayout();

    // The list's handlers (as a click, a double click or a drag reach them).
    bool CellClick(int row, int column, int x, int y);
    void DoubleClick();
    void LostFocus();
    void DragOver();
    void CellTextChange(int row, int column);
    // The magnifier picture (drawn on first use).
    static const QPixmap &magnifier();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    bool named(int row) const;
    // Column 0 takes 40 %, column 1 the rest; column 2 is never shown.
    void applyWidths();
    void editValue(int row);
    void lookUp(int row);
    PrintTimeModel *m_model = nullptr;
    // The rows as the list last showed them from the store (none before
    // the first showing).
    std::optional<QList<QStringList>> m_shown;
};

} // namespace sidebar
