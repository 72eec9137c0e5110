#pragma once
// Precompiled header of the libraries that draw no widget: the Qt Core and
// Gui headers and standard headers that most of their files use. Kept to
// single-class headers: the module-wide headers (QtCore, QtGui…) make a
// header so large that loading it costs more than it saves.
#ifdef __cplusplus
#include <QString>
#include <QStringList>
#include <QList>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariant>
#include <QObject>
#include <QPointer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QTimer>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QPainter>
#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>
#endif
