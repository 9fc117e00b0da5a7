#include "file_set.h"

#include "platform/descriptor.h"
#include "platform/file_access.h"
#include "platform/file_case.h"
#include "platform/paths.h"
#include "platform/system_cause.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Why a write of a set is refused while another write of it runs.
Message set_write_busy() {
    return Message(u"another update of this project is running; try again when it has ended");
}

// Deeper folders inside the set's folder are refused rather than followed without end.
constexpr int max_carried_depth = 32;

void step(const char* name) {
    if (file_set_testing::step_done)
        file_set_testing::step_done(name);
}

using Descriptor = Owned_Descriptor;

int open_folder_at(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes the entry `name` of `parent` with everything in it, as far as it can.
void remove_tree(int parent, const char* name, int depth = 0) {
    if (::unlinkat(parent, name, 0) == 0 || errno != EISDIR || depth > max_carried_depth)
        return;
    // A folder carried over read-only must still give up its entries.
    ::fchmodat(parent, name, S_IRWXU, 0);
    {
        const Descriptor folder(open_folder_at(parent, name));
        std::vector<QByteArray> names;
        if (!folder.valid() || list_entries(folder.get(), names) != 0)
            return;
        for (const QByteArray& entry : names)
            remove_tree(folder.get(), entry.constData(), depth + 1);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

// The folders a write makes beside the set's folder are named '.' + the folder's name +
// ".new-" (the new set) or ".old-" (the old set renamed aside), 16 hexadecimal digits, the
// number of the process that made it, '-' and the name of its host (a character other than
// a letter, digit, '.', '_' or '-' written as '%' and two hexadecimal digits), so that
// "bin" gives ".bin.new-00c0ffee12345678-4711-workshop". Only names of exactly that form
// are taken for the program's own.
constexpr qsizetype random_digits = 16;

bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool is_hex_digit(char c, bool upper) {
    return (c >= '0' && c <= '9') || (upper ? c >= 'A' && c <= 'F' : c >= 'a' && c <= 'f');
}

const QByteArray& this_host() {
    static const QByteArray host = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0)
            name[0] = '\0';
        QByteArray written;
        for (const char* c = name; *c; ++c) {
            if (is_host_char(*c))
                written += *c;
            else
                written += '%' + QByteArray::number(static_cast<unsigned char>(*c), 16)
                                     .toUpper()
                                     .rightJustified(2, '0');
        }
        // No name: one that no host has.
        return written.isEmpty() ? QByteArray("%00") : written;
    }();
    return host;
}

QByteArray leftover_name(const QByteArray& base, const char* kind) {
    return '.' + base + '.' + kind + '-' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16)
               .rightJustified(random_digits, '0') +
           '-' + QByteArray::number(::getpid()) + '-' + this_host();
}

// A folder that a write of the set made beside it, as its name tells.
struct Leftover {
    bool aside = false; // the old set renamed aside; else a new folder, or the old set
                        // that a new folder was exchanged with
    qint64 process = 0;
    QByteArray host;
};

bool is_host_name(const QByteArray& host) {
    if (host.isEmpty())
        return false;
    for (qsizetype i = 0; i < host.size(); ++i) {
        if (is_host_char(host[i]))
            continue;
        if (host[i] != '%' || i + 2 >= host.size() || !is_hex_digit(host[i + 1], true) ||
            !is_hex_digit(host[i + 2], true))
            return false;
        i += 2;
    }
    return true;
}

std::optional<Leftover> leftover_of(const QByteArray& name, const QByteArray& base) {
    for (const bool aside : {false, true}) {
        const QByteArray prefix = '.' + base + (aside ? ".old-" : ".new-");
        if (!name.startsWith(prefix))
            continue;
        const QByteArray rest = name.mid(prefix.size());
        const qsizetype process_end = rest.indexOf('-', random_digits + 1);
        if (rest.size() <= random_digits || rest[random_digits] != '-' || process_end < 0)
            return std::nullopt;
        const QByteArray random = rest.left(random_digits);
        const QByteArray process = rest.mid(random_digits + 1, process_end - random_digits - 1);
        const QByteArray host = rest.mid(process_end + 1);
        const bool digits = !process.isEmpty() && process.size() <= 10 && process[0] != '0' &&
                            std::all_of(process.begin(), process.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || process.toLongLong() > INT_MAX ||
            !std::all_of(random.begin(), random.end(),
                         [](char c) { return is_hex_digit(c, false); }) ||
            !is_host_name(host))
            return std::nullopt;
        return Leftover{.aside = aside, .process = process.toLongLong(), .host = host};
    }
    return std::nullopt;
}

