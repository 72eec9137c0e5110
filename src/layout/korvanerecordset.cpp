/*
 * Drains an open query result into memory once; reads and cursor moves then work on that copy
 * alone. Field reads go through row() and it through rows(), so a closed set and a missing current
 * row are each caught in one place.
 */
#include "layout/korvanerecordset.h"

#include <stdexcept>

namespace DataManager {

KorvaneRecordSet::KorvaneRecordSet(databaseutils::RecordSet &source)
{
    FieldCount = source.FieldCount();
    std::vector<Dictionary> &out = *Values;
    while (!source.atEOF()) {
        Dictionary r;
        // The source counts columns from 1, idxField() from 0.
        for (int i = 1; i <= source.FieldCount(); ++i) {
            const databaseutils::FieldPtr f = source.IdxField(i);
            if (f)
                r.setValue(f->Name(), f->Value());
        }
        out.push_back(std::move(r));
        source.MoveNext();
    }
    currentIndex = 0;
}

const std::vector<Dictionary> &KorvaneRecordSet::rows() const
{
    if (!Values)
        throw std::logic_error("the record set was closed");
    return *Values;
}

const Dictionary &KorvaneRecordSet::row() const
{
    const std::vector<Dictionary> &r = rows();
    // Catches index 0 of an empty set as well as the -1 that MoveLast() leaves there.
    if (currentIndex < 0 || currentIndex >= int(r.size()))
        throw std::out_of_range("no current row");
    return r[size_t(currentIndex)];
}

int KorvaneRecordSet::Count() const
{
    return int(rows().size());
}

bool KorvaneRecordSet::atEOF() const
{
    return currentIndex == Count() - 1;
}

QVariant KorvaneRecordSet::Field(const QString &name) const
{
    return row().Lookup(name, QVariant());
}

QVariant KorvaneRecordSet::idxField(int i) const
{
    // Tested before row(), so a position past the last column reads null even without a current
    // row or after Close().
    if (i >= FieldCount)
        return {};
    const Dictionary &r = row();
    // Two columns of one name share one entry, so a row may hold fewer
    // entries than the source had columns: the missing positions read null.
    if (i < 0)
        throw std::out_of_range("negative column position");
    if (i >= r.Count())
        return {};
    return r.Value(r.Key(i));
}

void KorvaneRecordSet::MoveLast()
{
    currentIndex = Count() - 1;
}

void KorvaneRecordSet::MoveNext()
{
    if (currentIndex < Count() - 1)
        ++currentIndex;
}

void KorvaneRecordSet::MoveTo(int row)
{
    // With three rows, 3 moves to index 2, while 0 and 4 change nothing.
    if (row >= 1 && row <= Count())
        currentIndex = row - 1;
}

} // namespace DataManager
