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
// A file URL from a path: style 0 a slash-separated (POSIX) path, 1 a
// colon-separated (HFS) one whose first name is the volume, here the root
// (":a:b" is relative). A relative path is made relative to the current
// folder, which becomes the URL's base; a folder's URL ends in "/". Null
// for an empty path or another style.
Ref urlCreateWithFileSystemPath(const QString &path, int style, bool isDirectory);
Ref urlCopyAbsolute(Ref u);  // handed over; no base
// Whether the URL's text can be taken apart into scheme, net location and
// path: a relative URL, or a scheme followed by "//" (not "mailto:x").
bool urlCanBeDecomposed(Ref u);
// The parts of the absolute form; an absent part is an empty text, an
// absent port -1. The net location is the user, password, host and port as
// written; the query keeps its escapes except where leaveEscaped is null:
// with a text, every escape is decoded but those of its characters.
QString urlPart(Ref u, char part);  // 's'cheme, 'h'ost, 'u'ser, 'p'assword, 'n'et location
QString urlQuery(Ref u, const QString *leaveEscaped);
int urlPort(Ref u);
// The zero-terminated file-system path of a file URL (resolved against its
// base or not) in the buffer; false, the buffer untouched, when it does not
// fit or the URL is no file URL.
bool urlFileSystemRepresentation(Ref u, bool resolveAgainstBase, char *buffer, qsizetype size);

// Bundles: a folder with an identifier. The framework bundle
// ("com.halvex.plist") answers the constants; the main bundle is the
// program's resources folder (share/HalvexPro).
Ref bundleWithIdentifier(const QString &identifier);  // lent
Ref mainBundle();                                     // lent
QString bundlePath(Ref b);
QString bundleIdentifier(Ref b);
// The address of a named constant the bundle exports, or null.
const void *bundleDataPointer(Ref b, const QString &name);
// A bundle found by its folder's file URL (handed over), or null when the
// URL names no folder. Its identifier is its information dictionary's
// "CFBundleIdentifier": "Contents/Info.plist" or "Info.plist" in the folder.
Ref bundleCreate(Ref folderUrl);
// Every bundle directly inside the folder (a sub-folder holding an
// information dictionary), as an array handed over; null when the URL names
// no folder.
Ref bundlesFromDirectory(Ref folderUrl);
// The bundle's URLs, handed over: 'b' its folder, 'r' its resources folder
// ("Contents/Resources", else "Resources", else the folder itself, as the
// program's own share folder is flat), 'f' its private frameworks folder,
// 'e' its executable (the running program for the main bundle; else the
// dictionary's "CFBundleExecutable" in "Contents/MacOS" or the folder).
// Null when the bundle has no such thing.
Ref bundleCopyURL(Ref b, char which);
Ref bundleInfoDictionary(Ref b);                     // lent, null when none
Ref bundleInfoValue(Ref b, const QString &key);      // lent, null when absent
// Loads the bundle's executable (the main bundle's is loaded); false when
// it has none or it cannot be loaded.
bool bundleLoadExecutable(Ref b);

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
