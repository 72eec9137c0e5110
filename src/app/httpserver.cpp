#include "app/httpserver.h"

#include "app/neighbours.h"
#include "ui/uiservice.h"

#include <QDebug>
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
        m_told = false;
        return;
    }
    Error(int(serverError()));
}

void HTTPServer::StopListening()
{
    close();
    webserver::serving = false;
}

QString HTTPServer::errorMessage(int code) const
{
    QString cause;
    switch (QAbstractSocket::SocketError(code)) {
    case QAbstractSocket::AddressInUseError:
        cause = QStringLiteral("another program is using that port");
        break;
    case QAbstractSocket::SocketAccessError:
        cause = QStringLiteral("the system does not let this program use that port");
        break;
    case QAbstractSocket::SocketResourceError:
        cause = QStringLiteral("the system has no resources left for it");
        break;
    default:
        cause = QStringLiteral("network error %1").arg(code);
        break;
    }
    const QString what = isListening() ? QStringLiteral("The %1 on port %2 stopped: %3.")
                                       : QStringLiteral("The %1 could not start on port %2: %3.");
    return what.arg(Title).arg(Port).arg(cause) +
           QStringLiteral(" Everything else in the program works; only what reaches it through this server "
                          "waits until the server runs again.");
}

void HTTPServer::Error(int code)
{
    const QString message = errorMessage(code);
    qWarning().noquote() << message;
    if (!m_told) {
        m_told = true;
        ui::msgbox(message);
    }
    StopListening();
}

void HTTPServer::incomingConnection(qintptr socketDescriptor)
{
    QTcpSocket socket;
    if (socket.setSocketDescriptor(socketDescriptor))
        socket.abort();
}
