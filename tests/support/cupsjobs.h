#pragma once
// The jobs that reach a raw queue of the test print scheduler, each as the
// bytes its device received (see scripts/services.sh).
#include "support/testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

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
    // The next job to arrive, whole; empty when none comes in time.
    QByteArray nextJob(int waitMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            for (const QString &f : arrived()) {
                if (m_seen.contains(f))
                    continue;
                // The device connection closes after the job; wait until the file stops growing.
                QByteArray bytes = readFile(QDir(m_jobs).filePath(f)), again;
                for (;;) {
                    QThread::msleep(300);
                    again = readFile(QDir(m_jobs).filePath(f));
                    if (again == bytes)
                        break;
                    bytes = again;
                }
                m_seen << f;
                return bytes;
            }
            QThread::msleep(100);
        }
        return {};
    }

private:
    QStringList arrived() const { return QDir(m_jobs).entryList(QDir::Files, QDir::Name); }
    QString m_jobs;
    QStringList m_seen;
};

} // namespace testutil
