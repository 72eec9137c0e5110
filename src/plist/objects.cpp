#include "plist/objects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QLibraryInfo>
#include <QSet>
#include <QStandardPaths>
#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <limits>

#include "plist/values.h"
#include "plist/xmldictionary.h"

namespace plist::sys {

struct Object {
    explicit Object(quint32 t, bool m = false) : type(t), isMutable(m) {}
    virtual ~Object() = default;
    mutable long refs = 1;
    quint32 type;
    bool isMutable;
};

namespace {

// Every live object, so that an integer handle can be checked.
QSet<Ref> &liveObjects()
{
    static QSet<Ref> live;
    return live;
}

template <class T, class... A> T *make(A &&...args)
{
    T *o = new T(std::forward<A>(args)...);
    liveObjects().insert(o);
    return o;
}

struct StringObj : Object {
    StringObj(const QString &t, bool m) : Object(kStringType, m), text(t) {}
    QString text;
};
struct NumberObj : Object {
    NumberObj() : Object(kNumberType) {}
    int code = kSInt32;
    qint64 i = 0;   // integer codes
    double d = 0;   // float codes
};
struct DateObj : Object {
    explicit DateObj(double t) : Object(kDateType), at(t) {}
    double at;
};
struct DataObj : Object {
    DataObj(const QByteArray &b, bool m) : Object(kDataType, m), bytes(b) {}
    QByteArray bytes;
};
struct ArrayObj : Object {
    explicit ArrayObj(bool m) : Object(kArrayType, m) {}
    ~ArrayObj() override
    {
        for (Ref r : items)
            release(r);
    }
    QList<Ref> items;
};
struct DictObj : Object {
    explicit DictObj(bool m) : Object(kDictionaryType, m) {}
    ~DictObj() override
    {
        for (Ref r : keys)
            release(r);
        for (Ref r : values)
            release(r);
    }
    QList<Ref> keys, values;
    QMultiHash<quint32, qsizetype> index;  // key hash -> position
    qsizetype find(Ref key) const
    {
        const quint32 h = hash(key);
        for (auto it = index.constFind(h); it != index.cend() && it.key() == h; ++it)
            if (equal(keys.at(it.value()), key))
                return it.value();
        return -1;
    }
    void reindex()
    {
        index.clear();
        for (qsizetype i = 0; i < keys.size(); ++i)
            index.insert(hash(keys.at(i)), i);
    }
};
struct UrlObj : Object {
    UrlObj(const QString &t, Ref b) : Object(kURLType), text(t), base(retain(b)) {}
    ~UrlObj() override { release(base); }
    QString text;
    Ref base;
};
struct BundleObj : Object {
    BundleObj(const QString &id, const QString &p, Ref i = nullptr, bool m = false)
        : Object(kBundleType), identifier(id), path(p), info(i), main(m) {}
    ~BundleObj() override { release(info); }
    QString identifier, path;
    Ref info;   // the information dictionary, owned; null when none
    bool main;  // the running program's
};
struct ConstObj : Object {
    ConstObj(quint32 t, bool v) : Object(t), value(v) {}
    bool value;
};

template <class T> T *as(Ref r, quint32 type)
{
    return (r && r->type == type) ? const_cast<T *>(static_cast<const T *>(r)) : nullptr;
}

// The run's constants. Their handles are stored in variables whose
// addresses the framework bundle hands out by name.
struct Constants {
    Ref booleanTrue = make<ConstObj>(kBooleanType, true);
    Ref booleanFalse = make<ConstObj>(kBooleanType, false);
    Ref null = make<ConstObj>(kNullType, false);
    Ref currentApplication = make<StringObj>(QStringLiteral("kCFPreferencesCurrentApplication"), false);
    Ref nan, negInf, posInf;
    double intervalSince1904 = 3061152000.0;
    int arrayCallBacks = 0, keyCallBacks = 0, valueCallBacks = 0;  // markers: the standard element rules
    Constants()
    {
        double v = std::numeric_limits<double>::quiet_NaN();
        nan = numberCreate(kFloat64, &v);
        v = -std::numeric_limits<double>::infinity();
        negInf = numberCreate(kFloat64, &v);
        v = std::numeric_limits<double>::infinity();
        posInf = numberCreate(kFloat64, &v);
    }
};
Constants &constants()
{
    static Constants *c = new Constants();  // kept for the run
    return *c;
}

bool isIntegerCode(int code)
{
    switch (code) {
    case kFloat32:
    case kFloat64:
    case kFloat:
    case kDouble:
    case kCGFloat:
        return false;
    default:
        return true;
    }
}
int widthOf(int code)
{
    switch (code) {
    case kSInt8:
    case kChar:
        return 1;
    case kSInt16:
    case kShort:
        return 2;
    case kSInt32:
    case kInt:
    case kFloat32:
    case kFloat:
        return 4;
    default:
        return 8;
    }
}

} // namespace

Ref retain(Ref r)
{
    if (r)
        ++r->refs;
    return r;
}

void release(Ref r)
{
    if (!r)
        return;
    if (--r->refs == 0) {
        liveObjects().remove(r);
        delete r;
    }
}

long retainCount(Ref r) { return r ? r->refs : 0; }
quint32 typeOf(Ref r) { return r ? r->type : 0; }

Ref fromHandle(quintptr handle)
{
    Ref r = reinterpret_cast<Ref>(handle);
    return liveObjects().contains(r) ? r : nullptr;
}

bool equal(Ref a, Ref b)
{
    if (a == b)
        return true;
    if (!a || !b || a->type != b->type)
        return false;
    switch (a->type) {
    case kStringType:
        return static_cast<const StringObj *>(a)->text == static_cast<const StringObj *>(b)->text;
    case kNumberType: {
        auto *x = static_cast<const NumberObj *>(a), *y = static_cast<const NumberObj *>(b);
        const bool xi = isIntegerCode(x->code), yi = isIntegerCode(y->code);
        if (xi && yi)
            return x->i == y->i;
        return (xi ? double(x->i) : x->d) == (yi ? double(y->i) : y->d);
    }
    case kDateType:
        return static_cast<const DateObj *>(a)->at == static_cast<const DateObj *>(b)->at;
    case kDataType:
        return static_cast<const DataObj *>(a)->bytes == static_cast<const DataObj *>(b)->bytes;
    case kArrayType: {
        auto *x = static_cast<const ArrayObj *>(a), *y = static_cast<const ArrayObj *>(b);
        if (x->items.size() != y->items.size())
            return false;
        for (qsizetype i = 0; i < x->items.size(); ++i)
            if (!equal(x->items.at(i), y->items.at(i)))
                return false;
        return true;
    }
    case kDictionaryType: {
        auto *x = static_cast<const DictObj *>(a), *y = static_cast<const DictObj *>(b);
        if (x->keys.size() != y->keys.size())
            return false;
        for (qsizetype i = 0; i < x->keys.size(); ++i) {
            const qsizetype j = y->find(x->keys.at(i));
            if (j < 0 || !equal(x->values.at(i), y->values.at(j)))
                return false;
        }
        return true;
    }
    case kURLType:
        return urlValue(a) == urlValue(b);
    case kBundleType:
        return static_cast<const BundleObj *>(a)->path == static_cast<const BundleObj *>(b)->path;
    default:
        return false;  // the constants are equal only to themselves
    }
}

quint32 hash(Ref r)
{
    if (!r)
        return 0;
    switch (r->type) {
    case kStringType:
        return qHash(static_cast<const StringObj *>(r)->text);
    case kNumberType: {
        auto *n = static_cast<const NumberObj *>(r);
        // Equal numbers hash alike whatever their code.
        const double v = isIntegerCode(n->code) ? double(n->i) : n->d;
        return qHash(v);
    }
    case kDateType:
        return qHash(static_cast<const DateObj *>(r)->at);
    case kDataType:
        return qHash(static_cast<const DataObj *>(r)->bytes);
    case kArrayType:
        return quint32(static_cast<const ArrayObj *>(r)->items.size());
    case kDictionaryType:
        return quint32(static_cast<const DictObj *>(r)->keys.size());
    case kURLType:
        return qHash(urlValue(r).toString());
    default:
        return quint32(quintptr(r));
    }
}

QString typeDescription(quint32 type)
{
    switch (type) {
    case kArrayType: return QStringLiteral("CFArray");
    case kBooleanType: return QStringLiteral("CFBoolean");
    case kBundleType: return QStringLiteral("CFBundle");
    case kDataType: return QStringLiteral("CFData");
    case kDateType: return QStringLiteral("CFDate");
    case kDictionaryType: return QStringLiteral("CFDictionary");
    case kNumberType: return QStringLiteral("CFNumber");
    case kStringType: return QStringLiteral("CFString");
    case kURLType: return QStringLiteral("CFURL");
    case kNullType: return QStringLiteral("CFNull");
    default: return QString();
    }
}

QString describe(Ref r)
{
    if (!r)
        return QString();
    const QVariant v = valueFromObject(r);
    QString body;
    switch (r->type) {
    case kBooleanType: body = static_cast<const ConstObj *>(r)->value ? QStringLiteral("true") : QStringLiteral("false"); break;
    case kNullType: body = QStringLiteral("null"); break;
    case kStringType: body = stringValue(r); break;
    case kURLType: body = urlValue(r).toString(); break;
    case kBundleType: body = bundlePath(r); break;
    case kArrayType: body = QStringLiteral("count = %1").arg(arrayCount(r)); break;
    case kDictionaryType: body = QStringLiteral("count = %1").arg(dictionaryCount(r)); break;
    case kDataType: body = QStringLiteral("length = %1").arg(dataBytes(r).size()); break;
    default: body = v.toString();
    }
    return QStringLiteral("<%1 %2>{%3}").arg(typeDescription(r->type)).arg(quintptr(r), 0, 16).arg(body);
}

// ---- Strings ----
Ref stringCreate(const QString &text) { return make<StringObj>(text, false); }
Ref stringCreateMutable() { return make<StringObj>(QString(), true); }
QString stringValue(Ref s)
{
    auto *o = as<StringObj>(s, kStringType);
    return o ? o->text : QString();
}
void stringAppend(Ref s, const QString &text)
{
    if (auto *o = as<StringObj>(s, kStringType); o && o->isMutable)
        o->text += text;
}
// The neutral locale's case rules: Unicode's default mapping ("i" gives "I"
// whatever the user's language).
void stringUppercase(Ref s)
{
    if (auto *o = as<StringObj>(s, kStringType); o && o->isMutable)
        o->text = o->text.toUpper();
}
void stringLowercase(Ref s)
{
    if (auto *o = as<StringObj>(s, kStringType); o && o->isMutable)
        o->text = o->text.toLower();
}

// ---- Numbers ----
Ref numberCreate(int code, const void *value)
{
    if (code < kSInt8 || code > kCGFloat || !value)
        return nullptr;
    auto *n = make<NumberObj>();
    n->code = code;
    switch (code) {
    case kSInt8:
    case kChar: n->i = *static_cast<const qint8 *>(value); break;
    case kSInt16:
    case kShort: n->i = *static_cast<const qint16 *>(value); break;
    case kSInt32:
    case kInt: n->i = *static_cast<const qint32 *>(value); break;
    case kFloat32:
    case kFloat: n->d = double(*static_cast<const float *>(value)); break;
    case kFloat64:
    case kDouble:
    case kCGFloat: n->d = *static_cast<const double *>(value); break;
    default: n->i = *static_cast<const qint64 *>(value); break;  // 64-bit codes
    }
    return n;
}

int numberType(Ref n)
{
    auto *o = as<NumberObj>(n, kNumberType);
    return o ? o->code : 0;
}
bool numberIsFloat(Ref n)
{
    auto *o = as<NumberObj>(n, kNumberType);
    return o && !isIntegerCode(o->code);
}

bool numberGetValue(Ref n, int code, void *out)
{
    auto *o = as<NumberObj>(n, kNumberType);
    if (!o || !out || code < kSInt8 || code > kCGFloat)
        return false;
    const bool srcInt = isIntegerCode(o->code);
    if (!isIntegerCode(code)) {
        const double v = srcInt ? double(o->i) : o->d;
        if (widthOf(code) == 4) {
            const float f = float(v);
            std::memcpy(out, &f, 4);
            return std::isnan(v) || double(f) == v;
        }
        std::memcpy(out, &v, 8);
        return !srcInt || qint64(v) == o->i;
    }
    qint64 v;
    bool exact = true;
    if (srcInt) {
        v = o->i;
    } else {
        const double d = o->d;
        if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
            v = std::isnan(d) ? 0 : (d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min());
            exact = false;
        } else {
            v = qint64(d);
            exact = double(v) == d;
        }
    }
    switch (widthOf(code)) {
    case 1: {
        const qint8 x = qint8(v);
        std::memcpy(out, &x, 1);
        return exact && x == v;
    }
    case 2: {
        const qint16 x = qint16(v);
        std::memcpy(out, &x, 2);
        return exact && x == v;
    }
    case 4: {
        const qint32 x = qint32(v);
        std::memcpy(out, &x, 4);
        return exact && x == v;
    }
    default:
        std::memcpy(out, &v, 8);
        return exact;
    }
}

