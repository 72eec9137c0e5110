// "ThermPrefs.prf": the thermal printer window's settings between runs, one
// value per line in a fixed order of 35 lines.
#include "thermalwin/thermalwin.h"
#include "platform/savefile.h"

#include "state/runstate.h"
#include "thermaldriver/thermaldriver.h"
#include "thermal/thermalprinter.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <utility>

namespace thermalwin {

namespace {

// A settings file holds short texts; a damaged one is read up to here and a
// value is cut to a length no setting needs, so it cannot tie the window up.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kMaxValueLength = 1024;

// Lines 2 to 31: the control each line fills and how.
enum class Apply { Row, Text, Number, Past };
struct Line {
    int number;
    const char *control; // prefposx / prefposy / topb / leftb for numbers
    Apply how;
};
const Line kLines[] = {
    {2, "speed", Apply::Row},        {3, "bits", Apply::Row},         {4, "parity", Apply::Row},
    {5, "stop", Apply::Row},         {6, nullptr, Apply::Past},       {7, "make", Apply::Row},
    {8, "prspeed", Apply::Row},      {9, "type", Apply::Row},         {10, "density", Apply::Row},
    {11, "orientation", Apply::Row}, {12, "resolution", Apply::Row},  {13, "cutter", Apply::Row},
    {14, "peeler", Apply::Row},      {15, "prefposx", Apply::Number}, {16, "prefposy", Apply::Number},
    {17, "logit", Apply::Row},       {18, "Gap", Apply::Row},         {19, "FeedLength", Apply::Text},
    {20, nullptr, Apply::Past},      {21, "adjust", Apply::Text},     {22, "sensing", Apply::Row},
    {23, "DMsens", Apply::Row},      {24, "Pauselength", Apply::Row}, {25, nullptr, Apply::Past},
    {26, "medadj", Apply::Row},      {27, "defaultfont", Apply::Row}, {28, "topb", Apply::Number},
    {29, "leftb", Apply::Number},    {30, "width1", Apply::Text},     {31, "reverse", Apply::Text},
};

bool isSerialBox(const QString &name)
{
    return name == QLatin1String("speed") || name == QLatin1String("bits") || name == QLatin1String("parity") ||
           name == QLatin1String("stop");
}

int numberOf(const QString &line) { return ThermalPrinter::whole(ThermalPrinter::val(line)); }

} // namespace

QString ThermalWin::prefsPath() { return QDir(init::prefolder).filePath(QStringLiteral("ThermPrefs.prf")); }

void ThermalWin::setpopup(ComboBox *box, const QString &value)
{
    if (!box || value.isEmpty())
        return;
    const int row = box->rowOf(value);
    if (row >= 0) {
        // One selection, one change.
        if (box->currentIndex() == row && box->currentText() != box->itemText(row))
            box->setEditText(box->itemText(row));
        else
            box->setCurrentIndex(row);
    } else if (!isSerialBox(box->objectName())) {
        // A value that is no row stays as it was saved ("200" dots per inch
        // stays "200"); the serial boxes go by their row and keep it.
        box->setEditText(value);
    }
}

void ThermalWin::loadthermprefs()
{
    const QString none = QStringLiteral("No Printer Selected");
    if (init::prefolder.isEmpty()) {
        ui::msgbox(QStringLiteral("Unable to load thermal settings"));
        return;
    }
    const QString path = prefsPath();
    const QFileInfo info(path);
    if (!info.exists()) {
        // No file: the defaults.
        const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize();
        prefposx = screen.width() - 100;
        prefposy = screen.height() - 100;
        ThermalPrinter::gport = none;
        const int row = combo(QStringLiteral("port"))->rowOf(none);
        if (row >= 0)
            combo(QStringLiteral("port"))->setCurrentIndex(row);
        // Whatever the list holds, nobody chose a queue.
        ThermalPrinter::gport = none;
        StaticText35()->setText(none);
        const QList<QPair<const char *, const char *>> rows = {
            {"speed", "115200"}, {"bits", "8"},        {"parity", "None"},    {"stop", "1 Stop Bit"},
            {"make", "Korvane"}, {"prspeed", "3"},     {"type", "Thermal Transfer"}, {"density", "7"},
            {"orientation", "Normal"}, {"resolution", "203"}, {"cutter", "0"}, {"peeler", "Ignore"},
            {"Gap", "3"},
        };
        for (const auto &[box, value] : rows)
            setpopup(combo(QString::fromLatin1(box)), QString::fromLatin1(value));
        field(QStringLiteral("FeedLength"))->setText(QStringLiteral("18"));
        setpopup(combo(QStringLiteral("sensing")), QStringLiteral("Gap"));
        field(QStringLiteral("width1"))->setText(QStringLiteral("38"));
        combo(QStringLiteral("barbell"))->setEditText(QStringLiteral("0"));
        field(QStringLiteral("topoff"))->setText(QStringLiteral("0"));
        field(QStringLiteral("leftoff"))->setText(QStringLiteral("0"));
        combo(QStringLiteral("printersettings"))->setEditText(QStringLiteral("No"));
        setpops(text(QStringLiteral("make")));
        return;
    }
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        // There but not readable: nothing read. The window's boxes are not
        // the user's settings then, and a print would go out with them
        // unnoticed.
        ui::msgbox(QStringLiteral("The thermal printer settings could not be read from \"%1\" (%2), so the window "
                                  "does not show them. Check the printer and label settings before you print.")
                       .arg(QDir::toNativeSeparators(path),
                            info.isDir() ? QStringLiteral("a folder of that name is in its place") : f.errorString()));
        setpops(text(QStringLiteral("make")));
        return;
    }
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = QString::fromUtf8(f.read(kMaxFileBytes)).split(breaks);
    f.close();
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the piece after the last line end
    const auto ended = [&lines](int n) { return n > lines.size(); };
    const auto line = [&lines](int n) { return n <= lines.size() ? lines.at(n - 1).left(kMaxValueLength) : QString(); };

