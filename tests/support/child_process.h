#pragma once

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// How a child process ended and what it said.
struct Child_End {
    bool killed = false; // by SIGKILL
    int exit_code = -1;  // when it ended by itself
    std::string said;
};

// Runs `body` (returning a std::string) in a child process of its own, so that it may be
// killed or limited without harm to the test; the child ends as soon as it has said what
// `body` returned. Only plain system calls and the code under test run in the child.
template <class Body> Child_End run_in_child(Body body) {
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
    Child_End end;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (got > 0)
            end.said.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status))
        end.exit_code = WEXITSTATUS(status);
    return end;
}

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

} // namespace test_support
