// The layout object model: the element, section and print-time field
// readers and writers, both forms of the layout reader, and the writer of
// the versioned form. Data loading is in layoutdata.cpp.
#include "layout/labelmodel.h"
#include "label/document.h"
#include "platform/savefile.h"

#include "records/openlayout.h"
#include "state/filetypes.h"
#include "state/labelrun.h"
#include "db/databaseutils.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "ui/uiservice.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace LabelManager {

namespace {

constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
const QChar kCR(13);
const QChar kPlusMinus(0xB1);

QString crText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), kCR);
    return t;
}

// The value of a field "key=value": between the first and the second "=".
QString valueOf(const QString &field)
{
    return field.section(QLatin1Char('='), 1, 1);
}

// A decimal number with "." in every locale; text that is none reads 0.
double decimal(const QString &text)
{
    const double v = parselabels::cdblg(text);
    return std::isfinite(v) ? v : 0;
}

Millimetres mm(const QString &text)
{
    return Millimetres(decimal(text));
}

int wholeNumber(const QString &text)
{
    return parselabels::wholeNumberOf(text);
}

// The text after the first marker up to the first ">" that ends a line (to
// the end of the text when none does); found tells whether the marker is
// there at all.
// The value after a marker, to the end of its line and without the ">" that
// closes it; next (when given) is where the line after it starts. A line
// without its ">" ends at its line end all the same: its value never takes
// in the lines after it, which a save would then write into it. The search
// starts at start; given lineStart, only a marker that begins a line counts.
QString lineValue(const QString &text, const QString &marker, bool *found = nullptr, qsizetype *next = nullptr,
                  qsizetype start = 0, bool lineStart = false)
{
    qsizetype at = text.indexOf(marker, start, CI);
    while (lineStart && at > 0 && text.at(at - 1) != kCR)
        at = text.indexOf(marker, at + 1, CI);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    qsizetype end = text.indexOf(kCR, from);
    if (end < 0)
        end = text.size();
    if (next)
        *next = end < text.size() ? end + 1 : end;
    QString value = text.mid(from, end - from);
    if (value.endsWith(QLatin1Char('>')))
        value.chop(1);
    return value;
}

bool equalsCI(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), CI) == 0;
}

} // namespace

