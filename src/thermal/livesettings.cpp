#include "thermal/livesettings.h"
#include "thermal/thermalprinter.h"

#include <iterator>

namespace ThermalPrinter {

namespace {

bool &standInOpened()
{
    static bool o = false;
    return o;
}

// Before the window installs itself: the fresh texts, opened on first use.
class StandInProvider : public ThermalWinProvider {
public:
    LiveSettings &thermalWin() override
    {
        if (!standInOpened()) {
            standInOpened() = true;
            opened();
        }
        return standInThermalWin();
    }
};

} // namespace

wiring::Slot<ThermalWinProvider> &thermalwinprovider()
{
    return wiring::slotOf<ThermalWinProvider, StandInProvider, "ThermalPrinter::ThermalWinProvider">();
}

StandInThermalWin::StandInThermalWin() { reset(); }

void StandInThermalWin::reset()
{
    // The window's texts with no saved settings file.
    m_texts = {
        {QStringLiteral("make"), QStringLiteral("Korvane")},
        {QStringLiteral("type"), QStringLiteral("Thermal Transfer")},
        {QStringLiteral("prspeed"), QStringLiteral("3")},
        {QStringLiteral("density"), QStringLiteral("7")},
        {QStringLiteral("sensing"), QStringLiteral("Gap")},
        {QStringLiteral("Gap"), QStringLiteral("3")},
        {QStringLiteral("resolution"), QStringLiteral("203")},
        {QStringLiteral("cutter"), QStringLiteral("0")},
        {QStringLiteral("orientation"), QStringLiteral("Normal")},
        {QStringLiteral("reverse"), QStringLiteral("Reverse Default 90 Percent")},
        {QStringLiteral("peeler"), QStringLiteral("Ignore")},
        {QStringLiteral("barbell"), QStringLiteral("0")},
        {QStringLiteral("printersettings"), QStringLiteral("No")},
        {QStringLiteral("width1"), QStringLiteral("38")},
        {QStringLiteral("FeedLength"), QStringLiteral("18")},
        {QStringLiteral("adjust"), QStringLiteral("0")},
        {QStringLiteral("copies"), QStringLiteral("1")},
        {QStringLiteral("Pauselength"), QStringLiteral("0")},
        {QStringLiteral("logit"), QStringLiteral("Printer")},
        {QStringLiteral("defaultfont"), QStringLiteral("A")},
        {QStringLiteral("medadj"), QStringLiteral("0")},
        {QStringLiteral("DMsens"), QStringLiteral("Edge sensing")},
    };
    ++m_version;
}

QString StandInThermalWin::text(const QString &control) const { return m_texts.value(control); }

QString StandInThermalWin::text(const char *control) const
{
    // Open addressing on the address, as the window finds its reads: a name
    // met at a slot taken by another address goes on to the next slot (one
    // slot an address, two names whose addresses met in it read afresh at
    // every read, each time looked up and copied).
    const size_t n = std::size(m_kept);
    size_t i = size_t((quint64(reinterpret_cast<quintptr>(control)) * 0x9E3779B97F4A7C15ull) >> 57) % n;
    for (size_t probes = 0; probes < n; ++probes, i = (i + 1) % n) {
        Kept &k = m_kept[i];
        // The address alone could be another name's (a buffer used again):
        // the name is compared too.
        if (k.key == control && k.version == m_version && qstrcmp(k.name.constData(), control) == 0)
            return k.value;
        if (!k.key || k.key == control) {
            k.key = control;
            k.name = QByteArray(control);
            k.value = m_texts.value(QString::fromLatin1(control));
            k.version = m_version;
            return k.value;
        }
    }
    return m_texts.value(QString::fromLatin1(control));
}

void StandInThermalWin::setText(const QString &control, const QString &value)
{
    m_texts.insert(control, value);
    ++m_version;
}

StandInThermalWin &standInThermalWin()
{
    static StandInThermalWin w;
    return w;
}

LiveSettings &thermalWin()
{
    // Whenever the window is installed or taken away, the stand-in opens
    // afresh on its next use.
    static const ThermalWinProvider *last = nullptr;
    if (thermalwinprovider().installed() != last) {
        last = thermalwinprovider().installed();
        standInOpened() = false;
    }
    return thermalwinprovider()->thermalWin();
}

void setThermalWin(ThermalWinProvider *p)
{
    thermalwinprovider().install(p);
    standInOpened() = false;
}

void opened()
{
    graphicsmode = 1;
    if (gport.isEmpty())
        gport = QStringLiteral("No Printer Selected");
}

namespace {

// The label's lengths in millimetres, typed in the window.
bool isLength(const char *control)
{
    return qstrcmp(control, "width1") == 0 || qstrcmp(control, "FeedLength") == 0 || qstrcmp(control, "Gap") == 0 ||
           qstrcmp(control, "barbell") == 0;
}

// The darkness, the print speed and the labels between cuts, chosen from a
// list or typed in the window's boxes; every printer language writes them
// as a number.
bool isLevel(const char *control)
{
    return qstrcmp(control, "density") == 0 || qstrcmp(control, "prspeed") == 0 || qstrcmp(control, "cutter") == 0;
}

// The whole number a level's box starts with, as digits only: the rest of
// what was typed would go into the job as the printer's own commands (a
// line end and a PRINT in TSPL, a "^" in ZPL) or make one it cannot read.
// The speed's "Ignore" stays, the printer keeping its own speed; a box that
// starts with no number gives an empty text, which a print refuses.
QString levelText(const char *control, const QString &typed)
{
    const QString t = typed.trimmed();
    if (qstrcmp(control, "prspeed") == 0 && t.compare(QLatin1String("Ignore"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Ignore");
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit() && t[n].unicode() < 128)
        ++n;
    return t.left(n);
}

} // namespace

QString setting(const char *control)
{
    QString text = thermalWin().text(control);
    if (isLevel(control))
        return levelText(control, text);
    // A length typed with a decimal comma ("50,5" mm, as the user's locale
    // writes it) is that length: read as it stands, the number would end at
    // the comma and the label would be half a millimetre short, and a
    // printer language that separates its parameters with commas (TSPL's
    // GAP, EZPL's ^Q) would take the fraction for the next parameter.
    if (isLength(control) && text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

int duplicates()
{
    const double v = val(setting("copies").trimmed());
    if (v < 1)
        return 0;
    return v >= 9999 ? 9999 : whole(v);
}

QString duplicatesText() { return QString::number(duplicates()); }

} // namespace ThermalPrinter
