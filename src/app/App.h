#pragma once
// The application object: the open event, menu commands and run-wide getters.
#include <QApplication>
#include <QString>

class App : public QApplication {
    Q_OBJECT
public:
    App(int &argc, char **argv);
    ~App() override;

    // The support folder (absolute path, no trailing separator). Set at open;
    // tests point it at a folder of their own.
    static QString supportLoc();
    static void setSupportLoc(const QString &path);

    // The open event: the start-up sequence.
    void Event_Open();
};
