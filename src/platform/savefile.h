// Writing a file whole or not at all.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace detail {
// The dynamic property that keeps why a write failed (below).
inline constexpr char kWriteFailure[] = "hxWriteFailure";
} // namespace detail

// QSaveFile::commit() puts the new file in the old one's place even when
// data it still held back could not be written (a full disk, a file size
// limit): the old file is replaced by a cut one and commit() reports
// success. The held data is written out first here; when that fails the
// new file is dropped and the old one stays.
inline bool commitWhole(QSaveFile &file)
{
    errno = 0;
    if (!file.flush()) {
        // Dropping the new file puts Qt's "Writing canceled by application"
        // in the place of the system's reason ("No space left on device"),
        // which is the one a message about the file has to give. A write
        // that stopped part way has no reason of Qt's ("Unknown error"):
        // the system's is the one its last write was refused with.
        const int refused = errno;
        file.setProperty(detail::kWriteFailure, refused != 0 ? qt_error_string(refused) : file.errorString());
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Whether the file at `path` already holds exactly `data`, and could be
// written again: a file rewritten with the bytes it has (the preferences and
// the personality's lists at every start) is left as it is, which saves its
// write, its sync to the disk and its rename. A file or folder that refuses
// writing answers false, so that the write is tried and its refusal told as
// before.
inline bool alreadyHolds(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != data.size() || !info.isWritable() ||
        !QFileInfo(info.absolutePath()).isWritable())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(data.size() + 1) == data;
}

// Why the file could not be written, for a message: the system's reason
// when commitWhole dropped it, else the file's own error text.
inline QString failureText(const QSaveFile &file)
{
    const QVariant kept = file.property(detail::kWriteFailure);
    return kept.isValid() ? kept.toString() : file.errorString();
}

// Writes bytes as the file at path, whole or not at all; false, with the
// reason in why, when the file was not written (the old one stays).
// QSaveFile writes the new file beside the old one under the old one's name
// with a dot and six letters added, which a name within seven bytes of the
// longest a folder takes (255 bytes) cannot have: such a file could be made
// once and never written again. It is written under a short hidden name of
// its own in the same folder (hidden, so that a write cut off leaves nothing
// the layout library lists) and renamed over the old one, with the old
// one's permissions, or a new file's when there was none.
inline bool writeWhole(const QString &path, const QByteArray &bytes, QString *why = nullptr)
{
    constexpr qsizetype kRoomForSuffix = 255 - 7;
    const QFileInfo info(path);
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (QFile::encodeName(info.fileName()).size() <= kRoomForSuffix) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return refuse(out.errorString());
        if (out.write(bytes) != bytes.size() || !commitWhole(out)) {
            const QString reason = failureText(out);
            out.cancelWriting();
            return refuse(reason);
        }
        return true;
    }
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.save-XXXXXX"));
    if (!temp.open())
        return refuse(temp.errorString());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    struct stat old;
    mode_t mode;
    if (::stat(target.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    errno = 0;
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fchmod(temp.handle(), mode) != 0 ||
        ::fsync(temp.handle()) != 0)
        return refuse(errno != 0 ? qt_error_string(errno) : temp.errorString());
    if (::rename(QFile::encodeName(temp.fileName()).constData(), target.constData()) != 0)
        return refuse(qt_error_string(errno));
    temp.setAutoRemove(false);
    return true;
}

} // namespace platform
