// The data text's two forms over one table of pairs (see datatrans.h).
//
// Both directions are one left-to-right scan. At each place the scan tries
// the table's forms that can begin with the character there; what matches
// is written in the other form, anything else is copied. Text written is
// never scanned again, so a name that holds a code is not translated twice.
// Three things depend on where they stand rather than on the table:
// - joins: "^" stands for "&" only outside a double-quoted literal (the
//   quotes counted are those the scan copies, never those inside a form);
// - line breaks: in a plain text a break outside a literal is the break
//   item ^"/r"^, inside one the two characters "/r"; in a styled text a
//   break ("\par", "\line" and the control words after it) outside a
//   literal stands between two "^", a part of its own as printing cuts
//   the text, so the items on the next line are not swallowed by the part
//   before it;
// - "^" inside a literal: printing cuts at every "^"; the RTF codec writes
//   one as the escape \'5e, and a plain text, which has no escape, cannot
//   store it;
// - the closing ")" of "mids(" and "Excel(": shown as ")}" so the display
//   token closes; other parentheses (grouping, literals) stay as written.
#include "layout/datatrans.h"

#include "layout/rtf.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "prefs/prefslinks.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>
#include <algorithm>

namespace datatrans {

namespace {

const char *const kKindTables[] = {"halvxitems", "halvxusers", "halvxloc"};

} // namespace

int ownKind(const Context &ctx)
{
    for (int kind = 0; kind < 3; ++kind)
        if (ctx.source.compare(QLatin1String(kKindTables[kind]), Qt::CaseInsensitive) == 0)
            return kind;
    return -1;
}

QString relationshipTo(const Context &ctx, int kind)
{
    if (kind < 0 || kind > 2)
        return {};
    const QLatin1String table(kKindTables[kind]);
    QString name;
    for (int k = 0; k < 4 && k < ctx.relationships.size(); ++k) {
        const QStringList f = ctx.relationships[k].split(QLatin1Char('|'));
        if (f.value(3).compare(table, Qt::CaseInsensitive) == 0 && ctx.source.compare(table, Qt::CaseInsensitive) != 0)
            name = f.value(1).isNull() ? QStringLiteral("") : f.value(1);
    }
    return name;
}

bool reachesKind(const Context &ctx, int kind)
{
    const int own = ownKind(ctx);
    return own < 0 || own == kind || !relationshipTo(ctx, kind).isNull();
}

// Named, not anonymous: the translator's tables (declared in the header)
// hold these types as members.
namespace tables {

// A form as the RTF codec writes it inside a run of text.
QString codecForm(const QString &text)
{
    const QString whole = rtf::write(rtf::fromPlain(text));
    const qsizetype at = whole.indexOf(QLatin1String("\\plain "));
    if (at < 0)
        return text;
    return whole.mid(at + 7, whole.size() - (at + 7) - 1);
}

enum Role { Whole = 0, Opener = 1 }; // Opener: "mids(" and "Excel(", closed by a later ")"

struct Pair {
    QString stored;
    QString display;
    int role = Whole;
};

// The table's pairs in the order a display form is read back: an earlier
// pair wins a display form that two pairs share.
QList<Pair> pairsOf(const Context &c)
{
    QList<Pair> p;
    auto add = [&](const QString &stored, const QString &display, int role = Whole) {
        p.append({stored, display, role});
    };
    add(QStringLiteral("%*i"), QStringLiteral("{SerialNum}"));
    const std::pair<int, const char *> company[] = {
        {20, "companyLogo"}, {0, "OrganisationName"}, {1, "Building"},   {2, "Department"},
        {3, "Road"},         {4, "Town/City"},        {5, "County/State"}, {6, "PostalCode"},
        {7, "Country"},      {8, "Telephone"},        {9, "Fax"},        {10, "SalesTaxNo"},
        {11, "EmailAddress"}, {12, "WebAddress"},     {15, "OrganisationRegNo"}, {16, "OrganisationTaxNo"},
        {17, "UsrFld1"},     {18, "UsrFld2"},         {19, "UsrFld3"},   {13, "BankDetails"},
        {14, "TermsAndConditions"},
    };
    for (const auto &[n, word] : company)
        add(QStringLiteral("%companyInfo%1%").arg(n), QLatin1Char('{') + QLatin1String(word) + QLatin1Char('}'));
    add(QStringLiteral("%Expiry%"), QStringLiteral("{Expiry Date}"));
    add(QStringLiteral("%label-id%"), QStringLiteral("{Label ID}"));
    add(QStringLiteral("\"//DATE\""), QStringLiteral("{Today's Date}"));
    add(QStringLiteral("\"//DATEN\""), QStringLiteral("{Today's Date (Numeric)}"));
    add(QStringLiteral("\"/\\\""), QStringLiteral("{Time Now}"));
    add(QStringLiteral("mids("), QStringLiteral("{Mid("), Opener);
    add(QStringLiteral("Excel("), QStringLiteral("{Excel("), Opener);

    // The related form of a kind (relationshipTo).
    static const char *words[] = {"itemfield", "userfield", "locfield"};
    QString related[3];
    bool isRelated[3] = {false, false, false};
    for (int kind = 0; kind < 3; ++kind) {
        related[kind] = relationshipTo(c, kind);
        isRelated[kind] = !related[kind].isNull();
    }
    auto reference = [&](int kind, int column) {
        const QString code = QLatin1String(words[kind]) + QString::number(column);
        if (isRelated[kind])
            return QLatin1Char('<') + related[kind] + QLatin1Char('.') + code + QLatin1Char('>');
        return QLatin1Char('[') + code + QLatin1Char(']');
    };
    auto shown = [](const QString &title, const QString &caption) {
        return QLatin1Char('[') + title + QLatin1Char('.') + caption + QLatin1Char(']');
    };
    const QStringList *names[] = {&c.itemNames, &c.userNames, &c.locationNames};
    const QString *titles[] = {&c.itemTitle, &c.userTitle, &c.locationTitle};
    for (int kind = 0; kind < 3; ++kind) {
        const QStringList &n = *names[kind];
        for (int pos = 0; pos < n.size(); ++pos) {
            const int column = personality::fieldColumn(kind, pos);
            if (column < 0 || n[pos].trimmed().isEmpty())
                continue;
            add(reference(kind, column), shown(*titles[kind], n[pos]));
        }
        if (kind == 0)
            for (const personality::FixedItemField &f : personality::kFixedItemFields) {
                const QString caption = f.caption ? QString::fromLatin1(f.caption)
                                                  : c.captions.value(int(std::find(std::begin(personality::kFixedCaptionSlots),
                                                                                   std::end(personality::kFixedCaptionSlots),
                                                                                   f.captionSlot) -
                                                                         std::begin(personality::kFixedCaptionSlots)));
                if (!caption.trimmed().isEmpty())
                    add(QStringLiteral("[itemfield%1]").arg(f.column), shown(c.itemTitle, caption));
            }
    }
    for (int r = 0; r < c.printNames.size(); ++r)
        if (!c.printNames[r].isEmpty())
            add(QStringLiteral("%f%1%").arg(r <= 2 ? r + 2 : r + 5), QLatin1Char('{') + c.printNames[r] + QLatin1Char('}'));
    return p;
}

// Forms by the character they begin with and their lengths, for the scan.
struct Index {
    QHash<QString, int> byText;          // the form (folded when folding) to its pair
    QHash<char16_t, QList<int>> lengths; // first character to the lengths, longest first
    bool fold = false;
    // Of several forms at one place: the longest (the stored codes), else
    // the first in the table (the display forms).
    bool longest = false;

