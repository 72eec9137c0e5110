#pragma once
// ZPL jobs read back: the compressed-hex decoder written from ZPL's public
// description, the graphic downloads of a job, and the job drawn by
// zpl-renderer-js (tests/thermal/zpl) with zbarimg reading the drawn labels.
#include "support/testutil.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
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

// A graphic download as the picture the printer prints: its dots, a dark
// dot black; a null picture, with why, when it does not decode.
inline QImage graphicPicture(const Download &d, QString *why)
{
    Rows rows;
    if (!decodeZpl(d.data, d.bpr, &rows, why))
        return {};
    if (rows.size() * d.bpr != d.total) {
        *why = QStringLiteral("%1 rows of %2 bytes for a total of %3").arg(rows.size()).arg(d.bpr).arg(d.total);
        return {};
    }
    QImage picture(d.bpr * 8, int(rows.size()), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            line[x] = (uchar(rows[y].at(x / 8)) >> (7 - x % 8)) & 1 ? 0 : 255;
    }
    return picture;
}

// Every graphic download of the job as plain hexadecimal: the renderer reads
// "!" as a run of the digit 1. False, with why, when a download does not
// decode.
inline bool withPlainHex(QByteArray &job, QString *why)
{
    int from = 0;
    for (const Download &d : downloads(job)) {
        Rows rows;
        if (!decodeZpl(d.data, d.bpr, &rows, why))
            return false;
        QByteArray plain;
        for (const QByteArray &r : rows)
            plain += r.toHex().toUpper();
        const int at = int(job.indexOf(d.data, job.indexOf("~DG", from)));
        job.replace(at, d.data.size(), plain);
        from = at + int(plain.size());
    }
    return true;
}

// The renderer's folder; it works once "npm ci" there has installed
// zpl-renderer-js.
inline QString zplRenderer() { return QStringLiteral(HX_ZPL_RENDERER); }
inline bool zplRendererInstalled()
{
    return QFileInfo::exists(zplRenderer() + QStringLiteral("/node_modules/zpl-renderer-js"));
}

// Writes the job to jobFile and draws its labels, widthMm × heightMm at 8
// dots per mm, into outDir/label-N.png. Returns the renderer's exit status
// (-1 when the job could not be written); out gets the number of labels,
// err the renderer's complaints.
inline int renderZpl(const QByteArray &job, const QString &jobFile, const QString &outDir, int widthMm, int heightMm,
                     QByteArray *out, QByteArray *err)
{
    if (!testutil::writeFile(jobFile, job)) {
        *err = "cannot write " + jobFile.toUtf8();
        return -1;
    }
    return testutil::run(QStringLiteral("node"),
                         {zplRenderer() + QStringLiteral("/render.js"), jobFile, outDir, QString::number(widthMm),
                          QString::number(heightMm), QStringLiteral("8")},
                         out, err);
}

// The symbol zbarimg reads in a picture file, trimmed; zbarimg's exit status
// in status when asked.
inline QByteArray zbarimg(const QString &picture, int *status = nullptr)
{
    QByteArray code;
    const int rc = testutil::run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), picture}, &code);
    if (status)
        *status = rc;
    return code.trimmed();
}

} // namespace
