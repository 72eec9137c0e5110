#pragma once
// Helpers shared by the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testutil {

// Runs a program with an argument vector; returns its exit code (-1 when it
// could not start) and fills out/err when given.
int run(const QString &program, const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr,
        const QByteArray &input = {}, int timeoutMs = 60000);

// Runs the sqlite3 command-line tool on a database file; returns its output.
QString sqlite3(const QString &file, const QString &sql);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);

// A fresh temporary folder set up as the support folder, with the run-wide
// values reset; the run-wide values are reset again when it goes.
class SupportFolder {
public:
    SupportFolder();
    ~SupportFolder();
    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Environment values the test script sets for the live services; empty when
// the service is not running (the test then skips).
QString env(const char *name);

} // namespace testutil