QString plainDecimal(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 7);
    if (s.contains(QLatin1Char('e'))) {
        // Seven significant digits written out in full.
        const double r = s.toDouble();
        const int magnitude = int(std::floor(std::log10(std::fabs(r))));
        s = QString::number(r, 'f', qMax(0, 6 - magnitude));
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// ---- Element ----------------------------------------------------------------

namespace {

using Values = KorvaneLabelItem::Values;

// Where in a line a value came from: its first and last piece.
struct Origin {
    qsizetype from = -1, to = -1;
};
// Keys: "<" for the kind piece, "x", "y", "w", "h", "data", and every other
// pair's key case-folded ("scale" for a barcode's "W").
using Origins = QHash<QString, Origin>;

template <class Unit> void across(Values &v, lengths::LengthPair &length, Unit u)
{
    length.set(u);
    v.refreshRight();
}

template <class Unit> void down(Values &v, lengths::LengthPair &length, Unit u)
{
    length.set(u);
    v.refreshBottom();
}

struct ElementReader {
    Values &e;
    const QStringList &pieces;
    QString last;
    Origins *origins = nullptr;
    // The line holds a "Scale" pair of its own: a barcode's scale is that
    // pair, in its place, and its "W" (the width the writer writes) gives
    // nothing, so the line reads back with its pairs in the same order.
    bool scalePair = false;

    void came(const QString &key, qsizetype from, qsizetype to)
    {
        if (origins)
            (*origins)[key.toCaseFolded()] = {from, to};
    }

    // Reads the pieces from one on. A "Data" value with an odd number of
    // double quotes opens a quoted value that takes the following pieces
    // (with their "|") until the quotes balance. When the line ends with the
    // quote still open, the quote was no quoting (an inch mark): the value
    // stands as read and the pieces after it are read as pairs again.
    void read(qsizetype from, bool quoting)
    {
        QString held;
        bool open = false;
        qsizetype openedAt = -1;
        QString openedValue;
        for (qsizetype i = from; i < pieces.size(); ++i) {
            QString p = pieces[i];
            if (p.isEmpty() || p == QLatin1String(">"))
                continue;
            if (open) {
                held += QLatin1Char('|') + p;
                if (held.count(QLatin1Char('"')) % 2)
                    continue;
                e.data = held;
                came(QStringLiteral("data"), openedAt, i);
                held.clear();
                open = false;
                continue;
            }
            if (p.startsWith(QLatin1Char('<'))) {
                e.type = p.section(QLatin1Char('='), 0, 0).remove(QLatin1Char('<'));
                e.rotation = p.endsWith(QLatin1Char('.')) ? wholeNumber(valueOf(p)) : 0;
                came(QStringLiteral("<"), i, i);
                continue;
            }
            if (!p.contains(QLatin1Char('=')))
                continue;
            if (p.compare(last, CI) == 0 && p.contains(QLatin1Char('>')))
                p.chop(1);
            const QString key = p.section(QLatin1Char('='), 0, 0);
            const QString value = valueOf(p);
            if (equalsCI(key, "X")) {
                across(e, e.x, mm(value));
                came(QStringLiteral("x"), i, i);
            } else if (equalsCI(key, "Y")) {
                down(e, e.y, mm(value));
                came(QStringLiteral("y"), i, i);
            } else if (equalsCI(key, "H")) {
                down(e, e.height, mm(value));
                came(QStringLiteral("h"), i, i);
            } else if (equalsCI(key, "W")) {
                if (equalsCI(e.type, "Barcode")) {
                    if (!scalePair) {
                        e.properties.setValue(QStringLiteral("Scale"), value);
                        came(QStringLiteral("scale"), i, i);
                    }
                } else {
                    across(e, e.width, mm(value));
                    came(QStringLiteral("w"), i, i);
                }
            } else if (equalsCI(key, "Data")) {
                if (quoting && value.count(QLatin1Char('"')) % 2) {
                    held = value;
                    open = true;
                    openedAt = i;
                    openedValue = value;
                } else {
                    e.data = value;
                    came(QStringLiteral("data"), i, i);
                }
            } else if (!equalsCI(key, "Item")) {
                e.properties.setValue(key, value);
                came(key, i, i);
            }
        }
        if (open) {
            e.data = openedValue;
            came(QStringLiteral("data"), openedAt, openedAt);
            read(openedAt + 1, false);
        }
    }
};

Values readElement(const QStringList &pieces, Origins *origins = nullptr)
{
    Values v;
    ElementReader r{v, pieces, pieces.isEmpty() ? QString() : pieces.last(), origins};
    for (const QString &p : pieces)
        r.scalePair = r.scalePair || p.section(QLatin1Char('='), 0, 0).compare(QLatin1String("Scale"), CI) == 0;
    r.read(0, true);
    return v;
}

// Where a pair the line does not hold yet goes: before the pieces that close
// the line ("" and ">"), so the fields before it keep their places.
qsizetype insertionPoint(const QStringList &f)
{
    qsizetype at = f.size();
    while (at > 1 && (f[at - 1].isEmpty() || f[at - 1] == QLatin1String(">")))
        --at;
    return at;
}

} // namespace

KorvaneLabelItem::KorvaneLabelItem(const QString &line) : mline(line), munread(true) {}

KorvaneLabelItem::KorvaneLabelItem(const QString &kind, Pixels x, Pixels y, Pixels width, Pixels height,
                                   const QString &text)
{
    mv.type = kind;
    across(mv, mv.x, x);
    down(mv, mv.y, y);
    across(mv, mv.width, width);
    down(mv, mv.height, height);
    mv.data = text;
}

const KorvaneLabelItem::Values &KorvaneLabelItem::values() const
{
    if (mdoc) {
        // A line that left the document leaves the values as read last.
        const QStringList *f = mdoc->lineFields(mid, true, &mhint);
        if (!f) {
            mdoc = nullptr;
            mid = 0;
            mread.clear();
        } else if (*f != mread) {
            mread = *f;
            mv = readElement(mread);
        }
    } else if (munread) {
        munread = false;
        mv = readElement(mline.split(QLatin1Char('|')));
        mline.clear();
    }
    return mv;
}

void KorvaneLabelItem::viewLine(label::Document *document, quint64 line)
{
    int at = -1;
    if (!document || !document->lineFields(line, true, &at))
        return; // no such line: the element holds what it holds
    mdoc = document;
    mid = line;
    mhint = at;
    mline.clear();
    munread = false;
    mread.clear();
    values();
}

void KorvaneLabelItem::writeField(const QString &key, const QString &value)
{
    if (!mdoc)
        return;
    const QStringList *now = mdoc->lineFields(mid, false, &mhint);
    if (!now)
        return;
    QStringList f = *now;
    Origins origins;
    readElement(f, &origins);
    const auto it = origins.constFind(key.toCaseFolded());
    if (it != origins.cend()) {
        // The key as the line spells it ("W" for a barcode's scale), and
        // the ">" that closes the line when the piece is its last.
        const QString spelled = f[it->from].section(QLatin1Char('='), 0, 0);
        const bool closes = it->to == f.size() - 1 && f[it->to].endsWith(QLatin1Char('>'));
        f[it->from] = spelled + QLatin1Char('=') + value + (closes ? QStringLiteral(">") : QString());
        f.remove(it->from + 1, it->to - it->from);
    } else {
        const qsizetype at = insertionPoint(f);
        if (at == f.size() && at > 1 && f[at - 1].endsWith(QLatin1Char('>'))) {
            // An older line closed by its last pair ("Align=Left>"): the
            // new pair takes the ">".
            f[at - 1].chop(1);
            f << key + QLatin1Char('=') + value + QLatin1Char('>');
        } else {
            f.insert(at, key + QLatin1Char('=') + value);
        }
    }
    mdoc->setLine(mid, f.join(QLatin1Char('|')), &mhint);
    // The values stay as set (the pixel twins exactly), read for this text.
    if (const QStringList *read = mdoc->lineFields(mid, true, &mhint))
        mread = *read;
}

void KorvaneLabelItem::writeKind()
{
    if (!mdoc)
        return;
    const QStringList *now = mdoc->lineFields(mid, false, &mhint);
    if (!now)
        return;
    QStringList f = *now;
    Origins origins;
    readElement(f, &origins);
    const QString piece = QLatin1Char('<') + mv.type +
                          (mv.rotation ? QLatin1Char('=') + QString::number(mv.rotation) + QLatin1Char('.') : QString());
    const auto it = origins.constFind(QStringLiteral("<"));
    if (it != origins.cend())
        f[it->from] = piece;
    else
        f.prepend(piece);
    mdoc->setLine(mid, f.join(QLatin1Char('|')), &mhint);
    if (const QStringList *read = mdoc->lineFields(mid, true, &mhint))
        mread = *read;
}

void KorvaneLabelItem::setType(const QString &kind)
{
    values();
    mv.type = kind;
    writeKind();
}

void KorvaneLabelItem::setRotation(int degrees)
{
    values();
    mv.rotation = degrees;
    writeKind();
}

void KorvaneLabelItem::setData(const QString &text)
{
    values();
    mv.data = text;
    writeField(QStringLiteral("Data"), text);
}

void KorvaneLabelItem::setProperty(const QString &key, const QString &value)
{
    values();
    mv.properties.setValue(key, value);
    writeField(key, value);
}

bool KorvaneLabelItem::removeProperty(const QString &key)
{
    values();
    if (!mv.properties.Remove(key))
        return false;
    if (!mdoc)
        return true;
    const QStringList *now = mdoc->lineFields(mid, false, &mhint);
    if (!now)
        return true;
    QStringList f = *now;
    Origins origins;
    readElement(f, &origins);
    const auto it = origins.constFind(key.toCaseFolded());
    if (it == origins.cend())
        return true;
    // A pair that closed the line ("Image=x>") hands its ">" to the piece
    // before it.
    const bool closes = it->to == f.size() - 1 && f[it->to].endsWith(QLatin1Char('>'));
    f.remove(it->from, it->to - it->from + 1);
    if (closes && !f.isEmpty())
        f.last() += QLatin1Char('>');
    mdoc->setLine(mid, f.join(QLatin1Char('|')), &mhint);
    if (const QStringList *read = mdoc->lineFields(mid, true, &mhint))
        mread = *read;
    return true;
}

template <class Unit> void KorvaneLabelItem::setLength(Length which, Unit v)
{
    values();
    switch (which) {
    case Length::X: across(mv, mv.x, v); break;
    case Length::Y: down(mv, mv.y, v); break;
    case Length::Width: across(mv, mv.width, v); break;
    case Length::Height: down(mv, mv.height, v); break;
    }
    lengthWritten(which);
}
template void KorvaneLabelItem::setLength(Length, Millimetres);
template void KorvaneLabelItem::setLength(Length, Pixels);

void KorvaneLabelItem::lengthWritten(Length which)
{
    switch (which) {
    case Length::X: writeField(QStringLiteral("X"), plainDecimal(mv.x.mm.value)); break;
    case Length::Y: writeField(QStringLiteral("Y"), plainDecimal(mv.y.mm.value)); break;
    case Length::Height: writeField(QStringLiteral("H"), plainDecimal(mv.height.mm.value)); break;
    case Length::Width:
        // A barcode's "W" is its scale: its width is the model's alone and
        // reads 0 again when the line is read again.
        if (!equalsCI(mv.type, "Barcode"))
            writeField(QStringLiteral("W"), plainDecimal(mv.width.mm.value));
        break;
    }
}

QString KorvaneLabelItem::GetProperty(const QString &key) const
{
    const Dictionary &p = properties();
    return p.HasKey(key) ? Dictionary::textOf(p.Value(key)) : QString();
}

QRect KorvaneLabelItem::Rect() const
{
    const Values &v = values();
    const int w = v.turned() ? v.height.px.value : v.width.px.value;
    const int h = v.turned() ? v.width.px.value : v.height.px.value;
    return QRect(v.x.px.value, v.y.px.value, w, h);
}

void KorvaneLabelItem::SetRect(const QRectF &r)
{
    double w = r.width(), h = r.height();
    if (values().turned())
        std::swap(w, h);
    auto px = [](double v) {
        const double t = std::trunc(v);
        if (std::isnan(t))
            return Pixels(0);
        return Pixels(int(qBound(double(std::numeric_limits<int>::min()), t, double(std::numeric_limits<int>::max()))));
    };
    setXPx(px(r.left()));
    setYPx(px(r.top()));
    setWidthPx(px(w));
    setHeightPx(px(h));
}

QString KorvaneLabelItem::StringValue() const
{
    const Values &v = values();
    QString s = QLatin1Char('<') + v.type + QLatin1String("|X=") + plainDecimal(v.x.mm.value) + QLatin1String("|Y=") +
                plainDecimal(v.y.mm.value) + QLatin1String("|W=") + plainDecimal(v.width.mm.value) +
                QLatin1String("|H=") + plainDecimal(v.height.mm.value);
    if (!v.data.isEmpty())
        s += QLatin1String("|Data=") + v.data;
    s += QLatin1Char('|');
    // A barcode without a scale (a line without its "W") would take the
    // "W" written above as its scale when read again: the scale it reads
    // then is written as its first pair, so the line reads back the same.
    if (equalsCI(v.type, "Barcode") && (!v.properties.HasKey(QStringLiteral("Scale")) || Dictionary::textOf(v.properties.Value(QStringLiteral("Scale"))).isEmpty()))
        s += QLatin1String("Scale=") + plainDecimal(v.width.mm.value) + QLatin1Char('|');
    for (int i = 0; i < v.properties.Count(); ++i) {
        const QString key = v.properties.Key(i);
        if (equalsCI(key, "image"))
            continue;
        const QString value = Dictionary::textOf(v.properties.Value(key));
        if (value.isEmpty())
            continue;
        s += key + QLatin1Char('=') + value + QLatin1Char('|');
    }
    return s + QLatin1Char('>');
}

// ---- Section and print-time field -----------------------------------------

KorvaneLabelSection::KorvaneLabelSection(const QString &text)
{
    const QStringList lines = text.split(kCR);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (i == 0) {
            Title = line.section(QLatin1Char('='), 0, 0).remove(QLatin1Char('<'));
            mHeight.set(mm(valueOf(line).remove(QLatin1Char('>'))));
            mopening = line;
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.compare(QLatin1String("</") + Title + QLatin1Char('>'), CI) == 0)
            continue;
        items.push_back(std::make_shared<KorvaneLabelItem>(line));
    }
}

