#pragma once
// The counted objects under the property-list wrappers (wrappers.h): our own
// small object library in the place of the platform's, with the same rules.
// An object is reached through a pointer-sized handle (Ref); it counts its
// holders: a create or copy function hands the caller one count, a get
// function lends the object, retain adds a count and release gives one back
// (the object goes with its last count). The constants (the two flags, the
// null object, the current-application domain, the special numbers and the
// epoch interval) live for the whole run and are found by name through the
// framework bundle (bundleDataPointer).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace plist::sys {

struct Object;
using Ref = const Object *;

// Type ids; 0 is no type.
enum TypeId : quint32 {
    kNoType = 0,
    kArrayType = 18,
    kBooleanType = 21,
    kBundleType = 31,
    kDataType = 19,
    kDateType = 42,
    kDictionaryType = 17,
    kNumberType = 22,
    kStringType = 7,
    kURLType = 29,
    kNullType = 16,
};

// Number type codes (signed 8/16/32/64-bit, float, double, char, short,
// int, long, long long, float, double, index, native integer, graphics
// float). On this platform long, the index and the native integer are
// 64 bits wide and the graphics float is a double.
enum NumberType : int {
    kSInt8 = 1, kSInt16, kSInt32, kSInt64, kFloat32, kFloat64, kChar, kShort, kInt, kLong, kLongLong, kFloat,
    kDouble, kIndex, kNSInteger, kCGFloat
};

// Counting and identity. Each accepts a null handle where noted.
Ref retain(Ref r);               // null: nothing
void release(Ref r);             // null: nothing
long retainCount(Ref r);         // null: 0
quint32 typeOf(Ref r);           // null: 0
bool equal(Ref a, Ref b);        // value equality
quint32 hash(Ref r);
QString describe(Ref r);
QString typeDescription(quint32 type);
// A handle given as an integer is a handle only when it names a live object
// of this library; anything else reads as null.
Ref fromHandle(quintptr handle);

// Strings.
Ref stringCreate(const QString &text);
Ref stringCreateMutable();
QString stringValue(Ref s);
void stringAppend(Ref s, const QString &text);
void stringUppercase(Ref s);
void stringLowercase(Ref s);

// Numbers: the value is read from `value` in the width of the code.
Ref numberCreate(int code, const void *value);
int numberType(Ref n);
bool numberIsFloat(Ref n);
// Writes the number converted to the code; false when the conversion lost
// range or precision (the converted value is written all the same).
bool numberGetValue(Ref n, int code, void *out);

// Dates: seconds from 2001-01-01 00:00:00 UTC.
Ref dateCreate(double absoluteTime);
double dateAbsoluteTime(Ref d);
double absoluteTimeCurrent();

// Data blocks.
Ref dataCreate(const QByteArray &bytes, bool isMutable = false);
QByteArray dataBytes(Ref d);
void dataAppend(Ref d, const char *bytes, qsizetype length);
void dataReplace(Ref d, qsizetype start, qsizetype length, const char *bytes, qsizetype newLength);

// Arrays (elements are retained while held).
Ref arrayCreate(const QList<Ref> &values, bool isMutable = false);
Ref arrayCopy(Ref a, bool isMutable);
qsizetype arrayCount(Ref a);
Ref arrayAt(Ref a, qsizetype index);  // lent
void arrayAppend(Ref a, Ref value);
void arraySet(Ref a, qsizetype index, Ref value);

// Dictionaries (keys and values retained while held, keys by equality).
Ref dictionaryCreate(const QList<Ref> &keys, const QList<Ref> &values, bool isMutable = false);
Ref dictionaryCopy(Ref d, bool isMutable);
qsizetype dictionaryCount(Ref d);
QList<Ref> dictionaryKeys(Ref d);          // lent
Ref dictionaryGet(Ref d, Ref key);         // lent, null when absent
bool dictionaryContainsValue(Ref d, Ref value);
void dictionarySet(Ref d, Ref key, Ref value);
void dictionaryRemove(Ref d, Ref key);
void dictionaryClear(Ref d);

// URLs.
Ref urlCreate(const QString &text, Ref base);  // null when the text is no URL
QUrl urlValue(Ref u);                          // the absolute form
QString urlText(Ref u);                        // as given
Ref urlBase(Ref u);                            // lent

// Bundles: a folder with an identifier. The framework bundle
// ("com.halvex.plist") answers the constants; the main bundle is the
// program's resources folder (share/HalvexPro).
Ref bundleWithIdentifier(const QString &identifier);  // lent
Ref mainBundle();                                     // lent
QString bundlePath(Ref b);
QString bundleIdentifier(Ref b);
// The address of a named constant the bundle exports, or null.
const void *bundleDataPointer(Ref b, const QString &name);

// The preferences of the current application: one XML property list per
// user, $XDG_CONFIG_HOME/HalvexPro/HalvexPro.plist, read on first use.
Ref prefsCopyAppValue(const QString &key, Ref domain);  // a copy handed over, or null
void prefsSetAppValue(const QString &key, Ref value, Ref domain);  // null removes
// Writes the domain's file whole and atomically; false when it could not.
bool prefsAppSynchronize(Ref domain);
QString prefsFilePath();
// Forgets the domain read so far; the next use reads the file again.
void prefsForget();

// Plain values and objects, both ways (the domain file's reading and
// writing). A value without an object kind gives null.
Ref objectFromValue(const QVariant &value);
QVariant valueFromObject(Ref r);

} // namespace plist::sys
