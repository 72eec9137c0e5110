#include "platform/plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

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
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList folders{appDir};
    for (const QString &up : {QStringLiteral("/../lib/HalvexPro"), QStringLiteral("/../../lib/HalvexPro")})
        folders << QDir::cleanPath(appDir + up);
    return folders;
}

void setPluginFolders(const QStringList &folders) { chosenFolders() = folders; }

QFunctionPointer pluginSymbol(const QString &name, const char *symbol, QString *error)
{
    const QString file = fileName(name);
    QString path;
    const QStringList folders = pluginFolders();
    for (const QString &folder : folders) {
        const QString candidate = QDir(folder).filePath(file);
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
    static QHash<QString, QLibrary *> loaded;
    QLibrary *&library = loaded[path];
    if (!library)
        library = new QLibrary(path);
    if (!library->isLoaded() && !library->load()) {
        if (error)
            *error = QStringLiteral("The program's file %1 could not be loaded: %2").arg(path, library->errorString());
        return nullptr;
    }
    QFunctionPointer f = library->resolve(symbol);
    if (!f && error)
        *error = QStringLiteral("The program's file %1 is not the one this version of Halvex needs (%2).")
                     .arg(path, library->errorString());
    return f;
}

} // namespace platform
