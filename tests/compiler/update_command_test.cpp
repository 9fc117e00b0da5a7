// The updater's argument list, the checks before it starts, the address rule and the
// echo check.
#include "compiler/update_command.h"
#include "support/english_words.h"
#include "support/files.h"
#include "support/scripted_pinger.h"
#include "updater/command_line.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using compiler::Build_Updater_Call;
using compiler::Serial_Update_Inputs;
using platform::Ping_Outcome;

// Lays out a fresh program folder for each test: MASTER with the firmware images and one project
// with its bin folder. The image files hold only a short word, so these tests depend on which
// files exist, not on real image contents.
class Update_Command : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath("MASTER"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("PROJECTS/P1/bin"));
        for (const char* image : {"MASTER/sim58138.sim", "MASTER/sim58118.sim",
                                  "MASTER/sim58118-B2.sim", "PROJECTS/P1/bin/bank.bin"})
            ASSERT_TRUE(test_support::write_file(path(image), "image"));
    }
    QString path(const char* relative) const { return dir_.filePath(relative); }
    // Type 3's ParGen.xml with the hardware variant given; nullptr: no file.
    Serial_Update_Inputs inputs(int type, const char* hardware_type, int option, bool read_back) {
        Serial_Update_Inputs in;
        in.converter_type = type;
        in.port = QStringLiteral("/dev/ttyUSB3");
        in.option = option;
        in.read_back = read_back;
        in.Path_Master = path("MASTER");
        in.Path_Project = path("PROJECTS/P1");
        in.File_ParGen = path("PROJECTS/P1/ParGen.xml");
        // One test calls this many times on the same folder, so the file of the previous call has
        // to go; otherwise a case with nullptr would read the last Hardware_Type.
        QFile::remove(in.File_ParGen);
        if (hardware_type) {
            // EXPECT is used because ASSERT cannot leave a function that returns a value. The
            // whole file is one line, which fixes the place that the refusal test expects.
            EXPECT_TRUE(test_support::write_file(in.File_ParGen,
                                                 QByteArray("<ParGen><Hardware_Type>") +
                                                     hardware_type + "</Hardware_Type></ParGen>"));
        }
        return in;
    }

    QTemporaryDir dir_;
};

