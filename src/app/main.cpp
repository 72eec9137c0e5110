#include "app/App.h"
#include "platform/heap.h"
#include "app/menucommands.h"
#include "state/filetypes.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "platform/credentialstore.h"

#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// The documents named on the command line (paths or file: URLs, as the
// desktop hands them over).
QStringList documentArguments(const QStringList &args)
{
    QStringList docs;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(a);
        docs << (url.isLocalFile() ? url.toLocalFile() : a);
    }
    return docs;
}

} // namespace

int main(int argc, char **argv)
{
    platform::useOneHeap();
    // Before the toolkit loads its D-Bus library.
    platform::credentials::preventBusAutolaunch();
    FileTypes::Initialize();
    App app(argc, argv);
    // The program's label editor: its layout, its selection, the library's
    // group and the export choices, for as long as the program runs.
    parselabels::LabelEditor labelEditor;
    // The menu commands are bound before any event is delivered.
    app::installMenuCommands();

    // One program per user: a later start hands its documents to the
    // running one and ends.
    const QStringList documents = documentArguments(QCoreApplication::arguments());
    switch (app.claimTheRun(documents)) {
    case App::StartRole::HandedOver:
        return 0;
    case App::StartRole::NoAnswer:
    case App::StartRole::NoLock:
        return 1;
    case App::StartRole::Run:
        break;
    }
    app.setStartupDocuments(documents);

    // The ordinary quit leaves the event loop, so the close event runs; a
    // failure code ends the program at once, so nothing after the failed
    // step runs.
    struct ProgramQuit : init::QuitHandler {
        void quit(int code) override
        {
            if (code == init::ExitNormal) {
                QCoreApplication::exit(0);
                return;
            }
            std::fflush(nullptr);
            std::exit(code);
        }
    };
    static ProgramQuit programQuit;
    init::setQuitHandler(&programQuit);

    QTimer::singleShot(0, &app, [&app] { app.Event_Open(); });
    const int rc = app.exec();
    FileTypes::Release();
    return rc;
}
