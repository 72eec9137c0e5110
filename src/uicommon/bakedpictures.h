#pragma once
// Pictures kept among the program's resources as their pixels, made when
// the program is built (src/app/bake) from the very drawing or decoding
// that would otherwise run at start: the main window's paper and the
// splash pictures cost more to draw or decode (some 14 M instructions of
// a start) than to copy. A name without a baked form gives a null pixmap,
// and its owner draws or decodes it as before, to the same pixels.
//
//   QPixmap p = uicommon::bakedPicture(QStringLiteral("paperStrip"));
//   if (p.isNull()) p = draw();
#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace uicommon {

// The baked picture of that name (":/HalvexPro/baked/<name>"), or a null
// pixmap when there is none or its form is not whole.
QPixmap bakedPicture(const QString &name);

// The baked form of a picture: a small header (the mark "HXPX", width,
// height, the image format) and its rows of 32-bit pixels. Only 32-bit
// formats are kept (the others give an empty array): those are what the
// pictures are drawn in and what a pixmap holds them in.
QByteArray bakedForm(const QImage &image);
// The picture of a baked form; a null image when the form is not whole.
QImage fromBakedForm(const uchar *data, qsizetype size);

} // namespace uicommon
