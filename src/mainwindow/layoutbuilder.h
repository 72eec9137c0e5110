#pragma once
// The main window is a table window: its control kinds and builder are the
// ones every window uses (uitable/).
#include "uitable/layoutbuilder.h"

namespace mainwin {
using namespace tablewin;
} // namespace mainwin
