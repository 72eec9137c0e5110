#pragma once
// Query codes: SQL text that a layout, a relationship, a count or a stored
// query holds with "%<name>" and "d%<name>" codes in it. One left-to-right
// pass turns it into statement text with "?" places and the values bound to
// them; a value never becomes SQL text and is never looked at again for
// codes, so nothing a user typed can end a literal or make the pass loop.
//
// - A quoted literal holding codes becomes one "?" bound to the literal's
//   text (doubled quotes undone) with each code replaced by its value.
// - A code outside quotes becomes "?" (bound as a number when it is one,
//   as NULL when its value is a null text: a date code with no day).
// - A code whose value comes in several parts (several values typed in one
//   entry, "A\,B") gives one "?" per part joined by " or itemfield0 = ",
//   the literal's text before the code going with the first part and the
//   text after it with the last.
// - A "%<" with no ">" after it stays as it is (the database reports it).
#include "state/functionref.h"
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace databaseutils {

struct CodeValue {
    QStringList parts; // one part for a plain value; none reads as one empty part
};

// The value of a code: its name without "%<" and ">"; a date code's name
// begins with "d" ("df2" for "d%<f2>").
using CodeValueFn = FunctionRef<CodeValue(const QString &code)>;

// Statement text with "?" places and the values bound to them, in order.
// A statement that is kept and run again (a search the record lists and the
// print run re-run, a list's row windows and counts) is kept in this form, so
// its values travel with it and never become SQL text.
struct BoundQuery {
    QString sql;
    QVariantList values;

    BoundQuery() = default;
    // A statement with no places to bind.
    BoundQuery(const QString &text) : sql(text) {}
    BoundQuery(const QString &text, const QVariantList &bound) : sql(text), values(bound) {}
    BoundQuery(const char *text) : sql(QString::fromUtf8(text)) {}

    bool isEmpty() const { return sql.isEmpty(); }
    void clear()
    {
        sql.clear();
        values.clear();
    }
    friend bool operator==(const BoundQuery &a, const BoundQuery &b) { return a.sql == b.sql && a.values == b.values; }
    friend bool operator!=(const BoundQuery &a, const BoundQuery &b) { return !(a == b); }
};

BoundQuery bindQueryCodes(const QString &sql, const CodeValueFn &valueOf);

// True when the text holds a query code.
bool hasQueryCodes(const QString &sql);

// Empty when the statement is one read-only SELECT; otherwise why not.
// Literals and quoted names are skipped; a second statement, a comment that
// a server may execute, SELECT ... INTO and locking reads are refused.
QString readOnlySelectProblem(const QString &sql);

} // namespace databaseutils
