#pragma once
// The file work of the layout library, without windows: checking the names
// a user types for groups and layouts, making a group's folder, moving,
// copying, duplicating, exporting and deleting layout files, and the
// password in a layout's header line (read, checked, and rewritten with
// the rest of the file left byte for byte). Every file written is written
// whole or not at all (QSaveFile, or a rename within the folder); every
// failure comes back as a sentence for the user, and nothing is shown here.
#include <QByteArray>
#include <QString>

namespace layoutfiles {

// What a file operation came to: done, or why not (a sentence to show).
struct Outcome {
    bool ok = false;
    QString error;
    static Outcome done() { return {true, {}}; }
    static Outcome failed(const QString &why) { return {false, why}; }
};

// Why the typed text cannot name a layout (the engine save's rule, and at
// most 255 bytes as a file name); empty when it can.
QString layoutNameProblem(const QString &name);
// The same for a group, which also refuses "|", "<" and ">" (they would
// split the group menus' lines) and the name "Templates", the stock sizes'
// folder.
QString groupNameProblem(const QString &name);

// The name of the entry in folder that a name stands for: the name itself
// when that entry exists, else one that differs only in letter case or in
// composed against decomposed accents; empty when there is none.
QString existingEntry(const QString &folder, const QString &name);

// Makes the group's folder in the templates folder. The group's name comes
// back in group: the typed name, or the existing group's name when one
// differs only in letter case, or "Main" for the layouts folder itself
// (nothing is made then).
Outcome createGroup(const QString &templates, const QString &name, QString &group);

// Puts the layout file from into the file to, replacing a file there
// (the caller has asked): copy keeps from, move takes it away.
Outcome copyLayout(const QString &from, const QString &to);
Outcome moveLayout(const QString &from, const QString &to);
// Writes a copy of the layout from as the file to, each "<Title=" oldName
// ">" (letter case aside) becoming "<Title=" newName ">"; the rest of the
// file byte for byte.
Outcome duplicateLayout(const QString &from, const QString &oldName, const QString &to, const QString &newName);
// Deletes a layout file.
Outcome removeLayout(const QString &path);
// After a layout was written as the file name in folder over existing, the
// entry existingEntry gave for the name before the write: when existing
// spells the name in other letter case (or accents), it goes, so that the folder holds
// one file for the name (in the letter case just written), as a folder that
// ignores letter case would. Nothing to do for the same spelling or none.
Outcome dropCaseTwin(const QString &folder, const QString &name, const QString &existing);

// ---- The header's password --------------------------------------------------
//
// The password is the header line's first field ("<Label=" and the
// password, up to the first "|"), from its first "=" up to its next "=" or
// the field's end. It is kept either as the salted hash of the trimmed,
// case-folded password (passwordhash's hexadecimal form) or, in older
// files, as the plain text.

// The password field of a file's first line; readable false when the file
// cannot be read or holds no "<Label" header.
QString passwordOfFile(const QString &path, bool *readable = nullptr);
// The password field that guards a layout file, read as the loader reads
// the file (blanks before the header, a header tag cut at its start); empty
// for a file that holds no header, which nothing guards. opened false when
// the file cannot be read.
QString guardOfFile(const QString &path, bool *opened);
// The password field of a header line (text or bytes, a mark allowed).
QString passwordOfHeader(const QString &line);
// Why the entry name of folder may not be replaced by another layout: it
// is a layout protected by a password, which a copy, a move or an import
// over it would remove without that password (a sentence naming it);
// empty when it may be replaced (asked about first), or there is none.
QString protectedReplaceProblem(const QString &folder, const QString &name);
// True when typed is the stored password: a hash made from the trimmed,
// case-folded entry, or a plain field equal to the entry, both trimmed and
// letter case aside. An empty stored field takes an empty entry.
bool passwordMatches(const QString &stored, const QString &typed);
// True when the stored field is the plain text of an older file.
bool isPlainPassword(const QString &stored);
// The field to keep for a typed password: its hash, empty for a blank one.
QString storedPassword(const QString &typed);
// The header line with its password field replaced by field ("=" added
// when the field had none).
QString withPassword(const QString &line, const QString &field);
// Rewrites a layout file's password field as field, every other byte as it
// was.
Outcome rewritePassword(const QString &path, const QString &field);

} // namespace layoutfiles
