/*
 * Wraps the counted objects of objects.h in C++ classes, so that the lifetime of a wrapper carries
 * one count of its object. Constructors hand their handle to CFType::adopt, ~CFType gives the
 * count back, and CFType::NewObject picks the wrapper class for a handle of unknown type.
 * VariantValue turns wrapped containers back into plain values. Constants are looked up by name
 * through CFBundle::CarbonFramework and kept after first use. CFPreferences sits on top, passing
 * wrapped values to and from the current application's domain and keeping one pending-change flag
 * for the process.
 */
#include "plist/wrappers.h"

#include <QFile>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <cstring>

#include "plist/values.h"
#include "state/exceptions.h"

namespace plist {

namespace {
const qint64 kEpoch2001Ms = 978307200000LL;  // 2001-01-01T00:00:00Z

// Reads the handle stored at a constant's address.
sys::Ref constantRef(const char *name)
{
    auto bundle = CFBundle::CarbonFramework();
    if (!bundle)
        throw NilObjectException();
    const void *at = bundle->DataPointerNotRetained(QString::fromLatin1(name));
    // The exported address is that of a variable holding the handle, so it is read through once
    // more. The handle is lent, and an unknown name gives null.
    return at ? *static_cast<const sys::Ref *>(at) : nullptr;
}
} // namespace

// ---- CFType ----
CFType::CFType() = default;

CFType::CFType(Ref ref, bool owned) { adopt(ref, owned); }

// Gives back the one count that adopt took over or added. An empty wrapper has a null handle,
// which release ignores.
CFType::~CFType() { sys::release(m_ref); }

// With owned true the caller's count passes to the wrapper; with false the wrapper adds its own.
// Either way m_ref then stands for exactly one count. A handle held before is not released, so
// this may run only once for a wrapper.
void CFType::adopt(Ref ref, bool owned)
{
    if (ref && !owned)
        sys::retain(ref);
    // The handle is stored before the type check because the destructor releases m_ref: were the
    // check first, a mismatch would lose the count. This works for constructors that call adopt
    // from a derived class's body, where the CFType part is already complete and is destroyed on a
    // throw.
    m_ref = ref;
    // On a mismatch the destructor gives the count back.
    const quint32 expected = ClassID();
    // A null handle passes, which leaves an empty wrapper, and a class whose ClassID is 0 takes an
    // object of any type.
    if (m_ref && expected && sys::typeOf(m_ref) != expected)
        throw TypeMismatchException();
}

// Orders by the address of the object, not by its value: two equal strings held in separate
// objects do not compare as 0. Use Equals for the value.
qintptr CFType::Compare(const CFType *other) const
{
    if (!other)
        return Reference() ? 1 : 0;
    return qintptr(Reference()) - qintptr(other->Reference());
}

bool CFType::Equals(const CFType *other) const
{
    // A null pointer and a wrapper without an object count as the same nothing: two of them are
    // equal, and nothing equals a real object.
    if (!other || !other->Reference() || !Reference())
        return !Reference() && (!other || !other->Reference());
    return sys::equal(Reference(), other->Reference());
}

// Mutability selects the wrapper class only; the object is neither copied nor changed. Any value
// but 0 gives the mutable class for arrays and dictionaries, while data and strings need 2. So 1
// gives a CFMutableArray for an array but a plain CFString for a string.
CFTypePtr CFType::NewObject(Ref ref, bool owned, int mutability)
{
    // A null handle gives an empty wrapper and not a null pointer, so callers that want a null
    // pointer for "absent" test the handle before they call.
    if (!ref)
        return std::make_shared<CFType>();
    if (!owned)
        sys::retain(ref);
    // From here the factory owns one count, which the wrapper takes over.
    switch (sys::typeOf(ref)) {
    case sys::kArrayType:
        if (mutability != 0)
            return std::make_shared<CFMutableArray>(ref, true);
        return std::make_shared<CFArray>(ref, true);
    // The two flags have one shared wrapper each, so no new one is made and the count held here is
    // given back. The flag is known by identity: a boolean that is not the true constant is taken
    // as false.
    case sys::kBooleanType: {
        auto t = CFBoolean::GetTrue();
        const bool isTrue = t && t->Reference() == ref;
        sys::release(ref);
        if (isTrue)
            return t;
        return CFBoolean::GetFalse();
    }
    case sys::kBundleType:
        return std::make_shared<CFBundle>(ref, true);
    case sys::kDataType:
        if (mutability == 2)
            return std::make_shared<CFMutableData>(ref, true);
        return std::make_shared<CFData>(ref, true);
    case sys::kDateType:
        return std::make_shared<CFDate>(ref, true);
    case sys::kDictionaryType:
        if (mutability != 0)
            return std::make_shared<CFMutableDictionary>(ref, true);
        return std::make_shared<CFDictionary>(ref, true);
    case sys::kNumberType:
        return std::make_shared<CFNumber>(ref, true);
    case sys::kStringType:
        if (mutability == 2)
            return std::make_shared<CFMutableString>(ref, true);
        return std::make_shared<CFString>(ref, true);
    case sys::kURLType:
        return std::make_shared<CFURL>(ref, true);
    case sys::kNullType:
        return std::make_shared<CFNull>(ref, true);
    default:
        return std::make_shared<CFType>(ref, true);
    }
}

// The integer is checked by fromHandle, so one that names no live object ends as an empty wrapper.
// The object is only lent, so the wrapper adds a count.
CFTypePtr CFType::FromHandle(quintptr handle) { return NewObject(sys::fromHandle(handle), false, 0); }

// ---- Strings ----
CFString::CFString(const QString &text) { adopt(sys::stringCreate(text), true); }

CFMutableString::CFMutableString(const QString &text)
{
    // The object has to exist before Append, which works on Reference().
    adopt(sys::stringCreateMutable(), true);
    Append(text);
}
void CFMutableString::Append(const QString &text) { sys::stringAppend(Reference(), text); }
void CFMutableString::ToUppercase() { sys::stringUppercase(Reference()); }
void CFMutableString::ToLowercase() { sys::stringLowercase(Reference()); }

// ---- Flags and null ----
std::shared_ptr<CFBoolean> CFBoolean::GetTrue()
{
    // Made on the first call and kept for the rest of the run, so callers share one wrapper. The
    // constant is lent, hence the added count.
    static const auto kept = std::make_shared<CFBoolean>(constantRef("kCFBooleanTrue"), false);
    return kept;
}
std::shared_ptr<CFBoolean> CFBoolean::GetFalse()
{
    static const auto kept = std::make_shared<CFBoolean>(constantRef("kCFBooleanFalse"), false);
    return kept;
}
bool CFBoolean::Value() const { return Reference() && sys::valueFromObject(Reference()).toBool(); }

// Answers with the shared null constant and not with m_ref, so a CFNull built without a handle
// still refers to the real null object.
sys::Ref CFNull::Reference() const
{
    static const sys::Ref null = constantRef("kCFNull");
    return null;
}

// ---- Numbers ----
CFNumber::CFNumber(const QVariant &value)
{
    // The kind of the QVariant fixes the stored width. Only these four kinds are taken, so a
    // caller holding a short or an unsigned value widens it first, as SmartPreferences::toCFType
    // does.
    switch (value.metaType().id()) {
    case QMetaType::Double: {
        const double v = value.toDouble();
        adopt(sys::numberCreate(sys::kFloat64, &v), true);
        break;
    }
    case QMetaType::Float: {
        const float v = value.toFloat();
        adopt(sys::numberCreate(sys::kFloat32, &v), true);
        break;
    }
    case QMetaType::Int: {
        const qint32 v = value.toInt();
        adopt(sys::numberCreate(sys::kSInt32, &v), true);
        break;
    }
    case QMetaType::LongLong: {
        const qint64 v = value.toLongLong();
        adopt(sys::numberCreate(sys::kSInt64, &v), true);
        break;
    }
    default:
        throw TypeMismatchException();
    }
}

QVariant CFNumber::Value() const
{
    if (!Reference())
        return QVariant();
    // The many stored codes are reduced to four that can be fetched, so an 8-bit number comes back
    // as an int, a long as a qint64 and a float widened to a double.
    int fetch;
    switch (Type()) {
    case sys::kFloat64:
    case sys::kDouble:
    case sys::kCGFloat:
        fetch = sys::kFloat64;
        break;
    case sys::kFloat32:
    case sys::kFloat:
        fetch = sys::kFloat32;
        break;
    case sys::kSInt8:
    case sys::kSInt16:
    case sys::kSInt32:
    case sys::kChar:
    case sys::kShort:
    case sys::kInt:
        fetch = sys::kSInt32;
        break;
    case sys::kSInt64:
    case sys::kLong:
    case sys::kLongLong:
    case sys::kIndex:
    case sys::kNSInteger:
        fetch = sys::kSInt64;  // 64 bits wide on this platform
        break;
    default:
        fetch = sys::kFloat64;
    }
    // Eight bytes hold the widest of the four fetched kinds. The value is then copied out with
    // memcpy in the width that was fetched, which avoids reading the bytes through a pointer of
    // another type.
    alignas(8) char block[8] = {};
    // A conversion that loses range or precision gives nil here, where the typed getters below
    // return the converted value all the same.
    if (!sys::numberGetValue(Reference(), fetch, block))
        return QVariant();
    switch (fetch) {
    case sys::kFloat32: {
        float f;
        std::memcpy(&f, block, 4);
        return double(f);
    }
    case sys::kSInt32: {
        qint32 i;
        std::memcpy(&i, block, 4);
        return int(i);
    }
    case sys::kSInt64: {
        qint64 i;
        std::memcpy(&i, block, 8);
        return i;
    }
    default: {
        double d;
        std::memcpy(&d, block, 8);
        return d;
    }
    }
}

double CFNumber::DoubleValue() const
{
    double d = 0;
    if (Reference())
        sys::numberGetValue(Reference(), sys::kDouble, &d);
    return d;
}
qint64 CFNumber::Int64Value() const
{
    qint64 v = 0;
    if (Reference())
        sys::numberGetValue(Reference(), sys::kSInt64, &v);
    return v;
}
int CFNumber::IntegerValue() const
{
    qint32 v = 0;
    if (Reference())
        sys::numberGetValue(Reference(), sys::kSInt32, &v);
    return v;
}

namespace {
std::shared_ptr<CFNumber> special(const char *name)
{
    const sys::Ref r = constantRef(name);
    // An unknown name gives a null pointer, not an empty number, so callers of the three getters
    // below have to expect null.
    return r ? std::make_shared<CFNumber>(r, false) : nullptr;
}
} // namespace
std::shared_ptr<CFNumber> CFNumber::NaN()
{
    static const auto kept = special("kCFNumberNaN");
    return kept;
}
std::shared_ptr<CFNumber> CFNumber::NegativeInfinity()
{
    static const auto kept = special("kCFNumberNegativeInfinity");
    return kept;
}
std::shared_ptr<CFNumber> CFNumber::PositiveInfinity()
{
    static const auto kept = special("kCFNumberPositiveInfinity");
    return kept;
}

// ---- Dates ----
CFDate::CFDate() { adopt(sys::dateCreate(sys::absoluteTimeCurrent()), true); }

// An invalid date stands for the current time; it neither throws nor leaves the wrapper empty.
CFDate::CFDate(const QDateTime &date)
{
    // The instant itself, so the date's zone does not move it.
    const qint64 ms = date.isValid() ? date.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    // Milliseconds since 1970 become seconds since 2001: one and a half seconds after the 2001
    // epoch is 978307201500 ms, less the epoch 1500, which is stored as 1.5.
    adopt(sys::dateCreate(double(ms - kEpoch2001Ms) / 1000.0), true);
}

CFDate::CFDate(double absoluteTime) { adopt(sys::dateCreate(absoluteTime), true); }

QDateTime CFDate::toDateTime() const
{
    // The reverse of the constructor: 1.5 becomes 1500 ms and is added to the epoch. Rounding, not
    // cutting off, keeps a product that falls just below a whole millisecond from losing one. The
    // instant is the same; only its display moves to local time.
    return QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + qint64(std::llround(AbsoluteTime() * 1000.0)), Qt::UTC)
        .toLocalTime();
}

