// Writing a file whole or not at all.
#pragma once

#include <QSaveFile>

namespace platform {

// QSaveFile::commit() puts the new file in the old one's place even when
// data it still held back could not be written (a full disk, a file size
// limit): the old file is replaced by a cut one and commit() reports
// success. The held data is written out first here; when that fails the
// new file is dropped and the old one stays.
inline bool commitWhole(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
