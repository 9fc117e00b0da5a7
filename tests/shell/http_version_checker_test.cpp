#include "local_http_server.h"

#include "shell/http_version_checker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using shell::Http_Version_Checker;
using test_support::Local_Http_Server;

constexpr int Type_3 = 3; // local version "3.007"

// Long enough for any local answer on a loaded machine: the waits end with the answer,
// so only a fault ever waits this long.
constexpr auto generous_wait = 120s;
constexpr qint64 half_the_generous_wait_ms = std::chrono::milliseconds(generous_wait).count() / 2;

// Runs the event loop until the check answers, or gives up after `limit`.
std::optional<bool> run_check(shell::Version_Checker& checker,
                              std::chrono::milliseconds limit = generous_wait) {
    std::optional<bool> result;
    QEventLoop loop;
    checker.Check_Version([&](bool newer) {
        result = newer;
        loop.quit();
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    return result;
}

struct Answer_Case {
    const char* name;
    QByteArray bytes; // what the server writes after the request
    bool newer;
};

QByteArray ok_answer(const QByteArray& body) {
    return Local_Http_Server::http_answer("200 OK", body);
}

const QByteArray padded_to_limit = QByteArray("VER. 3.008").leftJustified(4096, ' ');
const QByteArray over_the_limit = QByteArray("VER. 3.008").leftJustified(4097, ' ');

// clang-format off
const Answer_Case answer_cases[] = {
    {"newer",              ok_answer("VER. 3.008"),                      true},
    {"newer_lower_case",   ok_answer("ver. 3.008"),                      true},
    {"two_digit_major",    ok_answer("VER. 10.000"),                     true},
    {"newer_at_the_limit", ok_answer(padded_to_limit),                   true},
    {"equal",              ok_answer("VER. 3.007"),                      false},
    {"no_version_known",   ok_answer("VER. 0.000"),                      false},
    {"empty",              ok_answer(""),                                false},
    {"not_found",          Local_Http_Server::http_answer("404 Not Found", "VER. 9.999"),          false},
    {"server_error",       Local_Http_Server::http_answer("500 Internal Server Error", "VER. 9.999"), false},
    {"redirect",           Local_Http_Server::http_answer("302 Found", "VER. 9.999",
                               "Location: /home/download/other.asp\r\n"),  false},
    {"oversized",          ok_answer(over_the_limit),                    false},
    // Without a length the answer ends when the server closes the connection.
    {"oversized_unsized",  "HTTP/1.0 200 OK\r\n\r\n" + over_the_limit,  false},
    {"not_http",           "VER. 3.008\r\n\r\n",                         false},
};
// clang-format on

class Version_Check_Answers : public ::testing::TestWithParam<Answer_Case> {};

TEST_P(Version_Check_Answers, OnlyAWholeAnswerOfANewerVersionCounts) {
    Local_Http_Server server;
    server.answer_with(GetParam().bytes);
    Http_Version_Checker checker(Type_3, server.base_url().toString());
    EXPECT_EQ(run_check(checker), std::optional<bool>(GetParam().newer));
    // A redirect is never followed.
    ASSERT_FALSE(server.request_heads().isEmpty());
    for (const QByteArray& head : server.request_heads())
        EXPECT_FALSE(head.contains("other.asp")) << head.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, Version_Check_Answers, ::testing::ValuesIn(answer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Version_Check, RequestNamesTheSoftwareCodeWithoutCookies) {
    Local_Http_Server server;
    server.answer_with(
        Local_Http_Server::http_answer("200 OK", "VER. 0.000", "Set-Cookie: session=abc\r\n"));
    Http_Version_Checker checker(Type_3, server.base_url().toString());
    ASSERT_EQ(run_check(checker), std::optional<bool>(false));
    ASSERT_EQ(run_check(checker), std::optional<bool>(false));
    ASSERT_EQ(server.request_heads().size(), 2);
    for (const QByteArray& head : server.request_heads()) {
        EXPECT_TRUE(head.startsWith("GET /home/download/GetversionSW.asp?nomesw=SW58118 HTTP/1."))
            << head.toStdString();
        EXPECT_TRUE(head.contains(
            "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"))
            << head.toStdString();
        EXPECT_TRUE(head.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"))
            << head.toStdString();
        EXPECT_FALSE(head.toLower().contains("\r\ncookie:")) << head.toStdString();
    }
}

TEST(Version_Check, TypeOutsideTheTableAsksWithoutACodeAndIsNeverNewer) {
    Local_Http_Server server;
    server.answer_with(ok_answer("VER. 9.999"));
    Http_Version_Checker checker(9, server.base_url().toString());
    EXPECT_EQ(run_check(checker), std::optional<bool>(false));
    ASSERT_EQ(server.request_heads().size(), 1);
    EXPECT_TRUE(server.request_heads()[0].startsWith(
        "GET /home/download/GetversionSW.asp?nomesw= HTTP/1."));
}

// A bound that a stalled answer reaches quickly; the test's own wait is far longer, so an
// answer at all shows that the checker ended the request itself.
TEST(Version_Check, StalledAnswerEndsAtTheBound) {
    Local_Http_Server server;
    server.stall();
    Http_Version_Checker checker(Type_3, server.base_url().toString(), 300ms);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run_check(checker), std::optional<bool>(false));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), half_the_generous_wait_ms);
}

TEST(Version_Check, StalledHeadersEndAtTheBound) {
    Local_Http_Server server;
    server.answer_with("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. ",
                       Local_Http_Server::After_Answer::Keep_Open);
    Http_Version_Checker checker(Type_3, server.base_url().toString(), 300ms);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run_check(checker), std::optional<bool>(false));
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), half_the_generous_wait_ms);
}