    void insert(const QString &form, int pair)
    {
        if (form.isEmpty())
            return;
        const QString key = fold ? form.toCaseFolded() : form;
        if (byText.contains(key))
            return;
        byText.insert(key, pair);
        QList<int> &l = lengths[key[0].unicode()];
        if (!l.contains(int(key.size()))) {
            l.append(int(key.size()));
            std::sort(l.begin(), l.end(), std::greater<int>());
        }
    }
};

} // namespace tables

using namespace tables;

struct Translator::Table {
    bool styled = false;
    QList<Pair> pairs;       // forms as they stand in the text (codec forms when styled)
    Index stored, display;
    QString closeShown;      // a function's ")" in display form
    QString expiryOpen;      // the display form's "{Expiry Date=" and its "}"
    QString expiryClose;

    Table(const Context &c, bool styledForm) : styled(styledForm)
    {
        const QList<Pair> plain = pairsOf(c);
        display.fold = true;
        // Stored codes are read in any letter case, as printing reads them
        // ("%COMPANYINFO0%", "[ITEMFIELD1]", "%F3%"); stored back, a code is
        // written in the table's spelling.
        stored.fold = true;
        stored.longest = true;
        for (const Pair &p : plain)
            pairs.append(styled ? Pair{codecForm(p.stored), codecForm(p.display), p.role} : p);
        // A display form is read back as the first pair that has it; a pair
        // whose display form another pair takes keeps its stored form.
        for (int i = 0; i < pairs.size(); ++i)
            display.insert(pairs[i].display, i);
        for (int i = 0; i < pairs.size(); ++i)
            if (display.byText.value(pairs[i].display.toCaseFolded(), -1) == i)
                stored.insert(pairs[i].stored, i);
        closeShown = styled ? QStringLiteral(")\\}") : QStringLiteral(")}");
        expiryOpen = styled ? QStringLiteral("\\{Expiry Date\\'3d") : QStringLiteral("{Expiry Date=");
        expiryClose = styled ? QStringLiteral("\\}") : QStringLiteral("}");
    }

