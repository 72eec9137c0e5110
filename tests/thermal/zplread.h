#pragma once
// ZPL jobs read back: the compressed-hex decoder written from ZPL's public
// description, and the graphic downloads of a job.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

namespace {

using Rows = QList<QByteArray>; // packed rows, a dark dot a 1 bit

// ZPL compressed hexadecimal to rows of bpr bytes: "G" to "Y" count 1 to
// 19 and "g" to "z" 20 to 400, adding up, for the next digit; "," fills the
// row with 0, "!" with F, ":" repeats the row before.
inline bool decodeZpl(const QByteArray &data, int bpr, Rows *rows, QString *why)
{
    const int width = 2 * bpr;
    QByteArray row, previous;
    int count = 0;
    auto finish = [&] {
        previous = row;
        rows->append(QByteArray::fromHex(row));
        row.clear();
    };
    for (const char c : data) {
        if (c == '\r' || c == '\n' || c == ' ')
            continue;
        if (c >= 'G' && c <= 'Y') {
            count += c - 'F';
        } else if (c >= 'g' && c <= 'z') {
            count += (c - 'f') * 20;
        } else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) {
            const int n = count ? count : 1;
            count = 0;
            if (row.size() + n > width) {
                *why = QStringLiteral("a run passes the row's end at row %1").arg(rows->size());
                return false;
            }
            row.append(n, c);
            if (row.size() == width)
                finish();
        } else if (c == ',' || c == '!') {
            if (count) {
                *why = QStringLiteral("a count before %1").arg(QChar::fromLatin1(c));
                return false;
            }
            row.append(width - row.size(), c == ',' ? '0' : 'F');
            finish();
        } else if (c == ':') {
            if (!row.isEmpty() || previous.isEmpty()) {
                *why = QStringLiteral("\":\" inside a row or first");
                return false;
            }
            row = previous;
            finish();
        } else {
            *why = QStringLiteral("unexpected character %1").arg(QChar::fromLatin1(c));
            return false;
        }
    }
    if (!row.isEmpty() || count) {
        *why = QStringLiteral("an unfinished row");
        return false;
    }
    return true;
}

// The graphic downloads (~DG) of a ZPL job: their data, bytes per row and
// byte total.
struct Download {
    QByteArray data;
    int bpr = 0, total = 0;
};
inline QList<Download> downloads(const QByteArray &job)
{
    QList<Download> out;
    static const QRegularExpression head(QStringLiteral("~DG[^,]*,(\\d+),(\\d+),"));
    const QString text = QString::fromLatin1(job);
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int end = int(text.indexOf(QLatin1Char('^'), m.capturedEnd()));
        out.append({job.mid(m.capturedEnd(), end - m.capturedEnd()), m.captured(2).toInt(), m.captured(1).toInt()});
    }
    return out;
}

} // namespace
