#pragma once

#include "platform/icmp_ping.h"

#include <deque>
#include <vector>

namespace test_support {

struct Sent_Echo {
    QString address;
    QByteArray payload;
    quint16 sequence = 0;
};

// Answers echo requests from a queue the test fills (an empty queue: no reply) and
// records every request.
class Scripted_Pinger final : public platform::Echo_Pinger {
public:
    platform::Ping_Result echo(const QString& address, const QByteArray& payload, quint16 sequence,
                               std::chrono::milliseconds) override {
        sent.push_back({address, payload, sequence});
        if (answers.empty())
            return {platform::Ping_Outcome::No_Reply, 0, {}};
        platform::Ping_Result answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<platform::Ping_Result> answers;
    std::vector<Sent_Echo> sent;
};

} // namespace test_support
