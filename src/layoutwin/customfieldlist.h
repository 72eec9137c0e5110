#pragma once
// The custom field list: the print-time fields of the current layout, one
// row each (column 0 the field's name, column 1 the value the user gives
// for this print, column 2 hidden: the "~"-separated choices of a pop-up
// field, or the record field a row backed by a data set fetches). A value
// is typed in place, chosen from the row's pop-up list or picked from a
// record list; the row's data set (its record kind) comes from the window's
// rowDatasets. One class serves every copy of the list (the main window's
// parked one, a QTableWidget, and the inspector's, a view over the engine's
// store): it draws the cells and takes the clicks, double clicks, drags and
// focus of the table it is attached to, reading and writing the cells
// through the table's model, and reaches the rest of the program through
// its Host.
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;
class QTableView;

namespace layoutwin {

class CustomFieldList : public QObject {
    // No signals: the rules are called, not connected.
public:
    class Host {
    public:
        virtual ~Host() = default;
        // Row i's data set; only its first "~"-separated part (the record
        // kind) is read. Rows past the end have none.
        virtual QStringList rowDatasets() = 0;
        // Opens the record picker on the kind ("halvxuser", "halvxitem",
        // "halvxloc", "halvxlog") for row, fetching the record field named;
        // the layout's data is loaded again afterwards, whether or not a
        // record was picked. Any other kind: no picker, the data loaded again.
        virtual void pickRecord(int row, const QString &kind, const QString &field) = 0;
        // The label (or the record list it is drawn into) drawn again.
        virtual void redraw() = 0;
        // The text edited in the text entry window; nothing when cancelled.
        virtual std::optional<QString> editText(const QString &text) = 0;
        // A label is being drawn (or the picker writes values): no redraw.
        virtual bool drawing() = 0;
        // The picture of the picker box (drawn at half its size); the
        // picker zone follows its width.
        virtual QPixmap magnifier();
    };

    // Attached to the list for its lifetime (the list owns it).
    CustomFieldList(QTableView *list, Host &host);

    // The rules, each as the list's events run them.
    // A cell's background, separators, picker box and pop-up arrows on g,
    // which spans the cell (w x h, origin at its top left).
    void paintCell(QPainter &g, const QSize &cell, int row, int column) const;
    // A click at x, y within the cell; true when the list is to do nothing
    // more with it (no selection of its own).
    bool cellClick(int row, int column, int x, int y);
    void cellTextChange(int row, int column);
    void doubleClick();
    // Always false: the drag is not refused.
    bool dragOver();
    void lostFocus();

    // The magnifier's size the picker zone follows.
    QSize magnifierSize() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString cell(int row, int column) const;
    bool emptyRow(int row) const;
    bool hasDataset(int row) const;
    void editValue(int row);
    void setValue(int row, const QString &text);
    int rowCount() const;
    int currentRow() const;

    QTableView *m_list;
    Host &m_host;
};

} // namespace layoutwin
