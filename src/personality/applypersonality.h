#pragma once
// Applying the personality in use to the main window's details pages.
#include "state/functionref.h"

#include <QString>

namespace init {

// Makes the main window speak a personality: stores a non-empty name into
// the preference "personality" (an empty name keeps the one in use), reloads
// the record-kind words, resets the default list layouts (with an empty name
// only those missing from the label templates folder: a list the user set
// stays) and the captions,
// then writes every field caption, shows the boxes of named fields and hides
// the others, and gives the item boxes their input types and value lists.
// A box whose field has no value list in this personality gets an empty list.
void loadPersonality(const QString &name);

// The preferences load as the program runs it (init::loadprefs), the
// personality in use applied as its last step; openReaderPort (the handheld
// readers') and openDefaultLayout (the label editor's) are the caller's,
// from above this area.
void loadprefsWithPersonality(FunctionRef<void()> openReaderPort = nullptr,
                              FunctionRef<void(const QString &)> openDefaultLayout = nullptr);

} // namespace init
