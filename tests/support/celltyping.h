#pragma once
// A user's hands on a list and its buttons: a click on a cell, keys typed
// into the cell editor that click opened, a click on a button. Everything
// goes through the widgets' own event handling (QTest), so a cell's text
// reaches the list only the way the user's typing does.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace testutil {

// A press and release on the middle of a cell.
inline void clickCell(QAbstractItemView *list, int row, int column)
{
    const QRect cell = list->visualRect(list->model()->index(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// A double click on the middle of a cell, as a user makes it (the first
// click, then the second that the view takes as the double click).
inline void doubleClickCell(QAbstractItemView *list, int row, int column)
{
    const QPoint at = list->visualRect(list->model()->index(row, column)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The cell editor open in the list, or nullptr.
inline QLineEdit *openCellEditor(const QAbstractItemView *list)
{
    for (QLineEdit *e : list->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Keys typed into an editor over what it holds (Ctrl+A first); an empty
// text deletes it.
inline void typeOver(QWidget *editor, const QString &text)
{
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        QTest::keyClicks(editor, text);
}

// Keys typed into a widget, one character each, as a keyboard with a layout
// for the text sends them: any script, a combining mark its own key (QTest's
// own typing knows only ASCII key codes).
inline void typeKeys(QWidget *widget, const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        const QString key = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

// A press and release on the middle of a button.
inline void clickButton(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace testutil