// ---- Dates ----
Ref dateCreate(double absoluteTime) { return make<DateObj>(absoluteTime); }
double dateAbsoluteTime(Ref d)
{
    auto *o = as<DateObj>(d, kDateType);
    return o ? o->at : 0;
}
double absoluteTimeCurrent()
{
    static const qint64 epoch = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - epoch) / 1000.0;
}

// ---- Data ----
Ref dataCreate(const QByteArray &bytes, bool isMutable) { return make<DataObj>(bytes, isMutable); }
QByteArray dataBytes(Ref d)
{
    auto *o = as<DataObj>(d, kDataType);
    return o ? o->bytes : QByteArray();
}
void dataAppend(Ref d, const char *bytes, qsizetype length)
{
    if (auto *o = as<DataObj>(d, kDataType); o && o->isMutable && bytes && length > 0)
        o->bytes.append(bytes, length);
}
void dataReplace(Ref d, qsizetype start, qsizetype length, const char *bytes, qsizetype newLength)
{
    auto *o = as<DataObj>(d, kDataType);
    if (!o || !o->isMutable)
        return;
    // A range outside the block is brought inside it.
    start = qBound<qsizetype>(0, start, o->bytes.size());
    length = qBound<qsizetype>(0, length, o->bytes.size() - start);
    o->bytes.replace(start, length, bytes ? QByteArray(bytes, qMax<qsizetype>(0, newLength)) : QByteArray());
}

