#pragma once
// The field names window "Edit Field Names": the fields of the item record
// with their current names, an editable copy of each name and a "Popup List"
// column, for review. Shown within the main window, not modally; both of
// its buttons close it and nothing is kept.
//
// Control object names: "ListBox1", and "Box2_0" (Cancel) and "Box2_1" (OK)
// for the two members of the button set Box2.
#include <QDialog>
#include <QPointer>
#include <QStringList>

class ButtonBox;
class QTreeWidget;

class fieldnames : public QDialog {
    Q_OBJECT
public:
    // The one window, created on first use; a closed window is replaced.
    static fieldnames *instance();
    // What the main window's opener does: shows the window within the
    // parent and fills its list with the item fields' names as its opener
    // lists them (importstuff::fieldNameListRows), each name in the first
    // two columns.
    static fieldnames *showItemFields(QWidget *parent, const QStringList &itemFields);

    QTreeWidget *ListBox1() const { return m_list; }
    ButtonBox *Box2(int index) const;

    // Sets the column kinds: 0 a check box beside the text, 1 editable
    // text, 2 a check box. Rows added later take them on.
    void ListBox1_Open();

    enum ColumnType { Default = 0, CheckBox = 2, Editable = 3 };
    int columnType(int column) const;

private:
    explicit fieldnames(QWidget *parent);
    void Layout();
    void CreateControls();
    void applyColumnTypes(int first, int last);

    QTreeWidget *m_list = nullptr;
    ButtonBox *m_box2[2] = {};
    int m_columnTypes[3] = {Default, Default, Default};
    bool m_closed = false;

    static QPointer<fieldnames> s_window;
};
