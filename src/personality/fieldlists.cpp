/*
 * Maps a personality's field lines to caption slots, box indexes and table columns, and builds the
 * lists of field names and types. The names and types come from section files read again on each
 * call, while getFieldNames takes the captions the main window shows at that moment, so the two
 * agree only once the captions have been written. The mapping functions are plain arithmetic and
 * answer -1 for a line without a place, which a caller must test before using the result as an
 * index.
 */
#include "personality/fieldlists.h"
#include "state/yield.h"

#include "personality/personalityfiles.h"
#include "prefs/prefslinks.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace importstuff {
int currentstartrecord = 0;
} // namespace importstuff

namespace personality {

int itemCaptionSlot(int line)
{
    if (line >= 0 && line <= 8)
        return line;
    if (line >= 9 && line < kItemLines)
        return line + 110;
    return -1;
}

int itemBoxIndex(int line)
{
    if (line >= 0 && line <= 6)
        return line;
    if (line == 7)
        return 16;
    if (line == 8)
        return 36;
    if (line >= 9 && line < kItemLines)
        return line + 10;
    return -1;
}

int userCaptionSlot(int line) { return line >= 0 && line < kUserLines ? line + 9 : -1; }

int userBoxIndex(int line)
{
    if (line >= 0 && line <= 5)
        return line;
    if (line == 6 || line == 7)
        return line + 2;
    if (line >= 8 && line < kUserLines)
        return line + 3;
    return -1;
}

int fieldColumn(int kind, int position)
{
    if (position < 0)
        return -1;
    switch (kind) {
    case ItemKind:
        return itemBoxIndex(position);
    case UserKind:
        return userBoxIndex(position);
    case LocationKind:
        // The position itself, not locationBoxIndex, which lies 75 higher.
        return position;
    default:
        return -1;
    }
}

int locationCaptionSlot(int line) { return line >= 0 && line < kLocationLines ? line + 75 : -1; }
// Location boxes share the "Userfield" set with the user boxes, which end at 20, so 75 to 92
// cannot collide with them.
int locationBoxIndex(int line) { return locationCaptionSlot(line); }

QString caption(int slot) { return init::prefsmainwindow().fieldLabel(slot); }

namespace {

std::optional<Kind> kindOf(const QString &word)
{
    for (Kind k : {ItemKind, UserKind, LocationKind}) {
        if (word.compare(kindWord(k), Qt::CaseInsensitive) == 0)
            return k;
    }
    return std::nullopt;
}

// A kind's section of a section file in a personality's "English" folder.
QStringList sectionOf(const QString &english, const QString &fileName, Kind kind)
{
    const std::optional<QString> text = readText(entryPath(english, fileName));
    // An unreadable file gives the same empty list as one without lines for the kind; callers
    // cannot tell them apart.
    if (!text)
        return {};
    return readSection(*text, kind);
}

} // namespace

} // namespace personality

namespace importstuff {

using namespace personality;

QStringList fieldNamesFromPersonality(const QString &kind)
{
    const std::optional<Kind> k = kindOf(kind);
    if (!k)
        return {};
    const QString english = currentLanguageFolder(true);
    if (english.isEmpty())
        return {};
    return sectionOf(english, QStringLiteral("fieldnames.fil"), *k);
}

QStringList fieldTypesFromPersonality(const QString &kind)
{
    const QString english = currentLanguageFolder(true);
    if (english.isEmpty())
        return {};
    // An unknown kind does not return early: a missing types file is still written, and only the
    // result is empty.
    const std::optional<Kind> wanted = kindOf(kind);
    const QString typesPath = entryPath(english, QStringLiteral("fieldtypes.fil"));
    if (QFileInfo::exists(typesPath))
        return wanted ? sectionOf(english, QStringLiteral("fieldtypes.fil"), *wanted) : QStringList();

    // No types file: every named field takes "Any".
    QList<Section> sections;
    // All three kinds are written together, since an existing file is never completed later. Their
    // order counts too: the fallback at the end uses the kind's value as an index into this list.
    for (Kind k : {ItemKind, UserKind, LocationKind}) {
        Section s{marker(k), {}};
        const int count = int(sectionOf(english, QStringLiteral("fieldnames.fil"), k).size());
        for (int i = 0; i < count; ++i) {
            s.lines << QStringLiteral("Any");
            yielding::yield();
        }
        sections << s;
    }
    QString error;
    if (writeTextAtomic(typesPath, sectionFileText(sections), &error))
        return wanted ? sectionOf(english, QStringLiteral("fieldtypes.fil"), *wanted) : QStringList();

    // The personality cannot take the file (no "English" folder, a read-only
    // folder): the callers still get one "Any" per named field.
    qWarning().noquote() << "Cannot write" << typesPath << ":" << error;
    return wanted ? sections.at(*wanted).lines : QStringList();
}

QStringList getFieldNames(const QString &table)
{
    QStringList names;
    auto add = [&](const QString &text) {
        names << text;
        yielding::yield();
    };
    if (table.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0) {
        for (int i = 0; i <= 6; ++i)
            add(caption(i));
        // Slot 8 comes before slot 7, so a position in this list is not a field line.
        add(caption(8));
        add(caption(7));
        add(QStringLiteral("Status"));
        for (int i = 119; i <= 125; ++i)
            add(caption(i));
        for (int i : {29, 31, 32, 35})
            add(caption(i));
        for (const char *t : {"Loaned To", "Due Back", "Booking Date", "Booking Time"})
            add(QString::fromLatin1(t));
    } else if (table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0) {
        for (int i = 9; i <= 26; ++i) {
            if (i != 21)
                add(caption(i));
        }
        add(caption(21));
    } else if (table.compare(QLatin1String("locations"), Qt::CaseInsensitive) == 0) {
        for (int i = 75; i <= 92; ++i)
            add(caption(i));
    }
    return names;
}

} // namespace importstuff