    // The pair whose form begins at i, -1 for none: of several, the longest
    // (stored forms, exact) or the first in the table (display forms).
    int match(const Index &ix, const QString &text, qsizetype i, qsizetype *length) const
    {
        const char16_t c = ix.fold ? QChar(text[i]).toCaseFolded().unicode() : text[i].unicode();
        const auto l = ix.lengths.constFind(c);
        if (l == ix.lengths.cend())
            return -1;
        int best = -1;
        for (const int n : *l) {
            if (i + n > text.size())
                continue;
            const QStringView piece = QStringView(text).mid(i, n);
            const int at = ix.fold ? ix.byText.value(piece.toString().toCaseFolded(), -1)
                                   : ix.byText.value(piece.toString(), -1);
            if (at < 0)
                continue;
            if (ix.longest) {
                *length = n;
                return at; // longest first
            }
            if (best < 0 || at < best) {
                best = at;
                *length = n;
            }
        }
        return best;
    }

    // The length of a styled text's line break at i: "\par" or "\line"
    // and the control words that follow it up to the next line's text (its
    // paragraph's and run's formatting, each with its one blank), 0 when no
    // break begins there. A character written as a control word ("\u246")
    // is text and ends it.
    static qsizetype breakAt(const QString &t, qsizetype i)
    {
        auto word = [&](qsizetype at, QStringView *name) -> qsizetype {
            if (at + 1 >= t.size() || t[at] != QLatin1Char('\\') || !t[at + 1].isLetter() || t[at + 1].unicode() > 127)
                return 0;
            qsizetype k = at + 1;
            while (k < t.size() && t[k].unicode() < 128 && t[k].isLetter())
                ++k;
            *name = QStringView(t).mid(at + 1, k - at - 1);
            if (*name == u"u" && k < t.size() && (t[k].isDigit() || t[k] == QLatin1Char('-')))
                return 0;
            if (k < t.size() && t[k] == QLatin1Char('-'))
                ++k;
            while (k < t.size() && t[k].isDigit())
                ++k;
            if (k < t.size() && t[k] == QLatin1Char(' '))
                ++k;
            return k - at;
        };
        QStringView name;
        qsizetype length = word(i, &name);
        if (length == 0 || (name != u"par" && name != u"line"))
            return 0;
        while (const qsizetype next = word(i + length, &name))
            length += next;
        return length;
    }

    static bool fourDigits(const QString &t, qsizetype i)
    {
        if (i + 4 > t.size())
            return false;
        for (qsizetype k = i; k < i + 4; ++k)
            if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
                return false;
        return true;
    }

    // ---- stored to display ----
    // skip: stored offsets whose form is copied rather than translated.
    QString shown(const QString &s, const QList<qsizetype> &skip, QList<std::pair<qsizetype, qsizetype>> *tokens) const
    {
        QString out;
        out.reserve(s.size() + s.size() / 4);
        bool literal = false;
        QVarLengthArray<bool, 32> parens; // true: the parenthesis of an opener
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n;) {
            const QChar ch = s[i];
            const bool skipped = !skip.isEmpty() && skip.contains(i);
            if (!skipped) {
                // The line-break item, outside a literal, in a plain text.
                if (!styled && !literal && ch == QLatin1Char('^') && s.mid(i, 6) == QLatin1String("^\"/r\"^")) {
                    tokens->append({i, 6});
                    out += QLatin1Char('\r');
                    i += 6;
                    continue;
                }
                // In any letter case, as printing reads it.
                if (!literal && ch == QLatin1Char('%') && s.mid(i, 8).compare(QLatin1String("%Expiry+"), Qt::CaseInsensitive) == 0 &&
                    fourDigits(s, i + 8) &&
                    i + 12 < n && s[i + 12] == QLatin1Char('%')) {
                    tokens->append({i, 13});
                    out += expiryOpen + s.mid(i + 8, 4) + expiryClose;
                    i += 13;
                    continue;
                }
                qsizetype len = 0;
                const int p = match(stored, s, i, &len);
                if (p >= 0) {
                    const Pair &pair = pairs[p];
                    // A quoted literal keeps its characters: a code in it is
                    // text, as printing gives it.
                    if (!literal) {
                        tokens->append({i, len});
                        out += pair.display;
                        if (pair.role == Opener)
                            parens.append(true);
                        i += len;
                        continue;
                    }
                }
            }
            // A styled line break between two "^" (see back()).
            if (styled && !literal && !skipped && ch == QLatin1Char('^')) {
                const qsizetype length = breakAt(s, i + 1);
                if (length > 0 && i + 1 + length < n && s[i + 1 + length] == QLatin1Char('^')) {
                    tokens->append({i, length + 2});
                    out += s.mid(i + 1, length);
                    i += length + 2;
                    continue;
                }
            }
            if (ch == QLatin1Char('"')) {
                literal = !literal;
            } else if (!literal && ch == QLatin1Char('^')) {
                if (!skipped) {
                    tokens->append({i, 1});
                    out += QLatin1Char('&');
                    ++i;
                    continue;
                }
            } else if (!styled && literal && ch == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('r') && !skipped) {
                tokens->append({i, 2});
                out += QLatin1Char('\n');
                i += 2;
                continue;
            } else if (!literal && ch == QLatin1Char('(')) {
                parens.append(false);
            } else if (!literal && ch == QLatin1Char(')') && !parens.isEmpty()) {
                const bool opener = parens.back();
                parens.removeLast();
                if (opener) {
                    out += closeShown;
                    ++i;
                    continue;
                }
            }
            out += ch;
            ++i;
        }
        return out;
    }

