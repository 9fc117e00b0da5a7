#pragma once

#include <QString>

namespace updater {

// True when every byte of the written file is found, in order, at the start of the
// read-back file; read-back bytes beyond the written length are not compared (a read
// covers whole blocks). Either file not being a regular file is a difference, found
// without waiting on it. The read-back file is deleted in every case.
bool Compare_File(const QString& written, const QString& read_back);

} // namespace updater
