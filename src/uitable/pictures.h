#pragma once
// The application's built-in pictures, by name: the paper backdrop and strip
// of the main window, the maker's logo, and the small button pictures
// (Viduriv the find glass "mag.png", backArrow "backArrow.png", minus and
// plus, the layout library's check, cross, duplicate and delete, which the
// label editor's tool strip shows too, and the strip's other tool pictures
// with the rotate arrow "icRot.png", the label editor's "NoSelection", the
// set-up window's tick "authTick" and the new-layout wizard's data-source
// pictures "xlsx_icon.png", "db_icon.png", "fmdb_icon.png", "lb_icon.png",
// "none_icon.png", "csv_icon.png", "onscreen_icon.png", "serial_icon.png").
// They are drawn once, on first use, and kept; those the build baked
// (uicommon/bakedpictures.h: the paper backdrop and strip) are copied from
// the resources instead, to the same pixels.
#include <QPixmap>
#include <QString>

namespace tablewin::pictures {

// The picture of that name; a null pixmap for a name there is none of.
QPixmap get(const QString &name);
// The picture of that name drawn afresh, never baked or kept: what get()
// gives when nothing was baked, and what the build bakes.
QPixmap draw(const QString &name);

} // namespace tablewin::pictures
