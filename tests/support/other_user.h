#pragma once

#include <QFile>
#include <QString>
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace test_support {

// A user and group other than the one the tests run as ("nobody" on most systems).
constexpr uid_t other_user = 65534;
constexpr gid_t other_group = 65534;

// Gives `path` (not a link followed) to the other user, with `mode`; false where the
// system does not allow it (tests not run as root).
inline bool give_to_other_user(const QString& path, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), other_user, other_group) == 0 &&
           ::chmod(name.constData(), mode) == 0;
}

// In a child process: runs on as the other user, with no other group.
inline bool become_other_user() {
    return ::setgroups(0, nullptr) == 0 &&
           ::setresgid(other_group, other_group, other_group) == 0 &&
           ::setresuid(other_user, other_user, other_user) == 0;
}

} // namespace test_support
