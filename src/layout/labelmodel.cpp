// The layout object model: the element, section and print-time field
// readers and writers, both forms of the layout reader, and the writer of
// the versioned form. Data loading is in layoutdata.cpp.
#include "layout/labelmodel.h"

#include "state/layoutdocument.h"
#include "state/wiring.h"
#include "db/databaseutils.h"
#include "layout/loader.h"
#include "layout/macroman.h"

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
QString lineValue(const QString &text, const QString &marker, bool *found = nullptr)
{
    const qsizetype at = text.indexOf(marker, 0, CI);
    if (found)
        *found = at >= 0;
    if (at < 0)
        return {};
    const qsizetype from = at + marker.size();
    const qsizetype end = text.indexOf(QStringLiteral(">\r"), from);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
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

struct ElementReader {
    KorvaneLabelItem &e;
    const QStringList &pieces;
    QString last;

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
                held.clear();
                open = false;
                continue;
            }
            if (p.startsWith(QLatin1Char('<'))) {
                e.type = p.section(QLatin1Char('='), 0, 0).remove(QLatin1Char('<'));
                e.rotation = p.endsWith(QLatin1Char('.')) ? wholeNumber(valueOf(p)) : 0;
                continue;
            }
            if (!p.contains(QLatin1Char('=')))
                continue;
            if (p.compare(last, CI) == 0 && p.contains(QLatin1Char('>')))
                p.chop(1);
            const QString key = p.section(QLatin1Char('='), 0, 0);
            const QString value = valueOf(p);
            if (equalsCI(key, "X")) {
                e.setX(mm(value));
            } else if (equalsCI(key, "Y")) {
                e.setY(mm(value));
            } else if (equalsCI(key, "H")) {
                e.setHeight(mm(value));
            } else if (equalsCI(key, "W")) {
                if (equalsCI(e.type, "Barcode"))
                    e.properties.setValue(QStringLiteral("Scale"), value);
                else
                    e.setWidth(mm(value));
            } else if (equalsCI(key, "Data")) {
                if (quoting && value.count(QLatin1Char('"')) % 2) {
                    held = value;
                    open = true;
                    openedAt = i;
                    openedValue = value;
                } else {
                    e.data = value;
                }
            } else if (!equalsCI(key, "Item")) {
                e.properties.setValue(key, value);
            }
        }
        if (open) {
            e.data = openedValue;
            read(openedAt + 1, false);
        }
    }
};

} // namespace

KorvaneLabelItem::KorvaneLabelItem(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char('|'));
    ElementReader r{*this, pieces, pieces.isEmpty() ? QString() : pieces.last()};
    r.read(0, true);
}

KorvaneLabelItem::KorvaneLabelItem(const QString &kind, Pixels x, Pixels y, Pixels width, Pixels height,
                                   const QString &text)
    : type(kind)
{
    setXPx(x);
    setYPx(y);
    setWidthPx(width);
    setHeightPx(height);
    data = text;
}

void KorvaneLabelItem::refreshRight()
{
    mright = mx + (turned() ? mheight : mwidth);
}

void KorvaneLabelItem::refreshBottom()
{
    mbottom = my + (turned() ? mwidth : mheight);
}

QString KorvaneLabelItem::GetProperty(const QString &key) const
{
    return properties.HasKey(key) ? Dictionary::textOf(properties.Value(key)) : QString();
}

QRect KorvaneLabelItem::Rect() const
{
    const int w = turned() ? mheight.px.value : mwidth.px.value;
    const int h = turned() ? mwidth.px.value : mheight.px.value;
    return QRect(mx.px.value, my.px.value, w, h);
}

void KorvaneLabelItem::SetRect(const QRectF &r)
{
    double w = r.width(), h = r.height();
    if (turned())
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
    QString s = QLatin1Char('<') + type + QLatin1String("|X=") + plainDecimal(mx.mm.value) + QLatin1String("|Y=") +
                plainDecimal(my.mm.value) + QLatin1String("|W=") + plainDecimal(mwidth.mm.value) +
                QLatin1String("|H=") + plainDecimal(mheight.mm.value);
    if (!data.isEmpty())
        s += QLatin1String("|Data=") + data;
    s += QLatin1Char('|');
    for (int i = 0; i < properties.Count(); ++i) {
        const QString key = properties.Key(i);
        if (equalsCI(key, "image"))
            continue;
        const QString value = Dictionary::textOf(properties.Value(key));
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
            setHeight(mm(valueOf(line).remove(QLatin1Char('>'))));
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.compare(QLatin1String("</") + Title + QLatin1Char('>'), CI) == 0)
            continue;
        items.push_back(std::make_shared<KorvaneLabelItem>(line));
    }
}

