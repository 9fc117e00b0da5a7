/*
 * Turns an errno into a message for the user. system_cause looks the number up in a constant table
 * of fixed English words, which a language file can translate, and falls back to the C library's
 * own text for a number the table lacks. Nothing is kept between calls.
 */
#include "platform/system_cause.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

struct Cause {
    int error_number;
    Own_Text words;
};

// The causes a save, a read, a socket, a port or a program start meets, in the system's own
// words.
// clang-format off
constexpr Cause causes[] = {
    {EPERM, u"Operation not permitted"},
    {ENOENT, u"No such file or directory"},
    {EIO, u"Input/output error"},
    {ENXIO, u"No such device or address"},
    {EAGAIN, u"Resource temporarily unavailable"},
    {ENOMEM, u"Cannot allocate memory"},
    {EACCES, u"Permission denied"},
    {EBUSY, u"Device or resource busy"},
    {EEXIST, u"File exists"},
    {EXDEV, u"Invalid cross-device link"},
    {ENODEV, u"No such device"},
    {ENOTDIR, u"Not a directory"},
    {EISDIR, u"Is a directory"},
    {EINVAL, u"Invalid argument"},
    {ENFILE, u"Too many open files in system"},
    {EMFILE, u"Too many open files"},
    {ETXTBSY, u"Text file busy"},
    {EFBIG, u"File too large"},
    {ENOSPC, u"No space left on device"},
    {EROFS, u"Read-only file system"},
    {EMLINK, u"Too many links"},
    {ENAMETOOLONG, u"File name too long"},
    {ENOTEMPTY, u"Directory not empty"},
    {ELOOP, u"Too many levels of symbolic links"},
    {ENOTSUP, u"Operation not supported"},
    {EDQUOT, u"Disk quota exceeded"},
    {ESTALE, u"Stale file handle"},
    {EOVERFLOW, u"Value too large for defined data type"},
    {EPROTONOSUPPORT, u"Protocol not supported"},
    {EAFNOSUPPORT, u"Address family not supported by protocol"},
    {EADDRINUSE, u"Address already in use"},
    {EADDRNOTAVAIL, u"Cannot assign requested address"},
    {ENETDOWN, u"Network is down"},
    {ENETUNREACH, u"Network is unreachable"},
    {EHOSTUNREACH, u"No route to host"},
    {EMSGSIZE, u"Message too long"},
    {ENOBUFS, u"No buffer space available"},
    {ENOEXEC, u"Exec format error"},
    {E2BIG, u"Argument list too long"},
    {ENOTTY, u"Inappropriate ioctl for device"},
    {ECHILD, u"No child processes"},
};
// clang-format on

} // namespace

Message system_cause(int error_number) {
    // The scan stops at the first match, so a second entry with the same number would never be
    // reached. On Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so one entry
    // serves both names.
    for (const Cause& cause : causes) {
        if (cause.error_number == error_number)
            return Message(cause.words);
    }
    // strerror answers in the bytes of the current locale, and a later call may reuse its buffer,
    // so the text is converted into a QString of its own at once. Zero ends here too, as no entry
    // has it.
    return Message::verbatim(QString::fromLocal8Bit(std::strerror(error_number)));
}

} // namespace platform
