#pragma once
// The window as the layout engine and the list run see it (layoutsides.cpp):
// the record it shows, and the record list's place and criteria rows on the
// window's record list page.
#include "layout/recordsource.h"

namespace mainwin {

// The page panel's value of the record list page.
inline constexpr int RecordListPanelValue = 3;

// The window's shown record and print entries as a record source, read
// once (its page, the find text, the copies, the print entries labstart,
// the item and user fields); the source of no page (page 0) without the
// window. The fronts that start a print hand it to the print run.
parselabels::RecordSource shownRecord();

// Puts the record list's top edge at top (its scroll bar one pixel lower,
// the bar's backing level with it), keeping the list's bottom edge where
// the window's size puts it, above the page's buttons.
void placeRecordList(int top);
// A new listing starts without criteria rows: the captions and entries of
// the criteria are hidden and the list goes back to the top; the list
// layout then shows those it names.
void hideListCriteria();

// Installs the window's record page (parselabels::recordpage()) and the
// list run's layout reading (listrun::layoutengine()); part of linkWindow.
void linkLayoutSides();

} // namespace mainwin
