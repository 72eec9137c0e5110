#pragma once
// The list box's design settings that go beyond its Qt properties: border,
// scroll bars, grid lines, selection, sort column, and row dragging.
#include "uitable/controlfactory.h"

class QTableWidget;

namespace tablewin {

PropertyApplier listboxSettingsApplier();

// The whole-row move of a list whose rows can be dragged: row `from` goes
// before the row that was at `to` (rowCount() or more: to the end).
void moveListRow(QTableWidget *list, int from, int to);

} // namespace tablewin
