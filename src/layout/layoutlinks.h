#pragma once
// What the layout engine's file side needs of windows built elsewhere (the
// main window's pages and controls, the layout object, the CSV file
// question, the library windows). The start-up points these at the real
// parts; each default does nothing or answers "none", so the engine runs
// headless in tests.
#include "db/querycodes.h"

#include <QString>
#include <functional>

namespace parselabels {

struct Links {
    // The label templates folder (datastore::GetLabelTemplatesFolder).
    std::function<QString()> templatesFolder;
    // The main window's page (main.TabPanel1's value: 2 the label editor,
    // 3 the record list); 0 when there is no window.
    std::function<int()> currentPage;
    // The main window's controls by name and index (index -1: a single
    // control): their text, whether they are set visible, showing or hiding
    // them, and the record list's place (top and height, with its scroll bar
    // and the strip behind it following the top).
    std::function<QString(const QString &name, int index)> controlText;
    std::function<void(const QString &name, int index, const QString &text)> setControlText;
    std::function<bool(const QString &name, int index)> controlShown;
    std::function<void(const QString &name, int index, bool shown)> showControl;
    std::function<void(int top, int height)> placeRecordList;
    // The open-file dialog for one layout file and the folder chooser of
    // the import; empty when the user cancels.
    std::function<QString()> chooseLayoutFile;
    std::function<QString()> chooseLayoutFolder;
    // A layout file is about to be read: the layout object is made from it
    // and the page heading, print-time slots and editor sidebar follow it.
    std::function<void(const QString &path)> layoutOpened;
    // The editor canvas takes the new sheet geometry.
    std::function<void()> resizeCanvas;
    // "Edit Layout" and "Save Layout" are enabled.
    std::function<void()> enableLayoutMenus;
    // The CSV file step; none: parselabels::setcsvfile.
    std::function<void()> chooseCsvFile;
    // The value of a query code (parselabels::currentfieldformat); the
    // default reads the record list's criteria entries and the find field
    // through control().
    std::function<databaseutils::CodeValue(const QString &code)> codeValue;
    // The layout library window's layout list was changed (group insert,
    // layout insert or delete); hide asks to hide the window afterwards.
    std::function<void(bool hide)> layoutListChanged;
    // The import/export window's group list is filled again.
    std::function<void()> importGroupsChanged;
};

Links &links();
void resetLinks();

// The label templates folder: the link's answer, else the support folder's
// "LabelTemplates" (empty when there is no support folder).
QString templatesFolder();

} // namespace parselabels
