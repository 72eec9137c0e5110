#pragma once
// Shared precompiled header: the Qt and standard headers that most files of
// the program use. Kept to single-class headers: the module-wide headers
// (QtWidgets, QtGui…) make a header so large that loading it costs more than
// it saves.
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
#include <QApplication>
#include <QWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QAction>
#include <QMenu>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>
#endif
