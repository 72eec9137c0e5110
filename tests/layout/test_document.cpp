// The open layout's document: one open reads and parses the file once and
// the layout object comes from that same open and views its lines; every layout file the tests
// and the bundled support folder hold is written back byte for byte; field
// edits keep the line's text in step and change only that line.
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/macroman.h"
#include "layoutfixture.h"
#include "records/openlayout.h"

#include <QDirIterator>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

QString sourceRoot() { return QDir(QStringLiteral(HX_LAYOUT_FIXTURES "/../../..")).absolutePath(); }

void open(const QString &path)
{
    SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
}

// Every file under the folder that reads as a layout: its text, past a
// mark and blanks, starts with the "<Label" header tag.
QStringList layoutFilesUnder(const QString &folder)
{
    QStringList found;
    // The build tree's copies are left out: a folder "build" below the one
    // walked, or the build tree itself wherever it is. Only the path below
    // the folder counts, so a checkout whose own folder name starts with
    // "build" is still walked.
    const QString root = QDir::cleanPath(folder);
    const QString binary = QDir(qEnvironmentVariable("HX_BINARY_DIR")).canonicalPath();
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QDir(root).relativeFilePath(path).split(QLatin1Char('/')).contains(QLatin1String("build")))
            continue;
        if (!binary.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(binary + QLatin1Char('/')))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        if (decodeLayoutBytes(f.read(64)).trimmed().startsWith(QLatin1String("<Label")))
            found << path;
    }
    found.sort();
    return found;
}

} // namespace

TEST_F(LayoutTest, OneOpenParsesTheFileOnceAndTheObjectComesFromIt)
{
    const QString f1 = put(QStringLiteral("F1"), fixture("F1"));
    const int before = label::Document::parseCount();
    open(f1);
    EXPECT_EQ(label::Document::parseCount() - before, 1);
    // The layout object is the one the document of this open holds, read
    // from the same text (the file's title, its path).
    const auto model = LabelManager::CurrentLabelLayout(testutil::editorDocument());
    ASSERT_TRUE(model);
    EXPECT_EQ(model, testutil::editorDocument().model);
    EXPECT_EQ(model->filepath, f1);
    EXPECT_EQ(model->title, QStringLiteral("Company Label"));
    // The element lines' fields are those of the lines.
    for (int i = 0; i < testutil::editorDocument().itemCount(); ++i)
        EXPECT_EQ(testutil::editorDocument().fields(i).join(QLatin1Char('|')), testutil::editorDocument().item(i));
}

