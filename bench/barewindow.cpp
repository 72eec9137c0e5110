// The peer of bench_startup.sh: a bare Qt main window (a menu bar, a tool
// bar, a central widget with a few controls), shown and left to paint, ended
// by the same probe as the program.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Quit"));
    w.menuBar()->addMenu(QStringLiteral("Edit"));
    w.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("New"));
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(QStringLiteral("Find")));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QPushButton(QStringLiteral("Book Out")));
    w.setCentralWidget(central);
    w.resize(1026, 703);
    w.show();
    return app.exec();
}
