#pragma once
// The jobs that reach a raw queue of the test print scheduler, each as the
// bytes its device received (see scripts/services.sh).
#include "support/testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace testutil {

class CupsQueue {
public:
    // Points the print tools and Qt's CUPS support at the test scheduler;
    // false when it or the queue is not there.
    bool open(const QString &queue)
    {
        const QString server = env("HX_CUPS_SERVER");
        const QStringList queues = env("HX_CUPS_QUEUES").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const int n = int(queues.indexOf(queue));
        if (server.isEmpty() || n < 0)
            return false;
        qputenv("CUPS_SERVER", server.toUtf8());
        qputenv("HOME", env("HX_CUPS_HOME").toUtf8());
        m_jobs = QDir(env("HX_CUPS_JOBS")).filePath(QString::number(n));
        m_seen = arrived();
        return true;
    }
    // The next job to arrive, whole; empty when none comes in time. A
    // connection that brought no bytes is no job: the scheduler's backend
    // leaves one behind when a job is stopped or cancelled after it has
    // connected (an earlier test's, held by a disabled queue), and it
    // would otherwise pass for this job.
    QByteArray nextJob(int waitMs = 20000)
    {
        // The device holds a job's file open from its creation until the
        // printer's connection closes: a file is whole once it has bytes and
        // no process holds it. One without bytes is looked at again at each
        // turn rather than passed over for good: its writer may not show in
        // /proc yet in the instant between the file's creation and the
        // writer's start, when the file is empty and seems let go.
        QString name;
        QByteArray bytes;
        (void)QTest::qWaitFor(
            [&] {
                for (const QString &f : arrived()) {
                    if (m_seen.contains(f))
                        continue;
                    const QString file = QDir(m_jobs).filePath(f);
                    if (QFileInfo(file).size() == 0 || heldOpen(file))
                        continue;
                    bytes = readFile(file);
                    if (bytes.isEmpty())
                        continue;
                    name = f;
                    return true;
                }
                return false;
            },
            waitMs);
        if (!name.isEmpty())
            m_seen << name;
        return bytes;
    }

private:
    // True while a process has the file open (its descriptors under /proc).
    static bool heldOpen(const QString &file)
    {
        const QString target = QFileInfo(file).canonicalFilePath();
        const QDir proc(QStringLiteral("/proc"));
        for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!pid.front().isDigit())
                continue;
            const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
            for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot))
                if (QFile::symLinkTarget(fds.filePath(fd)) == target)
                    return true;
        }
        return false;
    }
    QStringList arrived() const { return QDir(m_jobs).entryList(QDir::Files, QDir::Name); }
    QString m_jobs;
    QStringList m_seen;
};

} // namespace testutil
