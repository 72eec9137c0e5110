// The inspector shell: its pages as the editor's mode and the engine's
// feeds choose them, the rotation the engine hands it, and the number form
// its fields show and read.
#include "layout/inspector.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/printtimelist.h"
#include "sidebar/sidebarcontainer.h"
#include "uitable/kinds.h"
#include "layoutfixture.h"

#include "records/openlayout.h"

#include <QLocale>
#include "support/editorlayout.h"

namespace {

using sidebar::SidebarContainer;

// Each test gets a fresh fixture, so no page or mode carries over. The shell is a member and
// exists before the constructor body hands it the editor layout.
class Shell : public LayoutTest {
protected:
    Shell() { shell.setEditor(testutil::editorLayout()); }
    SidebarContainer shell;
};

TEST_F(Shell, BuildsFromItsTableWithoutIssues)
{
    EXPECT_TRUE(shell.buildIssues().isEmpty()) << shell.buildIssues().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shell.page(), SidebarContainer::ElementPage);
    EXPECT_EQ(shell.size(), QSize(328, 360));
    EXPECT_EQ(shell.customFldListLbl()->text(), QStringLiteral("Print Time Fields"));
    // isVisibleTo asks whether the list would show if the shell did; isVisible is false for every
    // child of a shell that is not shown.
    EXPECT_FALSE(shell.customFldLst()->isVisibleTo(&shell));
}

TEST_F(Shell, ModeAndFeedsChooseThePage)
{
    shell.setEditMode(false);
    EXPECT_EQ(shell.page(), SidebarContainer::PrintTimePage);
    shell.setEditMode(true);
    EXPECT_EQ(shell.page(), SidebarContainer::NoSelectionPage);
    EXPECT_TRUE(shell.editMode());
    shell.LoadItem(QStringLiteral("<Rectangle|X=10|Y=10|W=20|H=10|WW=1|Fill=|Cor=0||>"));
    EXPECT_EQ(shell.page(), SidebarContainer::ElementPage);
    // A line of blanks is nothing selected.
    shell.LoadItem(QStringLiteral("   "));
    EXPECT_EQ(shell.page(), SidebarContainer::NoSelectionPage);
    // Loaded again because the page is already NoSelectionPage, and a Deselect that did nothing
    // would go unnoticed.
    shell.LoadItem(QStringLiteral("<Rectangle|X=10|Y=10|W=20|H=10|WW=1|Fill=|Cor=0||>"));
    shell.Deselect();
    EXPECT_EQ(shell.page(), SidebarContainer::NoSelectionPage);
    shell.TemplateLoaded();
    EXPECT_EQ(shell.page(), SidebarContainer::PrintTimePage);
}

TEST(NumberForm, ShowsAndReadsInTheLocale)
{
    // The default locale is process-wide, so it is kept here and put back at the end. The checks
    // are EXPECT, which carry on after a failure and so reach that restore.
    const QLocale before;
    struct Case {
        const char *locale;
        double value;
        const char *shown;
    };
    // At most eight decimals and no group separators: 0.123456789 rounds to 0.12345679, and
    // -0.000000001 rounds to zero and loses its sign. NaN and infinity show as 0.
    for (const Case &c : {Case{"en_US", 12.5, "12.5"}, Case{"de_DE", 12.5, "12,5"}, Case{"en_US", 3, "3"},
                          Case{"en_US", 1234567.25, "1234567.25"}, Case{"de_DE", 1234567.25, "1234567,25"},
                          Case{"en_US", 0.123456789, "0.12345679"}, Case{"en_US", -0.000000001, "0"},
                          Case{"en_US", qQNaN(), "0"}, Case{"en_US", qInf(), "0"}}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(parselabels::numberForm(c.value), QString::fromLatin1(c.shown)) << c.locale << " " << c.value;
    }
    struct Read {
        const char *locale;
        const char *typed;
        double value;
    };
    // A point is a decimal point even where the locale writes a comma: "1.234" in de_DE reads as
    // 1.234, not 1234. Text that is no finite number reads as 0.
    for (const Read &r : {Read{"de_DE", "12,5", 12.5}, Read{"de_DE", "12.5", 12.5}, Read{"en_US", "12.5", 12.5},
                          Read{"de_DE", "1.234", 1.234}, Read{"en_US", "", 0}, Read{"en_US", "-", 0},
                          Read{"en_US", "abc", 0}, Read{"en_US", "nan", 0}, Read{"en_US", " 7 ", 7}}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(r.locale)));
        EXPECT_DOUBLE_EQ(parselabels::numberFromForm(QString::fromLatin1(r.typed)), r.value)
            << r.locale << " \"" << r.typed << "\"";
    }
    QLocale::setDefault(before);
}

} // namespace