TEST(Version_Check, EndlessAnswerStopsAtTheSizeLimitNotTheBound) {
    Local_Http_Server server;
    server.answer_with("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(8192, 'x'),
                       Local_Http_Server::After_Answer::Keep_Open);
    // The bound lies beyond the test's wait: only the size limit can end the request.
    Http_Version_Checker checker(Type_3, server.base_url().toString(), 2 * generous_wait);
    EXPECT_EQ(run_check(checker), std::optional<bool>(false));
}

TEST(Version_Check, NoServerIsNoNewerVersion) {
    QString address;
    {
        Local_Http_Server closed;
        address = closed.base_url().toString();
    }
    Http_Version_Checker checker(Type_3, address, 2 * generous_wait);
    EXPECT_EQ(run_check(checker), std::optional<bool>(false));
}

TEST(Version_Check, OnlyWebAddressesAreAsked) {
    Http_Version_Checker checker(Type_3, QStringLiteral("file:///etc"), 2 * generous_wait);
    EXPECT_EQ(run_check(checker), std::optional<bool>(false));
}

TEST(Version_Check, CheckerGoneBeforeTheAnswerCallsNothing) {
    Local_Http_Server server;
    server.stall();
    QSignalSpy requested(&server, &Local_Http_Server::request_received);
    QSignalSpy closed(&server, &Local_Http_Server::connection_closed);
    bool called = false;
    {
        Http_Version_Checker checker(Type_3, server.base_url().toString(), 2 * generous_wait);
        checker.Check_Version([&called](bool) { called = true; });
        ASSERT_TRUE(requested.wait(std::chrono::milliseconds(generous_wait).count()));
    }
    // The request went with the checker: its connection closes, and nothing is called
    // for it, then or after.
    ASSERT_TRUE(!closed.isEmpty() || closed.wait(std::chrono::milliseconds(generous_wait).count()));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST(Version_Check, TwoChecksAtOnceEachGetTheirAnswer) {
    Local_Http_Server server;
    server.answer_with(ok_answer("VER. 3.008"));
    Http_Version_Checker checker(Type_3, server.base_url().toString());
    int answers = 0;
    QEventLoop loop;
    for (int i = 0; i < 2; ++i) {
        checker.Check_Version([&](bool newer) {
            EXPECT_TRUE(newer);
            if (++answers == 2)
                loop.quit();
        });
    }
    QTimer::singleShot(generous_wait, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(answers, 2);
}

} // namespace
