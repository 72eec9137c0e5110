#pragma once
// The thermal printer settings as the output reads them: live, as the current
// text of a control of the thermal printer settings window, at the moment a
// command needs it, never copied. The output sees the window only through
// this interface, so tests set texts and the window plugs itself in.
#include "state/wiring.h"

#include <QHash>
#include <QString>

namespace ThermalPrinter {

class LiveSettings {
public:
    virtual ~LiveSettings() = default;
    // The current text of the control with this name ("make", "resolution",
    // "logit" …); "" for a control the window does not have.
    virtual QString text(const QString &control) const = 0;
    // The same for a name written in the code (the output's own reads); a
    // settings store may look these up faster.
    virtual QString text(const char *control) const { return text(QString::fromLatin1(control)); }
    // Writers outside the window (the print run's copies, the layout
    // commands' label size) set a control's text.
    virtual void setText(const QString &control, const QString &value) = 0;
};

// The texts of a fresh window without saved settings, for the output's own
// tests (and read while no window is installed). Texts can be set.
class StandInThermalWin : public LiveSettings {
public:
    StandInThermalWin();
    QString text(const QString &control) const override;
    // The output's reads, as the window answers them: each name written in
    // the code is found once and kept by its address, so that a label's
    // twenty reads are not twenty string lookups.
    QString text(const char *control) const override;
    void setText(const QString &control, const QString &value) override;
    // Back to the texts of a fresh window.
    void reset();

private:
    QHash<QString, QString> m_texts;
    // A read kept: the name's address and text, and its value as of the
    // texts' version (any change of a text makes every kept read old).
    struct Kept {
        const char *key = nullptr;
        QByteArray name;
        QString value;
        quint64 version = 0;
    };
    mutable Kept m_kept[128];
    quint64 m_version = 1;
};

// ThermalWin's one accessor: the window's one instance, made on first use
// (which runs its open step, see opened()). Every setting is read through it.
LiveSettings &thermalWin();

// The window's side: hands out its one instance, making (and opening) it
// when there is none.
class ThermalWinProvider {
public:
    virtual ~ThermalWinProvider() = default;
    virtual LiveSettings &thermalWin() = 0;
};

// The window's slot: until the window installs itself, the fresh texts of
// the stand-in (opened on first use).
wiring::Slot<ThermalWinProvider> &thermalwinprovider();
// Points the accessor at the window (installed at start-up; the window's
// opening must call opened()). nullptr goes back to the fresh texts.
void setThermalWin(ThermalWinProvider *provider);

// The stand-in's one instance (for tests and until the window exists).
StandInThermalWin &standInThermalWin();

// What the window's opening does for the output: the control strings, the
// graphics mode, and the queue when none is chosen.
void opened();

// A setting's current text, read through thermalWin().
QString setting(const char *control);

// The window's "Number Of Duplicates To Print" as the count a label job
// carries: the whole number the box starts with, 1 to 9999, 0 when it holds
// no number. The typed text itself never reaches a job, where a character
// of the printer's language would be a command.
int duplicates();
QString duplicatesText();

} // namespace ThermalPrinter
