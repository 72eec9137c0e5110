#pragma once
// Checks the servers make on what a peer sends, beside the request readers:
// whether a request names this machine (DNS rebinding), and whether an id
// may be typed or stored as it came.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

namespace net {

// The Host headers of a request, as far as its headers came (names in any
// letter case, values trimmed); the request line is skipped.
QList<QByteArray> hostHeaders(const QByteArray &buffer);

// True when the name is one this machine goes by: "localhost", its host
// name, and that name in its DNS domain or on the local link (".local"), in
// any letter case and with or without a final ".". No name is looked up: a
// name that only resolves here is another site's.
bool isOwnName(const QString &host);

// True when a Host header value names this machine on that port: a
// loopback address, one of the machine's own names (isOwnName) or one of
// its addresses, or an address in one of the peers ranges. A port other than
// the server's own is refused; none written is taken as the server's, so a
// scanner that writes only the address still types.
bool hostNamesThisMachine(const QByteArray &value, int port, const QList<QPair<QHostAddress, int>> &peers);

// Why an id cannot be typed or stored as it came, or empty: control
// characters, and the invisible ones that change what is stored or how it
// reads (byte-order marks and noncharacters, which the database layer may
// take as a byte order and strip or swap; direction controls; zero-width
// characters; line and paragraph separators).
bool idHasOddCharacter(const QString &id);
// The same for an id's UTF-8 bytes before they are decoded: a leading
// byte-order mark, which decoding drops, counts too.
bool idBytesHaveOddCharacter(const QByteArray &utf8);

} // namespace net
