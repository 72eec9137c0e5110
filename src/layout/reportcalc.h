#pragma once
// Two steps of list reports and exports: the heading line (setheadings)
// and one column calculation of a report line (subcalc).
#include <QString>

#include <optional>

class My_RecordSet;
class QIODevice;
namespace label {
class Document;
}

namespace parselabels {

struct RunState;

// The heading row of a list run from a layout's header text (between
// "<Header>" and "</Header>"): mode -2 writes the chosen column headings of
// its "<Headings=" line (every one while the field chooser was never used)
// as one CSV record ended by CR, -4 as tab-separated text ended by CR, both
// through the one writer csvtext::line and only while exportHeadings is on; -3 sets the
// record list's title label and the columns' headings of templist. Any other
// mode does nothing. A header without a heading line writes nothing.
// The layout object read is the document's (its title and headings).
void setheadings(const label::Document &doc, const RunState &run, const QString &header, int mode, QIODevice *out);

// One column calculation for the current record: numbers and field names
// joined by "*", "+", "-", "/" and evaluated strictly from left to right
// (a+b*c is (a+b)*c); a later operator replaces one not yet used; numbers
// are read with "." as the decimal point whatever the locale; a field the
// record does not have keeps the value before it (0 at first); any other
// character is passed over; division by zero gives an infinity (IEEE).
double subcalc(const QString &expression, My_RecordSet *record);

// A record's text that is a number only in its user's own form ("12,50" in
// Germany, "1,200" in the US), as the till reads a price typed so: that
// number. Nothing for the stored form with "." (which every reader takes)
// and for text that is no number in either form. A price kept with its
// currency sign before or after the amount ("12,50 €", "€3,00", "-$4.10")
// is the amount.
std::optional<double> userFormNumber(const QString &text);

} // namespace parselabels