QString KorvaneLabelSection::StringValue() const
{
    QString s = QLatin1Char('<') + Title + QLatin1Char('=') + plainDecimal(mHeight.mm.value) + QLatin1Char('>') + kCR;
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

namespace {
// Without the open dialog the question is answered "cancelled".
class NoCsvFileChooser : public CsvFileChooser {
public:
    QString chooseCsvFile() override { return {}; }
};
wiring::Slot<CsvFileChooser> &csvFileChooserSlot()
{
    return wiring::slotOf<CsvFileChooser, NoCsvFileChooser, "LabelManager::CsvFileChooser">();
}
// The open layout's object is held by the open layout's document, which is
// never destroyed: the layout's database handle must not be closed after the
// database drivers are gone at exit.
LayoutPtr &current() { return parselabels::document().model; }
} // namespace

void setCsvFileChooser(CsvFileChooser *chooser)
{
    csvFileChooserSlot().install(chooser);
}

CsvFileChooser *csvFileChooser()
{
    return csvFileChooserSlot().installed();
}

LayoutPtr CurrentLabelLayout()
{
    return current();
}

void setCurrentLabelLayout(const LayoutPtr &layout)
{
    LayoutPtr &open = current();
    if (open && open->db)
        databaseutils::dbclose(open->db);
    open = layout;
}

KorvaneLabelLayout::KorvaneLabelLayout() = default;
KorvaneLabelLayout::~KorvaneLabelLayout() = default;

KorvaneLabelLayout::KorvaneLabelLayout(const LayoutFile &file, bool withoutRecords)
    : recordsLeftOut(withoutRecords)
{
    if (file.path.isEmpty() || !QFileInfo(file.path).isFile())
        return;
    filepath = file.path;
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    readText(parselabels::decodeLayoutBytes(f.readAll()), Mode::Load);
}

KorvaneLabelLayout::KorvaneLabelLayout(const LayoutFile &file, const QString &text, bool withoutRecords)
    : filepath(file.path), recordsLeftOut(withoutRecords)
{
    readText(text, Mode::Load);
}

KorvaneLabelLayout::KorvaneLabelLayout(const QString &text)
{
    readText(text, Mode::Load);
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

void KorvaneLabelLayout::readText(const QString &text, Mode mode)
{
    const QString copy = crText(text);
    if (!copy.contains(QLatin1String("<Vers="), CI)) {
        if (mode == Mode::Load)
            loadOldLayout(text);
        else
            ReloadOldLayoutWithoutData(copy);
        return;
    }
    readVersioned(copy, mode);
    if (mode == Mode::Load)
        loadDataSet();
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

    title = lineValue(copy, QStringLiteral("<Title="));

    bool hasOsf = false;
    const QString osf = lineValue(copy, QStringLiteral("<OSF|"), &hasOsf);
    if (hasOsf) {
        for (const QString &piece : osf.split(QLatin1Char('|'))) {
            if (piece.section(kPlusMinus, 0, 0).isEmpty() || piece.endsWith(QLatin1Char('>')))
                continue;
            const QStringList p = piece.split(kPlusMinus);
            fieldNames.emplace_back(p.value(0), p.value(1), p.value(2), p.value(3), p.value(4));
        }
    }

    bool hasHeadings = false;
    const QString inner = lineValue(copy, QStringLiteral("<Headings="), &hasHeadings);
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

    const qsizetype at = copy.indexOf(line, 0, CI);
    if (at < 0)
        return;
    const qsizetype from = at + line.size();
    // The sections end where the same headings line starts a line again
    // (an element line that merely ends with that text does not end them).
    const qsizetype again = copy.indexOf(QString(kCR) + line, from - 1, CI);
    const QString rest = again < 0 ? copy.mid(from) : copy.mid(from, again + 1 - from);
    // Sections line by line: a section's block runs from its opening line to
    // a closing line of its own ("</Name>", no "|"). An element line is never
    // one, whatever its data holds ("</Body>", "<Footer=" ...), so it stays
    // in its section; a block left open at the end is not a section.
    QStringList block;
    for (const QString &raw : rest.split(kCR)) {
        const QString line = raw.trimmed();
        if (block.isEmpty()) {
            if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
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

void KorvaneLabelLayout::loadOldLayout(const QString &text)
{
    readOld(text, Mode::Load);
    loadDataSet();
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

    // The header block: its "<Headings=" line gives the list title and the
    // headings; its other lines are the Header section.
    auto block = [&](const QString &open, const QString &close) {
        const qsizetype at = text.indexOf(open, 0, CI);
        if (at < 0)
            return open + close;
        const qsizetype from = at + open.size();
        const qsizetype end = text.indexOf(close, from, CI);
        return open + (end < 0 ? text.mid(from) : text.mid(from, end - from)) + close;
    };
    const QString header = block(QStringLiteral("<Header>"), QStringLiteral("</Header>"));
    QString headerText;
    for (const QString &line : header.split(kCR)) {
        if (line.contains(QLatin1String("<Headings="), CI)) {
            const QStringList pieces = line.split(QLatin1Char('|'));
            listTitle = valueOf(pieces[0]).section(QLatin1Char('>'), 0, 0);
            for (qsizetype i = 1; i + 1 < pieces.size(); ++i)
                headings << pieces[i];
        } else if (line.contains(QLatin1String("<Header>"), CI)) {
            headerText += QLatin1String("<Header=") + QString::number(headerHeight) + QLatin1Char('>') + kCR;
        } else {
            headerText += line + kCR;
        }
    }
    const auto head = std::make_shared<KorvaneLabelSection>(headerText.trimmed());
    sections.push_back(head);

    const QString footerBlock = block(QStringLiteral("<Footer="), QStringLiteral("</Footer>"));
    const auto foot = std::make_shared<KorvaneLabelSection>(footerBlock);

    QString body;
    const qsizetype at = text.indexOf(header, 0, CI);
    if (at >= 0) {
        const qsizetype from = at + header.size();
        const qsizetype end = text.indexOf(footerBlock, from, CI);
        body = end < 0 ? text.mid(from) : text.mid(from, end - from);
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
        s += f.database.isEmpty() ? f.name : f.name + kPlusMinus + f.database + kPlusMinus + f.sql;
        s += QLatin1Char('|');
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
    if (!out.open(QIODevice::WriteOnly) || out.write(versionedText().toUtf8()) < 0 || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace LabelManager
