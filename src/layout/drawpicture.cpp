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

} // namespace

QImage RotatePicture(int angle, const QImage &source, int depth) { return label::rotatePicture(angle, source, depth); }

label::Scaling pictureScaling(const QString &scaling)
{
    if (scaling == QLatin1String("1"))
        return label::Scaling::Tile;
    if (scaling == QLatin1String("2"))
        return label::Scaling::TileAcross;
    if (scaling == QLatin1String("3"))
        return label::Scaling::TileDown;
    if (scaling == QLatin1String("4"))
        return label::Scaling::Stretch;
    if (scaling == QLatin1String("5"))
        return label::Scaling::None;
    return label::Scaling::AspectFit;
}

bool drawrotatedpicture(QPainter &g, int left, int top, int w, int h, double angle, const QString &scaling,
                        const QImage &picture)
{
    label::PainterRenderer r(&g);
    return r.picture({.image = picture, .box = QRect(left, top, w, h), .scaling = pictureScaling(scaling), .turn = int(angle)})
        .isEmpty();
}

namespace walk {

void drawPicture(const Element &e)
{
    const int W = toPoints(cdblg(value(e.fields, 3)), e.run->scaler);
    const int H = toPoints(cdblg(value(e.fields, 4)), e.run->scaler);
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
            fault(e.lineindex, why, *e.run);
        if (!picture.isNull()) {
            // A pixel at natural size is one dot of the editor's start
            // scale (203 dpi) on every target, as the canvas shows it:
            // counted in each target's own units a tile shrank to a sixth
            // on a page printer's 1200 dpi.
            const double perPixel = e.run->scaler > 0 ? e.run->scaler / (203.0 / 72.0) : 1.0;
            const label::Fault cannot = e.r->picture({.image = picture,
                                                      .box = QRect(e.x0, e.y, W, H),
                                                      .scaling = pictureScaling(scaling),
                                                      .turn = e.rotation,
                                                      .unitsPerPixel = perPixel});
            if (!cannot.isEmpty())
                fault(e.lineindex, cannot, *e.run);
        }
    }
    hiliteselection(*e.run, e.g, e.x, e.y, W, H, e.lineindex, e.sectioncode, e.rotation, 0);
}

} // namespace walk

} // namespace parselabels
