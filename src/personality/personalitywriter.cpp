#include "personality/personalitywriter.h"
#include "state/yield.h"

#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

namespace personality {

namespace {

QStringList rights(const Pairs &pairs)
{
    QStringList out;
    for (const Pair &p : pairs)
        out << p.Right;
    return out;
}

// Returns the message of a failed step.
class WriteError {
public:
    explicit WriteError(QString text) : text(std::move(text)) {}
    QString text;
};

void check(bool ok, const QString &what)
{
    if (!ok)
        throw WriteError(what);
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

void writeText(const QString &path, const QString &text)
{
    QString error;
    check(writeTextAtomic(path, text, &error),
          QStringLiteral("\"%1\" cannot be written (%2)").arg(native(path), error));
}

// The list layouts of a new personality are Default's own: their headings
// name the fields as Default names them, whichever personality the editor
// loaded its names from (the one being replaced, or another one in use).
// Each field's heading is therefore found by Default's name for that field,
// falling back to the name the editor loaded where Default names none.
Pairs byDefaultNames(Pairs pairs, const QStringList &defaultNames)
{
    for (qsizetype n = 0; n < pairs.size() && n < defaultNames.size(); ++n) {
        if (!defaultNames[n].trimmed().isEmpty())
            pairs[n].Left = defaultNames[n];
    }
    return pairs;
}

// A field name or record-kind word that its files or the list layouts
// cannot hold: a line break would split the names file's line and move
// every later field onto the next field's name, a "<" ends the kind's
// section there (the fields after it are lost), and a "|" or ">" splits or
// ends a list layout's headings, putting a column under another field's
// heading. The text of the refusal, or an empty text.
QString fieldTextRefusal(const Definition &d)
{
    auto unusable = [](const QString &text) {
        for (const QChar c : text) {
            if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') ||
                c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return true;
        }
        return false;
    };
    auto shown = [](QString text) {
        for (QChar &c : text) {
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = QChar(0xFFFD);
        }
        return text;
    };
    for (const QString *word : {&d.itemWord, &d.userWord, &d.locationWord}) {
        if (unusable(*word))
            return QStringLiteral("The name \"%1\" cannot be used for records. It may not contain \"<\", \">\", \"|\" "
                                  "or line breaks.")
                .arg(shown(*word));
    }
    for (const Pairs *pairs : {&d.items, &d.users, &d.locations}) {
        for (const Pair &p : *pairs) {
            if (unusable(p.Right))
                return QStringLiteral("The field name \"%1\" cannot be used. A field name may not contain \"<\", "
                                      "\">\", \"|\" or line breaks.")
                    .arg(shown(p.Right));
        }
    }
    // Every place that takes a field back from its name (the list layouts'
    // headings, the field tokens of a label's text, the record picker) takes
    // the first field of that name, ignoring letter case: a second field of
    // the same name would show and print the first one's values under its
    // heading. A blank name is a field not used, and may repeat.
    const struct {
        const Pairs *pairs;
        const QString *word;
    } kinds[] = {{&d.items, &d.itemWord}, {&d.users, &d.userWord}, {&d.locations, &d.locationWord}};
    // The item fields the program keeps itself ("Status", "Due Back" ...) are
    // offered and read back under their names beside the personality's own:
    // an item field given one of those names would take their place in a
    // label's text, and the label would print the one in place of the other.
    QStringList kept;
    for (const FixedItemField &f : kFixedItemFields) {
        if (f.caption)
            kept << QString::fromLatin1(f.caption);
    }
    for (const Pair &p : d.items) {
        if (kept.contains(p.Right.trimmed(), Qt::CaseInsensitive))
            return QStringLiteral("The field name \"%1\" is the name of a field every %2 has already. Please give "
                                  "the field another name.")
                .arg(p.Right.trimmed(), d.itemWord.trimmed().isEmpty() ? QStringLiteral("record") : d.itemWord.trimmed());
    }
    for (const auto &k : kinds) {
        QStringList seen;
        for (const Pair &p : *k.pairs) {
            const QString name = p.Right.trimmed();
            if (name.isEmpty())
                continue;
            if (seen.contains(name, Qt::CaseInsensitive))
                return QStringLiteral("The field name \"%1\" is given to two %2 fields. Please give each field a "
                                      "name of its own.")
                    .arg(p.Right.trimmed(), k.word->trimmed().isEmpty() ? QStringLiteral("record") : k.word->trimmed());
            seen << name;
        }
    }
    return {};
}

bool removeTree(const QString &path)
{
    if (path.isEmpty())
        return true;
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace

QString fieldnamesText(const Definition &d)
{
    return sectionFileText({{QStringLiteral("<User>"), rights(d.users)},
                            {QStringLiteral("<Item>"), rights(d.items)},
                            {QStringLiteral("<Location>"), rights(d.locations)}});
}

QString fieldtypesText(const Definition &d)
{
    return sectionFileText({{QStringLiteral("<Item>"), d.itemTypes},
                            {QStringLiteral("<User>"), d.userTypes},
                            {QStringLiteral("<Location>"), d.locationTypes}});
}

QString datanamesText(const Definition &d)
{
    return sectionFileText({{QStringLiteral("<User>"), {d.userWord}},
                            {QStringLiteral("<Item>"), {d.itemWord}},
                            {QStringLiteral("<Location>"), {d.locationWord}}});
}

QString Replacefieldnames(const QString &text, const Pairs &pairs)
{
    const qsizetype start = text.indexOf(QLatin1String("<Headings="));
    if (start < 0)
        return text;
    qsizetype close = text.indexOf(QLatin1Char('>'), start);
    const qsizetype end = close < 0 ? text.size() : close + 1;
    QString head = text.left(start);
    QString headings = text.mid(start, end - start);
    const QString tail = text.mid(end);

    // Each heading between two bars is looked up once: a heading equal to
    // another field's new name is not renamed again, and two equal
    // headings side by side both change.
    const bool closed = headings.endsWith(QLatin1Char('>'));
    const QString body = headings.mid(10, headings.size() - 10 - (closed ? 1 : 0));
    QStringList parts = body.split(QLatin1Char('|'));
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        for (const Pair &p : pairs) {
            if (!p.Right.isEmpty() && parts[i].compare(p.Left, Qt::CaseInsensitive) == 0) {
                parts[i] = p.Right;
                break;
            }
        }
    }
    headings = QStringLiteral("<Headings=") + parts.join(QLatin1Char('|')) + (closed ? QStringLiteral(">") : QString());
    return head + headings + tail;
}

const QList<DefaultList> &defaultLists()
{
    static const QList<DefaultList> lists = {
        {QStringLiteral("Item List"), QStringLiteral("items")},
        {QStringLiteral("Item List Locations"), QStringLiteral("items")},
        {QStringLiteral("Show Overdue Items"), QStringLiteral("items")},
        {QStringLiteral("Location List"), QStringLiteral("locations")},
        {QStringLiteral("User List"), QStringLiteral("users")},
    };
    return lists;
}

QString rewriteDefaultList(const QString &file, const QString &text, const Definition &d)
{
    // The words as the window shows them: a space typed after a word stays
    // in the words file (which is read trimmed) but would come out in the
    // middle of a title here ("List of Vehicle s").
    const QString I = titleCase(d.itemWord.trimmed());
    const QString U = titleCase(d.userWord.trimmed());
    const QString L = titleCase(d.locationWord.trimmed());
    // Each default list: its file, two texts of its captions that name the
    // record kind with what they become, and the kind's field names.
    const struct {
        QLatin1String file;
        QString title, newTitle, heading, newHeading;
        const Pairs &pairs;
    } lists[] = {
        {QLatin1String("Item List"), "of Items|", "of " + I + "s|", "Item List", I + "s List", d.items},
        {QLatin1String("Item List Locations"), "of Items|", "of " + I + "s|", "Item List", I + " List", d.items},
        {QLatin1String("Show Overdue Items"), "Overdue Items|", "Overdue " + I + "s|", "Items as", I + "s as", d.items},
        {QLatin1String("Location List"), "of Locations|", "of " + L + "s|", "Location List", L + " List", d.locations},
        {QLatin1String("User List"), "of Users|", "of " + U + "s|", "User List", U + " List", d.users},
    };
    for (const auto &list : lists) {
        if (file != list.file)
            continue;
        QString out = text;
        out.replace(list.title, list.newTitle, Qt::CaseInsensitive);
        out.replace(list.heading, list.newHeading, Qt::CaseInsensitive);
        return Replacefieldnames(out, list.pairs);
    }
    return text;
}

WriteOutcome writePersonality(const Definition &d, QWidget *parent)
{
    const QString name = d.name.trimmed();
    const QString refusal = nameRefusal(name);
    if (!refusal.isEmpty()) {
        ui::msgbox(refusal);
        return WriteOutcome::Refused;
    }
    if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        ui::msgbox(QStringLiteral("The Default personality cannot be replaced. Please choose another name."));
        return WriteOutcome::Refused;
    }
    if (const QString why = fieldTextRefusal(d); !why.isEmpty()) {
        ui::msgbox(why);
        return WriteOutcome::Refused;
    }

    auto failed = [&name](const QString &why) {
        ui::msgbox(QStringLiteral("The personality \"%1\" could not be written: %2. No personality has been changed.")
                       .arg(name, why));
        return WriteOutcome::Failed;
    };

    const QString personalities = personality::GetPersonalitiesFolder();
    if (personalities.isEmpty() || !QFileInfo(personalities).isDir())
        return failed(QStringLiteral("the Personalities folder cannot be found or made"));
    const QString source = entryPath(personalities, QStringLiteral("Default"));
    if (!QFileInfo(source).isDir())
        return failed(QStringLiteral("the Default personality it is made from is missing"));

    const QString existing = entryPath(personalities, name);
    const bool replacing = QFileInfo::exists(existing) || QFileInfo(existing).isSymLink();
    if (replacing) {
        const QString question = QStringLiteral("There is already a personality with this name.") + QLatin1Char('\r') +
                                 QStringLiteral("Would you like to overwrite the existing personality?");
        if (!ui::askYesNo(question, QStringLiteral("Personality Exists"), parent))
            return WriteOutcome::Declined;
    }

    // The new folder is put together out of sight (a hidden name is never
    // taken for a personality) and removed again when anything fails.
    QTemporaryDir staging(QDir(personalities).filePath(QStringLiteral(".writing-XXXXXX")));
    if (!staging.isValid())
        return failed(QStringLiteral("a working folder cannot be made in \"%1\"").arg(native(personalities)));
    const QString work = staging.path();

    try {
        QString error;
        check(copyFolder(source, work, &error), error);
        QDir().mkpath(QDir(work).filePath(QStringLiteral("English")));
        const QString english = entryPath(work, QStringLiteral("English"));

        // The value lists: those of the personality replaced, else those of
        // "Default"; then the lists edited in the editor.
        QString dataList = entryPath(english, QStringLiteral("DataList"));
        if (d.onlyTheseValueLists) {
            check(removeTree(dataList), QStringLiteral("\"%1\" cannot be replaced").arg(native(dataList)));
            dataList = QDir(english).filePath(QStringLiteral("DataList"));
            check(QDir().mkpath(dataList), QStringLiteral("\"%1\" cannot be made").arg(native(dataList)));
        } else if (replacing && d.keepReplacedValueLists) {
            const QString kept = entryPath(entryPath(existing, QStringLiteral("English")), QStringLiteral("DataList"));
            if (QFileInfo(kept).isDir()) {
                check(removeTree(dataList), QStringLiteral("\"%1\" cannot be replaced").arg(native(dataList)));
                dataList = QDir(english).filePath(QStringLiteral("DataList"));
                check(copyFolder(kept, dataList, &error), error);
            }
        }
        if (!d.valueLists.isEmpty()) {
            check(QDir().mkpath(dataList), QStringLiteral("\"%1\" cannot be made").arg(native(dataList)));
            static const QRegularExpression listName(QStringLiteral("^(datalist|userlist|loclist)[0-9]+$"));
            for (auto it = d.valueLists.cbegin(); it != d.valueLists.cend(); ++it) {
                // Only value-list files are written here, never another path.
                check(listName.match(it.key()).hasMatch(),
                      QStringLiteral("\"%1\" is not the name of a value list").arg(it.key()));
                const QString file = entryPath(dataList, it.key());
                check(removeTree(file), QStringLiteral("\"%1\" cannot be replaced").arg(native(file)));
                if (!it.value().trimmed().isEmpty())
                    writeText(QDir(dataList).filePath(it.key()), it.value());
            }
        }

        writeText(entryPath(english, QStringLiteral("fieldnames.fil")), fieldnamesText(d));
        writeText(entryPath(english, QStringLiteral("fieldtypes.fil")), fieldtypesText(d));
        writeText(entryPath(english, QStringLiteral("datanames.fil")), datanamesText(d));
        yielding::yield();

        Definition forLists = d;
        {
            const std::optional<QString> names =
                readText(entryPath(entryPath(source, QStringLiteral("English")), QStringLiteral("fieldnames.fil")));
            const QString text = names.value_or(QString());
            forLists.items = byDefaultNames(d.items, readSection(text, ItemKind));
            forLists.users = byDefaultNames(d.users, readSection(text, UserKind));
            forLists.locations = byDefaultNames(d.locations, readSection(text, LocationKind));
        }
        const QString lists = entryPath(english, QStringLiteral("DefaultLists"));
        for (const DefaultList &list : defaultLists()) {
            const QString path = entryPath(lists, list.file);
            if (!QFileInfo::exists(path))
                continue;
            const std::optional<QString> text = readText(path);
            check(text.has_value(), QStringLiteral("the list layout \"%1\" cannot be read").arg(list.file));
            writeText(path, rewriteDefaultList(list.file, *text, forLists));
        }

        // Into place: the old folder is moved aside first and put back if the
        // new one cannot take its place.
        const QString target = QDir(personalities).filePath(name);
        QString aside;
        if (replacing) {
            aside = QDir(personalities).filePath(QStringLiteral(".replaced-") +
                                                 QUuid::createUuid().toString(QUuid::WithoutBraces));
            check(QDir().rename(existing, aside),
                  QStringLiteral("the existing personality \"%1\" cannot be replaced").arg(native(existing)));
        }
        if (!QDir().rename(work, target)) {
            if (!aside.isEmpty())
                QDir().rename(aside, existing);
            throw WriteError(QStringLiteral("\"%1\" cannot be made").arg(native(target)));
        }
        staging.setAutoRemove(false);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
        if (!aside.isEmpty() && !removeTree(aside))
            qWarning().noquote() << "The replaced personality could not be removed from" << aside;
    } catch (const WriteError &e) {
        return failed(e.text);
    }
    return WriteOutcome::Written;
}

} // namespace personality
