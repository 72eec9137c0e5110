#pragma once
// Procedures of other modules that the start-up calls before their own areas
// exist, each as much of it as the start-up needs. They carry their modules'
// names, so that the areas that grow them later take them over (and remove
// them from here) without changing their callers.
#include "prefsui/settingsbinding.h"  // init::showprefs, kept by the preferences area

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace init {
// What the login prompt was given.
struct LoginAnswer {
    QString name;
    QString password;
};
// The login prompt (AnswerWindow, through the UI service): the message as
// its heading over a password field, and a user-name row captioned user
// when user is not empty. Returns the answers for OK, nothing otherwise
// (Cancel, or closed without an answer). The password goes only to the
// caller, which checks it and lets it go.
std::optional<LoginAnswer> answer(const QString &message, const QString &caption, const QString &user);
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
