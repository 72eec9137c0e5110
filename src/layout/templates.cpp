#include "layout/templates.h"

#include "state/runstate.h"
#include "state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <regex.h>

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
            QCoreApplication::processEvents();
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

// Sorted ascending with the free cells first, as the inserts leave a row.
void sortCells(QStringList &cells)
{
    std::sort(cells.begin(), cells.end(), [](const QString &a, const QString &b) {
        if (a.isEmpty() != b.isEmpty())
            return a.isEmpty();
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

void layoutListChanged(bool hide)
{
    parselabels::layoutlistwindows()->layoutListChanged(hide);
}

} // namespace

namespace init {

void loadTemplatesArray()
{
    labelTemplatesArray.clear();
    setCell(0, 0, QStringLiteral("Main"));
    const QString folder = templatesFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    Yielder yield;
    int nextRow = 1, nextColumn = 1;
    const QFileInfoList items =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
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
        const QFileInfoList layouts =
            group.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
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
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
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

void insertintemplatesarray(const QString &name, int hide)
{
    const QString group = parselabels::labelfolder.isEmpty() ? QStringLiteral("Main") : parselabels::labelfolder;
    bool placed = false;
    bool any = false;
    for (int r = 0; r < labelTemplatesArray.size(); ++r) {
        if (cell(r, 0).isEmpty() || cell(r, 0).compare(group, Qt::CaseInsensitive) != 0)
            continue;
        any = true;
        QStringList cells = labelTemplatesArray[r].mid(1);
        if (!placed) {
            const qsizetype free = cells.indexOf(QString());
            if (free >= 0) {
                cells[free] = name;
                placed = true;
            } else if (cells.size() < kColumns - 1) {
                cells << name;
                placed = true;
            }
        }
        sortCells(cells);
        labelTemplatesArray[r] = QStringList{cell(r, 0)} + cells;
        layoutListChanged(false);
    }
    if (any && hide == 1)
        layoutListChanged(true);
}

void addtotemplatesgroup(const QString &group, const QString &name)
{
    for (int r = 0; r < labelTemplatesArray.size(); ++r) {
        if (cell(r, 0).isEmpty() || cell(r, 0).compare(isMain(group) ? QStringLiteral("Main") : group,
                                                       Qt::CaseInsensitive) != 0)
            continue;
        QStringList cells = labelTemplatesArray[r].mid(1);
        if (cells.contains(name))
            return;
        const qsizetype free = cells.indexOf(QString());
        if (free >= 0)
            cells[free] = name;
        else if (cells.size() < kColumns - 1)
            cells << name;
        else
            return;
        sortCells(cells);
        labelTemplatesArray[r] = QStringList{cell(r, 0)} + cells;
        return;
    }
}

void deleteintemplatesarray(const QString &name, int rowFlag, int rowNumber)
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
    layoutListChanged(false);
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

// Walks below a folder, a folder before its contents; false when a folder
// cannot be read.
bool walk(const QString &base, const QString &relative, QList<QPair<QString, QString>> &entries, Yielder &yield)
{
    const QDir dir(relative.isEmpty() ? base : QDir(base).filePath(relative));
    if (!dir.isReadable())
        return false;
    const QFileInfoList items =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &item : items) {
        const QString rel = relative.isEmpty() ? item.fileName() : relative + QLatin1Char('/') + item.fileName();
        entries.append({rel, dir.dirName()});
        yield();
        if (item.isDir() && !item.isSymLink() && !walk(base, rel, entries, yield))
            return false;
    }
    return true;
}

} // namespace

std::optional<QList<QPair<QString, QString>>> findlabels(const QString &searchText)
{
    const QString templates = templatesFolder();
    if (templates.isEmpty() || !QFileInfo(templates).isDir())
        return std::nullopt;
    QString folder = templates;
    if (!isMain(labelfolder)) {
        folder = QDir(templates).filePath(labelfolder);
        if (!QFileInfo(folder).isDir())
            return std::nullopt;
    }
    // The text is a pattern for regcomp only: it never reaches a shell.
    regex_t re;
    const QByteArray pattern = ".*" + searchText.toUtf8() + ".*";
    if (regcomp(&re, pattern.constData(), REG_ICASE | REG_NOSUB) != 0)
        return std::nullopt;
    QList<QPair<QString, QString>> entries;
    Yielder yield;
    const bool readable = walk(folder, QString(), entries, yield);
    QList<QPair<QString, QString>> hits;
    bool anyHit = false;
    if (readable) {
        for (const auto &e : std::as_const(entries)) {
            if (regexec(&re, e.first.toUtf8().constData(), 0, nullptr, 0) != 0)
                continue;
            anyHit = true;
            const QString name = e.first.section(QLatin1Char('/'), -1);
            if (name.startsWith(QLatin1Char('.')) || name.compare(QLatin1String("Labels.tmp"), Qt::CaseInsensitive) == 0)
                continue;
            // A hit directly in the templates folder names it "LabelTemplates".
            const bool top = !e.first.contains(QLatin1Char('/'));
            hits.append({name, top && folder == templates ? QStringLiteral("LabelTemplates") : e.second});
        }
    }
    regfree(&re);
    if (!readable || !anyHit)
        return std::nullopt;
    return hits;
}

} // namespace parselabels
