// A layout as one document (label/document.h).
#include "label/document.h"

#include "state/numbertext.h"

#include <atomic>

namespace label {

namespace {

std::atomic<int> gParses{0};

bool has(const QString &text, const char *marker) { return text.contains(QLatin1String(marker), Qt::CaseInsensitive); }

// A band's marker line begins with its marker. Only the start is looked
// at: an element's text may hold the same characters ("<Footer" typed into
// a text element), and that text marks no band.
bool opens(const QString &line, const char *marker)
{
    return line.trimmed().startsWith(QLatin1String(marker), Qt::CaseInsensitive);
}

// The value of a keyed field: the text between its first and second "=".
QString valueOf(const QString &f) { return f.section(QLatin1Char('='), 1, 1); }

const QStringList &noFields()
{
    static const QStringList none;
    return none;
}

} // namespace

int Document::parseCount() { return gParses.load(); }

void Document::clear()
{
    auto kept = std::move(model);
    *this = Document();
    model = std::move(kept);
}

QString Document::headerLine() const { return mtext.section(QLatin1Char('\r'), 0, 0); }

void Document::parse(const QString &text, const SourceForm &form)
{
    ++gParses;
    mform = form;
    mheader.clear();
    mitems.clear();
    mheaderInfo.clear();
    mitemInfo.clear();
    mlines.clear();
    mmarks = {};

    // The lines with their own ends, so a line read is a line written.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        const bool pair = c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        mlines.push_back({text.mid(from, i - from), text.mid(i, pair ? 2 : 1)});
        if (pair)
            ++i;
        from = i + 1;
    }
    // The text after the last line end; an empty one is no line (as a split
    // on the line end gives one empty piece that the reader skips).
    mlines.push_back({text.mid(from), QString()});
    if (form.tagAdded && !mlines.empty() && mlines.front().text.startsWith(QLatin1String("<La")))
        mlines.front().text.remove(0, 3);

    const int count = int(mlines.size());
    auto line = [&](int i) -> QString {
        if (i < 1 || i > count)
            return {};
        const QString t = mlines[size_t(i - 1)].text;
        return i == 1 && form.tagAdded ? QLatin1String("<La") + t : t;
    };
    auto keep = [&](QStringList &lines, std::vector<Line> &infos, int i, const QString &t) {
        lines << t;
        infos.push_back({t.split(QLatin1Char('|')), i - 1, false});
        mlines[size_t(i - 1)].entry = true;
    };
    bool headerMode = true;
    for (int i = 1; i <= count; ++i) {
        const QString cur = line(i);
        if (cur.trimmed().isEmpty())
            continue;
        if (opens(cur, "<Header")) {
            keep(mheader, mheaderInfo, i, cur.trimmed());
            // The headings line follows the header line; blank lines between
            // them (a file edited by hand) are skipped like any blank line,
            // or the headings would be taken for an element line, and the
            // layout's set-up would show none and write empty ones before them.
            int next = i + 1;
            while (next < count && line(next).trimmed().isEmpty())
                ++next;
            if (opens(line(next), "<Headings")) {
                keep(mheader, mheaderInfo, next, line(next).trimmed());
                i = next;
            }
            headerMode = false;
            ++i;
        } else if (headerMode) {
            if (has(cur, "<Label")) {
                headhei = numbertext::leadingDecimal(valueOf(cur.section(QLatin1Char('|'), 1, 1)));
                gfieldnums.clear();
                mmarks.label = true;
            }
            keep(mheader, mheaderInfo, i, cur.trimmed());
            continue;
        }
        // Section and element lines; the marker tests look at the current
        // line, the element is line i (the line after a "<Header" line).
        if (opens(cur, "</Header>")) {
            headlen = int(mitems.size());
            mmarks.headerEnd = true;
        }
        if (opens(cur, "<Footer")) {
            footlen = int(mitems.size());
            foothei = numbertext::leadingDecimal(valueOf(cur));
            mmarks.footer = true;
        }
        const QString element = line(i).trimmed();
        if (element.isEmpty())
            continue;
        keep(mitems, mitemInfo, i, element);
    }
}

void Document::parseLike(const Document &parsed)
{
    mform = parsed.mform;
    mheader = parsed.mheader;
    mitems = parsed.mitems;
    mheaderInfo = parsed.mheaderInfo;
    mitemInfo = parsed.mitemInfo;
    mlines = parsed.mlines;
    mmarks = parsed.mmarks;
    // Ids are never given twice: an element still viewing a line of the
    // other document, or of this one's last parse, must not find these.
    for (std::vector<Line> *infos : {&mheaderInfo, &mitemInfo})
        for (Line &l : *infos)
            l.id = nextId();
    if (mmarks.label) {
        headhei = parsed.headhei;
        gfieldnums.clear();
    }
    if (mmarks.headerEnd)
        headlen = parsed.headlen;
    if (mmarks.footer) {
        footlen = parsed.footlen;
        foothei = parsed.foothei;
    }
}

void Document::forget(int source)
{
    if (source >= 0 && size_t(source) < mlines.size())
        mlines[size_t(source)].removed = true;
}

void Document::put(std::vector<Line> &infos, int i, const QString &text)
{
    Line &l = infos[size_t(i)];
    l.fields = text.split(QLatin1Char('|'));
    l.changed = true;
}

void Document::setHeader(const QStringList &lines)
{
    for (const Line &l : mheaderInfo)
        forget(l.source);
    mheader = lines;
    mheaderInfo.clear();
    for (const QString &t : lines)
        mheaderInfo.push_back({t.split(QLatin1Char('|')), -1, true});
}

