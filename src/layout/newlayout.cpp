/*
 * Composes a new layout from the inside out: layoutBytes encodes the lines of layoutLines, whose
 * first is headerLine, which joins the typed numbers, the pair from dataSourceOf and the text from
 * printTimeText. The functions share no state and show no messages. Text is joined without
 * escaping; breaksField tells whether a piece of it would split the header.
 */
#include "layout/newlayout.h"

#include "layout/render.h"

#include <cmath>

namespace newlayout {

namespace {

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

std::optional<double> typedLength(const QString &text, const QLocale &locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Group separators are not taken: in a German locale "1.5" is the
    // point form of one and a half, not fifteen.
    QLocale user = locale;
    // In a German locale "1,5" is read here, while "1.5" fails and is read by the C locale below;
    // both give 1.5.
    user.setNumberOptions(user.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = user.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Infinity and not-a-number can come out of a conversion that succeeded, so they are turned
    // away separately.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString lengthForEditing(double mm, const QLocale &locale)
{
    QLocale shown = locale;
    shown.setNumberOptions(shown.numberOptions() | QLocale::OmitGroupSeparator);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    return shown.toString(mm, 'g', 15);
}

QString typedAsWritten(const QString &text, const QLocale &locale)
{
    QString t = text.trimmed();
    const QString point = locale.decimalPoint();
    // Only the decimal sign changes. The text is not checked to be a number, so an empty entry
    // stays empty.
    if (point != QLatin1String("."))
        t.replace(point, QLatin1String("."));
    return t;
}

DataSource dataSourceOf(int sourceCell, int tableCell)
{
    switch (sourceCell) {
    case 0:
        return {{}, QStringLiteral("Excel")};
    case 1:
        return {{}, QStringLiteral("ODBC")};
    case 2:
        return {{}, QStringLiteral("Filemaker")};
    case 3:
        // The table cell counts for this source alone. Outside 0 to 2 both texts are empty, as for
        // source -1; the header still writes their bars, so the later fields keep their places.
        switch (tableCell) {
        case 0:
            return {QStringLiteral("SELECT * FROM items"), QStringLiteral("halvxitems")};
        case 1:
            return {QStringLiteral("SELECT * FROM users"), QStringLiteral("halvxusers")};
        case 2:
            return {QStringLiteral("SELECT * FROM locations"), QStringLiteral("halvxloc")};
        default:
            return {};
        }
    case 4:
    case 6:
    case 7:
        return {QStringLiteral(","), {}};
    case 5:
        return {{}, QStringLiteral("~")};
    default:
        return {};
    }
}

// Sources match in any letter case, the two fixed words before the record titles, so a kind titled
// "Popup Menu" would be taken for the menu. Name "Size", values "S~M" and start "M" give
// "Size^P^S~M^M".
QString printTimeSpec(const PrintTimeRow &row, const KindTitles &titles)
{
    const QString name = row.name.trimmed();
    const QString tail = row.values + QLatin1Char('^') + row.start;
    if (same(row.source, QStringLiteral("Popup Menu")))
        return name + QStringLiteral("^P^") + tail;
    if (same(row.source, QStringLiteral("Don't Select")))
        return name + QStringLiteral("^^^") + row.start;
    if (same(row.source, titles.items))
        return name + QStringLiteral("^halvxitem~select * from items^") + tail;
    if (same(row.source, titles.users))
        return name + QStringLiteral("^halvxuser~select * from users^") + tail;
    if (same(row.source, titles.locations))
        return name + QStringLiteral("^halvxloc~select * from locations^") + tail;
    // An unknown source keeps the name alone; its values and start are dropped.
    return name;
}

QString printTimeText(const QList<PrintTimeRow> &rows, const KindTitles &titles)
{
    QString text;
    for (const PrintTimeRow &row : rows)
        text += printTimeSpec(row, titles) + QLatin1Char('|');
    // Counts the piece after the last bar as a field too. No rows give four bars; one row ends
    // with three, its own and two added; two rows already make three fields and get none.
    const qsizetype fields = text.isEmpty() ? 0 : text.count(QLatin1Char('|')) + 1;
    if (fields < 3)
        text += QString(4 - fields, QLatin1Char('|'));
    return text;
}

QString headerLine(const Entries &e)
{
    // Sizes are read and written anew, so text that is no number becomes 0. Margins and counts go
    // through typedAsWritten instead and keep their typed form, "03.50" included.
    auto length = [&e](const QString &typed) { return parselabels::strg(typedLength(typed, e.locale).value_or(0)); };
    const DataSource data = dataSourceOf(e.sourceCell, e.tableCell);
    return QStringLiteral("<Label|T=") + typedAsWritten(e.top, e.locale) + QStringLiteral("|L=") +
           typedAsWritten(e.left, e.locale) + QStringLiteral("|A=") + typedAsWritten(e.across, e.locale) +
           QStringLiteral("|D=") + typedAsWritten(e.down, e.locale) + QStringLiteral("|W=") + length(e.width) +
           QStringLiteral("|H=") + length(e.height) + QLatin1Char('|') + data.query + QLatin1Char('|') + data.source +
           QStringLiteral("|PW=") + length(e.pageWidth) + QStringLiteral("|PH=") + length(e.pageHeight) +
           QLatin1Char('|') + printTimeText(e.rows, e.titles) + QLatin1Char('>');
}

QStringList layoutLines(const Entries &e)
{
    return {headerLine(e),
            QStringLiteral("<Title=") + e.name.trimmed() + QLatin1Char('>'),
            QStringLiteral("<Header>"),
            QStringLiteral("<Headings=||||||||||>"),
            QStringLiteral("</Header>"),
            QStringLiteral("#Layout descriptions start"),
            QStringLiteral("#Layout items come after this line"),
            QStringLiteral("<Footer=>"),
            QStringLiteral("</Footer>")};
}

QByteArray layoutBytes(const Entries &e)
{
    // With this mark decodeLayoutBytes reads the file as UTF-8 without a trial decode, even when
    // the name is plain ASCII.
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &line : layoutLines(e))
        out += line.toUtf8() + '\r';
    return out;
}

// Meant for one value at a time: values already joined, such as "S~M", answer true because of
// their "~".
bool breaksField(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('|') || c == QLatin1Char('^') || c == QLatin1Char('~') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    return false;
}

} // namespace newlayout