// The open's layout object views the document's lines: an edit through the
// document shows in the object's element without another read, an edit
// through the element is the document's line and what its writer writes.
TEST_F(LayoutTest, TheOpenLayoutsElementsAreTheDocumentsLines)
{
    const QByteArray bytes = "<Label|T=0|L=0|A=1|D=1|W=50|H=25|||PW=50|PH=25|>\r<Header>\r</Header>\r"
                             "<Line|X=1|Y=2|W=30|H=0|>\r<Barcode|X=5|Y=5|W=100|H=10|Data=123|Type=Code 128|>\r"
                             "<Text|X=10|Y=8|W=40|H=8|Data=Hello|Font=Arial|Size=9|Style=|Align=Left>\r"
                             "<Footer=25=>\r</Footer>\r";
    const int before = label::Document::parseCount();
    open(put(QStringLiteral("view.lbl"), bytes));
    EXPECT_EQ(label::Document::parseCount() - before, 1);
    label::Document &doc = testutil::editorDocument();
    ASSERT_EQ(doc.itemCount(), 6);
    const auto body = LabelManager::CurrentLabelLayout(testutil::editorDocument())->Section(QStringLiteral("Body"));
    ASSERT_TRUE(body);
    ASSERT_EQ(body->items.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(body->items[size_t(k)]->viewedDocument(), &doc);
        EXPECT_EQ(body->items[size_t(k)]->viewedLine(), doc.itemId(k + 1));
    }
    const auto &line = body->items[0], &barcode = body->items[1], &text = body->items[2];
    // The older text element reads as the file holds it; the engine draws
    // the same line in its styled form.
    EXPECT_EQ(text->data(), QStringLiteral("Hello"));
    EXPECT_TRUE(doc.field(3, 5).startsWith(QLatin1String("Data={\\rtf")));

    // The document's edit, read by the element without another read.
    doc.setField(1, 1, QStringLiteral("X=7"));
    EXPECT_EQ(line->x().value, 7);
    doc.setItem(2, QStringLiteral("<Barcode=90.|X=5|Y=5|W=100|H=10|Data=123|Type=Code 128|>"));
    EXPECT_EQ(barcode->rotation(), 90);

    // The element's edits, in the document's line.
    line->setY(lengths::Millimetres(4.5));
    line->setProperty(QStringLiteral("Pen"), QStringLiteral("2"));
    barcode->setData(QStringLiteral("456"));
    barcode->setProperty(QStringLiteral("Scale"), QStringLiteral("80"));
    EXPECT_EQ(doc.item(1), QStringLiteral("<Line|X=7|Y=4.5|W=30|H=0|Pen=2|>"));
    EXPECT_EQ(doc.field(2, 3), QStringLiteral("W=80"));
    EXPECT_EQ(doc.field(2, 5), QStringLiteral("Data=456"));
    // A section's height is its opening line's.
    const auto footer = LabelManager::CurrentLabelLayout(testutil::editorDocument())->Section(QStringLiteral("Footer"));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->viewedLine(), doc.itemId(4));
    doc.setItem(4, QStringLiteral("<Footer=30>"));
    EXPECT_EQ(footer->Height().value, 30);
    footer->setHeight(lengths::Millimetres(20));
    EXPECT_EQ(doc.item(4), QStringLiteral("<Footer=20>"));
    EXPECT_EQ(label::Document::parseCount() - before, 1);

    // The written file carries them, every other line as the file held it.
    QByteArray want = bytes;
    want.replace("<Footer=25=>", "<Footer=20>");
    want.replace("<Line|X=1|Y=2|W=30|H=0|>", "<Line|X=7|Y=4.5|W=30|H=0|Pen=2|>");
    want.replace("<Barcode|X=5|Y=5|W=100|H=10|Data=123|", "<Barcode=90.|X=5|Y=5|W=80|H=10|Data=456|");
    EXPECT_EQ(documentBytes(doc), want);

    // The element follows its line when lines move, and keeps what it read
    // when its line leaves the document.
    doc.insertItem(0, QStringLiteral("<Line|X=0|Y=0|W=1|H=1|>"));
    EXPECT_EQ(line->y().value, 4.5);
    line->setX(lengths::Millimetres(8));
    EXPECT_EQ(doc.item(2), QStringLiteral("<Line|X=8|Y=4.5|W=30|H=0|Pen=2|>"));
    doc.removeItems(2, 1);
    EXPECT_EQ(line->x().value, 8);
    EXPECT_EQ(line->viewedDocument(), nullptr);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(LayoutTest, EveryFixtureAndBundledLayoutIsWrittenBackByteForByte)
{
    QStringList files = layoutFilesUnder(sourceRoot() + QStringLiteral("/tests"));
    files += layoutFilesUnder(sourceRoot() + QStringLiteral("/share/HalvexPro"));
    // The two fixtures and the sixteen bundled layouts at least: a walk that
    // finds nothing proves nothing.
    ASSERT_GE(files.size(), 18) << files.join('\n').toStdString();

    // The forms the reader accepts that those files do not show: a mark,
    // LF and CR LF line ends, blank and indented lines, Mac Roman text,
    // blanks before the header, no final line end.
    const QByteArray f2 = fixture("F2");
    QByteArray lf = f2, crlf = f2, blanks = f2;
    lf.replace('\r', '\n');
    crlf.replace("\r", "\r\n");
    blanks.replace("\r<Header>\r", "\r\r  <Header>  \r\r");
    const struct {
        const char *name;
        QByteArray bytes;
    } forms[] = {
        {"marked", "\xEF\xBB\xBF" + f2},
        {"mark written through a converting stream", "\xC3\xAF\xC2\xBB\xC2\xBF" + f2},
        {"LF", lf},
        {"CR LF", crlf},
        {"blank and indented lines", blanks},
        {"Mac Roman", toMacRoman(QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|||PW=50|PH=25|>\r<Title=\u00C9t\u00E9>\r"
                                                "<Header>\r</Header>\r<Text|X=1|Y=1|W=9|H=9|Data=Caf\u00E9|Font=Arial|"
                                                "Size=9|Style=|Align=Left|>\r"))},
        {"blanks before the header, no last line end", " \r\n\t" + f2.left(f2.size() - 1)},
    };
    int made = 0;
    for (const auto &form : forms)
        files << put(QStringLiteral("form%1").arg(made++), form.bytes);

    for (const QString &file : std::as_const(files)) {
        const QByteArray bytes = testutil::readFile(file);
        open(file);
        EXPECT_FALSE(testutil::editorDocument().items().isEmpty()) << file.toStdString();
        EXPECT_EQ(documentBytes(testutil::editorDocument()), bytes) << file.toStdString();
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(LayoutTest, AFieldEditChangesItsLineAloneAndKeepsTheTextInStep)
{
    const QByteArray f1 = fixture("F1");
    open(put(QStringLiteral("F1"), f1));
    label::Document &doc = testutil::editorDocument();
    ASSERT_EQ(doc.itemCount(), 4);
    // The element line (an older text element, read in its styled form).
    EXPECT_EQ(doc.field(1, 0), QStringLiteral("<Text"));
    EXPECT_EQ(doc.field(1, 1), QStringLiteral("X=10"));
    EXPECT_EQ(doc.field(1, 99), QString());

    doc.setField(1, 1, QStringLiteral("X=12"));
    EXPECT_TRUE(doc.item(1).startsWith(QLatin1String("<Text|X=12|Y=8.5611|")));
    EXPECT_EQ(doc.field(1, 1), QStringLiteral("X=12"));
    // Fields past the end are added.
    doc.setField(3, 2, QStringLiteral("c"));
    EXPECT_EQ(doc.item(3), QStringLiteral("</Footer>||c"));
    doc.setField(3, 1, QString());
    doc.setItem(3, QStringLiteral("</Footer>"));

    // Written back: the edited line in its current text, every other line
    // as the file held it.
    QByteArray want = f1;
    const qsizetype from = want.indexOf("<Text");
    const qsizetype to = want.indexOf('\r', from);
    want.replace(from, to - from, doc.item(1).toUtf8());
    EXPECT_EQ(documentBytes(doc), want);

    // A line inserted and one removed.
    doc.insertItem(2, QStringLiteral("<Line|X=0|Y=0|W=1|H=1|>"));
    doc.removeItems(0, 1);
    EXPECT_EQ(doc.item(1), QStringLiteral("<Line|X=0|Y=0|W=1|H=1|>"));
    EXPECT_EQ(doc.field(1, 0), QStringLiteral("<Line"));
    const QByteArray written = documentBytes(doc);
    EXPECT_FALSE(written.contains("\r</Header>\r"));
    EXPECT_TRUE(written.contains(doc.item(0).toUtf8() + "\r<Line|X=0|Y=0|W=1|H=1|>\r<Footer=25=>\r"));
}

// The file, source and print-time fields belong to the layout, not to one
// read of its text: a parse leaves them.
TEST_F(LayoutTest, AParseLeavesTheLayoutsOwnValues)
{
    label::Document doc;
    doc.file.filePass = QStringLiteral("secret");
    doc.file.passExists = true;
    doc.source.csvrepeat = 3;
    doc.source.relationships[2] = QStringLiteral("items.id=loans.item");
    doc.printFields.customFldLst = {{QStringLiteral("Batch"), QStringLiteral("7")}};

    doc.parse(decodeLayoutBytes(fixture("F1")));
    EXPECT_GT(doc.itemCount(), 0);
    EXPECT_EQ(doc.file.filePass, "secret");
    EXPECT_TRUE(doc.file.passExists);
    EXPECT_EQ(doc.source.csvrepeat, 3);
    EXPECT_EQ(doc.source.relationships[2], "items.id=loans.item");
    EXPECT_EQ(doc.printFields.customFldLst.size(), 1);
}
