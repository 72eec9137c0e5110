#pragma once
// The report column chooser's widths: one width in percent per chosen
// column, kept at a total of 100 as the user moves one of them.
#include <QList>

namespace reportcolumns {

// The widths after the column at index was moved to value (0 to 100). The
// other columns share the difference equally, in column order, the
// rounding remainder going to the last of them; a column that reaches 0 or
// 100 stops there and the rest of its share goes to the columns that can
// still move, so the total stays 100 (90, 5, 5 with the second moved to 50
// gives 50, 50, 0). Moving a column to 100 sets every other one to 0.
QList<int> balance(QList<int> widths, int index, int value);

} // namespace reportcolumns
