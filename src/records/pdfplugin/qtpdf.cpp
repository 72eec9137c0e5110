// The PDF plugin (libhxpdf.so): the first page of a PDF picture file drawn
// by Qt PDF.
#include "records/pdfpicture.h"

#include <QBuffer>
#include <QPdfDocument>

#include <algorithm>
#include <cmath>

extern "C" Q_DECL_EXPORT bool hx_pdf_first_page(const QByteArray &bytes, double dotsPerInch, qint64 maxPixels,
                                                QImage *out, QString *problem)
{
    QByteArray copy = bytes; // shared, not copied: QBuffer needs a non-const array
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    // A buffer is read at once: the document is ready (or failed) on return.
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready) {
        *problem = doc.error() == QPdfDocument::Error::IncorrectPassword
                       ? QStringLiteral("the PDF is locked with a password")
                       : QStringLiteral("the PDF cannot be read");
        return false;
    }
    if (doc.pageCount() < 1) {
        *problem = QStringLiteral("the PDF has no page");
        return false;
    }
    const QSizeF points = doc.pagePointSize(0);
    double w = points.width() * dotsPerInch / 72.0, h = points.height() * dotsPerInch / 72.0;
    if (!(w >= 1 && h >= 1)) {
        *problem = QStringLiteral("the PDF's first page has no size");
        return false;
    }
    if (w * h > double(maxPixels)) {
        const double scale = std::sqrt(double(maxPixels) / (w * h));
        w *= scale;
        h *= scale;
    }
    const QSize size(std::max(1, int(std::lround(w))), std::max(1, int(std::lround(h))));
    QImage page = doc.render(0, size);
    if (page.isNull()) {
        *problem = QStringLiteral("the PDF's first page cannot be drawn");
        return false;
    }
    *out = page;
    return true;
}
