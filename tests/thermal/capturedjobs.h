#pragma once
// The jobs that reach a queue of the test run's private print scheduler: its
// printer's socket writes each job to one file in the queue's folder
// (HX_CUPS_JOBS/<the queue's place in HX_CUPS_QUEUES>).
#include "support/testutil.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

namespace thermaltest {

class CapturedJobs {
protected:
    // Watches the folder of the queue at that place; the jobs already there
    // do not count.
    void watchQueue(int place)
    {
        jobs = QDir(testutil::env("HX_CUPS_JOBS")).filePath(QString::number(place));
        before = arrived();
    }

    QStringList arrived() const { return QDir(jobs).entryList(QDir::Files, QDir::Name); }

    // The next job that reaches the printer, whole; empty when none comes.
    QByteArray nextJob(int waitMs = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            for (const QString &f : arrived()) {
                if (before.contains(f))
                    continue;
                // The device connection closes after the job; wait until the file stops growing.
                QByteArray bytes = testutil::readFile(QDir(jobs).filePath(f)), again;
                for (;;) {
                    QThread::msleep(300);
                    again = testutil::readFile(QDir(jobs).filePath(f));
                    if (again == bytes)
                        break;
                    bytes = again;
                }
                before << f;
                return bytes;
            }
            QThread::msleep(100);
        }
        return {};
    }

    QString jobs;
    QStringList before;
};

} // namespace thermaltest
