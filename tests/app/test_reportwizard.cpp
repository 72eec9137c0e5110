// The report wizard driven through the program's own wiring: its openings,
// kind change, field buttons, step buttons and Create's checks.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <utility>
#include <vector>

#include "wiredpages.h"

#include "app/menucommands.h"
#include "records/datastore.h"
#include "app/partlinks.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "startpages/reportwizard.h"
#include "uicommon/ButtonBox.h"

namespace {

class ReportWizard : public apptest::WiredPages {
protected:
    void prepare() override { rec.ui.clear(); }
    QStringList rows(kinds::PopupMenu *menu)
    {
        QStringList out;
        for (int i = 0; i < menu->count(); ++i)
            out << menu->itemText(i);
        return out;
    }
    void select(kinds::Listbox *list, int row) { list->selectRow(row); }
};

// The chosen kind can be read on the menu's face: nothing made later on
// the step covers the start of the menu, where its text is drawn.
TEST_F(ReportWizard, TheChosenKindShowsOnTheMenu)
{
    startpages::openReportWizard();
    kinds::PopupMenu *menu = w().PopupMenu4();
    QWidget *page = menu->parentWidget();
    page->resize(page->size().expandedTo(QSize(600, 400)));
    const QRect face = menu->geometry();
    const QImage shot = page->grab(face).toImage();
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < 40 && x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10) << "the start of the menu's face shows no text";
}

// The field list's caption column is wider than the list (its hidden number
// column lies past the edge): a caption too long for the list is wrapped
// and elided within what shows, as in a column that ended at the edge, not
// cut off by the edge part way through a word.
TEST_F(ReportWizard, ALongCaptionIsLaidOutInTheVisibleWidth)
{
    const QString longCaption = QStringLiteral("Title as printed on the spine and the cover page");
    w().Fieldlabel(1)->setText(longCaption);
    startpages::openReportWizard();
    kinds::Listbox *fields = w().ListBox6();
    ASSERT_GT(fields->rowCount(), 1);
    ASSERT_EQ(fields->Cell(1, 0), longCaption);
    fields->clearSelection();
    const QImage asShown = fields->grab().toImage();
    const int visible = fields->viewport()->width();
    ASSERT_GT(fields->columnWidth(0), visible) << "the caption column no longer runs past the edge";
    fields->setColumnWidth(0, visible);
    const QImage endingAtTheEdge = fields->grab().toImage();
    EXPECT_TRUE(asShown == endingAtTheEdge) << "the caption is not laid out in the part of its column that shows";
}

// A field moved across shows only its caption under "Report Fields": the
// field's number rides in the list's zero-wide first column, which takes
// no room, so the caption starts at the list's left edge and has the whole
// width of the list.
TEST_F(ReportWizard, TheReportFieldsShowOnlyTheirCaptions)
{
    startpages::openReportWizard();
    select(w().ListBox6(), 1);
    w().Box4(28)->push();
    kinds::Listbox *chosen = w().ListBox7();
    ASSERT_EQ(chosen->rowCount(), 1);
    ASSERT_EQ(chosen->Cell(0, 1), w().ListBox6()->Cell(1, 0));
    EXPECT_EQ(chosen->columnWidth(0), 0) << "the field's number takes room in the list";
    EXPECT_EQ(chosen->visualItemRect(chosen->item(0, 1)).left(), 0) << "the caption does not start at the left edge";
    EXPECT_TRUE(chosen->visualItemRect(chosen->item(0, 0)).isEmpty()) << "the field's number shows";
}

TEST_F(ReportWizard, OpeningsKeepThreeKindsAndRunTheKindChange)
{
    // Before a kind the barcode menu offers only "No Barcode", none chosen.
    EXPECT_EQ(rows(w().PopupMenu5()), QStringList{"No Barcode"});
    EXPECT_EQ(w().PopupMenu5()->listIndex(), -1);
    for (int i = 0; i < 3; ++i)
        startpages::openReportWizard();
    EXPECT_EQ(rows(w().PopupMenu4()), QStringList({"Items", "Users", "Locations"}));
    EXPECT_EQ(w().TabPanel1()->value(), 12);
    EXPECT_EQ(w().PagePanel1()->value(), 0);
    EXPECT_EQ(w().Toplabel()->text(), "QuickReport Editor");
    ASSERT_GT(w().ListBox6()->rowCount(), 3);
    // The barcode and selection menus are the fields, tagged with their numbers.
    EXPECT_EQ(w().PopupMenu5()->count(), w().ListBox6()->rowCount());
    EXPECT_EQ(w().PopupMenu6()->itemText(1), w().ListBox6()->Cell(1, 0));
    EXPECT_EQ(w().PopupMenu6()->itemData(1).toString(), w().ListBox6()->Cell(1, 1));
    EXPECT_EQ(w().PopupMenu5()->listIndex(), -1);

    // The field buttons; a kind change starts the report's fields and title again.
    select(w().ListBox6(), 1);
    w().Box4(28)->push();
    w().Box4(28)->push();
    ASSERT_EQ(w().ListBox7()->rowCount(), 2);
    EXPECT_EQ(w().ListBox7()->Cell(0, 0), w().ListBox6()->Cell(1, 1));
    EXPECT_EQ(w().ListBox7()->Cell(0, 1), w().ListBox6()->Cell(1, 0));
    select(w().ListBox7(), 0);
    w().Box4(27)->push();
    EXPECT_EQ(w().ListBox7()->rowCount(), 1);
    w().reportedit(4)->setText("Stock");
    w().reportedit(8)->setText("100");
    w().PopupMenu4()->setListIndex(1);
    EXPECT_EQ(w().ListBox7()->rowCount(), 0);
    EXPECT_EQ(w().reportedit(4)->text(), "");
    EXPECT_EQ(w().reportedit(8)->text(), "100");
}

