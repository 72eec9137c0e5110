#pragma once
// The scanner-input server: a TCP server that the application object starts
// and stops (App::startstopserver). The network-servers area grows what it
// does with a connection; until then a connection is closed at once.
#include <QString>
#include <QTcpServer>

class HTTPServer : public QTcpServer {
    Q_OBJECT
public:
    explicit HTTPServer(QObject *parent = nullptr);

    int Port = 0;
    int MinimumSocketsAvailable = 0;
    QString rootDir;
    // What the user knows the server as, in its messages.
    QString Title = QStringLiteral("server");

    // Starts listening on Port; a failure is raised as the server's error.
    void Listen();
    void StopListening();

    // The error event (a QAbstractSocket::SocketError): the server stops
    // listening and webserver::serving is cleared. The user is told once,
    // naming the server, its port and the cause, that the rest of the
    // program works; the same fault again before the server listens is
    // only logged.
    void Error(int code);
    // The text of that message.
    QString errorMessage(int code) const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    bool m_told = false;
};