double CFDate::AbsoluteTimeIntervalSince1904()
{
    static const double kept = [] {
        auto bundle = CFBundle::CarbonFramework();
        const void *at = bundle ? bundle->DataPointerNotRetained(QStringLiteral("kCFAbsoluteTimeIntervalSince1904")) : nullptr;
        // This constant is a plain double at the exported address, not a handle, so constantRef
        // cannot be used for it. When it is not found the interval is 0.
        return at ? *static_cast<const double *>(at) : 0.0;
    }();
    return kept;
}

// ---- Data ----
CFData::CFData(const QByteArray &bytes) { adopt(sys::dataCreate(bytes), true); }

CFMutableData::CFMutableData() { adopt(sys::dataCreate(QByteArray(), true), true); }
CFMutableData::CFMutableData(const CFData *source)
{
    // Starts a new mutable block from the source's bytes; a null source gives an empty block.
    adopt(sys::dataCreate(source ? source->Data() : QByteArray(), true), true);
}
// The length is passed along with the pointer, so zero bytes inside the data are appended like any
// others.
void CFMutableData::Append(const QByteArray &bytes) { sys::dataAppend(Reference(), bytes.constData(), bytes.size()); }
void CFMutableData::Replace(int start, int length, const char *bytes, int newLength)
{
    sys::dataReplace(Reference(), start, length, bytes, newLength);
}