// ---- Arrays ----
Ref arrayCreate(const QList<Ref> &values, bool isMutable)
{
    auto *a = make<ArrayObj>(isMutable);
    for (Ref r : values)
        if (r)
            a->items << retain(r);
    return a;
}
Ref arrayCopy(Ref a, bool isMutable)
{
    auto *o = as<ArrayObj>(a, kArrayType);
    return o ? arrayCreate(o->items, isMutable) : nullptr;
}
qsizetype arrayCount(Ref a)
{
    auto *o = as<ArrayObj>(a, kArrayType);
    return o ? o->items.size() : 0;
}
Ref arrayAt(Ref a, qsizetype index)
{
    auto *o = as<ArrayObj>(a, kArrayType);
    return (o && index >= 0 && index < o->items.size()) ? o->items.at(index) : nullptr;
}
void arrayAppend(Ref a, Ref value)
{
    if (auto *o = as<ArrayObj>(a, kArrayType); o && o->isMutable && value)
        o->items << retain(value);
}
void arraySet(Ref a, qsizetype index, Ref value)
{
    auto *o = as<ArrayObj>(a, kArrayType);
    if (!o || !o->isMutable || !value || index < 0 || index >= o->items.size())
        return;
    retain(value);
    release(o->items.at(index));
    o->items[index] = value;
}

