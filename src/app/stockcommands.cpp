#include "app/stockcommands.h"

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/stockcount.h"
#include "records/commit.h"
#include "records/componentaudit.h"
#include "records/hotsync.h"
#include "uitable/kinds.h"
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

void countedItems(const datastore::StockCountOutcome &out)
{
    // The item page's position counts the items a count made, as it counts
    // the items an import makes.
    if (mainwin::exists())
        mainwin::instance().currentitem += out.created;
}

void stockCount(bool add)
{
    // Read only: refused before the file of scanned ids is asked for.
    if (datastore::refuseReadOnly())
        return;
    const QString file = chooseScanFile();
    const datastore::StockCountOutcome out = add ? datastore::updatecounts(file, 0) : datastore::removecounts(file, 0);
    countedItems(out);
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

void syncroniseMobile(int mode)
{
    // The form file's captions: the item page's labels of fields 0 to 6,
    // then those of 36 and 16.
    QStringList captions;
    if (mainwin::exists())
        for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 7}) {
            QWidget *label = mainwin::instance().Fieldlabel(i);
            captions << (label ? label->property("text").toString() : QString());
        }
    const datastore::SyncOutcome out = datastore::syncronisemobile(mode, captions);
    if (mode == 0 || !out.started)
        showStartPage();
}

} // namespace app
