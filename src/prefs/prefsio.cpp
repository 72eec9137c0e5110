#include "prefs/prefsio.h"
#include "platform/savefile.h"

#include "state/runstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtDebug>

#include <algorithm>

#include <syslog.h>

namespace prefsio {

namespace {
const QChar kEsc(27);
const QLatin1String kOpen("<!!!");
const QLatin1String kClose("!!!>");
} // namespace

void log(const QString &text)
{
    qWarning().noquote() << text;
    syslog(LOG_USER | LOG_WARNING, "%s", text.toUtf8().constData());
}

bool writeAtomic(const QString &path, const QByteArray &data)
{
    bool ok = !path.isEmpty();
    if (ok && !platform::alreadyHolds(path, data)) {
        QSaveFile f(path);
        ok = f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && platform::commitWhole(f);
    }
    if (!ok)
        log(QStringLiteral("Can't save prefs at: ") + path);
    return ok;
}

QString prefpath(const QString &name)
{
    if (init::prefolder.isEmpty())
        return {};
    return QDir(init::prefolder).filePath(name);
}

ReadResult readFile(const QString &path, QByteArray &data, qint64 limit)
{
    data.clear();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return ReadResult::Absent;
    QFile f(path);
    if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly)) {
        if (limit < 0 && f.size() > kMaxFileBytes) {
            // Far larger than any file the program writes: not read at all,
            // and so not rewritten either.
            log(QStringLiteral("Can't read prefs at: ") + path + QStringLiteral(" (the file is too large)"));
            return ReadResult::Failed;
        }
        data = f.read(limit < 0 ? kMaxFileBytes : limit);
        if (f.error() == QFileDevice::NoError)
            return ReadResult::Read;
        data.clear();
    }
    log(QStringLiteral("Can't read prefs at: ") + path);
    return ReadResult::Failed;
}

QString bytesToText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // A record or a read limit may cut a multi-byte character in two; only
    // such a cut at the very end still counts as UTF-8.
    for (int cut = 1; cut <= 3 && cut < bytes.size(); ++cut) {
        const auto lead = static_cast<unsigned char>(bytes.at(bytes.size() - cut));
        if ((lead & 0xC0) == 0xC0) {
            QStringDecoder again(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = again.decode(bytes.left(bytes.size() - cut));
            if (!again.hasError())
                return text;
            break;
        }
        if ((lead & 0xC0) != 0x80)
            break;
    }
    return QString::fromLatin1(bytes);
}

namespace {
// Text without an escape, "<" or ">" holds no mark and needs no escape.
bool needsNoEscape(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == kEsc || c == QLatin1Char('<') || c == QLatin1Char('>');
    });
}
} // namespace

QString escapeValue(const QString &text)
{
    if (needsNoEscape(text))
        return text;
    if (!text.contains(kEsc) && !text.contains(kOpen) && !text.contains(kClose))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == kEsc) {
            out += kEsc;
            out += kEsc;
        } else if (c == QLatin1Char('<') && QStringView(text).mid(i + 1, 3) == QLatin1String("!!!")) {
            out += c;
            out += kEsc;
        } else if (c == QLatin1Char('>') && i >= 3 && QStringView(text).mid(i - 3, 3) == QLatin1String("!!!")) {
            out += kEsc;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

QString unescapeValue(const QString &text)
{
    if (!text.contains(kEsc))
        return text;
    QString out;
    out.reserve(text.size());
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != kEsc) {
            out += c;
        } else if (i + 1 < n && text.at(i + 1) == kEsc) {
            out += kEsc;
            ++i;
        }
    }
    return out;
}

QList<QPair<QString, QString>> parseRecords(const QString &text)
{
    QList<QPair<QString, QString>> records;
    const QStringList pieces = text.split(kOpen);
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        const qsizetype first = piece.indexOf(kClose);
        QString key, value;
        if (first < 0) {
            key = piece;
        } else {
            key = piece.left(first);
            const qsizetype from = first + kClose.size();
            const qsizetype second = piece.indexOf(kClose, from);
            value = second < 0 ? piece.mid(from) : piece.mid(from, second - from);
        }
        records.append({unescapeValue(key), unescapeValue(value)});
    }
    return records;
}

QString record(const QString &key, const QString &value)
{
    // A key without an escape, "<" or ">" has nothing to escape, with the
    // mark after it too: most keys, and a preferences file writes some six
    // hundred of them at each save.
    if (needsNoEscape(key)) {
        const QString v = escapeValue(value);
        QString out;
        out.reserve(kOpen.size() + key.size() + kClose.size() + v.size());
        out.append(kOpen).append(key).append(kClose).append(v);
        return out;
    }
    // A key ending in "<", "<!" or "<!!" would make a mark with the "!!!>"
    // after it: escape it together with that mark, then take the mark off
    // again (it always comes out as "!!!" ESC ">").
    QString k = escapeValue(key + kClose);
    k.chop(kClose.size() + 1);
    return kOpen + k + kClose + escapeValue(value);
}

} // namespace prefsio
