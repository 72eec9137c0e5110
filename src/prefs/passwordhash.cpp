#include "prefs/passwordhash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace passwordhash {

// Checked at most a few times per start (the start-up password against six
// levels), so a check must stay well under a second.
const int kIterations = 60000;

namespace {
constexpr int kSaltBytes = 16;
constexpr int kMaxIterations = 10000000;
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

QString make(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    return kPrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

namespace {
bool parse(const QString &text, int &iterations, QByteArray &salt, QByteArray &hash)
{
    if (!text.startsWith(kPrefix))
        return false;
    const QStringList parts = text.mid(kPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    iterations = parts.at(0).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto s = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto h = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!s || !h || s.decoded.isEmpty() || h.decoded.size() < 16)
        return false;
    salt = s.decoded;
    hash = h.decoded;
    return true;
}
} // namespace

bool isHash(const QString &text)
{
    int iterations;
    QByteArray salt, hash;
    return parse(text, iterations, salt, hash);
}

bool verify(const QString &hash, const QString &typed)
{
    int iterations;
    QByteArray salt, expected;
    if (!parse(hash, iterations, salt, expected))
        return false;
    return constantTimeEquals(pbkdf2(typed.toUtf8(), salt, iterations, int(expected.size())), expected);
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
