// Layout import into a group, and the label stock sizes file.
#include "state/runstate.h"
#include "layout/classicform.h"
#include "layout/templates.h"
#include "layoutfixture.h"

#include <QFile>
#include <QLocale>
#include <QTableWidget>

using namespace parselabels;

namespace {
const QString kImported = QStringLiteral("The label(s) have been imported into the software");
}

// Each row is imported as a single file (mode 0) from a directory outside the templates folder.
// The rows with a stored name have separate targets, so no overwrite question comes up and no
// answer is queued.
TEST_F(LayoutTest, ImportTakesLblOutOfTheName)
{
    QTemporaryDir outside;
    // A group is a folder below the templates folder, so "Reports" has to exist before its row
    // runs. "Missing" is left out so that its row is refused.
    QDir(templates).mkdir(QStringLiteral("Reports"));
    struct Case {
        const char *file;
        const char *group;
        const char *stored; // below the templates folder; null: nothing stored
        const char *message;
    } cases[] = {
        {"Tags.lbl", "Main", "Tags", nullptr},
        {"Shelf.LBL", "", "Shelf", nullptr},
        {"old.lbl.copy.lbl", "main", "old.copy", nullptr},
        {"Tags.lbl", "Reports", "Reports/Tags", nullptr},
        {"notes.txt", "Main", nullptr, "Wrong File Type"},
        {".lbl", "Main", nullptr, "These files could not be imported: .lbl"},
        {"Tags.lbl", "Missing", nullptr, "The group \"Missing\" is no longer in the layouts folder: nothing was imported."},
    };
    // "old.lbl.copy.lbl" loses both ".lbl" parts and becomes "old.copy", and "Shelf.LBL" shows
    // that case does not matter. An empty group, "Main" and "main" all mean the templates folder
    // itself.
    for (const Case &c : cases) {
        rec.ui.clear();
        const QString source = outside.filePath(QString::fromLatin1(c.file));
        testutil::writeFile(source, "<Label=|T=0|>\r");
        MainMod::importLabel(source, 0, QString::fromLatin1(c.group), windows);
        if (c.stored)
            EXPECT_EQ(testutil::readFile(QDir(templates).filePath(QString::fromLatin1(c.stored))),
                      QByteArray("<Label=|T=0|>\r"))
                << c.file;
        const QStringList m = messages();
        if (c.message) {
            // Stops here on an empty list, since the next check reads m[0].
            ASSERT_FALSE(m.isEmpty()) << c.file;
            // The expected words may be the text of the first message or the title of its box;
            // either passes.
            EXPECT_TRUE(m[0] == QLatin1String(c.message) || (!rec.ui.events.isEmpty() && rec.ui.events[0].title == QLatin1String(c.message)))
                << c.file << " " << m.join('|').toStdString();
        } else {
            EXPECT_EQ(m, QStringList{kImported}) << c.file;
        }
        // Import copies: the source stays, whether the row was stored or refused.
        EXPECT_TRUE(QFile::exists(source));
    }
    EXPECT_TRUE(layoutNames(QStringLiteral("Main")).contains(QStringLiteral("old.copy")));

    // An existing layout: No keeps it and ends the import.
    testutil::writeFile(QDir(templates).filePath(QStringLiteral("Tags")), "mine");
    rec.ui.clear();
    // Queued before the call, because the question is asked while the import runs.
    rec.ui.answers.push_back(ui::Answer::No);
    MainMod::importLabel(outside.filePath(QStringLiteral("Tags.lbl")), 0, QString(), windows);
    EXPECT_EQ(testutil::readFile(QDir(templates).filePath(QStringLiteral("Tags"))), QByteArray("mine"));
    EXPECT_TRUE(messages().isEmpty());
}

