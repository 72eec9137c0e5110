#pragma once
// Precompiled header of the test programs: the widget set of the libraries
// plus the test frameworks and the Qt classes most test files use.
#ifdef __cplusplus
#include "hx_pch.h"
#include <gtest/gtest.h>
#include <QTest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#endif
