#include "prefs/passwordhash.h"

#include "prefs/prefsio.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace passwordhash {

// Checked at most a few times per start (the start-up password against six
// levels), so a check must stay well under a second.
const int kIterations = 60000;

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kPrefix("pbkdf2$");
} // namespace

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    for (quint32 block = 1; out.size() < keyLength; ++block) {
        QByteArray first = salt;
        first.append(char((block >> 24) & 0xff));
        first.append(char((block >> 16) & 0xff));
        first.append(char((block >> 8) & 0xff));
        first.append(char(block & 0xff));
        mac.reset();
        mac.addData(first);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = char(t.at(k) ^ u.at(k));
        }
        out.append(t);
    }
    out.truncate(keyLength);
    return out;
}

QString make(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations, kHashBytes);
    return kPrefix + QString::number(kIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

namespace {
// Only the form make() writes is read: its iteration count, salt and hash
// lengths. A stored text that names its own cost could otherwise make every
// start-up password check run for hours.
bool parse(const QString &text, QByteArray &salt, QByteArray &hash)
{
    if (!text.startsWith(kPrefix) || text.size() > 128)
        return false;
    const QStringList parts = text.mid(kPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3 || parts.at(0) != QString::number(kIterations))
        return false;
    const auto s = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto h = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!s || !h || s.decoded.size() != kSaltBytes || h.decoded.size() != kHashBytes)
        return false;
    salt = s.decoded;
    hash = h.decoded;
    return true;
}
} // namespace

bool isHash(const QString &text)
{
    QByteArray salt, hash;
    return parse(text, salt, hash);
}

bool looksLikeHash(const QString &text) { return text.startsWith(kPrefix); }

bool verify(const QString &hash, const QString &typed)
{
    QByteArray salt, expected;
    if (!parse(hash, salt, expected)) {
        if (looksLikeHash(hash))
            prefsio::log(QStringLiteral("A stored password hash cannot be read; it matches no password."));
        return false;
    }
    return constantTimeEquals(pbkdf2(typed.toUtf8(), salt, kIterations, kHashBytes), expected);
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace passwordhash
