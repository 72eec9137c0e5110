// "Paper Setup"'s form read from a layout's lines and written back: the
// page size raised to fit its labels, and layouts of every odd shape read
// as far as they go and written without losing what the form does not
// show.
#include "layout/classicform.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace classicform;

namespace {

const newlayout::KindTitles kTitles;

// The head lines written back, the form named as the title line says (the
// window names it by its file).
QStringList written(const QStringList &head)
{
    Form f = readForm(head, {});
    for (const QString &l : head)
        if (l.startsWith(QLatin1String("<Title=")))
            f.name = l.mid(7).chopped(1);
    return headLines(f, {}, kTitles, head);
}

} // namespace

// A page narrower than its labels and margin takes their sum, up to the
// widest page; a typed page at least that wide, or nothing needed, is
// written as typed.
TEST(ClassicForm, ThePageFitsItsLabels)
{
    const struct {
        const char *across, *width, *left, *page, *written;
    } cases[] = {
        {"3", "63.5", "7.5", "190", "|PW=198|"}, {"3", "63.5", "7.5", "198", "|PW=198|"},
        {"3", "63.5", "7.5", "210", "|PW=210|"}, {"3", "63.5", "7.5", "", "|PW=198|"},
        {"", "63.5", "0", "", "|PW=|"},          {"0", "63.5", "0", "", "|PW=|"},
        {"3 across", "10", "0", "20", "|PW=30|"}, {"2.5", "10", "0", "", "|PW=25|"},
        // A sum past the widest page is no page: the page stays as it was.
        {"1", "5075", "5", "", "|PW=5080|"},     {"1000000000", "99.1", "4.65", "210", "|PW=210|"},
        {"1000000000", "99.1", "4.65", "", "|PW=|"},
    };
    for (const auto &c : cases) {
        Sheet s;
        s.across = QString::fromLatin1(c.across);
        s.width = QString::fromLatin1(c.width);
        s.left = QString::fromLatin1(c.left);
        s.pageWidth = QString::fromLatin1(c.page);
        EXPECT_TRUE(headerLine(QString(), s, {}).contains(QLatin1String(c.written)))
            << c.across << " x " << c.width << " + " << c.left << ": " << headerLine(QString(), s, {}).toStdString();
    }
    // Lengths typed with a German comma go out with ".", counts as typed.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Sheet s{QStringLiteral("1,5"), QStringLiteral("7,5"), QStringLiteral("3"),  QStringLiteral("1"),
            QStringLiteral("63,5"), QStringLiteral("38,1"), QStringLiteral("q"), QStringLiteral("s"),
            QStringLiteral("190"), QString()};
    EXPECT_EQ(headerLine(QString(), s, {}), QStringLiteral("<Label=|T=1.5|L=7.5|A=3|D=1|W=63.5|H=38.1|q|s|PW=198|PH=39.6|>"));
    EXPECT_EQ(shownLength(QStringLiteral("99.1")), QStringLiteral("99,1"));
    QLocale::setDefault(before);
}

// Odd layouts: what is there is read, the rest reads empty, and writing
// them back loses none of the lines the form does not own.
TEST(ClassicForm, OddLayoutsReadAsFarAsTheyGo)
{
    // No lines at all: an empty form, and the lines it always writes.
    EXPECT_EQ(written({}), (QStringList{"<Label=|T=|L=|A=|D=|W=|H=|||PW=|PH=|>", "<Title=>", "<Header>",
                                         "<Headings=||||||||||>"}));

    // A header of three fields; one of forty, whose first three entries
    // are the hidden rows'.
    Form f = readForm({QStringLiteral("<Label|T=1|L=2")}, {});
    EXPECT_EQ(f.sheet.left, QStringLiteral("2"));
    EXPECT_TRUE(f.sheet.width.isEmpty() && f.sheet.pageHeight.isEmpty());
    EXPECT_EQ(written({QStringLiteral("<Label|T=1|L=2")}).value(0), QStringLiteral("<Label=|T=1|L=2|A=|D=|W=|H=|||PW=2|PH=1|>"));
    QString forty = QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=5|H=5|q|s|PW=5|PH=5");
    for (int i = 0; i < 29; ++i)
        forty += QStringLiteral("|F%1^^^").arg(i);
    f = readForm({forty + QStringLiteral("|>")}, {});
    EXPECT_EQ(f.entries[0], QStringLiteral("F0^^^"));
    EXPECT_EQ(f.entries[2], QStringLiteral("F2^^^"));

    // Calculations of two fields; ten relationships; twenty widths.
    QStringList head{QStringLiteral("<Label=|T=0|L=0|A=1|D=1|W=5|H=5|q|s|PW=5|PH=5|>"), QStringLiteral("<Title=T>"),
                     QStringLiteral("<Colwidths|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|>")};
    for (int i = 0; i < 10; ++i)
        head << QStringLiteral("<Relationship|r%1|q%1|d%1|H|>").arg(i);
    head << QStringLiteral("<Calculations|q>") << QStringLiteral("<Header>")
         << QStringLiteral("<Headings=a|b|c|d|e|f|g|h|i|j|>");
    f = readForm(head, {});
    EXPECT_EQ(f.calcs, QStringLiteral("q"));
    EXPECT_TRUE(f.calcDb.isEmpty());
    EXPECT_EQ(f.relations[2].name, QStringLiteral("r2"));
    EXPECT_EQ(f.widths[9], QStringLiteral("10"));
    QStringList expected = head;
    // The widths line is the form's: the ten it shows, closed by ">".
    expected[2] = QStringLiteral("<Colwidths|1|2|3|4|5|6|7|8|9|10|>");
    EXPECT_EQ(written(head), expected);

    // A 1 MB query comes back whole; bytes of any kind read without harm.
    const QString query(1 << 20, QLatin1Char('x'));
    const QStringList big{QStringLiteral("<Label=|T=0|L=0|A=1|D=1|W=5|H=5|") + query + QStringLiteral("|s|PW=5|PH=5|>"),
                          QStringLiteral("<Title=>"), QStringLiteral("<Header>"), QStringLiteral("<Headings=||||||||||>")};
    EXPECT_EQ(written(big), big);
    QString noise;
    for (int i = 0; i < 4096; ++i)
        noise += QChar(char16_t(QRandomGenerator::global()->bounded(1, 0xD7FF)));
    const QStringList binary{noise, noise, QStringLiteral("<Colwid") + noise, QStringLiteral("<Calcul|") + noise};
    EXPECT_FALSE(written(binary).isEmpty());
}
