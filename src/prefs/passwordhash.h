#pragma once
// Salted password hashes for passwords that are only ever checked (user-level
// passwords, the supervisor code): PBKDF2-HMAC-SHA256 kept as the text
//   "pbkdf2$<iterations>$<salt, base64>$<hash, base64>"
// so that the text can sit in the credential store or in a settings file
// without giving the password away.
#include <QByteArray>
#include <QString>

namespace passwordhash {

// The iteration count of new hashes.
extern const int kIterations;

// PBKDF2-HMAC-SHA256 (RFC 8018) of a password and salt, keyLength bytes.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int keyLength = 32);

// A new hash text for the password, with a fresh random salt.
QString make(const QString &password);

// True when the text has the form of a hash made by make(): its iteration
// count, a 16-byte salt and a 32-byte hash, nothing else.
bool isHash(const QString &text);

// True when the text is meant as a hash (it begins "pbkdf2$"), readable or
// not. Such a text is never taken for a password kept in clear.
bool looksLikeHash(const QString &text);

// The same hash with its salt and key in hexadecimal,
//   "pbkdf2$<iterations>$<salt, hex>$<hash, hex>"
// the form a layout header keeps: it holds no "=" (base64's padding) or
// "|", which would end the header's field.
QString makeHex(const QString &password);
bool isHexHash(const QString &text);
// verify() for the hexadecimal form; the same iteration count, salt and
// hash lengths, nothing else.
bool verifyHex(const QString &hash, const QString &typed);

// True when typed is the password the hash was made from. Compares in
// constant time; a text that is not a hash of make()'s form never matches,
// and one that looks like a hash but cannot be read is logged.
bool verify(const QString &hash, const QString &typed);

// Compares two byte strings in time that depends only on their lengths.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace passwordhash
