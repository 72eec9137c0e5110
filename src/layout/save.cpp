// The engine save: the two line arrays back into a layout file.
#include "app/state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace parselabels {

bool acceptableName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QByteArray layoutFileBytes()
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : std::as_const(labellayout))
        out += l.toUtf8() + '\r';
    for (const QString &l : std::as_const(labelitems))
        out += l.toUtf8() + '\r';
    return out;
}

void savetemplatenow(int flag, const QString &typedName)
{
    if (!acceptableName(typedName)) {
        ui::msgbox(QStringLiteral("A layout name cannot be empty or hold \"/\", \"\\\", a leading \".\" or control "
                                  "characters."));
        return;
    }
    QString folderPath;
    if (flag == 0) {
        folderPath = filePath;
    } else {
        const QString templates = parselabels::templatesFolder();
        if (!templates.isEmpty() && QFileInfo(templates).isDir())
            lpath2 = QDir(templates).absolutePath() + QLatin1Char('/');
        folderPath = lpath2;
        if (!labelfolder.isEmpty() && labelfolder.compare(QLatin1String("Main"), Qt::CaseInsensitive) != 0)
            folderPath += labelfolder + QLatin1Char('/');
    }
    const QString target = folderPath + typedName;
    const QString path = target.compare(savename, Qt::CaseInsensitive) == 0 ? labellayoutname : target;
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty() || !info.absoluteDir().exists()) {
        ui::msgbox(QStringLiteral("The file could not be created"));
        return;
    }
    if (info.exists() &&
        !ui::askYesNo(QStringLiteral("Are you sure you want to overwrite the file ") + typedName + QLatin1Char('?'),
                      QStringLiteral("Overwrite?")))
        return;
    // Written whole or not at all: a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ui::msgbox(QStringLiteral("The file could not be created"));
        return;
    }
    const QByteArray bytes = layoutFileBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        ui::msgbox(QStringLiteral("The file could not be created"));
        return;
    }
}

} // namespace parselabels