// ---- Arrays ----
CFArray::CFArray(const QList<CFTypePtr> &values)
{
    QList<sys::Ref> refs;
    for (const CFTypePtr &v : values) {
        // A null pointer is refused before the array is created. The collected handles are only
        // lent; the array retains its elements, so the wrappers passed in may go afterwards.
        if (!v)
            throw NilObjectException();
        refs << v->Reference();
    }
    adopt(sys::arrayCreate(refs), true);
}

CFTypePtr CFArray::Value(int index) const
{
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    // The element is lent by the array, so the new wrapper adds its own count and stays usable
    // after the array is gone. With mutability 0 a nested array or dictionary comes back in the
    // read-only class.
    return NewObject(sys::arrayAt(Reference(), index), false, 0);
}

std::shared_ptr<CFArray> CFArray::Clone() const
{
    // The copy arrives with a count of its own, which the new wrapper takes over.
    return std::make_shared<CFArray>(sys::arrayCopy(Reference(), false), true);
}

QVariant CFArray::VariantValue() const
{
    QVariantList out;
    const int n = Count();
    // Each element converts itself, so nested arrays and dictionaries become plain lists and
    // dictionaries down to the leaves.
    for (int i = 0; i < n; ++i)
        out << Value(i)->VariantValue();
    return out;
}

