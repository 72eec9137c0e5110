#include "layout/templates.h"
#include "state/yield.h"

#include "state/runstate.h"
#include "state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QUtf8StringView>
#include <algorithm>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <dirent.h>
#include <regex.h>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kRows = 1001;
constexpr int kColumns = 1001;

// Lets the event loop run about every 15 ms of a long walk.
struct Yielder {
    QElapsedTimer t;
    Yielder() { t.start(); }
    void operator()()
    {
        if (t.elapsed() >= 15 && QCoreApplication::instance()) {
            yielding::yield();
            t.restart();
        }
    }
};

using parselabels::templatesFolder;

bool isMain(const QString &group) { return group.isEmpty() || group.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0; }

QStringList &row(int r)
{
    auto &t = init::labelTemplatesArray;
    while (t.size() <= r)
        t.append(QStringList());
    return t[r];
}

void setCell(int r, int c, const QString &v)
{
    QStringList &cells = row(r);
    while (cells.size() <= c)
        cells.append(QString());
    cells[c] = v;
}

QString cell(int r, int c)
{
    const auto &t = init::labelTemplatesArray;
    return r < t.size() && c < t[r].size() ? t[r][c] : QString();
}

// What a name is ordered by in the lists: its letters without their
// accents, so that "Étiquette" stands among the E's and not after
// "Zebra", whichever way the accent is spelt (composed, or as a letter and a
// combining mark, as a name copied from a Mac spells it).
QString orderKey(const QString &name)
{
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return name;
    QString base = name.normalized(QString::NormalizationForm_D);
    base.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return base;
}

// Ascending by that key, letter case aside; names equal so are ordered by
// their accents, then by their code, so that every list and every restart
// puts them the same way.
void sortNames(QStringList &names)
{
    struct Keyed {
        QString key;
        QString name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (const QString &n : std::as_const(names))
        keyed.push_back({orderKey(n), n});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.name.isEmpty() != b.name.isEmpty())
            return a.name.isEmpty(); // free cells first, as the inserts leave a row
        if (const int c = a.key.compare(b.key, Qt::CaseInsensitive))
            return c < 0;
        if (const int c = a.name.normalized(QString::NormalizationForm_C)
                              .compare(b.name.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive))
            return c < 0;
        return a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = keyed[size_t(i)].name;
}

// Sorted ascending with the free cells first, as the inserts leave a row.
void sortCells(QStringList &cells) { sortNames(cells); }

// A folder's entries in the lists' order.
QFileInfoList inListOrder(QFileInfoList items)
{
    QStringList names;
    for (const QFileInfo &i : std::as_const(items))
        names << i.fileName();
    sortNames(names);
    QFileInfoList out;
    out.reserve(items.size());
    QHash<QString, QFileInfo> byName;
    for (const QFileInfo &i : std::as_const(items))
        byName.insert(i.fileName(), i);
    for (const QString &n : std::as_const(names))
        out << byName.value(n);
    return out;
}

// The name into a group's cells: the cell that holds it already, else one
// that holds it in other letter case (the file was written over that one,
// and the row takes the new spelling), else the first free cell or a new
// one at the end. False when the row is full.
bool placeName(QStringList &cells, const QString &name)
{
    if (cells.contains(name))
        return true;
    for (QString &c : cells)
        if (!c.isEmpty() && c.compare(name, Qt::CaseInsensitive) == 0) {
            c = name;
            return true;
        }
    const qsizetype free = cells.indexOf(QString());
    if (free >= 0)
        cells[free] = name;
    else if (cells.size() < kColumns - 1)
        cells << name;
    else
        return false;
    return true;
}


} // namespace

namespace init {

void loadTemplatesArray(parselabels::LayoutListWindows &windows)
{
    labelTemplatesArray.clear();
    setCell(0, 0, QStringLiteral("Main"));
    const QString folder = templatesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    Yielder yield;
    int nextRow = 1, nextColumn = 1;
    // Names in the lists' order (letter case and accents aside), as the
    // inserts keep a row: a group or layout added later lands where a
    // restart would put it.
    const QFileInfoList items = inListOrder(
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort));
    for (const QFileInfo &item : items) {
        const QString name = item.fileName();
        if (name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("Templates"), Qt::CaseInsensitive) == 0)
            continue;
        if (item.isDir()) {
            if (nextRow < kRows)
                setCell(nextRow++, 0, name);
        } else if (nextColumn < kColumns) {
            setCell(0, nextColumn++, name);
        }
        yield();
    }
    for (int r = 1; r < nextRow; ++r) {
        const QDir group(QDir(folder).filePath(cell(r, 0)));
        if (!group.exists())
            continue;
        const QFileInfoList layouts = inListOrder(
            group.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort));
        int k = 1;
        for (const QFileInfo &l : layouts) {
            if (k >= kColumns)
                break;
            if (!l.fileName().startsWith(QLatin1Char('.')))
                setCell(r, k, l.fileName());
            ++k;
            yield();
        }
    }
    windows.indexChanged();
}

