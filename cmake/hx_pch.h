#pragma once
// Shared precompiled header of the libraries with widgets and of the tests:
// the widget-free set plus the widget classes most files use.
#ifdef __cplusplus
#include "hx_pch_core.h"
#include <QApplication>
#include <QWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDialog>
#endif
