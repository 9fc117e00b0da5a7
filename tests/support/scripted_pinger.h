#pragma once

#include "platform/icmp_ping.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace test_support {

struct Sent_Echo {
    QString address;
    QByteArray payload;
    quint16 sequence = 0;
};

// Answers echo requests from a queue the test fills (an empty queue: no reply) and
// records every request. The echo may run on a worker thread: a test holds the answers
// back with hold(), sees a request come in with wait_for_requests() and lets the answer
// go with release(), so a reply comes at once, late or never, as the test decides. Read
// `sent` and fill `answers` only while no echo is running.
class Scripted_Pinger final : public platform::Echo_Pinger {
public:
    platform::Ping_Result echo(const QString& address, const QByteArray& payload, quint16 sequence,
                               std::chrono::milliseconds) override {
        std::unique_lock lock(mutex_);
        sent.push_back({address, payload, sequence});
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        platform::Ping_Result answer{platform::Ping_Outcome::No_Reply, 0, {}};
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        ++answered_;
        changed_.notify_all();
        return answer;
    }

    // Every request from now on waits for release() before it is answered.
    void hold() {
        const std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits until `count` requests have come in; false when `limit` passed first.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return sent.size() >= count; });
    }
    // Waits until `count` requests have been answered; false when `limit` passed first.
    bool wait_for_answers(std::size_t count, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return answered_ >= count; });
    }
    // Forgets the requests seen and answered.
    void clear() {
        const std::lock_guard lock(mutex_);
        sent.clear();
        answered_ = 0;
    }

    std::deque<platform::Ping_Result> answers;
    std::vector<Sent_Echo> sent;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::size_t answered_ = 0;
};

} // namespace test_support
