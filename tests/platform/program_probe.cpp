// Test helper started by the program-runner tests: writes its working folder, its
// parent's process id and its arguments, each ended by a NUL, to the file named by its
// first argument.
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out)
        return 3;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::fprintf(out, "%s%c%ld%c", cwd, '\0', static_cast<long>(getppid()), '\0');
    for (int i = 2; i < argc; ++i)
        std::fprintf(out, "%s%c", argv[i], '\0');
    return std::fclose(out) == 0 ? 0 : 4;
}
