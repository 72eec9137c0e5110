// The picture store against the same work done bare: N distinct 640 x 480
// pictures stored and read back on a local SQLite items file, through
// datastore::AddPictureToDatabase and datastore::readRecordPicture (the
// bounded decoder), against QImageWriter / QImageReader and the same
// statements run through QSqlQuery on a file of its own. The two sides take
// turns, the side that goes first changing each round; each round prints
// both times and their ratio, and the end the median ratio.
//
//   HX_BENCH_DIR=/dev/shm/hxbench ./build/bench/bench_pictures [pictures, default 1000] [rounds, default 5]
#include "benchutil.h"

#include "db/schema.h"
#include "records/picturestore.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Distinct pictures, so no decoded picture is met twice.
std::vector<QImage> makePictures(int n)
{
    std::vector<QImage> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 640, 480);
        // The modulo keeps the hue within 0 to 359, the range fromHsv accepts. Picture 10 gets hue
        // 10 here (370 % 360) and 310 at the other end (1030 % 360).
        g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 220));
        g.setColorAt(1, QColor::fromHsv((i * 91 + 120) % 360, 160, 90));
        p.fillRect(image.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("Liberation Sans"), 48));
        // Both hues repeat after 360 pictures, so pictures 0 and 360 have the same gradient; the
        // number drawn on top is what keeps them distinct.
        p.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        // Painting ends before the image is copied into the vector, so the copy can share the
        // pixels instead of duplicating them.
        p.end();
        out.push_back(image);
    }
    return out;
}

// Removes any file left by an earlier run and returns its path; a missing file is no error, as the
// result of remove is ignored.
QString freshFile(const QString &name)
{
    const QString path = QDir(bench::keptFolder()).filePath(name + QStringLiteral(".hdb"));
    QFile::remove(path);
    return path;
}

// The picture store: one file made as the program makes it.
double storeSide(const std::vector<QImage> &pictures, int round)
{
    bench::useLocalFolder(bench::keptFolder());
    const QString base = QStringLiteral("benchpictures%1").arg(round);
    // Only the removal matters here; makeItemsFile is given the bare name, not the returned path.
    freshFile(base);
    const databaseutils::DbHandle db = bench::makeItemsFile(base, {});
    databaseutils::createpicturetable(db, 0);
    // Started after the file and its table exist, so the time covers just the storing and reading
    // back.
    QElapsedTimer t;
    t.start();
    qint64 pixels = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const QString id = QString::number(i);
        if (!datastore::AddPictureToDatabase(db, id, pictures[i], 0))
            qFatal("the store failed");
        // Each picture is read back straight after it is stored. A null image has width 0, so one
        // failed read leaves the sum short.
        pixels += datastore::readRecordPicture(*db, 0, id).image.width();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    // For 1000 pictures the widths must add up to 640000. The check and the close come after the
    // time is taken.
    if (pixels != qint64(pictures.size()) * 640)
        qFatal("a picture did not come back");
    databaseutils::dbclose(db);
    return ms;
}

// The same by hand through Qt.
double bareSide(const std::vector<QImage> &pictures, int round)
{
    const QString connection = QStringLiteral("bare%1").arg(round);
    double ms = 0;
    {
        // The handle and the queries live in this inner block so that they are gone before
        // removeDatabase, which requires that nothing still uses the connection. That is also why
        // ms is declared outside it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(freshFile(QStringLiteral("benchbare%1").arg(round)));
        if (!db.open())
            qFatal("cannot open the bare file");
        // The primary key gives SQLite an index on ID, so the lookups below do not scan the table
        // as it grows.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Pictures(ID varchar(50) NOT NULL,Picture Blob,PRIMARY KEY(ID))"));
        QElapsedTimer t;
        t.start();
        qint64 pixels = 0;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const QString id = QString::number(i);
            QByteArray jpeg;
            {
                // The buffer and writer end with this block, so the JPEG bytes are complete before
                // they are bound to a statement.
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                QImageWriter writer(&buffer, "jpeg");
                writer.write(pictures[i]);
            }
            QSqlQuery find(db);
            find.prepare(QStringLiteral("SELECT ID FROM Pictures WHERE ID = ?"));
            find.addBindValue(id);
            find.exec();
            const bool exists = find.next();
            // Resets the select, so it no longer holds its read on the file when the write runs.
            find.finish();
            QSqlQuery write(db);
            // The file is new and the ids run from 0 without repeats, so the lookup finds nothing
            // and the insert branch runs; the lookup's cost is still part of the measured work.
            if (exists) {
                write.prepare(QStringLiteral("UPDATE Pictures SET Picture = ? WHERE ID = ?"));
                write.addBindValue(jpeg);
                write.addBindValue(id);
            } else {
                write.prepare(QStringLiteral("INSERT INTO Pictures (ID, Picture) VALUES (?, ?)"));
                write.addBindValue(id);
                write.addBindValue(jpeg);
            }
            // No transaction is opened around the loop, so SQLite commits each insert by itself
            // and that cost is in the time.
            if (!write.exec())
                qFatal("bare insert: %s", qPrintable(write.lastError().text()));
            QSqlQuery read(db);
            read.prepare(QStringLiteral("SELECT Picture FROM Pictures WHERE ID = ?"));
            read.addBindValue(id);
            read.exec();
            QByteArray bytes;
            // With no row, bytes stays empty, the decode gives a null image of width 0, and the
            // sum check after the loop fails.
            if (read.next())
                bytes = read.value(0).toByteArray();
            read.finish();
            QBuffer in(&bytes);
            in.open(QIODevice::ReadOnly);
            QImageReader reader(&in, "jpeg");
            pixels += reader.read().width();
        }
        ms = t.nsecsElapsed() / 1e6;
        if (pixels != qint64(pictures.size()) * 640)
            qFatal("a bare picture did not come back");
        db.close();
    }
    // Possible only now that the block above has released the connection; the name carries the
    // round number, so rounds do not share one.
    QSqlDatabase::removeDatabase(connection);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // Needed before makePictures, since drawing text with QPainter relies on the application's
    // font support.
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    // At least one round, so that the median, front and back of the ratios exist.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // Made once and passed by const reference, so both sides encode the same images and drawing
    // them is never timed.
    const std::vector<QImage> pictures = makePictures(n);
    std::vector<double> ratios;
    std::printf("%d pictures of 640 x 480 stored and read back, per round (ms):\n", n);
    for (int r = 0; r < rounds; ++r) {
        double store = 0, bare = 0;
        if (r % 2 == 0) {
            store = storeSide(pictures, r);
            bare = bareSide(pictures, r);
        } else {
            bare = bareSide(pictures, r);
            store = storeSide(pictures, r);
        }
        // Above 1 the store is slower: 1200 ms against 1000 ms gives 1.2.
        ratios.push_back(store / bare);
        std::printf("round %d: picture store %.0f, bare %.0f, ratio %.3f\n", r + 1, store, bare, store / bare);
    }
    // Sorting puts the smallest ratio at the front and the largest at the back. With the default
    // five rounds the median is the third; an even count takes the upper of the middle two.
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.3f (range %.3f to %.3f)\n", ratios[ratios.size() / 2], ratios.front(), ratios.back());
    return 0;
}
