// The support folder's fixed sub-folders. A missing one is restored from
// the bundled copy of the support folder that the program carries (whole,
// with everything in it), or made empty when the bundled copy has none.
// Nothing is cached: every call looks at the file system again.
#include "prefs/supportfolders.h"

#include "state/appstate.h"
#include "state/yield.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace datastore {

namespace {

// Copies a folder with everything in it to target (which it makes),
// yielding after each entry. A failed entry is passed over.
void copyTree(const QString &source, const QString &target)
{
    QDir().mkpath(target);
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString to = QDir(target).filePath(e.fileName());
        if (e.isDir() && !e.isSymLink())
            copyTree(e.filePath(), to);
        else
            QFile::copy(e.filePath(), to);
        if (QCoreApplication::instance())
            yielding::yield();
    }
}

enum class Missing { MakeEmpty, HelpMessage };

QString supportSubfolder(const QString &name, Missing whenNoCopy)
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return {};
    const QString child = QDir(support).filePath(name);
    if (QFileInfo::exists(child))
        return child;
    const QString bundle = AppState::bundleresources();
    if (bundle.isEmpty())
        return child;
    const QString stock = QDir(bundle).filePath(name);
    if (QFileInfo(stock).isDir()) {
        copyTree(stock, child);
        return child;
    }
    if (whenNoCopy == Missing::HelpMessage) {
        ui::msgbox(QStringLiteral("Could not locate help folder"));
        return child;
    }
    QDir().mkpath(child);
    return child;
}

} // namespace

QString GetHelpFolder() { return supportSubfolder(QStringLiteral("help"), Missing::HelpMessage); }

QString GetImagesFolder()
{
    try {
        if (AppState::supportLoc().isEmpty()) {
            ui::msgbox(QStringLiteral("Cannot create folder"));
            return {};
        }
        return supportSubfolder(QStringLiteral("Images"), Missing::MakeEmpty);
    } catch (...) {
        ui::tellCaught("GetImagesFolder");
        return {};
    }
}

QString GetLabelTemplatesFolder() { return supportSubfolder(QStringLiteral("LabelTemplates"), Missing::MakeEmpty); }

} // namespace datastore