// ---- Dictionaries ----
Ref dictionaryCreate(const QList<Ref> &keys, const QList<Ref> &values, bool isMutable)
{
    auto *d = make<DictObj>(isMutable);
    d->isMutable = true;
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        dictionarySet(d, keys.at(i), values.at(i));
    d->isMutable = isMutable;
    return d;
}
Ref dictionaryCopy(Ref d, bool isMutable)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    return o ? dictionaryCreate(o->keys, o->values, isMutable) : nullptr;
}
qsizetype dictionaryCount(Ref d)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    return o ? o->keys.size() : 0;
}
QList<Ref> dictionaryKeys(Ref d)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    return o ? o->keys : QList<Ref>();
}
Ref dictionaryGet(Ref d, Ref key)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    if (!o || !key)
        return nullptr;
    const qsizetype i = o->find(key);
    return i < 0 ? nullptr : o->values.at(i);
}
bool dictionaryContainsValue(Ref d, Ref value)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    if (!o || !value)
        return false;
    for (Ref v : o->values)
        if (equal(v, value))
            return true;
    return false;
}
void dictionarySet(Ref d, Ref key, Ref value)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    if (!o || !o->isMutable || !key || !value)
        return;
    const qsizetype i = o->find(key);
    retain(value);
    if (i >= 0) {
        release(o->values.at(i));
        o->values[i] = value;
        return;
    }
    o->keys << retain(key);
    o->values << value;
    o->index.insert(hash(key), o->keys.size() - 1);
}
void dictionaryRemove(Ref d, Ref key)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    if (!o || !o->isMutable || !key)
        return;
    const qsizetype i = o->find(key);
    if (i < 0)
        return;
    release(o->keys.takeAt(i));
    release(o->values.takeAt(i));
    o->reindex();
}
void dictionaryClear(Ref d)
{
    auto *o = as<DictObj>(d, kDictionaryType);
    if (!o || !o->isMutable)
        return;
    for (Ref r : o->keys)
        release(r);
    for (Ref r : o->values)
        release(r);
    o->keys.clear();
    o->values.clear();
    o->index.clear();
}

