#include "prefs/passwordhash.h"

#include "platform/plugins.h"
#include "prefs/prefsio.h"

#include <openssl/evp.h>
#include <QRandomGenerator>
#include <QStringList>

#include <cctype>
#include <optional>

namespace passwordhash {

// Checked at most a few times per start (the start-up password against six
// levels), so a check must stay well under a second.
const int kIterations = 60000;

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kPrefix("pbkdf2$");
} // namespace

namespace {

// OpenSSL's PBKDF2 and its SHA-256, from libcrypto loaded with the first
// hash (most starts make or check none); null, and logged, when the library
// cannot be loaded.
struct Crypto {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};

const Crypto &crypto()
{
    static const Crypto c = [] {
        Crypto found;
        QString error;
        found.pbkdf2 = reinterpret_cast<decltype(&PKCS5_PBKDF2_HMAC)>(
            platform::librarySymbol(HX_LIBCRYPTO, "PKCS5_PBKDF2_HMAC", &error));
        if (found.pbkdf2)
            found.sha256 = reinterpret_cast<decltype(&EVP_sha256)>(
                platform::librarySymbol(HX_LIBCRYPTO, "EVP_sha256", &error));
        if (!found.sha256) {
            found.pbkdf2 = nullptr;
            prefsio::log(QStringLiteral("Passwords cannot be hashed or checked: ") + error);
        }
        return found;
    }();
    return c;
}

} // namespace

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        return {};
    const Crypto &c = crypto();
    if (!c.pbkdf2)
        return {};
    // OpenSSL keeps the key's padded states between rounds: a check costs
    // what python's hashlib (the same library) takes.
    QByteArray out(keyLength, Qt::Uninitialized);
    if (c.pbkdf2(password.constData(), int(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                 int(salt.size()), iterations, c.sha256(), keyLength, reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

namespace {
enum class Encoding { Base64, Hex };

QString encoded(const QByteArray &bytes, Encoding e)
{
    return QString::fromLatin1(e == Encoding::Hex ? bytes.toHex() : bytes.toBase64());
}

QString makeEncoded(const QString &password, Encoding e)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, kIterations, kHashBytes);
    return kPrefix + QString::number(kIterations) + QLatin1Char('$') + encoded(salt, e) + QLatin1Char('$') +
           encoded(hash, e);
}

// The bytes of a hexadecimal text of exactly `bytes` bytes; none otherwise.
std::optional<QByteArray> fromHex(const QString &text, int bytes)
{
    if (text.size() != bytes * 2)
        return std::nullopt;
    for (const QChar c : text)
        if (!isxdigit(c.unicode() < 128 ? c.unicode() : 'x'))
            return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

// Only the form make() (makeHex()) writes is read: its iteration count,
// salt and hash lengths. A stored text that names its own cost could
// otherwise make every password check run for hours.
bool parse(const QString &text, Encoding e, QByteArray &salt, QByteArray &hash)
{
    if (!text.startsWith(kPrefix) || text.size() > 160)
        return false;
    const QStringList parts = text.mid(kPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3 || parts.at(0) != QString::number(kIterations))
        return false;
    if (e == Encoding::Hex) {
        const auto s = fromHex(parts.at(1), kSaltBytes);
        const auto h = fromHex(parts.at(2), kHashBytes);
        if (!s || !h)
            return false;
        salt = *s;
        hash = *h;
        return true;
    }
    const auto s = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto h = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!s || !h || s.decoded.size() != kSaltBytes || h.decoded.size() != kHashBytes)
        return false;
    salt = s.decoded;
    hash = h.decoded;
    return true;
}

bool verifyEncoded(const QString &hash, const QString &typed, Encoding e)
{
    QByteArray salt, expected;
    if (!parse(hash, e, salt, expected)) {
        if (looksLikeHash(hash))
            prefsio::log(QStringLiteral("A stored password hash cannot be read; it matches no password."));
        return false;
    }
    return constantTimeEquals(pbkdf2(typed.toUtf8(), salt, kIterations, kHashBytes), expected);
}
} // namespace

QString make(const QString &password) { return makeEncoded(password, Encoding::Base64); }

QString makeHex(const QString &password) { return makeEncoded(password, Encoding::Hex); }

bool isHexHash(const QString &text)
{
    QByteArray salt, hash;
    return parse(text, Encoding::Hex, salt, hash);
}

bool verifyHex(const QString &hash, const QString &typed) { return verifyEncoded(hash, typed, Encoding::Hex); }

bool isHash(const QString &text)
{
    QByteArray salt, hash;
    return parse(text, Encoding::Base64, salt, hash);
}

bool looksLikeHash(const QString &text) { return text.startsWith(kPrefix); }

bool verify(const QString &hash, const QString &typed) { return verifyEncoded(hash, typed, Encoding::Base64); }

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