void insertingroupsarray(const QString &name)
{
    const QList<QStringList> copy = labelTemplatesArray;
    QStringList names;
    for (int r = 1; r < copy.size(); ++r)
        if (!copy[r].value(0).isEmpty())
            names << copy[r][0];
    if (1 + names.size() < kRows)
        names << name;
    sortNames(names);
    QList<QStringList> rebuilt{copy.value(0, QStringList{QStringLiteral("Main")})};
    for (const QString &n : std::as_const(names)) {
        QStringList cells{n};
        // The layouts of the (last) copied row of that name.
        for (int r = 1; r < copy.size(); ++r)
            if (copy[r].value(0) == n)
                cells = copy[r];
        rebuilt << cells;
    }
    labelTemplatesArray = rebuilt;
}

void insertintemplatesarray(const QString &name, int hide, parselabels::LayoutListWindows &windows)
{
    const QString group = parselabels::labelfolder().isEmpty() ? QStringLiteral("Main") : parselabels::labelfolder();
    bool placed = false;
    bool any = false;
    for (int r = 0; r < labelTemplatesArray.size(); ++r) {
        if (cell(r, 0).isEmpty() || cell(r, 0).compare(group, Qt::CaseInsensitive) != 0)
            continue;
        any = true;
        QStringList cells = labelTemplatesArray[r].mid(1);
        if (!placed)
            placed = placeName(cells, name);
        sortCells(cells);
        labelTemplatesArray[r] = QStringList{cell(r, 0)} + cells;
        windows.layoutListChanged(false);
    }
    if (any && hide == 1)
        windows.layoutListChanged(true);
}

void addtotemplatesgroup(const QString &group, const QString &name, parselabels::LayoutListWindows &windows)
{
    for (int r = 0; r < labelTemplatesArray.size(); ++r) {
        if (cell(r, 0).isEmpty() || cell(r, 0).compare(isMain(group) ? QStringLiteral("Main") : group,
                                                       Qt::CaseInsensitive) != 0)
            continue;
        QStringList cells = labelTemplatesArray[r].mid(1);
        if (!placeName(cells, name))
            return;
        sortCells(cells);
        labelTemplatesArray[r] = QStringList{cell(r, 0)} + cells;
        windows.indexChanged();
        return;
    }
}

void deleteintemplatesarray(const QString &name, int rowFlag, int rowNumber, parselabels::LayoutListWindows &windows)
{
    const int r = rowFlag != 0 ? rowNumber : layoutindex;
    if (r >= 0 && r < labelTemplatesArray.size()) {
        QStringList &cells = labelTemplatesArray[r];
        for (int c = 1; c < cells.size(); ++c) {
            if (cells[c].compare(name, Qt::CaseInsensitive) == 0) {
                cells[c].clear();
                break;
            }
        }
    }
    windows.layoutListChanged(false);
}

} // namespace init

