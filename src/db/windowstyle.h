#pragma once
// The style of the database and personality windows: their own control
// kinds that are toolkit controls styled once, and their push buttons.
#include "uicommon/ButtonBox.h"
#include "uitable/controlfactory.h"

#include <QDialog>
#include <QPalette>
#include <QSize>
#include <QWidget>

namespace windowstyle {

// Registers kind as a visual kind making a T on its container, which style
// then sets up; the kind inherits T's own class.
template <class T, class Style>
void addKind(const char *kind, Style style)
{
    tablewin::registerKind(
        QString::fromLatin1(kind),
        [style](QWidget *parent, QObject *) -> QObject * {
            auto *control = new T(parent);
            style(control);
            return control;
        },
        true, QString::fromLatin1(T::staticMetaObject.className()));
}

// A push button of these windows: 12-point text, rounded corners of 5, a
// one-pixel border, the default colours, and it shows the mouse over and
// down.
inline void pushButton(ButtonBox *b)
{
    b->textSize = 12;
    b->cornerWidth = 5;
    b->cornerHeight = 5;
    b->borderWidth = 1;
    b->UseDefaultColors = true;
    b->showsMouseOver = true;
    b->showsMouseDown = true;
}

// A window of fixed size drawn on white: its object name, title, size (also
// its design size, from which the builder places the controls).
inline void fixedWindow(QWidget *w, const char *name, const QString &title, const QSize &size)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setWindowTitle(title);
    w->setFixedSize(size);
    w->setProperty("hxDesignSize", size);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A window that goes once it has finished: closed is set, and the window
// is deleted when the event loop comes back.
inline void goesWhenFinished(QDialog *w, bool &closed)
{
    QObject::connect(w, &QDialog::finished, w, [w, &closed] {
        closed = true;
        w->deleteLater();
    });
}

} // namespace windowstyle
