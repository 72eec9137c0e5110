#include "layout/classicform.h"

#include "layout/labelmodel.h"
#include "layout/loader.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace classicform {

namespace {

bool startsWith(const QString &line, const char *tag) { return line.startsWith(QLatin1String(tag), Qt::CaseInsensitive); }
bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
// Field n (from 0) of split fields; empty beyond the end.
QString part(const QStringList &f, qsizetype n) { return n < f.size() ? f[n] : QString(); }
// The text after a keyed field's first "=", up to a second one.
QString keyed(const QString &f) { return f.section(QLatin1Char('='), 1, 1); }

const QChar kPlusMinus(0x00B1);

// The kinds of head line the form owns.
enum Kind { Title, Colwidths, Rel1, Rel2, Rel3, Calculations, Total, HeaderTag, Headings, Osf, Other };

// What each head line after the header is to the form; the first line of
// each kind, the first three relationships.
std::vector<Kind> kindsOf(const QStringList &head, bool versioned)
{
    std::vector<Kind> kinds(size_t(head.size()), Other);
    bool seen[Other] = {};
    int relations = 0;
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QString &l = head[i];
        Kind k = Other;
        if (startsWith(l, "<Title="))
            k = Title;
        else if (startsWith(l, "<Headings="))
            k = Headings;
        else if (startsWith(l, "<Colwid"))
            k = Colwidths;
        else if (startsWith(l, "<Calcul"))
            k = Calculations;
        else if (startsWith(l, "<Total"))
            k = Total;
        else if (startsWith(l, "<Relati"))
            k = relations < 3 ? Kind(Rel1 + relations++) : Other;
        else if (startsWith(l, "<Header"))
            k = HeaderTag;
        else if (versioned && startsWith(l, "<OSF|"))
            k = Osf;
        if (k != Other && !seen[k]) {
            seen[k] = true;
            kinds[size_t(i)] = k;
        }
    }
    return kinds;
}

bool isVersioned(const QStringList &head)
{
    for (const QString &l : head)
        if (startsWith(l, "<Vers="))
            return true;
    return false;
}

QString sectionLetter(const QString &section)
{
    if (same(section, QStringLiteral("Header")))
        return QStringLiteral("H");
    if (same(section, QStringLiteral("Body")))
        return QStringLiteral("B");
    return QString();
}

// One "<OSF|" entry for a row: name, table, query, field and starting
// value parted by "±"; a row on no table its name (and starting value).
QString osfEntry(const newlayout::PrintTimeRow &row, const newlayout::KindTitles &titles)
{
    const QString name = row.name.trimmed();
    const struct {
        const QString &title;
        const char *table, *query;
    } kinds[] = {{titles.items, "halvxitem", "select * from items"},
                 {titles.users, "halvxuser", "select * from users"},
                 {titles.locations, "halvxloc", "select * from locations"}};
    for (const auto &k : kinds)
        if (same(row.source, k.title)) {
            QString e = name + kPlusMinus + QLatin1String(k.table) + kPlusMinus + QLatin1String(k.query);
            if (!row.values.isEmpty() || !row.start.isEmpty())
                e += kPlusMinus + row.values + kPlusMinus + row.start;
            return e;
        }
    return row.start.isEmpty() ? name : name + QString(4, kPlusMinus) + row.start;
}

