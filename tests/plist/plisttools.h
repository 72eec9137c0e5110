#pragma once
// What the property-list tests share: python3 (plistlib) and xmllint run
// with argument vectors, plistcat from the build tree, and a capture of the
// lines the library logs.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/testutil.h"

namespace plisttest {

inline QString plistcat()
{
    return testutil::env("HX_BINARY_DIR") + QStringLiteral("/bench/plistcat");
}

// Runs python3 with a script; its standard output.
inline QByteArray python(const QString &script, const QStringList &args = {}, int *code = nullptr)
{
    QByteArray out, err;
    const int rc = testutil::run(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args, &out, &err);
    if (code)
        *code = rc;
    else
        EXPECT_EQ(rc, 0) << err.constData();
    return out;
}

// True when xmllint finds the file well-formed.
inline bool wellFormed(const QString &file)
{
    QByteArray out, err;
    return testutil::run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &out, &err) == 0;
}

inline bool toolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

// The lines logged while it lives.
class LogCapture {
public:
    LogCapture() { s_lines().clear(); m_old = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    QStringList lines() const { return s_lines(); }

private:
    static QStringList &s_lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines() << msg; }
    QtMessageHandler m_old = nullptr;
};

} // namespace plisttest
