#pragma once
// A label as the renderer draws it, made with QPainter directly: text lines
// and a Code 128 symbol (zint through the barcode library), anti-aliasing
// off. Tests that read the printed label back with zbarimg use it.
#include "state/enginestate.h"
#include "barcodes/barcodes.h"

#include <QFont>
#include <QImage>
#include <QPainter>

inline QImage drawTestLabel(QSize size, const QString &code, int module = 2, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(std::max(8, size.height() / 12));
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(10, 4, size.width() - 20, size.height() / 6), Qt::AlignLeft, QStringLiteral("Item ") + code);
        const barcodes::Symbol symbol = barcodes::makecode(QStringLiteral("Code 128"), code, QStringLiteral("0"));
        barcodes::drawcode(p, symbol,
                           {.x = 20, .y = size.height() / 4, .size = 250, .height = size.height() / 2, .module = -module, .scaler = 203.0 / 72.0});
    }
    return format == QImage::Format_RGB32 ? img : img.convertToFormat(format, Qt::ThresholdDither);
}
