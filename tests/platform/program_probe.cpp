// Test helper started by the program-runner tests: writes its working folder, its
// parent's process id, how it found SIGXFSZ ("ignored" or "default") and its arguments,
// each ended by a NUL, to the file named by its first argument.
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    struct sigaction file_size_signal {};
    if (::sigaction(SIGXFSZ, nullptr, &file_size_signal) != 0)
        return 5;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 3;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::fprintf(out, "%s%c%ld%c%s%c", cwd, '\0', static_cast<long>(getppid()), '\0',
                 file_size_signal.sa_handler == SIG_IGN ? "ignored" : "default", '\0');
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "%s%c", argv[i], '\0');
    return std::fclose(out) == 0 ? 0 : 4;
}