// ---- URLs ----
Ref urlCreate(const QString &text, Ref base)
{
    if (text.isEmpty() && !base)
        return nullptr;
    const QUrl u(text, QUrl::StrictMode);
    if (!u.isValid())
        return nullptr;
    return make<UrlObj>(text, as<UrlObj>(base, kURLType) ? base : nullptr);
}
QUrl urlValue(Ref u)
{
    auto *o = as<UrlObj>(u, kURLType);
    if (!o)
        return QUrl();
    const QUrl own(o->text);
    return o->base ? urlValue(o->base).resolved(own) : own;
}
QString urlText(Ref u)
{
    auto *o = as<UrlObj>(u, kURLType);
    return o ? o->text : QString();
}
Ref urlBase(Ref u)
{
    auto *o = as<UrlObj>(u, kURLType);
    return o ? o->base : nullptr;
}
Ref urlCreateWithFileSystemPath(const QString &path, int style, bool isDirectory)
{
    if (path.isEmpty() || (style != 0 && style != 1))
        return nullptr;
    QString posix = path;
    if (style == 1) {
        // "Volume:a:b" from the root; ":a:b" from the current folder; a
        // "/" inside a name is that name's own character.
        QStringList names = path.split(QLatin1Char(':'));
        const bool relative = path.startsWith(QLatin1Char(':'));
        names.removeFirst();
        for (QString &n : names)
            n.replace(QLatin1Char('/'), QLatin1Char(':'));
        posix = (relative ? QString() : QStringLiteral("/")) + names.join(QLatin1Char('/'));
        if (posix.isEmpty())
            posix = QStringLiteral(".");
    }
    if (isDirectory && !posix.endsWith(QLatin1Char('/')))
        posix += QLatin1Char('/');
    if (posix.startsWith(QLatin1Char('/')))
        return urlCreate(QUrl::fromLocalFile(posix).toString(QUrl::FullyEncoded), nullptr);
    QString here = QDir::currentPath();
    if (!here.endsWith(QLatin1Char('/')))
        here += QLatin1Char('/');
    Ref base = urlCreate(QUrl::fromLocalFile(here).toString(QUrl::FullyEncoded), nullptr);
    QUrl relative;
    relative.setPath(posix, QUrl::DecodedMode);
    Ref made = urlCreate(relative.toString(QUrl::FullyEncoded), base);
    release(base);
    return made;
}
Ref urlCopyAbsolute(Ref u)
{
    if (!as<UrlObj>(u, kURLType))
        return nullptr;
    return urlCreate(urlValue(u).toString(QUrl::FullyEncoded), nullptr);
}
bool urlCanBeDecomposed(Ref u)
{
    auto *o = as<UrlObj>(u, kURLType);
    if (!o)
        return false;
    const QUrl own(o->text);
    if (own.scheme().isEmpty())
        return true;
    return o->text.mid(own.scheme().size() + 1).startsWith(QLatin1String("//"));
}
QString urlPart(Ref u, char part)
{
    const QUrl v = urlValue(u);
    switch (part) {
    case 's': return v.scheme();
    case 'h': return v.host();
    case 'u': return v.userName();
    case 'p': return v.password();
    case 'n': return v.authority(QUrl::FullyEncoded);
    default: return QString();
    }
}
QString urlQuery(Ref u, const QString *leaveEscaped)
{
    const QString raw = urlValue(u).query(QUrl::FullyEncoded);
    if (!leaveEscaped)
        return raw;
    // Decode the escapes one by one, as bytes of UTF-8, keeping those whose
    // character is to stay escaped.
    QByteArray out;
    const QByteArray in = raw.toLatin1();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) == '%' && i + 2 < in.size()) {
            bool ok = false;
            const int byte = in.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && !(byte < 0x80 && leaveEscaped->contains(QLatin1Char(char(byte))))) {
                out += char(byte);
                i += 2;
                continue;
            }
        }
        out += in.at(i);
    }
    return QString::fromUtf8(out);
}
int urlPort(Ref u) { return as<UrlObj>(u, kURLType) ? urlValue(u).port(-1) : -1; }
bool urlFileSystemRepresentation(Ref u, bool resolveAgainstBase, char *buffer, qsizetype size)
{
    auto *o = as<UrlObj>(u, kURLType);
    if (!o || !buffer || size <= 0)
        return false;
    const QUrl url = resolveAgainstBase ? urlValue(u) : QUrl(o->text);
    if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("file"))
        return false;
    QString path = url.scheme().isEmpty() ? url.path(QUrl::FullyDecoded) : url.toLocalFile();
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.size() + 1 > size)
        return false;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
    return true;
}

