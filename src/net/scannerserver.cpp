#include "net/scannerserver.h"

#include "mainwindow/mainwindow.h"
#include "net/parsers.h"
#include "net/requestchecks.h"
#include "uicommon/LimitedField.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

namespace webserver {
bool serving = false;
QString mServerFiles;
} // namespace webserver

namespace {

// The main window's focused control when it is a text field the user could
// type into now.
QLineEdit *focusedField()
{
    if (!mainwin::exists())
        return nullptr;
    mainwin::main &w = mainwin::instance();
    // While a window of the program is open over the main window and takes
    // the user's keys (a question, the record picker, which waits for its
    // answer without being modal), the box behind it takes none: a code
    // typed there would be unseen, and the page clears or books over that
    // box once the window closes. (With the program in the background, no
    // window of it active, the scan still types.)
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != &w)
        return nullptr;
    if (qobject_cast<QDialog *>(QApplication::activeWindow()))
        return nullptr;
    auto *field = qobject_cast<QLineEdit *>(w.focusWidget());
    if (!field || !field->isEnabled() || field->isReadOnly() || !field->isVisible())
        return nullptr;
    return field;
}

} // namespace

HTTPServer::HTTPServer(QObject *parent)
    : net::Server(QStringLiteral("scanner-input server"), QStringLiteral("scannerpeers"), parent)
{
    // A scanner that sends its line without a line end is read after half
    // a second of quiet.
    QuietTime = 500;
    RequestTime = 10000;
    // Its one line types into a field: it never waits behind a statement
    // of the other servers.
    Prompt = true;
}

bool HTTPServer::Listen()
{
    const bool ok = net::Server::Listen();
    webserver::serving = ok;
    return ok;
}

void HTTPServer::StopListening()
{
    net::Server::StopListening();
    webserver::serving = false;
}

net::Outcome HTTPServer::take(const QByteArray &buffer, bool quiet)
{
    const net::ScanRequest r = net::parseScan(buffer, quiet);
    switch (r.state) {
    case net::ScanRequest::NeedMore:
        return net::Outcome::more();
    case net::ScanRequest::NotGet:
    case net::ScanRequest::TooLong:
        return net::Outcome::close();
    case net::ScanRequest::NoScan:
        return net::Outcome::answer(net::kNok);
    case net::ScanRequest::Scan:
        break;
    }
    // A browser's request is read to the end of its headers: a page of
    // another site that makes the browser ask types nothing.
    if (!quiet && net::scanHeadersPending(buffer) && buffer.size() < net::kHeaderBytesLimit)
        return net::Outcome::more();
    if (net::scanCrossSite(buffer, Port) || !namesThisMachine(buffer))
        return net::Outcome::answer(net::kNok);
    // What the web share's "Add Item" refuses is not typed either.
    const qsizetype at = buffer.toLower().indexOf("scan=");
    if (net::idHasOddCharacter(r.value) || (at >= 0 && buffer.mid(at + 5, 3) == "\xef\xbb\xbf"))
        return net::Outcome::answer(net::kNok);
    QLineEdit *field = focusedField();
    if (!field)
        return net::Outcome::answer(net::kNok);
    // A code longer than the box takes would be cut to what fits (and a cut
    // id is another id): it is refused whole, as typing it would stop short.
    if (r.value.size() > field->maxLength())
        return net::Outcome::answer(net::kNok);
    // A typed box takes from a scan only what its type lets the keys in: a
    // numbers-only box refuses a code with letters in it whole, as it
    // refuses such a drop, rather than storing what no one could type there.
    if (auto *typed = qobject_cast<LimitedField *>(field))
        if (LimitedField::pasteFilter(typed->fieldType(), r.value) != r.value)
            return net::Outcome::answer(net::kNok);
    // The code replaces the box's text as the user's own edit does (undone
    // by Undo, seen by the page as an edit of the record it shows), so a
    // code scanned into a stored record is kept when the user moves on.
    field->selectAll();
    field->insert(r.value);
    return net::Outcome::answer(net::kOk);
}
