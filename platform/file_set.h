#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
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
// between. Before the old folder is removed, what other programs wrote into it meanwhile
// (a file made there, or one replaced since it was carried over) is carried back into the
// new one, pass after pass until nothing is left to carry; the old files of the set never
// are. The next write also removes what a killed one left, known by the exact form of its
// names alone. Where the folder can be neither exchanged nor renamed (the lower layer of
// an overlay mount), the files are written into it one by one, each whole. One write of a
// set runs at a time: a second one refuses at once with "another update of this project is
// running"; it never takes the first one's work away. Where the file system gives no lock,
// a write removes only what a write that has ended for certain left (one of this host whose
// process no longer runs). A file of the set keeps the permissions of the file it replaces
// unless it is owner_only; a file that check_replaceable refuses stops the write. A folder
// found under a name in another letter case (find_project_file) takes the set and then the
// name `folder` gives; a file of the set under another case is left out of the new folder,
// so no second copy remains. `notes` (when given) receives what the user is told of a
// write that succeeded: a folder left in place, and why.
std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files,
                                        std::vector<File_Error>* notes = nullptr);

namespace file_set_testing {
// Called with the name of each step save_file_set has just done, so that a test can end
// the process there.
inline void (*step_done)(const char* step) = nullptr;
// Acts as on a file system that cannot exchange two folders.
inline bool without_exchange = false;
// Acts as on the lower layer of an overlay mount: no folder can be exchanged or renamed.
inline bool folders_on_lower_layer = false;
// Acts as on a file system without second links to a file: the files are copied.
inline bool without_links = false;
// Acts as on a file system that gives no lock (ENOLCK).
inline bool without_locks = false;
} // namespace file_set_testing

} // namespace platform
