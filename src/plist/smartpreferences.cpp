/*
 * Keeps named plain values in one of two places, picked once at construction; the reads, the
 * writes and Sync branch on that choice. In domain mode a value passes through toCFType into
 * CFPreferences and is turned back on reading, and the pending state is CFPreferences' own flag.
 * In file mode reads and writes touch only the dictionary in memory, m_dirty records a change, and
 * syncPrefsFile moves the whole dictionary to or from disk. The destructor writes what is still
 * pending.
 */
#include "plist/smartpreferences.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "plist/values.h"
#include "plist/xmldictionary.h"
#include "state/exceptions.h"

namespace plist {

// Nothing is dirty yet, so in file mode the first syncPrefsFile reads the file and creates no
// folder. m_name must be set before that call, as the folder's path is built from it.
SmartPreferences::SmartPreferences(const QString &name, bool fileMode)
{
    if (name.isEmpty())
        throw RuntimeException();
    m_name = name;
    m_fileMode = fileMode;
    if (m_fileMode)
        syncPrefsFile();
}

SmartPreferences::~SmartPreferences()
{
    // In domain mode IsDirty reads a flag shared by the whole process, so a store that changed
    // nothing itself can still write another one's pending changes here.
    try {
        if (IsDirty())
            Sync(false);
    } catch (...) {
        // A store going away at the end of the run has nobody left to tell
        // but the log: a destructor must not throw, and no window is left
        // to show it.
        qWarning().noquote() << errors::caughtText("the preferences store's last write");
    }
}

QVariant SmartPreferences::Value(const QString &key, const QVariant &defaultValue) const
{
    if (m_fileMode)
        return m_dict.Lookup(key, defaultValue);
    return CFPreferences::Value(key, defaultValue);
}

CFTypePtr SmartPreferences::toCFType(const QVariant &value)
{
    try {
        // A value that is already a wrapper goes through as the same shared object, not a copy;
        // only a null pointer is refused.
        if (value.metaType() == QMetaType::fromType<CFTypePtr>()) {
            CFTypePtr w = value.value<CFTypePtr>();
            if (!w)
                throw UnsupportedFormatException();
            return w;
        }
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool() ? CFTypePtr(CFBoolean::GetTrue()) : CFTypePtr(CFBoolean::GetFalse());
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
        case QMetaType::Long:
            // All these integer kinds are widened to 64 bits, so an int 5 stored in the domain is
            // created as a 64-bit number and not as the int it was.
            return std::make_shared<CFNumber>(QVariant(value.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float:
            return std::make_shared<CFNumber>(QVariant(value.toDouble()));
        case QMetaType::QString:
            return std::make_shared<CFString>(value.toString());
        case QMetaType::QDateTime:
            return std::make_shared<CFDate>(value.toDateTime());
        case QMetaType::QByteArray:
            return std::make_shared<CFData>(value.toByteArray());
        default:
            break;
        }
        if (isDictionary(value)) {
            const Dictionary d = toDictionary(value);
            // Entries are converted recursively into a new object. One entry that cannot be held
            // throws out of the whole conversion, so no half-filled dictionary reaches the caller.
            auto out = std::make_shared<CFMutableDictionary>();
            for (int i = 0; i < d.Count(); ++i) {
                const QString k = d.Key(i);
                out->SetValue(std::make_shared<CFString>(k), toCFType(d.Value(k)));
            }
            return out;
        }
        if (isList(value)) {
            const QVariantList items = toList(value);
            auto out = std::make_shared<CFMutableArray>(int(items.size()));
            for (const QVariant &item : items)
                out->Append(toCFType(item));
            return out;
        }
    } catch (const UnsupportedFormatException &) {
        throw;
    } catch (...) {
        // Any other failure during the conversion is turned into the one exception type that
        // callers have to expect.
        throw UnsupportedFormatException();
    }
    throw UnsupportedFormatException();  // nil, colours, files and the rest
}

void SmartPreferences::setValue(const QString &key, const QVariant &value)
{
    if (m_fileMode) {
        // HasKey comes first so that a new key counts as a change even when its value is nil.
        // Numbers are compared by value: storing 1.0 over an int 1 changes nothing, and the int
        // stays.
        if (!m_dict.HasKey(key) || !valuesEqual(m_dict.Value(key), value)) {
            m_dict.setValue(key, value);
            m_dirty = true;
        }
        return;
    }
    const CFTypePtr current = CFPreferences::Value(key);
    // The conversion runs before anything is written, so a value that cannot be held throws while
    // the domain is still as it was.
    const CFTypePtr next = toCFType(value);
    if (!current || current->IsNULL() || !current->Equals(next.get()))
        CFPreferences::SetValue(key, next);
}

void SmartPreferences::Remove(const QString &key)
{
    if (m_fileMode) {
        if (m_dict.Remove(key))
            m_dirty = true;
        return;
    }
    // A null value removes the key. Unlike file mode, this raises the pending flag even when the
    // key was not there.
    CFPreferences::SetValue(key, nullptr);
}

QVariant SmartPreferences::ValueAsArray(const QString &key) const
{
    // The invalid default marks a missing key, so a nil stored in file mode also reads as an empty
    // list here.
    const QVariant v = Value(key, QVariant());
    if (!v.isValid())
        return QVariantList();
    if (isList(v))
        return toList(v);
    return QVariant();
}

QVariant SmartPreferences::ValueAsDict(const QString &key) const
{
    const QVariant v = Value(key, QVariant());
    if (!v.isValid())
        return fromDictionary(Dictionary());
    if (isDictionary(v))
        return fromDictionary(toDictionary(v));  // a copy of its own
    return QVariant();
}

void SmartPreferences::Sync(bool force)
{
    // In file mode a forced call with nothing pending goes on to read the file again, as
    // syncPrefsFile picks its direction by m_dirty.
    if (!force && !IsDirty())
        return;
    if (m_fileMode)
        syncPrefsFile();
    else
        CFPreferences::Sync();
}

bool SmartPreferences::IsDirty() const { return m_fileMode ? m_dirty : CFPreferences::Dirty(); }

QString SmartPreferences::AppSupportFolder(bool create) const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        qWarning("Can't locate app data folder");
        return QString();
    }
    const QString folder = QDir(base).absoluteFilePath(m_name);
    QFileInfo info(folder);
    if (!info.exists()) {
        // The path is returned although no folder is there, so a caller that needs the folder has
        // to test for it, as syncPrefsFile does.
        if (!create)
            return folder;
        if (!QDir().mkpath(folder)) {
            qWarning("Can't create App data folder at: %s", qPrintable(folder));
            return QString();
        }
        // QFileInfo keeps what it has read from the disk, so a new one is needed to see the folder
        // just made.
        info = QFileInfo(folder);
    }
    if (!info.isDir()) {
        qWarning("App data folder not a dir at: %s", qPrintable(folder));
        return QString();
    }
    return folder;
}

void SmartPreferences::syncPrefsFile()
{
    // The folder is created only when there is something to write; a plain read leaves the disk
    // untouched.
    const QString folder = AppSupportFolder(m_dirty);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QString file = QDir(folder).absoluteFilePath(QStringLiteral("Preferences.plist"));
    if (m_dirty) {
        if (XMLDictionary::SaveXML(m_dict, file, true))
            m_dirty = false;
        else
            qWarning("Can't save prefs at: %s", qPrintable(file));
        return;
    }
    // A missing file is the normal state before the first save and is passed over without a log
    // line.
    if (QFileInfo::exists(file) && !XMLDictionary::LoadXML(m_dict, file))
        qWarning("Can't read prefs at: %s", qPrintable(file));
}

} // namespace plist
