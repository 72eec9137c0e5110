// The bitmap output driver: the make dispatch, the copy count, one label's
// job formed whole and then written, and what a failed label shows.
#include "thermalbitmap/bitmap.h"
#include "state/yield.h"

#include "state/enginestate.h"
#include "ui/uiservice.h"

#include <QCoreApplication>

namespace ThermalPrinter {

// ---- One label's writes ---------------------------------------------------------

void LabelJob::port(const QByteArray &bytes) { m_writes.push_back({true, bytes}); }

void LabelJob::spool(const QByteArray &bytes)
{
    // Kept as its own write, not joined to the one before: joining copied
    // a whole label's image to save a write that costs nothing (writes
    // straight into the spool job have no pause between them).
    m_writes.push_back({false, bytes});
}

QByteArray LabelJob::bytes() const
{
    QByteArray all;
    for (const Write &w : m_writes)
        all += w.bytes;
    return all;
}

void LabelJob::commit() const
{
    const quint64 job = spoolfiler.serial();
    for (const Write &w : m_writes) {
        // The per-write pause lets the event loop run: the job may have
        // been ended meanwhile, and then nothing more of the label goes.
        if (!spoolfiler.isOpen() || spoolfiler.serial() != job)
            throw LabelFault("the spool job closed while the label was written");
        if (w.throughPort)
            writebytestocurrentport(w.bytes);
        else if (!spoolfiler.write(w.bytes))
            throw LabelFault("spool write failed");
    }
}

void Yield::turn()
{
    if (QCoreApplication::instance())
        yielding::yield();
    m_clock.restart();
}

// ---- Copy count ---------------------------------------------------------------------

QString copyCountText(int &repeats)
{
    if (repeats >= 0) {
        const QString t = QString::number(repeats);
        repeats = -1;
        return t;
    }
    return duplicatesText();
}

int copyCount(const QString &text)
{
    const double v = val(text);
    if (v <= 0)
        return 0;
    return v >= 9999 ? 9999 : int(v);
}

// ---- Dispatch -----------------------------------------------------------------------

const std::vector<DispatchRow> sendcanvasTable = {
    {{"C.ITOH EZ Series", "GODEX EZ Series"}, Family::EZPL, &ezplJob, false},
    {{"TSC", "Korvane", "Brady"}, Family::TSPL, &tsplJob, false},
    {{"Zebra EPL", "Argox PPLB"}, Family::EPL2, &epl2Job, false},
    {{"Zebra ZPL", "Argox PPLZ", "Citizen Z Series"}, Family::ZPL, &zplJob, false},
    {{"Datamax", "Citizen", "Argox PPLA"}, Family::DPL, &dplJob, false},
    {{"TEC"}, Family::TEC, &tecJob, false},
    {{"Intermec DP"}, Family::IntermecDP, &intermecJob, false},
    {{"DYMO"}, Family::DYMO, &dymoJob, true},
    {{"BradyBMP", "Brady BMP", "BMP"}, Family::BMP, &bmpJob, true},
};

const DispatchRow *dispatchRow(const QString &make)
{
    for (const DispatchRow &row : sendcanvasTable)
        for (const char *m : row.makes)
            if (make.compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
                return &row;
    return nullptr;
}

// ---- The driver ------------------------------------------------------------------------

namespace {

// A failed label's message goes up once per spool job; a run of a hundred
// labels that all fail the same way shows it once.
quint64 g_shownForJob = 0;

void showOnce(const QString &text)
{
    if (spoolfiler.isOpen()) {
        if (g_shownForJob == spoolfiler.serial())
            return;
        g_shownForJob = spoolfiler.serial();
    }
    ui::msgbox(text);
}

struct Forming {
    Forming() { formingLabel = true; }
    ~Forming() { formingLabel = false; }
};

} // namespace

void sendcanvas(const QImage &surface)
{
    int none = -1;
    sendcanvas(surface, none);
}

void sendcanvas(const QImage &surface, int &repeats)
{
    // A call made from an event handled while a label yields is refused.
    if (formingLabel)
        return;
    Forming forming;
    const quint64 jobAtStart = spoolfiler.serial();
    auto takeBack = [&] {
        if (spoolfiler.isOpen() && spoolfiler.serial() == jobAtStart)
            droplabel();
    };
    if (spoolfiler.isOpen())
        marklabel();
    try {
        const QString copies = copyCountText(repeats);
        const DispatchRow *row = dispatchRow(setting("make"));
        if (!row)
            return;
        if (!spoolfiler.isOpen())
            throw LabelFault("no spool job is open");
        if (surface.isNull() || surface.width() != picout.width() || surface.height() != picout.height())
            throw LabelFault("the surface is not the label picture");
        const LabelBitmap blue(picout, Darkness::Blue);
        Yield yield;
        const CanvasInput in{&blue, &picout, copies, &yield};
        LabelJob job;
        row->job(in, job);
        const int times = row->onePerCopy ? std::max(1, copyCount(copies)) : 1;
        for (int i = 0; i < times; ++i)
            job.commit();
    } catch (const TooBig &) {
        takeBack();
        showOnce(QStringLiteral("Cannot make image.  Too big"));
    } catch (...) {
        takeBack();
        showOnce(QStringLiteral("Exception in thermal loop"));
    }
}

} // namespace ThermalPrinter