namespace parselabels {

QStringList groupNames()
{
    QStringList out;
    for (const QStringList &r : std::as_const(init::labelTemplatesArray))
        if (!r.value(0).isEmpty())
            out << r[0];
    return out;
}

QStringList layoutNames(const QString &group)
{
    QStringList out;
    for (const QStringList &r : std::as_const(init::labelTemplatesArray)) {
        if (r.value(0).isEmpty() || r[0].compare(group, Qt::CaseInsensitive) != 0)
            continue;
        for (int c = 1; c < r.size(); ++c)
            if (!r[c].isEmpty())
                out << r[c];
    }
    return out;
}

QString groupFolder(const QString &group)
{
    const QString t = templatesFolder();
    if (t.isEmpty() || isMain(group))
        return t;
    return QDir(t).filePath(group);
}

namespace {

// One name read from a folder: as the program shows it, as the bytes the
// search pattern is matched against, and as the file system spells it.
struct FolderEntry {
    QString name;
    QByteArray text;
    QByteArray native;
    bool folder;
};

// A folder's names in the order QDir's Name sort gives them (QString's own
// comparison), read straight from the folder: QDir's listing asks for each
// name's details, which doubled the time of a search through a large
// library. False when the folder cannot be read.
bool readFolder(const QByteArray &path, std::vector<FolderEntry> &out)
{
    out.clear();
    DIR *d = ::opendir(path.constData());
    if (!d)
        return false;
    while (const dirent *e = ::readdir(d)) {
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        FolderEntry entry;
        entry.native = QByteArray(n);
        entry.name = QFile::decodeName(entry.native);
        // The pattern sees the name as the program shows it: a name that is
        // not UTF-8 is matched as its decoded text. Accents are matched
        // composed, as the search text is: a name copied from a Mac spells
        // "é" as "e" and a combining mark, which the user cannot type.
        const bool ascii =
            std::all_of(entry.native.cbegin(), entry.native.cend(), [](char c) { return (unsigned char)c < 0x80; });
        if (ascii)
            entry.text = entry.native;
        else
            entry.text = (QUtf8StringView(entry.native).isValidUtf8() ? QString::fromUtf8(entry.native) : entry.name)
                             .normalized(QString::NormalizationForm_C)
                             .toUtf8();
        // A link to a folder is listed but not followed.
        if (e->d_type == DT_DIR)
            entry.folder = true;
        else if (e->d_type != DT_UNKNOWN)
            entry.folder = false;
        else {
            struct stat st;
            entry.folder = ::lstat((path + '/' + entry.native).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return true;
}

// Walks below a folder, a folder before its contents, handing each name to
// visit with its path below the walk's start (as the pattern sees it), the
// name of the folder it is in and that folder's path below the start as the
// file system spells it (empty for the start itself); false when a folder
// cannot be read.
template <typename Visit>
bool walk(const QByteArray &path, const QByteArray &relative, const QString &folderName, const QString &folderPath,
          Visit &visit, Yielder &yield)
{
    std::vector<FolderEntry> items;
    if (!readFolder(path, items))
        return false;
    for (const FolderEntry &item : items) {
        const QByteArray rel = relative.isEmpty() ? item.text : relative + '/' + item.text;
        visit(rel, item.name, folderName, folderPath, relative.isEmpty());
        yield();
        if (item.folder &&
            !walk(path + '/' + item.native, rel, item.name,
                  folderPath.isEmpty() ? item.name : folderPath + QLatin1Char('/') + item.name, visit, yield))
            return false;
    }
    return true;
}

// The pattern and the names are UTF-8 bytes, so they are compiled and
// matched with a UTF-8 character type whatever the process's locale is:
// started without a UTF-8 locale (no LANG, as a service or a fresh machine
// starts the program) "été" would not find "Été". Only this thread's
// locale changes, and only while the pattern is compiled or one name is
// matched (the walk yields in between).
class Utf8Ctype {
public:
    Utf8Ctype()
    {
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            m_loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    }
    ~Utf8Ctype()
    {
        if (m_loc)
            freelocale(m_loc);
    }
    Utf8Ctype(const Utf8Ctype &) = delete;
    Utf8Ctype &operator=(const Utf8Ctype &) = delete;
    // Runs f with the UTF-8 character type in force, and gives its result.
    template <typename F>
    int run(F f) const
    {
        if (!m_loc)
            return f();
        const locale_t old = uselocale(m_loc);
        const int r = f();
        uselocale(old);
        return r;
    }

private:
    locale_t m_loc = static_cast<locale_t>(nullptr);
};

} // namespace

std::optional<QList<QPair<QString, QString>>> findlabels(const QString &searchText)
{
    return findlabels(searchText, labelfolder());
}

std::optional<QList<QPair<QString, QString>>> findlabels(const QString &searchText, const QString &group,
                                                         QStringList *groups)
{
    const QString templates = templatesFolder();
    if (templates.isEmpty() || !QFileInfo(templates).isDir())
        return std::nullopt;
    QString folder = templates;
    if (!isMain(group)) {
        folder = QDir(templates).filePath(group);
        if (!QFileInfo(folder).isDir())
            return std::nullopt;
    }
    // The text is a pattern for regcomp only: it never reaches a shell. The
    // leading anchor changes nothing the pattern matches (".*" takes in
    // whatever comes before), but it lets regexec try each name from its
    // start only instead of from every place in it.
    regex_t re;
    // Its accents composed, as the names are matched.
    const QByteArray pattern = "^.*" + searchText.normalized(QString::NormalizationForm_C).toUtf8() + ".*";
    const Utf8Ctype utf8;
    if (utf8.run([&] { return regcomp(&re, pattern.constData(), REG_ICASE | REG_NOSUB); }) != 0)
        return std::nullopt;
    QList<QPair<QString, QString>> hits;
    QStringList hitGroups;
    bool anyHit = false;
    const bool fromTemplates = folder == templates;
    const QString start = fromTemplates ? QString() : group;
    auto visit = [&](const QByteArray &rel, const QString &name, const QString &in, const QString &inPath, bool top) {
        if (utf8.run([&] { return regexec(&re, rel.constData(), 0, nullptr, 0); }) != 0)
            return;
        anyHit = true;
        if (name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("Labels.tmp"), Qt::CaseInsensitive) == 0)
            return;
        // A hit directly in the templates folder names it "LabelTemplates".
        hits.append({name, top && fromTemplates ? QStringLiteral("LabelTemplates") : in});
        // The shown folder name is no address: a group may be named
        // "LabelTemplates" as well, and then its hits would read as Main's.
        const QString below = start.isEmpty() ? inPath
                              : inPath.isEmpty() ? start
                                                 : start + QLatin1Char('/') + inPath;
        hitGroups << (below.isEmpty() ? QStringLiteral("Main") : below);
    };
    Yielder yield;
    const bool readable = walk(QFile::encodeName(QDir::cleanPath(folder)), QByteArray(), QDir(folder).dirName(),
                               QString(), visit, yield);
    regfree(&re);
    if (!readable || !anyHit)
        return std::nullopt;
    if (groups)
        *groups = hitGroups;
    return hits;
}

} // namespace parselabels
