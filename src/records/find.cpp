// The quick find: the statement built from the find field's text and the
// find mode, the find run and its hit list on the record list page.
//
// The find statement is kept (datastore::searchquery, gsearch) and run again
// later by the record list, the list print, the print run and the display by
// position, each with its bound values. The typed text is only ever a bound
// value, in the stored text form (double quotes doubled, single quotes as
// typed, so a value typed with quotes matches the field stored from the same
// text); the statement text holds "?" places and nothing typed.
#include "records/datastore.h"
#include "state/wordforms.h"

#include "uitable/kinds.h"
#include "records/recordscreen.h"
#include "records/displaykinds.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "db/myrecordset.h"
#include "db/printrunstate.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QDir>
#include <QtDebug>
#include <QFileInfo>

namespace datastore {

namespace du = databaseutils;

namespace {

struct FindTable {
    const char *table;
    const char *prefix;
    QList<int> columns;  // searched, in order
};

const FindTable &findTable(int kind)
{
    static const FindTable items{"items", "itemfield", {0, 1, 2, 3, 4, 5, 6, 16, 19, 20, 21, 22, 23, 24, 25, 36}};
    static const FindTable users{"users", "userfield", {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
    static const FindTable locations{
        "locations", "locfield", {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}};
    return kind == 0 ? items : kind == 1 ? users : locations;
}

const char *const kListLayouts[] = {"Item List", "User List", "Location List"};

} // namespace

du::BoundQuery buildquery(int kind)
{
    if (kind < 0 || kind > 2)
        return {};
    const FindTable &t = findTable(kind);
    const QString head = QStringLiteral("SELECT * FROM ") + QLatin1String(t.table);
    const QString text = recordscreen()->findText();
    if (text == QLatin1String("*"))
        return head;
    const int form = screenState().findctrl - (kind + 1) * 10;
    if (form < 0 || form > 2)
        return head;

    const QString stored = storedform(text);
    // Inside LIKE, "%" and "_" are wildcards and the backslash is MySQL's
    // LIKE escape: each one typed is escaped with a backslash, so a typed
    // backslash is doubled. MySQL reads the backslash as LIKE's escape by
    // itself; SQLite has no LIKE escape unless the statement names one. A
    // source reached through ODBC may be any server, MariaDB among them,
    // which reads the backslash of '\' as escaping the closing quote and
    // refuses the statement: there the escape named is "!", which every
    // server reads alike inside a literal, and it is named in every LIKE,
    // so that a server whose LIKE has the backslash as its escape by
    // default reads a typed backslash as itself.
    const int server = datastore::dbconn.server;
    const QChar esc = server == 0 || server == 1 ? QLatin1Char('\\') : QLatin1Char('!');
    bool escaped = false;
    const auto likePattern = [&](const QString &text) {
        QString pattern;
        for (const QChar c : text) {
            if (c == esc || c == QLatin1Char('%') || c == QLatin1Char('_')) {
                pattern += esc;
                escaped = true;
            }
            pattern += c;
        }
        return pattern;
    };
    // An accented letter may come composed or as a letter and its combining
    // marks (a name pasted from another system's file names), in the text
    // typed and in the record alike, and a server compares the two forms as
    // different texts: the find looks for each form of the text.
    // A server compares "=" in its collation, which ignores letter case:
    // "drill" equals the "Drill" the details page stored. SQLite's "="
    // compares the bytes, so the same find on a local file found nothing;
    // there the whole text is matched with LIKE, which the connection folds
    // in every script, its wildcards escaped so the text is still matched
    // whole.
    const bool foldsWithLike = form == 1 && server == 0;
    QStringList forms{stored.normalized(QString::NormalizationForm_C)};
    if (const QString decomposed = stored.normalized(QString::NormalizationForm_D); decomposed != forms.first())
        forms << decomposed;
    QVariantList formValues;
    for (const QString &text : forms) {
        switch (form) {
        case 0: // containing
            formValues << QLatin1Char('%') + likePattern(text) + QLatin1Char('%');
            break;
        case 1: // equal to
            formValues << (foldsWithLike ? likePattern(text) : text);
            break;
        default: // starting with
            formValues << likePattern(text) + QLatin1Char('%');
            break;
        }
    }
    const bool named = server == 0 ? escaped : server != 1;
    const QString escape = named ? QStringLiteral(" escape '") + esc + QLatin1Char('\'') : QString();
    const QString comparison =
        form == 1 && !foldsWithLike ? QStringLiteral(" = ?") : QStringLiteral(" like ?") + escape;
    QString sql = head + QStringLiteral(" WHERE (");
    QVariantList values;
    for (int i = 0; i < t.columns.size(); ++i) {
        for (const QVariant &value : formValues) {
            if (!values.isEmpty())
                sql += QStringLiteral(" or ");
            sql += QLatin1String(t.prefix) + QString::number(t.columns.at(i)) + comparison;
            values << value;
        }
    }
    sql += QStringLiteral(") and ") + QLatin1String(t.prefix) + QStringLiteral("0<>'*****'");
    return {sql, values};
}

void dbsearch(const QString &kind)
{
    using recordkinds::RecordKind;
    const RecordKind *k = recordkinds::byTable(kind);
    RecordScreen &w = recordscreen().get();
    du::DbHandle db;
    du::RecordSetPtr rs;
    QString layout;
    // The kind's list layout is the record list's own: the layout the label
    // editor has open, and its selection, stay as they were. It is opened
    // afresh only for a find with hits: a find without hits leaves the list
    // showing what it showed, and so leaves the layout, the statement and
    // the sort those rows were listed with, which its export, paging, sort,
    // criteria and prints read again.
    parselabels::OpenLayout *listing = nullptr;
    try {
        if (k) {
            db = du::dbopen(k->base());
            // The kind's list layout, by full path when the label templates
            // folder is there, else by its bare name.
            const QString name = QLatin1String(kListLayouts[k->number]);
            const QString folder = GetLabelTemplatesFolder();
            layout = (!folder.isEmpty() && QFileInfo(folder).isDir()) ? QDir(folder).filePath(name) : name;
            // Without its list layout a find has no columns to show its hits
            // in: the user is told which layout, and the list is emptied.
            if (listrun::missingListLayout(layout)) {
                listrun::freshRecordListLayout();
                listrun::emptyRecordList();
                du::dbclose(db);
                return;
            }

            const du::BoundQuery before = searchquery;
            searchquery = buildquery(k->number);
            rs = du::datasqlselect(db, searchquery.sql, searchquery.values);
            if (!rs) {
                // A search the database could not run is no search without
                // hits: the find's text stays to be run again, and the list
                // keeps the rows and the statement it shows. An open that
                // failed has said why.
                searchquery = before;
                if (db) {
                    const QString why = db->ErrorMessage().isEmpty()
                                            ? QStringLiteral("the database refused the search.")
                                            : db->ErrorMessage();
                    qWarning().noquote() << "Find in" << k->tableName() << "could not be run:" << why;
                    ui::msgbox(QStringLiteral("The %1s could not be searched: %2").arg(k->word(), why));
                }
                du::dbclose(db);
                return;
            }
            const bool hits = !rs->atEOF();
            if (rs) {
                rs->Close();
                rs.reset();
            }
            if (hits) {
                gsearch = searchquery;
                listing = &listrun::freshRecordListLayout();
                listing->doc.file.labellayoutname = layout;
                parselabels::templist() = w.recordList();
                listrun::openLayout(*listing, listing->doc.file.labellayoutname);
                QString ran = listing->doc.file.labellayoutname;
                parselabels::printlabel(*listing, nullptr, ran, -3, 0, 0);
                // The kind's word with its own plural ending ("Boxes", not
                // "Boxs"), and alone when there is one hit.
                const std::shared_ptr<listrun::RecordRows> found = listrun::currentRows();
                w.showFound((found && found->rowsKnown() == 1 ? k->word() : wordforms::plural(k->word())) +
                            QStringLiteral(" Found"));
            } else {
                // The list's statement (gsearch) stays the one its rows were
                // listed with: a statement built from the emptied field would
                // match every record, and the list's later commands would
                // cover records it does not show.
                w.clearFindText();
                searchquery.clear();
                ui::msgbox(QStringLiteral("Unable to find ") + k->word());
            }
        }

        if (listing) {
            // Whether the list's statement has field conditions: a
            // whole-table list also holds the hidden numbering row.
            listing->doc.source.isWhere = true;
            const QString q = searchquery.sql;
            if (q.contains(QLatin1Char('*')) && !q.contains(QLatin1String("where"), Qt::CaseInsensitive) &&
                (q.contains(QLatin1String("items"), Qt::CaseInsensitive) ||
                 q.contains(QLatin1String("users"), Qt::CaseInsensitive) ||
                 q.contains(QLatin1String("locations"), Qt::CaseInsensitive)))
                listing->doc.source.isWhere = false;

            // The rows known so far: a long list is counted after its first
            // screen is painted.
            if (const auto rows = listrun::currentRows(); rows && rows->rowsKnown() > 0) {
                listrun::pResetListBox(listing->doc, rows->rowsKnown(), 0);
                w.recordList()->viewport()->update();
            }
            listing->doc.file.labellayoutname = layout;
        }
        w.repaint();
        du::dbclose(db);
    } catch (...) {
        if (rs)
            rs->Close();
        du::dbclose(db);
        ui::tellCaught("find");
    }
}

} // namespace datastore
