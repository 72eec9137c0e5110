#pragma once
// A small reader of receipt printer jobs, written from the printer makers'
// public ESC/POS command descriptions and not from the program's writer: it
// walks the bytes as a printer would, knows the few commands a till job may
// hold, and refuses anything else. It gives the printed lines (tabs kept as
// "\t", the line feeds ending them), the commands by name and every raster
// image as a PBM. It follows the international set and the character table
// the job chooses, so that what the paper shows can be read back: "shown"
// holds each line's bytes as the table encodes its characters, a "#" printed
// under the U.K. set standing as the table's pound sign.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace escposdecode {

struct Job {
    QList<QByteArray> lines;    // the bytes of each printed line, without its LF
    QList<QByteArray> shown;    // the same lines as the paper shows them (see above)
    QStringList commands;       // "drawer 0 25 250", "unidirectional 0", "spacing 48", "charset 3", "table 16", "cut 65 0", "raster 70x180"
    QList<QByteArray> rasters;  // each raster as a PBM (P4): 1 bits are dots
    QString error;              // the first byte that is no command, text, HT or LF
    QByteArray pending;         // text after the last LF
};

inline Job decode(const QByteArray &bytes)
{
    Job job;
    const auto at = [&](qsizetype i) { return i < bytes.size() ? int(quint8(bytes.at(i))) : -1; };
    qsizetype i = 0;
    int charset = 0, table = 0;
    QByteArray shown;
    auto need = [&](qsizetype n) {
        if (i + n > bytes.size()) {
            job.error = QStringLiteral("command cut short at %1").arg(i);
            return false;
        }
        return true;
    };
    while (i < bytes.size() && job.error.isEmpty()) {
        const int b = at(i);
        if (b == 0x0a) {  // LF: print and feed
            job.lines << job.pending;
            job.shown << shown;
            job.pending.clear();
            shown.clear();
            ++i;
        } else if (b == 0x09) {  // HT
            job.pending += '\t';
            shown += '\t';
            ++i;
        } else if (b == 0x1b) {  // ESC
            const int c = at(i + 1);
            if (c == 'p') {  // ESC p m t1 t2: generate pulse
                if (!need(5))
                    break;
                job.commands << QStringLiteral("drawer %1 %2 %3").arg(at(i + 2)).arg(at(i + 3)).arg(at(i + 4));
                i += 5;
            } else if (c == 'U' || c == '3' || c == 'R') {  // ESC U n, ESC 3 n, ESC R n
                if (!need(3))
                    break;
                const char *name = c == 'U' ? "unidirectional" : c == '3' ? "spacing" : "charset";
                job.commands << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(at(i + 2));
                if (c == 'R')
                    charset = at(i + 2);
                i += 3;
            } else if (c == 't') {  // ESC t n: select character code table
                if (!need(3))
                    break;
                table = at(i + 2);
                job.commands << QStringLiteral("table %1").arg(table);
                i += 3;
            } else {
                job.error = QStringLiteral("unknown ESC %1 at %2").arg(c).arg(i);
            }
        } else if (b == 0x1d) {  // GS
            const int c = at(i + 1);
            if (c == 'V') {  // GS V m (0, 1, 48, 49) or GS V m n (65, 66)
                const int m = at(i + 2);
                if (m == 0 || m == 1 || m == 48 || m == 49) {
                    job.commands << QStringLiteral("cut %1").arg(m);
                    i += 3;
                } else if (m == 65 || m == 66) {
                    if (!need(4))
                        break;
                    job.commands << QStringLiteral("cut %1 %2").arg(m).arg(at(i + 3));
                    i += 4;
                } else {
                    job.error = QStringLiteral("unknown GS V %1 at %2").arg(m).arg(i);
                }
            } else if (c == 'v' && at(i + 2) == '0') {  // GS v 0 m xL xH yL yH d1...dk
                if (!need(8))
                    break;
                const int x = at(i + 4) + 256 * at(i + 5), y = at(i + 6) + 256 * at(i + 7);
                if (at(i + 3) > 3 || !need(8 + qsizetype(x) * y))
                    break;
                job.commands << QStringLiteral("raster %1x%2").arg(x).arg(y);
                job.rasters << QByteArray("P4\n") + QByteArray::number(8 * x) + ' ' + QByteArray::number(y) + '\n' +
                                   bytes.mid(i + 8, qsizetype(x) * y);
                i += 8 + qsizetype(x) * y;
            } else {
                job.error = QStringLiteral("unknown GS %1 at %2").arg(c).arg(i);
            }
        } else if ((b >= 0x20 && b < 0x7f) || b >= 0x80) {
            job.pending += char(b);
            // The pound sign of table 0 (code page 437) and of table 16
            // (Windows-1252).
            if (b == '#' && charset == 3)
                shown += table == 16 ? '\xa3' : '\x9c';
            else
                shown += char(b);
            ++i;
        } else {
            job.error = QStringLiteral("control byte %1 at %2").arg(b).arg(i);
        }
    }
    return job;
}

} // namespace escposdecode