const LengthPair &KorvaneLabelSection::height() const
{
    if (mdoc) {
        const QStringList *f = mdoc->lineFields(mid, true, &mhint);
        if (!f) {
            mdoc = nullptr;
            mid = 0;
            mread.clear();
        } else if (*f != mread) {
            mread = *f;
            mHeight.set(mm(valueOf(mread.join(QLatin1Char('|'))).remove(QLatin1Char('>'))));
        }
    }
    return mHeight;
}

void KorvaneLabelSection::setHeight(Millimetres h)
{
    height();
    mHeight.set(h);
    heightWritten();
}

void KorvaneLabelSection::setHeightPx(Pixels p)
{
    height();
    mHeight.set(p);
    heightWritten();
}

void KorvaneLabelSection::heightWritten()
{
    if (!mdoc)
        return;
    const QStringList *now = mdoc->lineFields(mid, false, &mhint);
    if (!now)
        return;
    // "<Name=height>": the name as the line spells it.
    const QString line = now->join(QLatin1Char('|'));
    mdoc->setLine(mid, line.section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + plainDecimal(mHeight.mm.value) +
                           QLatin1Char('>'),
                  &mhint);
    if (const QStringList *read = mdoc->lineFields(mid, true, &mhint))
        mread = *read;
}

void KorvaneLabelSection::viewLine(label::Document *document, quint64 line)
{
    int at = -1;
    if (!document || !document->lineFields(line, true, &at))
        return;
    mdoc = document;
    mid = line;
    mhint = at;
    mopening.clear();
    mread.clear();
    height();
}

