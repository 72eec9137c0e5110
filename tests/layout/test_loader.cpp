// Loading layout files into the engine's line arrays, converting older text
// elements, parsing from memory and saving: the worked layouts, their
// encodings and line ends, a save and reload that gives the same bytes, and
// bad files that end with a result or a message and stay untouched.
#include "layout/loader.h"
#include "layout/rtf.h"
#include "layout/macroman.h"
#include "layout/render.h"
#include "layoutfixture.h"
#include "records/openlayout.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

void load(const QString &path, bool strip = false)
{
    SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, strip);
}

QString dataOf(const QString &element) { return element.section(QLatin1Char('|'), 5, 5).section(QLatin1Char('='), 1); }

QString unrtfHtml(const QString &rtfText)
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("d.rtf"));
    testutil::writeFile(f, rtfText.toUtf8());
    QByteArray out;
    testutil::run(QStringLiteral("unrtf"), {QStringLiteral("--html"), f}, &out);
    return QString::fromUtf8(out);
}

} // namespace

TEST_F(LayoutTest, WorkedLayoutLoadsSavesAndReloadsByteForByte)
{
    const QString f1 = put(QStringLiteral("F1"), fixture("F1"));
    load(f1);
    ASSERT_EQ(testutil::editorDocument().header().size(), 3);
    EXPECT_TRUE(testutil::editorDocument().header()[0].startsWith(QLatin1String("<Label|T=0")));
    EXPECT_EQ(testutil::editorDocument().header()[1], QStringLiteral("<Title=Company Label>"));
    EXPECT_EQ(testutil::editorDocument().header()[2], QStringLiteral("<Header>"));
    ASSERT_EQ(testutil::editorDocument().items().size(), 4);
    EXPECT_EQ(testutil::editorDocument().items()[0], QStringLiteral("</Header>"));
    EXPECT_EQ(testutil::editorDocument().items()[2], QStringLiteral("<Footer=25=>"));
    EXPECT_EQ(testutil::editorDocument().items()[3], QStringLiteral("</Footer>"));
    EXPECT_EQ(testutil::editorDocument().headlen, 0);
    EXPECT_EQ(testutil::editorDocument().footlen, 2);
    EXPECT_EQ(testutil::editorDocument().foothei, 25);
    EXPECT_EQ(testutil::editorDocument().headhei, 0);
    EXPECT_EQ(testutil::editorDocument().file.savename, f1);
    // Only the Data field changed, to styled text that unrtf reads as bold.
    const QString text = testutil::editorDocument().items()[1];
    EXPECT_TRUE(text.startsWith(QLatin1String("<Text|X=10|Y=8.5611|W=50.05|H=8.46667|Data={\\rtf1")));
    EXPECT_TRUE(text.endsWith(QLatin1String("|Font=Helvetica|Size=14|Style=Bold|Align=>")));
    const QString html = unrtfHtml(dataOf(text));
    EXPECT_TRUE(html.contains(QLatin1String("<b>%CompanyInfo0</b>"))) << html.toStdString();

    savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("A"));
    const QByteArray a = testutil::readFile(QDir(templates).filePath(QStringLiteral("A")));
    EXPECT_TRUE(a.startsWith("\xEF\xBB\xBF<Label|T=0"));
    EXPECT_FALSE(a.contains('\n'));

    load(QDir(templates).filePath(QStringLiteral("A")));
    savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("B"));
    EXPECT_EQ(testutil::readFile(QDir(templates).filePath(QStringLiteral("B"))), a);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // The body only: the text element alone.
    load(f1, true);
    EXPECT_EQ(testutil::editorDocument().items(), QStringList{text});
}

