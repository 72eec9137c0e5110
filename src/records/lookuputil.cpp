#include "records/lookuputil.h"
#include "state/yield.h"

#include "state/dictionary.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/recordscreen.h"
#include "ui/uiservice.h"
#include "state/clock.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QLocale>
#include <cmath>

namespace lookuputil {

QString text(const databaseutils::RecordSetPtr &rs, const QString &column)
{
    if (!rs)
        throw MissingColumn(column);
    // Read in place where the result can find the column by its place: a
    // look-up reads some thirty columns of its record this way, and a field
    // made for each (its name and value copied, then dropped) was most of
    // the cost of each.
    QString value;
    if (const int at = rs->ColumnOf(column); at > 0 && rs->TextAt(at, value))
        return value;
    const databaseutils::FieldPtr f = rs->Field(column);
    if (!f)
        throw MissingColumn(column);
    return f->StringValue();
}

void close(databaseutils::RecordSetPtr &rs)
{
    if (rs)
        rs->Close();
    rs.reset();
}

QString lookupFailure(const databaseutils::DbHandle &db, const QString &noun, const QString &id)
{
    if (!db)
        return {};
    const QString why = db->ErrorMessage();
    return QStringLiteral("The %1 \"%2\" could not be looked up: %3")
        .arg(noun, id, why.isEmpty() ? QStringLiteral("the database refused the look-up.") : why);
}

void close(databaseutils::DbHandle &db)
{
    if (db)
        databaseutils::dbclose(db);
    db.reset();
}

// One text form with the booking transaction, whose history lists compare
// these texts.
QString sqlDate(const QDate &date) { return datastore::bookingforms::sqldate(date); }
QString shortTime(const QTime &time) { return datastore::bookingforms::timeofday(time); }
qint64 totalSeconds(const QDateTime &moment) { return datastore::bookingforms::totalsecondsof(moment); }
QString secondsText(const QDateTime &moment) { return datastore::bookingforms::secondstext(moment); }
QDateTime now() { return label::now(); }

double leadingNumber(const QString &text) { return Dictionary::leadingNumber(text); }

QString money(double amount)
{
    // Round half away from zero at the cent, and never show "-0.00".
    double cents = std::round(amount * 100.0);
    if (cents == 0)
        cents = 0;
    return QString::number(cents / 100.0, 'f', 2);
}

QString plainNumber(double value)
{
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString title(const QString &word) { return wordforms::titleCase(word); }

QString pref(const QString &key) { return init::prefsdictionary.Text(key); }
bool prefBool(const QString &key) { return init::prefsdictionary.Bool(key); }
int prefInt(const QString &key) { return init::prefsdictionary.Int(key); }

namespace {
// The list's own headings, kept the first time a list of other rows
// replaces them (the reservations on the user page's list).
const char *const kOwnHeadings = "hxOwnHeadings";
}

void setHeadings(kinds::Listbox *list, const QStringList &headings)
{
    if (!list)
        return;
    if (!list->property(kOwnHeadings).isValid()) {
        QStringList own;
        for (int c = 0; c < list->columnCount(); ++c) {
            const QTableWidgetItem *h = list->horizontalHeaderItem(c);
            own << (h ? h->text() : QString());
        }
        list->setProperty(kOwnHeadings, own);
    }
    if (list->columnCount() < headings.size())
        list->setColumnCount(int(headings.size()));
    list->setHorizontalHeaderLabels(headings);
}

void restoreHeadings(kinds::Listbox *list)
{
    if (!list)
        return;
    const QVariant own = list->property(kOwnHeadings);
    if (own.isValid())
        list->setHorizontalHeaderLabels(own.toStringList());
}

void addBlankRow(kinds::Listbox *list, int cells)
{
    if (list)
        list->AddRow(QStringList(cells, QStringLiteral(" ")));
}

void yield()
{
    if (QCoreApplication::instance())
        yielding::yield();
}


} // namespace lookuputil
