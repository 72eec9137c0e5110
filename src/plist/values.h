#pragma once
// The values a property-list tree holds on our side, in a QVariant:
//   text (QString), flag (bool), 32-bit (int) and 64-bit (qint64) integers,
//   double and single reals, QDateTime, bytes (QByteArray), QColor, a file
//   reference (plist::FileRef), lists (QVariantList, QStringList), nested
//   dictionaries (Dictionary) and no value (an invalid QVariant).
// Every container is held by value: a tree is copied, never shared, so a
// dictionary can neither appear twice in one tree nor hold itself.
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include "state/dictionary.h"

namespace plist {

// A file named by its absolute path (the "file" element of xmldict).
struct FileRef {
    QString path;
    bool operator==(const FileRef &other) const { return path == other.path; }
};

bool isDictionary(const QVariant &v);
Dictionary toDictionary(const QVariant &v);
QVariant fromDictionary(const Dictionary &d);
bool isList(const QVariant &v);
QVariantList toList(const QVariant &v);

// Deep equality: same kind family (numbers compare by value, texts exactly,
// dictionaries by keys and values, lists item by item).
bool valuesEqual(const QVariant &a, const QVariant &b);

// The value under a key of a dictionary being filled: a dictionary read
// under a key that already holds one is merged into it (its other entries
// stay); every other value replaces what the key held.
void storeMerged(Dictionary &into, const QString &key, const QVariant &value);

} // namespace plist

Q_DECLARE_METATYPE(Dictionary)
Q_DECLARE_METATYPE(plist::FileRef)
