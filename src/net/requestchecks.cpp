/*
 * Decides whether a request's Host value points at this machine and whether an id holds control or
 * invisible characters. Server::namesThisMachine hands the one value hostHeaders collects to
 * hostNamesThisMachine, which tries isOwnName first and only then reads the host as an address.
 * The functions keep no state between calls; the port and the peers ranges come from the caller.
 */
#include "net/requestchecks.h"
#include "net/parsers.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QUrl>

namespace net {

QList<QByteArray> hostHeaders(const QByteArray &buffer)
{
    // Repeated Host headers are all kept, since namesThisMachine refuses a request with more than
    // one.
    QList<QByteArray> out;
    for (const auto &[name, value] : headerLines(buffer))
        if (name == "host")
            out << value;
    return out;
}

bool isOwnName(const QString &name)
{
    QString host = name.toLower();
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty())
        return false;
    if (host == QLatin1String("localhost"))
        return true;
    // With an empty host name the comparison below would accept a bare ".local".
    const QString own = QHostInfo::localHostName().toLower();
    if (own.isEmpty())
        return false;
    if (host == own || host == own + QLatin1String(".local"))
        return true;
    const QString domain = QHostInfo::localDomainName().toLower();
    return !domain.isEmpty() && host == own + QLatin1Char('.') + domain;
}

bool hostNamesThisMachine(const QByteArray &value, int port, const QList<QPair<QHostAddress, int>> &peers)
{
    if (value.isEmpty())
        return false;
    // Parsed as the authority of a URL, so "localhost/x" or "user@localhost" shows its extra part
    // and is refused.
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(value));
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return false;
    // port() returns its argument when none is written: for 6789, "localhost" passes and
    // "localhost:80" does not.
    if (url.port(port) != port)
        return false;
    const QString host = url.host().toLower();
    if (isOwnName(host))
        return true;
    const QHostAddress address(host);
    if (address.isNull())
        return false;
    bool v4 = false;
    const quint32 plain = address.toIPv4Address(&v4);
    const QHostAddress a = v4 ? QHostAddress(plain) : address;
    if (a.isLoopback())
        return true;
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        if (own.isEqual(a, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    for (const auto &range : peers)
        if (a.isInSubnet(range))
            return true;
    return false;
}

bool idHasOddCharacter(const QString &id)
{
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            return true;
        if (u == 0xfeff || u == 0xfffe || u == 0xffff || (u >= 0xfdd0 && u <= 0xfdef))
            return true;
        // Zero-width and direction marks, separators, direction embeddings
        // and isolates, the word joiner and invisible operators.
        if ((u >= 0x200b && u <= 0x200f) || (u >= 0x2028 && u <= 0x202e) || (u >= 0x2060 && u <= 0x206f) ||
            u == 0x061c || u == 0x180e || u == 0x00ad)
            return true;
        // Catches format characters outside the ranges above, such as U+FFF9.
        if (c.category() == QChar::Other_Format)
            return true;
    }
    return false;
}

bool idBytesHaveOddCharacter(const QByteArray &utf8)
{
    return utf8.startsWith("\xef\xbb\xbf") || idHasOddCharacter(QString::fromUtf8(utf8));
}

} // namespace net
