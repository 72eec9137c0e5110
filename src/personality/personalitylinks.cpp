#include "personality/personalitylinks.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "personality/applypersonality.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "prefs/supportfolders.h"
#include "ui/uiservice.h"
#include "uicommon/LimitedField.h"
#include "uicommon/commondialogs.h"
#include "uicommon/textEntry.h"

#include <QDebug>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>

namespace personality {

namespace {

class NoMainWindow : public MainControls {
public:
    QObject *control(const QString &, int) override { return nullptr; }
};

// The common text entry window, within the parent or the main window.
class TextEntryWindow : public TextEntry {
public:
    std::optional<QString> editText(const QString &label, const QString &text, QWidget *parent) override
    {
        textEntry w;
        if (w.mainLbl())
            w.mainLbl()->setText(label);
        w.mainTxt()->setPlainText(text);
        w.myText = text;
        w.showModalWithin(parent ? parent : commondialogs::mainWindow());
        if (w.didCancel)
            return std::nullopt;
        return w.myText;
    }
};

const QString kDefaultLists = QStringLiteral("DefaultLists");

} // namespace

wiring::Slot<MainControls> &maincontrols()
{
    return wiring::slotOf<MainControls, NoMainWindow, "personality::MainControls">();
}

wiring::Slot<TextEntry> &textentry() { return wiring::slotOf<TextEntry, TextEntryWindow, "personality::TextEntry">(); }

QObject *mainControl(const QString &name, int index) { return maincontrols()->control(name, index); }

void MainControls::showBox(QObject *box, bool visible)
{
    if (auto *w = qobject_cast<QWidget *>(box))
        w->setVisible(visible);
}

void MainControls::fillItemBox(QObject *box, const std::optional<QString> &type,
                               const std::optional<QStringList> &values)
{
    if (auto *field = qobject_cast<LimitedField *>(box)) {
        if (type)
            field->setFieldType(*type);
        if (values)
            field->PopupValues = *values;
    }
}

bool loadDataNames()
{
    const QString english = currentLanguageFolder(false);
    const std::optional<QString> text =
        english.isEmpty() ? std::nullopt : readText(entryPath(english, QStringLiteral("datanames.fil")));
    if (!text) {
        ui::msgbox(QStringLiteral("Unable to load personality"));
        return false;
    }
    const QStringList lines = crLineEnds(*text).split(QLatin1Char('\r'));
    auto line = [&](int n) { return n < lines.size() ? lines.at(n).trimmed() : QString(); };
    init::data2title = line(1);
    init::data1title = line(3);
    init::data3title = line(5);
    return true;
}

QString labelTemplatesFolder() { return datastore::GetLabelTemplatesFolder(); }

bool resetDefaultList(const QString &layoutName, bool keepExisting, QString *error)
{
    const QString english = currentLanguageFolder(false);
    if (english.isEmpty())
        return false;
    const QString source = entryPath(entryPath(english, kDefaultLists), layoutName);
    if (!QFileInfo(source).isFile())
        return false;
    // From here on the personality has the list: not putting it in place is
    // a failure the caller must hear of, not a list it lacks.
    const auto failed = [&](const QString &why) {
        qWarning().noquote() << "Cannot restore the list layout" << layoutName << ":" << why;
        if (error)
            *error = why;
        return false;
    };
    const QString templates = labelTemplatesFolder();
    if (templates.isEmpty() || !QDir().mkpath(templates))
        return failed(QStringLiteral("the label templates folder \"%1\" cannot be made")
                          .arg(QDir::toNativeSeparators(templates)));
    if (keepExisting && QFileInfo(entryPath(templates, layoutName)).isFile())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("\"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(source), in.errorString()));
    const QByteArray data = in.readAll();
    // Replace the layout of that name whatever the letter case of its file.
    QString target = entryPath(templates, layoutName);
    QString why;
    if (!writeFileAtomic(target, data, &why))
        return failed(QStringLiteral("\"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(target), why));
    return true;
}

void resetFieldNames(int kind)
{
    const QString english = currentLanguageFolder(false);
    if (english.isEmpty())
        return;
    const std::optional<QString> text = readText(entryPath(english, QStringLiteral("fieldnames.fil")), 32767);
    if (!text)
        return;
    const QStringList names = readSection(*text, Kind(kind));
    // Every line of the page gets a caption: a line the personality does not
    // name is left empty rather than keep the caption of the one before.
    const int rows = kind == ItemKind ? kItemLines : kind == UserKind ? kUserLines : kLocationLines;
    const int lines = std::max(int(names.size()), rows);
    for (int n = 0; n < lines; ++n) {
        int slot = -1;
        switch (kind) {
        case ItemKind: slot = itemCaptionSlot(n); break;
        case UserKind: slot = userCaptionSlot(n); break;
        case LocationKind: slot = locationCaptionSlot(n); break;
        }
        if (slot >= 0)
            init::prefsmainwindow().setFieldLabel(slot, n < names.size() ? names.at(n) : QString());
    }
    init::saveprefs();
}

bool runResetCommand(const QString &command, bool keepLists, QStringList *problems)
{
    const QString words[3] = {titleCase(init::data1title), titleCase(init::data2title),
                              titleCase(init::data3title)};
    const QString lists[3] = {QStringLiteral("Item List"), QStringLiteral("User List"),
                              QStringLiteral("Location List")};
    auto is = [&](const QString &text) { return command.compare(text, Qt::CaseInsensitive) == 0; };
    // A list the personality has but that cannot be put in place is said
    // (or handed to the caller that says it with the rest of its run): the
    // old list stays in use, and the user must not take it for restored.
    const auto reset = [&](const QString &list) {
        QString error;
        if (resetDefaultList(list, keepLists, &error) || error.isEmpty())
            return;
        const QString text = QStringLiteral("The list layout \"%1\" could not be restored: %2.").arg(list, error);
        if (problems)
            *problems << text;
        else
            ui::msgbox(text);
    };
    if (is(QStringLiteral("Reset Default Overdue List"))) {
        reset(QStringLiteral("Show Overdue Items"));
        return true;
    }
    for (int k = 0; k < 3; ++k) {
        if (is(QStringLiteral("Reset Default ") + words[k] + QStringLiteral(" List"))) {
            reset(lists[k]);
            return true;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (is(QStringLiteral("Reset ") + words[k] + QStringLiteral(" Field Names"))) {
            resetFieldNames(k);
            return true;
        }
    }
    return false;
}

void resetForRecordWords(bool allKinds, bool keepLists, QStringList *problems)
{
    if (loadDataNames())
        init::prefsmainwindow().setdatanames();
    // One box for the run, not one per list: the lists fail together when
    // the label templates folder is what is wrong.
    QStringList own;
    QStringList &said = problems ? *problems : own;
    for (const QString &command : resetCommands(allKinds))
        runResetCommand(command, keepLists, &said);
    if (!problems && !own.isEmpty())
        ui::msgbox(own.join(QLatin1Char('\n')));
}

QStringList resetCommands(bool allKinds)
{
    const QString words[3] = {titleCase(init::data1title), titleCase(init::data2title),
                              titleCase(init::data3title)};
    const int kinds = allKinds ? 3 : 1;
    QStringList out;
    for (int k = 0; k < kinds; ++k)
        out << QStringLiteral("Reset Default ") + words[k] + QStringLiteral(" List");
    for (int k = 0; k < kinds; ++k)
        out << QStringLiteral("Reset ") + words[k] + QStringLiteral(" Field Names");
    out << QStringLiteral("Reset Default Overdue List");
    return out;
}

void usePersonality(const QString &name)
{
    init::prefsdictionary.setValue(QStringLiteral("personality"), name);
    // What could not be put in force is said in one box once the switch is
    // done: the switch carries on with the rest, but the user must not take
    // the personality's preferences or layouts to be in use when they are not.
    QStringList problems;
    resetForRecordWords(init::tagora != 1, false, &problems);

    const QString english = languageFolder(name);
    if (!english.isEmpty()) {
        const QString prefs = entryPath(entryPath(english, QStringLiteral("Preferences")), QStringLiteral("HXPrefs.prf"));
        if (QFileInfo(prefs).isFile() && !init::prefolder.isEmpty()) {
            const QString target = QDir(init::prefolder).filePath(QStringLiteral("HXPrefs.prf"));
            QFile in(prefs);
            QString error;
            if (!in.open(QIODevice::ReadOnly))
                error = QStringLiteral("\"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(prefs), in.errorString());
            else if (!writeFileAtomic(target, in.readAll(), &error))
                error = QStringLiteral("\"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(target), error);
            if (!error.isEmpty()) {
                qWarning().noquote() << "Cannot copy the personality's preferences:" << error;
                problems << QStringLiteral("Its preferences could not be copied: ") + error + QLatin1Char('.');
            }
        }
        const QString templates = entryPath(english, QStringLiteral("LabelTemplates"));
        const QString target = labelTemplatesFolder();
        QString error;
        if (QFileInfo(templates).isDir() && !target.isEmpty() && !copyFolder(templates, target, &error)) {
            qWarning().noquote() << "Cannot copy the personality's layouts:" << error;
            problems << QStringLiteral("Its layouts could not all be copied: ") + error + QLatin1Char('.');
        }
    }
    if (!problems.isEmpty())
        ui::msgbox(QStringLiteral("The personality \"%1\" is in use, but not all of it:\n\n").arg(name) +
                   problems.join(QLatin1Char('\n')));
    init::saveprefs();
}

} // namespace personality
