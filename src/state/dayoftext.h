#pragma once
// The day a text names, in every form the program reads a date: the
// user's short and long forms (a two-digit year as yearOfTwoDigits reads
// it), "yyyy-MM-dd", three numbers in the user's order, the English month
// names, and what spreadsheets write besides (2025/03/15, 20250315,
// 15-Mar-2025). The booking forms, the fines, the depreciation and the
// date boxes' calendar read dates through it, so that they agree.
#include <QDate>
#include <QString>

#include <optional>

namespace label {

// Nothing when the text, trimmed, is no date.
std::optional<QDate> dayOfText(const QString &text);

} // namespace label