// ---- Bundles ----
namespace {
const QString kFrameworkId = QStringLiteral("com.halvex.plist");
// The toolkit's own framework: the folder its libraries are loaded from.
const QString kToolkitId = QStringLiteral("org.qt-project.QtWidgets");

QString resourcesFolder()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &up : {QStringLiteral("/.."), QStringLiteral("/../..")}) {
        const QString candidate = QDir::cleanPath(appDir + up + QStringLiteral("/share/HalvexPro"));
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QDir::cleanPath(appDir + QStringLiteral("/../share/HalvexPro"));
}
} // namespace

Ref bundleWithIdentifier(const QString &identifier)
{
    if (identifier == kFrameworkId) {
        static Ref framework = make<BundleObj>(kFrameworkId, QString());
        return framework;
    }
    if (identifier == QStringLiteral("com.halvex.HalvexPro"))
        return mainBundle();
    if (identifier == kToolkitId) {
        static Ref toolkit = make<BundleObj>(kToolkitId, QLibraryInfo::path(QLibraryInfo::LibrariesPath));
        return toolkit;
    }
    return nullptr;
}
namespace {
// A folder's information dictionary ("Contents/Info.plist", else
// "Info.plist") as an object handed over, or null.
Ref readInfo(const QString &folder)
{
    for (const char *name : {"Contents/Info.plist", "Info.plist"}) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(name));
        if (!QFileInfo(file).isFile())
            continue;
        Dictionary d;
        if (XMLDictionary::LoadXML(d, file))
            return objectFromValue(fromDictionary(d));
    }
    return nullptr;
}

QString folderOf(Ref url)
{
    const QUrl v = urlValue(url);
    if (!v.isLocalFile())
        return QString();
    const QString path = QDir::cleanPath(v.toLocalFile());
    return QFileInfo(path).isDir() ? path : QString();
}

Ref urlOfPath(const QString &path, bool isDirectory)
{
    return path.isEmpty() ? nullptr : urlCreateWithFileSystemPath(path, 0, isDirectory);
}
} // namespace

Ref mainBundle()
{
    static Ref main = [] {
        const QString folder = resourcesFolder();
        return make<BundleObj>(QStringLiteral("com.halvex.HalvexPro"), folder, readInfo(folder), true);
    }();
    return main;
}
QString bundlePath(Ref b)
{
    auto *o = as<BundleObj>(b, kBundleType);
    return o ? o->path : QString();
}
QString bundleIdentifier(Ref b)
{
    auto *o = as<BundleObj>(b, kBundleType);
    return o ? o->identifier : QString();
}

const void *bundleDataPointer(Ref b, const QString &name)
{
    auto *o = as<BundleObj>(b, kBundleType);
    if (!o || o->identifier != kFrameworkId)
        return nullptr;
    Constants &c = constants();
    static const QHash<QString, const void *> table = {
        {QStringLiteral("kCFBooleanTrue"), &c.booleanTrue},
        {QStringLiteral("kCFBooleanFalse"), &c.booleanFalse},
        {QStringLiteral("kCFNull"), &c.null},
        {QStringLiteral("kCFPreferencesCurrentApplication"), &c.currentApplication},
        {QStringLiteral("kCFNumberNaN"), &c.nan},
        {QStringLiteral("kCFNumberNegativeInfinity"), &c.negInf},
        {QStringLiteral("kCFNumberPositiveInfinity"), &c.posInf},
        {QStringLiteral("kCFAbsoluteTimeIntervalSince1904"), &c.intervalSince1904},
        {QStringLiteral("kCFTypeArrayCallBacks"), &c.arrayCallBacks},
        {QStringLiteral("kCFTypeDictionaryKeyCallBacks"), &c.keyCallBacks},
        {QStringLiteral("kCFTypeDictionaryValueCallBacks"), &c.valueCallBacks},
    };
    return table.value(name, nullptr);
}

