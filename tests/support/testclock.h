#pragma once
// The program's clock (label::clock()) answered by a test's function: a
// fixed moment, a moment that moves on, or one that fails.
#include "state/clock.h"

#include <functional>
#include <utility>

namespace testutil {

// Installs `now` as the program's clock; an empty function puts the system
// clock back.
inline void setClock(std::function<QDateTime()> now)
{
    struct FromFunction : label::Clock {
        std::function<QDateTime()> fn;
        QDateTime now() override { return fn(); }
    };
    static FromFunction clock;
    clock.fn = std::move(now);
    label::clock().install(clock.fn ? &clock : nullptr);
}

} // namespace testutil
