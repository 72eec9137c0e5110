#include "layout/inspector.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace parselabels {

namespace {

// No inspector on screen: the engine's feeds go nowhere.
class NoInspector final : public Inspector {
public:
    void Deselect() override {}
    void LoadItem(const QString &) override {}
    void LoadPosition(const QString &, const QString &) override {}
    void LoadSize(const QString &, const QString &) override {}
    void LoadRotation(int) override {}
    void TemplateLoaded() override {}
    void CommitPending() override {}
    void setEditMode(bool on) override { m_edit = on; }
    bool editMode() const override { return m_edit; }

private:
    bool m_edit = false;
};

} // namespace

wiring::Slot<Inspector> &inspector()
{
    return wiring::slotOf<Inspector, NoInspector, "parselabels::Inspector">();
}

QString numberForm(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Eight decimals at most, then the trailing zeros (and a bare point) go.
    QString text = locale.toString(value, 'f', 8);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

double numberFromForm(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // A grouping mark is no part of a typed number: "1.234" in German is
    // refused here and read with "." as the point below.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Nor is a comma where the locale's point is ".": "12,5" typed into a
    // millimetre field is twelve and a half, as "12.5" is in German, not a
    // text that moves the element to 0.
    if (!ok && t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        v = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // A number followed by its unit ("12mm", "2.5 pt") is that number, as
    // the font size box reads "9pt": read as no number, it would move the
    // element to the edge the moment the unit's first letter is typed.
    if (!ok) {
        static const QRegularExpression leading(QStringLiteral("^[-+]?(?:[0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)"));
        const QRegularExpressionMatch m = leading.match(t);
        if (m.hasMatch())
            v = QLocale::c().toDouble(m.captured().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    }
    if (!ok || !std::isfinite(v))
        return 0;
    return v;
}

double millimetresFromForm(const QString &text)
{
    const double v = numberFromForm(text);
    // The unit after the number, if any: the rulers count in inches and
    // centimetres as well, and "1in" read as 1 mm would shrink or move the
    // element to a twenty-fifth of what was meant.
    static const QRegularExpression unit(QStringLiteral("^\\s*[-+]?[0-9.,]*\\s*(\"|[a-z]+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = unit.match(text);
    if (!m.hasMatch())
        return v;
    const QString u = m.captured(1).toLower();
    if (u == QLatin1String("cm"))
        return v * 10;
    if (u == QLatin1String("in") || u == QLatin1String("inch") || u == QLatin1String("inches") || u == QLatin1String("\""))
        return v * 25.4;
    if (u == QLatin1String("pt"))
        return v * 25.4 / 72;
    return v;
}

} // namespace parselabels
