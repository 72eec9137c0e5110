// The step-by-step creator writes a new layout into the current group
// through the engine save, refusing values that would break a layout line.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/createlabel.h"
#include "layoutwin/layoutprompts.h"
#include "prefs/passwordhash.h"
#include "support/enginewindows.h"
#include "support/testutil.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace parselabels;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

struct Redraws : CanvasRedraw {
    int count = 0;
    void redraw() override { ++count; }
};

const char kShelf[] =
    "<Label=|T=1|L=2|A=2|D=3|W=50|H=25|SELECT * FROM items|halvxitems|PW=90|PH=40|"
    "Barcode^halvxitem~SELECT * FROM items^itemfield0^|Kind^P^a~b^a|I|>\r"
    "<Title=Shelf>\r<Colwidths|60%|40%|100%|>\r<Relationship|Loc|SELECT * FROM locations|halvxloc|B|>\r"
    "<Header>\r<Headings=Name|Place|||||||||>\r</Header>\r#Layout descriptions start\r"
    "#Layout items come after this line\r<Line|X=1|Y=1|W=10|H=0|LW=1|>\r#Next Item\r<Footer=5>\r</Footer>\r";

class CreateLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEngineState();
        templates = support.file(QStringLiteral("LabelTemplates"));
        QDir(templates).mkpath(QStringLiteral("Reports"));
        shelf = QDir(templates).filePath(QStringLiteral("Shelf"));
        testutil::writeFile(shelf, kShelf);
        init::loadTemplatesArray();
        setCanvasRedraw(&redraws);
    }
    void TearDown() override
    {
        setCanvasRedraw(nullptr);
        if (createLabel::isOpen())
            delete createLabel::instance();
        resetEngineState();
    }
    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    Redraws redraws;
    QString templates, shelf;
};

} // namespace

TEST_F(CreateLabel, TheCreatorWritesANewLayoutIntoTheCurrentGroup)
{
    const struct {
        const char *group, *file;
    } cases[] = {{"Reports", "Reports/Tag"}, {"main", "Tag"}, {"", "Tag 2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        labelfolder = QString::fromLatin1(c.group);
        document().setHeader(QStringList{QString()});
        document().setItems(QStringList{QString()});
        createLabel *w = createLabel::instance();
        EXPECT_TRUE(w->buildIssues().isEmpty());
        w->EditField11()->setText(QFileInfo(QString::fromLatin1(c.file)).fileName());
        const char *values[][2] = {{"EditField2", "0"},  {"EditField3", "0"},  {"EditField4", "1"},
                                   {"EditField5", "1"},  {"EditField6", "40"}, {"EditField7", "20"},
                                   {"EditField8", "40"}, {"EditField9", "20"}, {"EditField13", "halvxitems"},
                                   {"EditField12", "SELECT * FROM items"}};
        for (const auto &v : values)
            w->field(v[0])->setText(QString::fromLatin1(v[1]));
        const int drawn = redraws.count;
        ASSERT_TRUE(w->processdetails());
        EXPECT_EQ(redraws.count, drawn + 1);
        const QString name = w->EditField11()->text();
        EXPECT_EQ(readAll(QDir(templates).filePath(QString::fromLatin1(c.file))),
                  "\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=40|H=20|SELECT * FROM items|halvxitems|PW=40|PH=20|>\r"
                  "<Title=" + name.toUtf8() + ">\r<Header>\r<Headings=||||||||||>\r</Header>\r"
                  "#Layout descriptions start\r#Layout items come after this line\r<Footer=>\r</Footer>\r");
        delete w;
    }
    EXPECT_EQ(lpath2, QDir(templates).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(layoutNames(QStringLiteral("Reports")), QStringList{"Tag"});
    // Read back, the engine takes it as its own.
    document().file.labellayoutname = QDir(templates).filePath(QStringLiteral("Tag"));
    loadtemplate(document().file.labellayoutname, false);
    EXPECT_EQ(document().footlen, 3);
    EXPECT_EQ(document().header().size(), 4);
}

// A folder of the name is never written over: the engine's lines stay.
TEST_F(CreateLabel, ADeclinedSaveLeavesTheEngineAlone)
{
    const QStringList header = document().header();
    QDir(templates).mkpath(QStringLiteral("Taken"));
    createLabel *c = createLabel::instance();
    c->EditField11()->setText(QStringLiteral("Taken"));
    EXPECT_FALSE(c->processdetails());
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("The file could not be created"));
    EXPECT_EQ(document().header(), header);
    EXPECT_TRUE(QFileInfo(QDir(templates).filePath(QStringLiteral("Taken"))).isDir());
}

// Lengths typed with a German decimal comma go out with ".".
TEST_F(CreateLabel, DecimalCommasAreWrittenWithThePoint)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The page needs its labels and margin: 3 × 63,5 + 7,5 replaces a typed
    // 190 by 198; with nothing across an empty page width stays empty.
    const struct {
        const char *across, *pageWidth, *written;
    } pages[] = {{"3", "190", "|PW=198|"}, {"3", "210", "|PW=210|"}, {"", "", "|PW=|"}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.written);
        createLabel *c = createLabel::instance();
        c->EditField11()->setText(QStringLiteral("Sheet"));
        c->field("EditField4")->setText(QString::fromLatin1(p.across));
        c->field("EditField6")->setText(QStringLiteral("63,5"));
        c->field("EditField3")->setText(*p.across ? QStringLiteral("7,5") : QStringLiteral("0"));
        c->field("EditField8")->setText(QString::fromLatin1(p.pageWidth));
        rec.ui.answers = {ui::Answer::Yes};
        ASSERT_TRUE(c->processdetails());
        const QByteArray made = readAll(QDir(templates).filePath(QStringLiteral("Sheet")));
        EXPECT_TRUE(made.contains(p.written)) << made.left(120).toStdString();
        EXPECT_TRUE(made.contains("|W=63.5|"));
        delete c;
    }
    QLocale::setDefault(before);
}

// After a protected layout the new layout has no password.
TEST_F(CreateLabel, ANewLayoutCarriesNoPassword)
{
    document().file.filePass = QStringLiteral("pbkdf2$1$00$00");
    createLabel *c = createLabel::instance();
    c->EditField11()->setText(QStringLiteral("Fresh"));
    ASSERT_TRUE(c->processdetails());
    EXPECT_TRUE(readAll(QDir(templates).filePath(QStringLiteral("Fresh"))).startsWith("\xEF\xBB\xBF<Label=|T=0|"));
}
