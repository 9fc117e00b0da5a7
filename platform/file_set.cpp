#include "file_set.h"

#include "platform/descriptor.h"
#include "platform/file_access.h"
#include "platform/file_case.h"
#include "platform/paths.h"
#include "platform/set_lock.h"
#include "platform/system_cause.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

void step(const char* name) {
    if (file_set_testing::step_done)
        file_set_testing::step_done(name);
}

// A write of a set names its temporaries "." + the name of the file + ".new-" and 16
// lowercase hexadecimal digits ("bank.bin" gives ".bank.bin.new-00c0ffee12345678"), and its
// record ".set-record", written first as a temporary of "set-record". Only names of exactly
// that form are taken for the program's own.
constexpr qsizetype random_digits = 16;
constexpr char temporary_mark[] = ".new-";
constexpr qsizetype mark_size = sizeof temporary_mark - 1;
const QByteArray record_base = "set-record";
const QByteArray record_name = '.' + record_base;

// The most that is read of a record: far more than a write puts into one.
constexpr qsizetype max_record_bytes = 65536;

QByteArray temporary_of(const QByteArray& name) {
    return '.' + name + temporary_mark +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16)
               .rightJustified(random_digits, '0');
}

// The file that `entry` is a temporary of, when it has exactly that form; else empty.
QByteArray written_for(const QByteArray& entry) {
    const qsizetype tail = mark_size + random_digits;
    if (entry.size() <= 1 + tail || entry[0] != '.' ||
        entry.mid(entry.size() - tail, mark_size) != temporary_mark)
        return {};
    const QByteArray digits = entry.right(random_digits);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return {};
    return entry.mid(1, entry.size() - 1 - tail);
}

bool same_name_but_case(const QByteArray& a, const QByteArray& b) {
    return a != b && same_ignoring_ascii_case(from_utf8(a), from_utf8(b));
}

// The folder of the set, open for reading (a descriptor that can be flushed), and its name
// as the user is told of it.
struct Set_Folder {
    int fd;
    QString shown;

    QString file(const QByteArray& name) const { return join_path({shown, from_utf8(name)}); }
};

// What a write is about to do, once it has written its temporaries: rename each over the
// file it was written for, in this order, and remove the second copies of those files
// under names in another letter case.
struct Record {
    std::vector<QByteArray> temporaries;
    std::vector<QByteArray> removed;
};

constexpr char record_header[] = "set record 1";

QByteArray text_of(const Record& record) {
    QByteArray text = QByteArray(record_header) + '\n';
    for (const QByteArray& temporary : record.temporaries)
        text += "rename " + temporary + '/' + written_for(temporary) + '\n';
    for (const QByteArray& name : record.removed)
        text += "remove " + name + '\n';
    return text + "end\n";
}

bool is_plain_name(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\n') && !name.contains('\0');
}

// The record as text_of writes it; nothing for anything else.
std::optional<Record> record_of(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.front() != record_header || !lines.back().isEmpty() ||
        lines[lines.size() - 2] != "end")
        return std::nullopt;
    Record record;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QByteArray& line = lines[i];
        if (line.startsWith("rename ") && record.removed.empty()) {
            const QByteArray pair = line.mid(7);
            const qsizetype slash = pair.indexOf('/');
            const QByteArray temporary = pair.left(slash);
            const QByteArray target = pair.mid(slash + 1);
            if (slash < 0 || !is_plain_name(target) || written_for(temporary) != target)
                return std::nullopt;
            record.temporaries.push_back(temporary);
        } else if (line.startsWith("remove ")) {
            const QByteArray name = line.mid(7);
            if (!is_plain_name(name) ||
                std::none_of(
                    record.temporaries.begin(), record.temporaries.end(),
                    [&](const QByteArray& t) { return same_name_but_case(name, written_for(t)); }))
                return std::nullopt;
            record.removed.push_back(name);
        } else {
            return std::nullopt;
        }
    }
    return record;
}

