#include "layout/layoutlinks.h"

#include "layout/loader.h"

#include "app/state/appstate.h"

#include <QDir>

namespace parselabels {

namespace {
Links &store()
{
    static Links l;
    return l;
}
} // namespace

Links &links() { return store(); }

void resetLinks() { store() = Links{}; }

QString templatesFolder()
{
    if (store().templatesFolder)
        return store().templatesFolder();
    const QString support = AppState::supportLoc();
    return support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("LabelTemplates"));
}

} // namespace parselabels
