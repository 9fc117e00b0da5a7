#include "file_set.h"

#include "platform/descriptor.h"
#include "platform/file_access.h"
#include "platform/file_case.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

QByteArray random_name(const QByteArray& prefix) {
    return prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36);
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

// A file of the old folder goes into the new one as a second link to it, or, where the
// file system has no links, as a copy.
std::optional<File_Error> carry_file(int from, int to, const char* name, const QString& shown,
                                     mode_t mode) {
    if (::linkat(from, name, to, name, 0) == 0)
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
                                       const std::vector<Set_File>& skipped, int depth);

std::optional<File_Error> carry_subfolder(int from, int to, const char* name, const QString& shown,
                                          mode_t mode, int depth) {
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
    if (auto error = carry_folder(source.get(), copy.get(), shown, {}, depth + 1))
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

// Everything of the folder `from` but the files of the set, and the names that differ from
// theirs only in letter case (they would be second copies), into `to`.
std::optional<File_Error> carry_folder(int from, int to, const QString& shown,
                                       const std::vector<Set_File>& skipped, int depth) {
    std::vector<QByteArray> names;
    if (const int error = list_entries(from, names))
        return system_file_error(shown, error);
    for (const QByteArray& name : names) {
        if (is_set_file(name, skipped))
            continue;
        const QString path = join_path({shown, from_utf8(name)});
        struct stat info {};
        if (::fstatat(from, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return system_file_error(path, errno);
        std::optional<File_Error> error;
        if (S_ISREG(info.st_mode))
            error = carry_file(from, to, name.constData(), path, info.st_mode);
        else if (S_ISLNK(info.st_mode))
            error = carry_link(from, to, name.constData(), path, info);
        else if (S_ISDIR(info.st_mode))
            error = carry_subfolder(from, to, name.constData(), path, info.st_mode, depth);
        else
            error = File_Error{.file = path,
                               .message = Message(u"neither a file, a folder nor a link; it cannot "
                                                  u"be carried into the new folder")};
        if (error)
            return error;
        step("carried");
    }
    return std::nullopt;
}

// What an earlier write left when it was ended: a new folder never put in place, or an
// old one not yet removed. An old one with no folder in its place was set aside just
// before the new one would have taken it: it is put back.
void clean_up_after_a_killed_write(int parent, const QByteArray& base) {
    const QByteArray made = '.' + base + ".new-";
    const QByteArray aside = '.' + base + ".old-";
    std::vector<QByteArray> names;
    if (list_entries(parent, names) != 0)
        return;
    struct stat info {};
    bool in_place = ::fstatat(parent, base.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    for (const QByteArray& name : names) {
        if (!name.startsWith(made) && !name.startsWith(aside))
            continue;
        if (!in_place && name.startsWith(aside) &&
            ::renameat(parent, name.constData(), parent, base.constData()) == 0) {
            in_place = true;
            step("old set put back");
            continue;
        }
        remove_tree(parent, name.constData());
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
    const QByteArray aside = has_old ? random_name('.' + base + ".old-") : QByteArray();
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

std::optional<File_Error> fill_new_folder(int parent, const QByteArray& made,
                                          const QByteArray& base, const QString& folder,
                                          const std::vector<Set_File>& files,
                                          const struct stat* old) {
    const Descriptor to(open_folder_at(parent, made.constData()));
    if (!to.valid())
        return system_file_error(folder, errno);
    const Descriptor from(old ? open_folder_at(parent, base.constData()) : -1);
    if (old && !from.valid())
        return system_file_error(folder, errno);
    if (old)
        if (auto error = carry_folder(from.get(), to.get(), folder, files, 0))
            return error;
    for (const Set_File& file : files) {
        const QByteArray name = QFile::encodeName(file.name);
        if (auto error = write_new_file_at(to.get(), name, join_path({folder, file.name}),
                                           file.bytes, mode_for(file, from.get())))
            return error;
        step("file written");
    }
    if (old && ::fchmod(to.get(), old->st_mode & 07777) != 0)
        return system_file_error(folder, errno);
    if (::fsync(to.get()) != 0 && errno != EINVAL)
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

// Writes the set into the folder `base` of `parent` (shown as `folder`), which exists
// under that name or none.
std::optional<File_Error> save_set_in(int parent, const QByteArray& base, const QString& folder,
                                      const std::vector<Set_File>& files) {
    clean_up_after_a_killed_write(parent, base);

    struct stat old {};
    bool has_old = false;
    if (auto error = check_old_set(parent, base, folder, files, old, has_old))
        return error;
    const QByteArray made = random_name('.' + base + ".new-");
    if (::mkdirat(parent, made.constData(), 0777) != 0)
        return system_file_error(folder, errno);
    step("folder made");
    QByteArray old_set;
    int placed = 0;
    std::optional<File_Error> error =
        fill_new_folder(parent, made, base, folder, files, has_old ? &old : nullptr);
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
        remove_tree(parent, old_set.constData());
        step("old set removed");
    }
    return std::nullopt;
}

// Lets one write of a set run at a time: a lock file beside the set's folder (".bin.lock"
// for bin, whatever the case of its letters), locked from the clean-up of a killed write
// to the removal of the old set. Every write removes the file while it still holds it, so
// that none is left over; a write that waited for it takes it only when it is still the
// file of that name, and otherwise makes the next one.
class Set_Lock {
public:
    Set_Lock(int parent, const QString& base)
        : parent_(parent), name_('.' + QFile::encodeName(base.toLower()) + ".lock") {}
    ~Set_Lock() {
        if (fd_ < 0)
            return;
        ::unlinkat(parent_, name_.constData(), 0);
        ::close(fd_);
    }
    Set_Lock(const Set_Lock&) = delete;
    Set_Lock& operator=(const Set_Lock&) = delete;

    std::optional<File_Error> take(const QString& folder,
                                   std::chrono::steady_clock::time_point deadline) {
        for (;;) {
            const int fd = ::openat(parent_, name_.constData(),
                                    O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd < 0)
                return system_file_error(folder, errno);
            // A file system without locks lets the write run unlocked, as it always did.
            if (!lock_until(fd, deadline) && errno == EWOULDBLOCK) {
                ::close(fd);
                return File_Error{.file = folder, .message = set_write_busy()};
            }
            struct stat locked {};
            struct stat named {};
            if (::fstat(fd, &locked) == 0 &&
                ::fstatat(parent_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
                fd_ = fd;
                return std::nullopt;
            }
            ::close(fd);
        }
    }

private:
    int parent_;
    QByteArray name_;
    int fd_ = -1;
};

} // namespace

std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files) {
    const auto deadline = std::chrono::steady_clock::now() + file_set_testing::wait_for_other_write;
    for (;;) {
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
        Set_Lock lock(parent.get(), where.fileName());
        if (auto error = lock.take(folder, deadline))
            return error;
        // The write it waited for may have given the folder its name, or a link another.
        if (const Found_File now = find_project_file(folder);
            now.path != found.path || followed(now.path) != where.filePath()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return File_Error{.file = folder, .message = set_write_busy()};
            continue;
        }
        if (auto error =
                save_set_in(parent.get(), QFile::encodeName(where.fileName()), found.path, files))
            return error;
        if (found.path != folder && ::rename(QFile::encodeName(found.path).constData(),
                                             QFile::encodeName(folder).constData()) != 0)
            return system_file_error(found.path, errno);
        return std::nullopt;
    }
}

} // namespace platform
