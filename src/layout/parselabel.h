#pragma once
// The label walk: draws one label of the current layout for one record, or
// one band of a report, on any QPainter (an image, a PDF writer, a printer,
// the editor canvas's buffer), or collects the texts of a list layout's
// columns, or writes one export row.
// Output units are device pixels: a length in millimetres becomes
// toPoints(mm, scaler) = mm / 25.4 * 72 * scaler, truncated, at the scale
// of the run the walk belongs to.
#include <QString>
#include <QStringList>

namespace parselabels {

// What one walk is given and which lines it draws (layout/runcontext.h).
struct RunContext;
struct WalkBand;
struct OpenLayout;
struct RunState;

// Walks lines[band.firstline .. band.lastline] of the layout: the layout's
// element lines (layout.doc.items()), read through the reference at every
// step, since a handler that runs during a yield may load another layout.
// The elements' data texts are evaluated for the run, whose scale and
// output kind the walk draws at. A fault in one element is recorded in the
// run's fault list (RunState::datafaults) and the walk goes on; a walk asked
// for while another is under way returns at once.
void parselabel(OpenLayout &layout, RunState &run, RunContext &context, const QStringList &lines,
                const WalkBand &band);

// Whether a walk of the lines would evaluate a serial-number text: the
// layout numbers its labels, read from its element lines as the walk reads
// them, whether or not a walk has drawn them yet.
bool numbersItsLabels(const QStringList &lines);

// Millimetres to output units at a run's dots per point, the fraction
// dropped.
int toPoints(double mm, double scaler);
// The same at the current scaler.

} // namespace parselabels
