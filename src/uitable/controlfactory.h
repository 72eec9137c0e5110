#pragma once
// Makes the main window's controls by kind name and applies their design
// properties by name.
//
// Every kind of the control catalogue is registered here: the program's own
// drawn controls (uicommon), the toolkit kinds (kinds.h) and the non-visual
// ones. The classes that other parts own and that do not exist yet
// (labelcanvas, LB_DataOnDemand, SidebarContainer) are made as their base
// kinds until those parts register their own class under the same kind name
// with registerKind(); the window then makes the real class.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QObject;
class QWidget;

namespace tablewin {

// Makes one control. A visual kind gets its container widget as parent; a
// non-visual kind gets the window (as a QObject).
using ControlMaker = std::function<QObject *(QWidget *container, QObject *window)>;

// qtClass: the Qt class its controls inherit (for a new kind; by default
// the kind it replaces keeps its class, a new kind is its own class).
void registerKind(const QString &kind, ControlMaker make, bool visual = true, const QString &qtClass = QString());
bool isKnownKind(const QString &kind);
bool isVisualKind(const QString &kind);
// Makes a control of a kind; nullptr for an unknown kind.
QObject *makeControl(const QString &kind, QWidget *container, QObject *window);
// The Qt class that a control of the kind inherits (its base kind's class
// for the placeholders): used to check a control is of its declared kind.
QString qtClassOfKind(const QString &kind);

// Applies one design property. Returns false when no applier knows the
// name for the control's class (the caller reports it).
//
// Order: the property appliers registered for a class the control inherits
// (uicommon's plain-field controls are served this way), then the common
// widget settings (HelpTag, AcceptFocus, TabIndex, ...), then the control's
// Qt properties by name (colours may be given as QColor or 0xRRGGBB).
using PropertyApplier = std::function<bool(QObject *, const QString &, const QVariant &)>;
void registerPropertyApplier(const char *qtClassName, PropertyApplier applier);
bool applyDesignProperty(QObject *control, const QString &name, const QVariant &value);

} // namespace tablewin
