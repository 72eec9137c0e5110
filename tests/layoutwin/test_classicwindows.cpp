// The classic form "Paper Setup" shows the open layout and writes it back
// through the engine save with the name typed in its name field, keeping
// what it does not show, and refuses values that would break a layout line.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "layout/templates.h"
#include "layoutwin/classicwindows.h"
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

class ClassicWindows : public ::testing::Test {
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
        if (labelsetup::isOpen())
            delete labelsetup::instance();
        resetEngineState();
    }
    labelsetup *openShelf()
    {
        document().file.labellayoutname = shelf;
        labelsetup::editLayoutSettings(nullptr);
        return labelsetup::isOpen() ? labelsetup::instance() : nullptr;
    }
    testutil::SupportFolder support;
    testutil::EngineWindows windows;
    ui::ScopedRecordingUi rec;
    Redraws redraws;
    QString templates, shelf;
};

} // namespace

TEST_F(ClassicWindows, PaperSetupShowsTheLayoutAndWritesItBack)
{
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Paper Setup"));
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(", ").toStdString();
    EXPECT_EQ(document().file.filePath, QDir(templates).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(document().file.savename, shelf);
    const struct {
        const char *name;
        int index;
        const char *text;
    } shown[] = {
        {"EditField1", -1, "Shelf"},  {"EditField2", -1, "1"},   {"EditField4", -1, "2"},
        {"EditField6", -1, "50"},     {"EditField9", -1, "40"},  {"EditField10", -1, "5"},
        {"EditField12", -1, "SELECT * FROM items"},              {"EditField13", -1, "halvxitems"},
        {"fieldName", 0, "Barcode"},  {"fieldSource", 0, "halvxitem~SELECT * FROM items"},
        {"fieldList", 0, "itemfield0"}, {"fieldName", 1, "Kind"}, {"fieldSource", 1, "P"},
        {"fieldList", 1, "a~b"},      {"fieldDefault", 1, "a"},  {"fieldName", 2, ""},
        {"heading", 0, "Name"},       {"colWidth", 0, "60"},     {"heading", 1, "Place"},
        {"colWidth", 1, "40"},        {"heading", 2, ""},        {"colWidth", 2, ""},
    };
    for (const auto &s : shown) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(w->field(s.name, s.index), nullptr);
        EXPECT_EQ(w->field(s.name, s.index)->text(), QString::fromUtf8(s.text));
    }

    w->field("EditField6")->setText(QStringLiteral("60"));
    w->field("heading", 2)->setText(QStringLiteral("Qty"));
    w->field("colWidth", 2)->setText(QStringLiteral("20"));
    w->field("fieldName", 2)->setText(QStringLiteral("Lot"));
    w->field("fieldDefault", 2)->setText(QStringLiteral("7"));
    w->field("EditField10")->setText(QStringLiteral("8"));
    ASSERT_TRUE(w->processdetails());
    // The sheet wider and higher than its page: the page takes the sum.
    EXPECT_EQ(readAll(shelf),
              QByteArray("\xEF\xBB\xBF"
                         "<Label=|T=1|L=2|A=2|D=3|W=60|H=25|SELECT * FROM items|halvxitems|PW=122|PH=76|"
                         "Barcode^halvxitem~SELECT * FROM items^itemfield0^|Kind^P^a~b^a|Lot^^^7|I|>\r"
                         "<Title=Shelf>\r<Colwidths|60%|40%|20%|100%|>\r"
                         "<Relationship|Loc|SELECT * FROM locations|halvxloc|B|>\r<Header>\r"
                         "<Headings=Name|Place|Qty|||||||||>\r</Header>\r#Layout descriptions start\r"
                         "#Layout items come after this line\r<Line|X=1|Y=1|W=10|H=0|LW=1|>\r#Next Item\r"
                         "<Footer=8>\r</Footer>\r"));
    // Writing over the file is asked first, as every save does.
    ASSERT_EQ(rec.ui.events.size(), 1);
    EXPECT_EQ(rec.ui.events[0].title, QStringLiteral("Overwrite?"));
    EXPECT_EQ(rec.ui.events[0].text, QStringLiteral("Are you sure you want to overwrite the file Shelf?"));
    // The open layout was read again from what was written.
    EXPECT_TRUE(document().header().value(0).contains(QLatin1String("|W=60|")));

    // Another name: a new layout beside it, listed in its group; the first
    // stays as it was.
    const QByteArray before = readAll(shelf);
    w = openShelf();
    w->EditField1()->setText(QStringLiteral("Shelf Copy"));
    ASSERT_TRUE(w->processdetails());
    EXPECT_EQ(readAll(shelf), before);
    EXPECT_EQ(readAll(QDir(templates).filePath(QStringLiteral("Shelf Copy"))).mid(3, 12), QByteArray("<Label=|T=1|"));
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), (QStringList{"Shelf", "Shelf Copy"}));
}

