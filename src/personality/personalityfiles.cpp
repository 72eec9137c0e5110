/*
 * Finds the personality folders on disk and turns their text files into lists of names and values,
 * and back into text. Lookups go from the support folder to "Personalities", then to a
 * personality's folder and its "English" folder. entryPath matches letter case at each of these
 * steps, and an empty path means there is nothing to look in. GetPersonalitiesFolder is at the
 * root of the lookups and may create or repair folders, so even a plain read can write to disk.
 * currentPersonality calls it and shares the "personality" preference with the rest of the
 * program; GetPersonalitiesFolder must therefore never ask for the current personality, or the two
 * would call each other without end.
 */
#include "personality/personalityfiles.h"
#include "personality/fieldlists.h"
#include "platform/savefile.h"

#include "db/csvrecordset.h"
#include "state/appstate.h"
#include "state/macromantable.h"
#include "state/dictionary.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QString kPersonalities = QStringLiteral("Personalities");
// Serves both as a folder name and as the value stored in the preference, so the two cannot
// differ.
const QString kDefault = QStringLiteral("Default");
const QString kEnglish = QStringLiteral("English");
const QString kPersonalityKey = QStringLiteral("personality");

// An empty path counts as no folder, so the result of a failed lookup can be passed straight in. A
// link to a folder counts as a folder.
bool isDir(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

namespace personality {

QString kindWord(Kind kind)
{
    // There is no default case. A number outside the enum, which a cast from int can produce,
    // falls through to the empty text, and marker then gives "<>".
    switch (kind) {
    case ItemKind: return QStringLiteral("Item");
    case UserKind: return QStringLiteral("User");
    case LocationKind: return QStringLiteral("Location");
    }
    return {};
}

QString marker(Kind kind) { return QLatin1Char('<') + kindWord(kind) + QLatin1Char('>'); }

QString valueListPrefix(Kind kind)
{
    switch (kind) {
    case ItemKind: return QStringLiteral("datalist");
    case UserKind: return QStringLiteral("userlist");
    case LocationKind: return QStringLiteral("loclist");
    }
    return {};
}

// The line number is appended as given, without padding or shifting: UserKind and 3 give
// "userlist3".
QString valueListName(Kind kind, int line) { return valueListPrefix(kind) + QString::number(line); }

// The exact name is tried first because it needs no listing of the folder. The result may name
// something that does not exist, which lets callers use it as the target of a new file; those that
// need an existing entry must check.
QString entryPath(const QString &folder, const QString &name)
{
    const QString exact = QDir(folder).filePath(name);
    if (folder.isEmpty() || name.isEmpty() || QFileInfo::exists(exact))
        return exact;
    const QDir dir(folder);
    if (!dir.exists())
        return exact;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The listing is sorted, so when several entries differ only in letter case the same one is
    // picked each time.
    for (const QString &e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return exact;
}

QString bundledPersonalitiesFolder()
{
    const QString resources = AppState::bundleresources();
    if (resources.isEmpty())
        return {};
    const QString path = entryPath(resources, kPersonalities);
    // A path that is no folder becomes empty, so callers need only test for empty.
    return isDir(path) ? path : QString();
}

QString nameRefusal(const QString &name)
{
    const QString why = QStringLiteral(
        "The personality name \"%1\" cannot be used. A personality name may not contain \"/\", \"\\\", \"..\" "
        "or control characters, and may not begin with \".\".");
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a name for the personality.");
    bool control = false;
    for (const QChar c : name) {
        // Format characters are invisible, as a zero-width joiner is; with them two names could
        // look the same and still be different folders.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            control = true;
    }
    // The message shows a visible replacement for each control character, so that a line feed in
    // the name cannot break up the text.
    QString shown = name;
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    }
    if (control || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return why.arg(shown);
    return {};
}

// With storeFallback the stored choice is overwritten, so a personality whose folder comes back
// later is not picked up again by itself. Without it the preference stays as it is, though the
// folder lookup may still create folders.
QString currentPersonality(bool storeFallback)
{
    Dictionary &prefs = init::prefsdictionary;
    // A missing key yields "Default" without being stored, as long as the Default folder exists;
    // only an empty value or a missing folder leads to a write.
    QString name = prefs.HasKey(kPersonalityKey) ? prefs.Text(kPersonalityKey) : kDefault;
    if (name.isEmpty()) {
        name = kDefault;
        if (storeFallback)
            prefs.setValue(kPersonalityKey, kDefault);
    }
    // A value that could not be a folder of its own is never joined to a
    // path: it counts as a personality that is not there.
    const QString folder = validPersonalityName(name) ? entryPath(personality::GetPersonalitiesFolder(), name) : QString();
    if (!isDir(folder)) {
        name = kDefault;
        if (storeFallback)
            prefs.setValue(kPersonalityKey, kDefault);
    }
    return name;
}

// A name that could not be a folder of its own also gives an empty path, so no caller joins it to
// one.
QString languageFolder(const QString &name)
{
    const QString personalities = personality::GetPersonalitiesFolder();
    if (personalities.isEmpty() || !validPersonalityName(name))
        return {};
    return entryPath(entryPath(personalities, name), kEnglish);
}

QString currentLanguageFolder(bool storeFallback) { return languageFolder(currentPersonality(storeFallback)); }

QStringList listPersonalities()
{
    const QString personalities = personality::GetPersonalitiesFolder();
    if (!isDir(personalities))
        return {};
    QStringList names;
    // Hidden folders are left out because QDir::Hidden is not asked for. The sort respects letter
    // case: "Zoo" comes before "apple".
    const QStringList entries = QDir(personalities).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries) {
        if (validPersonalityName(e))
            names << e;
    }
    return names;
}

// An empty file gives an empty text, not nullopt, so callers can tell it from a missing one. A
// negative maxBytes reads everything; a limit counts bytes, not characters, and may cut the last
// character apart.
std::optional<QString> readText(const QString &path, qint64 maxBytes)
{
    QFile f(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = maxBytes >= 0 ? f.read(maxBytes) : f.readAll();
    return QString::fromUtf8(data);
}

QString crLineEnds(QString text)
{
    // The pairs must go first. Were single LFs replaced before them, "a\r\nb" would become
    // "a\r\rb", and the extra blank line would move every later field down by one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

// A line's position in the result is its field's number, so blank lines are kept.
// "<User>\rName\r\rPhone\r<Item>\r" gives "Name", "" and "Phone" for UserKind.
QStringList readSection(const QString &fileText, Kind kind)
{
    const QString text = crLineEnds(fileText);
    const QString start = marker(kind) + QLatin1Char('\r');
    qsizetype at = -1;
    // The marker is a line of its own: at the start of the text or after a CR.
    for (qsizetype from = 0;;) {
        const qsizetype i = text.indexOf(start, from, Qt::CaseInsensitive);
        if (i < 0)
            break;
        if (i == 0 || text.at(i - 1) == QLatin1Char('\r')) {
            at = i;
            break;
        }
        from = i + 1;
    }
    if (at < 0)
        return {};
    QString section = text.mid(at + start.size());
    // The CR before this "<" was taken as the end of the first marker, so the search for "\r<"
    // below would miss it and return the next section's lines.
    if (section.startsWith(QLatin1Char('<')))
        return {}; // a marker line right after the marker: no field lines
    // Any line starting with "<" ends the section, known marker or not. Without one the section
    // runs to the end of the text.
    const qsizetype end = section.indexOf(QLatin1String("\r<"));
    if (end >= 0)
        section.truncate(end);
    return section.split(QLatin1Char('\r'));
}

// Only the first problem found is reported. Stray "<" lines are looked for before the names are
// counted, because such a line cuts its section short and would make the count too low.
QString fieldNamesFileProblem()
{
    const QString name = currentPersonality(false);
    const QString english = languageFolder(name);
    const std::optional<QString> text =
        english.isEmpty() ? std::nullopt : readText(entryPath(english, QStringLiteral("fieldnames.fil")));
    if (!text)
        return QStringLiteral("The personality \"%1\" has no field names file (fieldnames.fil), so its fields "
                              "cannot be named.")
            .arg(name);
    const QStringList lines = crLineEnds(*text).split(QLatin1Char('\r'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        if (!line.startsWith(QLatin1Char('<')))
            continue;
        // The whole line has to match, as in readSection: "<Item>" followed by a space is
        // reported, since readSection would not find that section either.
        bool isMarker = line.compare(QLatin1String("<End>"), Qt::CaseInsensitive) == 0;
        for (Kind k : {ItemKind, UserKind, LocationKind})
            isMarker = isMarker || line.compare(marker(k), Qt::CaseInsensitive) == 0;
        // The name and the line are filled in by one arg call, so a "%3" inside the name is not
        // taken for a placeholder.
        if (!isMarker)
            return QStringLiteral("Line %1 of the field names file of the personality \"%2\" reads \"%3\", which "
                                  "is not a field name: a field name may not begin with \"<\". The fields after it "
                                  "have no names until the file is corrected.")
                .arg(n + 1)
                .arg(name, line);
    }
    // The details pages have a row, and the records a column, for so many
    // fields of each kind; a name past them is shown nowhere.
    const struct {
        Kind kind;
        int rows;
    } limits[] = {{ItemKind, kItemLines}, {UserKind, kUserLines}, {LocationKind, kLocationLines}};
    for (const auto &l : limits) {
        const QStringList section = readSection(*text, l.kind);
        // Indexes start at 0, so l.rows is the first one without a row: with 10 rows, 0 to 9 fit
        // and the check begins at 10. Blank lines past the end do no harm and are passed over.
        for (qsizetype n = l.rows; n < section.size(); ++n)
            if (!section.at(n).trimmed().isEmpty())
                return QStringLiteral("The field names file of the personality \"%1\" names more %2 fields than "
                                      "the %3 there is room for: \"%4\" and the fields after it are not shown.")
                    .arg(name, kindWord(l.kind).toLower())
                    .arg(l.rows)
                    .arg(section.at(n));
    }
    return {};
}

// One "<Item>" section with "Name" and "Size" gives "<Item>\rName\rSize\r<End>". Nothing is
// escaped: a line that holds a CR or begins with "<" would not read back as the same field, so
// callers must keep these out.
QString sectionFileText(const QList<Section> &sections)
{
    QString text;
    for (const Section &s : sections) {
        text += s.marker + QLatin1Char('\r');
        for (const QString &line : s.lines)
            text += line + QLatin1Char('\r');
    }
    text += QStringLiteral("<End>");
    return text;
}

// The folder must already exist, as QSaveFile does not make it. error is written only on failure.
bool writeFileAtomic(const QString &path, const QByteArray &data, QString *error)
{
    if (platform::alreadyHolds(path, data))
        return true;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // A short write, as on a full disk, counts as a failure; the temporary file is dropped and the
    // old file stays as it was.
    if (f.write(data) != data.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!platform::commitWhole(f)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Merges into the target: files of the same name are replaced, others there are left alone.
// Nothing is rolled back, so a failure leaves what was copied up to that point.
bool copyFolder(const QString &from, const QString &to, QString *error)
{
    const QDir src(from);
    if (!src.exists()) {
        if (error)
            *error = QStringLiteral("the folder \"%1\" is missing").arg(QDir::toNativeSeparators(from));
        return false;
    }
    if (!QDir().mkpath(to)) {
        if (error)
            *error = QStringLiteral("the folder \"%1\" cannot be made").arg(QDir::toNativeSeparators(to));
        return false;
    }
    const QFileInfoList entries =
        src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString target = QDir(to).filePath(e.fileName());
        // Links are not descended into, so a link to a parent folder cannot make the recursion
        // endless.
        if (e.isDir() && !e.isSymLink()) {
            if (!copyFolder(e.filePath(), target, error))
                return false;
        } else {
            // QFile::copy refuses to overwrite, so the old file has to go first.
            if (QFileInfo::exists(target) && !QFile::remove(target)) {
                if (error)
                    *error = QStringLiteral("\"%1\" cannot be replaced").arg(QDir::toNativeSeparators(target));
                return false;
            }
            if (!QFile::copy(e.filePath(), target)) {
                if (error)
                    *error = QStringLiteral("\"%1\" cannot be copied").arg(QDir::toNativeSeparators(e.filePath()));
                return false;
            }
            // The copy is the program's own file now, whatever the bundled
            // copy's permissions were (an installed tree is read-only).
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner |
                                              QFileDevice::ReadOwner);
        }
    }
    return true;
}

namespace {

// How well a decoding reads as words: a letter among letters scores, a
// small letter after a letter more (the accents inside a word are small
// ones), a capital after a small letter or a sign between two letters
// counts against it. Only the characters the single bytes gave count.
int wordScore(const QString &text, const QByteArray &bytes)
{
    int score = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: a byte from 0x80 up would be negative there and
        // would be skipped as ASCII.
        if (static_cast<unsigned char>(bytes[i]) < 0x80)
            continue;
        const QChar c = text[i];
        const bool afterLetter = i > 0 && text[i - 1].isLetter();
        const bool beforeLetter = i + 1 < text.size() && text[i + 1].isLetter();
        if (!c.isLetter())
            score -= afterLetter && beforeLetter ? 1 : 0;
        else if (c.isLower())
            score += afterLetter ? 2 : 1;
        else
            score += afterLetter && text[i - 1].isLower() ? -1 : 1;
    }
    return score;
}

} // namespace

// UTF-8 is tested first because accented text in a single-byte encoding is rarely valid UTF-8 by
// chance. Plain ASCII passes that test too, so only texts with other bytes reach the scoring.
QString valueListText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    QString cp1252(bytes.size(), Qt::Uninitialized);
    bool undefined = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        cp1252[i] = windows1252(b);
        // Five bytes Windows-1252 leaves unused: a text holding one was not
        // written in it.
        undefined = undefined || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    }
    const QString macRoman = macroman::decode(bytes);
    // A tie goes to Windows-1252. For "caf" and the byte 0x8E, Mac Roman reads a small e acute
    // (+2) and Windows-1252 a capital Z with caron after a small letter (-1), so Mac Roman wins.
    // With 0xE9 the scores are reversed.
    if (undefined || wordScore(macRoman, bytes) > wordScore(cp1252, bytes))
        return macRoman;
    return cp1252;
}

std::optional<QStringList> readValueList(const QString &path, QString *problem)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    // This is the only place that sets problem. A missing file or one with only blank lines leaves
    // it untouched, so a caller must pass in an empty text to tell "no list" from "unreadable
    // list".
    const auto refuse = [problem](const QString &why) -> std::optional<QStringList> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QFile file(path);
    // A value list is a short text: a file too large for one, or one that is
    // not text (a NUL byte, or no valid UTF-8), offers nothing.
    if (file.size() > kMostValueListBytes)
        return refuse(QStringLiteral("it is larger than the %1 MB a list may hold").arg(kMostValueListBytes >> 20));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // The limit is repeated here because the file may have grown since its size was checked.
    const QByteArray bytes = file.read(kMostValueListBytes);
    if (file.error() != QFileDevice::NoError)
        return refuse(file.errorString());
    // Must come before decoding: NUL is valid UTF-8, so a binary file could otherwise pass for
    // text.
    if (bytes.contains('\0'))
        return refuse(QStringLiteral("it is not a text file"));
    const QString text = valueListText(bytes);
    // A box's own list and its arrow's menu offer the same rows: a blank
    // line is no value (picking it would empty the box), and the blanks
    // round a value are not part of it (the arrow stores it trimmed).
    QStringList values;
    for (const QString &line : crLineEnds(text).split(QLatin1Char('\r')))
        if (const QString value = line.trimmed(); !value.isEmpty())
            values << value;
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

// Only blanks begin a new word: "ITEM on-loan" becomes "Item On-loan".
QString titleCase(const QString &text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

QString GetPersonalitiesFolder()
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return {};
    const QString folder = personality::entryPath(support, kPersonalities);
    const QString bundled = personality::bundledPersonalitiesFolder();
    // First use: the whole bundled tree is copied. A failure is only logged, and the path is
    // returned even when the folder could not be made.
    if (!isDir(folder)) {
        QString error;
        if (!bundled.isEmpty()) {
            if (!personality::copyFolder(bundled, folder, &error))
                qWarning().noquote() << "Personalities folder not fully copied:" << error;
        } else {
            QDir().mkpath(folder);
        }
        return folder;
    }
    // "Default" is the fallback of every reader and the template of every new
    // personality: put it back when it has gone.
    if (!bundled.isEmpty() && !isDir(personality::entryPath(folder, kDefault))) {
        const QString stock = personality::entryPath(bundled, kDefault);
        QString error;
        if (isDir(stock) && !personality::copyFolder(stock, QDir(folder).filePath(kDefault), &error))
            qWarning().noquote() << "Default personality not fully copied:" << error;
    }
    return folder;
}

QString GetDataListFolder(const QString &name)
{
    // The variable has the namespace's name, but a name before "::" is looked up only among
    // namespaces and types, so the qualified calls still reach the namespace.
    const QString personality = name.isEmpty() ? personality::currentPersonality(true) : name;
    const QString english = personality::languageFolder(personality);
    if (english.isEmpty())
        return {};
    return personality::entryPath(english, QStringLiteral("DataList"));
}

} // namespace personality
