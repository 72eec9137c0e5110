// The queue list `port`, the printer menu and the mapping of a queue to the
// printer make through its driver options.
#include "thermalwin/thermalwin.h"

#include "thermaldriver/thermaldriver.h"
#include "thermalinstall/installwindow.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "uicommon/popmenu.h"
#include "ui/uiservice.h"

namespace thermalwin {

void ThermalWin::port_Open()
{
    ComboBox *port = combo(QStringLiteral("port"));
    opening = 1;
    const ThermalDriver::ToolRun r = ThermalDriver::runTool(QStringLiteral("lpstat"), {QStringLiteral("-v")});
    {
        const QSignalBlocker quiet(port);
        port->clear();
        for (const auto &queue : ThermalDriver::parseLpstatDevices(r.out))
            port->addItem(queue.first);
        port->setCurrentIndex(port->count() ? 0 : -1);
    }
    opening = 0;
    ThermalPrinter::gport = port->currentText();
}

void ThermalWin::port_Change()
{
    if (opening == 0)
        ThermalPrinter::gport = combo(QStringLiteral("port"))->currentText();
}

void ThermalWin::fillprintmenu(popmenu *menu)
{
    menu->DeleteAllRows();
    ThermalDriver::GetInstalledPrinters();
    if (ThermalDriver::korvanePrinters.isEmpty()) {
        // No label printer yet: the prompt to install one, within the main window.
        printerinstall::showPrinterInstall(m_side.mainWindow());
        return;
    }
    for (const ThermalDriver::KorvanePrinter &p : ThermalDriver::korvanePrinters) {
        menu->Addrow(p.name);
        menu->RowTag[menu->Count - 1] = p.internalName;
    }
}

void ThermalWin::popupdata_Action(const QString &picked)
{
    popmenu *menu = popupdata();
    QString queue;
    for (int i = 0; i < menu->items.size(); ++i)
        if (menu->items.at(i).compare(picked, Qt::CaseInsensitive) == 0) {
            queue = menu->RowTag.value(i);
            break;
        }
    const QString answer = getprinteroptions(queue);
    if (answer == QLatin1String("Not Correct")) {
        illegal = 1;
        ui::msgbox(QStringLiteral("You cannot print to this printer with this software"));
        return;
    }
    if (answer == QLatin1String("Korvane2") || answer.isEmpty()) {
        // The options could not be read: no make can be told, so nothing
        // changes.
        ui::msgbox(QStringLiteral("The printer's options could not be read: ") + m_optionsError);
        return;
    }
    illegal = 0;
    StaticText35()->setText(picked);
    ThermalPrinter::gport = queue;
    internalName = queue;
    combo(QStringLiteral("make"))->setEditText(answer);
}

QString ThermalWin::getprinteroptions(const QString &queue)
{
    m_optionsError.clear();
    const ThermalDriver::ToolRun r =
        ThermalDriver::runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue, QStringLiteral("-l")});
    if (!r.ok) {
        m_optionsError = r.error;
        return QStringLiteral("Korvane2");
    }
    if (r.out.contains(QLatin1String("Talk"), Qt::CaseInsensitive)) {
        QString talk;
        for (const QString &l : ThermalDriver::outputLines(r.out))
            if (l.contains(QLatin1String("Talk"), Qt::CaseInsensitive)) {
                talk = l;
                break;
            }
        // The text after the star up to a further star or the line's end:
        // "D *Z" is Z, while "*Z E" holds both choices and names no make.
        const qsizetype at = talk.indexOf(QLatin1String(" *"));
        QString value;
        if (at >= 0) {
            value = talk.mid(at + 2);
            const qsizetype next = value.indexOf(QLatin1String(" *"));
            if (next >= 0)
                value.truncate(next);
        }
        // "I" is what the printer installation writes for an Intermec
        // Direct Protocol model: the bitmap output drives it as the make
        // "Intermec DP", so a printer installed here is one it can print to.
        static const QList<QPair<QStringList, const char *>> table = {
            {{"D", "Datamax"}, "Datamax"},         {{"E", "EPL", "E1"}, "Zebra EPL"},
            {{"Z", "ZPL"}, "Zebra ZPL"},           {{"I"}, "Intermec DP"},
            {{"S"}, "Not Correct"},                {{"P", "Korvane"}, "Korvane"},
            {{"TPCL", "TEC"}, "TEC"},              {{"TSPL", "TSC"}, "TSC"},
            {{"EZ", "Godex"}, "GODEX EZ Series"},  {{"DY", "Dymo"}, "DYMO"},
            {{"BMP", "Brady"}, "Brady BMP"},
        };
        for (const auto &[codes, make] : table)
            for (const QString &c : codes)
                if (value.compare(c, Qt::CaseInsensitive) == 0)
                    return QString::fromLatin1(make);
        return QStringLiteral("Not Correct");
    }
    if (r.out.contains(QLatin1String("PTMarg"), Qt::CaseInsensitive))
        return QStringLiteral("Korvane");
    return QStringLiteral("Not Correct");
}

} // namespace thermalwin
