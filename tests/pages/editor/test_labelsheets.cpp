// Sheets of labels on paper, printed with the label page's "Print" as
// start-up wires it onto the private scheduler's captured raw queue
// "hxraw": where each label of a sheet lands (pdftotext -bbox), what its
// barcodes read (pdftoppm, zbarimg), and what the page says when a label
// cannot be printed as laid out.
#include "wiredpages.h"

#include "layout/templates.h"
#include "layoutwin/recordprintsel.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/labelcanvas.h"
#include "uicommon/GridDisplayListbox.h"
#include "pages/editor/layoutcommands.h"
#include "support/cupsjobs.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace apptest;

namespace {

struct Placed {
    double x, y;
    QString text;
};

class LabelSheets : public WiredPages {
protected:
    void prepare() override
    {
        if (!queue.open("hxraw"))
            HX_MISSING("the private cupsd with its raw queue hxraw");
        for (const char *tool : {"pdftotext", "pdftoppm", "zbarimg"})
            if (testutil::run(QString::fromLatin1(tool), {QStringLiteral("-v")}) < 0)
                HX_MISSING(std::string(tool) + " (poppler-utils, zbar-tools)");
        setPref("defaultprinter", "hxraw");
        setPref("hideprintdialog", true);
        parselabels::lpath2() = datastore::GetLabelTemplatesFolder() + QLatin1Char('/');
        w().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        w().TabPanel1()->setValue(2);
    }
    void TearDown() override
    {
        editorpage::pageEditor().editmode = false;
        WiredPages::TearDown();
    }
    // The layout written to the label templates and chosen on the page.
    void choose(const QString &name, const QString &text)
    {
        ASSERT_TRUE(testutil::writeTemplate(QString(), name, text.toUtf8()));
        ASSERT_TRUE(app::runLayoutChoice(34, name));
    }
    // The page's "Print", every record chosen in the records window; the
    // job that arrived, written to `name`.pdf, or an empty path when none
    // came or it was no PDF (the failure added).
    QString print(const QString &name)
    {
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            if (auto *sel = qobject_cast<recordPrintSel *>(QApplication::activeModalWidget())) {
                sel->recordsTbl()->setFocus();
                QTest::keyClick(sel->recordsTbl(), Qt::Key_A, Qt::ControlModifier);
                testutil::clickButton(sel->printBtn());
            }
        });
        chooser.start(50);
        QTest::mouseClick(w().Box4(36), Qt::LeftButton, {}, QPoint(5, 5));
        chooser.stop();
        const QByteArray job = queue.nextJob(5000);
        if (!job.startsWith("%PDF")) {
            ADD_FAILURE() << "no PDF job: " << job.left(40).toStdString() << "\n"
                          << rec.ui.messages().join('\n').toStdString();
            return {};
        }
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        EXPECT_TRUE(testutil::writeFile(pdf, job));
        return pdf;
    }
    // The words of the PDF's first page with their top left corners in
    // millimetres.
    static QList<Placed> wordsOf(const QString &pdf)
    {
        QByteArray html;
        EXPECT_EQ(testutil::run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"}, &html), 0);
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        QList<Placed> words;
        for (auto m = word.globalMatch(QString::fromUtf8(html)); m.hasNext();) {
            const auto found = m.next();
            words << Placed{found.captured(1).toDouble() / 72 * 25.4, found.captured(2).toDouble() / 72 * 25.4,
                          found.captured(3)};
        }
        return words;
    }
    testutil::CupsQueue queue;
    QTemporaryDir dir;
};

