// The engine save and the document's writer: the open layout's lines back
// into a layout file.
#include "state/enginestate.h"
#include "platform/savefile.h"
#include "layout/layoutfiles.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "layout/templates.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

QByteArray layoutFileBytes(const label::Document &doc)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : doc.header())
        out += l.toUtf8() + '\r';
    for (const QString &l : doc.items())
        out += l.toUtf8() + '\r';
    return out;
}

QByteArray documentBytes(const label::Document &doc)
{
    const QString text = doc.writtenText();
    return doc.form().mark + (doc.form().macRoman ? toMacRoman(text) : text.toUtf8());
}

SaveOutcome savetemplatenow(label::Document &doc, int flag, const QString &typedName)
{
    return savetemplatelines(doc, flag, typedName, doc.header(), doc.items());
}

SaveOutcome savetemplatelines(label::Document &doc, int flag, const QString &typedName, const QStringList &header,
                              const QStringList &items)
{
    if (!acceptableName(typedName)) {
        ui::msgbox(QStringLiteral("A layout name cannot be empty or hold \"/\", \"\\\", a leading \".\" or control "
                                  "characters."));
        return SaveOutcome::Failed;
    }
    QString folderPath;
    if (flag == 0) {
        folderPath = doc.file.filePath;
    } else {
        // The current group's folder, which becomes the current layout's
        // folder (lpath2); without a templates folder lpath2 stays.
        const QString templates = parselabels::templatesFolder();
        if (!templates.isEmpty() && QFileInfo(templates).isDir())
            lpath2() = QDir(groupFolder(labelfolder())).absolutePath() + QLatin1Char('/');
        folderPath = lpath2();
    }
    const QString target = folderPath + typedName;
    // The name of the layout last loaded saves into the open layout's file;
    // once that layout has been let go of (no current layout name), the
    // typed name is just a file in the folder, asked about if it exists.
    const bool openOne = !doc.file.labellayoutname.isEmpty() && target.compare(doc.file.savename, Qt::CaseInsensitive) == 0;
    const QString path = openOne ? doc.file.labellayoutname : target;
    const QFileInfo info(path);
    if (path.isEmpty() || info.isRelative() || info.fileName().isEmpty() || !info.absoluteDir().exists()) {
        ui::msgbox(QStringLiteral("The file could not be created"));
        return SaveOutcome::Failed;
    }
    // A layout of the name in other letter case is the same layout, as the
    // library lists names: it is asked about like the name itself, and on
    // Yes the file takes the spelling typed (one file, one entry).
    const QString question = QStringLiteral("Are you sure you want to overwrite the file ") + typedName + QLatin1Char('?');
    // Another protected layout of the name goes only with its own password
    // (the library's Delete asks it), not under a save over it.
    if (!openOne)
        if (const QString problem = layoutfiles::protectedReplaceProblem(info.absolutePath(), info.fileName());
            !problem.isEmpty()) {
            ui::msgbox(problem);
            return SaveOutcome::Failed;
        }
    QString twin;
    if (!info.exists()) {
        twin = layoutfiles::existingEntry(info.absolutePath(), info.fileName());
        if (!twin.isEmpty() && QFileInfo(QDir(info.absolutePath()).filePath(twin)).isDir()) {
            ui::msgbox(QStringLiteral("The file could not be created"));
            return SaveOutcome::Failed;
        }
        if (!twin.isEmpty() && !ui::askYesNo(question, QStringLiteral("Overwrite?")))
            return SaveOutcome::Declined;
    }
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &l : header)
        bytes += l.toUtf8() + '\r';
    for (const QString &l : items)
        bytes += l.toUtf8() + '\r';
    const SaveOutcome saved = writeLayoutFile(path, bytes, question, QStringLiteral("Overwrite?"));
    if (saved == SaveOutcome::Written && !twin.isEmpty()) {
        const layoutfiles::Outcome dropped = layoutfiles::dropCaseTwin(info.absolutePath(), info.fileName(), twin);
        if (!dropped.ok)
            ui::msgbox(dropped.error);
    }
    // The engine's lines are the file's only once it holds them.
    if (saved == SaveOutcome::Written) {
        if (doc.header() != header)
            doc.setHeader(header);
        // Lines changed in place keep their place in the layout object
        // (a form that rewrote only its footer line leaves every element
        // where it was); a list of another length is taken whole.
        if (doc.itemCount() == items.size()) {
            for (int i = 0; i < int(items.size()); ++i)
                if (doc.item(i) != items[i])
                    doc.setItem(i, items[i]);
        } else if (doc.items() != items) {
            doc.setItems(items);
        }
    }
    return saved;
}

bool acceptableTitledName(const QString &name)
{
    // No folder takes a file name past 255 bytes: a longer one is refused
    // where it is typed, not after the last step as a file that could not
    // be created.
    return acceptableName(name) && !name.contains(QLatin1Char('|')) && !name.contains(QLatin1Char('<')) &&
           !name.contains(QLatin1Char('>')) && name.toUtf8().size() <= 255;
}

SaveOutcome writeLayoutFile(const QString &path, const QByteArray &bytes, const QString &question, const QString &title)
{
    const QFileInfo info(path);
    // A folder of the name is never replaced, and nothing is asked about it.
    if (info.isDir()) {
        ui::msgbox(QStringLiteral("The file could not be created"));
        return SaveOutcome::Failed;
    }
    if (info.exists() && !ui::askYesNo(question, title))
        return SaveOutcome::Declined;
    // Written whole or not at all: a failed write keeps the old file. A
    // name as long as the library allows is written again too, as the
    // editor's save writes it.
    if (!platform::writeWhole(path, bytes)) {
        ui::msgbox(QStringLiteral("The file could not be created"));
        return SaveOutcome::Failed;
    }
    layoutFileWritten();
    return SaveOutcome::Written;
}

} // namespace parselabels