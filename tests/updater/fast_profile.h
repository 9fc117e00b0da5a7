#pragma once

#include "support/files.h"
#include "updater/update_sequence.h"
#include "updater/updater_profile.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <random>

namespace updater_test {

using namespace std::chrono_literals;

// The converter's timings shortened so that a test waits a second where the updater
// waits up to eleven, and fewer tries of a failing block.
inline updater::Link_Profile fast_link() {
    updater::Link_Profile p;
    // The look at the input keeps the converter's interval: a shorter one splits replies
    // into pieces on a loaded machine, and then every block fails.
    p.poll_interval = 10ms;
    // A whole second for an answer: on a loaded machine the simulator has been seen to
    // answer more than a quarter of a second late, and a protection read that the serial
    // build tries once must not fail on that.
    p.ack_silent_polls = 100;
    p.ack_deadline = 3000ms;
    p.data_polls = 100;
    p.block_tries = 4;
    p.read_retry_pause = 1ms;
    p.erase_pause = 1ms;
    p.protection_retry_pause = 5ms;
    return p;
}

inline updater::Updater_Profile fast_profile(const QString& readback_folder) {
    updater::Updater_Profile p;
    p.link = fast_link();
    p.sequence.start_delay = 1ms;
    // Init waits for the port only until the link has tried to open it; a loaded machine
    // has been seen to take more than 1200 ms to start the link and open the port.
    p.sequence.port_open_wait = 60s;
    // The converter's own pause: the boot jump gets no answer, and the purge before the
    // next frame would drop it from the line were the simulator not to have read it by
    // then, which a loaded machine has been seen to delay past 5 ms.
    p.sequence.boot_jump_pause = updater::Sequence_Profile{}.boot_jump_pause;
    p.sequence.step_pause = 5ms;
    p.sequence.wait_poll = 2ms;
    p.sequence.progress_interval = 5ms;
    p.sequence.diagnostic_interval = 20ms;
    p.readback_folder = readback_folder;
    return p;
}

inline QByteArray random_bytes(int size, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

using test_support::read_file;
using test_support::write_file;

// Runs the sequence on an event loop of its own until it has finished.
inline void run_to_its_end(updater::Update_Sequence& sequence) {
    QEventLoop loop;
    QObject::connect(&sequence, &updater::Update_Sequence::finished, &loop, &QEventLoop::quit);
    sequence.start();
    if (sequence.running())
        loop.exec();
}

} // namespace updater_test