// Address-label sheets on US Letter with many rows or columns: every label
// of the sheet lies where the sheet's pitch puts it, the last row and
// column as much as the first. Each label's distance from the first is
// measured on the page; the labels used to creep towards the top left, a
// little more with every row and column, until the last ones printed off
// their labels.
TEST_F(LabelSheets, EveryLabelOfALetterSheetLiesWhereItsPitchPutsIt)
{
    const struct {
        const char *name;
        int across, down;
        double top, left, width, height;
    } sheets[] = {
        {"3 x 10 address labels", 3, 10, 12.7, 4.7625, 69.85, 25.4},
        {"4 x 15 return address labels, two thirds of an inch down", 4, 15, 12.7, 7.62, 52.07, 16.933},
        {"10 x 13 round stickers of 20.5 mm", 10, 13, 6, 5.5, 20.5, 20.5},
    };
    int made = 0;
    for (const auto &s : sheets) {
        SCOPED_TRACE(s.name);
        rec.ui.clear();
        while (made < s.across * s.down)
            addItem(QStringLiteral("L%1").arg(++made, 3, 10, QLatin1Char('0')));
        choose(QStringLiteral("Sheet"),
               QStringLiteral("<Label|T=%1|L=%2|A=%3|D=%4|W=%5|H=%6|SELECT * FROM items WHERE itemfield0 LIKE 'L%' "
                              "ORDER BY itemfield0 LIMIT %7|halvxitems|PW=215.9|PH=279.4|False|>\r<Vers=0>\r"
                              "<Title=Sheet>\r<Header=0>\r</Header>\r"
                              "<Text|X=1|Y=1|W=15|H=4|Data=[itemfield0]|Font=Arial|Size=6|Style=|Align=Left|>\r"
                              "<Footer=0>\r</Footer>\r")
                   .arg(s.top)
                   .arg(s.left)
                   .arg(s.across)
                   .arg(s.down)
                   .arg(s.width)
                   .arg(s.height)
                   .arg(s.across * s.down));
        const QString pdf = print(QStringLiteral("sheet%1").arg(s.across));
        ASSERT_FALSE(pdf.isEmpty());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        const QList<Placed> words = wordsOf(pdf);
        ASSERT_EQ(words.size(), s.across * s.down);
        // The records go down each column, then to the next column.
        const Placed &first = words.first();
        ASSERT_EQ(first.text, "L001");
        double worst = 0;
        QString where;
        for (const Placed &w : words) {
            const int n = w.text.mid(1).toInt() - 1, column = n / s.down, row = n % s.down;
            const double dx = w.x - first.x - column * s.width, dy = w.y - first.y - row * s.height;
            if (std::hypot(dx, dy) > worst) {
                worst = std::hypot(dx, dy);
                where = QStringLiteral("%1 (column %2, row %3) off by %4, %5 mm")
                            .arg(w.text)
                            .arg(column + 1)
                            .arg(row + 1)
                            .arg(dx, 0, 'f', 3)
                            .arg(dy, 0, 'f', 3);
            }
        }
        EXPECT_LT(worst, 0.05) << where.toStdString();
    }
}

// A Code 39 barcode of an item's id: an id in capitals prints bars that
// read as the id; an id with small letters, which Code 39 does not have,
// is said and prints no bars, where it printed bars that read as another
// id in capitals.
TEST_F(LabelSheets, ACode39OfAnIdWithSmallLettersIsSaidAndNotPrintedAsCapitals)
{
    addItem("SHELF-7B");
    addItem("shelf-7c");
    choose(QStringLiteral("Code 39"),
           QStringLiteral("<Label|T=10|L=10|A=1|D=2|W=90|H=40|SELECT * FROM items WHERE itemfield0 LIKE 'shelf%' "
                          "ORDER BY itemfield0|halvxitems|PW=210|PH=297|False|>\r<Vers=0>\r<Title=Code 39>\r"
                          "<Header=0>\r</Header>\r<Barcode|X=5|Y=5|W=100%|H=25|Data=[itemfield0]|Type=Code 39|"
                          "Width=80|Align=Left|Item=100|Humans=1|>\r<Footer=0>\r</Footer>\r"));
    const QString pdf = print(QStringLiteral("code39"));
    ASSERT_FALSE(pdf.isEmpty());
    const QString said = rec.ui.messages().join('\n');
    EXPECT_TRUE(said.contains("\"shelf-7c\" as Code 39: Code 39 has no small letters: type the text in capitals, or "
                              "choose Code 128, which keeps them"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("SHELF-7B")) << said.toStdString();
    const QString page = dir.filePath(QStringLiteral("code39"));
    ASSERT_EQ(testutil::run("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", pdf, page}), 0);
    QByteArray decoded;
    testutil::run("zbarimg", {"-q", page + ".png"}, &decoded);
    EXPECT_EQ(decoded.trimmed(), QByteArray("CODE-39:SHELF-7B"));

    // In Design the field's placeholder stands for the id and shows in
    // capitals: it is no text typed in small letters to refuse.
    auto *canvas = dynamic_cast<app::LabelCanvas *>(w().canvas6());
    ASSERT_NE(canvas, nullptr);
    GridDisplayListbox *tabs = w().editPrevTabs();
    QTest::mouseClick(tabs->viewport(), Qt::LeftButton, {},
                      QPoint(tabs->viewport()->width() / 4, tabs->viewport()->height() / 2));
    ASSERT_TRUE(editorpage::pageEditor().editmode);
    w().scaleg(0)->push(); // zoomed out, for the whole symbol to show
    canvas->repaint();
    const QString design = dir.filePath(QStringLiteral("design.png"));
    ASSERT_TRUE(canvas->Buffer.save(design));
    decoded.clear();
    testutil::run("zbarimg", {"-q", design}, &decoded);
    EXPECT_EQ(decoded.trimmed(), QByteArray("CODE-39:DATABASEFIELD"));
}

} // namespace
