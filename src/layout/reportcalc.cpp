#include "layout/reportcalc.h"

#include "state/csvtext.h"
#include "state/enginestate.h"
#include "db/myrecordset.h"
#include "layout/labelmodel.h"
#include "layout/recordsource.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QLocale>
#include <QTableWidget>

namespace parselabels {

namespace {

// The first line of the header text that begins "<Headings" (letter case
// aside), a line feed at its start dropped; empty when there is none.
QString headingLine(const QString &header)
{
    const QStringList lines = header.split(QChar(13));
    for (QString line : lines) {
        if (line.startsWith(QChar(10)))
            line.remove(0, 1);
        if (line.left(9).compare(QLatin1String("<Headings"), Qt::CaseInsensitive) == 0)
            return line;
    }
    return {};
}

} // namespace

void setheadings(const label::Document &doc, const RunState &run, const QString &header, int mode, QIODevice *out)
{
    if ((mode == -2 || mode == -4) && (!exportChoices().exportHeadings || !out))
        return;
    if (header.trimmed().isEmpty())
        return;
    const QString line = headingLine(header);
    if (mode == -2 || mode == -4) {
        if (line.isEmpty())
            return;
        // Field 0 holds the title and the last closes the line; heading j
        // stands over data column j.
        const QStringList fields = line.split(QLatin1Char('|'));
        const QStringList headings = fields.mid(1, std::max<qsizetype>(fields.size() - 2, 0));
        // One record, one line end: a second CR would be an empty record.
        const QString text = csvtext::line(headings, headings.size(), exportChoices().exportColumns,
                                           mode == -2 ? csvtext::Kind::Comma : csvtext::Kind::Tab);
        if (text.isEmpty())
            return;
        out->write((text + QChar(13)).toUtf8());
        return;
    }
    if (mode != -3)
        return;
    const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(doc);
    if (layout && shownPage(run) != 1)
        recordpage()->showReportTitle(layout->title);
    if (auto *list = qobject_cast<QTableWidget *>(templist().data())) {
        const QStringList headings = layout ? layout->headings : QStringList();
        for (int c = 0; c < list->columnCount(); ++c)
            list->setHorizontalHeaderItem(c, new QTableWidgetItem(headings.value(c)));
    }
}

std::optional<double> userFormNumber(const QString &text)
{
    QString t = text.trimmed();
    // A price is often kept as it is written on a shelf or an invoice, its
    // currency's sign before the amount or, as much of Europe writes it,
    // after it: the number is the amount, where reading up to the sign
    // gave 0 or only the whole units.
    bool currency = false;
    QString sign;
    if (t.size() > 1 && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) &&
        t.at(1).category() == QChar::Symbol_Currency) {
        sign = t.left(1);
        t.remove(0, 1);
    }
    if (!t.isEmpty() && t.front().category() == QChar::Symbol_Currency) {
        t.remove(0, 1);
        currency = true;
    } else if (!t.isEmpty() && t.back().category() == QChar::Symbol_Currency) {
        t.chop(1);
        currency = true;
    }
    if (currency)
        t = sign + t.trimmed();
    else
        t = text.trimmed();
    // The stored form has no group separator: "1,200" is the German 1.2.
    QLocale stored = QLocale::c();
    stored.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double plain = stored.toDouble(t, &ok);
    if (ok)
        return currency ? std::optional<double>(plain) : std::nullopt;
    const double v = QLocale().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double subcalc(const QString &expression, My_RecordSet *record)
{
    double result = 0;
    QChar pending;
    const qsizetype n = expression.size();
    qsizetype i = 0;
    auto isLetter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    while (i < n) {
        const QChar c = expression.at(i);
        double value = result;
        if (c == u'*' || c == u'+' || c == u'-' || c == u'/') {
            pending = c;
            ++i;
            continue;
        }
        if (isDigit(c)) {
            const qsizetype start = i;
            while (i < n && (isDigit(expression.at(i)) || expression.at(i) == u'.'))
                ++i;
            // "." is the decimal point in every locale; "1.2.3" reads as far
            // as it is a number (1.2).
            const QStringView text = QStringView(expression).mid(start, i - start);
            qsizetype end = 0, points = 0;
            while (end < text.size() && (text.at(end) != u'.' || ++points == 1))
                ++end;
            value = text.left(end).toDouble();
        } else if (isLetter(c)) {
            const qsizetype start = i;
            while (i < n && (isLetter(expression.at(i)) || isDigit(expression.at(i))))
                ++i;
            const QString name = expression.mid(start, i - start);
            if (record)
                if (const My_FieldPtr f = record->Field(name); f && !f->Name().isEmpty())
                    value = userFormNumber(f->StringValue()).value_or(f->DoubleValue());
        } else {
            // Blanks, and any character outside the table ("(", "_", "%"):
            // passed over, so every evaluation ends.
            ++i;
            continue;
        }
        if (pending.isNull())
            result = value;
        else if (pending == u'*')
            result *= value;
        else if (pending == u'+')
            result += value;
        else if (pending == u'-')
            result -= value;
        else
            result /= value;
        pending = QChar();
    }
    return result;
}

} // namespace parselabels
