// The display form of data texts turned into the stored form when a layout
// is saved from the editor (see datatext.h, processText).
#include "layout/datatext.h"

#include "state/enginestate.h"
#include "state/runstate.h"
#include "personality/fieldlists.h"
#include "prefs/prefslinks.h"
#include "ui/uiservice.h"

#include <QRegularExpression>
#include <stdexcept>

namespace parselabels {

namespace {

struct Token {
    const char *display;
    const char *stored;
};

// The tokens in the order they are replaced; an earlier one wins.
const Token kTokens[] = {
    {"{SerialNum}", "%*i"},
    {"{companyLogo}", "%companyInfo20%"},
    {"{OrganisationName}", "%companyInfo0%"},
    {"{Building}", "%companyInfo1%"},
    {"{Department}", "%companyInfo2%"},
    {"{Road}", "%companyInfo3%"},
    {"{Town/City}", "%companyInfo4%"},
    {"{County/State}", "%companyInfo5%"},
    {"{PostalCode}", "%companyInfo6%"},
    {"{Country}", "%companyInfo7%"},
    {"{Telephone}", "%companyInfo8%"},
    {"{Fax}", "%companyInfo9%"},
    {"{SalesTaxNo}", "%companyInfo10%"},
    {"{EmailAddress}", "%companyInfo11%"},
    {"{WebAddress}", "%companyInfo12%"},
    {"{OrganisationRegNo}", "%companyInfo15%"},
    {"{OrganisationTaxNo}", "%companyInfo16%"},
    {"{UsrFld1}", "%companyInfo17%"},
    {"{UsrFld2}", "%companyInfo18%"},
    {"{UsrFld3}", "%companyInfo19%"},
    {"{BankDetails}", "%companyInfo13%"},
    {"{TermsAndConditions}", "%companyInfo14%"},
    {nullptr, nullptr}, // the expiry date with a year
    {"{Expiry Date}", "%Expiry%"},
    {"{Label ID}", "%label-id%"},
    {"{Today's Date}", "\"//DATE\""},
    {"{Today's Date (Numeric)}", "\"//DATEN\""},
    {"{Time Now}", "\"/\\\""},
};

QString escapedBraces(const char *token)
{
    QString t = QString::fromUtf8(token);
    t.replace(QLatin1Char('{'), QLatin1String("\\{")).replace(QLatin1Char('}'), QLatin1String("\\}"));
    return t;
}

void replaceAll(QString &text, const QString &from, const QString &to)
{
    if (!from.isEmpty())
        text.replace(from, to, Qt::CaseInsensitive);
}

// "{Mid(" and "{Excel(" (or their escaped forms) become "mids(" and
// "Excel(", and the ")}" that closes each of them becomes ")"; a ")}" that
// closes nothing (the end of a styled text, say) stays.
void convertCalls(QString &text, bool escaped)
{
    const QString open = escaped ? QStringLiteral("\\{") : QStringLiteral("{");
    const QString close = escaped ? QStringLiteral(")\\}") : QStringLiteral(")}");
    const QString mid = open + QStringLiteral("Mid("), excel = open + QStringLiteral("Excel(");
    for (qsizetype from = 0;;) {
        const qsizetype m = text.indexOf(mid, from, Qt::CaseInsensitive);
        const qsizetype x = text.indexOf(excel, from, Qt::CaseInsensitive);
        if (m < 0 && x < 0)
            break;
        const bool isMid = m >= 0 && (x < 0 || m < x);
        const qsizetype at = isMid ? m : x;
        // The plain pass leaves an escaped opener to the escaped pass.
        if (!escaped && at > 0 && text[at - 1] == QLatin1Char('\\')) {
            from = at + 1;
            continue;
        }
        const QString stored = isMid ? QStringLiteral("mids(") : QStringLiteral("Excel(");
        text.replace(at, (isMid ? mid : excel).size(), stored);
        const qsizetype c = text.indexOf(close, at + stored.size());
        if (c >= 0)
            text.replace(c, close.size(), QStringLiteral(")"));
        from = at + stored.size();
    }
}

struct Frames {
    QString itemOpen = QStringLiteral("["), itemClose = QStringLiteral("]");
    QString userOpen = QStringLiteral("["), userClose = QStringLiteral("]");
    QString locOpen = QStringLiteral("["), locClose = QStringLiteral("]");
};

Frames relationshipFrames()
{
    Frames f;
    for (int k = 0; k < 4 && k < document().source.relationships.size(); ++k) {
        const QString &r = document().source.relationships[k];
        if (r.isEmpty())
            continue;
        const QStringList p = r.split(QLatin1Char('|'));
        const QString name = p.value(1), base = p.value(3);
        auto use = [&](const char *table, QString &open, QString &close) {
            if (base.compare(QLatin1String(table), Qt::CaseInsensitive) == 0 &&
                document().source.currentdbstr.compare(QLatin1String(table), Qt::CaseInsensitive) != 0) {
                open = QLatin1Char('<') + name + QLatin1Char('.');
                close = QStringLiteral(">");
            }
        };
        use("halvxitems", f.itemOpen, f.itemClose);
        use("halvxusers", f.userOpen, f.userClose);
        use("halvxloc", f.locOpen, f.locClose);
    }
    return f;
}

struct Names {
    QStringList items, users, locations;
    QStringList captions; // field labels 29, 30, 31, 32 and 35
};

// One display-form data text in its stored form.
QString convertDataText(QString text, const Names &n, const Frames &fr)
{
    static const QRegularExpression expiry(QStringLiteral("\\{Expiry Date=(\\d\\d\\d\\d)\\}"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression expiryEscaped(QStringLiteral("\\\\\\{Expiry Date=(\\d\\d\\d\\d)\\\\\\}"),
                                                  QRegularExpression::CaseInsensitiveOption);
    for (int pass = 0; pass < 2; ++pass) {
        const bool escaped = pass == 1;
        for (const Token &t : kTokens) {
            if (!t.display) {
                text.replace(escaped ? expiryEscaped : expiry, QStringLiteral("%Expiry+\\1%"));
                continue;
            }
            replaceAll(text, escaped ? escapedBraces(t.display) : QString::fromUtf8(t.display), QString::fromUtf8(t.stored));
        }
        convertCalls(text, escaped);
    }
    const QString lineBreak = QStringLiteral("&\"/r\"&");
    text.replace(QLatin1Char('\r'), lineBreak).replace(QLatin1Char('\n'), lineBreak);

    // Field references written with the personality's names; a list shorter
    // than the usual length simply has fewer names.
    auto reference = [&](const QString &word, const QString &name) {
        return QLatin1Char('[') + word + QLatin1Char('.') + name + QLatin1Char(']');
    };
    if (n.items.size() >= 2) {
        for (int pos = 0; pos < qMin(16, int(n.items.size())); ++pos) {
            if (n.items[pos].isEmpty())
                continue;
            const int field = pos <= 6 ? pos : pos == 7 ? 16 : pos == 8 ? 36 : pos + 10;
            replaceAll(text, reference(init::data1title, n.items[pos]),
                       fr.itemOpen + QStringLiteral("itemfield%1").arg(field) + fr.itemClose);
        }
        const std::pair<QString, int> fixed[] = {
            {QStringLiteral("Status"), 7},           {n.captions.value(0), 29},          {n.captions.value(1), 15},
            {n.captions.value(2), 31},               {n.captions.value(3), 32},          {n.captions.value(4), 35},
            {QStringLiteral("Loaned To"), 12},       {QStringLiteral("Due Back"), 9},    {QStringLiteral("Booking Date"), 10},
            {QStringLiteral("Booking Time"), 11},    {QStringLiteral("Updated Date"), 13}, {QStringLiteral("Updated Time"), 14},
        };
        for (const auto &[name, field] : fixed)
            replaceAll(text, reference(init::data1title, name), QStringLiteral("[itemfield%1]").arg(field));
    }
    if (n.users.size() >= 2)
        for (int pos = 0; pos < qMin(17, int(n.users.size())); ++pos) {
            const int field = pos <= 5 ? pos : pos <= 7 ? pos + 2 : pos + 4;
            replaceAll(text, reference(init::data2title, n.users[pos]),
                       fr.userOpen + QStringLiteral("userfield%1").arg(field) + fr.userClose);
        }
    if (n.locations.size() >= 2)
        for (int pos = 0; pos + 1 < n.locations.size(); ++pos)
            replaceAll(text, reference(init::data3title, n.locations[pos]),
                       fr.locOpen + QStringLiteral("locfield%1").arg(pos) + fr.locClose);
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < document().printFields.customFldLst.size(); ++r) {
            const QString name = document().printFields.customFldLst[r].value(0);
            if (name.isEmpty())
                continue;
            const QString token = pass == 0 ? QLatin1Char('{') + name + QLatin1Char('}')
                                            : QStringLiteral("\\{") + name + QStringLiteral("\\}");
            replaceAll(text, token, QStringLiteral("%f%1%").arg(r <= 2 ? r + 2 : r + 5));
        }
    // Joiners outside literals; the literal flag starts clear for each data text.
    bool inLiteral = false;
    for (QChar &ch : text) {
        if (ch == QLatin1Char('"'))
            inLiteral = !inLiteral;
        else if (ch == QLatin1Char('&') && !inLiteral)
            ch = QLatin1Char('^');
    }
    return text;
}

// A line with its "Data=" fields converted.
QString convertLine(const QString &line, const Names &n, const Frames &fr)
{
    QStringList fields = line.split(QLatin1Char('|'));
    bool changed = false;
    for (int i = 1; i < fields.size(); ++i) {
        if (!fields[i].startsWith(QLatin1String("Data="), Qt::CaseInsensitive))
            continue;
        fields[i] = fields[i].left(5) + convertDataText(fields[i].mid(5), n, fr);
        changed = true;
    }
    return changed ? fields.join(QLatin1Char('|')) : line;
}

} // namespace

bool processText(int mode)
{
    (void)mode;
    try {
        Names n;
        n.items = importstuff::fieldNamesFromPersonality(QStringLiteral("Item"));
        n.users = importstuff::fieldNamesFromPersonality(QStringLiteral("User"));
        n.locations = importstuff::fieldNamesFromPersonality(QStringLiteral("Location"));
        for (int label : {29, 30, 31, 32, 35})
            n.captions << init::prefsmainwindow().fieldLabel(label);
        const Frames fr = relationshipFrames();
        QString out;
        for (const QString &line : document().header())
            out += convertLine(line, n, fr) + QLatin1Char('\r');
        for (const QString &line : document().items())
            out += convertLine(line, n, fr) + QLatin1Char('\r');
        document().setText(out);
        return true;
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("The layout could not be made ready for saving, so it was not saved: ") +
                   QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace parselabels
