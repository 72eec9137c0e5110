/*
 * Finds functions at run time, either in the program's own plugin files or in system libraries
 * named by soname. Each route keeps a table of what it has loaded, guarded by its own mutex, and
 * never unloads, so returned pointers stay valid for the run. On failure both return nullptr and
 * fill the error text if one was passed; on success the text is left untouched.
 */
#include "platform/plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QLibrary>

#include <dlfcn.h>

namespace platform {

namespace {

QStringList &chosenFolders()
{
    static QStringList folders;
    return folders;
}

QString fileName(const QString &name) { return QStringLiteral("lib") + name + QStringLiteral(".so"); }

} // namespace

QStringList pluginFolders()
{
    if (!chosenFolders().isEmpty())
        return chosenFolders();
    // The program's own folder comes first. From /usr/bin the others are /usr/lib/HalvexPro and
    // /lib/HalvexPro.
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList folders{appDir};
    for (const QString &up : {QStringLiteral("/../lib/HalvexPro"), QStringLiteral("/../../lib/HalvexPro")})
        folders << QDir::cleanPath(appDir + up);
    return folders;
}

// An empty list brings the default folders back. The list is read outside the mutex below, so set
// it before other threads look up plugins.
void setPluginFolders(const QStringList &folders) { chosenFolders() = folders; }

QFunctionPointer pluginSymbol(const QString &name, const char *symbol, QString *error)
{
    const QString file = fileName(name);
    QString path;
    const QStringList folders = pluginFolders();
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(file);
        // The first folder that has the file decides; if that file then fails to load, later
        // folders are not tried.
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
            break;
        }
    }
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The program's file %1 is missing (looked for it in %2). Reinstall Halvex to "
                                    "use this feature.")
                         .arg(file, folders.join(QStringLiteral(", ")));
        return nullptr;
    }
    // Kept loaded for the run: the objects it made may outlive any caller.
    static QMutex guard;
    static QHash<QString, QLibrary *> loaded;
    const QMutexLocker lock(&guard);
    // A reference into the table, so a new entry starts as null and is filled in place. It stays
    // valid because nothing else is inserted while the lock is held.
    QLibrary *&library = loaded[path];
    if (!library)
        library = new QLibrary(path);
    // After a failed load the QLibrary object stays in the table, and the next call tries to load
    // it again.
    if (!library->isLoaded() && !library->load()) {
        if (error)
            *error = QStringLiteral("The program's file %1 could not be loaded: %2").arg(path, library->errorString());
        return nullptr;
    }
    // The pointer carries no signature; the caller must cast it to the function's real type before
    // calling it.
    QFunctionPointer f = library->resolve(symbol);
    if (!f && error)
        *error = QStringLiteral("The program's file %1 is not the one this version of Halvex needs (%2).")
                     .arg(path, library->errorString());
    return f;
}

QFunctionPointer librarySymbol(const char *soname, const char *symbol, QString *error)
{
    // Kept loaded for the run, by name: dlopen() counts a library's loads,
    // and a second handle of the same library costs nothing.
    // Hashing and workbooks may be first used from a worker thread too.
    static QMutex guard;
    static QHash<QByteArray, void *> loaded;
    const QMutexLocker lock(&guard);
    // The key is a copy of the name, so the caller's text need not outlive the call. A failed
    // dlopen leaves null here, and a later call tries again.
    void *&handle = loaded[QByteArray(soname)];
    if (!handle) {
        // Local: its symbols serve no library loaded after it.
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (error)
                *error = QStringLiteral("The library %1 could not be loaded: %2")
                             .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror()));
            return nullptr;
        }
    }
    dlerror();
    auto f = reinterpret_cast<QFunctionPointer>(dlsym(handle, symbol));
    if (!f && error)
        *error = QStringLiteral("The library %1 has no %2: it is not the version this Halvex was built for.")
                     .arg(QString::fromLatin1(soname), QString::fromLatin1(symbol));
    return f;
}

} // namespace platform
