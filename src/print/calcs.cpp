// The report's count, totals and line calculations (see printrun.h).
#include "print/printrun.h"

#include "state/enginestate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/loader.h"
#include "layout/reportcalc.h"
#include "ui/uiservice.h"

#include <QLocale>

#include <cmath>

namespace printrun {

namespace pl = parselabels;
namespace du = databaseutils;

namespace {

// Working values of the line expressions, by slot.
double g_dd[101] = {};

// The first column of the first row of a count or total line's query
// (fields: tag, query, database); its "%<…>" codes are bound as values.
bool firstValue(pl::OpenLayout &layout, pl::RunState &run, const QString &line, QString *text)
{
    const QStringList f = line.split(QLatin1Char('|'));
    const QString name = f.value(2);
    const QString builtIn = pl::builtInDatabase(name);
    const QString query = f.value(1);
    if (query.trimmed().isEmpty())
        return false;
    const du::BoundQuery bound =
        du::bindQueryCodes(query, [&](const QString &code) { return pl::currentfieldformat(layout, run, code); });
    if (!du::readOnlySelectProblem(bound.sql).isEmpty())
        return false;
    const du::DbHandle db = du::dbopen(builtIn.isNull() ? name : builtIn);
    if (!db)
        return false;
    bool found = false;
    if (const du::RecordSetPtr rs = du::layoutselect(db, bound.sql, bound.values)) {
        if (!rs->atEOF() && rs->IdxField(1)) {
            *text = rs->IdxField(1)->StringValue();
            found = true;
        }
        rs->Close();
    }
    du::dbclose(db);
    return found;
}

double numberOf(const QString &text) { return pl::cdblg(text.trimmed()); }

// A record's value in a calculation: a price typed "12,50" on its page is
// twelve fifty, as the till and a sum read it.
double recordNumber(const QString &text) { return pl::userFormNumber(text).value_or(numberOf(text)); }

void storeSlot(pl::RunState &run, int slot, double value)
{
    if (slot < 0 || slot > 100)
        return;
    if (run.globtotal.size() < 101)
        run.globtotal.resize(101);
    run.globtotal[slot] = formatTwoDecimals(value);
}

} // namespace

QString formatTwoDecimals(double value)
{
    QString t = pl::twoDecimals(value);
    if (t == QLatin1String("-.00"))
        t = QStringLiteral(".00");
    return t;
}

void readCountLine(pl::OpenLayout &layout, pl::RunState &run, const QString &line)
{
    QString text;
    if (firstValue(layout, run, line, &text))
        run.globcount = text;
}

void readTotalLine(pl::OpenLayout &layout, pl::RunState &run, const QString &line, int slot)
{
    QString text;
    if (!firstValue(layout, run, line, &text))
        return;
    storeSlot(run, slot, numberOf(text));
    // The first total also stands in slots 10 to 15.
    if (slot == 0)
        for (int s = 10; s <= 15; ++s)
            storeSlot(run, s, numberOf(text));
}

void lineCalculations(pl::OpenLayout &layout, pl::RunState &run, const QString &line, My_RecordSet *rs, bool firstCopy)
{
    if (!rs || rs->atEOF())
        return;
    run.gcalc = 1;
    const QStringList fields = line.split(QLatin1Char('|'));
    double operand = 0;
    QChar pending;
    for (int i = 3; i < fields.size() && run.gcalc <= 100; ++i) {
        const int slot = run.gcalc;
        g_dd[slot] = 0;
        // Field codes hold the values of the record on display and the
        // answers typed at print time, put in as numbers (never as text
        // that could change the expression), read in the user's own form
        // as the record's fields are: a factor typed "1,5" under German is
        // one and a half, not the 1 before the comma.
        QString expression = fields[i];
        while (true) {
            const qsizetype at = expression.indexOf(QLatin1String("%<"));
            const qsizetype end = at < 0 ? -1 : expression.indexOf(QLatin1Char('>'), at);
            if (end < 0)
                break;
            const QString code = expression.mid(at + 2, end - at - 2).remove(QChar(0x00C2));
            const QString value = pl::currentfieldformat(layout, run, code).parts.value(0);
            // Written out in full for the reading below, which takes digits
            // and a point: "1e-05" or "1.5e+16" read as 1, then as a field
            // "e" and a subtraction.
            const double number = recordNumber(value);
            expression.replace(at, end - at + 1,
                               QLocale::c().toString(std::isfinite(number) ? number : 0.0, 'f',
                                                     QLocale::FloatingPointShortest));
        }
        // A "-" straight after an operator is the sign of what follows
        // ("3*-2", as a negative answer or field value puts it in), not an
        // operator that takes the place of the one before.
        bool negative = false;
        for (qsizetype p = 0; p < expression.size();) {
            const QChar c = expression[p];
            if (expression.mid(p, 4).compare(QLatin1String("sum("), Qt::CaseInsensitive) == 0) {
                const qsizetype close = expression.indexOf(QLatin1Char(')'), p + 4);
                const QString inner = expression.mid(p + 4, close < 0 ? -1 : close - p - 4);
                // A record adds its value once, whatever its copies.
                if (firstCopy)
                    storeSlot(run, slot, numberOf(run.globtotal.value(slot)) + pl::subcalc(inner, rs));
                p = close < 0 ? expression.size() : close + 1;
                continue;
            }
            if (c == QLatin1Char('-') && !pending.isNull()) {
                negative = !negative;
                ++p;
                continue;
            }
            if (c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('/')) {
                pending = c;
                negative = false;
                ++p;
                continue;
            }
            bool have = false;
            if (c.isDigit()) {
                qsizetype j = p;
                while (j < expression.size() && (expression[j].isDigit() || expression[j] == QLatin1Char('.')))
                    ++j;
                operand = expression.mid(p, j - p).toDouble();
                p = j;
                have = true;
            } else if (c.isLetter() && c.unicode() < 128) {
                qsizetype j = p;
                while (j < expression.size() && expression[j].unicode() < 128 && expression[j].isLetterOrNumber())
                    ++j;
                if (const My_FieldPtr f = rs->Field(expression.mid(p, j - p)))
                    operand = recordNumber(f->StringValue());
                p = j;
                have = true;
            } else {
                ++p;
            }
            if (!have)
                continue;
            if (negative) {
                operand = -operand;
                negative = false;
            }
            if (pending.isNull()) {
                g_dd[slot] = operand;
                continue;
            }
            double &w = g_dd[slot];
            w = pending == QLatin1Char('*')   ? w * operand
                : pending == QLatin1Char('+') ? w + operand
                : pending == QLatin1Char('-') ? w - operand
                                              : w / operand;
            storeSlot(run, slot, w);
            pending = QChar();
        }
        ++run.gcalc;
    }
}

} // namespace printrun
