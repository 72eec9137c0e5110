#include "label/clock.h"

namespace label {
namespace {
std::function<QDateTime()> &slot()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime now()
{
    const auto &clock = slot();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock) { slot() = std::move(clock); }

} // namespace label
