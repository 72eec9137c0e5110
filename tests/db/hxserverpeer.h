#pragma once
// A Halvex Server peer on a free loopback port, for the client's tests: it
// greets, takes each request and answers as the test tells it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>

namespace hxservertest {

inline const QByteArray kEnd = QByteArrayLiteral("\r\n\r\n");
inline const QByteArray kOk = QByteArrayLiteral("OK\r\n\r\n");

// What the peer does with one request.
struct Answer {
    QList<QByteArray> chunks;  // sent one after another
    int delayMs = 0;           // before the first chunk
    int gapMs = 20;            // between chunks
    bool closeAfter = false;   // close the connection once the chunks are out
    bool silent = false;       // send nothing at all
};

// A server on a free loopback port. Requests carry no terminator, so a
// request is what arrived before a short quiet spell. It runs on a thread
// of its own, as a real server would be another process: the client's
// waits let through nothing but the client's own socket.
class Peer : public QObject {
public:
    explicit Peer(QByteArray greetingBytes = QByteArrayLiteral("OK Halvex Server 1.0") + kEnd)
        : greeting(std::move(greetingBytes))
    {
        m_thread.start();
        moveToThread(&m_thread);
        bool listening = false;
        QMetaObject::invokeMethod(
            this,
            [this, &listening] {
                m_server = new QTcpServer(this);
                listening = m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                connect(m_server, &QTcpServer::newConnection, this, [this] {
                    while (QTcpSocket *s = m_server->nextPendingConnection())
                        accept(s);
                });
            },
            Qt::BlockingQueuedConnection);
        EXPECT_TRUE(listening);
    }
    ~Peer() override
    {
        QMetaObject::invokeMethod(
            this, [this] { qDeleteAll(children()); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }

    QByteArray greeting;          // empty: say nothing
    bool closeOnConnect = false;  // hang up at once
    std::function<Answer(const QByteArray &request, int index)> answer;

    int connections = 0;
    QList<QByteArray> requests;

private:
    void accept(QTcpSocket *s)
    {
        ++connections;
        s->setParent(this);
        if (closeOnConnect) {
            s->disconnectFromHost();
            return;
        }
        if (!greeting.isEmpty())
            s->write(greeting);
        auto *quiet = new QTimer(s);
        quiet->setSingleShot(true);
        quiet->setInterval(25);
        auto *buffer = new QByteArray;
        connect(s, &QObject::destroyed, [buffer] { delete buffer; });
        connect(s, &QTcpSocket::readyRead, quiet, [s, quiet, buffer] {
            *buffer += s->readAll();
            quiet->start();
        });
        connect(quiet, &QTimer::timeout, s, [this, s, buffer] {
            const QByteArray request = *buffer;
            buffer->clear();
            requests << request;
            const Answer a = answer ? answer(request, int(requests.size()) - 1) : Answer{{kOk}};
            if (!a.silent)
                send(s, a, 0, a.delayMs);
        });
    }

    void send(QTcpSocket *s, const Answer &a, int i, int after)
    {
        QPointer<QTcpSocket> sock(s);
        QTimer::singleShot(after, this, [this, sock, a, i] {
            if (!sock)
                return;
            if (i < a.chunks.size()) {
                sock->write(a.chunks.at(i));
                sock->flush();
                send(sock, a, i + 1, a.gapMs);
            } else if (a.closeAfter) {
                sock->disconnectFromHost();
            }
        });
    }

    QThread m_thread;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace hxservertest
