#pragma once
// The words the program uses for its three kinds of record, as the default
// personality names them.
#include "state/runstate.h"

namespace testutil {

inline void defaultDataTitles()
{
    init::data1title = QStringLiteral("item");
    init::data2title = QStringLiteral("user");
    init::data3title = QStringLiteral("location");
}

} // namespace testutil
