#pragma once
// Another station holding a local database file: the sqlite3 shell, a
// program of its own, in a write transaction on the file from the start.
// Given a number of seconds it lets go by itself after them (while the
// program under test is busy waiting); otherwise at release() or its end.
// Held exclusive, the file is not even read by another connection (a
// backup or sync tool, a database tool's own transaction).
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testutil {

class HeldFile {
public:
    enum class Hold { Write, Exclusive };
    explicit HeldFile(const QString &file, int letGoAfterSeconds = 0, Hold hold = Hold::Write)
    {
        m_shell.start(QStringLiteral("sqlite3"), {file});
        if (!m_shell.waitForStarted())
            return;
        QByteArray script = hold == Hold::Exclusive ? "BEGIN EXCLUSIVE;\nSELECT 'held';\n"
                                                    : "BEGIN IMMEDIATE;\nSELECT 'held';\n";
        if (letGoAfterSeconds > 0)
            script += ".shell sleep " + QByteArray::number(letGoAfterSeconds) + "\nCOMMIT;\nSELECT 'let go';\n";
        m_shell.write(script);
        held = waitFor("held");
    }
    ~HeldFile()
    {
        m_shell.write("COMMIT;\n.quit\n");
        m_shell.closeWriteChannel();
        m_shell.waitForFinished(10000);
    }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // Commits, and waits until the shell says it let go.
    bool release()
    {
        m_shell.write("COMMIT;\nSELECT 'let go';\n");
        return waitFor("let go");
    }

    bool held = false;

private:
    bool waitFor(const QByteArray &word)
    {
        while (!m_said.contains(word) && m_shell.waitForReadyRead(10000))
            m_said += m_shell.readAllStandardOutput();
        const bool seen = m_said.contains(word);
        m_said.clear();
        return seen;
    }

    QProcess m_shell;
    QByteArray m_said;
};

} // namespace testutil
