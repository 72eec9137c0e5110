#pragma once
// The thermal printer settings as the output reads them: live, as the current
// text of a control of the thermal printer settings window, at the moment a
// command needs it, never copied. The output sees the window only through
// this interface, so tests set texts and the window plugs itself in.
#include <QHash>
#include <QString>
#include <functional>

namespace ThermalPrinter {

class LiveSettings {
public:
    virtual ~LiveSettings() = default;
    // The current text of the control with this name ("make", "resolution",
    // "logit" …); "" for a control the window does not have.
    virtual QString text(const QString &control) const = 0;
};

// Holds the texts the settings window shows when it opens without saved
// settings; stands in until the window itself is built. Texts can be set.
class StandInThermalWin : public LiveSettings {
public:
    StandInThermalWin();
    QString text(const QString &control) const override;
    void setText(const QString &control, const QString &value);
    // Back to the texts of a fresh window.
    void reset();

private:
    QHash<QString, QString> m_texts;
};

// ThermalWin's one accessor: the window's one instance, made on first use
// (which runs its open step, see opened()). Every setting is read through it.
LiveSettings &thermalWin();

// Points the accessor at the window (the window's own factory; it must call
// opened() when it makes its instance). An empty function restores the
// stand-in.
void setThermalWin(std::function<LiveSettings &()> accessor);

// The stand-in's one instance (for tests and until the window exists).
StandInThermalWin &standInThermalWin();

// What the window's opening does for the output: the control strings, the
// graphics mode, and the queue when none is chosen.
void opened();

// A setting's current text, read through thermalWin().
QString setting(const char *control);

} // namespace ThermalPrinter