TEST_F(ReportWizard, StepButtonsAndCreatesChecks)
{
    startpages::openReportWizard();
    w().BevelButton1(10)->push();
    w().BevelButton1(7)->push();
    w().BevelButton1(4)->push();
    EXPECT_EQ(w().PagePanel1()->value(), 3);
    w().BevelButton1(1)->push();
    EXPECT_EQ(w().PagePanel1()->value(), 2);

    const struct {
        const char *title;
        bool field;
        const char *message;
    } cases[] = {
        {"", false, "You have not entered a title for the report"}, // only the title is said
        {"../x", true, "A report title cannot hold \"/\", \"\\\", \"..\" or control characters, or begin with \".\""},
        {".hidden", true, "A report title cannot hold \"/\", \"\\\", \"..\" or control characters, or begin with \".\""},
        {"Stock", false, "You have not set any fields for the report"},
    };
    for (const auto &c : cases) {
        w().ListBox7()->DeleteAllRows();
        if (c.field)
            w().ListBox7()->AddRow(QStringList{"1", "Name"});
        w().reportedit(4)->setText(QString::fromUtf8(c.title));
        rec.ui.clear();
        w().BevelButton1(2)->push();
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromUtf8(c.message)}) << c.title;
    }
    // A title and a field pass the checks: Create writes the report into
    // the label templates folder.
    w().ListBox7()->DeleteAllRows();
    w().ListBox7()->AddRow(QStringList{"1", "Name"});
    w().reportedit(4)->setText(QStringLiteral("Stock"));
    rec.ui.clear();
    w().BevelButton1(2)->push();
    EXPECT_TRUE(QFileInfo::exists(QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Stock"))))
        << rec.ui.messages().join('\n').toStdString();
    // Cancel shows the layouts page titled "Reports".
    w().BevelButton1(0)->push();
    EXPECT_EQ(w().Toplabel()->text(), "Reports");
}

// A report of each kind: each field picked by its caption prints the field
// the details page shows beside that caption: a user's e-mail address under
// "Email", and the item stock pane's fields, whose captions' numbers are not
// their boxes'.
TEST_F(ReportWizard, AReportPrintsTheFieldsItsCaptionsName)
{
    const struct {
        int kind; // the kind menu's row
        const char *title;
        std::vector<std::pair<const char *, const char *>> picks; // caption, field printed
    } cases[] = {
        {1, "Contacts", {{"Surname", "userfield3"}, {"Mobile", "userfield13"}, {"Email", "userfield19"}, {"Notes", "userfield20"}}},
        {0, "Stock levels", {{"Asset Number", "itemfield0"}, {"Units In Stock", "itemfield29"}, {"Reorder Level", "itemfield15"},
                             {"Price", "itemfield31"}, {"Location", "itemfield35"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        startpages::openReportWizard();
        w().PopupMenu4()->setListIndex(c.kind);
        kinds::Listbox *fields = w().ListBox6();
        QStringList wanted;
        for (const auto &[caption, field] : c.picks) {
            int row = -1;
            for (int r = 0; r < fields->rowCount() && row < 0; ++r)
                if (fields->Cell(r, 0) == QLatin1String(caption))
                    row = r;
            ASSERT_GE(row, 0) << caption;
            select(fields, row);
            w().Box4(28)->push();
            wanted << QLatin1String(field);
        }
        w().reportedit(4)->setText(QLatin1String(c.title));
        rec.ui.clear();
        w().BevelButton1(2)->push();
        QFile file(QDir(datastore::GetLabelTemplatesFolder()).filePath(QLatin1String(c.title)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << rec.ui.messages().join('\n').toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        QStringList printed;
        for (qsizetype at = text.indexOf("Data=["); at >= 0; at = text.indexOf("Data=[", at + 1))
            printed << text.mid(at + 6, text.indexOf(']', at) - at - 6);
        EXPECT_EQ(printed, wanted);
    }
}

} // namespace