TEST_F(LayoutTest, LineEndsAndEncodingsReadAlike)
{
    const QByteArray f1 = fixture("F1");
    load(put(QStringLiteral("F1"), f1));
    const QStringList layout = testutil::editorDocument().header(), items = testutil::editorDocument().items();

    QByteArray crlf = f1;
    crlf.replace("\r", "\r\n");
    QByteArray lf = f1;
    lf.replace('\r', '\n');
    for (const QByteArray &bytes : {crlf, lf}) {
        load(put(QStringLiteral("F4"), bytes));
        EXPECT_EQ(testutil::editorDocument().header(), layout);
        EXPECT_EQ(testutil::editorDocument().items(), items);
        EXPECT_EQ(testutil::editorDocument().footlen, 2);
    }

    // F3: F1 titled "Étiquette", as Mac Roman and as UTF-8 with either mark or none.
    QString titled = QString::fromUtf8(f1);
    titled.replace(QLatin1String("Company Label"), QStringLiteral("\u00C9tiquette"));
    const QByteArray utf8 = titled.toUtf8();
    const QByteArray forms[] = {toMacRoman(titled), "\xEF\xBB\xBF" + utf8, "\xC3\xAF\xC2\xBB\xC2\xBF" + utf8, utf8};
    for (const QByteArray &bytes : forms) {
        load(put(QStringLiteral("F3"), bytes));
        ASSERT_EQ(testutil::editorDocument().header().size(), 3);
        EXPECT_EQ(testutil::editorDocument().header()[1], QStringLiteral("<Title=\u00C9tiquette>"));
        EXPECT_TRUE(testutil::editorDocument().header()[0].startsWith(QLatin1String("<Label|T=0")));
    }
}

