#include "app/neighbours.h"

#include "app/App.h"
#include "app/fileutils.h"
#include "app/filetypes.h"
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

int answer(const QString &message, const QString &caption, const QString &user)
{
    if (datastore::startingup)
        app::startupparts()->closeSplash();
    if (diaanswer.size() < 3)
        diaanswer = QStringList{QString(), QString(), QString()};
    // The answers stay as they were unless OK was pressed.
    QString name, password;
    const int result = ui::service().login(message, caption, user, name, password);
    if (result != 1)
        return 0;
    diaanswer[0] = name;
    diaanswer[1] = password;
    return 1;
}

void setuserlevel()
{
    prefsdictionary.setValue(QStringLiteral("readonly"), userlevel == 3 || userlevel == 5);
    userlevels::applyuserlevel(userlevel);
}

} // namespace init

