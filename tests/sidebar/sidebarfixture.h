#pragma once
// A six-kind layout open in the engine's editor with the inspector shell
// fed by it and its changes written by the element writer, as the main
// window joins them; the engine's save in the support folder's templates.
#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/loader.h"
#include "layoutfixture.h"
#include "sidebar/elementwriter.h"
#include "sidebar/sidebarcontainer.h"
#include "state/enginestate.h"
#include "support/testutil.h"
#include "records/openlayout.h"

#include <QDir>
#include "support/editorlayout.h"

// Item lines: 3 text, 5 barcode, 7 rectangle, 9 picture, 11 line, 13 circle
// (a saved file has the three header lines before them).
inline const char *const kSixKinds =
    "<Label|T=0|L=0|A=1|D=1|W=100|H=60|||PW=100|PH=60|>\r<Title=Six>\r<Header>\r</Header>\r"
    "#Layout descriptions start\r#Layout items come after this line\r"
    "<Text|X=10|Y=5|W=40|H=8|Data=Hello|Font=Arial|Size=12|Style=|Align=Left|>\r#Next Item\r"
    "<Barcode|X=10|Y=20|W=100%|H=15|Data=5012345678900|Type=EAN 13|Width=30|Align=Left|Item=100|Humans=1|>\r"
    "#Next Item\r"
    "<Rectangle|X=60|Y=5|W=20|H=10|WW=1||||>\r#Next Item\r"
    "<Picture|X=60|Y=20|W=20|H=20|Data=||||||>\r#Next Item\r"
    "<Line|X=5|Y=50|W=40|H=0|WW=1||||>\r#Next Item\r"
    "<Circle|X=70|Y=40|W=10|H=10|WW=2||||>\r#Next Item\r";

enum SixKinds { TextLine = 3, BarcodeLine = 5, RectangleLine = 7, PictureLine = 9, LineLine = 11, CircleLine = 13, HeaderLines = 3 };

// The engine's feeds reach the shell under test.
class ShellInspector : public parselabels::Inspector {
public:
    explicit ShellInspector(sidebar::SidebarContainer &s) : shell(s) {}
    sidebar::SidebarContainer &shell;
    void Deselect() override { shell.Deselect(); }
    void LoadItem(const QString &line) override { shell.LoadItem(line); }
    void LoadPosition(const QString &x, const QString &y) override { shell.LoadPosition(x, y); }
    void LoadSize(const QString &w, const QString &h) override { shell.LoadSize(w, h); }
    void LoadRotation(int v) override { shell.LoadRotation(v); }
    void TemplateLoaded() override { shell.TemplateLoaded(); }
    void CommitPending() override { shell.CommitPending(); }
    void setEditMode(bool on) override { shell.setEditMode(on); }
    bool editMode() const override { return shell.editMode(); }
};

class SidebarTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        // As start-up's wiring hands the shell the editor's layout.
        shell.setEditor(testutil::editorLayout());
        parselabels::inspector().install(&feeds);
        QObject::connect(&shell, &sidebar::SidebarContainer::Changed, &shell,
                         [this](const QString &name, const QVariant &value) {
                             changes << name;
                             sidebar::applyChange(testutil::editorLayout(), name, value);
                         });
    }
    void TearDown() override
    {
        parselabels::inspector().install(nullptr);
        LayoutTest::TearDown();
    }
    // The layout opened in the editor, design mode, nothing selected.
    void open(const QByteArray &bytes, const QString &name = QStringLiteral("Six"))
    {
        source = bytes;
        const QString path = put(name, bytes);
        parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
        testutil::editorState().editmode = true;
        shell.setEditMode(true);
        changes.clear();
    }
    // A click on the element: the engine selects it and loads the shell.
    void select(int line)
    {
        ASSERT_TRUE(parselabels::selectitem(testutil::editorState(), testutil::editorDocument(), line));
        parselabels::inspector()->LoadItem(testutil::editorDocument().item(line));
    }
    // The engine's save, read back as lines.
    QStringList saved(const QString &name = QStringLiteral("Out"))
    {
        EXPECT_EQ(parselabels::savetemplatenow(testutil::editorDocument(), 1, name),
                  parselabels::SaveOutcome::Written);
        savedBytes = testutil::readFile(QDir(templates).filePath(name));
        QByteArray b = savedBytes;
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return QString::fromUtf8(b).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    }
    static QStringList linesOf(const QByteArray &bytes)
    {
        QByteArray b = bytes;
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return QString::fromUtf8(b).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    }

    sidebar::SidebarContainer shell;
    ShellInspector feeds{shell};
    QStringList changes;
    QByteArray source, savedBytes;
};