QString KorvaneLabelSection::StringValue() const
{
    QString s = QLatin1Char('<') + Title + QLatin1Char('=') + plainDecimal(height().mm.value) + QLatin1Char('>') + kCR;
    for (const ItemPtr &item : items)
        s += item->StringValue() + kCR;
    return s + QLatin1String("</") + Title + QLatin1Char('>') + kCR;
}

KorvaneOnScreenField::KorvaneOnScreenField(const QString &prompt, const QString &definition)
    : name(prompt), popup(true)
{
    const QStringList parts = definition.split(QLatin1Char('^'));
    popupItems = parts.value(2);
    defaultValue = parts.value(3);
}

KorvaneOnScreenField::KorvaneOnScreenField(const QString &prompt, const QString &table, const QString &query,
                                           const QString &returned, const QString &initial)
    : name(prompt), database(table), sql(query), field(returned), defaultValue(initial)
{
}

// ---- Layout -----------------------------------------------------------------

QString csvStartFolder(const KorvaneLabelLayout *layout, const label::LayoutSource &source)
{
    for (const QString &folder : {layout && !layout->csvPath.isEmpty() ? QFileInfo(layout->csvPath).absolutePath()
                                                                         : QString(),
                                  source.csvFolder}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

QString chooseCsvFile(const QString &startIn)
{
    return ui::service().chooseFileIn(QStringLiteral("CSV file"), FileTypes::TextCsv().filter(),
                                      QStringLiteral("Select a CSV file"), startIn);
}

// A layout's object is held by its document; the open layout's document is
// never destroyed: the layout's database handle must not be closed after the
// database drivers are gone at exit.
LayoutPtr CurrentLabelLayout(const label::Document &doc) { return doc.model; }

void setCurrentLabelLayout(label::Document &doc, const LayoutPtr &layout)
{
    LayoutPtr &open = doc.model;
    if (open && open->db)
        databaseutils::dbclose(open->db);
    open = layout;
}

KorvaneLabelLayout::KorvaneLabelLayout() = default;
KorvaneLabelLayout::~KorvaneLabelLayout() = default;

KorvaneLabelLayout::KorvaneLabelLayout(parselabels::OpenLayout &layout, parselabels::RunState &run,
                                       const LayoutFile &file, bool withoutRecords)
    : recordsLeftOut(withoutRecords)
{
    if (file.path.isEmpty() || !QFileInfo(file.path).isFile())
        return;
    filepath = file.path;
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    readText(parselabels::decodeLayoutBytes(f.readAll()), Mode::Load, &layout, &run);
}

KorvaneLabelLayout::KorvaneLabelLayout(parselabels::OpenLayout &layout, parselabels::RunState &run,
                                       const LayoutFile &file, const QString &text, bool withoutRecords)
    : filepath(file.path), recordsLeftOut(withoutRecords)
{
    readText(text, Mode::Load, &layout, &run);
}

std::shared_ptr<KorvaneLabelLayout> KorvaneLabelLayout::readWithoutData(const LayoutFile &file)
{
    if (file.path.isEmpty() || !QFileInfo(file.path).isFile())
        return nullptr;
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    auto layout = std::make_shared<KorvaneLabelLayout>();
    layout->filepath = file.path;
    layout->readText(parselabels::decodeLayoutBytes(f.readAll()), Mode::Reload);
    return layout;
}

void KorvaneLabelLayout::readText(const QString &text, Mode mode, parselabels::OpenLayout *layout,
                                  parselabels::RunState *run)
{
    const QString copy = crText(text);
    // The newer form has its version line; an older layout whose text holds
    // "<Vers=" is still the older form.
    bool versioned = false;
    lineValue(copy, QStringLiteral("<Vers="), &versioned, nullptr, 0, true);
    if (!versioned) {
        if (mode == Mode::Load)
            loadOldLayout(*layout, *run, text);
        else
            ReloadOldLayoutWithoutData(copy);
        return;
    }
    readVersioned(copy, mode);
    if (mode == Mode::Load)
        loadDataSet(*layout, *run);
}

namespace {

// Header fields 7 and 8: the query and the data source with their flags.
void queryFlags(KorvaneLabelLayout &l, const QString &field)
{
    l.sqlString = field;
    if (field == QLatin1String(","))
        l.serialNumbersLabel = true;
    else if (field == QLatin1String("*"))
        l.OSFLabel = true;
}

void sourceFlags(KorvaneLabelLayout &l, const QString &field, bool all)
{
    l.database = field;
    if (field == QLatin1String("~"))
        l.csvLabel = true;
    else if (!all)
        return;
    else if (equalsCI(field, "Excel"))
        l.excelLabel = true;
    else if (equalsCI(field, "ODBC"))
        l.odbcLabel = true;
    else if (equalsCI(field, "Filemaker"))
        l.filemakerLabel = true;
    else if (!field.isEmpty())
        l.dbLabel = true;
}

// Reads a header field that both forms keep at the same place: all of the
// first eleven but the second (the top margin in the versioned form, the
// header height in the older one). False for any other field.
bool sharedHeaderField(KorvaneLabelLayout &l, qsizetype i, const QString &field, bool load)
{
    const QString v = valueOf(field);
    switch (i) {
    case 0: l.password = v; break;
    case 2: l.setLeftMargin(mm(v)); break;
    case 3: l.itemsAcross = wholeNumber(v); break;
    case 4: l.itemsDown = wholeNumber(v); break;
    case 5: l.setWidth(mm(v)); break;
    case 6: l.setHeight(mm(v)); break;
    case 7:
        if (load)
            queryFlags(l, field);
        else
            l.sqlString = field;
        break;
    case 8: sourceFlags(l, field, load); break;
    case 9: l.setPageWidth(mm(v)); break;
    case 10: l.setPageHeight(mm(v)); break;
    default: return false;
    }
    return true;
}

} // namespace

void KorvaneLabelLayout::readVersioned(const QString &copy, Mode mode)
{
    const bool load = mode == Mode::Load;
    const QStringList f = copy.section(kCR, 0, 0).split(QLatin1Char('|'));
    const qsizetype fields = qMin<qsizetype>(f.size(), load ? 13 : 11);
    for (qsizetype i = 0; i < fields; ++i) {
        if (sharedHeaderField(*this, i, f[i], load))
            continue;
        if (i == 1)
            setTopMargin(mm(valueOf(f[i])));
        else if (i == 12 && f[i].trimmed().compare(QLatin1String("True"), CI) == 0)
            invoice = true;
    }

    // The title, print-time field and headings lines are found by their
    // marker at the start of a line after the header line, wherever they
    // stand. A marker inside another line is that line's data: a password
    // or query ending with "<OSF" is written back followed by the header's
    // "|", and a field named "x<Headings=y" is written in the print-time
    // field line; either would read as another line the next time.
    const qsizetype headerEnd = copy.indexOf(kCR);
    const qsizetype afterHeader = headerEnd < 0 ? copy.size() : headerEnd + 1;
    title = lineValue(copy, QStringLiteral("<Title="), nullptr, nullptr, afterHeader, true);

    bool hasOsf = false;
    const QString osf = lineValue(copy, QStringLiteral("<OSF|"), &hasOsf, nullptr, afterHeader, true);
    if (hasOsf) {
        for (const QString &piece : osf.split(QLatin1Char('|'))) {
            if (piece.section(kPlusMinus, 0, 0).isEmpty() || piece.endsWith(QLatin1Char('>')))
                continue;
            const QStringList p = piece.split(kPlusMinus);
            fieldNames.emplace_back(p.value(0), p.value(1), p.value(2), p.value(3), p.value(4));
        }
    }

    bool hasHeadings = false;
    qsizetype from = 0;
    const QString inner = lineValue(copy, QStringLiteral("<Headings="), &hasHeadings, &from, afterHeader, true);
    if (!hasHeadings)
        return;
    const QString line = QLatin1String("<Headings=") + inner + QLatin1Char('>') + kCR;
    const QStringList pieces = line.split(QLatin1Char('|'));
    if (pieces.size() > 1) {
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QString &p = pieces[i];
            if (p.isEmpty() || p.endsWith(QLatin1Char('>')) || p.endsWith(kCR))
                continue;
            if (i == 0)
                listTitle = valueOf(p).section(QLatin1Char('>'), 0, 0);
            else
                headings << p;
        }
    }

    // The sections end where the same headings line starts a line again
    // (an element line that merely ends with that text does not end them).
    const qsizetype again = copy.indexOf(QString(kCR) + line, from - 1, CI);
    const QString rest = again < 0 ? copy.mid(from) : copy.mid(from, again + 1 - from);
    // Sections line by line: a section's block runs from its opening line to
    // a closing line of its own ("</Name>", no "|"). An element line is never
    // one, whatever its data holds ("</Body>", "<Footer=" ...), so it stays
    // in its section; a block left open at the end is not a section. An
    // opening line "<Name=height>" holds no "|" either: a name holding one
    // would write a closing line that no longer closes.
    QStringList block;
    for (const QString &raw : rest.split(kCR)) {
        const QString line = raw.trimmed();
        if (block.isEmpty()) {
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && !line.contains(QLatin1Char('|')))
                block << line;
            continue;
        }
        block << line;
        if (line.startsWith(QLatin1String("</")) && line.endsWith(QLatin1Char('>')) && !line.contains(QLatin1Char('|'))) {
            sections.push_back(std::make_shared<KorvaneLabelSection>(block.join(kCR)));
            block.clear();
        }
    }
}

