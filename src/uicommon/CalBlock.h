#pragma once
// The program's own month calendar, drawn in a fixed 170 x 140 area at the
// control's top-left corner: a title bar with the month, the year and two
// arrows that step the month, and the days in a 7-column grid (Sunday to
// Saturday, up to six week rows). A click on a day sets iddate2 and raises
// DateMade; a click on the title hides the control.
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <array>

class CalBlock : public QWidget {
    Q_OBJECT
public:
    explicit CalBlock(QWidget *parent = nullptr);

    // ---- Plain computations ----
    static int daysInMonth(int month, int year);
    // Day numbers by weekday column (0 Sunday to 6 Saturday) and week row
    // (0 to 5); 0 for a cell without a day.
    using DayMatrix = std::array<std::array<int, 6>, 7>;
    static DayMatrix monthGrid(int month, int year);

    struct Hit {
        enum Kind { None, PreviousMonth, NextMonth, Title, Day };
        Kind kind = None;
        int column = -1;
        int row = -1;
    };
    // What a click at (x, y) addresses. Only the drawn 170 x 140 area
    // answers: a click right of it or below the last week row is None.
    static Hit hitTest(int x, int y);

    // ---- Properties ----
    // The month shown: the owner sets it to the first day of that month.
    QDate iddate() const { return m_iddate; }
    void setIddate(const QDate &d);
    // The picked date, read by the owner after DateMade.
    QDateTime iddate2;
    int monthnum() const { return m_iddate.month(); }
    int yearnum() const { return m_iddate.year(); }
    QStringList Monthnames;
    // The day numbers of the month shown.
    const DayMatrix &DatesMtx() const { return m_dates; }

    int cornerRadius = 5;
    bool UseCustomColors = false;
    QColor bottomback, topbar, wendcolor, breaklines, borderlines, axarrows, titlecolor, mainTextColor;

    // The colours the control starts with, and the set of the main window's
    // due-back calendar (drawn with a corner radius of 8).
    struct Colours {
        QColor bottomback, topbar, wendcolor, breaklines, borderlines, axarrows, titlecolor, mainTextColor;
    };
    static Colours defaultColours();
    static Colours dueBackColours();
    void setColours(const Colours &c);

    // Steps the month shown (keeps day 1, crosses year ends) and repaints.
    void previousMonth();
    void nextMonth();

    QSize sizeHint() const override { return {170, 140}; }

Q_SIGNALS:
    void DateMade();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QDate m_iddate;
    DayMatrix m_dates{};
};