    // ---- display to stored ----
    Stored back(const QString &d) const
    {
        QString out;
        out.reserve(d.size());
        bool literal = false;
        QVarLengthArray<bool, 32> parens;
        const qsizetype n = d.size();
        const QString breakItem = QStringLiteral("^\"/r\"^");
        for (qsizetype i = 0; i < n;) {
            const QChar ch = d[i];
            if (ch == QLatin1Char('|'))
                return {d, QStringLiteral("The data text holds \"|\", which would split the layout line.")};
            if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
                if (styled)
                    return {d, QStringLiteral("The styled data text holds a line end, which would split the layout line.")};
                out += literal ? QStringLiteral("/r") : breakItem;
                ++i;
                continue;
            }
            if (!literal && ch == expiryOpen[0] && d.mid(i, expiryOpen.size()).compare(expiryOpen, Qt::CaseInsensitive) == 0 &&
                fourDigits(d, i + expiryOpen.size()) &&
                d.mid(i + expiryOpen.size() + 4, expiryClose.size()) == expiryClose) {
                out += QLatin1String("%Expiry+") + d.mid(i + expiryOpen.size(), 4) + QLatin1Char('%');
                i += expiryOpen.size() + 4 + expiryClose.size();
                continue;
            }
            qsizetype len = 0;
            const int p = match(display, d, i, &len);
            // A quoted literal keeps its characters: "Call {Fax} now" in
            // quotes is that text, never the fax number's code.
            if (p >= 0 && !literal) {
                out += pairs[p].stored;
                if (pairs[p].role == Opener)
                    parens.append(true);
                i += len;
                continue;
            }
            // Printing cuts the text at every "^", quotes or not: a plain
            // text has no escape for one inside a literal (a styled text's
            // codec writes it as \'5e, layout/rtf.h).
            if (!styled && literal && ch == QLatin1Char('^') && d.indexOf(QLatin1Char('"'), i + 1) > 0)
                return {d, QStringLiteral("The data text holds \"^\" inside quotes, which would cut it in two where it "
                                          "prints.")};
            // A line break between items is a part of its own: without the
            // joins the part before it would take the next line's items as
            // its own text and print none of them. One that stands between
            // two "^" already (a stored text saved again) is kept as it is,
            // and so is one that only ends the text: a "^" after it would
            // read back as a paragraph of its own.
            if (styled && !literal && ch == QLatin1Char('\\')) {
                if (const qsizetype length = breakAt(d, i)) {
                    const bool last = QStringView(d).mid(i + length).trimmed() == u"}";
                    const bool joined = last || (out.endsWith(QLatin1Char('^')) && i + length < n &&
                                                 d[i + length] == QLatin1Char('^'));
                    if (!joined)
                        out += QLatin1Char('^');
                    out += QStringView(d).mid(i, length);
                    if (!joined)
                        out += QLatin1Char('^');
                    i += length;
                    continue;
                }
            }
            if (ch == QLatin1Char('"')) {
                literal = !literal;
            } else if (!literal && ch == QLatin1Char('&')) {
                out += QLatin1Char('^');
                ++i;
                continue;
            } else if (!literal && ch == QLatin1Char('(')) {
                parens.append(false);
            } else if (!literal && ch == QLatin1Char(')') && !parens.isEmpty()) {
                const bool opener = parens.back();
                parens.removeLast();
                if (opener && d.mid(i, closeShown.size()) == closeShown) {
                    out += QLatin1Char(')');
                    i += closeShown.size();
                    continue;
                }
            }
            out += ch;
            ++i;
        }
        return {out, {}};
    }

    // readBack: what the translator makes of a display text, which picks
    // its table by that text (a print-time field named "\rtf1" shown at the
    // start of a plain text reads back as styled).
    template <class ReadBack> QString toDisplay(const QString &s, bool *exact, const ReadBack &readBack) const
    {
        QList<qsizetype> skip;
        QList<std::pair<qsizetype, qsizetype>> tokens;
        const QString first = shown(s, skip, &tokens);
        QString d = first;
        // Where the text does not come back (a form running into the text
        // beside it, say), the form at the first difference, or the next one
        // after it, is copied instead, and so on until it does. A text that
        // no display form gives back (a raw line end or "&" join, a display
        // form among the stored codes) is shown with every form translated.
        for (int round = 0; round < 256; ++round) {
            // A code read in other letter case comes back in the table's
            // spelling: the text is given back when only letter case differs
            // (the literal text between codes passes through unchanged).
            const Stored b = readBack(d);
            if (b.ok() && b.text.compare(s, Qt::CaseInsensitive) == 0) {
                if (exact)
                    *exact = true;
                return d;
            }
            qsizetype diff = 0;
            while (diff < s.size() && diff < b.text.size() && s[diff] == b.text[diff])
                ++diff;
            qsizetype culprit = -1;
            for (const auto &[start, length] : std::as_const(tokens))
                if (start + length > diff) {
                    culprit = start;
                    break;
                }
            if (culprit < 0)
                break;
            skip.append(culprit);
            tokens.clear();
            d = shown(s, skip, &tokens);
        }
        if (exact)
            *exact = false;
        return first;
    }
};