// The number passed in is not used: the array starts empty and grows with Append.
CFMutableArray::CFMutableArray(int) { adopt(sys::arrayCreate({}, true), true); }

void CFMutableArray::Append(const CFTypePtr &value)
{
    if (!value)
        throw NilObjectException();
    sys::arrayAppend(Reference(), value->Reference());
}

void CFMutableArray::SetValue(int index, const CFTypePtr &value)
{
    // Replaces existing elements only. An index equal to Count() is already out of bounds, so
    // adding at the end goes through Append.
    if (index < 0 || index >= Count())
        throw OutOfBoundsException();
    if (!value)
        throw NilObjectException();
    sys::arraySet(Reference(), index, value->Reference());
}

// ---- Dictionaries ----
CFDictionary::CFDictionary(const CFDictionary *source)
{
    // Without a source the wrapper stays empty, with no object at all, which is not the same as
    // holding a dictionary with no entries.
    if (source)
        adopt(sys::dictionaryCopy(source->Reference(), false), true);
}

CFDictionary::CFDictionary(const QList<CFTypePtr> &keys, const QList<CFTypePtr> &values)
{
    // Keys and values are paired by index, so the lists must be equally long. Lengths and null
    // pointers are checked before the dictionary is created.
    if (keys.size() != values.size())
        throw OutOfBoundsException();
    QList<sys::Ref> k, v;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (!keys.at(i) || !values.at(i))
            throw NilObjectException();
        k << keys.at(i)->Reference();
        v << values.at(i)->Reference();
    }
    adopt(sys::dictionaryCreate(k, v), true);
}

