#pragma once
// Wrappers over the counted objects of objects.h: one class per object
// kind, each holding at most one handle for its whole life and giving its
// count back when the last holder lets the wrapper go (std::shared_ptr).
// A wrapper that holds nothing answers neutral values (0, false, an empty
// text, list or dictionary) and its changing operations do nothing.
//
// The kinds that may be stored in the preferences domain (strings, flags,
// numbers, dates, data, arrays, dictionaries) answer isPropertyList().
// Failures are the program's error kinds (state/exceptions.h): a handle of
// another kind given to a wrapper is a TypeMismatchException, an index
// outside the array an OutOfBoundsException, a missing element where one is
// needed a NilObjectException.
#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

#include "plist/objects.h"

namespace plist {

class CFType;
using CFTypePtr = std::shared_ptr<CFType>;

class CFType {
public:
    using Ref = sys::Ref;
    // Wraps a handle: owned takes over the caller's count, otherwise the
    // wrapper retains it. Checks the kind (TypeMismatchException).
    CFType(Ref ref, bool owned);
    CFType();  // holds nothing
    virtual ~CFType();
    CFType(const CFType &) = delete;
    CFType &operator=(const CFType &) = delete;

    // The factory: the wrapper of the handle's kind (the shared flag objects
    // for a flag); a null handle gives a wrapper that holds nothing, never
    // nullptr. mutability 1 or 2 chooses the mutable containers (2 also the
    // mutable strings and data).
    static CFTypePtr NewObject(Ref ref, bool owned, int mutability = 0);
    // A handle given as a pointer-sized integer.
    static CFTypePtr FromHandle(quintptr handle);

    virtual Ref Reference() const { return m_ref; }
    bool IsNULL() const { return Reference() == nullptr; }
    // Same object (0) or not; against nullptr: 0 when nothing is held.
    qintptr Compare(const CFType *other) const;
    bool Equals(const CFType *other) const;
    quint32 Hash() const { return sys::hash(m_ref); }
    quint32 TypeID() const { return sys::typeOf(m_ref); }
    QString Description() const { return sys::describe(m_ref); }
    long RefCount() const { return sys::retainCount(m_ref); }
    void Retain() const { sys::retain(m_ref); }
    void Release() const { sys::release(m_ref); }
    static QString TypeDescription(quint32 type) { return sys::typeDescription(type); }

