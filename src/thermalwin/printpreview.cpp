/*
 * Keeps one shared preview window and the picture it shows. drawLabel paints into the kept image
 * and asks the canvas to repaint; the Paint handler then copies that image to the screen. Closing
 * the window deletes it together with its picture, and the next instance() call builds an empty
 * one.
 */
#include "thermalwin/printpreview.h"

#include <QPainter>

namespace thermalwin {

QPointer<PrintPreview> PrintPreview::s_window;

PrintPreview::PrintPreview() : QWidget(nullptr), TableWindow(QStringLiteral("PrintPreview"), QSize(1055, 869))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(1055, 869);
    setProperty("hxDesignSize", QSize(1055, 869));
    build({tablewin::control("Canvas", "Canvas1").at(-1, -1, 1056, 870).on({QStringLiteral("Paint")})});
    setHandler(QStringLiteral("Canvas1_Paint"), [this](tablewin::ControlEvent &e) {
        if (!m_shown.isNull())
            e.g->drawImage(0, 0, m_shown);
    });
}

PrintPreview::~PrintPreview()
{
    // Cleared before the base destructors run, so exists() is already false while they work.
    if (s_window == this)
        s_window = nullptr;
}

PrintPreview &PrintPreview::instance()
{
    if (!s_window)
        s_window = new PrintPreview();
    return *s_window;
}

bool PrintPreview::exists() { return !s_window.isNull(); }

QWidget *PrintPreview::Canvas1() const { return single<QWidget>(QStringLiteral("Canvas1")); }

void PrintPreview::drawLabel(const QImage &picture)
{
    // Sized from the canvas at the first label and reused after that; a larger picture is cut off
    // at the right and bottom.
    if (m_shown.isNull())
        m_shown = QImage(Canvas1()->size(), QImage::Format_RGB32);
    if (m_shown.isNull())
        return;
    QPainter p(&m_shown);
    p.drawImage(0, 0, picture);
    p.end();
    Canvas1()->update();
}

} // namespace thermalwin
