#include "layout/layoutfiles.h"
#include "platform/savefile.h"

#include "layout/loader.h"
#include "layout/macroman.h"
#include "prefs/passwordhash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace layoutfiles {

namespace {

// The longest file name the file systems we run on take, in bytes.
constexpr int kMaxNameBytes = 255;
// The first line of a layout is read at most this far: the password field
// ends long before, and a file without line ends is not read whole.
constexpr qint64 kMaxHeaderBytes = 4 * 1024 * 1024;

const QByteArray kMark("\xEF\xBB\xBF");
// A mark written through a converting stream (loader.cpp reads it too).
const QByteArray kDoubleMark("\xC3\xAF\xC2\xBB\xC2\xBF");

QString cannotWrite(const QString &path)
{
    return QStringLiteral("The file \"%1\" could not be written.").arg(QFileInfo(path).fileName());
}

QString cannotRead(const QString &path)
{
    return QStringLiteral("The layout \"%1\" could not be read.").arg(QFileInfo(path).fileName());
}

Outcome readAll(const QString &path, QByteArray &bytes)
{
    QFile in(path);
    if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly))
        return Outcome::failed(cannotRead(path));
    bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return Outcome::failed(cannotRead(path));
    return Outcome::done();
}

Outcome writeWhole(const QString &path, const QByteArray &bytes)
{
    return platform::writeWhole(path, bytes) ? Outcome::done() : Outcome::failed(cannotWrite(path));
}

int markLength(const QByteArray &bytes)
{
    if (bytes.startsWith(kMark))
        return kMark.size();
    if (bytes.startsWith(kDoubleMark))
        return kDoubleMark.size();
    return 0;
}

bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)d.decode(bytes).operator QString();
    return !d.hasError();
}

// Where the password of a header line stands: [begin, end) of its value,
// and whether the field has an "=" at all (insertAt is then its end). The
// line is text or bytes, from its mark on.
struct FieldPlace {
    bool header = false;
    bool hasEquals = false;
    qsizetype begin = 0, end = 0;
};

template <class Text>
FieldPlace placeOf(const Text &line, qsizetype from)
{
    FieldPlace p;
    qsizetype fieldEnd = line.size();
    for (char stop : {'|', '\r', '\n'}) {
        const qsizetype at = line.indexOf(stop, from);
        if (at >= 0 && at < fieldEnd)
            fieldEnd = at;
    }
    const Text field = line.mid(from, fieldEnd - from);
    p.header = field.startsWith("<Label") || field.startsWith("<label") || field.startsWith("<LABEL");
    const qsizetype eq = line.indexOf('=', from);
    if (eq < 0 || eq >= fieldEnd) {
        p.begin = p.end = fieldEnd;
        return p;
    }
    p.hasEquals = true;
    p.begin = eq + 1;
    const qsizetype next = line.indexOf('=', p.begin);
    p.end = next >= 0 && next < fieldEnd ? next : fieldEnd;
    return p;
}

template <class Text>
Text replaced(const Text &line, qsizetype from, const Text &field)
{
    const FieldPlace p = placeOf(line, from);
    Text out = line;
    if (p.hasEquals)
        out.replace(p.begin, p.end - p.begin, field);
    else if (!field.isEmpty())
        out.insert(p.end, Text("=") + field);
    return out;
}

QString decodedHeaderText(const QByteArray &bytes)
{
    return validUtf8(bytes) ? QString::fromUtf8(bytes) : parselabels::fromMacRoman(bytes);
}

} // namespace

QString layoutNameProblem(const QString &name)
{
    if (!parselabels::acceptableName(name))
        return QStringLiteral("A name cannot be empty or hold \"/\", \"\\\", a leading \".\" or control characters.");
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("The name is too long.");
    return {};
}

