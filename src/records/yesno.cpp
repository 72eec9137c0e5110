// The Yes/No question and the status line of the progress window. Both go
// through the UI service, which shows the program's own question and
// progress windows (and records them in tests).
#include "records/datastore.h"
#include "state/yield.h"

#include "ui/uiservice.h"

#include <QCoreApplication>

namespace datastore {

bool yesnobox(const QString &question, const QString &title, QWidget *parent)
{
    // The service's question window is modal within the parent, or within
    // the main window when there is none.
    bool answer = false;
    try {
        answer = ui::askYesNo(question, title, parent);
    } catch (...) {
        // No answer was given: the question is not taken as answered No
        // without a word.
        ui::tellCaught("yesnobox");
        answer = false;
    }
    return answer;
}

void showmessage(const QString &message)
{
    ui::UiService &s = ui::service();
    // A second line replaces the first in the one progress window.
    if (s.progressVisible())
        s.progressSetCaption(message);
    else
        s.progressShow(message);
    // Let the line reach the screen before the caller's long work goes on.
    if (QCoreApplication::instance())
        yielding::pump(1);
}

} // namespace datastore
