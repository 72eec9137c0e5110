#pragma once
// File and folder utilities of the MainMod module: the tree copy, the tree
// delete, the file-name extension, and the two operations that make the
// support folder shared by the machine's users (creating it and giving it
// the shared permissions), which fall back to administrator rights through
// the privileged helper only when the current user cannot do them.
#include <QString>

namespace MainMod {

// Copies a file into a folder, or a folder tree into a folder under name
// (the source's own name when name is empty or blank). A folder that is
// already there is kept and filled; a file already there is kept. Links are
// followed, but a link back into the tree being copied is not copied again.
// Failures leave that part out and are not reported.
void CopyFileorFolder(const QString &source, const QString &destination, const QString &name = QString());

// Deletes a folder with everything in it (a file: the file). Links are
// deleted as links. Returns 0 when it is all gone, otherwise the first error
// code (errno); with goOn false it stops at the first error, with goOn true
// it deletes all it can. A missing item returns 0.
int DeleteEntireFolder(const QString &folder, bool goOn);

// The extension of a file name: the part after its last "." (the whole name
// when it has none, empty when it ends with ".").
QString extension(const QString &file);
// Renames the file with another extension (none when empty); returns true.
bool extension(const QString &file, const QString &newExtension);

// Creates the folder (its parent must exist) and gives it the shared
// permissions. Tried as the current user first; when that fails, done with
// administrator rights through the privileged helper, after showing message
// when it is not empty. The outcome is not reported.
void ShellMakeFolder2(const QString &folder, const QString &message);
// Gives the folder and everything below it the shared permissions, in the
// same way.
void ShellSetPerms(const QString &folder, const QString &message);

// True when the folder itself has the shared permissions.
bool hasSharedPermissions(const QString &folder);

} // namespace MainMod
