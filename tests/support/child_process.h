#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace test_support {

// How a child process ended and what it said.
struct Child_End {
    bool killed = false; // by SIGKILL
    int exit_code = -1;  // when it ended by itself
    std::string said;
};

// A child process started by start_child, not yet waited for.
struct Running_Child {
    pid_t pid = -1;
    int said = -1; // the read end of the pipe on which it says what its body returned
};

// Starts `body` (returning a std::string) in a child process of its own, so that it may be
// killed or limited without harm to the test; the child ends as soon as it has said what
// `body` returned. Only plain system calls and the code under test run in the child.
template <class Body> Running_Child start_child(Body body) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_ends[0]);
        const std::string said = body();
        const ssize_t written = ::write(pipe_ends[1], said.data(), said.size());
        ::_exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(pipe_ends[1]);
    if (pid < 0) {
        ::close(pipe_ends[0]);
        return {};
    }
    return {pid, pipe_ends[0]};
}

// Waits for the child to end and takes what it said.
inline Child_End finish_child(const Running_Child& child) {
    Child_End end;
    if (child.pid < 0)
        return end;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(child.said, buffer, sizeof buffer);
        if (got > 0)
            end.said.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(child.said);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status))
        end.exit_code = WEXITSTATUS(status);
    return end;
}

// Runs `body` in a child process (start_child) and waits for its end.
template <class Body> Child_End run_in_child(Body body) {
    return finish_child(start_child(std::move(body)));
}

// Children that wait at the barrier until the test lets them all go at once.
class Start_Barrier {
public:
    Start_Barrier() {
        if (::pipe(ends_) != 0)
            ends_[0] = ends_[1] = -1;
    }
    ~Start_Barrier() {
        for (int end : ends_) {
            if (end >= 0)
                ::close(end);
        }
    }
    Start_Barrier(const Start_Barrier&) = delete;
    Start_Barrier& operator=(const Start_Barrier&) = delete;

    bool ready() const { return ends_[0] >= 0; }
    // In a child: waits until the test opens the barrier.
    void wait() {
        ::close(ends_[1]);
        char byte = 0;
        while (::read(ends_[0], &byte, 1) < 0 && errno == EINTR) {
        }
    }
    // In the test: lets every child waiting at it go, also while a child started later holds
    // a copy of the barrier's end: a byte for each of up to 64 children, then the end closed.
    void open() {
        if (ends_[1] >= 0) {
            const char bytes[64] = {};
            [[maybe_unused]] const ssize_t written = ::write(ends_[1], bytes, sizeof bytes);
        }
        ::close(ends_[1]);
        ends_[1] = -1;
    }

private:
    int ends_[2];
};

// In a child process: every file may grow to `bytes` only, and a write past that fails
// with EFBIG ("File too large") as on a device that is full, rather than ending the
// process.
inline bool limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// In a child process: the process may take at most `bytes` more address space than it has
// now, so that an allocation past that fails, and it writes no core file if it ends on that
// failure. Under AddressSanitizer the address space held now includes its shadow, and a
// large block is mapped on its own, so the bound holds there too.
inline bool limit_address_space_growth(rlim_t bytes) {
    const rlimit no_core{0, 0};
    if (::setrlimit(RLIMIT_CORE, &no_core) != 0)
        return false;
    unsigned long long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        const int read = std::fscanf(statm, "%llu", &pages);
        std::fclose(statm);
        if (read != 1)
            return false;
    }
    rlimit limit{};
    if (pages == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + bytes;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace test_support
