#pragma once
// The booking page's entry fields drawn as the application's style draws
// them, their panel (the base and the frame round it) kept as a picture
// from one paint to the next. The operator's every scan repaints the
// fields it fills, clears or moves the focus between; the style strokes
// each field's rounded frame anew at every paint, the most of a field's
// paint. The panel looks the same for the same size, state, palette and
// scale, so it is drawn once for each and copied after. The same holds for
// the current items list's scroll bars, shown again at each fill, and its
// heading's sections; for a field that waits empty with its cue text; and
// for the labels beside and under the fields, drawn again at each booking
// mostly with the texts they had.
class QAbstractScrollArea;
class QHeaderView;
class QLabel;
class QLineEdit;
class QWidget;

namespace bookingpage {

// Gives the field a style that keeps its panel's pictures. Nothing changes
// for a field whose window's style is not one the style factory makes (a
// style sheet's, a program's own): it keeps that style. Besides, the field
// is drawn from a kept picture of it while it has not the focus and shows
// its cue or a text it showed before, and its cue is drawn with its frame
// while it waits empty with the focus.
void keepFieldFrames(QLineEdit *field);
// Gives the area's scroll bars a style that draws each from a picture kept
// for its size, state, range, position and palette; as keepFieldFrames,
// nothing changes where the window's style is not a factory style.
void keepScrollBarPictures(QAbstractScrollArea *area);
// Gives the heading a style that draws each section from a picture kept for
// its size, state, text and place, its palette and font.
void keepHeadingPictures(QHeaderView *heading);
// Gives the label a picture of itself, kept for its text, size, palette,
// font and state, that its paints copy while it shows a plain text.
void keepLabelPictures(QLabel *label);
// Whether a field or label given its pictures above is drawn from them (the
// default) or as it draws itself; for a check that both look alike.
void setLooksKept(QWidget *widget, bool kept);
// How many paints of the field or label were copied from its pictures.
int lookCopies(const QWidget *widget);

} // namespace bookingpage
