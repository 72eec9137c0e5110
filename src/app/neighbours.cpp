#include "app/neighbours.h"

#include "app/App.h"
#include "app/fileutils.h"
#include "state/filetypes.h"
#include "app/startupparts.h"
#include "app/userlevels.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/datastore.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace init {

std::optional<LoginAnswer> answer(const QString &message, const QString &caption, const QString &user)
{
    if (datastore::startingup)
        app::startupparts()->closeSplash();
    LoginAnswer given;
    if (ui::service().login(message, caption, user, given.name, given.password) != 1)
        return std::nullopt;
    return given;
}

void setuserlevel()
{
    prefsdictionary.setValue(QStringLiteral("readonly"), userlevel == 3 || userlevel == 5);
    userlevels::applyuserlevel(userlevel);
}

} // namespace init

