#pragma once
// A layout's query result held in memory with a cursor, so its rows stay
// readable after the connection that produced them is closed. Rows keep the
// source's column order; columns are read by position from 0. The cursor
// never passes the last row, so atEOF() is true while it stands on the last
// row (a one-row set is at its end at once; an empty set is not, until
// MoveLast sets the cursor to -1).
#include "state/dictionary.h"
#include "db/database.h"

#include <QVariant>
#include <optional>
#include <vector>

namespace DataManager {

class KorvaneRecordSet {
public:
    KorvaneRecordSet() = default;
    // Copies the source's rows from its current row to its end; the source
    // is left open at its end.
    explicit KorvaneRecordSet(databaseutils::RecordSet &source);

    int Count() const;
    bool atEOF() const;
    int FieldCount = -1;
    // The rows; none after Close.
    std::optional<std::vector<Dictionary>> Values = std::vector<Dictionary>{};

    // The value of a column of the current row, null when the row has no
    // such column. Without a current row (an empty set) they throw
    // std::out_of_range; after Close, std::logic_error.
    QVariant Field(const QString &name) const;
    QVariant idxField(int i) const;

    void MoveFirst() { currentIndex = 0; }
    void MoveLast();
    void MoveNext();
    void MovePrevious()
    {
        if (currentIndex > 0)
            --currentIndex;
    }
    // Rows counted from 1; any other number leaves the cursor.
    void MoveTo(int row);
    void Close() { Values.reset(); }

private:
    const std::vector<Dictionary> &rows() const;
    const Dictionary &row() const;
    int currentIndex = -1;
};

} // namespace DataManager
