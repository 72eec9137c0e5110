// Run by the build: writes the baked form (uicommon/bakedpictures.h) of
// the pictures a start draws or decodes before its window is up, one file
// for each into the folder given, for the program's resources. Each is
// made by the very code the program would run: the main window's paper by
// the built-in pictures' drawing, the splash pictures decoded from the
// common windows' resources as a pixmap holds them.
//
//   QT_QPA_PLATFORM=offscreen hx-bake-pictures OUTDIR
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

#include "uicommon/bakedpictures.h"
#include "uitable/pictures.h"

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hx-bake-pictures OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    struct Picture {
        const char *name;
        QPixmap pixmap;
    };
    const Picture pictures[] = {
        {"paperBackdrop", tablewin::pictures::draw(QStringLiteral("paperBackdrop"))},
        {"paperStrip", tablewin::pictures::draw(QStringLiteral("paperStrip"))},
        // The splash of each edition (splashscreen::pictureFile).
        {"HX.png", QPixmap(QStringLiteral(":/HalvexPro/pictures/HX.png"))},
        {"HX1.png", QPixmap(QStringLiteral(":/HalvexPro/pictures/HX1.png"))},
        {"Wz.gif", QPixmap(QStringLiteral(":/HalvexPro/pictures/Wz.gif"))},
    };
    for (const Picture &p : pictures) {
        const QByteArray form = uicommon::bakedForm(p.pixmap.toImage());
        if (form.isEmpty()) {
            std::fprintf(stderr, "hx-bake-pictures: %s could not be drawn or decoded as 32-bit pixels\n", p.name);
            return 1;
        }
        QFile file(out + QLatin1Char('/') + QString::fromLatin1(p.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(form) != form.size() || !file.flush()) {
            std::fprintf(stderr, "hx-bake-pictures: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
