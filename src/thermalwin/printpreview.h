#pragma once
// "Print Preview": the window in which the thermal print run shows the label
// picture it has just drawn while the Alt key is held. It keeps the last
// picture and paints it again when it is redrawn.
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "uitable/tablewindow.h"

namespace thermalwin {

class PrintPreview : public QWidget, public tablewin::TableWindow {
    Q_OBJECT
public:
    // The shared window, made on first use.
    static PrintPreview &instance();
    static bool exists();
    ~PrintPreview() override;

    QWidget *content() const override { return const_cast<PrintPreview *>(this); }
    QObject *windowObject() override { return this; }
    QWidget *Canvas1() const;

    // Draws the picture at full size with its top-left corner at the
    // canvas's, over what was drawn before.
    void drawLabel(const QImage &picture);
    const QImage &shown() const { return m_shown; }

private:
    PrintPreview();
    QImage m_shown;
    static QPointer<PrintPreview> s_window;
};

} // namespace thermalwin
