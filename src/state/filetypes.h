#pragma once
// The kinds of document the open dialogs accept (module FileTypes). The set
// is made once before the application object and lives for the run; three
// of the types are the filters of open dialogs.
#include <QString>
#include <QStringList>

class FileType {
public:
    QString Name;        // MIME-style or plain word
    QString Extensions;  // each with its dot, several separated by ";"
    QString MacType;     // classic type code, empty when not set
    QString MacCreator;  // classic creator code, empty when not set

    // The extensions without dots ("csv", "txt", "tab").
    QStringList extensionList() const;
    // The open dialog's filter: "<Name> (*.csv *.txt *.tab)".
    QString filter() const;
    // True when the file name ends with one of the extensions (letter case ignored).
    bool matches(const QString &fileName) const;
};

namespace FileTypes {

// Makes the seven types, in order: pText, pPdf, pPng, pImageGif, pTextCsv,
// pLabel, pxlsx. Run once by the program's start-up. (The module's
// initialiser, "_Initialize" elsewhere: a leading underscore and capital
// is reserved in C++.)
void Initialize();
// Releases them (end of the run).
void Release();
bool initialized();

// The shared objects; Initialize() must have run.
FileType &pText();
FileType &pPdf();
FileType &pPng();
FileType &pImageGif();
FileType &pTextCsv();
FileType &pLabel();
FileType &pxlsx();

// The dialogs' types.
inline FileType &TextCsv() { return pTextCsv(); }
inline FileType &Label() { return pLabel(); }
inline FileType &xlsx() { return pxlsx(); }

} // namespace FileTypes
