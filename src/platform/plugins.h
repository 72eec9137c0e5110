#pragma once
// The program's own plugin libraries: the parts that bring large outside
// libraries of their own (the camera's Qt Multimedia, the mail client's
// libcurl, the credential store's libsecret) are loaded on their first use,
// not at every start; so are the outside libraries called directly by a few
// features only (librarySymbol).
//
// A plugin is looked for beside the program, then in the program's
// lib/HalvexPro folder one or two folders up (the installed tree, and the
// build tree for ./run.sh, the tests and the benchmarks).
#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace platform {

// The address of `symbol` in the plugin library `name` (its base name, as
// "hxcamera" for libhxcamera.so), loaded on the first call and kept loaded
// for the rest of the run. Null when the library cannot be found or loaded,
// or has no such symbol; `error` then says so in words for the user.
QFunctionPointer pluginSymbol(const QString &name, const char *symbol, QString *error);

// The address of `symbol` in the system library `soname` (as
// "libzip.so.4"), loaded on the first call and kept loaded for the run: for
// an outside library that only a few features call, so that a start does
// not load and relocate it. Null when the library cannot be loaded or has
// no such symbol; `error` then says so in words for the user.
QFunctionPointer librarySymbol(const char *soname, const char *symbol, QString *error);
// One of a list of calls from such a library, typed as `f` is. A list stops
// at its first missing call: once `missing` says why, the rest are left
// null and `missing` keeps the first reason.
template <class F> void librarySymbolInto(F &f, const char *soname, const char *symbol, QString &missing)
{
    if (missing.isEmpty())
        f = reinterpret_cast<F>(librarySymbol(soname, symbol, &missing));
}

// The folders looked in, in order.
QStringList pluginFolders();
// Looks only in these folders instead (empty: the usual ones again). For the
// tests of a plugin that cannot be found.
void setPluginFolders(const QStringList &folders);

} // namespace platform
