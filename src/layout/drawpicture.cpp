// Picture elements: the record's stored picture (as its data source read
// it) or a picture file, fitted
// into the element's box by its scaling mode and turned by its rotation; and
// the turning of pictures that the text and barcode elements use too.
#include "state/appstate.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/drawers.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "label/datasource.h"
#include "records/picturedecode.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace parselabels {

namespace {

// A box of more pixels than this is not made.
constexpr qint64 kMaxPicturePixels = qint64(64) * 1024 * 1024;

bool fits(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

QImage filePicture(const QString &name, QString *why)
{
    QString path = name;
    if (QFileInfo(path).isRelative() && !AppState::supportLoc().isEmpty()) {
        // A bare name is a picture of the support folder's images.
        const QString images = QDir(AppState::supportLoc()).filePath(QStringLiteral("Images/") + name);
        if (QFileInfo::exists(images))
            path = images;
    }
    // A file that cannot be read as a picture leaves the element empty; one
    // too large to draw is named in the fault list.
    const datastore::PictureRead read = datastore::readPictureFile(path);
    if (read.tooLarge)
        *why = read.refusal;
    return read.image;
}

QImage toDepth(QImage image, int depth)
{
    if (depth != 1)
        return image;
    // Black and white: whatever is dark and not see-through is black.
    for (int yy = 0; yy < image.height(); ++yy) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(yy));
        for (int xx = 0; xx < image.width(); ++xx) {
            const QRgb p = line[xx];
            line[xx] = qAlpha(p) >= 128 && qGray(p) < 128 ? 0xFF000000u : 0u;
        }
    }
    return image;
}

} // namespace

QImage RotatePicture(int angle, const QImage &source, int depth)
{
    if (source.isNull() || !fits(source.width(), source.height()))
        return {};
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return {};
    const int a = ((angle % 360) + 360) % 360;
    QImage out;
    if (a == 0) {
        out = src.copy();
    } else if (a % 90 == 0) {
        // Quarter turns move pixels, nothing is resampled.
        out = src.transformed(QTransform().rotate(a));
    } else {
        out = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return {};
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(src.width() / 2.0, src.height() / 2.0);
        p.rotate(a);
        p.translate(-src.width() / 2.0, -src.height() / 2.0);
        p.drawImage(0, 0, src);
    }
    if (out.isNull())
        return {};
    return toDepth(out.convertToFormat(QImage::Format_ARGB32_Premultiplied), depth);
}

bool drawrotatedpicture(QPainter &g, int left, int top, int w, int h, double angle, const QString &scaling,
                        const QImage &picture)
{
    if (w <= 0 || h <= 0 || picture.isNull())
        return true; // an empty box shows nothing
    if (!fits(w, h))
        return false;
    QImage box(w, h, QImage::Format_ARGB32_Premultiplied);
    if (box.isNull())
        return false;
    box.fill(Qt::transparent);
    {
        QPainter p(&box);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int pw = picture.width(), ph = picture.height();
        if (scaling == QLatin1String("1")) {
            p.fillRect(QRect(0, 0, w, h), QBrush(picture));
        } else if (scaling == QLatin1String("2")) {
            p.fillRect(QRect(0, 0, w, qMin(h, ph)), QBrush(picture));
        } else if (scaling == QLatin1String("3")) {
            p.fillRect(QRect(0, 0, qMin(w, pw), h), QBrush(picture));
        } else if (scaling == QLatin1String("4")) {
            p.drawImage(QRect(0, 0, w, h), picture);
        } else if (scaling == QLatin1String("5")) {
            p.drawImage(0, 0, picture);
        } else {
            // Aspect Fit: one factor, the smaller ratio.
            const double rw = double(w) / pw, rh = double(h) / ph;
            const double r = rw < rh ? rw : rh;
            const int dw = int(std::floor(pw * r)), dh = int(std::floor(ph * r));
            if (dw > 0 && dh > 0)
                p.drawImage(QRect(0, 0, dw, dh), picture);
        }
    }
    if (int(angle) != 0) {
        box = RotatePicture(int(angle), box, 32);
        if (box.isNull())
            return false;
    }
    g.drawImage(QPoint(left, top), box);
    return true;
}

namespace walk {

void drawPicture(const Element &e)
{
    const int W = toPoints(cdblg(value(e.fields, 3)));
    const int H = toPoints(cdblg(value(e.fields, 4)));
    const QString scaling = value(e.fields, 6);
    if (e.run->thermalout != 2) {
        QString why;
        QImage picture;
        if (e.rawdata.isEmpty()) {
            // The record's stored picture, read and decoded when its data
            // source moved onto it: nothing is opened while drawing.
            if (e.row) {
                picture = e.row->picture().image;
                why = e.row->picture().refusal;
            }
        }
        else if (e.value.contains(QLatin1Char(':')) || e.value.contains(QLatin1Char('/')) ||
                 e.value.contains(QLatin1String("\\\\")))
            picture = filePicture(e.value, &why);
        else
            picture = filePicture(e.rawdata, &why);
        if (!why.isEmpty())
            fault(e.lineindex, why);
        if (!picture.isNull() && !drawrotatedpicture(*e.g, e.x0, e.y, W, H, e.rotation, scaling, picture))
            fault(e.lineindex, QStringLiteral("no picture of %1 by %2 could be made for the element").arg(W).arg(H));
    }
    hiliteselection(e.g, e.x, e.y, W, H, e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace walk

} // namespace parselabels