    // Line 1: the queue.
    const QString q = line(1);
    ComboBox *port = combo(QStringLiteral("port"));
    const int listed = q.isEmpty() ? -1 : port->rowOf(q);
    if (listed >= 0) {
        ThermalPrinter::gport = q;
        setpopup(port, port->itemText(listed));
        ThermalPrinter::gport = port->itemText(listed);
    } else {
        // A queue the print system does not list (deleted since it was
        // chosen) was not chosen here. The list shows no queue as chosen
        // either: its first queue would pass for the one the jobs go to, and
        // picking that queue would change nothing.
        const QSignalBlocker quiet(port);
        port->setCurrentIndex(-1);
        ThermalPrinter::gport = none;
    }
    internalName = q;
    for (const ThermalDriver::KorvanePrinter &p : ThermalDriver::installedPrinters())
        if (p.internalName.compare(q, Qt::CaseInsensitive) == 0)
            StaticText35()->setText(p.name);
    if (listed >= 0) {
        const QString make = getprinteroptions(q);
        // "Korvane2" is a failed read, never a make: line 7 decides.
        if (make != QLatin1String("Not Correct") && make != QLatin1String("Korvane2") && !make.isEmpty()) {
            ThermalPrinter::gport = q;
            combo(QStringLiteral("make"))->setEditText(make);
        }
    }

    // Lines 2 to 31.
    for (const Line &l : kLines) {
        const QString v = line(l.number);
        const QString name = l.control ? QString::fromLatin1(l.control) : QString();
        switch (l.how) {
        case Apply::Row:
            setpopup(combo(name), v);
            break;
        case Apply::Text:
            if (ComboBox *b = combo(name))
                b->setEditText(v);
            else
                field(name)->setText(v);
            break;
        case Apply::Number:
            if (name == QLatin1String("prefposx"))
                prefposx = numberOf(v);
            else if (name == QLatin1String("prefposy"))
                prefposy = numberOf(v);
            else if (name == QLatin1String("topb"))
                topb = numberOf(v);
            else
                leftb = numberOf(v);
            break;
        case Apply::Past:
            break;
        }
    }
    // Lines 32 to 35, which older files do not have.
    combo(QStringLiteral("barbell"))->setEditText(ended(32) ? QStringLiteral("0") : line(32));
    if (ended(33)) {
        field(QStringLiteral("leftoff"))->setText(QStringLiteral("0"));
        field(QStringLiteral("topoff"))->setText(QStringLiteral("0"));
    } else {
        field(QStringLiteral("leftoff"))->setText(line(33));
        field(QStringLiteral("topoff"))->setText(line(34));
    }
    combo(QStringLiteral("printersettings"))->setEditText(ended(35) ? QStringLiteral("No") : line(35));
    setpops(text(QStringLiteral("make")));
}

bool ThermalWin::savethermsettings()
{
    if (init::prefolder.isEmpty()) {
        ui::msgbox(QStringLiteral("Unable to save thermal settings"));
        return false;
    }
    auto t = [this](const char *c) {
        // One value a line: a line end inside a value would shift the rest.
        QString v = text(QString::fromLatin1(c));
        v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return v;
    };
    QString name = internalName;
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList lines = {
        name, t("speed"), t("bits"), t("parity"), t("stop"), QString(), t("make"), t("prspeed"), t("type"),
        t("density"), t("orientation"), t("resolution"), t("cutter"), t("peeler"), QString::number(prefposx),
        QString::number(prefposy), t("logit"), t("Gap"), t("FeedLength"), QStringLiteral("0"), t("adjust"),
        t("sensing"), t("DMsens"), t("Pauselength"), QStringLiteral("0"), t("medadj"), t("defaultfont"),
        QString::number(y()), QString::number(x()), t("width1"), t("reverse"), t("barbell"), t("leftoff"),
        t("topoff"), t("printersettings"),
    };
    QSaveFile f(prefsPath());
    bool ok = f.open(QIODevice::WriteOnly);
    if (ok) {
        QByteArray bytes;
        for (const QString &l : lines)
            bytes += l.toUtf8() + '\n';
        ok = f.write(bytes) == bytes.size() && platform::commitWhole(f);
    }
    if (!ok && !std::exchange(m_saveFailureSaid, true))
        ui::msgbox(QStringLiteral("Unable to save thermal settings"));
    if (ok)
        m_saveFailureSaid = false;
    return ok;
}

} // namespace thermalwin
