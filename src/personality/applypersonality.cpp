#include "personality/applypersonality.h"
#include "state/yield.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "ui/uiservice.h"
#include "uicommon/LimitedField.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace init {

using namespace personality;

namespace {

void setCaption(int slot, const QString &text)
{
    if (slot >= 0)
        prefsmainwindow().setFieldLabel(slot, text);
}

void setBoxVisible(const QString &set, int index, const QString &name)
{
    if (index < 0)
        return;
    personality::maincontrols()->setBoxVisible(set, index, !name.trimmed().isEmpty());
}

} // namespace

void loadPersonality(const QString &name)
{
    if (!name.isEmpty())
        prefsdictionary.setValue(QStringLiteral("personality"), name);

    // A names file that is missing or cut short by a stray "<" line leaves
    // fields without their names on every page, list and picker; the user
    // is told which file and line, and the run goes on.
    if (const QString problem = personality::fieldNamesFileProblem(); !problem.isEmpty())
        ui::msgbox(problem);

    const QStringList itemNames = importstuff::fieldNamesFromPersonality(QStringLiteral("Item"));
    const QStringList userNames = importstuff::fieldNamesFromPersonality(QStringLiteral("User"));
    const QStringList locationNames = importstuff::fieldNamesFromPersonality(QStringLiteral("Location"));
    // The item call also writes a missing "fieldtypes.fil" for every kind;
    // only the item boxes take types.
    const QStringList itemTypes = importstuff::fieldTypesFromPersonality(QStringLiteral("Item"));

    // The personality in force applied again keeps the list layouts the
    // user set; one named here is put in use with its own.
    resetForRecordWords(true, name.isEmpty());

    // Lines beyond the rows of the details pages have no caption or box.
    for (int n = 0; n < userNames.size() && n < kUserLines; ++n) {
        setCaption(userCaptionSlot(n), userNames.at(n));
        setBoxVisible(QStringLiteral("Userfield"), userBoxIndex(n), userNames.at(n));
        yielding::yield();
    }

    const QString dataList = personality::GetDataListFolder(QString());
    for (int n = 0; n < itemNames.size() && n < kItemLines; ++n) {
        const QString &fieldName = itemNames.at(n);
        setCaption(itemCaptionSlot(n), fieldName);
        setBoxVisible(QStringLiteral("Itemfield"), itemBoxIndex(n), fieldName);
        // A types file shorter than the names leaves the box's type as it
        // was, and a missing or blank value list leaves the box's list.
        const std::optional<QString> type = n < itemTypes.size() ? std::optional(itemTypes.at(n)) : std::nullopt;
        const std::optional<QStringList> values =
            dataList.isEmpty() ? std::nullopt : readValueList(entryPath(dataList, valueListName(ItemKind, n)));
        personality::maincontrols()->setItemBox(QStringLiteral("Itemfield"), itemBoxIndex(n), type, values);
        yielding::yield();
    }

    for (int n = 0; n < locationNames.size() && n < kLocationLines; ++n) {
        setCaption(locationCaptionSlot(n), locationNames.at(n));
        setBoxVisible(QStringLiteral("Userfield"), locationBoxIndex(n), locationNames.at(n));
        yielding::yield();
    }
}

void loadprefsWithPersonality(FunctionRef<void()> openReaderPort, FunctionRef<void(const QString &)> openDefaultLayout)
{
    loadprefs({.openReaderPort = openReaderPort,
               .openDefaultLayout = openDefaultLayout,
               .applyPersonality = [] { loadPersonality(QString()); }});
}

} // namespace init