bool CFDictionary::HasKey(const CFTypePtr &key) const
{
    // A key that holds the null object still counts as present, since that object has a handle of
    // its own; only an absent key gives null.
    return key && sys::dictionaryGet(Reference(), key->Reference()) != nullptr;
}
bool CFDictionary::HasValue(const CFTypePtr &value) const
{
    return value && sys::dictionaryContainsValue(Reference(), value->Reference());
}
QList<CFTypePtr> CFDictionary::Keys() const
{
    QList<CFTypePtr> out;
    for (sys::Ref k : sys::dictionaryKeys(Reference()))
        out << NewObject(k, false, 0);
    return out;
}
CFTypePtr CFDictionary::Value(const CFTypePtr &key) const
{
    if (!key)
        return nullptr;
    const sys::Ref v = sys::dictionaryGet(Reference(), key->Reference());
    // An absent key gives a null pointer. Calling NewObject with the null handle would give an
    // empty wrapper, which VariantValue and other callers could not tell from a value by testing
    // the pointer.
    return v ? NewObject(v, false, 0) : nullptr;
}
QVariant CFDictionary::VariantValue() const
{
    Dictionary d;
    for (const CFTypePtr &k : Keys()) {
        const CFTypePtr v = Value(k);
        if (!v)
            throw NilObjectException();
        // Plain dictionaries have text keys, so each key goes through toString; the values convert
        // themselves, nested containers included.
        d.setValue(k->VariantValue().toString(), v->VariantValue());
    }
    return fromDictionary(d);
}

CFMutableDictionary::CFMutableDictionary() { adopt(sys::dictionaryCreate({}, {}, true), true); }
CFMutableDictionary::CFMutableDictionary(const CFDictionary *source)
{
    if (source)
        adopt(sys::dictionaryCopy(source->Reference(), true), true);
}
void CFMutableDictionary::Remove(const CFTypePtr &key)
{
    if (key)
        sys::dictionaryRemove(Reference(), key->Reference());
}
void CFMutableDictionary::SetValue(const CFTypePtr &key, const CFTypePtr &value)
{
    // A null key or value is skipped silently, unlike the mutable array, which throws
    // NilObjectException.
    if (key && value)
        sys::dictionarySet(Reference(), key->Reference(), value->Reference());
}

