#pragma once
// The import wizard's handlers: opening it for a record kind, the file
// choice and its type, stepping through the file's records, the one scroll
// bar of the two lists, the option menus and the step buttons.

#include <QString>

namespace mainwin {
class main;
}

namespace startpages {

// Where the "Choose" button gets its file; the program's own asks with the
// open-file dialog, tests install theirs.
class ImportFileChooser {
public:
    virtual ~ImportFileChooser() = default;
    // The chosen file's path; empty when the user cancelled.
    virtual QString chooseImportFile() = 0;
};
// nullptr goes back to the open-file dialog.
void setImportFileChooser(ImportFileChooser *chooser);

void installImportWizard(mainwin::main &w);

// Opens the wizard at its first step for "items", "users" or "locations":
// the title, the fields of the kind, the reversed-names choice for items.
// The kind is kept on the window for the Import button. Nothing of it when
// the page shown is kept instead (its record could not be stored).
void openImportWizard(const QString &table);

// The kind the wizard was last opened for ("items", "users", "locations";
// empty before it was opened).
QString importKind();

} // namespace startpages
