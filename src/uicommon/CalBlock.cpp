#include "uicommon/CalBlock.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "uicommon/uicommon.h"
#include "state/clock.h"

namespace {

// The drawn area and the grid.
constexpr int kWidth = 170;
constexpr int kHeight = 140;
constexpr int kTitleBottom = 20;
constexpr int kRowHeight = 20;
constexpr int kRows = 6;
} // namespace

int CalBlock::daysInMonth(int month, int year)
{
    switch (month) {
    case 2: {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 30;
    }
}

CalBlock::DayMatrix CalBlock::monthGrid(int month, int year)
{
    DayMatrix m{};
    const QDate first(year, month, 1);
    if (!first.isValid())
        return m;
    // QDate counts Monday as 1 and Sunday as 7; the grid starts on Sunday.
    int w = first.dayOfWeek() % 7 + 1; // 1 Sunday .. 7 Saturday
    int row = 0;
    const int last = daysInMonth(month, year);
    for (int d = 1; d <= last && row < kRows; ++d) {
        m[w - 1][row] = d;
        if (w == 7) {
            w = 1;
            ++row;
        } else {
            ++w;
        }
    }
    return m;
}

CalBlock::Hit CalBlock::hitTest(int x, int y)
{
    Hit h;
    // Outside the drawn calendar (the wider and taller instances leave empty
    // space right of it and below it) a click addresses nothing.
    if (x < 0 || x > kWidth || y < 0 || y >= kHeight)
        return h;
    if (y <= kTitleBottom) {
        if (x < 15)
            h.kind = Hit::PreviousMonth;
        else if (x > 15 && x < 155)
            h.kind = Hit::Title;
        else if (x > 155)
            h.kind = Hit::NextMonth;
        return h;
    }
    int column;
    if (x <= 35)
        column = 0;
    else if (x <= 55)
        column = 1;
    else if (x <= 75)
        column = 2;
    else if (x <= 95)
        column = 3;
    else if (x <= 115)
        column = 4;
    else if (x <= 135)
        column = 5;
    else
        column = 6;
    h.kind = Hit::Day;
    h.column = column;
    h.row = (y - kTitleBottom) / kRowHeight;
    return h;
}

CalBlock::Colours CalBlock::defaultColours()
{
    return {QColor(238, 238, 204), QColor(255, 153, 51), QColor(255, 204, 153), QColor(153, 153, 153),
            QColor(0, 0, 0),       QColor(0, 153, 0),    QColor(0, 0, 0),       QColor(0, 0, 0)};
}

CalBlock::Colours CalBlock::dueBackColours()
{
    return {QColor(255, 255, 255), QColor(0, 153, 0),     QColor(213, 213, 213), QColor(147, 147, 147),
            QColor(0, 118, 0),     QColor(255, 255, 255), QColor(255, 255, 255), QColor(54, 54, 54)};
}

void CalBlock::setColours(const Colours &c)
{
    bottomback = c.bottomback;
    topbar = c.topbar;
    wendcolor = c.wendcolor;
    breaklines = c.breaklines;
    borderlines = c.borderlines;
    axarrows = c.axarrows;
    titlecolor = c.titlecolor;
    mainTextColor = c.mainTextColor;
    update();
}

CalBlock::CalBlock(QWidget *parent) : QWidget(parent)
{
    const QDateTime t = label::now();
    setIddate(QDate(t.date().year(), t.date().month(), 1));
    iddate2 = t;
    Monthnames = QStringLiteral("January,February,March,April,May,June,July,August,September,October,November,December")
                     .split(QLatin1Char(','));
    if (!UseCustomColors)
        setColours(defaultColours());
}

void CalBlock::setIddate(const QDate &d)
{
    m_iddate = d;
    // The grid always starts on the weekday of the month's first day, even
    // when the owner passes another day of the month.
    m_dates = d.isValid() ? monthGrid(d.month(), d.year()) : DayMatrix{};
    update();
}

void CalBlock::previousMonth()
{
    setIddate(QDate(m_iddate.year(), m_iddate.month(), 1).addMonths(-1));
}

void CalBlock::nextMonth()
{
    setIddate(QDate(m_iddate.year(), m_iddate.month(), 1).addMonths(1));
}

void CalBlock::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, false);
    const int r = cornerRadius;

    uicommon::fillRoundRect(g, QRect(0, 0, 170, 140), r, r, bottomback);

    uicommon::fillRoundRect(g, QRect(0, 0, 35, 140), r, r, wendcolor);
    g.fillRect(QRect(20, 0, 15, 140), wendcolor);
    uicommon::fillRoundRect(g, QRect(135, 0, 35, 140), r, r, wendcolor);
    g.fillRect(QRect(135, 0, 15, 140), wendcolor);

    for (int y : {39, 59, 79, 99, 119})
        uicommon::drawLine(g, 0, y, 170, y, breaklines);

    uicommon::fillRoundRect(g, QRect(0, 0, 170, 20), r, r, topbar);
    g.fillRect(QRect(0, 10, 170, 10), topbar);

    uicommon::drawLine(g, 0, 20, 170, 20, borderlines);
    uicommon::drawRoundRect(g, QRect(0, 0, 170, 140), r, r, borderlines, 1);

    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(axarrows);
    g.drawPolygon(QPolygon({QPoint(5, 10), QPoint(12, 4), QPoint(12, 16)}));
    g.drawPolygon(QPolygon({QPoint(165, 10), QPoint(159, 4), QPoint(159, 16)}));
    g.restore();

    if (!m_iddate.isValid())
        return;
    const int month = monthnum(), year = yearnum();

    g.setFont(uicommon::font(QStringLiteral("System"), 10, true));
    g.setPen(titlecolor);
    g.drawText(QPoint(20, 14), Monthnames.value(month - 1));
    g.drawText(QPoint(125, 14), QString::number(year));

    g.setFont(uicommon::font(QStringLiteral("System"), 10, false));
    g.setPen(mainTextColor);
    m_dates = monthGrid(month, year);
    const QDate today = label::now().date();
    for (int col = 0; col < 7; ++col) {
        for (int row = 0; row < kRows; ++row) {
            const int d = m_dates[col][row];
            if (d == 0)
                continue;
            const int x = 20 * (col + 1);
            const int y = 32 + kRowHeight * row;
            if (today.year() == year && today.month() == month && today.day() == d)
                uicommon::drawLine(g, x, y + 3, x + 10, y + 3, mainTextColor);
            g.drawText(QPoint(x, y), d < 10 ? QStringLiteral(" ") + QString::number(d) : QString::number(d));
        }
    }
}

void CalBlock::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const Hit h = hitTest(p.x(), p.y());
    switch (h.kind) {
    case Hit::PreviousMonth: previousMonth(); break;
    case Hit::NextMonth: nextMonth(); break;
    case Hit::Title: hide(); break;
    case Hit::Day: {
        const int d = m_dates[h.column][h.row];
        if (d > 0)
            iddate2.setDate(QDate(yearnum(), monthnum(), d));
        Q_EMIT DateMade();
        break;
    }
    case Hit::None: break;
    }
    e->accept();
}
