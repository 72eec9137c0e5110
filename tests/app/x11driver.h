#pragma once
// Driving the program's windows under an X server, as a user would: real
// presses and key strokes through xdotool, a window raised where the pointer
// reaches it, and the rows of the menu that popped up.
#include "support/testutil.h"
#include "uicommon/uicommon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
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

// Runs xdotool while the window takes the events it makes.
inline void xdotool(const QStringList &args)
{
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForStarted()) << "xdotool";
    while (p.state() != QProcess::NotRunning)
        QTest::qWait(20);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QTest::qWait(200);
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
