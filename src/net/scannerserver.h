#pragma once
// The scanner-input server (port 6789): another machine or a device sends
// one line like an HTTP GET whose path holds "scan=" and a code; the code
// replaces the text of the main window's focused text field and the peer
// gets the four bytes "OK\n" (a backslash and n), or "NOK\n" when there is
// no code, no enabled, editable text field has the focus, the code is longer
// than that field takes, or a window of the program open over the main
// window (a question, a picker) takes the user's keys. The application
// object starts and stops it (App::startstopserver).
#include "net/server.h"

#include <QString>

class HTTPServer : public net::Server {
    Q_OBJECT
public:
    explicit HTTPServer(QObject *parent = nullptr);

    int MinimumSocketsAvailable = 0;
    // The folder the server was given; nothing is served from it.
    QString rootDir;

    bool Listen();
    void StopListening() override;

protected:
    net::Outcome take(const QByteArray &buffer, bool quiet) override;
};

namespace webserver {
// True while the scanner-input server listens.
extern bool serving;
// The root folder handed to the server; never set.
extern QString mServerFiles;
} // namespace webserver
