// The print run's dialogs (see printdialogs.h).
#include "app/printdialogs.h"

#include "mainwindow/mainwindow.h"
#include "print/printrun.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace app {

namespace {

// Supplies the print run's modal dialogs, each parented to the main window, or to nothing while
// none exists. installPrinting registers one shared object, which is then reached through the
// printrun::Dialogs interface.
QWidget *parentWindow() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

class ProgramDialogs final : public printrun::Dialogs {
public:
    QString exportFile(int mode) override
    {
        // Only -4 selects tab; any other mode falls to CSV, for both filter and suffix.
        const bool tab = mode == -4;
        QFileDialog dialog(parentWindow());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(tab ? QStringLiteral("TAB File (*.tab)") : QStringLiteral("CSV File (*.csv)"));
        dialog.setDefaultSuffix(tab ? QStringLiteral("tab") : QStringLiteral("csv"));
        dialog.selectFile(QStringLiteral("Untitled"));
        // Cancelling returns an empty path.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }
    bool printDialog(QPrinter &printer) override
    {
        // Accepted settings are written into the caller's printer itself.
        QPrintDialog dialog(&printer, parentWindow());
        return dialog.exec() == QDialog::Accepted;
    }
    bool pageSetup(QPrinter &printer) override
    {
        QPageSetupDialog dialog(&printer, parentWindow());
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

void installPrinting()
{
    // Static because setDialogs receives a bare pointer, so the object must outlive this call.
    static ProgramDialogs dialogs;
    printrun::setDialogs(&dialogs);
}

} // namespace app
