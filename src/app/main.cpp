#include "app/App.h"
#include "app/menucommands.h"

#include <QTimer>

int main(int argc, char **argv)
{
    App app(argc, argv);
    // The menu commands are bound before any event is delivered.
    app::installMenuCommands();
    QTimer::singleShot(0, &app, [&app] { app.Event_Open(); });
    return app.exec();
}