// ---- URLs ----
CFURL::CFURL(const QString &text, const CFURL *base)
{
    // A text that is no URL gives a null handle, so the result is an empty wrapper and not an
    // exception.
    adopt(sys::urlCreate(text, base ? base->Reference() : nullptr), true);
}
CFURL::CFURL(const QFileInfo *file)
{
    if (!file)
        return;
    QString path = file->absoluteFilePath();
    if (file->isDir() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    adopt(sys::urlCreate(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), nullptr), true);
}
std::shared_ptr<CFURL> CFURL::CreateFromPOSIXPath(const QString &path, bool isDirectory)
{
    return CreateFromFilesystemPath(path, 0, isDirectory);
}
std::shared_ptr<CFURL> CFURL::CreateFromHFSPath(const QString &path, bool isDirectory)
{
    return CreateFromFilesystemPath(path, 1, isDirectory);
}
std::shared_ptr<CFURL> CFURL::CreateFromFilesystemPath(const QString &path, int style, bool isDirectory)
{
    // The pointer returned is never null; a path that gives no URL shows as a wrapper without a
    // handle.
    return std::make_shared<CFURL>(sys::urlCreateWithFileSystemPath(path, style, isDirectory), true);
}
QString CFURL::part(char which) const { return Reference() ? sys::urlPart(Reference(), which) : QString(); }
QString CFURL::HostName() const { return part('h'); }
QString CFURL::NetLocation() const { return part('n'); }
QString CFURL::Password() const { return part('p'); }
QString CFURL::Scheme() const { return part('s'); }
QString CFURL::UserName() const { return part('u'); }
QString CFURL::QueryString(const QString &leaveEscaped) const
{
    if (!Reference())
        return QString();
    // Null and empty differ here: a null text keeps the escapes as written, while an empty one
    // that is not null has them all decoded.
    return sys::urlQuery(Reference(), leaveEscaped.isNull() ? nullptr : &leaveEscaped);
}
QString CFURL::Path(bool resolveAgainstBase) const
{
    if (!Reference())
        return QString();
    // From 1 KiB, doubled while the path does not fit, up to 64 KiB.
    QByteArray block(1024, '\0');
    // The sizes tried run from 1024 to 65536, seven in all, and include the closing zero, so a
    // path of 1023 bytes fits the first. The call gives no reason for a failure, so a URL that is
    // no file URL also goes through all seven.
    while (block.size() <= 65536) {
        if (sys::urlFileSystemRepresentation(Reference(), resolveAgainstBase, block.data(), block.size()))
            return QFile::decodeName(block.constData());
        block.resize(block.size() * 2, '\0');
    }
    // A failed call leaves the buffer untouched and the block was filled with zeros, so this gives
    // an empty path.
    return QFile::decodeName(block.constData());
}
std::shared_ptr<CFURL> CFURL::AbsoluteURL() const
{
    return std::make_shared<CFURL>(Reference() ? sys::urlCopyAbsolute(Reference()) : nullptr, true);
}
std::shared_ptr<CFURL> CFURL::BaseURL() const
{
    const sys::Ref b = sys::urlBase(Reference());
    // The base is lent by this URL, so its wrapper adds a count and may outlive it. Without a base
    // the result is a null pointer, where AbsoluteURL returns an empty wrapper for an empty URL.
    return b ? std::make_shared<CFURL>(b, false) : nullptr;
}
std::optional<QFileInfo> CFURL::Item() const
{
    if (!Reference())
        return std::nullopt;
    const QUrl u(StringValue());
    // Only a file URL names an item. The item itself need not exist on the disk.
    if (!u.isLocalFile())
        return std::nullopt;
    return QFileInfo(u.toLocalFile());
}

// ---- Bundles ----
std::shared_ptr<CFBundle> CFBundle::CarbonFramework()
{
    // Every constant is found through this bundle, so the lookup here must not use constantRef:
    // that would call back into this function while its static is still being set up.
    static const auto kept = NewCFBundleFromID(QStringLiteral("com.halvex.plist"));
    return kept;
}
std::shared_ptr<CFBundle> CFBundle::Application()
{
    static const auto kept = std::make_shared<CFBundle>(sys::mainBundle(), false);
    return kept;
}
std::shared_ptr<CFBundle> CFBundle::CocoaFramework()
{
    static const auto kept = NewCFBundleFromID(QStringLiteral("org.qt-project.QtWidgets"));
    return kept;
}
std::shared_ptr<CFBundle> CFBundle::NewCFBundleFromID(const QString &identifier)
{
    // The bundle is lent, so the wrapper adds a count. The result is never a null pointer; a
    // lookup that yields no handle shows as an empty wrapper.
    return std::make_shared<CFBundle>(sys::bundleWithIdentifier(identifier), false);
}
std::shared_ptr<CFBundle> CFBundle::NewCFBundleFromURL(const CFURL *url)
{
    if (!url)
        return nullptr;
    // Two results mean failure: a null pointer when no URL was passed, and an empty wrapper when
    // the URL leads to no folder. Callers that need a bundle check Reference() as well.
    return std::make_shared<CFBundle>(url->Reference() ? sys::bundleCreate(url->Reference()) : nullptr, true);
}
std::shared_ptr<CFArray> CFBundle::NewCFBundlesFromFolder(const CFURL *url)
{
    if (!url || !url->Reference())
        return nullptr;
    const sys::Ref found = sys::bundlesFromDirectory(url->Reference());
    return found ? std::make_shared<CFArray>(found, true) : nullptr;
}
const void *CFBundle::DataPointerNotRetained(const QString &name) const
{
    // The address belongs to the bundle and no count is added for what lies there, so the caller
    // must not release it.
    return Reference() ? sys::bundleDataPointer(Reference(), name) : nullptr;
}
sys::Ref CFBundle::StringPointerRetained(const QString &name) const
{
    const auto *at = static_cast<const sys::Ref *>(DataPointerNotRetained(name));
    // The type is checked before the handle is handed out, so the name of a number or flag gives
    // null. A null handle at the address has type 0 and is refused as well.
    if (!at || sys::typeOf(*at) != sys::kStringType)
        return nullptr;
    // The count added here belongs to the caller, who has to release it; no wrapper does so.
    return sys::retain(*at);
}
std::shared_ptr<CFURL> CFBundle::url(char which) const
{
    if (!Reference())
        return nullptr;
    const sys::Ref u = sys::bundleCopyURL(Reference(), which);
    // The library hands this URL over, so the wrapper takes the count without adding one.
    return u ? std::make_shared<CFURL>(u, true) : nullptr;
}
std::shared_ptr<CFDictionary> CFBundle::InfoDictionary() const
{
    if (!Reference())
        return nullptr;
    // A bundle without an information dictionary gives an empty wrapper here; a null pointer comes
    // back only when this bundle is itself empty.
    return std::make_shared<CFDictionary>(sys::bundleInfoDictionary(Reference()), false);
}
CFTypePtr CFBundle::InfoDictionaryValue(const QString &key) const
{
    if (!Reference() || key.isEmpty())
        return nullptr;
    const sys::Ref v = sys::bundleInfoValue(Reference(), key);
    // The value is lent by the bundle's dictionary, so NewObject adds a count. An absent key gives
    // a null pointer.
    return v ? CFType::NewObject(v, false) : nullptr;
}
std::shared_ptr<CFURL> CFBundle::Resource(const QString &, const QString &, const QString &) const
{
    throw RuntimeException();
}

