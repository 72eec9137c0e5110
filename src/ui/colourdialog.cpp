/*
 * Asks for a colour through Qt's modal dialog, or replays queued answers in its place while
 * recording each prompt.
 */
#include "ui/colourdialog.h"

#include <QApplication>
#include <QColorDialog>

namespace ui {

namespace {
class QtColourDialog : public ColourDialogs {
public:
    bool selectColour(QColor &colour, const QString &prompt) override
    {
        const QColor chosen = QColorDialog::getColor(colour, QApplication::activeWindow(), prompt);
        // Cancelling the dialog yields an invalid colour; the caller's colour then stays as it
        // was.
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    }
};
} // namespace

wiring::Slot<ColourDialogs> &colourdialogs()
{
    return wiring::slotOf<ColourDialogs, QtColourDialog, "ui::ColourDialogs">();
}

bool RecordingColours::selectColour(QColor &colour, const QString &prompt)
{
    prompts << prompt;
    if (answers.empty())
        return false;
    const std::optional<QColor> a = answers.front();
    answers.pop_front();
    // An empty optional plays a cancel: the answer is used up, but colour stays untouched.
    if (!a)
        return false;
    colour = *a;
    return true;
}

} // namespace ui