void Document::setItems(const QStringList &lines)
{
    for (const Line &l : mitemInfo)
        forget(l.source);
    mitems = lines;
    mitemInfo.clear();
    for (const QString &t : lines)
        mitemInfo.push_back({t.split(QLatin1Char('|')), -1, true});
}

void Document::setItem(int i, const QString &line)
{
    if (i < 0 || i >= itemCount())
        return;
    mitems[i] = line;
    put(mitemInfo, i, line);
}

void Document::readItemAs(int i, const QString &line)
{
    if (i < 0 || i >= itemCount())
        return;
    mitems[i] = line;
    Line &l = mitemInfo[size_t(i)];
    if (!l.changed && l.readFields.isEmpty())
        l.readFields = l.fields;
    l.fields = line.split(QLatin1Char('|'));
}

void Document::insertItem(int i, const QString &line)
{
    i = qBound(0, i, itemCount());
    mitems.insert(i, line);
    mitemInfo.insert(mitemInfo.begin() + i, Line{line.split(QLatin1Char('|')), -1, true});
}

void Document::removeItems(int from, int count)
{
    from = qBound(0, from, itemCount());
    count = qBound(0, count, itemCount() - from);
    if (count == 0)
        return;
    for (int i = from; i < from + count; ++i)
        forget(mitemInfo[size_t(i)].source);
    mitems.remove(from, count);
    mitemInfo.erase(mitemInfo.begin() + from, mitemInfo.begin() + from + count);
}

const QStringList &Document::fields(int i) const
{
    return i >= 0 && i < itemCount() ? mitemInfo[size_t(i)].fields : noFields();
}

QString Document::field(int i, int n) const
{
    const QStringList &f = fields(i);
    return n >= 0 && n < f.size() ? f[n] : QString();
}

void Document::setField(int i, int n, const QString &value)
{
    if (i < 0 || i >= itemCount() || n < 0)
        return;
    Line &l = mitemInfo[size_t(i)];
    while (l.fields.size() <= n)
        l.fields << QString();
    l.fields[n] = value;
    l.changed = true;
    mitems[i] = l.fields.join(QLatin1Char('|'));
}

QString Document::writtenText() const
{
    QString out = mform.lead;
    size_t next = 0; // the next line as read that is not yet written
    // The skipped lines up to (not including) the line as read at `to`.
    auto skippedUpTo = [&](size_t to) {
        for (; next < to && next < mlines.size(); ++next)
            if (!mlines[next].entry && !mlines[next].removed)
                out += mlines[next].text + mlines[next].end;
    };
    auto write = [&](const QStringList &texts, const std::vector<Line> &infos) {
        for (size_t i = 0; i < infos.size(); ++i) {
            const Line &l = infos[i];
            if (l.source < 0) {
                out += texts[qsizetype(i)] + QLatin1Char('\r');
                continue;
            }
            skippedUpTo(size_t(l.source));
            const SourceLine &s = mlines[size_t(l.source)];
            if (l.changed)
                out += texts[qsizetype(i)] + (s.end.isEmpty() ? QStringLiteral("\r") : s.end);
            else
                out += s.text + s.end;
            next = qMax(next, size_t(l.source) + 1);
        }
    };
    write(mheader, mheaderInfo);
    write(mitems, mitemInfo);
    skippedUpTo(mlines.size());
    return out;
}

quint64 Document::nextId()
{
    static std::atomic<quint64> ids{0};
    return ++ids;
}

quint64 Document::headerId(int i) const
{
    return i >= 0 && size_t(i) < mheaderInfo.size() ? mheaderInfo[size_t(i)].id : 0;
}

quint64 Document::itemId(int i) const
{
    return i >= 0 && size_t(i) < mitemInfo.size() ? mitemInfo[size_t(i)].id : 0;
}

Document::Line *Document::find(quint64 id, int *hint, bool *header) const
{
    // Hints count the header lines first, then the section and element lines.
    auto &self = const_cast<Document &>(*this);
    const int heads = int(self.mheaderInfo.size());
    auto at = [&](int n) -> Line & {
        return n < heads ? self.mheaderInfo[size_t(n)] : self.mitemInfo[size_t(n - heads)];
    };
    const int all = heads + int(self.mitemInfo.size());
    if (id == 0)
        return nullptr;
    int n = hint && *hint >= 0 && *hint < all && at(*hint).id == id ? *hint : -1;
    for (int k = 0; n < 0 && k < all; ++k)
        if (at(k).id == id)
            n = k;
    if (n < 0)
        return nullptr;
    if (hint)
        *hint = n;
    *header = n < heads;
    return &at(n);
}

const QStringList *Document::lineFields(quint64 id, bool asRead, int *hint) const
{
    bool header = false;
    const Line *l = find(id, hint, &header);
    if (!l)
        return nullptr;
    return asRead && !l->changed && !l->readFields.isEmpty() ? &l->readFields : &l->fields;
}

bool Document::setLine(quint64 id, const QString &text, int *hint)
{
    bool header = false;
    int at = hint ? *hint : -1;
    Line *l = find(id, &at, &header);
    if (!l)
        return false;
    if (hint)
        *hint = at;
    if (header) {
        mheader[at] = text;
        put(mheaderInfo, at, text);
    } else {
        const int i = at - int(mheaderInfo.size());
        mitems[i] = text;
        put(mitemInfo, i, text);
    }
    return true;
}


} // namespace label
