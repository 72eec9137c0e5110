#include "app/httpserver.h"

#include "app/neighbours.h"
#include "ui/uiservice.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace webserver {
bool serving = false;
QString mServerFiles;
} // namespace webserver

HTTPServer::HTTPServer(QObject *parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) { Error(int(e)); });
}

void HTTPServer::Listen()
{
    if (isListening())
        return;
    // Only this machine until the network-servers area gives the server its
    // own settings and request handling.
    if (listen(QHostAddress::LocalHost, quint16(Port))) {
        webserver::serving = true;
        return;
    }
    Error(int(serverError()));
}

void HTTPServer::StopListening()
{
    close();
    webserver::serving = false;
}

void HTTPServer::Error(int code)
{
    ui::msgbox(QStringLiteral("Server Error: ") + QString::number(code));
    StopListening();
}

void HTTPServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket socket;
    if (socket.setSocketDescriptor(socketDescriptor))
        socket.abort();
}
