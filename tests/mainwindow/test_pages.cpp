// The pages of the main window as the user sees them: what each page shows,
// that everything shown lies inside its parent, that no two texts or fields
// lie over each other (but the overlaps the design wants), that every
// caption fits, and how the pages follow a wider window. Under an X server
// (the _x11 variant) each page is also grabbed to PNG to look at.
#include "mwtest.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

#include "mainwindow/kinds.h"
#include "ui/common/ButtonBox.h"
#include "ui/common/smallcontrols.h"
#include "ui/common/uicommon.h"

namespace {

QString who(const QObject *c)
{
    const int i = mainwin::main::indexOf(c);
    return i >= 0 ? QStringLiteral("%1(%2)").arg(c->objectName()).arg(i) : c->objectName();
}

// The controls shown while the page panel shows `value`: the window's
// registered controls inside that page, visible, in creation order.
QList<QWidget *> shownOn(mainwin::main &w, int value)
{
    QWidget *page = w.TabPanel1()->page(value);
    QList<QWidget *> out;
    for (QObject *o : w.controlsInOrder()) {
        auto *c = qobject_cast<QWidget *>(o);
        if (c && page->isAncestorOf(c) && c->isVisibleTo(w.content()))
            out << c;
    }
    return out;
}

bool isTextOrInput(const QWidget *c)
{
    return qobject_cast<const QLabel *>(c) || qobject_cast<const QLineEdit *>(c) ||
           qobject_cast<const ButtonBox *>(c);
}

// The text a control shows, and whether it must fit on one line.
QString shownText(const QWidget *c, QFont *font, bool *oneLine)
{
    *oneLine = true;
    if (auto *b = qobject_cast<const ButtonBox *>(c)) {
        *font = uicommon::font(b->UseDefaultFont ? QStringLiteral("System") : b->textFont,
                               b->UseDefaultFont ? 12 : b->textSize);
        return b->text();
    }
    if (auto *l = qobject_cast<const QLabel *>(c)) {
        *font = l->font();
        *oneLine = !l->wordWrap();
        return l->text();
    }
    return {};
}

// Overlaps the design wants, by pair of names (either order).
const QList<QPair<QString, QString>> kDesignedOverlaps = {
    // The record count and the hint stand on the record list's title bar.
    {"countfiel", "RoundRectangle17"},
    {"ScreenText(4)", "RoundRectangle17"},
    // The label editor's two zoom buttons share one pixel column.
    {"scaleg(0)", "scaleg(1)"},
};

bool designedOverlap(const QString &a, const QString &b)
{
    for (const auto &p : kDesignedOverlaps)
        if ((p.first == a && p.second == b) || (p.first == b && p.second == a))
            return true;
    return false;
}

struct PageCase {
    int value;
    int shown; // controls shown, 0: not counted
};

// Pages 0 (main menu), 2 (label editor frame), 3 (record list) and 8
// (money box).
const PageCase kPages[] = {{0, 26}, {2, 14}, {3, 9}, {8, 24}};

} // namespace

class Pages : public MainWindowTest {
protected:
    void look(int value, const QSize &size)
    {
        mainwin::main &w = mainwin::instance();
        w.TabPanel1()->setValue(value);
        w.setContentSize(size.width(), size.height());
        QCoreApplication::processEvents();
    }
};

TEST_F(Pages, TheBuiltPagesHaveNoBuildIssues)
{
    mainwin::main &w = mainwin::instance();
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues();
    for (const PageCase &p : kPages)
        for (QWidget *c : shownOn(w, p.value))
            EXPECT_FALSE(mainwin::main::isPlaceholder(c)) << who(c);
}

