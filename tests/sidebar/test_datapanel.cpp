// The data source panel: the sources a layout offers, the tokens its
// choices raise, the editors that only change the data on OK, and the page
// a loaded data text shows.
#include "sidebarfixture.h"

#include "layout/labelmodel.h"
#include "sidebar/datapanels.h"
#include "sidebar/editmodecontainer.h"
#include "sidebar/serialwindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QTimer>

namespace {

using namespace sidebar;

QString fieldOf(const QString &line, const QString &key)
{
    for (const QString &f : line.split(QLatin1Char('|')))
        if (f.startsWith(key + QLatin1Char('=')))
            return f;
    return {};
}

// Presses a button of the first window of class W shown, once it shows
// (tried again for up to two seconds).
template <class W> void pressWhenShown(const char *button, int tries = 100)
{
    QTimer::singleShot(20, [button, tries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *win = qobject_cast<W *>(w); win && win->isVisible()) {
                win->template single<ButtonBox>(QString::fromLatin1(button))->push();
                if (win->isVisible())
                    win->hide();
                return;
            }
        if (tries > 0)
            pressWhenShown<W>(button, tries - 1);
    });
}

class DataPanel : public SidebarTest {
protected:
    DataSidebarContainer *panel() { return shell.EditModeSidebarContainer1()->DataSidebar1()->DataSidebarContainer1(); }
};

TEST_F(DataPanel, SerialNumbersThenCancelLeavesTheBytes)
{
    open(QByteArray(kSixKinds));
    const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
    select(BarcodeLine);
    pressWhenShown<serialData>("cancelBtn");
    uicommon::ScopedMenuChooser pick(uicommon::chooseText(QStringLiteral("Serial Numbers")));
    panel()->dataFrom_Action();
    saved();
    EXPECT_EQ(savedBytes, before);
    EXPECT_TRUE(changes.isEmpty()) << changes.join(',').toStdString();
}

TEST_F(DataPanel, LoadedTextsShowTheirSourceAndPage)
{
    const struct {
        const char *data, *source;
        int page;
        const char *base;
    } cases[] = {
        {"\"a&b\"", "Text", 2, nullptr},
        {"\"a\" & [Item.Name]", "Calculation", 1, nullptr},
        {"~CSV Column Item 28~", "CSV File", 0, "AB"},
        {"ExcelCell(C)", "Excel File", 0, "C"},
        {"DBField(col)", "ODBC", 0, "col"},
        {"{Batch}", "Print Time Fields", 0, "Batch"},
        {"\u00a71.1.0.99.1.4\u00a7", "Serial Numbers", 1, nullptr},
        {"plain", "Text", 2, nullptr},
        {"", "Text", 2, nullptr},
        {"{\\rtf", "Text", 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        panel()->setData(QString::fromUtf8(c.data));
        EXPECT_EQ(panel()->dataFrom()->text(), QString::fromLatin1(c.source));
        EXPECT_EQ(panel()->Panel()->value(), c.page);
        if (c.base)
            EXPECT_EQ(panel()->basePopBtn()->text(), QString::fromLatin1(c.base));
    }
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(DataPanel, TokensOfTheChoices)
{
    struct {
        const char *source, *base, *field;
        int column;
        const char *token;
    } cases[] = {
        {"CSV File", "C", "", 2, "~CSV Column Item 3~"},
        {"Excel File", "AB", "", 0, "ExcelCell(AB)"},
        {"ODBC", "col", "", 0, "DBField(col)"},
        {"Print Time Fields", "Batch", "", 0, "{Batch}"},
        {"Address Book", "First Name", "", 0, "AddressBook(First Name)"},
        {"Text", "x", "", 0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dataToken(QString::fromLatin1(c.source), QString::fromLatin1(c.base), QString::fromLatin1(c.field),
                            c.column),
                  QString::fromLatin1(c.token));
}

TEST_F(DataPanel, WithoutALayoutTheSourcesAreTextSerialsAndCalculation)
{
    LabelManager::setCurrentLabelLayout(nullptr);
    panel()->PrintTimeNames.clear();
    EXPECT_EQ(panel()->sourceEntries(), (QStringList{"Text", "Serial Numbers", "Calculation"}));
}

} // namespace