// Mode 1 takes a folder. "<label=" and "<Label|" both count as a layout header, so neither the
// case nor the "=" matters, and a stored name keeps its ".txt".
TEST_F(LayoutTest, FolderImportTakesLayoutsOnly)
{
    QTemporaryDir folder;
    QDir f(folder.path());
    testutil::writeFile(f.filePath(QStringLiteral("a.lbl")), "anything");
    testutil::writeFile(f.filePath(QStringLiteral("b.txt")), "<label=|T=0|>\r<Header>\r");
    testutil::writeFile(f.filePath(QStringLiteral("c.txt")), "<Label|T=0|>\r");
    testutil::writeFile(f.filePath(QStringLiteral(".DS_Store")), "<Label=");
    // A directory whose name ends like a layout file; it must be neither stored nor reported.
    f.mkpath(QStringLiteral("sub.lbl"));
    MainMod::importLabel(folder.path(), 1, QStringLiteral("Main"), windows);
    // Hidden entries are listed too, so a stored ".DS_Store" would show up here.
    QStringList stored = QDir(templates).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    stored.sort();
    // A ".lbl" file is taken whatever its name says, and is read: one with
    // no layout header is no layout, and is named as not imported.
    EXPECT_EQ(stored, (QStringList{"b.txt", "c.txt"}));
    // One refused file does not end the import: it is named first, and the success message still
    // follows.
    EXPECT_EQ(messages(), (QStringList{"These files could not be imported: a.lbl (not a label layout)", kImported}));
}

TEST_F(LayoutTest, StockSizes)
{
    const QString folder = QDir(templates).filePath(QStringLiteral("Templates"));
    EXPECT_TRUE(init::labelSizes().isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir()); // made when missing

    // A line of column names, a full row, a row with a name only, and a row of 40 fields, more
    // than a size uses.
    QByteArray text = "Name,Across,Down\r\nStock A,3,7,63.5,38.1,15.1,2.5,7.2\r\nOne\r\n" +
                      QByteArray("Forty") + QByteArray(",9").repeated(39) + "\r\n";
    testutil::writeFile(QDir(folder).filePath(QStringLiteral("Labels.tmp")), text);
    QLocale::setDefault(QLocale(QLocale::English));
    const QList<init::StockSize> sizes = init::labelSizes();
    // Four lines give three sizes: the column names are skipped and the last line break adds no
    // empty row.
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes[0].cells, (QStringList{"Stock A", "63.5 x 38.1", "3 across x 7 down"}));
    EXPECT_EQ(sizes[0].tag, QStringLiteral("Stock A,3,7,63.5,38.1,15.1,2.5,7.2"));
    // Missing fields become empty text; the row is kept.
    EXPECT_EQ(sizes[1].cells, (QStringList{"One", " x ", " across x  down"}));
    EXPECT_EQ(sizes[2].cells[1], QStringLiteral("9 x 9"));

    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(init::labelSizes()[0].cells[1], QStringLiteral("63,5 x 38,1"));
    // Only the cells shown follow the locale. The tag stays the line as written in the file, with
    // decimal points.
    EXPECT_EQ(init::labelSizes()[0].tag, QStringLiteral("Stock A,3,7,63.5,38.1,15.1,2.5,7.2"));
    QLocale::setDefault(QLocale::c());

    QTableWidget list;
    init::LoadLabelSizes(&list);
    init::LoadLabelSizes(&list);
    // Loading appends to the table without clearing it: 3 rows twice make 6.
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_EQ(list.item(0, 0)->data(Qt::UserRole).toString(), sizes[0].tag);
}

// Every stock size the program ships makes a page: its labels across and
// down, after the margins, fit the paper it names, as Paper Setup would
// judge the sheet typed box by box. A size that does not fit prints its
// last rows off the paper.
TEST_F(LayoutTest, EveryShippedStockSizeFitsItsPaper)
{
    QFile file(QStringLiteral(HX_LAYOUT_FIXTURES "/../../../share/HalvexPro/support/LabelTemplates/Templates/Labels.tmp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    int read = 0;
    // Starts at 1 to pass over the line of column names.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const init::StockEntry e = init::stockEntry(line);
        SCOPED_TRACE(e.name.toStdString());
        // Ten significant digits, because the default of six could round a size before it is
        // judged.
        const auto mm = [](double v) { return QString::number(v, 'g', 10); };
        // Filled by position, so the order must follow the members of Sheet. A page of one label
        // leaves both paper boxes empty.
        classicform::Sheet sheet{mm(e.top), mm(e.left), e.across, e.down, mm(e.width), mm(e.height), {}, {},
                                 e.pageOfOneLabel ? QString() : mm(e.pageWidth),
                                 e.pageOfOneLabel ? QString() : mm(e.pageHeight)};
        const std::optional<QString> refusal = classicform::sheetRefusal(sheet, classicform::Sheet{});
        EXPECT_FALSE(refusal) << refusal.value_or(QString()).toStdString();
        ++read;
    }
    // Without this a file with no sizes in it would pass, as nothing would have been judged.
    EXPECT_GE(read, 10);
}
