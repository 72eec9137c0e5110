#pragma once
// The support folder's fixed sub-folders (supportfolders.cpp). Each returns
// the sub-folder's absolute path, restored from the bundled copy of the
// support folder (or made empty) when missing; empty for none. Below the
// record layer, so that the preference load and the personalities find the
// label templates folder themselves.
// databaseutils::GetBackupsFolder is in db/backup.h,
// personality::GetPersonalitiesFolder and GetDataListFolder in
// personality/personalityfiles.h.
#include <QString>

namespace datastore {

QString GetHelpFolder();
QString GetImagesFolder();
QString GetLabelTemplatesFolder();

} // namespace datastore
