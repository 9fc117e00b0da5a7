#pragma once

#include <unistd.h>

namespace platform {

// A file descriptor (a file, folder or socket) closed when its owner ends.
class Owned_Descriptor {
public:
    explicit Owned_Descriptor(int fd) : fd_(fd) {}
    ~Owned_Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Owned_Descriptor(const Owned_Descriptor&) = delete;
    Owned_Descriptor& operator=(const Owned_Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace platform
