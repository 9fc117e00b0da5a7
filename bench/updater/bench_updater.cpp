// Writes a 131072-byte firmware image and reads it back through the simulated boot
// loader paced at 115200 bit/s, and sets the time taken against the time the bytes need
// on the line.
#include "sim/bootloader_sim.h"
#include "updater/boot_link.h"
#include "updater/compare_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {

using namespace updater;

// One value paces the simulated boot loader and feeds line_seconds, so the ratio always compares
// runs at the same speed.
constexpr int baud = 115200;
constexpr int image_size = 131072;
constexpr int blocks = image_size / Block_Size;
// Characters on the line per block: write frame and acknowledgement, then read command
// and data reply.
constexpr int write_chars = 2 * Block_Size + 17 + 8;
// Like write_chars, this counts two characters for each byte of a block; the constants added are
// the characters around the data.
constexpr int read_chars = 15 + 2 * Block_Size + 2;

// Takes ten bit times per character, so at 115200 bit/s the line carries 11520 characters in one
// second.
double line_seconds(long long chars) {
    return double(chars) * 10.0 / baud;
}

// Times one operation from its start until the link is idle. `taken` is set only on success, so a
// caller must check the result before using it.
bool run_operation(Tarm_SER& link, const char* what, int (*start)(Tarm_SER&), double line,
                   double& taken) {
    QElapsedTimer t;
    t.start();
    // The order matters: Result is read only after the start was accepted and wait_idle reported
    // the end within ten minutes.
    if (start(link) != Started || !link.wait_idle(std::chrono::minutes(10)) ||
        link.Result.load() != Link_Result::Completed) {
        std::fprintf(stderr, "%s failed\n", what);
        return false;
    }
    taken = double(t.nsecsElapsed()) / 1e9;
    std::printf("%-10s %8.2f s   line %8.2f s   ratio %.2f\n", what, taken, line, taken / line);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before the link, so the folder is removed only after the link has been destroyed.
    QTemporaryDir dir;
    const QString image = dir.filePath("firmware.sim");
    const QString read_back = dir.filePath("readback.b79");
    QByteArray bytes(image_size, Qt::Uninitialized);
    // The fixed seed gives the same image on every run, which keeps the measured times comparable.
    std::mt19937 gen(58118);
    for (char& c : bytes)
        c = char(gen() & 0xFF);
    QFile f(image);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != image_size)
        return 1;
    // Closing flushes what QFile still buffers; the link opens the image by name and must find all
    // 131072 bytes.
    f.close();

    // Must outlive the link, which works on its port; being declared first, it is destroyed last.
    sim::Bootloader_Sim boot_loader({.build = sim::Sim_Build::Serial, .baud = baud});
    Tarm_SER link(Build_Kind::Serial, boot_loader.port());
    if (!link.wait_port_attempt(std::chrono::seconds(2)) || link.Port_Open.load() != 1) {
        std::fprintf(stderr, "the simulated port does not open\n");
        return 1;
    }
    std::printf("131072-byte image, %d blocks, simulated boot loader at %d bit/s\n", blocks, baud);
    double write_taken = 0, read_taken = 0;
    link.File_Name = image;
    // The lambdas capture nothing, which lets them convert to the plain function pointer that
    // run_operation takes.
    const bool written = run_operation(
        link, "write",
        [](Tarm_SER& l) {
            qint64 size = 0;
            return l.Write_Prog_Mem(0, size);
        },
        line_seconds(1LL * blocks * write_chars), write_taken);
    link.File_Name = read_back;
    // A failed write skips the read, and the check below then ends the program with 1.
    const bool read = written && run_operation(
                                     link, "read back",
                                     [](Tarm_SER& l) { return l.Read_Prog_Mem(0, image_size); },
                                     line_seconds(1LL * blocks * read_chars), read_taken);
    if (!read || !Compare_File(image, read_back)) {
        std::fprintf(stderr, "the image did not come back unchanged\n");
        return 1;
    }
    // Both directions are summed before dividing, so the total ratio is weighted by time and is
    // not the mean of the two ratios.
    const double line = line_seconds(1LL * blocks * (write_chars + read_chars));
    std::printf("%-10s %8.2f s   line %8.2f s   ratio %.2f\n", "total", write_taken + read_taken,
                line, (write_taken + read_taken) / line);
    return 0;
}
