#pragma once
// The lines the program writes to its log while one of these lives (on the
// window's thread or any other), handed on to the handler that was there
// before; lines(word) gives those holding the word.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testutil {

class LogLines {
public:
    LogLines()
    {
        current() = this;
        m_before = qInstallMessageHandler(&LogLines::keep);
    }
    ~LogLines()
    {
        qInstallMessageHandler(m_before);
        current() = nullptr;
    }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    QStringList lines(const QString &word = QString()) const
    {
        QMutexLocker lock(&m_mutex);
        return word.isEmpty() ? m_lines : m_lines.filter(word);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static LogLines *&current()
    {
        static LogLines *c = nullptr;
        return c;
    }
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogLines *self = current();
        if (!self)
            return;
        {
            QMutexLocker lock(&self->m_mutex);
            self->m_lines << text;
        }
        if (self->m_before)
            self->m_before(type, context, text);
    }

    QtMessageHandler m_before = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace testutil