// ---- The preferences domain ----
namespace {
// One flag for the whole process, since there is one domain: stores in domain mode all see the
// same pending state, and one successful Sync clears it for all of them.
bool &dirtyFlag()
{
    static bool dirty = false;
    return dirty;
}
} // namespace

sys::Ref CFPreferences::CurrentApplication()
{
    static const sys::Ref kept = constantRef("kCFPreferencesCurrentApplication");
    return kept;
}

CFTypePtr CFPreferences::Value(const QString &key)
{
    const sys::Ref domain = CurrentApplication();
    if (!domain)
        return nullptr;
    const sys::Ref copy = sys::prefsCopyAppValue(key, domain);
    // The library hands over a copy, so owned is true; passing false would add a second count that
    // nothing gives back.
    return copy ? CFType::NewObject(copy, true, 0) : nullptr;
}

void CFPreferences::SetValue(const QString &key, const CFTypePtr &value)
{
    // The check comes before any change, so a value of the wrong kind leaves both the domain and
    // the flag as they were. A null value passes and removes the key.
    if (value && !value->isPropertyList())
        throw IllegalCastException();
    const sys::Ref domain = CurrentApplication();
    if (!domain)
        return;
    sys::prefsSetAppValue(key, value ? value->Reference() : nullptr, domain);
    // Raised on every write without comparing with the old value; a caller that wants to avoid
    // needless writes compares first, as SmartPreferences::setValue does.
    dirtyFlag() = true;
}

QVariant CFPreferences::Value(const QString &key, const QVariant &defaultValue)
{
    const CFTypePtr v = Value(key);
    // A missing key and a stored null object both read as the default.
    if (!v || v->IsNULL())
        return defaultValue;
    return v->VariantValue();
}

bool CFPreferences::Sync()
{
    const sys::Ref domain = CurrentApplication();
    if (!domain || !sys::prefsAppSynchronize(domain))
        return false;
    // Cleared only once the file is written, so after a failure the changes still count as pending
    // and a later Sync writes them.
    dirtyFlag() = false;
    return true;
}

bool CFPreferences::Dirty() { return dirtyFlag(); }

void CFPreferences::Forget()
{
    sys::prefsForget();
    // Changes not yet written are dropped along with the domain, so the flag must fall too;
    // otherwise Dirty would report changes that no longer exist.
    dirtyFlag() = false;
}

} // namespace plist