void KorvaneLabelLayout::loadOldLayout(parselabels::OpenLayout &layout, parselabels::RunState &run, const QString &text)
{
    readOld(text, Mode::Load);
    loadDataSet(layout, run);
}

void KorvaneLabelLayout::ReloadOldLayoutWithoutData(const QString &text)
{
    readOld(text, Mode::Reload);
}

void KorvaneLabelLayout::readOld(const QString &source, Mode mode)
{
    const bool load = mode == Mode::Load;
    const QString text = crText(source);
    const QStringList f = text.section(kCR, 0, 0).split(QLatin1Char('|'));
    int headerHeight = 0;
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (sharedHeaderField(*this, i, f[i], load))
            continue;
        if (i == 1) {
            headerHeight = wholeNumber(valueOf(f[i]));
            setTopMargin(Millimetres(0));
            continue;
        }
        const QString t = f[i].trimmed();
        if (load && equalsCI(t, "I")) {
            invoice = true;
            continue;
        }
        if (t.isEmpty() || f[i].endsWith(QLatin1Char('>')))
            continue;
        const QStringList parts = f[i].split(QLatin1Char('^'));
        const QString kind = parts.value(1);
        if (load && equalsCI(kind, "P"))
            fieldNames.emplace_back(parts.value(0), f[i]);
        else
            fieldNames.emplace_back(parts.value(0), kind.section(QLatin1Char('~'), 0, 0),
                                    kind.section(QLatin1Char('~'), 1, 1), parts.value(2), parts.value(3));
    }

    title = lineValue(text, QStringLiteral("<Title="));

    // A band's marker counts where it begins a line (blanks before it
    // aside), or, for a closing marker, right after its opening one on the
    // same line ("<Header></Header>"). An element's text may hold the same
    // characters ("<Footer=" typed into a text), and that text marks no band:
    // the element stays whole in its section.
    auto markerAt = [&text](const QString &marker, qsizetype from, qsizetype sameLine) {
        for (qsizetype at = text.indexOf(marker, from, CI); at >= 0; at = text.indexOf(marker, at + 1, CI)) {
            qsizetype before = at;
            while (before > 0 && (text.at(before - 1) == QLatin1Char(' ') || text.at(before - 1) == QLatin1Char('\t')))
                --before;
            if (before == 0 || text.at(before - 1) == kCR || before == sameLine)
                return at;
        }
        return qsizetype(-1);
    };
    // A band from its opening marker to its closing one, with where it
    // starts and where the text after it starts (past the end when it is
    // not closed); a band not there is its two markers alone.
    struct Band {
        QString text;
        qsizetype at = -1, after = -1;
    };
    auto block = [&](const QString &open, const QString &close) {
        Band b;
        b.at = markerAt(open, 0, -1);
        if (b.at < 0) {
            b.text = open + close;
            return b;
        }
        const qsizetype from = b.at + open.size();
        const qsizetype end = markerAt(close, from, from);
        b.text = open + (end < 0 ? text.mid(from) : text.mid(from, end - from)) + close;
        b.after = end < 0 ? text.size() + 1 : end + close.size();
        return b;
    };
    // The header block: its "<Headings=" line gives the list title and the
    // headings; its other lines are the Header section.
    const Band header = block(QStringLiteral("<Header>"), QStringLiteral("</Header>"));
    auto opens = [](const QString &line, const char *marker) {
        return line.trimmed().startsWith(QLatin1String(marker), CI);
    };
    QString headerText;
    for (const QString &line : header.text.split(kCR)) {
        if (opens(line, "<Headings=")) {
            const QStringList pieces = line.split(QLatin1Char('|'));
            listTitle = valueOf(pieces[0]).section(QLatin1Char('>'), 0, 0);
            for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
                headings << pieces[i];
        } else if (opens(line, "<Header>")) {
            headerText += QLatin1String("<Header=") + QString::number(headerHeight) + QLatin1Char('>') + kCR;
        } else {
            headerText += line + kCR;
        }
    }
    const auto head = std::make_shared<KorvaneLabelSection>(headerText.trimmed());
    sections.push_back(head);

    const Band footer = block(QStringLiteral("<Footer="), QStringLiteral("</Footer>"));
    const auto foot = std::make_shared<KorvaneLabelSection>(footer.text);

    // The body: what stands between the header and the footer that follows
    // it (to the end of the text without one).
    QString body;
    if (header.at >= 0) {
        const qsizetype from = header.after;
        body = footer.at < from ? text.mid(from) : text.mid(from, footer.at - from);
    }
    // The closing line stands on a line of its own, so the last body line
    // keeps its own end (a last pair "Align=Left>" stays "Left").
    const auto bodySection =
        std::make_shared<KorvaneLabelSection>(QLatin1String("<Body=0>") + body + kCR + QLatin1String("</Body>"));
    bodySection->setHeight(pageHeight() - (head->Height() + foot->Height()));
    sections.push_back(bodySection);
    sections.push_back(foot);
}

