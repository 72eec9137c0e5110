#pragma once
// The program's own tab strip: a row of equally wide tabs centred in the
// control. A click selects the tab on which the button went down, provided
// the release is over any tab; every release raises TabChanged with the
// selection that results.
#include <QString>
#include <QStringList>
#include <QWidget>

class Tabbar : public QWidget {
    Q_OBJECT
    // The selected tab under the name the other controls give their value,
    // for code that sets controls by property (the settings window's opening
    // puts the organisation tabs back on their first tab).
    Q_PROPERTY(int Value READ selectedTab WRITE setSelectedTab)
public:
    explicit Tabbar(QWidget *parent = nullptr);

    // Geometry of a row of tabs: every tab is as wide as the widest name plus
    // 20, and the row is centred (odd remainders truncated).
    struct Geometry {
        int tabWidth = -1;
        int tabMinX = -1;
        int tabMaxX = -1;
        // The tab under x, or -1 when x is not strictly between the row's ends.
        int tabAt(int x) const;
    };
    static Geometry geometryFor(const QList<int> &nameWidths, int controlWidth);
    // Width of a tab name in the strip's font ("System", 12).
    static int nameWidth(const QString &name);

    // All names, each followed by a carriage return. Setting splits at
    // carriage returns: a text ending in one gives a last, empty tab.
    QString tabs() const;
    void setTabs(const QString &text);
    QStringList tabNames() const { return m_names; }

    int selectedTab() const { return mselectedTab; }
    // Accepted when at most the last tab's index: raises TabChanged and
    // redraws. A larger value is ignored.
    void setSelectedTab(int value);

    void addTab(const QString &name);
    // Inserts before index (index = count appends); throws std::out_of_range
    // outside 0..count, leaving the tabs as they were.
    void insertTab(const QString &name, int index);
    // Throws std::out_of_range outside the tabs.
    void removeTab(int index);
    void removeAllTabs();

    bool showTopLines = true;

    // Geometry of the last paint (-1 before the first one).
    Geometry geometry() const { return m_geo; }
    int hoveringTab() const { return m_hoveringTab; }

    QSize sizeHint() const override { return {300, 24}; }

Q_SIGNALS:
    void TabChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void exitControl();

    QStringList m_names;
    int mselectedTab = 0;
    int m_hoveringTab = -1;
    bool m_mouseIsDown = false;
    bool m_pointerInside = false;
    bool m_opened = false;
    Geometry m_geo;
};
