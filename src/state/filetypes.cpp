/*
 * Keeps one shared set of file types and turns a type's semicolon-separated extensions into a
 * dialog filter and a file name test. Initialize fills the set and the accessors hand out
 * references into it. Release frees it, after which an accessor throws until Initialize runs
 * again.
 */
#include "state/filetypes.h"

#include "state/exceptions.h"

#include <memory>

QStringList FileType::extensionList() const
{
    QStringList list;
    for (QString e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        e = e.trimmed();
        // One leading dot goes, after the blanks: " .csv; .txt" gives "csv" and "txt", and a lone
        // "." gives nothing.
        if (e.startsWith(QLatin1Char('.')))
            e.remove(0, 1);
        if (!e.isEmpty())
            list << e;
    }
    return list;
}

QString FileType::filter() const
{
    QStringList patterns;
    for (const QString &e : extensionList())
        patterns << QStringLiteral("*.") + e;
    // A type without extensions, such as text, gets "text (*)", although matches() then accepts no
    // name.
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    return Name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

bool FileType::matches(const QString &fileName) const
{
    // The dot is part of the test: "a.CSV" matches csv, "acsv" does not.
    for (const QString &e : extensionList())
        if (fileName.endsWith(QLatin1Char('.') + e, Qt::CaseInsensitive))
            return true;
    return false;
}

namespace FileTypes {

namespace {
struct Set {
    FileType text, pdf, png, gif, csv, label, xlsx;
};
std::unique_ptr<Set> g_set;

FileType make(const char *name, const char *extensions, const char *macType, const char *macCreator)
{
    FileType t;
    t.Name = QString::fromLatin1(name);
    t.Extensions = QString::fromLatin1(extensions);
    t.MacType = QString::fromLatin1(macType);
    t.MacCreator = QString::fromLatin1(macCreator);
    return t;
}

Set &set()
{
    if (!g_set)
        throw NilObjectException("FileTypes used before FileTypes::Initialize");
    return *g_set;
}
} // namespace

void Initialize()
{
    auto s = std::make_unique<Set>();
    s->text = make("text", "", "TEXT", "R*ch");
    s->pdf = make("application/pdf", ".pdf", "PDF ", "prvw");
    s->png = make("image/png", ".png", "PNGf", "ogle");
    s->gif = make("image/gif", ".gif", "", "");
    s->csv = make("text/csv", ".csv;.txt;.tab", "TEXT", "");
    s->label = make("label", ".lbl", "Label", "aloa");
    s->xlsx = make("excel", ".xlsx", "Excel", "");
    // Replacing the set destroys the old one, so references taken before a second call no longer
    // hold.
    g_set = std::move(s);
}

void Release() { g_set.reset(); }
bool initialized() { return bool(g_set); }

FileType &pText() { return set().text; }
FileType &pPdf() { return set().pdf; }
FileType &pPng() { return set().png; }
FileType &pImageGif() { return set().gif; }
FileType &pTextCsv() { return set().csv; }
FileType &pLabel() { return set().label; }
FileType &pxlsx() { return set().xlsx; }

} // namespace FileTypes