void KorvaneLabelLayout::AddItem(int section, const ItemPtr &item)
{
    if (section < 0 || section >= int(sections.size()))
        return;
    sections[size_t(section)]->items.push_back(item);
}

int KorvaneLabelLayout::viewDocument(label::Document &doc)
{
    // The document's lines in file order with the text the file holds.
    struct Held {
        quint64 id;
        QString text;
    };
    std::vector<Held> lines;
    for (int i = 0; i < int(doc.header().size()); ++i)
        lines.push_back({doc.headerId(i), QString()});
    for (int i = 0; i < doc.itemCount(); ++i)
        lines.push_back({doc.itemId(i), QString()});
    for (Held &h : lines)
        if (const QStringList *f = doc.lineFields(h.id, true))
            h.text = f->join(QLatin1Char('|'));

    // Sections and their elements stand in file order; an element that is
    // not a whole line of the document (text the reader cut out of a line)
    // finds none and keeps its own values.
    int viewing = 0;
    size_t next = 0;
    auto match = [&](const QString &own) -> quint64 {
        for (size_t k = next; k < lines.size(); ++k) {
            if (lines[k].text == own) {
                next = k + 1;
                return lines[k].id;
            }
        }
        return 0;
    };
    for (const SectionPtr &section : sections) {
        if (!section)
            continue;
        if (!section->mdoc && !section->mopening.isEmpty())
            if (const quint64 id = match(section->mopening))
                section->viewLine(&doc, id);
        for (const ItemPtr &item : section->items) {
            if (!item || !item->munread)
                continue;
            if (const quint64 id = match(item->mline.trimmed())) {
                item->viewLine(&doc, id);
                ++viewing;
            }
        }
    }
    return viewing;
}

