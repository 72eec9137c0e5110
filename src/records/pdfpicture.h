#pragma once
// The PDF plugin's side of the picture reader (libhxpdf.so, which holds Qt
// PDF and its PDF engine): a picture file may be a PDF, of which the first
// page is the picture. The plugin is loaded with the first PDF read, so a
// start that reads none does not load the engine. Plain interface: the
// plugin needs nothing of the project's own libraries.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace datastore {
namespace pdfpicture {

// The first page of the PDF held in bytes, drawn at dotsPerInch but at no
// more than maxPixels pixels in all (a larger page is drawn smaller, keeping
// its shape), on a transparent ground. False with `problem` in words when
// the bytes are not a PDF the engine opens or it has no page.
using FirstPage = bool (*)(const QByteArray &bytes, double dotsPerInch, qint64 maxPixels, QImage *out,
                           QString *problem);
inline constexpr const char *kPlugin = "hxpdf";
inline constexpr const char *kEntry = "hx_pdf_first_page";

} // namespace pdfpicture
} // namespace datastore