TEST_F(Pages, EachPageShowsItsControlsInsideTheirParentsWithoutOverlapsAndCaptionsFit)
{
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    for (const QSize size : {QSize(1023, 600), QSize(1500, 900)}) {
        for (const PageCase &p : kPages) {
            SCOPED_TRACE(QStringLiteral("Value %1 at %2x%3").arg(p.value).arg(size.width()).arg(size.height())
                             .toStdString());
            look(p.value, size);
            const QList<QWidget *> shown = shownOn(w, p.value);
            QStringList names;
            for (QWidget *c : shown)
                names << who(c);
            EXPECT_EQ(shown.size(), p.shown) << names;
            QList<QPair<QWidget *, QRect>> texts;
            for (QWidget *c : shown) {
                const QRect inParent = QRect(QPoint(0, 0), c->parentWidget()->size());
                EXPECT_TRUE(inParent.contains(c->geometry())) << who(c) << " outside its parent";
                if (!isTextOrInput(c))
                    continue;
                const QRect r(c->mapTo(w.content(), QPoint(0, 0)), c->size());
                for (const auto &[other, otherRect] : texts)
                    EXPECT_FALSE(r.intersects(otherRect) && !designedOverlap(who(c), who(other)))
                        << who(c) << " lies over " << who(other);
                texts.append({c, r});
                QFont f;
                bool oneLine = true;
                const QString text = shownText(c, &f, &oneLine);
                // A button's centred caption stays clear of its pop-up
                // arrow (the 12 pixels at its right edge) on both sides.
                const auto *b = qobject_cast<const ButtonBox *>(c);
                const int room = c->width() - (b && (b->Popup || b->popupMenu) ? 24 : 0);
                if (oneLine && !text.isEmpty())
                    EXPECT_LE(QFontMetrics(f).horizontalAdvance(text), room) << who(c) << " clips " << text;
            }
        }
    }
}

TEST_F(Pages, TheMainMenuStretchesItsGroupsAndKeepsItsButtons)
{
    mainwin::main &w = mainwin::instance();
    look(0, QSize(1023, 600));
    int groups = 0, buttons = 0, explanations = 0;
    QHash<QWidget *, QPoint> places;
    for (QWidget *c : shownOn(w, 0)) {
        groups += c->inherits("RectBox");
        buttons += qobject_cast<ButtonBox *>(c) != nullptr;
        explanations += qobject_cast<QLabel *>(c) != nullptr;
        places.insert(c, c->mapTo(w.content(), QPoint(0, 0)));
    }
    EXPECT_EQ(groups, 5);
    EXPECT_EQ(buttons, 13);
    EXPECT_EQ(explanations, 8);
    EXPECT_EQ(w.Box3(3)->text(), QStringLiteral("Reports/Labels"));
    EXPECT_EQ(w.RoundRectangle8()->geometry().width(), 968);

    look(0, QSize(1500, 600));
    for (QWidget *g : {static_cast<QWidget *>(w.RoundRectangle7()), static_cast<QWidget *>(w.RoundRectangle11())})
        EXPECT_EQ(g->width(), 1445) << who(g);
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        if (!it.key()->inherits("RectBox"))
            EXPECT_EQ(it.key()->mapTo(w.content(), QPoint(0, 0)), it.value()) << who(it.key());

    // The money box shows its own page and nothing of the main menu.
    look(8, QSize(1500, 600));
    EXPECT_FALSE(w.Box3(0)->isVisible());
    EXPECT_TRUE(w.EditField1()->isVisible());
    EXPECT_EQ(w.EditField1()->toolTip(), QStringLiteral("Scan or type the ID here then press return"));
    EXPECT_TRUE(w.EditField5()->toolTip().isEmpty());
}

// Grabs every built page at the design size and at 1500 x 900 to
// HX_BINARY_DIR/pages/value<N>-<width>.png, to look at.
TEST_F(Pages, Screenshots)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        HX_MISSING("the page screenshots need an X server");
    }
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    const QDir dir(QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath())).filePath(QStringLiteral("pages")));
    QDir().mkpath(dir.path());
    for (const QSize size : {QSize(1023, 600), QSize(1500, 900)})
        for (const PageCase &p : kPages) {
            look(p.value, size);
            QTest::qWait(50);
            const QPixmap shot = w.content()->grab();
            EXPECT_EQ(shot.size(), size);
            const QString path = dir.filePath(QStringLiteral("value%1-%2.png").arg(p.value).arg(size.width()));
            EXPECT_TRUE(shot.save(path, "PNG")) << path;
        }
}
