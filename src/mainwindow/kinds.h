#pragma once
// The main window's control kinds are the ones every table window uses.
#include "uitable/kinds.h"