Ref bundleCreate(Ref folderUrl)
{
    const QString folder = folderOf(folderUrl);
    if (folder.isEmpty())
        return nullptr;
    static Ref key = stringCreate(QStringLiteral("CFBundleIdentifier"));
    Ref info = readInfo(folder);
    const QString id = info ? stringValue(dictionaryGet(info, key)) : QString();
    return make<BundleObj>(id, folder, info);
}
Ref bundlesFromDirectory(Ref folderUrl)
{
    const QString folder = folderOf(folderUrl);
    if (folder.isEmpty())
        return nullptr;
    QList<Ref> found;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        Ref url = urlOfPath(e.absoluteFilePath(), true);
        Ref b = bundleCreate(url);
        release(url);
        if (b && static_cast<const BundleObj *>(b)->info)
            found << b;
        else
            release(b);
    }
    Ref array = arrayCreate(found);
    for (Ref b : std::as_const(found))
        release(b);
    return array;
}
Ref bundleCopyURL(Ref b, char which)
{
    auto *o = as<BundleObj>(b, kBundleType);
    if (!o || o->path.isEmpty())
        return nullptr;
    const QDir dir(o->path);
    switch (which) {
    case 'b':
        return urlOfPath(o->path, true);
    case 'r':
        for (const char *sub : {"Contents/Resources", "Resources"})
            if (QFileInfo(dir.filePath(QString::fromLatin1(sub))).isDir())
                return urlOfPath(dir.filePath(QString::fromLatin1(sub)), true);
        return urlOfPath(o->path, true);
    case 'f':
        return urlOfPath(dir.filePath(QFileInfo(dir.filePath(QStringLiteral("Contents"))).isDir()
                                          ? QStringLiteral("Contents/Frameworks")
                                          : QStringLiteral("Frameworks")),
                         true);
    case 'e': {
        if (o->main)
            return urlOfPath(QCoreApplication::applicationFilePath(), false);
        static Ref key = stringCreate(QStringLiteral("CFBundleExecutable"));
        const QString name = o->info ? stringValue(dictionaryGet(o->info, key)) : QString();
        if (name.isEmpty())
            return nullptr;
        for (const QString &at : {dir.filePath(QStringLiteral("Contents/MacOS/") + name), dir.filePath(name)})
            if (QFileInfo(at).isFile())
                return urlOfPath(at, false);
        return nullptr;
    }
    default:
        return nullptr;
    }
}
Ref bundleInfoDictionary(Ref b)
{
    auto *o = as<BundleObj>(b, kBundleType);
    return o ? o->info : nullptr;
}
Ref bundleInfoValue(Ref b, const QString &key)
{
    auto *o = as<BundleObj>(b, kBundleType);
    if (!o || !o->info || key.isEmpty())
        return nullptr;
    Ref k = stringCreate(key);
    Ref v = dictionaryGet(o->info, k);
    release(k);
    return v;
}
bool bundleLoadExecutable(Ref b)
{
    auto *o = as<BundleObj>(b, kBundleType);
    if (!o)
        return false;
    if (o->main)
        return true;
    Ref url = bundleCopyURL(b, 'e');
    if (!url)
        return false;
    QLibrary library(urlValue(url).toLocalFile());
    release(url);
    return library.load();
}

// ---- Plain values ----
namespace {
const qint64 kEpoch2001Ms = 978307200000LL;  // 2001-01-01T00:00:00Z in ms since 1970
} // namespace

Ref objectFromValue(const QVariant &value)
{
    if (!value.isValid())
        return retain(constants().null);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return retain(value.toBool() ? constants().booleanTrue : constants().booleanFalse);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: {
        const qint32 v = value.toInt();
        return numberCreate(kSInt32, &v);
    }
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qint64 v = value.toLongLong();
        return numberCreate(kSInt64, &v);
    }
    case QMetaType::Float: {
        const float v = value.toFloat();
        return numberCreate(kFloat32, &v);
    }
    case QMetaType::Double: {
        const double v = value.toDouble();
        return numberCreate(kFloat64, &v);
    }
    case QMetaType::QString:
        return stringCreate(value.toString());
    case QMetaType::QDateTime:
        return dateCreate(double(value.toDateTime().toMSecsSinceEpoch() - kEpoch2001Ms) / 1000.0);
    case QMetaType::QByteArray:
        return dataCreate(value.toByteArray());
    default:
        break;
    }
    if (isList(value)) {
        QList<Ref> items;
        for (const QVariant &v : toList(value))
            items << objectFromValue(v);
        Ref a = arrayCreate(items, true);
        for (Ref r : items)
            release(r);
        return a;
    }
    if (isDictionary(value)) {
        const Dictionary d = toDictionary(value);
        QList<Ref> keys, values;
        for (int i = 0; i < d.Count(); ++i) {
            keys << stringCreate(d.Key(i));
            values << objectFromValue(d.Value(d.Key(i)));
        }
        Ref o = dictionaryCreate(keys, values, true);
        for (Ref r : keys)
            release(r);
        for (Ref r : values)
            release(r);
        return o;
    }
    return nullptr;
}