bool KorvaneLabelLayout::HasSection(const QString &name) const
{
    return Section(name) != nullptr;
}

SectionPtr KorvaneLabelLayout::Section(const QString &name) const
{
    for (const SectionPtr &s : sections)
        if (s->Title.compare(name, CI) == 0)
            return s;
    return nullptr;
}

QString KorvaneLabelLayout::versionedText() const
{
    QString s = QLatin1String("<Label");
    if (!password.isEmpty())
        s += QLatin1Char('=') + password;
    s += QLatin1String("|T=") + plainDecimal(topMargin().value) + QLatin1String("|L=") +
         plainDecimal(leftMargin().value) + QLatin1String("|A=") + QString::number(itemsAcross) +
         QLatin1String("|D=") + QString::number(itemsDown) + QLatin1String("|W=") + plainDecimal(width().value) +
         QLatin1String("|H=") + plainDecimal(height().value) + QLatin1Char('|') + sqlString + QLatin1Char('|') +
         database + QLatin1String("|PW=") + plainDecimal(pageWidth().value) + QLatin1String("|PH=") +
         plainDecimal(pageHeight().value) + QLatin1String("|False|>") + kCR;
    s += QLatin1String("<Vers=") + plainDecimal(labelVersion) + QLatin1Char('>') + kCR;
    s += QLatin1String("<Title=") + title + QLatin1Char('>') + kCR;
    s += QLatin1String("<OSF|");
    for (const KorvaneOnScreenField &f : fieldNames) {
        if (f.name.isEmpty())
            continue;
        // "±" separates a field's parts: one inside a name, table or query
        // (the older form's fields may hold one) would cut it, and the field
        // would read back as another, so it is left out.
        const auto part = [](QString t) { return t.remove(kPlusMinus); };
        const QString name = part(f.name);
        if (name.isEmpty())
            continue;
        const QString table = part(f.database);
        QString piece = table.isEmpty() ? name : name + kPlusMinus + table + kPlusMinus + part(f.sql);
        // A piece ending with ">" is passed over when read: an empty part
        // after it keeps the field (a query ending with ">", a name ">").
        if (piece.endsWith(QLatin1Char('>')))
            piece += kPlusMinus;
        s += piece + QLatin1Char('|');
    }
    s += QLatin1Char('>') + kCR;
    s += QLatin1String("<Headings=") + listTitle + QLatin1Char('|');
    for (const QString &h : headings)
        if (!h.isEmpty())
            s += h + QLatin1Char('|');
    s += QLatin1Char('>') + kCR;
    for (const SectionPtr &section : sections)
        s += section->StringValue();
    return s;
}

bool KorvaneLabelLayout::Save(const QString &path, QString *error) const
{
    if (path.isEmpty())
        return true;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(versionedText().toUtf8()) < 0 || !platform::commitWhole(out)) {
        if (error)
            *error = platform::failureText(out);
        return false;
    }
    parselabels::layoutFileWritten();
    return true;
}

} // namespace LabelManager
