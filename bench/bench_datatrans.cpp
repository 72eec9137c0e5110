// The data text translation both ways on 1,000 texts of 20 codes each, plain
// and about 2 KB of styled text, against the bare passes it replaces: one
// case-insensitive QString::replace over the text for every pair of the
// same table. README keeps the ratio.
#include "benchutil.h"
#include "layout/datatrans.h"
#include "layout/rtf.h"

#include <QCoreApplication>

namespace {

// Neither list of names is complete: position 11 of userNames, counted from zero, is blank, and
// itemNames has 16 entries, so the codes in kCodes numbered userfield11 and itemfield35 meet an
// empty name and a number past the end.
datatrans::Context context()
{
    datatrans::Context c;
    c.itemTitle = QStringLiteral("Item");
    c.userTitle = QStringLiteral("User");
    c.locationTitle = QStringLiteral("Location");
    c.itemNames = {"Asset Number", "Description", "Category", "Manufacturer", "Model", "Serial Number", "Notes",
                   "Condition", "Supplier", "Purchase Order", "Warranty Expires", "Department", "Custom 1", "", "", ""};
    c.userNames = {"User ID", "Title", "Name", "Surname", "Job Title", "Address", "Town", "Department", "Postcode",
                   "Telephone", "Mobile", "", "", "", "", "", "Email", "Notes"};
    c.locationNames = {"Location ID", "Name", "Building", "Floor", "Room", "Notes"};
    c.captions = {"Location", "Cost", "Price", "Reorder Level", "Units In Stock"};
    c.source = QStringLiteral("halvxitems");
    c.relationships = {"<Relationship|Store|SELECT * FROM locations|halvxloc|A"};
    c.printNames = {"Batch", "Shift", "Operator", "Line"};
    return c;
}

const QStringList kCodes = {"[itemfield0]", "[itemfield1]", "%*i", "%companyInfo0%", "\"//DATE\"", "[userfield11]",
                            "<Store.locfield1>", "%f2%", "%Expiry+0012%", "[itemfield35]"};

// Text n: 20 codes joined with literals; styled texts are padded with
// formatted runs to about 2 KB.
QString storedText(int n, bool styled)
{
    QString t;
    // Starting at code n % 10 puts each of the ten codes in a text exactly twice. Text 3 begins
    // %companyInfo0%^"-3-"^"//DATE". The number goes into the joining literal before the code is
    // appended, so arg never sees the percent signs of the codes.
    for (int k = 0; k < 20; ++k)
        t += (k ? QStringLiteral("^\"-%1-\"^").arg(n % 97) : QString()) + kCodes[(n + k) % kCodes.size()];
    if (!styled)
        return t;
    rtf::Document d = rtf::fromPlain(t);
    rtf::Run pad;
    pad.text = QString(1500, QLatin1Char('x'));
    pad.bold = true;
    d.paragraphs.last().runs << pad;
    return rtf::write(d);
}

// t is declared before the lists because the constructor translates with it. stored[n] and
// shown[n] are the same text in its two forms, and both benchmarks rely on that pairing.
struct Texts {
    datatrans::Translator t{context()};
    QStringList stored, shown;
    explicit Texts(bool styled)
    {
        for (int n = 0; n < 1000; ++n) {
            stored << storedText(n, styled);
            shown << t.toDisplay(stored.last());
        }
    }
};

Texts &texts(bool styled)
{
    // The first call builds both sets, whichever is asked for. Callers fetch theirs before
    // timePasses, which keeps this work out of the measured passes.
    static Texts plain(false), rtf(true);
    return styled ? rtf : plain;
}

void Translation(benchmark::State &state)
{
    Texts &x = texts(state.range(0));
    bench::timePasses(state, [&] {
        qint64 chars = 0;
        for (int n = 0; n < x.stored.size(); ++n)
            chars += x.t.toDisplay(x.stored[n]).size() + x.t.toStored(x.shown[n]).text.size();
        return chars;
    });
}

void ReplacePasses(benchmark::State &state)
{
    Texts &x = texts(state.range(0));
    // The table is fetched once, outside the measured lambda, so only the replacing is timed.
    const auto pairs = x.t.pairs(state.range(0));
    bench::timePasses(state, [&] {
        qint64 chars = 0;
        for (int n = 0; n < x.stored.size(); ++n) {
            // These copies share their data until replace changes them, so the lists stay intact
            // for the next pass.
            QString a = x.stored[n], b = x.shown[n];
            for (const auto &[s, d] : pairs) {
                a.replace(s, d, Qt::CaseInsensitive);
                b.replace(d, s, Qt::CaseInsensitive);
            }
            chars += a.size() + b.size();
        }
        return chars;
    });
}

// 0 plain, 1 styled.
BENCHMARK(Translation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplacePasses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
