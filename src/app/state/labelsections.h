#pragma once
// The sections of a layout's item lines: the lines that open and close its
// header ("<Header"…"</Header") and its footer ("<Footer"…"</Footer"). The
// print runs and the editor canvas both place a layout's parts by them.
#include <QStringList>

namespace labelsections {

// The line index of each tag; 0 where the layout has no such line.
struct Sections {
    int headerStart = 0;
    int headerEnd = 0;
    int footerStart = 0;
    int footerEnd = 0;
};

// The last line of each tag, matched on its first four characters (blanks
// trimmed, any case).
Sections find(const QStringList &items);

} // namespace labelsections
