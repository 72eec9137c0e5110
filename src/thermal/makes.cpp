// The make chains: which command language each operation writes for a make
// text, and the calibration and reset commands per language code. Each
// operation tests its own list in order; a text is a make only when it is
// equal as a whole, letter case ignored ("Datamax" is "DataMax", "Zebra" is
// not "Zebra ZPL").
#include "thermal/thermalprinter.h"

namespace ThermalPrinter {

const std::vector<ChainEntry> bitmapChain = {
    {"C.ITOH EZ Series", Family::EZPL}, {"GODEX EZ Series", Family::EZPL},
    {"TSC", Family::TSPL},              {"Korvane", Family::TSPL},
    {"Brady", Family::TSPL},            {"Zebra EPL", Family::EPL2},
    {"Argox PPLB", Family::EPL2},       {"Zebra ZPL", Family::ZPL},
    {"Argox PPLZ", Family::ZPL},        {"Citizen Z Series", Family::ZPL},
    {"Datamax", Family::DPL},           {"Citizen", Family::DPL},
    {"Argox PPLA", Family::DPL},        {"TEC", Family::TEC},
    {"Intermec DP", Family::IntermecDP}, {"DYMO", Family::DYMO},
    {"BradyBMP", Family::BMP},          {"Brady BMP", Family::BMP},
    {"BMP", Family::BMP},
};

// The label header, text, barcode and print commands share this chain; the
// two EZ makes and "Eltron" are named so that they write nothing.
const std::vector<ChainEntry> nativeChain = {
    {"C.ITOH EZ Series", Family::None}, {"GODEX EZ Series", Family::None}, {"Korvane", Family::EZPL},
    {"DataMax", Family::DPL},           {"Eltron", Family::None},          {"Intermec C4", Family::EPL2},
    {"Intermec IPL", Family::IPL},      {"Zebra", Family::ZPL},
};

Family familyOf(const std::vector<ChainEntry> &chain, const QString &make)
{
    for (const ChainEntry &e : chain)
        if (make.compare(QLatin1String(e.text), Qt::CaseInsensitive) == 0)
            return e.family;
    return Family::None;
}

// A darkness past these is refused by the printer: the D or DENSITY line is
// dropped as an error and the label comes out at a darkness nobody chose.
int mostDarkness(Family family)
{
    switch (family) {
    case Family::EPL2:
    case Family::TSPL: return 15;
    default: return -1;
    }
}

QString familyName(Family family)
{
    switch (family) {
    case Family::EZPL: return QStringLiteral("EZPL");
    case Family::TSPL: return QStringLiteral("TSPL");
    case Family::EPL2: return QStringLiteral("EPL2");
    case Family::ZPL: return QStringLiteral("ZPL");
    case Family::DPL: return QStringLiteral("DPL");
    case Family::TEC: return QStringLiteral("TEC");
    case Family::IntermecDP: return QStringLiteral("Intermec Direct Protocol");
    case Family::DYMO: return QStringLiteral("DYMO");
    case Family::BMP: return QStringLiteral("BMP");
    case Family::IPL: return QStringLiteral("IPL");
    case Family::None: break;
    }
    return {};
}

const std::vector<ServiceCommands> serviceChain = {
    {{"C.ITOH EZ Series", "GODEX EZ Series", "Korvane"}, {}, QByteArray("~Z\r")},
    {{"DataMax"}, {}, QByteArray("\x01#\r")},
    {{"Eltron", "Intermec C4"}, QByteArray("xa\r\n"), QByteArray("^default\r\n")},
    {{"Zebra EPL", "Brady", "EPL"}, QByteArray("xa\r\n"), QByteArray("^default\r\n")},
    {{"Zebra ZPL", "ZPL"}, QByteArray("~JC\r\n"), QByteArray("~JR\r\n")},
};

namespace {

const ServiceCommands *serviceGroup(const QString &code)
{
    for (const ServiceCommands &g : serviceChain)
        if (g.codes.contains(code, Qt::CaseInsensitive))
            return &g;
    return nullptr;
}

} // namespace

QByteArray calibrationCommand(const QString &code)
{
    const ServiceCommands *g = serviceGroup(code);
    return g ? g->calibrate : QByteArray();
}

QByteArray resetCommand(const QString &code)
{
    const ServiceCommands *g = serviceGroup(code);
    return g ? g->reset : QByteArray();
}

} // namespace ThermalPrinter
