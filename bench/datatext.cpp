// Development tool: the data texts of a layout in both forms.
//
//   datatext --layout LAYOUT
//
// Loads the layout as the program does (the preferences, the personality in
// use and its record-kind words) and writes, for each Text and Barcode
// element in file order, one JSON line:
//   {"stored": the element's data text, "display": its display form,
//    "back": the display form stored again}
// or {"stored": ..., "error": why} when the text cannot be stored back.
// The item page's captions the translation pairs with fields are the
// page's own texts (the location word, "Cost", "Price", "Reorder Level",
// "Units In Stock") unless the preferences hold others.
#include "app/App.h"
#include "layout/datatrans.h"
#include "layout/loader.h"
#include "layout/printtimerows.h"
#include "personality/fieldlists.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "state/filetypes.h"
#include "prefs/prefslinks.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "consoleui.h"
#include "ui/uiservice.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include "support/editorlayout.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The open dialogs' file types, as the program's main() makes them (a
    // CSV layout with no file asks for one; the console answers cancelled).
    FileTypes::Initialize();
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("The layout file."), QStringLiteral("LAYOUT"));
    p.addOption(layout);
    p.process(app);
    if (!p.isSet(layout)) {
        std::fprintf(stderr, "usage: datatext --layout LAYOUT\n");
        return 2;
    }
    bench::ConsoleUi console("datatext");
    ui::install(&console);
    if (App::locateSupportFolder().isEmpty()) {
        std::fprintf(stderr, "datatext: %s\n", qPrintable(App::supportProblem()));
        return 1;
    }
    init::loadprefs();
    personality::loadDataNames();
    const QString itemPage[] = {init::data3title.left(1).toUpper() + init::data3title.mid(1), QStringLiteral("Cost"),
                                QStringLiteral("Price"), QStringLiteral("Reorder Level"), QStringLiteral("Units In Stock")};
    for (int k = 0; k < 5; ++k)
        if (init::prefsmainwindow().fieldLabel(personality::kFixedCaptionSlots[k]).isEmpty())
            init::prefsmainwindow().setFieldLabel(personality::kFixedCaptionSlots[k], itemPage[k]);

    const QString path = QFileInfo(p.value(layout)).absoluteFilePath();
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    // The print-time fields as loading the layout in the program gives them
    // (the inspector's list fills the store): "%f2%" shows as its field.
    parselabels::fillPrintTimeFields(testutil::editorDocument());
    const datatrans::Translator t(datatrans::fromOpenLayout(testutil::editorDocument()));
    const label::Document &doc = testutil::editorDocument();
    for (int i = 0; i < doc.itemCount(); ++i) {
        const QString kind = doc.field(i, 0);
        if (kind.compare(QLatin1String("<Text"), Qt::CaseInsensitive) != 0 &&
            kind.compare(QLatin1String("<Barcode"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &f : doc.fields(i)) {
            if (!f.startsWith(QLatin1String("Data="), Qt::CaseInsensitive))
                continue;
            QJsonObject line{{QStringLiteral("stored"), datatrans::dataValue(f)}};
            const QString shown = t.toDisplay(datatrans::dataValue(f));
            const datatrans::Stored back = t.toStored(shown);
            if (back.ok()) {
                line.insert(QStringLiteral("display"), shown);
                line.insert(QStringLiteral("back"), back.text);
            } else {
                line.insert(QStringLiteral("error"), back.error);
            }
            std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
            break;
        }
    }
    ui::install(nullptr);
    return 0;
}