QString groupNameProblem(const QString &name)
{
    if (!parselabels::acceptableName(name) || name.contains(QLatin1Char('|')) || name.contains(QLatin1Char('<')) ||
        name.contains(QLatin1Char('>')) || name.trimmed().compare(QLatin1String("Templates"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("A group name cannot be empty or \"Templates\", or hold \"/\", \"\\\", \"|\", \"<\", \">\", "
                              "a leading \".\" or control characters.");
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("The name is too long.");
    return {};
}

QString existingEntry(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    // Letter case aside, and the accents composed or not: a layout copied
    // from a Mac (or out of an archive made there) spells "é" as "e" and a
    // combining accent, which a Mac folder takes for the same name.
    const QString wanted = name.normalized(QString::NormalizationForm_C);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &e : entries)
        if (e.normalized(QString::NormalizationForm_C).compare(wanted, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

Outcome createGroup(const QString &templates, const QString &name, QString &group)
{
    group = name;
    if (const QString problem = groupNameProblem(name); !problem.isEmpty())
        return Outcome::failed(problem);
    if (templates.isEmpty() || !QFileInfo(templates).isDir())
        return Outcome::failed(QStringLiteral("The layouts folder is missing."));
    // "Main" is the layouts folder itself, whatever the letter case: a
    // folder "main" made in it would be listed from the next start on as a
    // second group that shows Main's layouts.
    if (name.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0) {
        group = QStringLiteral("Main");
        return Outcome::done();
    }
    const QString existing = existingEntry(templates, name);
    if (!existing.isEmpty()) {
        if (!QFileInfo(QDir(templates).filePath(existing)).isDir())
            return Outcome::failed(
                QStringLiteral("The group \"%1\" could not be made: a file of that name is in the way.").arg(name));
        group = existing;
        return Outcome::done();
    }
    if (!QDir(templates).mkdir(name))
        return Outcome::failed(QStringLiteral("The group \"%1\" could not be made.").arg(name));
    return Outcome::done();
}

Outcome copyLayout(const QString &from, const QString &to)
{
    QByteArray bytes;
    if (Outcome read = readAll(from, bytes); !read.ok)
        return read;
    return writeWhole(to, bytes);
}

Outcome moveLayout(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isFile())
        return Outcome::failed(cannotRead(from));
    if (QFileInfo(to).isDir())
        return Outcome::failed(cannotWrite(to));
    // A rename replaces a file there in one step; across file systems the
    // copy is written whole before the original goes.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return Outcome::done();
    if (errno != EXDEV)
        return Outcome::failed(QStringLiteral("The layout \"%1\" could not be moved: %2.")
                                   .arg(QFileInfo(from).fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    if (Outcome copied = copyLayout(from, to); !copied.ok)
        return copied;
    if (!QFile::remove(from))
        return Outcome::failed(
            QStringLiteral("The layout \"%1\" was copied but could not be taken from its group.").arg(QFileInfo(from).fileName()));
    return Outcome::done();
}

Outcome duplicateLayout(const QString &from, const QString &oldName, const QString &to, const QString &newName)
{
    QByteArray bytes;
    if (Outcome read = readAll(from, bytes); !read.ok)
        return read;
    const int mark = markLength(bytes);
    const QByteArray body = bytes.mid(mark);
    const bool utf8 = mark > 0 || validUtf8(body);
    const QString text = utf8 ? QString::fromUtf8(body) : parselabels::fromMacRoman(body);
    // The title as the name is spelt, and with its accents composed or
    // not: a layout made on a Mac has its file name's accents as a letter
    // and a combining mark, while its title holds them as typed.
    QStringList oldTitles;
    for (const QString &form : {oldName, oldName.normalized(QString::NormalizationForm_C),
                                oldName.normalized(QString::NormalizationForm_D)}) {
        const QString title = QStringLiteral("<Title=") + form + QLatin1Char('>');
        if (!oldTitles.contains(title) && text.contains(title, Qt::CaseInsensitive))
            oldTitles << title;
    }
    if (oldTitles.isEmpty())
        return writeWhole(to, bytes);
    QString changed = text;
    for (const QString &oldTitle : std::as_const(oldTitles))
        changed.replace(oldTitle, QStringLiteral("<Title=") + newName + QLatin1Char('>'), Qt::CaseInsensitive);
    QByteArray out;
    if (utf8) {
        out = bytes.left(mark) + changed.toUtf8();
    } else {
        out = parselabels::toMacRoman(changed);
        // A name Mac Roman cannot hold makes the copy a UTF-8 file.
        if (parselabels::fromMacRoman(out) != changed)
            out = kMark + changed.toUtf8();
    }
    return writeWhole(to, out);
}

Outcome removeLayout(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return Outcome::failed(QStringLiteral("The layout \"%1\" is no longer there.").arg(QFileInfo(path).fileName()));
    if (!QFile::remove(path))
        return Outcome::failed(QStringLiteral("The layout \"%1\" could not be deleted.").arg(QFileInfo(path).fileName()));
    return Outcome::done();
}

Outcome dropCaseTwin(const QString &folder, const QString &name, const QString &existing)
{
    if (existing.isEmpty() || existing == name)
        return Outcome::done();
    const QString twin = QDir(folder).filePath(existing);
    if (QFileInfo(twin).isFile() && !QFile::remove(twin))
        return Outcome::failed(QStringLiteral("The layout \"%1\" was written, but \"%2\" beside it could not be removed.")
                                   .arg(name, existing));
    return Outcome::done();
}

// ---- The header's password --------------------------------------------------

QString passwordOfHeader(const QString &line)
{
    qsizetype from = 0;
    if (line.startsWith(QChar(0xFEFF)))
        from = 1;
    const FieldPlace p = placeOf(line, from);
    return p.header ? line.mid(p.begin, p.end - p.begin) : QString();
}

QString passwordOfFile(const QString &path, bool *readable)
{
    if (readable)
        *readable = false;
    QFile in(path);
    if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly))
        return {};
    // Up to the field's end: the first "|" or line end.
    QByteArray head;
    while (head.size() < kMaxHeaderBytes) {
        const QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        head += chunk;
        if (chunk.contains('|') || chunk.contains('\r') || chunk.contains('\n'))
            break;
    }
    if (in.error() != QFileDevice::NoError)
        return {};
    const int mark = markLength(head);
    const FieldPlace p = placeOf(head, mark);
    if (!p.header)
        return {};
    if (readable)
        *readable = true;
    return decodedHeaderText(head.mid(p.begin, p.end - p.begin));
}

QString guardOfFile(const QString &path, bool *opened)
{
    *opened = false;
    bool header = false;
    const QString field = passwordOfFile(path, &header);
    if (header) {
        *opened = true;
        return field;
    }
    QFile in(path);
    if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.read(kMaxHeaderBytes);
    if (in.error() != QFileDevice::NoError)
        return {};
    *opened = true;
    // A layout saved as UTF-16 (the import turns it into UTF-8) keeps its
    // password in that form.
    const bool little = bytes.startsWith("\xFF\xFE"), big = bytes.startsWith("\xFE\xFF");
    if (little || big) {
        QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString text = decoder.decode(bytes.mid(2));
        return passwordOfHeader(QStringView(text).trimmed().toString());
    }
    // What the editor and the set-up window take for the header: a file
    // they open as protected is protected here too.
    label::LayoutSourceForm form;
    return passwordOfHeader(parselabels::layoutTextOf(bytes, parselabels::decodeLayoutBytes(bytes), form));
}

QString protectedReplaceProblem(const QString &folder, const QString &name)
{
    const QString entry = existingEntry(folder, name);
    if (entry.isEmpty() || !QFileInfo(QDir(folder).filePath(entry)).isFile())
        return {};
    bool opened = false;
    if (guardOfFile(QDir(folder).filePath(entry), &opened).trimmed().isEmpty())
        return {};
    return QStringLiteral("The layout \"%1\" is protected by a password and cannot be replaced. Delete it first, "
                          "with its password, or choose another name.")
        .arg(entry);
}

bool isPlainPassword(const QString &stored) { return !passwordhash::looksLikeHash(stored.trimmed()); }

bool passwordMatches(const QString &stored, const QString &typed)
{
    const QString kept = stored.trimmed();
    if (!isPlainPassword(kept))
        return passwordhash::verifyHex(kept, typed.trimmed().toCaseFolded());
    return kept.compare(typed.trimmed(), Qt::CaseInsensitive) == 0;
}

QString storedPassword(const QString &typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? QString() : passwordhash::makeHex(t.toCaseFolded());
}

QString withPassword(const QString &line, const QString &field)
{
    return replaced(line, line.startsWith(QChar(0xFEFF)) ? 1 : 0, field);
}

Outcome rewritePassword(const QString &path, const QString &field)
{
    QByteArray bytes;
    if (Outcome read = readAll(path, bytes); !read.ok)
        return read;
    const int mark = markLength(bytes);
    if (!placeOf(bytes, mark).header)
        return Outcome::failed(QStringLiteral("The layout \"%1\" has no header line to keep a password in.")
                                   .arg(QFileInfo(path).fileName()));
    // The field's own encoding: a hash is plain ASCII; a plain field of an
    // older file is only ever replaced by one.
    const QByteArray value = bytes.mid(mark).isEmpty() || validUtf8(bytes) ? field.toUtf8()
                                                                           : parselabels::toMacRoman(field);
    return writeWhole(path, replaced(bytes, mark, value));
}

} // namespace layoutfiles