QVariant valueFromObject(Ref r)
{
    switch (typeOf(r)) {
    case kBooleanType:
        return static_cast<const ConstObj *>(r)->value;
    case kStringType:
        return stringValue(r);
    case kNumberType: {
        const int code = numberType(r);
        if (!isIntegerCode(code)) {
            double d;
            numberGetValue(r, kFloat64, &d);
            return d;
        }
        qint64 v;
        numberGetValue(r, kSInt64, &v);
        if (widthOf(code) < 8)
            return qint32(v);
        return v;
    }
    case kDateType: {
        const double at = dateAbsoluteTime(r);
        return QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + qint64(std::llround(at * 1000.0)), Qt::UTC)
            .toLocalTime();
    }
    case kDataType:
        return dataBytes(r);
    case kArrayType: {
        QVariantList out;
        for (qsizetype i = 0; i < arrayCount(r); ++i)
            out << valueFromObject(arrayAt(r, i));
        return out;
    }
    case kDictionaryType: {
        Dictionary d;
        for (Ref k : dictionaryKeys(r))
            d.setValue(valueFromObject(k).toString(), valueFromObject(dictionaryGet(r, k)));
        return fromDictionary(d);
    }
    case kURLType:
        return urlValue(r);
    default:
        return QVariant();
    }
}

// ---- The preferences domain ----
namespace {
struct Domain {
    bool loaded = false;
    Ref values = nullptr;  // a mutable dictionary
};
Domain &domain()
{
    static Domain d;
    return d;
}

bool isCurrentApplication(Ref d) { return d && d == constants().currentApplication; }

Ref domainValues()
{
    Domain &d = domain();
    if (d.loaded)
        return d.values;
    d.loaded = true;
    Dictionary read;
    const QString path = prefsFilePath();
    if (QFileInfo::exists(path) && !XMLDictionary::LoadXML(read, path)) {
        // A broken file starts the domain empty; the next synchronise writes
        // a sound one in its place.
        qWarning("Can't read the preferences file %s; starting with empty preferences", qPrintable(path));
        read.Clear();
    }
    release(d.values);
    d.values = objectFromValue(fromDictionary(read));
    return d.values;
}
} // namespace

QString prefsFilePath()
{
    // The program's one domain, whichever of its programs (the application,
    // a tool, a test) reaches it.
    const QString app = QStringLiteral("HalvexPro");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + app +
           QLatin1Char('/') + app + QStringLiteral(".plist");
}

Ref prefsCopyAppValue(const QString &key, Ref domainRef)
{
    if (!isCurrentApplication(domainRef))
        return nullptr;
    Ref k = stringCreate(key);
    Ref v = retain(dictionaryGet(domainValues(), k));
    release(k);
    if (!v)
        return nullptr;
    // A copy: containers are copied so that the caller cannot change the
    // domain through what it was given.
    if (v->type == kArrayType || v->type == kDictionaryType) {
        Ref copy = objectFromValue(valueFromObject(v));
        release(v);
        return copy;
    }
    return v;
}

void prefsSetAppValue(const QString &key, Ref value, Ref domainRef)
{
    if (!isCurrentApplication(domainRef))
        return;
    Ref k = stringCreate(key);
    if (value)
        dictionarySet(domainValues(), k, value);
    else
        dictionaryRemove(domainValues(), k);
    release(k);
}

bool prefsAppSynchronize(Ref domainRef)
{
    if (!isCurrentApplication(domainRef))
        return false;
    const QString path = prefsFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return XMLDictionary::SaveXML(toDictionary(valueFromObject(domainValues())), path, true);
}

void prefsForget()
{
    Domain &d = domain();
    release(d.values);
    d.values = nullptr;
    d.loaded = false;
}

} // namespace plist::sys