// Whether the write that left `leftover` has ended for certain. Under the lock no other
// write runs; without one, only a process of this host that no longer runs has ended.
bool has_ended(const Leftover& leftover, bool locked) {
    if (locked)
        return true;
    return leftover.host == this_host() && leftover.process != ::getpid() &&
           ::kill(static_cast<pid_t>(leftover.process), 0) != 0 && errno == ESRCH;
}

std::optional<File_Error> read_all_at(int folder, const char* name, const QString& shown,
                                      QByteArray& bytes) {
    const Descriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return system_file_error(shown, errno);
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return system_file_error(shown, errno);
        if (got == 0)
            return std::nullopt;
        bytes.append(buffer, got);
    }
}

// What the new folder got of an entry of the old one, by its path in the folder.
struct Carried_Entry {
    struct stat source {}; // the old folder's entry when it was carried
    ino_t placed = 0;      // the new folder's entry made of it
    bool copied = false;   // a file copied, not linked
};
using Carried = std::map<QByteArray, Carried_Entry>;

QByteArray path_in(const QByteArray& folder, const QByteArray& name) {
    return folder.isEmpty() ? name : folder + '/' + name;
}

// A file of the old folder goes into the new one as a second link to it, or, where the
// file system has no links, as a copy.
std::optional<File_Error> carry_file(int from, int to, const char* name, const QString& shown,
                                     mode_t mode) {
    if (!file_set_testing::without_links && ::linkat(from, name, to, name, 0) == 0)
        return std::nullopt;
    QByteArray bytes;
    if (auto error = read_all_at(from, name, shown, bytes))
        return error;
    return write_new_file_at(to, name, shown, bytes, mode & 07777);
}