bool same_entry(int folder, const QByteArray& a, const QByteArray& b) {
    struct stat first {};
    struct stat second {};
    return ::fstatat(folder, a.constData(), &first, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(folder, b.constData(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A second copy of `target` under `name`, unless the file system takes the two names for
// one file (it ignores letter case).
void remove_second_copy(int folder, const QByteArray& name, const QByteArray& target) {
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(info.st_mode) || same_entry(folder, name, target))
        return;
    ::unlinkat(folder, name.constData(), 0);
}

// Who completes a record: the write that put it in place, or a later one that found it.
enum class Completion { Own_Write, Left_Record };

// Renames what the record names into place, flushes the folder and removes the record. A
// temporary no longer there was renamed before the write that left the record was ended; in
// the write that put the record in place, it went away, and the write fails (the record stays,
// for the next write to complete the rest).
std::optional<File_Error> roll_forward(const Set_Folder& folder, const Record& record,
                                       Completion completion) {
    for (const QByteArray& temporary : record.temporaries) {
        const QByteArray target = written_for(temporary);
        struct stat info {};
        if (::fstatat(folder.fd, temporary.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && completion == Completion::Left_Record)
                continue;
            if (errno == ENOENT)
                return File_Error{.file = folder.file(target),
                                  .message = Message(u"its new version, written as %1, went away "
                                                     u"before it was put in place; the other "
                                                     u"files are the new ones: write the set "
                                                     u"again",
                                                     from_utf8(temporary))};
            return system_file_error(folder.file(target), errno);
        }
        if (::renameat(folder.fd, temporary.constData(), folder.fd, target.constData()) != 0)
            return system_file_error(folder.file(target), errno);
        step("file renamed");
    }
    for (const QByteArray& name : record.removed) {
        for (const QByteArray& temporary : record.temporaries) {
            if (same_name_but_case(name, written_for(temporary)))
                remove_second_copy(folder.fd, name, written_for(temporary));
        }
    }
    if (::fsync(folder.fd) != 0 && errno != EINVAL)
        return system_file_error(folder.shown, errno);
    step("folder synced");
    if (::unlinkat(folder.fd, record_name.constData(), 0) != 0 && errno != ENOENT)
        return system_file_error(folder.file(record_name), errno);
    step("record removed");
    return std::nullopt;
}

// Reads the small regular file `name` of `folder` whole, never through a link, and never
// waiting on a pipe; 0 or the errno (EFBIG: larger than `max_bytes`).
int read_small_file_at(int folder, const QByteArray& name, qsizetype max_bytes, QByteArray& bytes) {
    const Owned_Descriptor fd(::openat(folder, name.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    bytes = QByteArray(max_bytes + 1, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t read =
            ::read(fd.get(), bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            break;
        got += read;
    }
    bytes.truncate(got);
    return got > max_bytes ? EFBIG : 0;
}

// Completes the record that a write ended after its commit left, if there is one; a record
// that names a file other than `names` is refused before anything is changed.
std::optional<File_Error> complete_record(const Set_Folder& folder,
                                          const std::vector<QByteArray>& names) {
    QByteArray text;
    const int error = read_small_file_at(folder.fd, record_name, max_record_bytes, text);
    if (error == ENOENT)
        return std::nullopt;
    const std::optional<Record> record = error == 0 ? record_of(text) : std::nullopt;
    if (error != 0 && error != ELOOP && error != EINVAL && error != EFBIG)
        return system_file_error(folder.file(record_name), error);
    if (!record)
        return File_Error{.file = folder.file(record_name),
                          .message = Message(u"not a record of a write of the set that this "
                                             u"program can complete: move it out of the folder")};
    for (const QByteArray& temporary : record->temporaries) {
        const QByteArray target = written_for(temporary);
        if (std::find(names.begin(), names.end(), target) == names.end())
            return File_Error{.file = folder.file(record_name),
                              .message = Message(u"it names %1, which is not a file of this set, "
                                                 u"and nothing was changed: move the record out "
                                                 u"of the folder",
                                                 from_utf8(target))};
    }
    return roll_forward(folder, *record, Completion::Left_Record);
}

bool is_temporary_of(const QByteArray& entry, const std::vector<QByteArray>& names) {
    const QByteArray of = written_for(entry);
    return !of.isEmpty() &&
           (of == record_base || std::find(names.begin(), names.end(), of) != names.end());
}

// The temporaries of `names` and of the record that a write ended before its commit left.
void remove_temporaries(const Set_Folder& folder, const std::vector<QByteArray>& names) {
    std::vector<QByteArray> entries;
    if (list_entries(folder.fd, entries) != 0)
        return;
    for (const QByteArray& entry : entries) {
        struct stat info {};
        if (is_temporary_of(entry, names) &&
            ::fstatat(folder.fd, entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && ::unlinkat(folder.fd, entry.constData(), 0) == 0)
            step("temporary removed");
    }
}

bool has_leftovers(const Set_Folder& folder, const std::vector<QByteArray>& names) {
    struct stat info {};
    if (::fstatat(folder.fd, record_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    std::vector<QByteArray> entries;
    list_entries(folder.fd, entries);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QByteArray& entry) { return is_temporary_of(entry, names); });
}

void discard(const Set_Folder& folder, const std::vector<QByteArray>& temporaries) {
    for (const QByteArray& temporary : temporaries)
        ::unlinkat(folder.fd, temporary.constData(), 0);
}

// The mode of the new file: for its owner alone, or that of the file it replaces (also
// one under a name in another letter case), or, for a file new to the folder, the default.
std::optional<mode_t> mode_for(const Set_Folder& folder, const Set_File& file,
                               const QByteArray& name, const std::vector<QByteArray>& entries) {
    if (file.owner_only)
        return S_IRUSR | S_IWUSR;
    struct stat info {};
    if (::fstatat(folder.fd, name.constData(), &info, 0) == 0)
        return info.st_mode & 07777;
    for (const QByteArray& entry : entries) {
        if (same_name_but_case(entry, name) &&
            ::fstatat(folder.fd, entry.constData(), &info, 0) == 0 && S_ISREG(info.st_mode))
            return info.st_mode & 07777;
    }
    return std::nullopt;
}

// A file of the set that is a link: the set is renamed into place in its folder, which would
// put a plain file in place of the link and leave the file it points to as it was.
std::optional<File_Error> refuse_link(const Set_Folder& folder, const QByteArray& name) {
    struct stat info {};
    if (::fstatat(folder.fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(info.st_mode))
        return std::nullopt;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length =
        ::readlinkat(folder.fd, name.constData(), target.data(), static_cast<size_t>(PATH_MAX));
    target.truncate(length < 0 ? 0 : length);
    return File_Error{.file = folder.file(name),
                      .message = Message(u"a link to %1; the files of the set are replaced "
                                         u"together only in their own folder, so the link is left "
                                         u"as it is: put the file itself in place of the link, or "
                                         u"remove the link, and try again",
                                         from_utf8(target))};
}

// Writes each file of the set whole under its temporary name; on failure none is left.
std::optional<File_Error> write_temporaries(const Set_Folder& folder,
                                            const std::vector<Set_File>& files, Record& record) {
    std::vector<QByteArray> entries;
    if (const int error = list_entries(folder.fd, entries))
        return system_file_error(folder.shown, error);
    for (const Set_File& file : files) {
        if (auto error = refuse_link(folder, QFile::encodeName(file.name)))
            return error;
        std::optional<struct stat> old;
        if (auto error = check_replaceable(join_path({folder.shown, file.name}), old))
            return error;
    }
    for (const Set_File& file : files) {
        const QByteArray name = QFile::encodeName(file.name);
        const QByteArray temporary = temporary_of(name);
        if (auto error =
                write_new_file_at(folder.fd, temporary, join_path({folder.shown, file.name}),
                                  file.bytes, mode_for(folder, file, name, entries))) {
            discard(folder, record.temporaries);
            return error;
        }
        record.temporaries.push_back(temporary);
        step("file written");
        for (const QByteArray& entry : entries) {
            if (same_name_but_case(entry, name) && !same_entry(folder.fd, entry, name))
                record.removed.push_back(entry);
        }
    }
    return std::nullopt;
}

// Puts the record in place, flushed to the disk with the temporaries it names, and then
// completes it. Until it is in place, a failure leaves the old set as it was.
std::optional<File_Error> commit(const Set_Folder& folder, const Record& record) {
    const QByteArray written = temporary_of(record_base);
    if (auto error =
            write_new_file_at(folder.fd, written, folder.shown, text_of(record), std::nullopt)) {
        discard(folder, record.temporaries);
        return error;
    }
    step("record written");
    if (::renameat(folder.fd, written.constData(), folder.fd, record_name.constData()) != 0) {
        const int cause = errno;
        discard(folder, record.temporaries);
        discard(folder, {written});
        return system_file_error(folder.shown, cause);
    }
    step("record in place");
    if (::fsync(folder.fd) != 0 && errno != EINVAL) {
        const int cause = errno;
        discard(folder, record.temporaries);
        discard(folder, {record_name});
        return system_file_error(folder.shown, cause);
    }
    step("record synced");
    return roll_forward(folder, record, Completion::Own_Write);
}

std::vector<QByteArray> encoded(const QStringList& names) {
    std::vector<QByteArray> bytes;
    for (const QString& name : names)
        bytes.push_back(QFile::encodeName(name));
    return bytes;
}

} // namespace

namespace {

std::optional<File_Error> save_set_locked(const QString& folder,
                                          const std::vector<Set_File>& files) {
    const Found_File found = find_project_file(folder);
    if (found.error)
        return found.error;
    if (!found.exists && ::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 &&
        errno != EEXIST)
        return system_file_error(folder, errno);
    const Owned_Descriptor fd(
        ::open(QFile::encodeName(found.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return system_file_error(found.path, errno);
    const Set_Folder place{.fd = fd.get(), .shown = found.path};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return system_file_error(found.path, errno);
    if (const int refusal = write_refusal(fd.get(), ".", info.st_mode))
        return system_file_error(found.path, refusal);

    QStringList names;
    for (const Set_File& file : files)
        names << file.name;
    if (auto error = complete_record(place, encoded(names)))
        return error;
    remove_temporaries(place, encoded(names));
    Record record;
    if (auto error = write_temporaries(place, files, record))
        return error;
    if (auto error = commit(place, record))
        return error;
    if (found.path != folder && ::rename(QFile::encodeName(found.path).constData(),
                                         QFile::encodeName(folder).constData()) != 0)
        return system_file_error(found.path, errno);
    return std::nullopt;
}

// Finishes what a write left, under the lock `held` or, when it is not given, one taken
// only when there is something to finish.
std::optional<File_Error> finish_set(const QString& folder, const QStringList& names,
                                     const Set_Lock* held) {
    const Found_File found = find_project_file(folder);
    if (found.error)
        return found.error;
    if (!found.exists)
        return std::nullopt;
    const Owned_Descriptor fd(
        ::open(QFile::encodeName(found.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Not a folder: the write tells why.
    if (!fd.valid())
        return std::nullopt;
    const Set_Folder place{.fd = fd.get(), .shown = found.path};
    const std::vector<QByteArray> encoded_names = encoded(names);
    if (!has_leftovers(place, encoded_names))
        return std::nullopt;
    Set_Lock lock;
    if (!held)
        if (auto error = lock.take(folder))
            return error;
    if (auto error = complete_record(place, encoded_names))
        return error;
    remove_temporaries(place, encoded_names);
    return std::nullopt;
}

} // namespace

std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files) {
    Set_Lock lock;
    if (auto error = lock.take(folder))
        return error;
    return save_set_locked(folder, files);
}

std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files,
                                        const Set_Lock& held) {
    Q_ASSERT(held.held() && held.folder() == folder);
    return save_set_locked(folder, files);
}

std::optional<File_Error> finish_file_set(const QString& folder, const QStringList& names) {
    return finish_set(folder, names, nullptr);
}

std::optional<File_Error> finish_file_set(const QString& folder, const QStringList& names,
                                          const Set_Lock& held) {
    Q_ASSERT(held.held() && held.folder() == folder);
    return finish_set(folder, names, &held);
}

} // namespace platform