TEST_F(LayoutTest, CsvLayoutFromFileAndFromMemory)
{
    load(put(QStringLiteral("F2"), fixture("F2")));
    EXPECT_EQ(testutil::editorDocument().headlen, 0);
    EXPECT_EQ(testutil::editorDocument().footlen, 2);
    EXPECT_EQ(testutil::editorDocument().foothei, 25);
    EXPECT_EQ(testutil::editorDocument().source.iscsv, -1);
    EXPECT_EQ(testutil::editorDocument().gfieldnums, QList<int>{1});

    // The same text parsed from memory, with LF line ends, in an editor of
    // its own.
    LabelEditor fresh;
    testutil::editorDocument().setText(QString::fromUtf8(fixture("F2")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    testutil::editorDocument().source.csvrepeat = 4;
    reloadtemplate(testutil::editorLayout(), testutil::editorLayout().run);
    EXPECT_EQ(testutil::editorDocument().header().size(), 2);
    EXPECT_EQ(testutil::editorDocument().items().size(), 4);
    EXPECT_EQ(testutil::editorDocument().footlen, 2);
    EXPECT_EQ(testutil::editorDocument().source.iscsv, -1);
    EXPECT_EQ(testutil::editorDocument().gfieldnums, QList<int>{1});
    EXPECT_EQ(testutil::editorDocument().source.csvrepeat, 4);

    // On the record list page too every line stays: the text read again is
    // the editor's layout just saved on the way there, not a list layout.
    windows.page = [] { return 3; };
    windows.installControls();
    reloadtemplate(testutil::editorLayout(), testutil::editorLayout().run);
    EXPECT_EQ(testutil::editorDocument().header().size(), 2);
    EXPECT_EQ(testutil::editorDocument().items().size(), 4);
}

// The editor's canvas is told to draw again after every read, so a layout
// opened from a window shows at once.
TEST_F(LayoutTest, EveryReadAsksTheCanvasToDrawAgain)
{
    struct Counter : CanvasRedraw {
        int n = 0;
        void redraw() override { ++n; }
    } canvas;
    setCanvasRedraw(&canvas);
    load(put(QStringLiteral("F2"), fixture("F2")));
    EXPECT_EQ(canvas.n, 1);
    reloadtemplate(testutil::editorLayout(), testutil::editorLayout().run);
    EXPECT_EQ(canvas.n, 2);
    setCanvasRedraw(nullptr);
}

TEST_F(LayoutTest, OlderTextElementsConverted)
{
    struct Case {
        const char *line;
        bool bold, italic, underline;
        int align, halfPoints;
    } cases[] = {
        {"<Text|X=1|Y=1|W=9|H=9|Data=a|Font=Arial|Size=10.5|Style=Bold Italic|Align=Centre>", true, true, false,
         rtf::AlignCentre, 20},
        {"<Text|X=1|Y=1|W=9|H=9|Data=a|Font=Arial|Size=12|Style=Underline|Align=center>", false, false, true,
         rtf::AlignCentre, 24},
        {"<Text|X=1|Y=1|W=9|H=9|Data=a|Font=Arial|Size=x|Style=|Align=Right>", false, false, false, rtf::AlignRight, 0},
    };
    for (const Case &c : cases) {
        const QString out = convertTextElement(QString::fromLatin1(c.line));
        const rtf::Document d = rtf::read(dataOf(out));
        ASSERT_EQ(d.paragraphs.size(), 1) << c.line;
        const rtf::Run &r = d.paragraphs[0].runs.value(0);
        EXPECT_EQ(r.text, QStringLiteral("a"));
        EXPECT_EQ(r.bold, c.bold) << c.line;
        EXPECT_EQ(r.italic, c.italic) << c.line;
        EXPECT_EQ(r.underline, c.underline) << c.line;
        EXPECT_EQ(r.halfPoints, c.halfPoints) << c.line;
        EXPECT_EQ(r.font, QStringLiteral("Arial"));
        EXPECT_EQ(d.paragraphs[0].align, c.align) << c.line;
    }
    EXPECT_EQ(convertTextElement(QStringLiteral("<Text|||x|y")), QStringLiteral("#Next Item"));
    const QString sized = QStringLiteral("<Text|X=1|Y=1|W=9|H=9|Data={\\rtf1\\fs20 x}|Font=A|Size=9|Style=|Align=>");
    EXPECT_EQ(convertTextElement(sized), sized);
    // RTF without a size gets the element's size for every character, its
    // last one too: a code that ends the text stays one run, whole.
    const QString unsized = convertTextElement(QStringLiteral("<Text|X=1|Y=1|W=9|H=9|Data={\\rtf1 abc^[itemfield4]}|Font=A|Size=9|Style=|Align=>"));
    const rtf::Document d = rtf::read(dataOf(unsized));
    EXPECT_EQ(d.plainText(), QStringLiteral("abc^[itemfield4]"));
    ASSERT_EQ(d.paragraphs[0].runs.size(), 1) << dataOf(unsized).toStdString();
    EXPECT_EQ(d.paragraphs[0].runs[0].halfPoints, 18);
    EXPECT_TRUE(dataOf(unsized).endsWith(QLatin1String(" abc^[itemfield4]}"))) << dataOf(unsized).toStdString();
    // A plain data text holding "|" or "=" characters cannot reach the
    // styled text (the field ends there), and what the writer makes never
    // holds either raw.
    EXPECT_FALSE(dataOf(unsized).contains(QLatin1Char('=')));
}

TEST_F(LayoutTest, BadFilesEndWithAResultOrAMessage)
{
    static constexpr const char *kCutShort = "The layout \"bad\" cannot be read: its file is incomplete or damaged";
    QByteArray binary;
    for (int k = 0; k < 4096; ++k)
        binary.append(char((k * 37) & 0xFF));
    const QByteArray longLine = "<Label|T=0|>\r<Header>\r</Header>\r<Text|X=1|Y=1|W=1|H=1|Data=" + QByteArray(1 << 20, 'x') +
                                "|Font=A|Size=9|Style=|Align=>\r";
    struct Case {
        const char *name;
        QByteArray bytes;
        int layoutLines;
        int itemLines;
        const char *message;
    } cases[] = {
        {"empty", QByteArray(), 7, 7, "This file is empty and cannot be read"},
        {"no <Header", "<Label|T=0|>\r<Title=x>\r<Text|X=1|Data=a>\r", 3, 0, nullptr},
        {"short text lines", "<Label|>\r<Header>\r<Text|X=1\r<Te\r<Text|||\r", 2, 3, nullptr},
        {"one megabyte line", longLine, 2, 2, nullptr},
        // Files that stop inside a line are what is left of a copy or save
        // that did not finish: refused whole, the lines before kept.
        {"binary", binary, 7, 7, kCutShort},
        {"cut in an element", "<Label|T=0|>\r<Header>\r</Header>\r<Text|X=1|Y=1|W=9|H=9|Da", 7, 7, kCutShort},
        {"cut in the header line", "\xEF\xBB\xBF<Label|T=13|L=4.65|A=2", 7, 7, kCutShort},
        {"cut after a comment's first letters", "<Label|T=0|>\r<Header>\r</Header>\r#Next It", 7, 7, kCutShort},
        {"NUL bytes after the end", QByteArray("<Label|T=0|>\r<Header>\r</Header>\r") + QByteArray(64, '\0'), 7, 7,
         kCutShort},
        // Whole files without a last line end: their last line closes.
        {"no last line end", "<Label|T=0|>\r<Header>\r</Header>\r<Footer=>\r</Footer>", 2, 3, nullptr},
        {"blanks after the last >", "<Label|T=0|>\r<Header>\r</Header> \t", 2, 1, nullptr},
    };
    for (const Case &c : cases) {
        // Lines of an earlier layout that an empty file must leave in place.
        testutil::editorDocument().setHeader(QStringList(7, QStringLiteral("old")));
        testutil::editorDocument().setItems(QStringList(7, QStringLiteral("old")));
        rec.ui.clear();
        const QString path = put(QStringLiteral("bad"), c.bytes);
        QElapsedTimer t;
        t.start();
        load(path);
        EXPECT_LT(t.elapsed(), 5000) << c.name;
        if (c.layoutLines >= 0) {
            EXPECT_EQ(testutil::editorDocument().header().size(), c.layoutLines) << c.name;
            EXPECT_EQ(testutil::editorDocument().items().size(), c.itemLines) << c.name;
        }
        EXPECT_EQ(messages(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList()) << c.name;
        EXPECT_EQ(testutil::readFile(path), c.bytes) << c.name;
    }
}

TEST_F(LayoutTest, SaveRefusesBadNamesAndKeepsTheOldFileOnFailure)
{
    load(put(QStringLiteral("F1"), fixture("F1")));
    const QString existing = put(QStringLiteral("Kept"), "old text");
    for (const char *name : {"../escape", "a/b", ".hidden", "tab\there", ""}) {
        rec.ui.clear();
        EXPECT_EQ(savetemplatenow(testutil::editorDocument(), 1, QString::fromLatin1(name)), SaveOutcome::Failed) << name;
        EXPECT_EQ(messages().size(), 1) << name;
    }
    EXPECT_FALSE(QFile::exists(support.file(QStringLiteral("escape"))));

    // Answered No: untouched.
    rec.ui.answers.push_back(ui::Answer::No);
    EXPECT_EQ(savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("Kept")), SaveOutcome::Declined);
    EXPECT_EQ(testutil::readFile(existing), QByteArray("old text"));

    // A group folder that does not exist: the file cannot be created.
    rec.ui.clear();
    labelfolder() = QStringLiteral("Missing");
    savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("Kept"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("The file could not be created")});

    // A target that cannot be written (a folder of that name): the message,
    // and nothing else changes.
    labelfolder().clear();
    rec.ui.clear();
    QDir(templates).mkdir(QStringLiteral("Busy"));
    rec.ui.answers.push_back(ui::Answer::Yes);
    EXPECT_EQ(savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("Busy")), SaveOutcome::Failed);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("The file could not be created")});
    EXPECT_TRUE(QFileInfo(QDir(templates).filePath(QStringLiteral("Busy"))).isDir());
    EXPECT_EQ(testutil::readFile(existing), QByteArray("old text"));
}

