#pragma once
// The system's colour dialog, as the UI service's other modal questions: one
// door every colour choice goes through. The running program shows Qt's
// colour dialog; tests install a RecordingColours, which notes each prompt
// and answers from a script, so nothing blocks.
#include "state/wiring.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace ui {

class ColourDialogs {
public:
    virtual ~ColourDialogs() = default;
    // A modal colour dialog starting at colour with the prompt as its
    // title. True with colour set to the choice when confirmed; false, with
    // colour unchanged, when cancelled.
    virtual bool selectColour(QColor &colour, const QString &prompt) = 0;
};

// The installed dialogs; Qt's colour dialog until a test installs its own.
wiring::Slot<ColourDialogs> &colourdialogs();

inline bool selectColour(QColor &colour, const QString &prompt)
{
    return colourdialogs()->selectColour(colour, prompt);
}

// The test dialogs: records each prompt and answers from the queue (a
// colour confirms it, nullopt cancels; an empty queue cancels).
class RecordingColours : public ColourDialogs {
public:
    QStringList prompts;
    std::deque<std::optional<QColor>> answers;
    bool selectColour(QColor &colour, const QString &prompt) override;
};

// Installs a RecordingColours for the lifetime of the object (tests).
class ScopedRecordingColours {
public:
    ScopedRecordingColours() : m_installing(colourdialogs(), &colours) {}
    RecordingColours colours;

private:
    wiring::Installing<ColourDialogs> m_installing;
};

} // namespace ui
