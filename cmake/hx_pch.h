#pragma once
// Shared precompiled header: the Qt and standard headers nearly every file uses.
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <QtSql>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>
#endif
