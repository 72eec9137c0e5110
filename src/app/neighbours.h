#pragma once
// Procedures of other modules that the start-up calls before their own areas
// exist, each as much of it as the start-up needs. They carry their modules'
// names, so that the areas that grow them later take them over (and remove
// them from here) without changing their callers.
#include "prefsui/settingsbinding.h"  // init::showprefs, kept by the preferences area

#include <QString>
#include <QStringList>

class QWidget;

namespace init {
// The login prompt (AnswerWindow, through the UI service): the message as
// its heading over a password field, and a user-name row captioned user
// when user is not empty. Returns 1 for OK, with the answers in
// init::diaanswer (0 the user, 1 the password), 0 otherwise (Cancel, or
// closed without an answer).
int answer(const QString &message, const QString &caption, const QString &user);
// Applies the user level init::userlevel to the main window; levels 3 and 5
// also make the entry screens read only (preference "readonly").
void setuserlevel();
} // namespace init

// init::loadTemplatesArray and MainMod::importLabel: layout/templates.h.
#include "layout/templates.h"

namespace webserver {
// True while the scanner-input server listens.
extern bool serving;
// The server's root folder; nothing sets it, so it stays empty.
extern QString mServerFiles;
} // namespace webserver