TEST_F(LayoutTest, SaveGoesIntoTheCurrentGroupsFolder)
{
    load(put(QStringLiteral("F1"), fixture("F1")));
    QDir(templates).mkdir(QStringLiteral("Reports"));
    struct Case {
        const char *group;
        const char *folder;
    } cases[] = {{"Reports", "Reports/"}, {"main", ""}, {"", ""}};
    for (const Case &c : cases) {
        labelfolder() = QString::fromLatin1(c.group);
        rec.ui.answers.push_back(ui::Answer::Yes);
        EXPECT_EQ(savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("Saved")), SaveOutcome::Written) << c.group;
        const QString folder = QDir(templates).absolutePath() + QLatin1Char('/') + QString::fromLatin1(c.folder);
        EXPECT_EQ(lpath2(), folder) << c.group;
        EXPECT_TRUE(testutil::readFile(folder + QStringLiteral("Saved")).startsWith("\xEF\xBB\xBF<Label")) << c.group;
    }
    // The same name (in other letter case) as the layout loaded: its own file.
    testutil::editorDocument().file.savename = QDir(templates).absolutePath() + QStringLiteral("/f1");
    testutil::editorDocument().file.labellayoutname = QDir(templates).filePath(QStringLiteral("F1"));
    rec.ui.clear();
    savetemplatenow(testutil::editorDocument(), 1, QStringLiteral("f1"));
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_TRUE(testutil::readFile(testutil::editorDocument().file.labellayoutname).startsWith("\xEF\xBB\xBF"));
}
