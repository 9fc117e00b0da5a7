#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QFile>
#include <QFileDevice>
#include <QString>
#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace platform {

// A regular file (or a link to one): never a folder, pipe, socket or device, whose
// reading could block start-up or never end.
bool is_regular_file(const QString& path);

// Opens a regular file (or a link to one) for reading without ever waiting: a folder,
// pipe, socket or device named like it is refused with an error, as is a missing file.
std::optional<File_Error> open_regular_file(const QString& path, QFile& file);

// Reads a whole regular file of at most `max_bytes` into `bytes`. Anything else (a
// pipe or device named like the file, a larger file) is refused with an error, and the
// file is never opened in a way that could block.
std::optional<File_Error> read_regular_file(const QString& path, qint64 max_bytes,
                                            QByteArray& bytes);

// An error of `path` in the system's words for `error_number` (an errno).
File_Error system_file_error(const QString& path, int error_number);

// A size in words: "32 MiB (33554432 bytes)", "4 KiB (4096 bytes)", "100 bytes".
Message size_text(qint64 bytes);

// The refusal of a file larger than `max_bytes`, the most that is read of it.
File_Error file_too_large(const QString& path, qint64 max_bytes);

// Writes a whole file through a temporary file beside it, flushed to the disk, and a
// rename (replace_file_at), so a failed save, or one ended at any moment, leaves the old
// file as it was. A link is followed: the file it names is replaced. A file that
// check_replaceable refuses is not replaced. Without `permissions` the file keeps those of
// the file it replaces, or gets the default. A failure is told in the system's words for
// its cause ("No space left on device").
std::optional<File_Error>
save_whole_file(const QString& path, const QByteArray& bytes,
                std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The pieces of save_whole_file, for a writer that puts several files in place at once.

// Refuses what a save must not replace at `path` (a link followed): a folder, anything
// but a regular file, and a read-only file: one whose owner's write bit is clear (also
// when root saves) or that the user may not write, in the system's words ("Permission
// denied", "Read-only file system"). `old` receives the status of the file found there.
std::optional<File_Error> check_replaceable(const QString& path, std::optional<struct stat>& old);

// The errno that refuses a save in place of the entry `name` of the folder open as
// `folder` (AT_FDCWD: the working folder), whose mode is `mode`, as check_replaceable
// refuses a read-only file (EACCES, EROFS ...); 0 when it may be replaced.
int write_refusal(int folder, const char* name, mode_t mode);

// Creates the new file `name` in the folder open as `folder` (with `mode`: for its owner
// alone until it has that mode, before the first byte; without: the default
// permissions), writes `bytes`, flushes them to the disk, checks that the file holds them
// all and closes it; on failure the file is removed again. `shown` names the file in an
// error.
std::optional<File_Error> write_new_file_at(int folder, const QByteArray& name,
                                            const QString& shown, const QByteArray& bytes,
                                            std::optional<mode_t> mode);

// Replaces the entry `name` of the folder open as `folder` (an O_PATH descriptor will do)
// by a new file holding `bytes` (with `mode` as write_new_file_at gives it), whole or not
// at all. The new file is written without a name where the file system can make one
// (O_TMPFILE) and linked in under a temporary name only once it is whole, else written
// under that temporary name; then it is renamed over `name`. A save holds a lock on its
// temporary file until the rename, and removes first the temporary files of saves of
// `name` that ended before theirs (a killed program's) and no lock holds any more. `shown`
// names the file in an error.
std::optional<File_Error> replace_file_at(int folder, const QByteArray& name, const QString& shown,
                                          const QByteArray& bytes, std::optional<mode_t> mode);

// The names in the folder open as `folder` (an O_PATH descriptor will do), without "."
// and ".."; 0 or the errno.
int list_entries(int folder, std::vector<QByteArray>& names);

// Whether the entry `name` of the folder open as `folder` (an O_PATH descriptor will do)
// is still the file open as `fd`: after a lock was taken through a name, whether that name
// still holds the locked file, or a holder that ended meanwhile removed or replaced it.
bool still_named(int folder, const char* name, int fd);

// Takes the exclusive lock (flock) of the open file `fd`, waiting for its holder until
// `deadline` at most. False with errno set when it is not taken: EWOULDBLOCK when it was
// still held at the deadline.
bool lock_until(int fd, std::chrono::steady_clock::time_point deadline);

// Keeps a file the program could not read before a new one takes its place: renames it
// to the first free name of path + ".bad", ".bad1", ".bad2" ..., never replacing a file
// set aside before. `kept_as` receives the new name. A missing file is not an error.
std::optional<File_Error> set_aside_file(const QString& path, QString* kept_as = nullptr);

namespace file_access_testing {
// Called with the name of each step replace_file_at has just done, so that a test can end
// the process there.
inline void (*step_done)(const char* step) = nullptr;
// Acts as on a file system that cannot make a file without a name (no O_TMPFILE).
inline bool without_unnamed_files = false;
} // namespace file_access_testing

} // namespace platform