// clang-format off
struct Option_Case { int option; bool read_back; const char* words; };
// The four words stand by position for firmware write, firmware read, project write and project
// read, with NO for a step left out. Reading back adds a read only for a part that is written:
// option 1 turns FW NO NO NO into FW FR NO NO.
const Option_Case option_cases[] = {
    {0, false, "FW NO PW NO"}, {0, true, "FW FR PW PR"},
    {1, false, "FW NO NO NO"}, {1, true, "FW FR NO NO"},
    {2, false, "NO NO PW NO"}, {2, true, "NO NO PW PR"},
};
struct Type_Case { int type; const char* hardware_type; const char* program; const char* firmware; };
// Type 1 is tried without a ParGen.xml. For type 3 only the value 1 selects the USB updater and
// the B2 image; 0, 2 and a missing file all select the serial updater.
const Type_Case type_cases[] = {
    {1, nullptr, "Ser_58138_Update", "MASTER/sim58138.sim"},
    {3, "1",     "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    // Read by the one number rule: 1 in any of its forms is the USB build.
    {3, "0x1",   "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "$1",    "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "x1",    "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "X01",   "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, " 1",    "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "001",   "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    // Without the blanks and line ends a pretty-printing tool lays around it.
    {3, "1 ",    "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "\n    1\n  ", "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "\t0x1\r\n", "USB_58118_Update", "MASTER/sim58118-B2.sim"},
    {3, "0",     "Ser_58118_Update", "MASTER/sim58118.sim"},
    {3, "2",     "Ser_58118_Update", "MASTER/sim58118.sim"},
    {3, nullptr, "Ser_58118_Update", "MASTER/sim58118.sim"},
};
// clang-format on

TEST_F(Update_Command, ArgumentListForEveryTypeVariantOptionAndReadBack) {
    for (const Type_Case& t : type_cases) {
        for (const Option_Case& o : option_cases) {
            SCOPED_TRACE(testing::Message()
                         << "type " << t.type << " hardware "
                         << (t.hardware_type ? t.hardware_type : "-") << " option " << o.option
                         << " read back " << o.read_back);
            const auto result =
                Build_Updater_Call(inputs(t.type, t.hardware_type, o.option, o.read_back));
            // These two checks end the test on failure, because the lines below read result.call,
            // which would then be empty.
            ASSERT_FALSE(result.refusal.has_value()) << result.refusal->english().toStdString();
            ASSERT_TRUE(result.call.has_value());
            EXPECT_EQ(result.call->program, QString::fromLatin1(t.program));
            // The order is port, four words, firmware image, project folder with its closing
            // slash: seven arguments. The firmware path is there even for option 2, where both
            // firmware words are NO.
            QStringList expected{QStringLiteral("/dev/ttyUSB3")};
            expected += QString::fromLatin1(o.words).split(' ');
            expected << path(t.firmware) << path("PROJECTS/P1") + "/bin/";
            EXPECT_EQ(result.call->arguments, expected);

            // What the updater reads from it.
            const updater::Command_Line line = updater::parse_command_line(result.call->arguments);
            // The expected flags come from the same words, so the updater's parser is checked
            // against the list the compiler side builds, without a second table.
            const QString words = QString::fromLatin1(o.words);
            EXPECT_EQ(line.mode, updater::Start_Mode::Automatic);
            EXPECT_EQ(line.Com_Port, QStringLiteral("/dev/ttyUSB3"));
            EXPECT_EQ(line.Do_FW_Write, words.startsWith("FW"));
            EXPECT_EQ(line.Do_FW_Read, words.contains("FR"));
            EXPECT_EQ(line.Do_PJ_Write, words.contains("PW"));
            EXPECT_EQ(line.Do_PJ_Read, words.contains("PR"));
            EXPECT_EQ(line.Firmware_File, path(t.firmware));
            EXPECT_EQ(updater::project_image_path(line.Project_Path),
                      path("PROJECTS/P1/bin/bank.bin"));
        }
    }
}

TEST_F(Update_Command, TypesWithoutASerialUpdateStartNothing) {
    for (int type : {2, 4, 5, 6, 0, 7}) {
        // A type without a serial update is a third outcome beside a call and a refusal: both
        // members stay empty, so a caller must not take a missing call for an error.
        const auto result = Build_Updater_Call(inputs(type, nullptr, 0, true));
        EXPECT_FALSE(result.call.has_value()) << type;
        EXPECT_FALSE(result.refusal.has_value()) << type;
    }
}

TEST_F(Update_Command, RefusesWithoutPortImageOrBankFile) {
    Serial_Update_Inputs no_port = inputs(3, "0", 0, true);
    no_port.port.clear();
    EXPECT_EQ(test_support::english(Build_Updater_Call(no_port).refusal),
              "No COM port is chosen for the update.");

    // The image stays removed for the rest of the test: option 1 needs it and is refused, while
    // option 2 later succeeds without it.
    ASSERT_TRUE(QFile::remove(path("MASTER/sim58118.sim")));
    const auto firmware = Build_Updater_Call(inputs(3, "0", 1, true));
    EXPECT_FALSE(firmware.call.has_value());
    EXPECT_EQ(test_support::english(firmware.refusal),
              "The firmware image " + path("MASTER/sim58118.sim") +
                  " does not exist. Firmware images are not part of this program: they come from "
                  "the converter's maker and go into the folder " +
                  path("MASTER") +
                  " under the name sim58118.sim. The update option \"Configuration\" alone writes "
                  "the configuration and needs no firmware image.");
    // The configuration alone does not need the firmware image.
    EXPECT_TRUE(Build_Updater_Call(inputs(3, "0", 2, true)).call.has_value());

    // Type 1 is used from here on, since its image sim58138.sim is still there. Option 2 fails on
    // the missing bank.bin, and option 1, the firmware alone, goes through.
    ASSERT_TRUE(QFile::remove(path("PROJECTS/P1/bin/bank.bin")));
    EXPECT_EQ(test_support::english(Build_Updater_Call(inputs(1, nullptr, 2, false)).refusal),
              "The configuration image " + path("PROJECTS/P1/bin/bank.bin") + " does not exist.");
    EXPECT_TRUE(Build_Updater_Call(inputs(1, nullptr, 1, false)).call.has_value());
}

// A Hardware_Type that is no model of the device list chooses no updater, as the compile
// refuses it: nothing starts, and the refusal names the file, the element and its place.
TEST_F(Update_Command, HardwareTypeThatIsNoModelStartsNothing) {
    // clang-format off
    const struct { const char* text; const char* words; } cases[] = {
        {"x",          "is not a number; the field Select Device takes 0 to 2"},
        {"0x",         "is not a number; the field Select Device takes 0 to 2"},
        {"1x",         "is not a number; the field Select Device takes 0 to 2"},
        {"",           "is not a number; the field Select Device takes 0 to 2"},
        {"1 2",        "is not a number; the field Select Device takes 0 to 2"},
        {"3",          "is outside 0 to 2, the range of the field Select Device"},
        {"7",          "is outside 0 to 2, the range of the field Select Device"},
        {"-1",         "is outside 0 to 2, the range of the field Select Device"},
        {"4294967297", "is outside 0 to 2, the range of the field Select Device"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The texts fail in two ways: those that are no number, the empty one included, and
        // numbers outside 0 to 2. 4294967297 is 2^32 + 1, which would turn into the valid 1 if it
        // were cut to 32 bits.
        const auto result = Build_Updater_Call(inputs(3, c.text, 0, true));
        EXPECT_FALSE(result.call.has_value());
        // Column 10 is where the element's name begins: the root tag takes columns 1 to 8 and the
        // opening bracket column 9.
        EXPECT_EQ(test_support::english(result.refusal),
                  QStringLiteral("File %1, line 1, column 10: element Hardware_Type: \"%2\" %3")
                      .arg(path("PROJECTS/P1/ParGen.xml"), QString::fromUtf8(c.text),
                           QString::fromUtf8(c.words)));
    }
}

TEST_F(Update_Command, ParGenThatIsNotWellFormedStartsNothing) {
    // nullptr only leaves the folder without a ParGen.xml; the next line writes the broken one.
    // Hardware_Type is not closed there, and the 1 that stands before the error must not choose an
    // updater.
    Serial_Update_Inputs in = inputs(3, nullptr, 0, true);
    ASSERT_TRUE(test_support::write_file(in.File_ParGen, "<ParGen><Hardware_Type>1</ParGen>"));
    const auto result = Build_Updater_Call(in);
    EXPECT_FALSE(result.call.has_value());
    ASSERT_TRUE(result.refusal.has_value());
    EXPECT_TRUE(result.refusal->english().contains(in.File_ParGen))
        << result.refusal->english().toStdString();
}

TEST(Update_Options, UnknownOptionGivesNoWords) {
    // 3 and -1 lie just outside the options 0 to 2; the empty list tells them from a valid option,
    // which gives four words.
    EXPECT_TRUE(compiler::Update_Options(3, true).isEmpty());
    EXPECT_TRUE(compiler::Update_Options(-1, false).isEmpty());
}

TEST(IP_Address, FourDecimalOctetsAreNormalised) {
    // clang-format off
    struct Case { std::array<QString, 4> octets; const char* expected; };
    // nullptr marks a refusal. Leading zeros do not mean octal, so 010 gives 10 and not 8, and
    // blanks around a number are dropped. The four-digit 0255 is refused although its value is
    // 255.
    const Case cases[] = {
        {{"192", "168", "2", "205"},     "192.168.2.205"},
        {{"010", " 0 ", "000", "255"},   "10.0.0.255"},
        {{"256", "0", "0", "1"},         nullptr},
        {{"1", "2", "3", ""},            nullptr},
        {{"1", "-2", "3", "4"},          nullptr},
        {{"0x10", "2", "3", "4"},        nullptr},
        {{"1.2", "3", "4", "5"},         nullptr},
        {{"1", "2", "3", "0255"},        nullptr},
        {{"1", "2", "3", "\u0663"},      nullptr}, // a digit of another script
    };
    // clang-format on
    for (const Case& c : cases) {
        const auto result = compiler::Normalise_IP_Address(c.octets);
        if (c.expected)
            EXPECT_EQ(result, QString::fromLatin1(c.expected));
        else
            EXPECT_FALSE(result.has_value())
                << c.octets[0].toStdString() << " " << c.octets[3].toStdString();
    }
}

TEST(Send_Ping, StopsAfterTheSecondAnsweredTryAndFollowsTheLastReply) {
    const platform::Ping_Result reply{Ping_Outcome::Reply, 13, {}};
    // A reply whose second member is 0 does not count as an answered try, as the third case below
    // shows: if it counted, the check would stop after 3 requests and not 4.
    const platform::Ping_Result empty{Ping_Outcome::Reply, 0, {}};
    const platform::Ping_Result none{Ping_Outcome::No_Reply, 0, {}};
    const platform::Ping_Result broken{Ping_Outcome::Socket_Error, 0,
                                       platform::Message::verbatim("no socket")};
    // clang-format off
    struct Case { std::vector<platform::Ping_Result> answers; bool found; int ping_res; int sent; bool socket_error; };
    // ping_res follows the last try: 1 answered, 2 unanswered, 0 nothing known. Two answered tries
    // end the check and need not be in a row: reply, none, none, reply ends at the fourth. With
    // fewer, 13 requests go out. A socket error ends it at once and keeps the earlier ping_res, so
    // reply then broken leaves 1.
    const Case cases[] = {
        {{reply, reply},                  true,  1, 2,  false},
        {{reply, none, none, reply},      true,  1, 4,  false},
        {{none, empty, reply, reply},     true,  1, 4,  false},
        {{reply},                         false, 2, 13, false}, // the rest unanswered
        {{},                              false, 2, 13, false},
        {{broken},                        false, 0, 1,  true},
        {{reply, broken},                 false, 1, 2,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        test_support::Scripted_Pinger pinger;
        pinger.answers.assign(c.answers.begin(), c.answers.end());
        const compiler::Echo_Check check = compiler::Send_Ping(pinger, QStringLiteral("10.1.2.3"));
        SCOPED_TRACE(testing::Message() << "answers " << c.answers.size());
        EXPECT_EQ(check.found, c.found);
        EXPECT_EQ(check.ping_res, c.ping_res);
        EXPECT_EQ(check.socket_error.has_value(), c.socket_error);
        // Ends the test on a mismatch, because the loop below indexes sent up to this count.
        ASSERT_EQ(int(pinger.sent.size()), c.sent);
        for (int i = 0; i < c.sent; ++i) {
            EXPECT_EQ(pinger.sent[i].address, QStringLiteral("10.1.2.3"));
            // The payload is the address as text, and the sequence numbers start at 0.
            EXPECT_EQ(pinger.sent[i].payload, QByteArray("10.1.2.3"));
            EXPECT_EQ(pinger.sent[i].sequence, i);
        }
    }
}

// Asks its stop source to stop while it answers request number `stop_at` (from 1; 0:
// before the first), with no reply.
class Stopping_Pinger final : public platform::Echo_Pinger {
public:
    explicit Stopping_Pinger(int stop_at) : stop_at_(stop_at) {
        if (stop_at_ == 0)
            source.request_stop();
    }
    platform::Ping_Result echo(const QString&, const QByteArray&, quint16,
                               std::chrono::milliseconds) override {
        // Counted before the comparison, so the first request is number 1 and a stop_at_ of 0
        // cannot match here. The request under way is still answered.
        if (++requests == stop_at_)
            source.request_stop();
        return {Ping_Outcome::No_Reply, 0, {}};
    }
    std::stop_source source;
    int requests = 0;

private:
    int stop_at_;
};

TEST(Send_Ping, AStopEndsTheCheckBeforeTheNextTry) {
    // clang-format off
    struct Case { int stop_at; int sent; int ping_res; };
    // A stop during request 3 lets that request count, which gives ping_res 2, but no fourth is
    // sent; without the stop, unanswered tries would go on to 13.
    const Case cases[] = {
        {0, 0, 0}, // stopped before it began: nothing sent, nothing known
        {1, 1, 2},
        {3, 3, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stop at " << c.stop_at);
        Stopping_Pinger pinger(c.stop_at);
        const compiler::Echo_Check check =
            compiler::Send_Ping(pinger, QStringLiteral("10.1.2.3"), pinger.source.get_token());
        EXPECT_EQ(pinger.requests, c.sent);
        EXPECT_EQ(check.ping_res, c.ping_res);
        EXPECT_FALSE(check.found);
    }
}

} // namespace
