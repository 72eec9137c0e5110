// Layout file import (MainMod::importLabel, templates.h).
#include "layout/layoutfiles.h"
#include "layout/layoutlinks.h"
#include "platform/savefile.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "layout/templates.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace MainMod {

namespace {

bool hasLblExtension(const QFileInfo &f) { return f.suffix().compare(QLatin1String("lbl"), Qt::CaseInsensitive) == 0; }

// The first line of a file is a layout's header (letter case ignored):
// "<Label=" as the classic set-up writes it, or "<Label|T=" as the wizard
// and the quick reports do. The export copies a layout under its stored
// name, which has no ".lbl": without the second form a folder of exported
// wizard layouts imported nothing.
bool looksLikeLayout(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray line = f.readLine(1 << 16);
    const qsizetype cr = line.indexOf('\r');
    if (cr >= 0)
        line.truncate(cr);
    line = line.toLower();
    return line.contains("<label=") || line.contains("<label|t=");
}

QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// The bytes a file imports as, or false with why not. A file saved as
// UTF-16 (with its mark, as editors on Windows save "Unicode" text) comes in
// as the UTF-8 with mark that every reader of layouts takes; a file whose
// first line is no layout header (empty, another kind of file) is not a
// layout, nor is one cut short: either would only stand in the group as one
// that cannot be opened, or replace a good one of its name.
bool layoutBytes(const QString &source, QByteArray &bytes, QString &why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        why = in.errorString();
        return false;
    }
    bytes = in.readAll();
    if (in.error() != QFile::NoError) {
        why = in.errorString();
        return false;
    }
    const bool little = bytes.startsWith("\xFF\xFE"), big = bytes.startsWith("\xFE\xFF");
    if (little || big) {
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(bytes.mid(2));
        if (decoder.hasError()) {
            why = QStringLiteral("not a label layout");
            return false;
        }
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    const QString text = parselabels::decodeLayoutBytes(bytes);
    qsizetype lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    if (!QStringView(text).mid(lead).startsWith(QLatin1String("<Label"), Qt::CaseInsensitive)) {
        why = QStringLiteral("not a label layout");
        return false;
    }
    // A file cut short (a download or copy that did not finish) is refused
    // as the library's Open would refuse it, before it replaces a layout.
    if (!parselabels::layoutBytesWhole(bytes)) {
        why = QStringLiteral("incomplete or damaged");
        return false;
    }
    return true;
}

} // namespace

void importLabel(const QString &file, int mode, const QString &group, parselabels::LayoutListWindows &windows)
{
    QStringList candidates;
    if (mode == 1) {
        const QString &folder = file;
        if (folder.isEmpty())
            return;
        const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &item : items) {
            if (!item.isFile() || item.fileName().startsWith(QLatin1Char('.')))
                continue; // sub-folders and hidden system files
            if (hasLblExtension(item) || looksLikeLayout(item.filePath()))
                candidates << item.filePath();
        }
    } else {
        const QString &chosen = file;
        if (chosen.isEmpty())
            return;
        if (!QFileInfo(chosen).isFile() || !hasLblExtension(QFileInfo(chosen))) {
            ui::msgbox(QStringLiteral("This file cannot be opened by ") + programName() +
                           QStringLiteral(". Make sure the file has an lbl extension and try again."),
                       QStringLiteral("Wrong File Type"));
            return;
        }
        candidates << chosen;
    }

    const QString folder = parselabels::groupFolder(group);
    // The templates folder itself is made when missing; a group's folder is
    // not (the group comes from the window's list of existing groups).
    if (!folder.isEmpty() && folder == parselabels::templatesFolder())
        QDir().mkpath(folder);
    // The group chosen in the window has lost its folder since the lists
    // were read (removed outside the program): every file would fail, and
    // the user is told why, with the lists read again without the group.
    if (!folder.isEmpty() && folder != parselabels::templatesFolder() && !QFileInfo(folder).isDir() &&
        !candidates.isEmpty()) {
        init::loadTemplatesArray(windows);
        windows.importGroupsChanged();
        ui::msgbox(QStringLiteral("The group \"%1\" is no longer in the layouts folder: nothing was imported.")
                       .arg(group));
        return;
    }
    QStringList failed;
    // The files copied so far: No to a replace question stops the import,
    // and what it copied before stays in the group.
    QStringList copied;
    bool stopped = false;
    for (const QString &source : std::as_const(candidates)) {
        QString name = QFileInfo(source).fileName();
        name.remove(QLatin1String(".lbl"), Qt::CaseInsensitive);
        if (!parselabels::acceptableName(name) || folder.isEmpty() || !QFileInfo(folder).isDir()) {
            failed << QFileInfo(source).fileName();
            continue;
        }
        // Read, and found a layout, before anything there is asked about.
        QByteArray bytes;
        QString why;
        if (!layoutBytes(source, bytes, why)) {
            failed << QStringLiteral("%1 (%2)").arg(QFileInfo(source).fileName(), why);
            continue;
        }
        const QString target = QDir(folder).filePath(name);
        // The name is taken in any letter case, as a folder that ignores it
        // would take it; the file imported replaces the one there.
        const QString existing = layoutfiles::existingEntry(folder, name);
        // A folder (a group) of the name is no layout to overwrite, nor one
        // to put a second entry beside: the file is not imported.
        if (!existing.isEmpty() && QFileInfo(QDir(folder).filePath(existing)).isDir()) {
            failed << QFileInfo(source).fileName();
            continue;
        }
        // A protected layout of the name goes only with its password (the
        // library's Delete asks it), never under an import.
        if (!layoutfiles::protectedReplaceProblem(folder, name).isEmpty()) {
            failed << QStringLiteral("%1 (%2)").arg(QFileInfo(source).fileName(),
                                                    QStringLiteral("the layout it would replace is protected by a password"));
            continue;
        }
        if (!existing.isEmpty() &&
            !ui::askYesNo(QStringLiteral("A label or layout with this name already exists. Do you wish to overwrite the "
                                         "existing label/layout."),
                          QStringLiteral("Overwrite Existing Label/Layout?"))) {
            stopped = true;
            break;
        }
        // A file that could not be read or written is named with the
        // system's reason (a group that cannot be written, an unreadable
        // file): the name alone does not tell the user what to put right.
        if (QFileInfo(target).isDir() || !platform::writeWhole(target, bytes, &why))
            failed << (why.isEmpty() ? QFileInfo(source).fileName()
                                     : QStringLiteral("%1 (%2)").arg(QFileInfo(source).fileName(), why));
        else if (!layoutfiles::dropCaseTwin(folder, name, existing).ok)
            failed << existing;
        else
            copied << name;
    }

    // The lists show what the folder holds now, also after a stop: a layout
    // copied before it is there to be opened.
    init::loadTemplatesArray(windows);
    windows.importGroupsChanged();
    if (!failed.isEmpty())
        ui::msgbox(QStringLiteral("These files could not be imported: ") + failed.join(QStringLiteral(", ")));
    if (stopped) {
        if (!copied.isEmpty())
            ui::msgbox(QStringLiteral("The import was stopped. These labels were imported before it: ") +
                       copied.join(QStringLiteral(", ")));
        return;
    }
    // A folder with no layout in it imported nothing, and is not told it did.
    if (candidates.isEmpty())
        ui::msgbox(QStringLiteral("No label layouts were found in the folder ") + QDir(file).dirName());
    else if (failed.size() < candidates.size())
        ui::msgbox(QStringLiteral("The label(s) have been imported into the software"), QString());
}

} // namespace MainMod