std::optional<File_Error> carry_link(int from, int to, const char* name, const QString& shown,
                                     const struct stat& info) {
    QByteArray target(static_cast<qsizetype>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlinkat(from, name, target.data(), target.size());
    if (length < 0)
        return system_file_error(shown, errno);
    if (length >= target.size())
        return system_file_error(shown, EOVERFLOW);
    target.truncate(length);
    if (::symlinkat(target.constData(), to, name) != 0)
        return system_file_error(shown, errno);
    return std::nullopt;
}

std::optional<File_Error> carry_folder(int from, int to, const QString& shown,
                                       const std::vector<Set_File>& skipped, int depth,
                                       const QByteArray& path, Carried& carried);

std::optional<File_Error> carry_subfolder(int from, int to, const char* name, const QString& shown,
                                          mode_t mode, int depth, const QByteArray& path,
                                          Carried& carried) {
    if (depth >= max_carried_depth)
        return File_Error{.file = shown,
                          .message =
                              Message(u"folders nested more than %1 deep", max_carried_depth)};
    // Writable by us until everything is in it, whatever mode it keeps.
    if (::mkdirat(to, name, S_IRWXU) != 0)
        return system_file_error(shown, errno);
    const Descriptor source(open_folder_at(from, name));
    const Descriptor copy(open_folder_at(to, name));
    if (!source.valid() || !copy.valid())
        return system_file_error(shown, errno);
    if (auto error = carry_folder(source.get(), copy.get(), shown, {}, depth + 1, path, carried))
        return error;
    if (::fchmod(copy.get(), mode & 07777) != 0)
        return system_file_error(shown, errno);
    return std::nullopt;
}

bool is_set_file(const QByteArray& name, const std::vector<Set_File>& files) {
    const QString decoded = from_utf8(name);
    return std::any_of(files.begin(), files.end(), [&](const Set_File& f) {
        return same_ignoring_ascii_case(f.name, decoded);
    });
}

bool is_gone(int folder, const char* name) {
    struct stat info {};
    return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

// Everything of the folder `from` but the files of the set, and the names that differ from
// theirs only in letter case (they would be second copies), into `to`; `carried` records
// each entry under its path below `path`. An entry removed meanwhile is not carried.
std::optional<File_Error> carry_folder(int from, int to, const QString& shown,
                                       const std::vector<Set_File>& skipped, int depth,
                                       const QByteArray& path, Carried& carried) {
    std::vector<QByteArray> names;
    if (const int error = list_entries(from, names))
        return error == ENOENT ? std::nullopt : std::optional(system_file_error(shown, error));
    for (const QByteArray& name : names) {
        if (is_set_file(name, skipped))
            continue;
        const QString shown_entry = join_path({shown, from_utf8(name)});
        const QByteArray key = path_in(path, name);
        struct stat info {};
        if (::fstatat(from, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return system_file_error(shown_entry, errno);
        }
        std::optional<File_Error> error;
        if (S_ISREG(info.st_mode))
            error = carry_file(from, to, name.constData(), shown_entry, info.st_mode);
        else if (S_ISLNK(info.st_mode))
            error = carry_link(from, to, name.constData(), shown_entry, info);
        else if (S_ISDIR(info.st_mode))
            error = carry_subfolder(from, to, name.constData(), shown_entry, info.st_mode, depth,
                                    key, carried);
        else
            error = File_Error{.file = shown_entry,
                               .message = Message(u"neither a file, a folder nor a link; it cannot "
                                                  u"be carried into the new folder")};
        if (error && is_gone(from, name.constData())) {
            remove_tree(to, name.constData());
            continue;
        }
        if (error)
            return error;
        struct stat placed {};
        if (::fstatat(to, name.constData(), &placed, AT_SYMLINK_NOFOLLOW) == 0)
            carried[key] = {.source = info,
                            .placed = placed.st_ino,
                            .copied = S_ISREG(info.st_mode) && placed.st_ino != info.st_ino};
        step("carried");
    }
    return std::nullopt;
}

// Whether `now`, an entry of the old folder, is still the entry `carried` into the new one:
// the same file, or for a copy, one of the same size and modification time.
bool unchanged_since_carried(const struct stat& now, const Carried_Entry& carried) {
    const struct stat& then = carried.source;
    if ((now.st_mode & S_IFMT) != (then.st_mode & S_IFMT))
        return false;
    if (carried.copied)
        return now.st_size == then.st_size && now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
               now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino;
}

// Carries back into the new folder what was written into the old one while the set was
// written, once the new folder holds its place: what other programs made or replaced there
// (a sync client, an editor saving beside and renaming over). Each pass goes through the
// old folder once and removes what the new one holds already.
class Carry_Back {
public:
    Carry_Back(const Carried& carried, const std::vector<Set_File>& files)
        : carried_(carried), files_(files) {}

    // One pass through `from` (below `path`) into `to`.
    void pass(int from, int to, const QByteArray& path, int depth) {
        std::vector<QByteArray> names;
        if (list_entries(from, names) != 0)
            return;
        for (const QByteArray& name : names)
            entry(from, to, name, path, depth);
    }

    // What could not be carried back, when something could not.
    const std::optional<int>& failure() const { return failure_; }

private:
    void entry(int from, int to, const QByteArray& name, const QByteArray& path, int depth) {
        const char* n = name.constData();
        struct stat old {};
        if (::fstatat(from, n, &old, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        // The old set's own files go with it.
        if (depth == 0 && is_set_file(name, files_)) {
            remove_tree(from, n);
            return;
        }
        const QByteArray key = path_in(path, name);
        const auto found = carried_.find(key);
        const Carried_Entry* carried = found == carried_.end() ? nullptr : &found->second;
        struct stat now {};
        const bool in_new = ::fstatat(to, n, &now, AT_SYMLINK_NOFOLLOW) == 0;
        if (S_ISDIR(old.st_mode) && in_new && S_ISDIR(now.st_mode)) {
            if (depth >= max_carried_depth) {
                failure_ = ELOOP;
                return;
            }
            // A folder carried over read-only must still give up its entries.
            ::fchmodat(from, n, S_IRWXU, 0);
            const Descriptor inner_from(open_folder_at(from, n));
            const Descriptor inner_to(open_folder_at(to, n));
            if (inner_from.valid() && inner_to.valid())
                pass(inner_from.get(), inner_to.get(), key, depth + 1);
            // Not empty: what came meanwhile, for the next pass.
            ::unlinkat(from, n, AT_REMOVEDIR);
            return;
        }
        // The new folder holds it, or it was removed from there since.
        if (carried && unchanged_since_carried(old, *carried)) {
            remove_tree(from, n);
            return;
        }
        if (!in_new) {
            if (::renameat2(from, n, to, n, RENAME_NOREPLACE) == 0 ||
                ((errno == EINVAL || errno == ENOSYS) && ::renameat(from, n, to, n) == 0)) {
                step("carried back");
                return;
            }
            // Made in the new folder meanwhile: the next pass sees it there.
            if (errno != EEXIST)
                failure_ = errno;
            return;
        }
        const bool stale = carried && now.st_ino == carried->placed;
        if (!stale) {
            // Made or replaced in the new folder since it took its place: that is the later.
            remove_tree(from, n);
            return;
        }
        // Replaced in the old folder since it was carried: the replacement takes the place of
        // the stale entry.
        if (::renameat2(from, n, to, n, RENAME_EXCHANGE) == 0) {
            struct stat back {};
            // Replaced in the new folder in between: that one is the later, and goes back.
            if (::fstatat(from, n, &back, AT_SYMLINK_NOFOLLOW) == 0 &&
                back.st_ino != carried->placed)
                ::renameat2(from, n, to, n, RENAME_EXCHANGE);
            remove_tree(from, n);
            step("carried back");
            return;
        }
        if ((errno == EINVAL || errno == ENOSYS) && !S_ISDIR(now.st_mode) &&
            ::renameat(from, n, to, n) == 0) {
            step("carried back");
            return;
        }
        failure_ = errno;
    }

    const Carried& carried_;
    const std::vector<Set_File>& files_;
    std::optional<int> failure_;
};

// How often the old folder is gone through for what was written into it meanwhile.
constexpr int max_carry_back_passes = 100;

// Removes the old set `old_set` of `parent` once what was written into it meanwhile is in
// the new folder `to`, pass after pass until it is empty. What cannot be carried back is
// kept under a name no later write takes for its own, and the user is told.
void remove_old_set(int parent, const QByteArray& old_set, int to, const QByteArray& base,
                    const QString& parent_shown, const QString& folder, const Carried& carried,
                    const std::vector<Set_File>& files, std::vector<File_Error>* notes) {
    Carry_Back back(carried, files);
    for (int pass = 0; pass < max_carry_back_passes && !back.failure(); ++pass) {
        {
            const Descriptor from(open_folder_at(parent, old_set.constData()));
            if (!from.valid())
                return;
            back.pass(from.get(), to, {}, 0);
        }
        if (::unlinkat(parent, old_set.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return;
    }
    QByteArray kept =
        '.' + base + ".kept-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    if (::renameat2(parent, old_set.constData(), parent, kept.constData(), RENAME_NOREPLACE) != 0)
        kept = old_set;
    if (!notes)
        return;
    const QString shown = join_path({parent_shown, from_utf8(kept)});
    notes->push_back(
        back.failure()
            ? File_Error{.file = shown,
                         .message = Message(u"left in place: it holds files written during the "
                                            u"update that could not be put into %1 (%2); move "
                                            u"them there yourself",
                                            folder, system_cause(*back.failure()))}
            : File_Error{.file = shown,
                         .message = Message(u"left in place: files were still being written into "
                                            u"it when the update ended; move them into %1 "
                                            u"yourself",
                                            folder)});
}

// Where the set is written, and how: the set's folder `base` of the folder open as
// `parent` (shown as `parent_shown`), itself shown as `folder`; `locked` when the lock is
// held, false where the file system gives none. `notes` receives what the user is told of
// a write that succeeded.
struct Set_Place {
    int parent;
    QByteArray base;
    QString parent_shown;
    QString folder;
    bool locked;
    std::vector<File_Error>* notes;

    QString shown(const QByteArray& name) const {
        return join_path({parent_shown, from_utf8(name)});
    }
};

// What an earlier write left when it was ended: a new folder never put in place, or an
// old one not yet removed. An old one with no folder in its place was set aside just
// before the new one would have taken it: it is put back. Without the lock, only what a
// write that has ended for certain left is touched; the user is told of the rest.
void clean_up_after_a_killed_write(const Set_Place& place) {
    std::vector<QByteArray> names;
    if (list_entries(place.parent, names) != 0)
        return;
    struct stat info {};
    bool in_place =
        ::fstatat(place.parent, place.base.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    for (const QByteArray& name : names) {
        const std::optional<Leftover> leftover = leftover_of(name, place.base);
        if (!leftover)
            continue;
        if (!has_ended(*leftover, place.locked)) {
            if (place.notes)
                place.notes->push_back(File_Error{
                    .file = place.shown(name),
                    .message = Message(u"left in place: the file system gives no lock, and the "
                                       u"update that made it (process %1 on %2) may still be "
                                       u"running; remove it once that update has ended",
                                       leftover->process, QString::fromLatin1(leftover->host))});
            continue;
        }
        if (!in_place && leftover->aside &&
            ::renameat(place.parent, name.constData(), place.parent, place.base.constData()) == 0) {
            in_place = true;
            step("old set put back");
            continue;
        }
        remove_tree(place.parent, name.constData());
        step("leftover removed");
    }
}

// Acts as the system call does, but as on an overlay mount when the test asks for it.
int rename_folder(int parent, const char* from, const char* to, unsigned flags) {
    if (file_set_testing::folders_on_lower_layer) {
        errno = EXDEV;
        return -1;
    }
    if (file_set_testing::without_exchange && flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(parent, from, parent, to, flags);
}

// The folder cannot be renamed at all: the files go into it one by one.
constexpr int not_renamed = -1;

// Puts the new folder `made` in the place of `base`; `old_set` receives the name that
// then holds the old set (empty when there was none). 0, not_renamed or the errno.
int put_in_place(int parent, const QByteArray& made, const QByteArray& base, bool has_old,
                 QByteArray& old_set) {
    const unsigned flags = has_old ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (rename_folder(parent, made.constData(), base.constData(), flags) == 0) {
        old_set = has_old ? made : QByteArray();
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EXDEV)
        return errno;
    const QByteArray aside = has_old ? leftover_name(base, "old") : QByteArray();
    if (has_old) {
        if (rename_folder(parent, base.constData(), aside.constData(), 0) != 0)
            return errno == EXDEV ? not_renamed : errno;
        step("old set aside");
    }
    if (rename_folder(parent, made.constData(), base.constData(), 0) != 0) {
        const int error = errno;
        if (has_old)
            ::renameat(parent, aside.constData(), parent, base.constData());
        return error;
    }
    old_set = aside;
    return 0;
}

// The folder a link names, as far as it goes.
QString followed(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isSymLink())
        return folder;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? folder : target;
}

// The old set's refusals come first, before anything is made.
std::optional<File_Error> check_old_set(int parent, const QByteArray& base, const QString& folder,
                                        const std::vector<Set_File>& files, struct stat& old,
                                        bool& has_old) {
    has_old = ::fstatat(parent, base.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!has_old)
        return errno == ENOENT ? std::nullopt : std::optional(system_file_error(folder, errno));
    if (!S_ISDIR(old.st_mode))
        return system_file_error(folder, ENOTDIR);
    if (const int refusal = write_refusal(parent, base.constData(), old.st_mode))
        return system_file_error(folder, refusal);
    for (const Set_File& file : files) {
        std::optional<struct stat> replaced;
        if (auto error = check_replaceable(join_path({folder, file.name}), replaced))
            return error;
    }
    return std::nullopt;
}

std::optional<mode_t> mode_for(const Set_File& file, int old_folder) {
    if (file.owner_only)
        return S_IRUSR | S_IWUSR;
    struct stat info {};
    if (old_folder >= 0 &&
        ::fstatat(old_folder, QFile::encodeName(file.name).constData(), &info, 0) == 0)
        return info.st_mode & 07777;
    return std::nullopt;
}

std::optional<File_Error> fill_new_folder(int parent, int to, const QByteArray& base,
                                          const QString& folder, const std::vector<Set_File>& files,
                                          const struct stat* old, Carried& carried) {
    const Descriptor from(old ? open_folder_at(parent, base.constData()) : -1);
    if (old && !from.valid())
        return system_file_error(folder, errno);
    if (old)
        if (auto error = carry_folder(from.get(), to, folder, files, 0, {}, carried))
            return error;
    for (const Set_File& file : files) {
        const QByteArray name = QFile::encodeName(file.name);
        if (auto error = write_new_file_at(to, name, join_path({folder, file.name}), file.bytes,
                                           mode_for(file, from.get())))
            return error;
        step("file written");
    }
    if (old && ::fchmod(to, old->st_mode & 07777) != 0)
        return system_file_error(folder, errno);
    if (::fsync(to) != 0 && errno != EINVAL)
        return system_file_error(folder, errno);
    step("folder synced");
    return std::nullopt;
}

// Where neither an exchange nor a rename can move the folder (the lower layer of an
// overlay mount gives EXDEV for both), the files of the set are written into it one by
// one, each whole: a failure or a kill between two of them leaves some old files beside
// the new ones, since the set can then not change in one step.
std::optional<File_Error> save_set_in_place(int parent, const QByteArray& base,
                                            const QString& folder,
                                            const std::vector<Set_File>& files) {
    const Descriptor into(open_folder_at(parent, base.constData()));
    if (!into.valid())
        return system_file_error(folder, errno);
    std::vector<QByteArray> names;
    if (const int error = list_entries(into.get(), names))
        return system_file_error(folder, error);
    for (const Set_File& file : files) {
        const QByteArray name = QFile::encodeName(file.name);
        if (auto error = replace_file_at(into.get(), name, join_path({folder, file.name}),
                                         file.bytes, mode_for(file, into.get())))
            return error;
        // No second copy under another case stays beside it.
        for (const QByteArray& other : names) {
            if (other != name && is_set_file(other, {file}))
                ::unlinkat(into.get(), other.constData(), 0);
        }
        step("file replaced");
    }
    return std::nullopt;
}

// Writes the set into `place`, whose folder exists under its name or none.
std::optional<File_Error> save_set_in(const Set_Place& place, const std::vector<Set_File>& files) {
    const int parent = place.parent;
    const QByteArray& base = place.base;
    const QString& folder = place.folder;
    clean_up_after_a_killed_write(place);

    struct stat old {};
    bool has_old = false;
    if (auto error = check_old_set(parent, base, folder, files, old, has_old))
        return error;
    const QByteArray made = leftover_name(base, "new");
    if (::mkdirat(parent, made.constData(), 0777) != 0)
        return system_file_error(folder, errno);
    step("folder made");
    // The new folder, followed through its renames.
    const Descriptor to(open_folder_at(parent, made.constData()));
    Carried carried;
    QByteArray old_set;
    int placed = 0;
    std::optional<File_Error> error = to.valid()
                                          ? fill_new_folder(parent, to.get(), base, folder, files,
                                                            has_old ? &old : nullptr, carried)
                                          : system_file_error(folder, errno);
    if (!error)
        placed = put_in_place(parent, made, base, has_old, old_set);
    if (error || placed != 0) {
        remove_tree(parent, made.constData());
        if (placed == not_renamed)
            return save_set_in_place(parent, base, folder, files);
        return error ? error : system_file_error(folder, placed);
    }
    step("put in place");
    ::fsync(parent);
    if (!old_set.isEmpty()) {
        remove_old_set(parent, old_set, to.get(), base, place.parent_shown, folder, carried, files,
                       place.notes);
        step("old set removed");
    }
    return std::nullopt;
}

// Lets one write of a set run at a time: a lock file beside the set's folder (".bin.lock"
// for bin, whatever the case of its letters), locked from the clean-up of a killed write
// to the removal of the old set. It is made as the other files of the project are (the
// umask decides who may read it), and locked through a descriptor for reading where the
// user may not write it (another user's). Every write removes the file while it still
// holds it, so that none is left over; a write that opened it takes it only when it is
// still the file of that name, and otherwise opens the next one. Where the file system
// gives no lock (ENOLCK, as on a network mount without a lock manager), the write runs
// unlocked.
class Set_Lock {
public:
    Set_Lock(int parent, const QString& parent_shown, const QString& base)
        : parent_(parent), parent_shown_(parent_shown),
          name_('.' + QFile::encodeName(base.toLower()) + ".lock") {}
    ~Set_Lock() {
        if (fd_ < 0)
            return;
        // Only the program's own lock file, empty, while the name still holds it.
        struct stat info {};
        if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
            still_named(parent_, name_.constData(), fd_))
            ::unlinkat(parent_, name_.constData(), 0);
        ::close(fd_);
    }
    Set_Lock(const Set_Lock&) = delete;
    Set_Lock& operator=(const Set_Lock&) = delete;

    // Takes the lock, or refuses at once where another write holds it.
    std::optional<File_Error> take(const QString& folder) {
        for (int attempt = 0; attempt < max_attempts; ++attempt) {
            int fd = -1;
            if (auto error = open(folder, fd))
                return error;
            if (!lock(fd)) {
                if (errno == EWOULDBLOCK) {
                    ::close(fd);
                    return File_Error{.file = folder, .message = set_write_busy()};
                }
                fd_ = fd;
                locked_ = false;
                return std::nullopt;
            }
            if (still_named(parent_, name_.constData(), fd)) {
                fd_ = fd;
                locked_ = true;
                return std::nullopt;
            }
            // The write that held it has ended and removed it.
            ::close(fd);
        }
        return File_Error{.file = folder, .message = set_write_busy()};
    }

    bool locked() const { return locked_; }

private:
    // Writes that end one after the other between an open and a lock.
    static constexpr int max_attempts = 100;

    std::optional<File_Error> open(const QString& folder, int& fd) const {
        fd = ::openat(parent_, name_.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::nullopt;
        int cause = errno;
        const bool may_read = cause == EACCES || cause == EROFS;
        if (may_read) {
            fd = ::openat(parent_, name_.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0)
                return std::nullopt;
            if (errno != ENOENT)
                cause = errno;
        }
        // No lock file, and the folder refuses to take one: it refuses the set as well.
        struct stat info {};
        if (::fstatat(parent_, name_.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return system_file_error(folder, cause);
        return File_Error{
            .file = join_path({parent_shown_, from_utf8(name_)}),
            .message = Message(u"%1; every update of %2 locks this file: when no update of this "
                               u"project runs, remove it, or make it readable for you",
                               system_cause(cause), folder)};
    }

    static bool lock(int fd) {
        if (file_set_testing::without_locks) {
            errno = ENOLCK;
            return false;
        }
        return lock_until(fd, std::chrono::steady_clock::now());
    }

    int parent_;
    QString parent_shown_;
    QByteArray name_;
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace

std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files,
                                        std::vector<File_Error>* notes) {
    // Another write may give the folder its name meanwhile: it is then looked for again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A folder under a name in another letter case takes the new set and then its own
        // name.
        const Found_File found = find_project_file(folder);
        if (found.error)
            return found.error;
        const QFileInfo where(followed(found.path));
        const Descriptor parent(::open(QFile::encodeName(where.absolutePath()).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.valid())
            return system_file_error(folder, errno);
        Set_Lock lock(parent.get(), where.absolutePath(), where.fileName());
        if (auto error = lock.take(folder))
            return error;
        // The write that held the lock may have given the folder its name, or a link another.
        if (const Found_File now = find_project_file(folder);
            now.path != found.path || followed(now.path) != where.filePath())
            continue;
        const Set_Place place{.parent = parent.get(),
                              .base = QFile::encodeName(where.fileName()),
                              .parent_shown = where.absolutePath(),
                              .folder = found.path,
                              .locked = lock.locked(),
                              .notes = notes};
        if (auto error = save_set_in(place, files))
            return error;
        if (found.path != folder && ::rename(QFile::encodeName(found.path).constData(),
                                             QFile::encodeName(folder).constData()) != 0)
            return system_file_error(found.path, errno);
        return std::nullopt;
    }
    return File_Error{.file = folder, .message = set_write_busy()};
}

} // namespace platform
