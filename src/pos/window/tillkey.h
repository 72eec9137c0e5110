#pragma once
// The till's keys: the program's rounded key (crect) with its colours as
// design settings, so the window's table gives each key its fill and border.
// The caption labels sit inside the key; a click on them is the key's.
#include <QColor>

#include "uicommon/smallcontrols.h"

namespace poswin {

class TillKey : public crect {
    Q_OBJECT
    Q_PROPERTY(QColor FillColor READ fill WRITE setFill)
    Q_PROPERTY(QColor BorderColor READ border WRITE setBorder)
    Q_PROPERTY(int BorderWidth READ borderWidth WRITE setBorderWidth)
public:
    explicit TillKey(QWidget *parent = nullptr) : crect(parent)
    {
        CornerWidth = 16;
        CornerHeight = 16;
        BorderWidth = 0;
    }
    QColor fill() const { return FillColor; }
    void setFill(const QColor &c) { FillColor = c; update(); }
    QColor border() const { return BorderColor; }
    void setBorder(const QColor &c) { BorderColor = c; update(); }
    int borderWidth() const { return BorderWidth; }
    void setBorderWidth(int w) { BorderWidth = w; update(); }
};

// Registers the kind "crect" with the window builder (once).
void registerTillKinds();

} // namespace poswin
