#include "file_set.h"

#include "platform/descriptor.h"
#include "platform/file_access.h"
#include "platform/file_case.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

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

// The names in the folder open as `folder`, without "." and ".."; 0 or the errno.
int list_entries(int folder, std::vector<QByteArray>& names) {
    names.clear();
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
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
    const QString decoded = QFile::decodeName(name);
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
        const QString path = join_path({shown, QFile::decodeName(name)});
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

// Puts the new folder `made` in the place of `base`; `old_set` receives the name that
// then holds the old set (empty when there was none).
std::optional<File_Error> put_in_place(int parent, const QByteArray& made, const QByteArray& base,
                                       bool has_old, const QString& folder, QByteArray& old_set) {
    const int flags = has_old ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (!file_set_testing::without_exchange &&
        ::renameat2(parent, made.constData(), parent, base.constData(), flags) == 0) {
        old_set = has_old ? made : QByteArray();
        return std::nullopt;
    }
    if (!file_set_testing::without_exchange && errno != EINVAL && errno != ENOSYS &&
        errno != EOPNOTSUPP)
        return system_file_error(folder, errno);
    const QByteArray aside = has_old ? random_name('.' + base + ".old-") : QByteArray();
    if (has_old) {
        if (::renameat(parent, base.constData(), parent, aside.constData()) != 0)
            return system_file_error(folder, errno);
        step("old set aside");
    }
    if (::renameat(parent, made.constData(), parent, base.constData()) != 0) {
        const int error = errno;
        if (has_old)
            ::renameat(parent, aside.constData(), parent, base.constData());
        return system_file_error(folder, error);
    }
    old_set = aside;
    return std::nullopt;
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

// Writes the set into the folder `folder` names, which exists under that name or none.
std::optional<File_Error> save_set_in(const QString& folder, const std::vector<Set_File>& files) {
    const QFileInfo where(followed(folder));
    const Descriptor parent(::open(QFile::encodeName(where.absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid())
        return system_file_error(folder, errno);
    const QByteArray base = QFile::encodeName(where.fileName());
    clean_up_after_a_killed_write(parent.get(), base);

    struct stat old {};
    bool has_old = false;
    if (auto error = check_old_set(parent.get(), base, folder, files, old, has_old))
        return error;
    const QByteArray made = random_name('.' + base + ".new-");
    if (::mkdirat(parent.get(), made.constData(), 0777) != 0)
        return system_file_error(folder, errno);
    step("folder made");
    QByteArray old_set;
    std::optional<File_Error> error =
        fill_new_folder(parent.get(), made, base, folder, files, has_old ? &old : nullptr);
    if (!error)
        error = put_in_place(parent.get(), made, base, has_old, folder, old_set);
    if (error) {
        remove_tree(parent.get(), made.constData());
        return error;
    }
    step("put in place");
    ::fsync(parent.get());
    if (!old_set.isEmpty()) {
        remove_tree(parent.get(), old_set.constData());
        step("old set removed");
    }
    return std::nullopt;
}

} // namespace

std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files) {
    // A folder under a name in another letter case takes the new set and then its own name.
    const Found_File found = find_project_file(folder);
    if (found.error)
        return found.error;
    if (auto error = save_set_in(found.path, files))
        return error;
    if (found.path != folder && ::rename(QFile::encodeName(found.path).constData(),
                                         QFile::encodeName(folder).constData()) != 0)
        return system_file_error(found.path, errno);
    return std::nullopt;
}

} // namespace platform
