/*
 * Turns a layout file's bytes into text, and text into Mac Roman bytes. decodeLayoutBytes picks
 * the encoding: a leading mark decides at once, then a trial decode of the whole content as UTF-8,
 * and Mac Roman takes what is left.
 */
#include "layout/macroman.h"
#include "state/macromantable.h"

#include <QStringDecoder>

namespace parselabels {

namespace {

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode hands back a lazy result; storing it as a QString runs the conversion, and hasError
    // has nothing to report before that.
    const QString text = dec.decode(bytes);
    (void)text;
    return !dec.hasError();
}

} // namespace

QString fromMacRoman(const QByteArray &bytes) { return macroman::decode(bytes); }

QByteArray toMacRoman(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 128; ++i) {
            if (macroman::character(static_cast<unsigned char>(0x80 + i)) == u) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(b);
    }
    return out;
}

QString decodeLayoutBytes(const QByteArray &bytes)
{
    static const QByteArray kMark3("\xEF\xBB\xBF", 3);
    static const QByteArray kMark6("\xC3\xAF\xC2\xBB\xC2\xBF", 6);
    if (bytes.startsWith(kMark6))
        return QString::fromUtf8(bytes.mid(6));
    if (bytes.startsWith(kMark3))
        return QString::fromUtf8(bytes.mid(3));
    bool high = false;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    }
    if (high && isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromMacRoman(bytes);
}

} // namespace parselabels
