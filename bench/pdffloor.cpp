// The floor under the sheet print run: the job of bench_printrun.sh (a CSV
// file of id, name and location; 3 x 7 labels of 66 x 38.1 mm on A4, left
// 7.2 mm, top 15.1 mm; the name in bold Arial 11 pt, the location in Arial
// 9 pt, a Code 128 of the id with its text under the bars) drawn straight
// onto QPdfWriter, with no layout file, no data texts and no label walk;
// each text one line at its baseline.
// Only the bar encoder is the program's own, and each symbol's bars are one
// fill, as the print run draws them on a PDF.
//
//   pdffloor --data items.csv --output floor.pdf
#include "barcodes/barcodes.h"
#include "state/runstate.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts
    QString data, output;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--data"))
            data = args[i + 1];
        else if (args[i] == QLatin1String("--output"))
            output = args[i + 1];
    }
    QFile in(data);
    if (data.isEmpty() || output.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: pdffloor --data FILE.csv --output FILE.pdf\n");
        return 2;
    }

    QPdfWriter pdf(output);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    QPainter p(&pdf);
    // Millimetres to the writer's dots (the fonts keep their point sizes).
    constexpr double dots = 300 / 25.4;
    auto box = [](double x, double y, double w, double h) { return QRectF(x * dots, y * dots, w * dots, h * dots); };
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(11);
    bold.setBold(true);
    QFont plain(QStringLiteral("Arial"));
    plain.setPointSizeF(9);
    QFont caption(QStringLiteral("Arial"));
    caption.setPointSizeF(10);
    const double module = 0.36, barHeight = 14;
    p.setPen(Qt::black);
    // Each text is one line drawn at its baseline, the least a drawing of
    // it takes: no box to lay it out in, nothing measured on the label.
    const double boldAscent = QFontMetricsF(bold, &pdf).ascent(), plainAscent = QFontMetricsF(plain, &pdf).ascent(),
                 captionAscent = QFontMetricsF(caption, &pdf).ascent();
    auto at = [](double x, double y, double ascent) { return QPointF(x * dots, y * dots + ascent); };

    int onPage = 0;
    QList<QRectF> bars;
    while (!in.atEnd()) {
        const QList<QByteArray> fields = in.readLine().trimmed().split(',');
        if (fields.size() < 3)
            continue;
        if (onPage == 21) {
            pdf.newPage();
            onPage = 0;
        }
        // Down the columns, as the print run fills a sheet.
        const double left = 7.2 + (onPage / 7) * 66, top = 15.1 + (onPage % 7) * 38.1;
        ++onPage;
        p.setFont(bold);
        p.drawText(at(left + 3, top + 2, boldAscent), QString::fromUtf8(fields[1]));
        p.setFont(plain);
        p.drawText(at(left + 3, top + 9, plainAscent), QString::fromUtf8(fields[2]));
        const QString id = QString::fromUtf8(fields[0]);
        const barcodes::Symbol s = barcodes::makecode(QStringLiteral("Code 128"), id, QStringLiteral("1"));
        if (s.rows.isEmpty())
            continue;
        bars.clear();
        double x = left + 3;
        for (const barcodes::Run &run : s.rows.first()) {
            if (run.dark)
                bars << box(x, top + 16, run.modules * module, barHeight);
            x += run.modules * module;
        }
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRects(bars.constData(), int(bars.size()));
        p.restore();
        p.setFont(caption);
        p.drawText(at(left + 3, top + 16 + barHeight, captionAscent), id);
    }
    return p.end() ? 0 : 1;
}
