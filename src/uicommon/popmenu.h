#pragma once
// The holder of one pop-up menu. A window keeps it out of sight, fills it with
// rows (texts, with a parallel list of tags), pops the menu up and receives
// the chosen text through Action. A row "-" shows as a separator line.
//
// The menu runs through uicommon::runPopupMenu, so tests choose a row with
// uicommon::ScopedMenuChooser instead of a user.
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <optional>

class QMenu;

class popmenu : public QWidget {
    Q_OBJECT
public:
    explicit popmenu(QWidget *parent = nullptr);
    ~popmenu() override;

    // The usual way to add a row: the menu item, its text in items, an empty
    // tag in RowTag (the owner stores the real tag at Count - 1) and Count + 1.
    void Addrow(const QString &text);
    // A menu item at the end; Count and the lists stay as they are.
    void Append(const QString &text);
    // A menu item before position index (index = row count appends); Count + 1,
    // the lists stay. Throws std::out_of_range outside the menu.
    void Insert(int index, const QString &text);
    // Removes the menu item at index; Count - 1, the lists stay. Throws
    // std::out_of_range outside the menu.
    void Remove(int index);
    // Replaces the menu with a new empty one and sets Count to 0; the lists
    // stay. The argument is not used.
    void DeleteAll(int count = 0);
    // DeleteAll, then empties items and RowTag. Call before filling again.
    void DeleteAllRows();
    // Pops the menu up at a global position (at the mouse without one) and
    // returns when it closes. A choice sets listIndex to the first entry of
    // items equal to the chosen text (ignoring letter case; -1 when none) and
    // raises Action with the text; a dismissed menu changes nothing. A menu
    // of no rows is not popped up.
    void open(QWidget *window = nullptr, std::optional<QPoint> position = std::nullopt);

    // The root menu; its rows are the menu items in display order.
    QMenu *popster() const { return m_popster; }

    int Count = 0;
    QStringList items;
    QStringList RowTag;
    int listIndex = 0;

    QSize sizeHint() const override { return {32, 32}; }

Q_SIGNALS:
    void Action(const QString &text);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QMenu *m_popster = nullptr;
};

// The tag of the first row of the menu with that text (letter case
// ignored), and the text of the first row with that tag; empty for none.
QString getrowtag(popmenu *menu, const QString &name);
QString getRowNameFromTag(popmenu *menu, const QString &tag);
