#include "print/transactiondocs.h"

#include "layout/loader.h"
#include "layout/recordsource.h"
#include "print/printrun.h"
#include "records/datastore.h"
#include "records/openlayout.h"
#include "state/enginestate.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>

#include <exception>

namespace printrun {

namespace pl = parselabels;

parselabels::OpenLayout &transactionDocument()
{
    static pl::OpenLayout &open = *new pl::OpenLayout;
    return open;
}

// Layout files are text: a NUL byte means it is something else.
QString unreadableLayout(const QString &path)
{
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    if (!f.exists())
        return QStringLiteral("The layout \"") + name + QStringLiteral("\" cannot be found: the document was not printed");
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("The layout \"") + name + QStringLiteral("\" cannot be read: the document was not printed");
    const QByteArray head = f.read(64 * 1024);
    if (head.isEmpty())
        return QStringLiteral("The layout \"") + name + QStringLiteral("\" is empty: the document was not printed");
    if (head.contains('\0'))
        return QStringLiteral("The layout \"") + name + QStringLiteral("\" is not a layout: the document was not printed");
    return {};
}

void printTransactionDocument(int kind, const QString &customer, const QString &transaction, Dialogs &dialogs)
{
    pl::OpenLayout &own = transactionDocument();
    // Each print reads its document afresh.
    own.doc.clear();
    own.doc.model.reset();
    own.records = {};
    const pl::LayoutScope printing(own);
    try {
        pl::labelfolder().clear();
        const QString folder = datastore::GetLabelTemplatesFolder();
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            pl::lpath2() = QDir(folder).absolutePath();
            if (!pl::lpath2().endsWith(QLatin1Char('/')))
                pl::lpath2() += QLatin1Char('/');
        }
        static const char *const names[] = {"Shipping Receipt", "Invoice", "Address Label", "Quotation"};
        if (kind >= 0 && kind <= 3)
            pl::SetLabelLayoutName(own.doc, nullptr, pl::lpath2() + QString::fromLatin1(names[kind]));
        const QString layout = own.doc.file.labellayoutname;
        // A document that cannot be printed is said once, and the next one
        // goes on.
        const QString problem = unreadableLayout(layout);
        if (!problem.isEmpty()) {
            ui::msgbox(problem);
            return;
        }
        // The record the page shows, with the transaction's own values in
        // the custom entries whoever prints it: the layout's query reads
        // them as it loads, and the job reads the page again once the
        // layout has set it up.
        const auto shown = [&] {
            pl::RecordSource r = pl::recordpage()->shownRecord();
            r.set(QStringLiteral("entry2"), transaction);
            r.set(QStringLiteral("entry3"), customer);
            // A document is printed once, for its transaction: records
            // picked in the record picker for the booking wait as the
            // layout page's batch and are not this document's.
            r.set(QStringLiteral("batch"), QString());
            return r;
        };
        {
            const pl::RecordSource loading = shown();
            const QScopedValueRollback<const pl::RecordSource *> handed(own.run.record, &loading);
            // A file the load refused (it said why) is not printed.
            if (pl::loadtemplate(own, own.run, layout, false) == pl::LoadOutcome::Refused)
                return;
        }
        const pl::RecordSource record = shown();
        label::PrintJob job = jobFromEntries(own.doc, record);
        job.transaction = transaction;
        printerprintlabel(own, own.run, job, record, dialogs);
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("The document \"") + QFileInfo(own.doc.file.labellayoutname).fileName() +
                   QStringLiteral("\" was not printed: ") + QString::fromLocal8Bit(e.what()));
    }
}

} // namespace printrun
