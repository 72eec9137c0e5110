#pragma once
// Driving the program's windows under an X server, as a user would: real
// presses and key strokes through xdotool, a window raised where the pointer
// reaches it, and the rows of the menu that popped up.
#include "support/testutil.h"
#include "uicommon/uicommon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace apptest {

// True when the program draws on an X server (the X11 cases' entries).
inline bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The input events the X server delivers to the program, counted as they
// arrive (before any window's own filter holds them back).
class InputSeen : public QObject {
public:
    InputSeen() { qApp->installEventFilter(this); }
    ~InputSeen() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (!e->spontaneous())
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            ++keyPresses;
            break;
        case QEvent::KeyRelease: {
            ++keyReleases;
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta &&
                key != Qt::Key_AltGr)
                ++typed;
            break;
        }
        case QEvent::MouseButtonPress:
            ++mousePresses;
            break;
        case QEvent::MouseButtonRelease:
            ++mouseReleases;
            break;
        default:
            break;
        }
        return false;
    }
    // What an xdotool command line makes: the keys typed (releases of keys
    // other than the modifiers), the keys held and let go, the presses and
    // releases of the mouse button. A release that ends a drag (the button
    // moved while held) goes to the drag, not to a window.
    struct Counts {
        int typed = 0, keyPresses = 0, keyReleases = 0, mousePresses = 0, mouseReleases = 0;
    };
    static Counts expected(const QStringList &args)
    {
        Counts c;
        bool held = false, dragged = false;
        for (int i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            auto operands = [&] {
                QStringList out;
                while (i + 1 < args.size()) {
                    const QString &next = args[i + 1];
                    if (next.startsWith(QLatin1String("--"))) {
                        i += 2; // an option and its value
                        continue;
                    }
                    static const QStringList commands = {"type", "key", "keydown", "keyup", "mousemove",
                                                         "mousedown", "mouseup", "click", "sleep"};
                    if (commands.contains(next))
                        break;
                    out << next;
                    ++i;
                }
                return out;
            };
            if (a == QLatin1String("type")) {
                for (const QString &text : operands())
                    c.typed += int(text.size());
            } else if (a == QLatin1String("key")) {
                c.typed += int(operands().size());
            } else if (a == QLatin1String("keydown")) {
                c.keyPresses += int(operands().size());
            } else if (a == QLatin1String("keyup")) {
                c.keyReleases += int(operands().size());
            } else if (a == QLatin1String("mousedown")) {
                operands();
                ++c.mousePresses;
                held = true;
            } else if (a == QLatin1String("mousemove")) {
                operands();
                dragged = dragged || held;
            } else if (a == QLatin1String("mouseup")) {
                operands();
                if (!dragged)
                    ++c.mouseReleases;
                held = dragged = false;
            }
        }
        return c;
    }
    bool reached(const Counts &c) const
    {
        return typed >= c.typed && keyPresses >= c.keyPresses && keyReleases >= c.keyReleases &&
               mousePresses >= c.mousePresses && mouseReleases >= c.mouseReleases;
    }
    int typed = 0, keyPresses = 0, keyReleases = 0, mousePresses = 0, mouseReleases = 0;
};

// Runs xdotool while the window takes the events it makes, and returns
// once the program has been handed every key and button event the command
// made (the pointer's moves alone are not waited for).
inline void xdotool(const QStringList &args)
{
    InputSeen seen;
    const InputSeen::Counts wanted = InputSeen::expected(args);
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForStarted()) << "xdotool";
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000)) << "xdotool did not end";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.reached(wanted); }, 5000))
        << "the program was not given what xdotool made: " << args.join(' ').toStdString();
    // What the events started (a queued call, a focus change) runs too.
    QCoreApplication::sendPostedEvents();
}

// A press on the middle of a widget with the mouse, the Alt key held
// through it when asked.
inline void pressWithMouse(const QWidget *w, bool alt = false)
{
    const QPoint at = w->mapToGlobal(w->rect().center());
    if (alt)
        xdotool({"keydown", "alt"});
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
    if (alt)
        xdotool({"keyup", "alt"});
    xdotool({"mouseup", "1"});
}

// The window shown at the screen's top left, raised and active.
inline void showActive(QWidget &w)
{
    w.setGeometry(0, 0, 1023, 600);
    w.show();
    w.raise();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Shows the window for pictures of it, which are kept in the build tree's
// "pages" folder (made here); false when the window never showed.
inline bool showForPictures(QWidget &w, QDir *folder)
{
    w.show();
    *folder = QDir(QDir(testutil::env("HX_BINARY_DIR")).filePath(QStringLiteral("pages")));
    QDir().mkpath(folder->path());
    return QTest::qWaitForWindowExposed(&w, 3000);
}

// The menu popped up now, if any.
inline QMenu *poppedMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

// A menu's rows as the user reads them, "-" for a separator.
inline QStringList menuRows(const QMenu *menu)
{
    QStringList rows;
    for (QAction *a : menu->actions())
        rows << (a->isSeparator() ? QStringLiteral("-") : uicommon::menuRowText(a));
    return rows;
}

} // namespace apptest
