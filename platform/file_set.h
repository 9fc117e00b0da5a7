#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace platform {

// One file of a set that is written together.
struct Set_File {
    QString name; // inside the set's folder
    QByteArray bytes;
    bool owner_only = false; // readable by its owner alone (it holds keys)
};

// Writes `files` into `folder` (a link followed; made when missing) as one set: after a
// failure, or a kill at any moment, the folder holds either the whole old set or the whole
// new one. The new files are written (as save_whole_file writes one) into a new folder
// beside the old, together with everything else the old folder holds, and the two
// folders are exchanged in one step; where the file system cannot exchange them, the old
// folder is renamed aside first and put back by the next write should the program end in
// between. The next write also removes what a killed one left. Where the folder can be
// neither exchanged nor renamed (the lower layer of an overlay mount), the files are
// written into it one by one, each whole. One write of a set runs at a time: a second one
// waits for the first (file_set_testing::wait_for_other_write at most), then refuses with
// "another update of this project is running"; it never takes the first one's work away. A file of
// the set keeps the permissions of the file it replaces unless it is owner_only; a file that
// check_replaceable refuses stops the write. A folder found under a name in another letter
// case (find_project_file) takes the set and then the name `folder` gives; a file of the
// set under another case is left out of the new folder, so no second copy remains.
std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files);

namespace file_set_testing {
// Called with the name of each step save_file_set has just done, so that a test can end
// the process there.
inline void (*step_done)(const char* step) = nullptr;
// Acts as on a file system that cannot exchange two folders.
inline bool without_exchange = false;
// Acts as on the lower layer of an overlay mount: no folder can be exchanged or renamed.
inline bool folders_on_lower_layer = false;
// How long a write of a set waits for another write of it to end.
inline std::chrono::milliseconds wait_for_other_write = std::chrono::seconds(5);
} // namespace file_set_testing

} // namespace platform