// A computed length as the layout engine reads it back: digits, "." and
// at most four decimals, never an exponent ("1e+08" would read as 1 mm).
QString plainDecimal(double mm)
{
    if (!std::isfinite(mm))
        return QStringLiteral("0");
    QString s = QString::number(mm, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace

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

QString headerLine(const QString &password, const Sheet &s, const QStringList &specs, const Sheet *shown)
{
    // A page narrower (lower) than its labels and margin takes their sum, in
    // the plain decimal form.
    // Lengths are read in the user's number format or with "." and written
    // with "."; a count is its leading number.
    auto length = [](const QString &t) { return newlayout::typedLength(t).value_or(0); };
    auto atLeast = [&length](const QString &page, const QString &count, const QString &size, const QString &margin,
                             bool asShown) {
        const double labels = parselabels::cdblg(count) * length(size);
        const double need = labels + length(margin);
        // A page left as the window showed it that already holds its labels
        // side by side keeps its size: only the margin would widen it, and
        // the layout's paper (A4 under a quick report) would change with an
        // OK that changed nothing.
        if (asShown && length(page) > 0 && labels <= length(page))
            return withPoint(page);
        // A sum past the largest page is no page: a layout written elsewhere
        // keeps the page it gave rather than one kilometres long.
        return length(page) < need && need <= kLargestPage ? plainDecimal(need) : withPoint(page);
    };
    const bool acrossShown = shown && s.across == shown->across && s.width == shown->width && s.left == shown->left &&
                             s.pageWidth == shown->pageWidth;
    const bool downShown = shown && s.down == shown->down && s.height == shown->height && s.top == shown->top &&
                           s.pageHeight == shown->pageHeight;
    QString line = QStringLiteral("<Label=") + password + QStringLiteral("|T=") + withPoint(s.top) + QStringLiteral("|L=") +
                   withPoint(s.left) + QStringLiteral("|A=") + s.across + QStringLiteral("|D=") + s.down +
                   QStringLiteral("|W=") + withPoint(s.width) + QStringLiteral("|H=") + withPoint(s.height) +
                   QLatin1Char('|') + s.query + QLatin1Char('|') + s.source + QStringLiteral("|PW=") +
                   atLeast(s.pageWidth, s.across, s.width, s.left, acrossShown) + QStringLiteral("|PH=") +
                   atLeast(s.pageHeight, s.down, s.height, s.top, downShown) + QLatin1Char('|');
    for (const QString &spec : specs)
        line += spec + QLatin1Char('|');
    return line + QLatin1Char('>');
}

namespace {

// Lengths the user reads in a message: in the user's number format, to the
// thousandth of a millimetre the layout keeps, a bound rounded inwards so
// that the value shown is itself taken.
QString shownMm(double mm) { return newlayout::lengthForEditing(mm); }
double downToThousandth(double mm) { return std::floor(mm * 1000 + 1e-6) / 1000; }
double upToThousandth(double mm) { return std::ceil(mm * 1000 - 1e-6) / 1000; }
// Room for rounding in the sums of typed decimals (3 x 63.5 + 7.5).
constexpr double kSlack = 1e-6;

// One direction of the sheet: the labels across with the left margin and
// the page width, or down with the top margin and the page height.
struct Direction {
    const char *countBox, *sizeBox, *marginBox, *pageBox;
    const char *along, *extent, *most, *margin; // "across" "wide" "widest" "left margin"
    const QString &count, &size, &marginText, &page;
    const QString &countShown, &sizeShown, &marginShown, &pageShown;
};

QString quoted(const char *caption) { return QLatin1Char('"') + QLatin1String(caption) + QLatin1Char('"'); }

// A refusal of a box whose text is no number at all says so: "70,5" lies
// between the bounds as the user reads it, and the bounds alone would not
// tell them what to change. A point is read as the decimal mark in every
// locale.
QString unreadable(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || newlayout::typedLength(t))
        return QString();
    return QStringLiteral(" \"%1\" is not a number: write decimals with a point, as in 12.5.").arg(t);
}

std::optional<QString> directionRefusal(const Direction &d, const SheetForm &form)
{
    const bool countChanged = d.count != d.countShown, sizeChanged = d.size != d.sizeShown,
               marginChanged = d.marginText != d.marginShown, pageChanged = d.page != d.pageShown;
    if (!countChanged && !sizeChanged && !marginChanged && !pageChanged)
        return std::nullopt;
    const std::optional<double> size = newlayout::typedLength(d.size), page = newlayout::typedLength(d.page);
    const std::optional<double> margin =
        d.marginText.trimmed().isEmpty() ? std::optional<double>(0) : newlayout::typedLength(d.marginText);
    const double count = parselabels::cdblg(d.count);
    const QString largest = shownMm(kLargestPage);
    const bool grows = form.page == PagePolicy::Grows, emptyFollows = form.page == PagePolicy::EmptyFollows;
    // One label across (down) where the window copies the label's size
    // into the page: the page is the label (a roll, or a single label), and
    // a margin typed there is the printer's offset, as the window has always
    // taken it. Only the boxes themselves are judged in that direction.
    const bool locked = form.oneLabelLocksPage && d.count.trimmed() == QLatin1String("1");

    // Each box the user changed, on its own.
    if (marginChanged && !(margin && *margin >= 0 && *margin <= kLargestPage - kSmallestLabel))
        return QStringLiteral("%1 takes a length from 0 to %2 mm.")
                   .arg(quoted(d.marginBox), shownMm(kLargestPage - kSmallestLabel)) +
               unreadable(d.marginText);
    if (sizeChanged && !(size && *size >= kSmallestLabel && *size <= kLargestPage))
        return QStringLiteral("%1 takes a length from %2 to %3 mm.")
                   .arg(quoted(d.sizeBox), shownMm(kSmallestLabel), largest) +
               unreadable(d.size);
    // A page left empty or 0 is as large as its labels need, and so is one
    // the form showed as large as its labels then were (a page of one label
    // grows with its label) while the user leaves it so.
    auto sum = [](const QString &count, const QString &size, const QString &margin) {
        return parselabels::cdblg(count) * newlayout::typedLength(size).value_or(0) +
               newlayout::typedLength(margin).value_or(0);
    };
    const std::optional<double> pageShown = newlayout::typedLength(d.pageShown);
    const bool pageFollows =
        emptyFollows && (d.page.trimmed().isEmpty() || (page && *page == 0) ||
                         (!pageChanged && pageShown && *pageShown > 0 &&
                          std::fabs(*pageShown - sum(d.countShown, d.sizeShown, d.marginShown)) <= kSlack));
    // A page that grows to its labels takes any length up to the largest:
    // one smaller than they need (or none) is widened to them.
    const bool pageTaken = grows ? !(page && *page > kLargestPage)
                                 : pageFollows || (page && *page >= kSmallestLabel && *page <= kLargestPage);
    if (pageChanged && !pageTaken) {
        QString refusal = QStringLiteral("%1 takes a length from %2 to %3 mm.")
                              .arg(quoted(d.pageBox), shownMm(kSmallestLabel), largest) +
                          unreadable(d.page);
        if (emptyFollows)
            refusal += QStringLiteral(" Leave it empty for a page as %1 as its labels.").arg(QLatin1String(d.extent));
        return refusal;
    }

    // The labels with the margin on their page: the page typed, else the
    // largest. A box left as shown may hold what the layout held (a label
    // of no size, a page past the largest); the sums take it as it reads.
    if (locked)
        return std::nullopt;
    const double m = margin.value_or(0), s = size.value_or(0);
    const bool fixed = !grows && !pageFollows && page && *page > 0 && *page <= kLargestPage;
    const double limit = fixed ? *page : kLargestPage;
    const QString on = fixed ? QStringLiteral("a page %1 mm %2").arg(shownMm(limit), QLatin1String(d.extent))
                             : QStringLiteral("the %1 page, %2 mm").arg(QLatin1String(d.most), largest);
    const double need = count * s + m;
    const double most = std::floor((limit - m) / std::max(s, kSmallestLabel) + kSlack);
    auto countRefusal = [&] {
        return QStringLiteral("%1 takes a number from 1 to %2: as many labels %3 mm %4 as fit after the %5 of %6 mm "
                              "on %7.")
            .arg(quoted(d.countBox), QString::number(std::max(most, 1.0), 'f', 0), shownMm(s),
                 QLatin1String(d.extent), QLatin1String(d.margin), shownMm(m), on);
    };
    // Labels come whole: "2.5" down would be stored as typed and printed
    // as some other count.
    if (countChanged && (count < 1 || count != std::floor(count)))
        return countRefusal();
    if (need <= limit + kSlack)
        return std::nullopt;

    // Too large: the first box changed that has room to give, the count,
    // the label's size, the margin; then the page typed, when the labels
    // fit the largest page; else whichever box has room.
    const QString labels = count == 1 ? QStringLiteral("1 label") : QStringLiteral("%1 labels").arg(shownMm(count));
    const double sizeMost = downToThousandth((limit - m) / std::max(count, 1.0));
    const double marginMost = downToThousandth(limit - count * s);
    auto sizeRefusal = [&] {
        return QStringLiteral("%1 takes a length from %2 to %3 mm: %4 %5 after the %6 of %7 mm must fit on %8.")
            .arg(quoted(d.sizeBox), shownMm(kSmallestLabel), shownMm(sizeMost), labels, QLatin1String(d.along),
                 QLatin1String(d.margin), shownMm(m), on);
    };
    auto marginRefusal = [&] {
        return QStringLiteral("%1 takes a length from 0 to %2 mm: %3 %4 mm %5 must fit after it on %6.")
            .arg(quoted(d.marginBox), shownMm(marginMost), labels, shownMm(s),
                 QLatin1String(d.extent), on);
    };
    const bool countHasRoom = count > 1 && most >= 1, sizeHasRoom = sizeMost >= kSmallestLabel,
               marginHasRoom = marginMost >= 0;
    if (countChanged && countHasRoom)
        return countRefusal();
    if (sizeChanged && sizeHasRoom)
        return sizeRefusal();
    if (marginChanged && marginHasRoom)
        return marginRefusal();
    if (fixed && need <= kLargestPage + kSlack) {
        QString refusal = QStringLiteral("%1 takes a length from %2 to %3 mm: the %4 %5 and the %6 need %2 mm.")
                              .arg(quoted(d.pageBox), shownMm(upToThousandth(need)), largest, labels,
                                   QLatin1String(d.along), QLatin1String(d.margin));
        if (emptyFollows)
            refusal += QStringLiteral(" Leave it empty for a page as %1 as its labels.").arg(QLatin1String(d.extent));
        return refusal;
    }
    if (countHasRoom)
        return countRefusal();
    if (sizeHasRoom)
        return sizeRefusal();
    return marginRefusal();
}

} // namespace

std::optional<QString> sheetRefusal(const Sheet &t, const Sheet &shown, const SheetForm &form)
{
    const SheetBoxes &b = form.boxes;
    const Direction across{b.across, b.width, b.left, b.pageWidth,
                           "across", "wide", "widest", "left margin",
                           t.across, t.width, t.left, t.pageWidth,
                           shown.across, shown.width, shown.left, shown.pageWidth};
    const Direction down{b.down, b.height, b.top, b.pageHeight,
                         "down", "high", "highest", "top margin",
                         t.down, t.height, t.top, t.pageHeight,
                         shown.down, shown.height, shown.top, shown.pageHeight};
    if (auto refused = directionRefusal(across, form))
        return refused;
    return directionRefusal(down, form);
}

namespace {

// A footer typed into a window: from 0 to the height it lies within (the
// label's or the page's, named by within).
std::optional<QString> footerWithin(const QString &footer, std::optional<double> height, const char *box,
                                    const char *within)
{
    if (footer.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> typed = newlayout::typedLength(footer);
    const double most = height && *height > 0 ? std::min(*height, kLargestPage) : kLargestPage;
    if (typed && *typed >= 0 && *typed <= most + kSlack)
        return std::nullopt;
    return QStringLiteral("%1 takes a length from 0 to %2 mm: the footer lies within the %3, %2 mm high. Leave it "
                          "empty for no footer.")
        .arg(quoted(box), shownMm(downToThousandth(most)), QLatin1String(within));
}

} // namespace

std::optional<QString> footerRefusal(const QString &footer, const QString &labelHeight, const char *box)
{
    return footerWithin(footer, newlayout::typedLength(labelHeight), box, "label");
}

std::optional<QString> pageFooterRefusal(const QString &footer, const Sheet &sheet, const char *box)
{
    // The page as the header line writes it: the page typed, or the height
    // its labels and top margin need when that is more.
    const double typed = newlayout::typedLength(sheet.pageHeight).value_or(0);
    const double need = parselabels::cdblg(sheet.down) * newlayout::typedLength(sheet.height).value_or(0) +
                        newlayout::typedLength(sheet.top).value_or(0);
    const std::optional<QString> refused =
        footerWithin(footer, std::max(typed, need <= kLargestPage ? need : 0.0), box, "page");
    return refused ? std::optional<QString>(*refused + unreadable(footer)) : std::nullopt;
}

Form readForm(const QStringList &head, const QStringList &items)
{
    Form form;
    form.versioned = isVersioned(head);
    const QStringList f = head.value(0).split(QLatin1Char('|'));
    form.password = part(f, 0).section(QLatin1Char('='), 1);
    Sheet &s = form.sheet;
    s.top = keyed(part(f, 1));
    s.left = keyed(part(f, 2));
    s.across = keyed(part(f, 3));
    s.down = keyed(part(f, 4));
    s.width = keyed(part(f, 5));
    s.height = keyed(part(f, 6));
    s.query = part(f, 7);
    s.source = part(f, 8);
    s.pageWidth = keyed(part(f, 9));
    s.pageHeight = keyed(part(f, 10));
    if (!form.versioned)
        for (int i = 0; i < 3; ++i) {
            const QString e = part(f, 11 + i);
            form.entries[size_t(i)] = e.endsWith(QLatin1Char('>')) ? QString() : e;
        }

    const std::vector<Kind> kinds = kindsOf(head, form.versioned);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QStringList p = head[i].split(QLatin1Char('|'));
        switch (kinds[size_t(i)]) {
        case Headings: {
            // The line's closing ">" is no title: a line of fewer than ten
            // titles (the shipped lists', a quick report's) has it among
            // them, and the form could then not write the title back.
            QStringList titles = p;
            if (!titles.isEmpty() && titles.last().endsWith(QLatin1Char('>')))
                titles.last().chop(1);
            for (int n = 0; n < 10; ++n)
                form.headings[size_t(n)] = n == 0 ? part(titles, 0).mid(10) : part(titles, n);
            break;
        }
        case Colwidths:
            for (int n = 0; n < 10; ++n) {
                const QString w = part(p, n + 1);
                form.widths[size_t(n)] = w == QLatin1String("100%") || w == QLatin1String(">") ? QString() : w;
            }
            break;
        case Calculations: {
            // The closing ">" stands on the last value written, wherever
            // the empty ones left out put it.
            QStringList v = p.mid(1);
            if (!v.isEmpty() && v.last().endsWith(QLatin1Char('>')))
                v.last().chop(1);
            form.calcs = v.value(0);
            form.calcDb = v.value(1);
            for (int n = 0; n < 5; ++n)
                form.calc[size_t(n)] = v.value(2 + n);
            break;
        }
        case Total:
            form.total = part(p, 1);
            break;
        case Rel1:
        case Rel2:
        case Rel3: {
            Relation &r = form.relations[size_t(kinds[size_t(i)] - Rel1)];
            r.name = part(p, 1);
            r.query = part(p, 2);
            r.database = part(p, 3);
            const QString letter = part(p, 4);
            r.section = same(letter, QStringLiteral("H"))   ? QStringLiteral("Header")
                        : same(letter, QStringLiteral("B")) ? QStringLiteral("Body")
                                                            : QStringLiteral("None");
            break;
        }
        default:
            break;
        }
    }
    if (items.size() >= 2)
        for (const QString &line : items)
            if (startsWith(line, "<Footer="))
                form.footerHeight = QString(line).remove(QLatin1String("<Footer="), Qt::CaseInsensitive).remove(QLatin1Char('>'));
    return form;
}

QStringList headLines(const Form &form, const QList<newlayout::PrintTimeRow> &rows, const newlayout::KindTitles &titles,
                      const QStringList &oldHead, const Sheet *shown)
{
    const bool versioned = isVersioned(oldHead);
    const std::vector<Kind> oldKinds = kindsOf(oldHead, versioned);

    // The header: a classic layout's print-time fields are its tail, the
    // invoice mark "I" kept after them; a versioned layout's tail stays.
    QStringList specs;
    const QStringList oldHeader = oldHead.value(0).split(QLatin1Char('|'));
    if (versioned) {
        for (qsizetype i = 11; i < oldHeader.size(); ++i)
            if (!oldHeader[i].endsWith(QLatin1Char('>')))
                specs << oldHeader[i];
    } else {
        for (const newlayout::PrintTimeRow &row : rows)
            specs << newlayout::printTimeSpec(row, titles);
        for (qsizetype i = 11; i < oldHeader.size(); ++i)
            if (same(oldHeader[i].trimmed(), QStringLiteral("I")))
                specs << oldHeader[i];
    }
    const QString header = headerLine(form.password, form.sheet, specs, shown);

    // The lines the form owns, in the order it writes them.
    std::vector<std::pair<Kind, QString>> owned;
    owned.push_back({Title, QStringLiteral("<Title=") + form.name + QLatin1Char('>')});
    if (!form.headings[0].isEmpty() && !form.widths[0].isEmpty()) {
        QString line = QStringLiteral("<Colwidths|");
        for (size_t n = 0; n < 10; ++n)
            if (!form.headings[n].isEmpty() && !form.widths[n].isEmpty())
                line += form.widths[n] + QLatin1Char('|');
        line += line.count(QLatin1Char('|')) + 1 > 10 ? QStringLiteral(">") : QStringLiteral("100%|>");
        owned.push_back({Colwidths, line});
    }
    for (size_t n = 0; n < 3; ++n) {
        const Relation &r = form.relations[n];
        if (r.name.isEmpty() || r.database.isEmpty() || r.section.isEmpty())
            continue;
        owned.push_back({Kind(Rel1 + int(n)), QStringLiteral("<Relationship|") + r.name + QLatin1Char('|') + r.query +
                                                  QLatin1Char('|') + r.database + QLatin1Char('|') +
                                                  sectionLetter(r.section) + QStringLiteral("|>")});
    }
    // The run reads the calculations by their place in the line (the n-th
    // after the query and database is "/vn"), so an empty field keeps its
    // place: left out, "Calc 3:" would print as "/v1", or be taken for the
    // database. The query is not read by the run, so calculations typed
    // without one are written all the same. The line ends at its last value.
    const QStringList calcValues{form.calcs,   form.calcDb,  form.calc[0], form.calc[1],
                                 form.calc[2], form.calc[3], form.calc[4]};
    const bool anyCalc =
        std::any_of(form.calc.begin(), form.calc.end(), [](const QString &v) { return !v.isEmpty(); });
    if (!form.calcs.isEmpty() || anyCalc) {
        qsizetype last = calcValues.size() - 1;
        while (last > 0 && calcValues[last].isEmpty())
            --last;
        owned.push_back({Calculations, QStringLiteral("<Calculations|") +
                                           calcValues.mid(0, last + 1).join(QLatin1Char('|')) + QLatin1Char('>')});
    }
    if (!form.total.isEmpty())
        owned.push_back({Total, QStringLiteral("<Total|") + form.total + QLatin1Char('|') + form.calcDb + QStringLiteral("|>")});
    // A "<Header" line of the layout's own (a band height) keeps its text.
    QString headerTag = QStringLiteral("<Header>");
    for (qsizetype i = 1; i < oldHead.size(); ++i)
        if (oldKinds[size_t(i)] == HeaderTag)
            headerTag = oldHead[i];
    if (versioned) {
        QString osf = QStringLiteral("<OSF|");
        for (const newlayout::PrintTimeRow &row : rows)
            if (!row.name.trimmed().isEmpty())
                osf += osfEntry(row, titles) + QLatin1Char('|');
        owned.push_back({Osf, osf + QLatin1Char('>')});
    }
    owned.push_back({HeaderTag, headerTag});
    QString headings = QStringLiteral("<Headings=");
    for (const QString &h : form.headings)
        headings += h + QLatin1Char('|');
    owned.push_back({Headings, headings + QLatin1Char('>')});

    // Merged with the old lines: each old line of the form's is replaced
    // where it stood (new ones before it in the form's order), every other
    // line stays in place; new lines left over close the head.
    QStringList out{header};
    size_t next = 0;
    auto emitThrough = [&](Kind k) {
        size_t at = next;
        while (at < owned.size() && owned[at].first != k)
            ++at;
        if (at == owned.size())
            return; // the form no longer writes this line
        for (; next <= at; ++next)
            out << owned[next].second;
    };
    for (qsizetype i = 1; i < oldHead.size(); ++i) {
        if (oldKinds[size_t(i)] == Other)
            out << oldHead[i];
        else
            emitThrough(oldKinds[size_t(i)]);
    }
    for (; next < owned.size(); ++next)
        out << owned[next].second;
    return out;
}

QStringList itemLines(const Form &form, const QStringList &items)
{
    QStringList out = items;
    if (out.size() < 2)
        return out;
    for (QString &line : out)
        if (startsWith(line, "<Footer"))
            line = QStringLiteral("<Footer=") + withPoint(form.footerHeight) + QLatin1Char('>');
    return out;
}

QList<newlayout::PrintTimeRow> rowsOf(const std::vector<LabelManager::KorvaneOnScreenField> &fields,
                                      const newlayout::KindTitles &titles,
                                      FunctionRef<QString(const QString &table)> firstField)
{
    QList<newlayout::PrintTimeRow> rows;
    for (const LabelManager::KorvaneOnScreenField &f : fields) {
        newlayout::PrintTimeRow row{f.name, QStringLiteral("Don't Select"), QStringLiteral("No Fields"), f.defaultValue};
        if (f.popup) {
            row.source = QStringLiteral("Popup Menu");
            row.values = f.popupItems.trimmed().isEmpty() ? QStringLiteral("No Items") : f.popupItems;
        } else {
            const struct {
                const char *database, *table;
                const QString &title;
            } kinds[] = {{"halvxitem", "items", titles.items},
                         {"halvxuser", "users", titles.users},
                         {"halvxloc", "locations", titles.locations}};
            for (const auto &k : kinds)
                if (same(f.database, QLatin1String(k.database))) {
                    row.source = k.title;
                    if (!f.field.trimmed().isEmpty()) {
                        row.values = f.field;
                    } else {
                        // Equal titles offer the earlier kind's fields.
                        for (const auto &e : kinds)
                            if (same(e.title, k.title)) {
                                row.values = firstField ? firstField(QLatin1String(e.table)) : QString();
                                break;
                            }
                    }
                    break;
                }
        }
        rows << row;
    }
    return rows;
}

QStringList builtInBlankTemplate()
{
    return {QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|"
                           "PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|||>"),
            QStringLiteral("<Header>"),
            QStringLiteral("</Header>"),
            QStringLiteral("#Layout descriptions start"),
            QStringLiteral("#Layout items come after this line"),
            QStringLiteral("<Footer>"),
            QStringLiteral("</Footer>")};
}

} // namespace classicform
