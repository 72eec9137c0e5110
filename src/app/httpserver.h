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

    // Starts listening on Port; a failure is raised as the server's error.
    void Listen();
    void StopListening();

    // The error event: "Server Error: " and the code, then the server stops
    // listening and webserver::serving is cleared.
    void Error(int code);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
