// Column headings to fields: the heading of a record field, as the current
// personality (and, for items, the item page's captions) names it, to the
// table column that holds it. Used when the record picker returns one field
// of a picked record.
#include "mainwindow/columns.h"

#include "state/appstate.h"
#include "state/dictionary.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/lookuputil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mainwin {

namespace {

using lookuputil::same;

// The kind's field names in the personality in use.
QStringList personalityNames(const QString &kind) { return importstuff::fieldNamesFromPersonality(kind); }

int positionOf(const QStringList &names, const QString &heading)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(heading, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The "<prefix><column>" name of the kind's field with the heading, or an
// empty text when no column stands for its position.
QString fieldFor(personality::Kind kind, const QString &heading, const char *prefix)
{
    const int column = personality::fieldColumn(kind, positionOf(personalityNames(personality::kindWord(kind)), heading));
    return column < 0 ? QString() : QLatin1String(prefix) + QString::number(column);
}

} // namespace

QString itemfieldMap(const QString &heading)
{
    const QString named = fieldFor(personality::ItemKind, heading, "itemfield");
    if (!named.isEmpty())
        return named;

    // The item fields the program names itself: the fixed captions and the
    // item page's stock and price captions, each paired with the box it
    // stands beside.
    mainwin::main &w = mainwin::instance();
    for (const personality::FixedItemField &f : personality::kFixedItemFields) {
        const QString caption = f.caption ? QString::fromLatin1(f.caption) : w.Fieldlabel(f.captionSlot)->text();
        if (!caption.isEmpty() && same(heading, caption))
            return QStringLiteral("itemfield%1").arg(f.column);
    }
    return {};
}

QString userfieldMap(const QString &heading) { return fieldFor(personality::UserKind, heading, "userfield"); }

QString locfieldMap(const QString &heading) { return fieldFor(personality::LocationKind, heading, "locfield"); }

} // namespace mainwin
