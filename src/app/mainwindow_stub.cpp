#include "app/mainwindow_stub.h"

#include <QMainWindow>

void showMainWindow()
{
    static QMainWindow *w = nullptr;
    if (!w) {
        w = new QMainWindow;
        w->setWindowTitle(QStringLiteral("Halvex Pro"));
        w->setMinimumSize(1023, 600);
        w->resize(1023, 600);
    }
    w->show();
}