TEST_F(ClassicWindows, PaperSetupRefusesWhatWouldBreakTheFileAndAsksThePassword)
{
    // No layout open.
    labelsetup::editLayoutSettings(nullptr);
    EXPECT_FALSE(labelsetup::isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to select a layout"});

    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    const QByteArray before = readAll(shelf);
    for (const char *bad : {"a|b", "a\nb"}) {
        rec.ui.clear();
        w->field("EditField12")->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(w->processdetails());
        EXPECT_EQ(rec.ui.messages().size(), 1);
    }
    w->field("EditField12")->setText(QStringLiteral("SELECT * FROM items"));
    for (const char *name : {"../Shelf", "", ".hidden"}) {
        rec.ui.clear();
        w->EditField1()->setText(QString::fromLatin1(name));
        EXPECT_FALSE(w->processdetails());
        EXPECT_EQ(rec.ui.messages().size(), 1);
    }
    EXPECT_EQ(readAll(shelf), before);
    delete w;

    // A layout with a password opens only with it, typed into the password
    // prompt; the stored form stays. A hash of another cost matches nothing.
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray cheap = "pbkdf2$1000$" + salt.toHex() + '$' + passwordhash::pbkdf2("s3cret", salt, 1000).toHex();
    const QByteArray stored = passwordhash::makeHex(QStringLiteral("s3cret")).toLatin1();
    for (const QByteArray &kept : {cheap, stored}) {
        QByteArray locked(kShelf);
        locked.replace("<Label=|", "<Label=" + kept + '|');
        testutil::writeFile(shelf, locked);
        rec.ui.clear();
        EXPECT_EQ(openShelf(), nullptr);
        ASSERT_TRUE(enterPassword::isOpen());
        enterPassword *prompt = enterPassword::instance();
        EXPECT_EQ(prompt->passMode, 1);
        for (const char *typed : {"wrong", " S3CRET "}) {
            prompt->passTxt()->setText(QString::fromLatin1(typed));
            prompt->check();
        }
        if (kept == cheap) {
            EXPECT_TRUE(enterPassword::isOpen());
            EXPECT_EQ(prompt->passHelpLbl()->text(), QStringLiteral("Incorrect Password Please Try Again"));
            EXPECT_FALSE(labelsetup::isOpen());
            prompt->closeWindow();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_FALSE(enterPassword::isOpen());
    ASSERT_TRUE(labelsetup::isOpen());
    w = labelsetup::instance();
    ASSERT_TRUE(w->processdetails());
    EXPECT_TRUE(readAll(shelf).startsWith("\xEF\xBB\xBF<Label=" + stored + "|T=1|"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(ClassicWindows, PaperSetupsBlankLayoutIsSavedIntoTheCurrentGroup)
{
    labelfolder = QStringLiteral("Reports");
    labelsetup *w = labelsetup::instance();
    w->clearnew();
    EXPECT_EQ(document().file.filePath, QDir(templates).absoluteFilePath(QStringLiteral("Reports")) + QLatin1Char('/'));
    EXPECT_EQ(w->field("EditField6")->text(), QStringLiteral("50"));
    EXPECT_EQ(w->field("fieldName", 0)->text(), QStringLiteral("Barcode"));
    w->EditField1()->setText(QStringLiteral("Fresh"));
    ASSERT_TRUE(w->processdetails());
    EXPECT_TRUE(rec.ui.events.empty()); // a new file: nothing to ask
    EXPECT_EQ(readAll(QDir(templates).filePath(QStringLiteral("Reports/Fresh"))),
              QByteArray("\xEF\xBB\xBF<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|"
                         "halvxitems|PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items^^|>\r<Title=Fresh>\r<Header>\r"
                         "<Headings=|||||||||||>\r</Header>\r#Layout descriptions start\r"
                         "#Layout items come after this line\r<Footer=>\r</Footer>\r"));
    EXPECT_EQ(layoutNames(QStringLiteral("Reports")), QStringList{"Fresh"});
}

// A save the user declines, or one that cannot be written, leaves the form
// open and the open layout's lines as they were.
TEST_F(ClassicWindows, ADeclinedSaveLeavesTheFileTheFormAndTheEngineAlone)
{
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    const QByteArray before = readAll(shelf);
    const QStringList header = document().header(), items = document().items();
    w->field("EditField6")->setText(QStringLiteral("77"));
    w->field("EditField10")->setText(QStringLiteral("9"));
    rec.ui.answers = {ui::Answer::No};
    EXPECT_FALSE(w->processdetails());
    EXPECT_EQ(readAll(shelf), before);
    EXPECT_EQ(document().header(), header);
    EXPECT_EQ(document().items(), items);
    EXPECT_TRUE(labelsetup::isOpen());
    EXPECT_EQ(w->field("EditField6")->text(), QStringLiteral("77"));

}

// What would shift a field of the header is refused by the field's name,
// before anything is written.
TEST_F(ClassicWindows, RefusalsNameTheFieldAndWriteNothing)
{
    const struct {
        const char *field;
        int index;
        const char *text, *message;
    } cases[] = {
        {"EditField12", -1, "a|b", "The field \"Query:\" cannot hold \"|\" or a line end."},
        {"EditField6", -1, "5\n0", "The field \"Label Width:\" cannot hold \"|\" or a line end."},
        {"fieldName", 0, "Lot^No", "The field \"On-Screen Field\" cannot hold \"|\", \"^\", \"~\" or a line end."},
        {"fieldDefault", 1, "a~b", "The field \"Default\" cannot hold \"|\", \"^\", \"~\" or a line end."},
        {"fieldList", 1, "a^b", "The field \"List or Field\" cannot hold \"|\", \"^\" or a line end."},
        {"heading", 3, "Qty>", "The field \"Headings\" cannot hold \"|\", \"<\", \">\" or a line end."},
        {"EditField1", -1, "Shelf<2>", "A layout name cannot be empty or hold \"/\", \"\\\", \"|\", \"<\", \">\", a "
                                       "leading \".\" or control characters."},
    };
    const QByteArray before = readAll(shelf);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        labelsetup *w = openShelf();
        ASSERT_NE(w, nullptr);
        rec.ui.clear();
        w->field(c.field, c.index)->setText(QString::fromLatin1(c.text));
        EXPECT_FALSE(w->processdetails());
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(rec.ui.questions().isEmpty());
        delete w;
    }
    EXPECT_EQ(readAll(shelf), before);
    EXPECT_EQ(layoutNames(QStringLiteral("Main")), QStringList{"Shelf"});
}

// Lengths typed with a German decimal comma go out with "."; the form
// shows the layout's lengths in the user's format; other texts as typed.
TEST_F(ClassicWindows, DecimalCommasAreWrittenWithThePoint)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QByteArray decimal(kShelf);
    decimal.replace("|W=50|", "|W=99.1|");
    testutil::writeFile(shelf, decimal);
    labelsetup *w = openShelf();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->field("EditField6")->text(), QStringLiteral("99,1"));
    w->field("EditField2")->setText(QStringLiteral("1,5"));
    ASSERT_TRUE(w->processdetails());
    const QByteArray saved = readAll(shelf);
    EXPECT_TRUE(saved.contains("<Label=|T=1.5|L=2|A=2|D=3|W=99.1|H=25|SELECT * FROM items|halvxitems|PW=200.2|PH=76.5|"))
        << saved.left(120).toStdString();

    QLocale::setDefault(before);
}

// A layout file that is empty or cannot be read opens no form, so nothing
// of the previous layout is written under its name.
TEST_F(ClassicWindows, AnEmptyOrUnreadableLayoutOpensNoForm)
{
    const QString empty = QDir(templates).filePath(QStringLiteral("Empty"));
    testutil::writeFile(empty, QByteArray());
    document().file.labellayoutname = empty;
    labelsetup::editLayoutSettings(nullptr);
    EXPECT_FALSE(labelsetup::isOpen());
    EXPECT_EQ(rec.ui.messages(), QStringList{"This file is empty and cannot be read"});
    EXPECT_EQ(readAll(empty), QByteArray());

    const QString locked = QDir(templates).filePath(QStringLiteral("Locked"));
    testutil::writeFile(locked, kShelf);
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    rec.ui.clear();
    document().file.labellayoutname = locked;
    labelsetup::editLayoutSettings(nullptr);
    // Root reads every file: only a reader that is refused is told so.
    if (QFile f(locked); !f.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(labelsetup::isOpen());
        EXPECT_EQ(rec.ui.messages(), QStringList{"The layout \"Locked\" cannot be read"});
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

}
