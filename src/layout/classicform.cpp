#include "layout/classicform.h"

#include "layout/loader.h"
#include "layout/newlayout.h"

#include <QLocale>

namespace classicform {

QString withPoint(const QString &typed)
{
    const QString point = QLocale().decimalPoint();
    return point == QLatin1String(".") ? typed : QString(typed).replace(point, QLatin1String("."));
}

QString shownLength(const QString &stored)
{
    const QString point = QLocale().decimalPoint();
    return point == QLatin1String(".") ? stored : QString(stored).replace(QLatin1Char('.'), point);
}

bool breaksLine(const QString &text)
{
    return text.contains(QLatin1Char('|')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString headerLine(const QString &password, const Sheet &s, const QStringList &specs)
{
    // A page narrower (lower) than its labels and margin takes their sum, in
    // the plain decimal form.
    // Lengths are read in the user's number format or with "." and written
    // with "."; a count is its leading number.
    auto length = [](const QString &t) { return newlayout::typedLength(t).value_or(0); };
    auto atLeast = [&length](const QString &page, const QString &count, const QString &size, const QString &margin) {
        const double need = parselabels::cdblg(count) * length(size) + length(margin);
        return length(page) < need ? QString::number(need, 'g', 7) : withPoint(page);
    };
    QString line = QStringLiteral("<Label=") + password + QStringLiteral("|T=") + withPoint(s.top) + QStringLiteral("|L=") +
                   withPoint(s.left) + QStringLiteral("|A=") + s.across + QStringLiteral("|D=") + s.down +
                   QStringLiteral("|W=") + withPoint(s.width) + QStringLiteral("|H=") + withPoint(s.height) +
                   QLatin1Char('|') + s.query + QLatin1Char('|') + s.source + QStringLiteral("|PW=") +
                   atLeast(s.pageWidth, s.across, s.width, s.left) + QStringLiteral("|PH=") +
                   atLeast(s.pageHeight, s.down, s.height, s.top) + QLatin1Char('|');
    for (const QString &spec : specs)
        line += spec + QLatin1Char('|');
    return line + QLatin1Char('>');
}

} // namespace classicform
