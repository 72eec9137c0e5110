// The support folder and its bundled copy.
//
// The support folder is $XDG_DATA_HOME/<identifier> (~/.local/share/HalvexPro
// for the delivered edition). When it is missing or empty it is made and
// filled from the bundled copy installed with the program; whenever the full
// search runs, top-level items of the bundled copy that the folder lacks are
// put back, and the folder is given the shared permissions (owner and group
// read and write, nobody else; see platform/sharedperms.h).
#include "app/App.h"

#include "app/edition.h"
#include "app/fileutils.h"
#include "state/runstate.h"
#include "platform/sharedperms.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The application identifiers: the support folder's name per edition, and
// the name under which older label editions kept theirs.
const QString kAssetIdentifier = QStringLiteral("HalvexPro");
const QString kLabelIdentifier = QStringLiteral("Tagora");
const QString kTicketIdentifier = QStringLiteral("Stubwise");
const QString kOlderLabelIdentifier = QStringLiteral("com.korvane.Tagora");

QString g_problem;

QDir::Filters allEntries() { return QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System; }

bool holdsItems(const QString &folder) { return !QDir(folder).isEmpty(allEntries()); }

// Puts back the top-level items of the bundled copy that the folder lacks
// (a half-filled folder, or one whose user deleted a sub-folder). True when
// something was copied.
bool fillMissing(const QString &support, const QString &bundle)
{
    if (bundle.isEmpty() || !QFileInfo(bundle).isDir())
        return false;
    bool copied = false;
    const QFileInfoList entries = QDir(bundle).entryInfoList(allEntries(), QDir::Name);
    for (const QFileInfo &e : entries) {
        if (!QFileInfo::exists(QDir(support).filePath(e.fileName()))) {
            MainMod::CopyFileorFolder(e.filePath(), support);
            copied = true;
        }
    }
    return copied;
}

bool usableByUs(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    return ::access(native.constData(), R_OK | W_OK | X_OK) == 0;
}

} // namespace

QString App::supportIdentifier()
{
    if (init::tagora == 1)
        return kLabelIdentifier;
    if (App::tickets == 1)
        return kTicketIdentifier;
    return kAssetIdentifier;
}

QString App::supportProblem() { return g_problem; }

App::SupportLocator *App::supportFolderLocator()
{
    struct Search : SupportLocator {
        QString locate() override { return App::locateSupportFolder(); }
    };
    static Search search;
    return &search;
}

QString App::locateSupportFolder()
{
    g_problem.clear();
    const QString identifier = supportIdentifier();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        g_problem = QStringLiteral("There is no folder for application data (XDG_DATA_HOME or HOME is not set).");
        setSupportLoc(QString());
        return {};
    }
    const QString support = QDir(base).filePath(identifier);
    setSupportLoc(support);

    // The label edition takes over the folder of its older versions.
    if (init::tagora == 1) {
        const QString older = QDir(base).filePath(kOlderLabelIdentifier);
        if (QFileInfo(older).isDir() && !QFileInfo::exists(support))
            QDir(base).rename(kOlderLabelIdentifier, identifier);
    }

    const QFileInfo info(support);
    if (info.exists() && !info.isDir()) {
        g_problem = QStringLiteral("The support folder cannot be made, because a file of the same name is in its "
                                   "place:\n") +
                    support + QStringLiteral("\nMove or rename that file, then start ") + App::Name +
                    QStringLiteral(" again.");
        setSupportLoc(QString());
        return {};
    }

    const QString bundle = bundleresources();
    bool filled = false;
    if (!info.exists() || !holdsItems(support)) {
        // The parent is the user's own data folder, which a fresh account may
        // not have yet.
        QDir().mkpath(base);
        MainMod::ShellMakeFolder2(support, QString());
        if (!bundle.isEmpty() && QFileInfo(bundle).isDir()) {
            MainMod::CopyFileorFolder(bundle, base, identifier);
            filled = true;
        } else
            qWarning("HalvexPro: the bundled copy of the support folder is missing (%s); the support folder "
                     "starts empty",
                     qPrintable(bundle.isEmpty() ? QStringLiteral("no resources folder") : bundle));
    }
    filled = fillMissing(support, bundle) || filled;
    // What was copied in takes the shared permissions too (the copies were
    // made with the user's default ones).
    if (filled && QFileInfo(support).isDir())
        MainMod::ShellSetPerms(support, QString());

    if (QFileInfo(support).isDir() && !MainMod::hasSharedPermissions(support)) {
        MainMod::ShellSetPerms(support, QStringLiteral("The permissions on the ") + App::Name +
                                            QStringLiteral(" support folder are incorrect.\n"
                                                           "Please enter your password below to correct this."));
    }

    if (!QFileInfo(support).isDir()) {
        g_problem = QStringLiteral("The support folder could not be made:\n") + support;
        setSupportLoc(QString());
        return {};
    }
    if (!usableByUs(support)) {
        g_problem = QStringLiteral("The support folder cannot be read or written:\n") + support +
                    QStringLiteral("\nPlease check its owner and permissions, then start ") + App::Name +
                    QStringLiteral(" again.");
        setSupportLoc(QString());
        return {};
    }
    return support;
}

void App::checkPermissions()
{
    const QString support = supportLoc();
    if (support.isEmpty() || !QFileInfo(support).isDir())
        return;
    if (MainMod::hasSharedPermissions(support))
        return;
    gid_t gid = 0;
    std::string group;
    if (platform::sharedperms::localUsersGroup(gid, group))
        platform::sharedperms::applySharedPermissions(QFile::encodeName(support).toStdString(), gid);
    if (!MainMod::hasSharedPermissions(support))
        ui::msgbox(QStringLiteral("Error setting support folder permissions."));
}
