#include "app/stockcommands.h"

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/stockcount.h"
#include "records/componentaudit.h"
#include "app/printcurrentlayout.h"
#include "state/runstate.h"

#include <QFileDialog>

namespace app {

namespace {

void showStartPage()
{
    if (!mainwin::exists())
        return;
    if (kinds::PagePanel *panel = mainwin::instance().TabPanel1())
        panel->setValue(init::mainscreen);
}

} // namespace

QString chooseScanFile()
{
    QFileDialog dialog(mainwin::exists() ? &mainwin::instance() : nullptr, QStringLiteral("Choose a file of scanned ids"));
    dialog.setObjectName(QStringLiteral("scanFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Text files (*.txt *.TXT *.csv *.CSV)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void stockCount(bool add)
{
    const QString file = chooseScanFile();
    const datastore::StockCountOutcome out = add ? datastore::updatecounts(file, 0) : datastore::removecounts(file, 0);
    if (!out.started)
        showStartPage();
}

void checkComponents()
{
    const QString file = chooseScanFile();
    const datastore::AuditOutcome out = datastore::checkcomponents(file, 0);
    if (!out.started)
        showStartPage();
    else if (!out.layout.isEmpty())
        listAudit(out);
}

void listAudit(const datastore::AuditOutcome &out)
{
    if (!out.layout.isEmpty())
        createreport(out.layout, 0, out.resultFile);
}

void syncroniseMobile(int mode) { (void)mode; }

} // namespace app