Translator::Translator(const Context &ctx)
    : plain(std::make_unique<Table>(ctx, false)), styled(std::make_unique<Table>(ctx, true)), form(ctx.form)
{
}

Translator::~Translator() = default;

bool startsRtf(const QString &text) { return text.left(5).compare(QLatin1String("{\\rtf"), Qt::CaseInsensitive) == 0; }

QString Translator::toDisplay(const QString &stored, bool *exact) const
{
    const bool rtf = form == Context::Styled || (form == Context::FromText && startsRtf(stored));
    return (rtf ? styled : plain)->toDisplay(stored, exact, [this](const QString &d) { return toStored(d); });
}

Stored Translator::toStored(const QString &display) const
{
    const bool rtf = form == Context::Styled || (form == Context::FromText && startsRtf(display));
    return (rtf ? styled : plain)->back(display);
}

QList<std::pair<QString, QString>> Translator::pairs(bool styledForm) const
{
    QList<std::pair<QString, QString>> out;
    for (const Pair &p : (styledForm ? styled : plain)->pairs)
        out.append({p.stored, p.display});
    return out;
}

QString toDisplay(const QString &stored, const Context &ctx, bool *exact)
{
    return Translator(ctx).toDisplay(stored, exact);
}

Stored toStored(const QString &display, const Context &ctx) { return Translator(ctx).toStored(display); }

QString dataValue(const QString &field)
{
    const qsizetype eq = field.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : field.mid(eq + 1);
}

Context fromOpenLayout(const label::Document &doc)
{
    Context c;
    c.itemTitle = init::data1title;
    c.userTitle = init::data2title;
    c.locationTitle = init::data3title;
    c.itemNames = importstuff::fieldNamesFromPersonality(QStringLiteral("Item"));
    c.userNames = importstuff::fieldNamesFromPersonality(QStringLiteral("User"));
    c.locationNames = importstuff::fieldNamesFromPersonality(QStringLiteral("Location"));
    for (const int slot : personality::kFixedCaptionSlots)
        c.captions << init::prefsmainwindow().fieldLabel(slot);
    for (const QStringList *lines : {&doc.header(), &doc.items()})
        for (const QString &line : *lines)
            if (c.relationships.size() < 4 && line.startsWith(QLatin1String("<Relationship|"), Qt::CaseInsensitive))
                c.relationships << line;
    c.source = doc.headerLine().section(QLatin1Char('|'), 8, 8);
    for (const QStringList &row : doc.printFields.customFldLst)
        c.printNames << row.value(0);
    return c;
}

} // namespace datatrans
