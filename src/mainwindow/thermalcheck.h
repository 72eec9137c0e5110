#pragma once
// The thermal-printer checks of the main window's opening: whether the USB
// backend of the maker's thermal printers is installed in the print system,
// and which print queues use the maker's thermal driver.
//
// The check never installs anything: installing the backend needs
// administrator rights and belongs to the printer set-up, which the user
// starts. Print queue names come from the print system and only ever travel
// in argument vectors (QProcess with a list), never through a shell.
#include <QList>
#include <QString>
#include <QStringList>

namespace ThermalDriver {

struct KorvanePrinter {
    QString name;     // the print queue
    QString device;   // its device URI as lpstat lists it
    QString options;  // lpoptions -p <queue> -l
};

// The installed queues of the maker's thermal driver (last GetInstalledPrinters).
extern QList<KorvanePrinter> korvanePrinters;

// The folders the print system looks for backends in.
QStringList backendFolders();
// True when the backend "pusb" is in one of the folders. When it is missing
// it says so (a warning in the log) and returns false; nothing is copied.
bool checkpusb();
bool checkpusbIn(const QStringList &folders);
// The text of that warning, for the given folders.
QString missingBackendNote(const QStringList &folders);

// Lists the print queues (lpstat -v) and keeps those whose options
// (lpoptions -p <queue>, and with -l) mention "Talk/Talk". Programs that
// cannot run or fail leave the list empty and are noted in the log.
void GetInstalledPrinters();

// Parses "lpstat -v" output into (queue, device) pairs.
QList<QPair<QString, QString>> parseLpstatDevices(const QString &output);

} // namespace ThermalDriver
