#pragma once
// Small drawn controls placed by many windows:
//   navInfoBar    a coloured heading bar with a title
//   RectBox       a framed group box with an optional heading strip
//   popupString   a hint bubble that sizes itself to its text once
//   crect         a rounded key that turns grey under the pointer
//   CustomheiFld  a text field whose programmatic changes can be told apart
//                 from typing
// (findbox, the bare owner-drawn canvas, is in Canvas.h.)
// Properties are public fields; owners set them and call update().
#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "uicommon/Canvas.h"

class navInfoBar : public QWidget {
    Q_OBJECT
public:
    explicit navInfoBar(QWidget *parent = nullptr);

    QColor colour{0, 0, 0};
    QString Font = QStringLiteral("System");
    QColor textColor{255, 255, 255, 0}; // every layout sets it
    int textSize = 12;
    QString title;

    // Baseline of the title: ascent + (H - height of the title wrapped to the
    // control's width) / 2, truncated.
    int titleBaseline() const;

protected:
    void paintEvent(QPaintEvent *) override;
};

class RectBox : public QWidget {
    Q_OBJECT
public:
    explicit RectBox(QWidget *parent = nullptr);

    QColor colour{0, 0, 0};
    int linesize = 3;
    QString title; // empty: no heading strip

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // The frame and the heading strip, without the title's text: drawn in
    // the painter at its origin.
    void paintFrame(QPainter &g) const;
    // The frame as last drawn, and what it was drawn for: a box behind a
    // list is repainted with the list at each of its fills, and its rounded
    // edges, drawn anew, were most of its paint.
    QPixmap m_frame;
    QSize m_frameSize;
    QColor m_frameColour;
    int m_frameLine = -1;
    bool m_frameStrip = false;
    qreal m_frameRatio = 0;
};

class popupString : public QWidget {
    Q_OBJECT
public:
    explicit popupString(QWidget *parent = nullptr);

    QColor colour{0, 0, 0};
    QString Text = QStringLiteral("Change Me");
    QColor textColour{255, 255, 255};
    int transparency = 0; // percent
    bool widHeiSet = false;

protected:
    void paintEvent(QPaintEvent *) override;
};

// A rounded rectangle shape. Its owner handles MouseDown and MouseUp (the
// Canvas signals); entering it greys the fill, leaving restores it.
class crect : public Canvas {
    Q_OBJECT
public:
    explicit crect(QWidget *parent = nullptr);

    QColor FillColor{255, 255, 255};
    QColor BorderColor{0, 0, 0};
    int BorderWidth = 1;
    int CornerWidth = 10;
    int CornerHeight = 10;
    QColor col; // the fill saved while the pointer is over the shape

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

class CustomheiFld : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomheiFld(QWidget *parent = nullptr);

    // True only while setText runs, so textChanged handlers can tell a value
    // written by the program from the user's typing.
    bool settingText = false;
    void setText(const QString &text);
};