    // The contents as a plain value (nil for a kind without one).
    virtual QVariant VariantValue() const { return QVariant(); }
    virtual bool isPropertyList() const { return false; }

protected:
    // The kind this class wraps; 0 accepts any.
    virtual quint32 ClassID() const { return 0; }
    // Adopts a handle (constructors of the kinds), then checks its kind.
    void adopt(Ref ref, bool owned);

private:
    Ref m_ref = nullptr;
};

class CFString : public CFType {
public:
    CFString(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    explicit CFString(const QString &text);
    QString StringValue() const { return sys::stringValue(Reference()); }
    QVariant VariantValue() const override { return StringValue(); }
    bool isPropertyList() const override { return true; }

protected:
    CFString() = default;
    quint32 ClassID() const override { return sys::kStringType; }
};

class CFMutableString : public CFString {
public:
    CFMutableString(Ref ref, bool owned) : CFString() { adopt(ref, owned); }
    explicit CFMutableString(const QString &text = QString());
    void Append(const QString &text);
    void ToUppercase();
    void ToLowercase();
};

class CFBoolean : public CFType {
public:
    // The two shared objects; every flag read or written is one of them.
    static std::shared_ptr<CFBoolean> GetTrue();
    static std::shared_ptr<CFBoolean> GetFalse();
    bool Value() const;
    QVariant VariantValue() const override { return Value(); }
    bool isPropertyList() const override { return true; }
    CFBoolean(Ref ref, bool owned) : CFType() { adopt(ref, owned); }

protected:
    quint32 ClassID() const override { return sys::kBooleanType; }
};

class CFNull : public CFType {
public:
    CFNull(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    // Every null wrapper hands out the one null object.
    Ref Reference() const override;

protected:
    quint32 ClassID() const override { return sys::kNullType; }
};

class CFNumber : public CFType {
public:
    CFNumber(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    // double (code 6), float (5), int (3) or qint64 (4); any other kind is a
    // TypeMismatchException.
    explicit CFNumber(const QVariant &value);
    // By the stored code: int, qint64 or double (a float widened); nil when
    // the value does not fit.
    QVariant Value() const;
    double DoubleValue() const;
    qint64 Int64Value() const;
    int IntegerValue() const;
    bool IsFloat() const { return sys::numberIsFloat(Reference()); }
    int Type() const { return sys::numberType(Reference()); }
    QVariant VariantValue() const override { return Value(); }
    bool isPropertyList() const override { return true; }
    static std::shared_ptr<CFNumber> NaN();
    static std::shared_ptr<CFNumber> NegativeInfinity();
    static std::shared_ptr<CFNumber> PositiveInfinity();

protected:
    quint32 ClassID() const override { return sys::kNumberType; }
};

class CFDate : public CFType {
public:
    CFDate(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    CFDate();  // now
    // The instant of the date (an invalid date: now), whatever its zone.
    explicit CFDate(const QDateTime &date);
    explicit CFDate(double absoluteTime);
    double AbsoluteTime() const { return sys::dateAbsoluteTime(Reference()); }
    QDateTime toDateTime() const;  // local time
    QVariant VariantValue() const override { return toDateTime(); }
    bool isPropertyList() const override { return true; }
    static double CurrentAbsoluteTime() { return sys::absoluteTimeCurrent(); }
    // Seconds from 1904-01-01 to 2001-01-01 (the framework constant).
    static double AbsoluteTimeIntervalSince1904();

protected:
    quint32 ClassID() const override { return sys::kDateType; }
};

class CFData : public CFType {
public:
    CFData(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    explicit CFData(const QByteArray &bytes);
    QByteArray Data() const { return sys::dataBytes(Reference()); }
    QVariant VariantValue() const override { return Data(); }
    bool isPropertyList() const override { return true; }

protected:
    CFData() = default;
    quint32 ClassID() const override { return sys::kDataType; }
};

class CFMutableData : public CFData {
public:
    CFMutableData(Ref ref, bool owned) : CFData() { adopt(ref, owned); }
    CFMutableData();
    explicit CFMutableData(const CFData *source);
    void Append(const QByteArray &bytes);
    void Delete(int start, int length) { Replace(start, length, nullptr, 0); }
    void Replace(int start, int length, const char *bytes, int newLength);
};

class CFArray : public CFType {
public:
    CFArray(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    // An array of the wrappers' objects (NilObjectException for nullptr).
    explicit CFArray(const QList<CFTypePtr> &values);
    int Count() const { return int(sys::arrayCount(Reference())); }
    // OutOfBoundsException outside 0 to Count() - 1.
    CFTypePtr Value(int index) const;
    std::shared_ptr<CFArray> Clone() const;
    QVariant VariantValue() const override;
    bool isPropertyList() const override { return true; }

protected:
    CFArray() = default;
    quint32 ClassID() const override { return sys::kArrayType; }
};

class CFMutableArray : public CFArray {
public:
    CFMutableArray(Ref ref, bool owned) : CFArray() { adopt(ref, owned); }
    explicit CFMutableArray(int capacity = 0);
    void Append(const CFTypePtr &value);
    void SetValue(int index, const CFTypePtr &value);
};

class CFDictionary : public CFType {
public:
    CFDictionary(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    explicit CFDictionary(const CFDictionary *source);
    // Pairs key i with value i; OutOfBoundsException when the counts differ.
    CFDictionary(const QList<CFTypePtr> &keys, const QList<CFTypePtr> &values);
    int Count() const { return int(sys::dictionaryCount(Reference())); }
    bool HasKey(const CFTypePtr &key) const;
    bool HasValue(const CFTypePtr &value) const;
    QList<CFTypePtr> Keys() const;
    CFTypePtr Value(const CFTypePtr &key) const;  // nullptr when absent
    // A Dictionary of the plain values, keys as text.
    QVariant VariantValue() const override;
    bool isPropertyList() const override { return true; }

protected:
    CFDictionary() = default;
    quint32 ClassID() const override { return sys::kDictionaryType; }
};

class CFMutableDictionary : public CFDictionary {
public:
    CFMutableDictionary(Ref ref, bool owned) : CFDictionary() { adopt(ref, owned); }
    CFMutableDictionary();
    explicit CFMutableDictionary(const CFDictionary *source);
    void Clear() { sys::dictionaryClear(Reference()); }
    void Remove(const CFTypePtr &key);
    void SetValue(const CFTypePtr &key, const CFTypePtr &value);
};

// A URL: made from a text (alone or relative to a base), from a file-system
// path or from a file; a text that is no URL gives a wrapper that holds
// nothing, whose parts are empty, Port -1, IsDecomposable false, BaseURL and
// Item none and AbsoluteURL again a wrapper that holds nothing.
class CFURL : public CFType {
public:
    CFURL(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    explicit CFURL(const QString &text, const CFURL *base = nullptr);
    // A file's URL (its file URL text, a folder's ending in "/"); no file
    // gives a wrapper that holds nothing.
    explicit CFURL(const QFileInfo *file);
    // Path styles: 0 slash-separated, 1 colon-separated (the volume first).
    static std::shared_ptr<CFURL> CreateFromPOSIXPath(const QString &path, bool isDirectory);
    static std::shared_ptr<CFURL> CreateFromHFSPath(const QString &path, bool isDirectory);

    QString HostName() const;
    QString NetLocation() const;
    QString Password() const;
    // The query; escapes of the characters in leaveEscaped stay, the others
    // are decoded (a null text keeps every escape).
    QString QueryString(const QString &leaveEscaped = QString()) const;
    QString Scheme() const;
    QString UserName() const;
    bool IsDecomposable() const { return sys::urlCanBeDecomposed(Reference()); }
    int Port() const { return Reference() ? sys::urlPort(Reference()) : -1; }
    // The file-system path, resolved against the base first or not; empty
    // for a URL that is no file URL or whose path is longer than 64 KiB.
    QString Path(bool resolveAgainstBase = true) const;
    // Never nullptr.
    std::shared_ptr<CFURL> AbsoluteURL() const;
    std::shared_ptr<CFURL> BaseURL() const;  // nullptr without a base
    // The text as it was made (relative to the base when there is one).
    QString RelativeURL() const { return sys::urlText(Reference()); }
    // The text resolved against the base.
    QString StringValue() const { return Reference() ? AbsoluteURL()->RelativeURL() : QString(); }
    // The file a file URL names, whether or not it exists; none for another
    // URL.
    std::optional<QFileInfo> Item() const;
    QVariant VariantValue() const override { return StringValue(); }

protected:
    quint32 ClassID() const override { return sys::kURLType; }

private:
    static std::shared_ptr<CFURL> CreateFromFilesystemPath(const QString &path, int style, bool isDirectory);
    QString part(char which) const;
};

// A bundle: a folder with its resources, executable and information
// dictionary. One that holds nothing answers none, an empty text or false
// without asking the object library.
class CFBundle : public CFType {
public:
    CFBundle(Ref ref, bool owned) : CFType() { adopt(ref, owned); }
    // The framework bundle that answers the constants by name, kept for the run.
    static std::shared_ptr<CFBundle> CarbonFramework();
    // The program's own bundle: its resources folder (share/HalvexPro).
    static std::shared_ptr<CFBundle> Application();
    // The toolkit's framework bundle, kept for the run.
    static std::shared_ptr<CFBundle> CocoaFramework();
    static std::shared_ptr<CFBundle> NewCFBundleFromID(const QString &identifier);
    // nullptr for no URL; else a bundle, holding nothing when the URL names
    // no folder.
    static std::shared_ptr<CFBundle> NewCFBundleFromURL(const CFURL *url);
    // The bundles in a folder as an array of CFBundle; nullptr for no URL or
    // a URL that names no folder.
    static std::shared_ptr<CFArray> NewCFBundlesFromFolder(const CFURL *url);

