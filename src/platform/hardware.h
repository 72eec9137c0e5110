#pragma once
// The hardware summary written into the crash log: the processor as lscpu
// describes it, the installed memory (/proc/meminfo) and the machine's maker,
// model, board and firmware (/sys/class/dmi/id, where the machine has them).
// No serial numbers or other identifying values are read.
#include <QString>

namespace platform {

struct HardwareSources {
    QString lscpu = QStringLiteral("lscpu");  // the program that describes the processor
    QString root = QStringLiteral("/");       // the folder that holds proc/ and sys/
};

// The summary, several lines; the single word "Error" when lscpu cannot be
// run or ends with a non-zero exit code.
QString hardwareSummary(const HardwareSources &sources = {});

} // namespace platform
