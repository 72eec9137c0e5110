/*
 * Tests, converts, compares and merges the plain values of a property-list tree. The kind tests
 * and conversions at the top carry the two recursive functions: valuesEqual walks two trees side
 * by side, and storeMerged folds one dictionary into another. Containers are copied on the way out
 * of a QVariant, so a changed copy has to be stored back to take effect.
 */
#include "plist/values.h"

#include <QStringList>

namespace plist {

bool isDictionary(const QVariant &v) { return v.metaType() == QMetaType::fromType<Dictionary>(); }
// A value of another kind gives an empty dictionary, so a caller that must tell the two apart asks
// isDictionary first.
Dictionary toDictionary(const QVariant &v) { return isDictionary(v) ? v.value<Dictionary>() : Dictionary(); }
QVariant fromDictionary(const Dictionary &d) { return QVariant::fromValue(d); }

bool isList(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

QVariantList toList(const QVariant &v)
{
    // A string list is rebuilt as a list of text values, so later code handles one list form only.
    if (v.metaType().id() == QMetaType::QStringList) {
        QVariantList out;
        for (const QString &s : v.toStringList())
            out << s;
        return out;
    }
    return v.toList();
}

namespace {
// A bool is not counted as a number, so in valuesEqual true and 1 differ.
bool isNumber(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}
bool isReal(int id) { return id == QMetaType::Double || id == QMetaType::Float; }
} // namespace

bool valuesEqual(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const int ia = a.metaType().id(), ib = b.metaType().id();
    if (isNumber(ia) && isNumber(ib)) {
        // One real is enough to compare both as doubles: int 3 equals 3.0. NaN equals nothing,
        // itself included, and 64-bit integers beyond 2^53 are rounded before the comparison.
        if (isReal(ia) || isReal(ib))
            return a.toDouble() == b.toDouble();
        return a.toLongLong() == b.toLongLong();
    }
    if (isDictionary(a) || isDictionary(b)) {
        if (!isDictionary(a) || !isDictionary(b))
            return false;
        const Dictionary da = toDictionary(a), db = toDictionary(b);
        // With equal counts it is enough to look up the keys of one side in the other; no extra
        // key can hide in b.
        if (da.Count() != db.Count())
            return false;
        for (int i = 0; i < da.Count(); ++i) {
            const QString k = da.Key(i);
            // HasKey keeps a missing key apart from one that holds nil.
            if (!db.HasKey(k) || !valuesEqual(da.Value(k), db.Value(k)))
                return false;
        }
        return true;
    }
    if (isList(a) || isList(b)) {
        if (!isList(a) || !isList(b))
            return false;
        // Both sides are brought to one form, so a string list and a variant list with the same
        // texts are equal.
        const QVariantList la = toList(a), lb = toList(b);
        if (la.size() != lb.size())
            return false;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!valuesEqual(la.at(i), lb.at(i)))
                return false;
        return true;
    }
    if (ia != ib)
        return false;
    // Dates compare as instants: 12:00 UTC equals 13:00 at an offset of +01:00. The validity test
    // keeps an invalid date from matching a real one.
    if (ia == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() && a.toDateTime().isValid() == b.toDateTime().isValid();
    if (a.metaType() == QMetaType::fromType<FileRef>())
        return a.value<FileRef>() == b.value<FileRef>();
    return a == b;
}

void storeMerged(Dictionary &into, const QString &key, const QVariant &value)
{
    if (isDictionary(value) && into.HasKey(key) && isDictionary(into.Value(key))) {
        // held is a copy, so it is written back below once filled. With {a: 1, b: 2} held and {b:
        // 3} added, the key ends up with {a: 1, b: 3}; dictionaries further down merge the same
        // way.
        Dictionary held = toDictionary(into.Value(key));
        const Dictionary add = toDictionary(value);
        for (int i = 0; i < add.Count(); ++i) {
            const QString k = add.Key(i);
            storeMerged(held, k, add.Value(k));
        }
        into.setValue(key, fromDictionary(held));
        return;
    }
    into.setValue(key, value);
}

} // namespace plist
