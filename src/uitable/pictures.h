#pragma once
// The application's built-in pictures, by name: the paper backdrop and strip
// of the main window, the maker's logo, and the small button pictures
// (Viduriv the find glass "mag.png", backArrow "backArrow.png", minus and
// plus, the layout library's check, cross, duplicate and delete, which the
// label editor's tool strip shows too, and the strip's other tool pictures
// with the rotate arrow "icRot.png", and the label editor's "NoSelection").
// They are drawn once, on first use, and kept.
#include <QPixmap>
#include <QString>

namespace tablewin::pictures {

// The picture of that name; a null pixmap for a name there is none of.
QPixmap get(const QString &name);

} // namespace tablewin::pictures
