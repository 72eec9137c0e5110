// The settings reads of a bitmap label: the 17 reads the label image sender
// makes per label through the thermal printer window (the implicit instance,
// its name → control table, the control's text), against 17 QString copies
// from a plain struct. Run with QT_QPA_PLATFORM=offscreen.
#include "state/runstate.h"
#include "benchutil.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "thermalwin/thermalwin.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

struct Settings {
    QString make, type, prspeed, density, sensing, Gap, resolution, cutter, orientation, reverse, peeler, barbell,
        printersettings, width1, FeedLength, adjust, copies;
};

// Needs the window that main opens beforehand, so an iteration times 17 lookups by name and not
// the window's construction.
void ReadsThroughTheWindow(benchmark::State &state)
{
    using ThermalPrinter::setting;
    for (auto _ : state) {
        benchmark::DoNotOptimize(setting("make"));
        benchmark::DoNotOptimize(setting("type"));
        benchmark::DoNotOptimize(setting("prspeed"));
        benchmark::DoNotOptimize(setting("density"));
        benchmark::DoNotOptimize(setting("sensing"));
        benchmark::DoNotOptimize(setting("Gap"));
        benchmark::DoNotOptimize(setting("resolution"));
        benchmark::DoNotOptimize(setting("cutter"));
        benchmark::DoNotOptimize(setting("orientation"));
        benchmark::DoNotOptimize(setting("reverse"));
        benchmark::DoNotOptimize(setting("peeler"));
        benchmark::DoNotOptimize(setting("barbell"));
        benchmark::DoNotOptimize(setting("printersettings"));
        benchmark::DoNotOptimize(setting("width1"));
        benchmark::DoNotOptimize(setting("FeedLength"));
        benchmark::DoNotOptimize(setting("adjust"));
        benchmark::DoNotOptimize(setting("copies"));
    }
}

// The baseline: QString shares its text, so a copy here raises a reference count and dropping the
// temporary lowers it, with no characters copied.
void CopiesFromAStruct(benchmark::State &state)
{
    Settings s;
    // Each pass calls fromLatin1 anew, giving every member its own counted heap buffer. One shared
    // string would put all 17 copies on a single counter.
    for (QString *f : {&s.make, &s.type, &s.prspeed, &s.density, &s.sensing, &s.Gap, &s.resolution, &s.cutter,
                       &s.orientation, &s.reverse, &s.peeler, &s.barbell, &s.printersettings, &s.width1,
                       &s.FeedLength, &s.adjust, &s.copies})
        *f = QString::fromLatin1("Thermal Transfer"); // as read from the settings file
    const Settings *p = &s;
    for (auto _ : state) {
        // Makes the compiler assume the pointer and what it points to may have changed, so the
        // members are read again in each iteration and not once before the loop.
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(QString(p->make));
        benchmark::DoNotOptimize(QString(p->type));
        benchmark::DoNotOptimize(QString(p->prspeed));
        benchmark::DoNotOptimize(QString(p->density));
        benchmark::DoNotOptimize(QString(p->sensing));
        benchmark::DoNotOptimize(QString(p->Gap));
        benchmark::DoNotOptimize(QString(p->resolution));
        benchmark::DoNotOptimize(QString(p->cutter));
        benchmark::DoNotOptimize(QString(p->orientation));
        benchmark::DoNotOptimize(QString(p->reverse));
        benchmark::DoNotOptimize(QString(p->peeler));
        benchmark::DoNotOptimize(QString(p->barbell));
        benchmark::DoNotOptimize(QString(p->printersettings));
        benchmark::DoNotOptimize(QString(p->width1));
        benchmark::DoNotOptimize(QString(p->FeedLength));
        benchmark::DoNotOptimize(QString(p->adjust));
        benchmark::DoNotOptimize(QString(p->copies));
    }
}

} // namespace

// Only registers the function, before main starts; the timing happens inside bench::runAll. The
// function's name is what --benchmark_filter matches.
BENCHMARK(ReadsThroughTheWindow);
BENCHMARK(CopiesFromAStruct);

int main(int argc, char **argv)
{
    // Must exist before any widget. It takes Qt's own options out of argc and argv, leaving the
    // rest for runAll.
    QApplication app(argc, argv);
    // Lives until main returns, so the folder outlasts the runs and is then deleted with the
    // preferences in it.
    QTemporaryDir support;
    init::prefolder = QDir(support.path()).filePath(QStringLiteral("Preferences"));
    QDir().mkpath(init::prefolder);
    ui::ScopedRecordingUi rec;
    thermalwin::install(thermalwin::noMainWindow());
    ThermalPrinter::thermalWin(); // the window made and opened once
    return bench::runAll(argc, argv);
}
