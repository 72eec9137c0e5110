// The print run's dialogs (see printdialogs.h).
#include "mainwindow/printdialogs.h"

#include "mainwindow/mainwindow.h"
#include "print/printrun.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QRadioButton>
#include <QPointer>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace mainwin {

namespace {

QWidget *parentWindow() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

// Keeps the job's paper in the print dialog. The dialog's Properties window
// starts on the queue's own default paper, whatever paper the printer has,
// and puts the paper it shows on the printer when the dialog is accepted
// (made then if it was never opened): a sheet measured for A4 would print
// on a Letter queue's Letter. So a Properties window opens on the job's
// paper, and what the user chooses there prints; when none was opened, the
// job keeps its paper on whichever queue or file was chosen.
class PaperKeeper final : public QObject {
public:
    explicit PaperKeeper(const QPageLayout &page) : m_page(page) { qApp->installEventFilter(this); }
    ~PaperKeeper() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *properties = qobject_cast<QDialog *>(watched))
                selectPaper(*properties);
        return false;
    }
    // The paper the job prints on once the dialog is accepted: the job's
    // own unless the user took a Properties window's paper with its OK.
    void keepPaper(QPrinter &printer) const
    {
        for (const QPointer<QDialog> &properties : m_set)
            if (properties && properties->result() == QDialog::Accepted)
                return;
        printer.setPageLayout(m_page);
    }

private:
    void selectPaper(QDialog &properties)
    {
        auto *sizes = properties.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
        if (!sizes || m_set.contains(&properties))
            return;
        m_set.append(&properties);
        const QPageSize paper = m_page.pageSize();
        int index = -1;
        for (int i = 0; i < sizes->count() && index < 0; ++i) {
            const QVariant data = sizes->itemData(i);
            if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(paper))
                index = i;
        }
        if (index >= 0) {
            sizes->setCurrentIndex(index);
        } else if (const int custom = sizes->findText(QPrintDialog::tr("Custom")); custom >= 0) {
            // A page no standard paper matches: its own width and height.
            sizes->setCurrentIndex(custom);
            auto *units = properties.findChild<QComboBox *>(QStringLiteral("unitCombo"));
            auto *width = properties.findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"));
            auto *height = properties.findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"));
            if (units && width && height) {
                const auto unit = units->currentData().value<QPageLayout::Unit>();
                const QSizeF size = m_page.fullRect(unit).size();
                width->setValue(size.width());
                height->setValue(size.height());
            }
        }
        for (const char *name : {"portrait", "landscape"})
            if (auto *turn = properties.findChild<QRadioButton *>(QLatin1String(name));
                turn && (m_page.orientation() == QPageLayout::Landscape) == (QLatin1String(name) == "landscape"))
                turn->click();
    }
    QPageLayout m_page;
    QList<QPointer<QDialog>> m_set;
};

class ProgramDialogs final : public printrun::Dialogs {
public:
    QString exportFile(int mode) override
    {
        const bool tab = mode == -4;
        QFileDialog dialog(parentWindow());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(tab ? QStringLiteral("TAB File (*.tab)") : QStringLiteral("CSV File (*.csv)"));
        dialog.setDefaultSuffix(tab ? QStringLiteral("tab") : QStringLiteral("csv"));
        dialog.selectFile(QStringLiteral("Untitled"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().first();
    }
    bool printDialog(QPrinter &printer) override
    {
        PaperKeeper keeper(printer.pageLayout());
        QPrintDialog dialog(&printer, parentWindow());
        // The pages are chosen with "Pages from ... to", which the print run
        // reads for itself. The dialog's list of pages ("Pages", ranges by
        // commas) is not offered: Qt 6.4 refuses every entry typed there as
        // wrong syntax, and even when taken the list is left to the print
        // system to pick from, which a raw label queue does not do.
        for (const char *name : {"pagesRadioButton", "pagesLineEdit"})
            if (QWidget *pages = dialog.findChild<QWidget *>(QLatin1String(name)))
                pages->hide();
        if (dialog.exec() != QDialog::Accepted)
            return false;
        keeper.keepPaper(printer);
        return true;
    }
    bool pageSetup(QPrinter &printer) override
    {
        // The page set-up's paper widgets, like the Properties window's,
        // start on the queue's own default paper: they are set to the paper
        // the set-up was opened with (a custom one included), which the
        // user's OK then takes or changes.
        PaperKeeper keeper(printer.pageLayout());
        QPageSetupDialog dialog(&printer, parentWindow());
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

printrun::Dialogs &printDialogs()
{
    static ProgramDialogs dialogs;
    return dialogs;
}

} // namespace mainwin
