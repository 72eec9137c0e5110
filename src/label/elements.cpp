// The typed element lines of a document (label/elements.h).
#include "label/elements.h"

#include "state/numbertext.h"

#include <cmath>

namespace label {

namespace {

bool starts(const QString &s, const char *prefix) { return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); }

} // namespace

bool elementKindOf(const QString &line, ElementKind *kind)
{
    // Five characters leave room for one leading line feed: once it is dropped, four remain, the
    // length of each prefix in the table.
    QString tag = line.left(5);
    if (tag.startsWith(QLatin1Char('\n')))
        tag.remove(0, 1);
    static const struct {
        const char *tag;
        ElementKind kind;
    } kinds[] = {{"<Tex", ElementKind::Text},    {"<Bar", ElementKind::Barcode}, {"<Int", ElementKind::Indicator},
                 {"<Lin", ElementKind::Line},    {"<Rec", ElementKind::Box},     {"<Cir", ElementKind::Circle},
                 {"<Pic", ElementKind::Picture}};
    for (const auto &k : kinds)
        if (starts(tag, k.tag)) {
            // A caller that only asks whether the line is an element passes null, as elements()
            // does; without a match the caller's value stays untouched.
            if (kind)
                *kind = k.kind;
            return true;
        }
    return false;
}

ElementKind Element::kind() const
{
    // Text is also the answer for a line that is no element or an index out of range, where item()
    // gives an empty text.
    ElementKind k = ElementKind::Text;
    elementKindOf(mdoc->item(mindex), &k);
    return k;
}

int Element::rotation() const { return rotationOfTag(mdoc->field(mindex, 0)); }

int rotationOfTag(const QString &tag)
{
    const qsizetype eq = tag.indexOf(QLatin1Char('='));
    if (eq < 0)
        return 0;
    QString t = tag.mid(eq + 1);
    const qsizetype brace = t.indexOf(QLatin1Char('{'));
    if (brace >= 0)
        t.truncate(brace);
    const double d = numbertext::leadingDecimal(t);
    // The range is tested before the cast, since converting a double that int cannot hold is
    // undefined; a fraction is cut toward zero, so 89.9 gives 89.
    return std::isfinite(d) && std::fabs(d) <= 1e6 ? int(d) : 0;
}

// "X=12=3" gives "12", and a field without "=" gives an empty text.
QString Element::value(int n) const { return mdoc->field(mindex, n).section(QLatin1Char('='), 1, 1); }

double Element::number(int n) const
{
    // The walk's reading of a length: the number the text starts with.
    return numbertext::leadingDecimal(value(n));
}

QString Element::data() const { return dataOfField(mdoc->field(mindex, 5)); }

QString dataOfField(const QString &f)
{
    const qsizetype at = f.indexOf(QLatin1String("Data="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    // Searching on from behind the first key makes "Data=AData=B" give "A"; unlike in value(), a
    // lone "=" within the data is kept.
    const qsizetype from = at + 5;
    const qsizetype next = f.indexOf(QLatin1String("Data="), from, Qt::CaseInsensitive);
    return next < 0 ? f.mid(from) : f.mid(from, next - from);
}

QList<Element> elements(const Document &doc)
{
    QList<Element> out;
    // Each element keeps its index among all the lines, not its place in this list.
    for (int i = 0; i < doc.itemCount(); ++i)
        if (elementKindOf(doc.item(i), nullptr))
            out.append(Element(doc, i));
    return out;
}

} // namespace label
