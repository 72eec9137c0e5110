#pragma once
// SmartPreferences: a small key/value store kept apart from the program's
// main preferences files. In domain mode (the mode the program uses) every
// value lives in the current application's preferences domain (wrappers.h)
// and nothing is cached; in file mode the values live in a Dictionary
// loaded from "Preferences.plist" in a folder named after the store inside
// the user's data folder, and Sync writes it back. File mode reports its
// problems only as lines in the log.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "plist/wrappers.h"
#include "state/dictionary.h"

namespace plist {

class SmartPreferences {
public:
    // An empty name is a RuntimeException.
    SmartPreferences(const QString &name, bool fileMode);
    ~SmartPreferences();
    SmartPreferences(const SmartPreferences &) = delete;
    SmartPreferences &operator=(const SmartPreferences &) = delete;

    // The value under the key, or the default when there is none.
    QVariant Value(const QString &key, const QVariant &defaultValue = QVariant()) const;
    // Stores a value when it differs from the stored one. Domain mode: a
    // value the domain cannot hold (nil, a colour ...) is an
    // UnsupportedFormatException and nothing changes.
    void setValue(const QString &key, const QVariant &value);
    void Remove(const QString &key);
    // A list: empty for a missing key, nil (invalid) for a value that is not one.
    QVariant ValueAsArray(const QString &key) const;
    // A dictionary: a fresh empty one for a missing key, nil for a value that
    // is not one. Always a copy: changing it changes nothing stored.
    QVariant ValueAsDict(const QString &key) const;
    // Writes pending changes (or, forced, always synchronises).
    void Sync(bool force);
    bool IsDirty() const;
    // File mode's folder (created when asked and missing); empty when none.
    QString AppSupportFolder(bool create) const;
    bool fileMode() const { return m_fileMode; }

    // The conversion of a plain value for the domain; UnsupportedFormatException
    // for what the domain cannot hold.
    static CFTypePtr toCFType(const QVariant &value);

private:
    void syncPrefsFile();
    QString m_name;
    bool m_fileMode = false;
    bool m_dirty = false;
    Dictionary m_dict;
};

} // namespace plist