    // The address of a constant the bundle exports by that name, or nullptr.
    const void *DataPointerNotRetained(const QString &name) const;
    // The string object stored in the constant of that name, with a count
    // of the caller's own (release it); null when absent or not a string.
    Ref StringPointerRetained(const QString &name) const;
    std::shared_ptr<CFURL> ExecutableFile() const { return url('e'); }
    std::shared_ptr<CFURL> FrameworksDirectory() const { return url('f'); }
    std::shared_ptr<CFURL> ResourcesDirectory() const { return url('r'); }
    std::shared_ptr<CFURL> URL() const { return url('b'); }
    // nullptr on a bundle that holds nothing; else a dictionary, holding
    // nothing when the bundle has no information dictionary.
    std::shared_ptr<CFDictionary> InfoDictionary() const;
    // The value in the wrapper of its kind; nullptr when absent or the key
    // is empty.
    CFTypePtr InfoDictionaryValue(const QString &key) const;
    bool Load() const { return Reference() && sys::bundleLoadExecutable(Reference()); }
    // Looks nothing up: always a RuntimeException without a message.
    [[noreturn]] std::shared_ptr<CFURL> Resource(const QString &name, const QString &type,
                                                 const QString &subFolder) const;
    QString Identifier() const { return sys::bundleIdentifier(Reference()); }

protected:
    quint32 ClassID() const override { return sys::kBundleType; }

private:
    std::shared_ptr<CFURL> url(char which) const;
};

// The current application's preferences domain.
class CFPreferences {
public:
    // The stored value, a wrapper of its kind that owns a copy; nullptr when
    // the key has none.
    static CFTypePtr Value(const QString &key);
    // Stores a property-list value (IllegalCastException for a URL, bundle
    // or null wrapper); nullptr removes the key. Sets Dirty.
    static void SetValue(const QString &key, const CFTypePtr &value);
    // The plain value, or the default when the key has none.
    static QVariant Value(const QString &key, const QVariant &defaultValue);
    // Writes the domain's file; false (Dirty kept) when it could not.
    static bool Sync();
    static bool Dirty();
    static sys::Ref CurrentApplication();
    // Forgets what was read and written this run (the next use reads the
    // file again) and clears Dirty.
    static void Forget();
};

} // namespace plist

Q_DECLARE_METATYPE(plist::CFTypePtr)
