#pragma once
// A styled data text in a text area and back, through the RTF codec
// (layout/rtf.h): what the codec reads becomes the area's blocks and
// character formats, and what the area holds is written by the codec again.
// A text put in and read out unchanged gives the same bytes, since only
// what the codec knows is carried (font, size, bold, italic, underline,
// colour, alignment, paragraphs, line breaks).
#include "layout/rtf.h"

#include <QString>

class QTextDocument;

namespace rtfedit {

void setDocument(QTextDocument *target, const rtf::Document &doc);
rtf::Document documentOf(const QTextDocument *source);

// The same for RTF text.
void setRtf(QTextDocument *target, const QString &rtfText);
QString rtfOf(const QTextDocument *source);

} // namespace rtfedit
