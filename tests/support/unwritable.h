#pragma once
// A folder that refuses writes for as long as the guard lives: mounted
// read-only over itself (the tests run as root, which writes through any
// file mode, but not through a read-only mount), or replaced by a copy of
// itself on a small disk of its own filled to its last block. The program
// opens its local databases for each piece of work, so what it opens next
// is the folder as the guard leaves it.
#include "testutil.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace testutil {

class UnwritableFolder {
public:
    enum class Kind { ReadOnly, Full };

    // `scratch` is an empty folder of the test's for the small disk.
    UnwritableFolder(Kind kind, const QString &folder, const QString &scratch) : m_folder(folder)
    {
        if (kind == Kind::Full) {
            QByteArray used;
            if (run(QStringLiteral("du"), {"-sk", folder}, &used) != 0 || !QDir().mkpath(scratch))
                return;
            const int kb = used.split('\t').first().toInt() + 1024;
            if (run(QStringLiteral("mount"), {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kb), "tmpfs", scratch}) != 0)
                return;
            m_mounted << scratch;
            if (run(QStringLiteral("cp"), {"-a", folder + QStringLiteral("/."), scratch}) != 0)
                return;
            // Stops with "No space left on device": that is the point.
            run(QStringLiteral("dd"), {"if=/dev/zero", "of=" + scratch + QStringLiteral("/.fill"), "bs=4k"});
            if (run(QStringLiteral("mount"), {"--bind", scratch, folder}) != 0)
                return;
            m_mounted << folder;
        } else {
            if (run(QStringLiteral("mount"), {"--bind", folder, folder}) != 0)
                return;
            m_mounted << folder;
            if (run(QStringLiteral("mount"), {"-o", "remount,bind,ro", folder}) != 0)
                return;
        }
        m_ready = true;
    }
    ~UnwritableFolder() { release(); }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // Whether the folder refuses writes now.
    bool ready() const { return m_ready; }
    // The folder writable again, as it was (a full disk's copy is dropped);
    // false when a mount would not go. The program keeps its reading
    // connections open between bookings: a mount one of them still holds
    // goes from the folder's name at once and from the disk when it is let
    // go.
    bool release()
    {
        bool ok = true;
        while (!m_mounted.isEmpty()) {
            const QString at = m_mounted.takeLast();
            ok = (run(QStringLiteral("umount"), {at}) == 0 || run(QStringLiteral("umount"), {"-l", at}) == 0) && ok;
        }
        m_ready = false;
        return ok;
    }

private:
    QString m_folder;
    QStringList m_mounted;
    bool m_ready = false;
};

} // namespace testutil
