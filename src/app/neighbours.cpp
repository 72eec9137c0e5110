#include "app/neighbours.h"

#include "app/App.h"
#include "app/fileutils.h"
#include "app/filetypes.h"
#include "app/startuplinks.h"
#include "app/state/dictionary.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "records/datastore.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {
void yield()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

namespace init {

int answer(const QString &message, const QString &caption, const QString &user)
{
    if (datastore::startingup && app::startuplinks().closeSplash)
        app::startuplinks().closeSplash();
    if (diaanswer.size() < 3)
        diaanswer = QStringList{QString(), QString(), QString()};
    if (!user.isEmpty()) {
        QString name = user;
        if (!ui::service().prompt(message, caption, name, false))
            return 0;
        diaanswer[0] = name;
    }
    QString password;
    if (!ui::service().prompt(message, caption, password, true))
        return 0;
    diaanswer[1] = password;
    return 1;
}

void setuserlevel()
{
    prefsdictionary.setValue(QStringLiteral("readonly"), userlevel == 3 || userlevel == 5);
    if (app::startuplinks().setuserlevel)
        app::startuplinks().setuserlevel(userlevel);
}

void loadTemplatesArray()
{
    const QString folder = datastore::GetLabelTemplatesFolder();
    labelTemplatesArray.clear();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    QStringList main{QStringLiteral("Main")};
    QList<QStringList> groups;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        if (e.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (e.isDir()) {
            QStringList group{e.fileName()};
            const QFileInfoList layouts = QDir(e.filePath()).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo &l : layouts) {
                if (!l.fileName().startsWith(QLatin1Char('.')))
                    group << l.fileName();
                yield();
            }
            groups << group;
        } else {
            main << e.fileName();
        }
        yield();
    }
    labelTemplatesArray << main;
    labelTemplatesArray << groups;
}

} // namespace init

namespace MainMod {

namespace {

// One layout file into the templates folder; false when it was refused.
bool importOne(const QString &file, const QString &target)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ui::msgbox(QStringLiteral("The file ") + file + QStringLiteral(" could not be opened."));
        return false;
    }
    const QByteArray firstLine = in.readLine(65536);
    in.close();
    if (!firstLine.contains("<Label=")) {
        ui::msgbox(QStringLiteral("Wrong File Type"));
        return false;
    }
    const QString destination = QDir(target).filePath(QFileInfo(file).fileName());
    if (QFileInfo::exists(destination)) {
        if (!ui::askYesNo(QStringLiteral("Overwrite Existing Label/Layout?")))
            return false;
        QFile::remove(destination);
    }
    return QFile::copy(file, destination);
}

} // namespace

void importLabel(const QString &file, int unused, int fromFolder, const QString &group)
{
    (void)unused;
    const QString templates = datastore::GetLabelTemplatesFolder();
    if (templates.isEmpty())
        return;
    QString target = templates;
    if (!group.isEmpty() && group != QLatin1String("Main")) {
        target = QDir(templates).filePath(group);
        QDir().mkpath(target);
    }

    QStringList files;
    if (fromFolder == 1) {
        QString folder = file;
        if (folder.isEmpty())
            folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                       QStringLiteral("Select a folder of Label files"));
        if (folder.isEmpty())
            return;
        const QFileInfoList found =
            QDir(folder).entryInfoList({QStringLiteral("*.lbl")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &f : found)
            files << f.filePath();
    } else if (!file.isEmpty()) {
        files << file;
    } else {
        const QString chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                            QStringLiteral("Select a Label file"), QString(),
                                                            FileTypes::Label().filter());
        if (chosen.isEmpty())
            return;
        files << chosen;
    }

    bool any = false;
    for (const QString &f : std::as_const(files))
        any = importOne(f, target) || any;
    if (any) {
        ui::msgbox(QStringLiteral("The label(s) have been imported into the software"));
        init::loadTemplatesArray();
    }
}

} // namespace MainMod
