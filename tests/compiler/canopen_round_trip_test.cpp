// Generated access files of the CANopen model, compiled and read back by the independent
// reader: every entry of the six tables and every count must be what went in.
#include "compile_helpers.h"
#include "support/bank_reader.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace compiler_test;
using bank_reader::CANopen_Entry;

// Random project files are compiled and the resulting bank is compared, entry by entry, with what
// was written. One generator draws each row, and the entry builders return the expected entry
// while filling in the attributes of the same row, so file and expectation come from the same
// draws. The test then compiles the folder, reads the six tables back and checks counts, used
// entries and unused entries. All draws share one random sequence, so adding, removing or moving a
// draw changes every later row and project.
constexpr int Projects = 40;
const char* const Byte_Names[] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                  "Address_B5", "Address_B6", "Address_B7", "Address_B8"};

// The fixed seed repeats the same projects on each run with the same standard library, so a
// failing project number can be run again. Both bounds of in() are inclusive: in(0, 2) gives 0, 1
// or 2.
struct Generator {
    std::mt19937 rng{20261217u};
    std::uint32_t in(std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    }
    // Decimal, "0x" or "$" hexadecimal, as the editors store numbers.
    QString number(std::uint32_t v) {
        // Each form has one chance in three; 10 is written as 0xa, $a or 10.
        switch (in(0, 2)) {
        case 0:
            return QStringLiteral("0x%1").arg(v, 0, 16);
        case 1:
            return QStringLiteral("$%1").arg(v, 0, 16);
        default:
            return QString::number(v);
        }
    }
    QString on_change() { return in(0, 2) == 0 ? QStringLiteral("Y") : QStringLiteral("N"); }
};

// What an entry holds by the entry table: SDO addresses in the last four words, those
// the byte count does not use 0; PDO addresses in order, those beyond the dimension 0.
CANopen_Entry sdo_entry(Generator& g, Attributes& row, bool client) {
    CANopen_Entry e;
    e.index = std::uint16_t(g.in(0, 0xFFFF));
    e.sub_index = std::uint8_t(g.in(0, 255));
    e.size = std::uint8_t(g.in(1, 4));
    row = {{"Index", g.number(e.index)},
           {"SubIndex", g.number(e.sub_index)},
           {"NByte", g.number(e.size)}};
    if (client) {
        e.device_id = std::uint8_t(g.in(1, 127));
        // The whole 32-bit range is drawn, so a poll time above the signed limit must survive the
        // compile too.
        e.time = g.in(0, 0xFFFFFFFF);
        const QString change = g.on_change();
        e.send_mode = change == "Y" ? 3 : 1;
        row.insert(row.end(), {{"Device_ID", g.number(e.device_id)},
                               {"Poll_Time", QString::number(e.time)},
                               {"On_Change", change}});
    }
    // A size of 3 uses two addresses, like a size of 2: words 4 and 5 of the entry hold them, and
    // words 6 and 7 are expected to be 0.
    const int used = e.size >= 4 ? 4 : e.size >= 2 ? 2 : 1;
    for (int i = 0; i < 4; ++i) {
        const std::uint16_t a = std::uint16_t(g.in(0, 0xFFFF));
        row.push_back({Byte_Names[i], g.number(a)}); // written even where not read
        e.addresses[std::size_t(4 + i)] = i < used ? a : 0;
    }
    return e;
}

// Unlike the SDO rows, a row gets only the addresses its dimension uses, so a compile that asked
// for a further one would fail here. They fill the entry from word 0.
CANopen_Entry pdo_entry(Generator& g, Attributes& row) {
    CANopen_Entry e;
    e.cob_id = g.in(0, 0x7FF);
    e.time = g.in(0, 100000);
    e.size = std::uint8_t(g.in(1, 8));
    const QString change = g.on_change();
    e.send_mode = change == "Y" ? 3 : 1;
    row = {{"COB-ID", g.number(e.cob_id)},
           {"Dimension", g.number(e.size)},
           {"Send_Time", QString::number(e.time)},
           {"On_Change", change}};
    for (int i = 0; i < e.size; ++i) {
        e.addresses[std::size_t(i)] = std::uint16_t(g.in(0, 0xFFFF));
        row.push_back({Byte_Names[i], g.number(e.addresses[std::size_t(i)])});
    }
    return e;
}

// Builds the value from the highest byte down: bytes 2, 1, 0, 0 give 258. The cast to an unsigned
// byte stops a byte of 0x80 or more from spreading its sign over the upper bits.
std::uint32_t le32_at(const QByteArray& b, int at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(b.at(at + i));
    return v;
}

TEST(CANopen_Round_Trip, GeneratedAccessFiles) {
    Generator g;
    CANopen_Entry empty;
    empty.addresses.fill(0xFFFF);
    // A failed EXPECT does not leave the test, so the loop condition ends it after the first
    // project that fails.
    for (int p = 0; p < Projects && !HasFailure(); ++p) {
        SCOPED_TRACE("project " + std::to_string(p));
        Project_Folder project;
        std::array<std::vector<CANopen_Entry>, 6> expected;
        std::vector<Attributes> server, client, pdo;
        // The count is drawn once and may be 0, which leaves the group empty. The new row is
        // filled before the next one is added, so its reference is still valid when the vector
        // grows.
        for (std::uint32_t i = g.in(0, 40); i > 0; --i)
            expected[0].push_back(sdo_entry(g, server.emplace_back(), false));
        for (std::uint32_t i = g.in(0, 40); i > 0; --i)
            expected[3].push_back(sdo_entry(g, client.emplace_back(), true));
        for (std::uint32_t i = g.in(0, 40); i > 0; --i)
            expected[5].push_back(pdo_entry(g, pdo.emplace_back()));
        ASSERT_TRUE(project.write_file("SDO_Server_CANopen.xml",
                                       access_xml("R", {{"SDO_Read", server}, {"SDO_Write", {}}})));
        ASSERT_TRUE(project.write_file("SDO_Client_CANopen.xml",
                                       access_xml("R", {{"SDO_Read", {}}, {"SDO_Write", client}})));
        ASSERT_TRUE(project.write_file(
            "PDO_CANopen.xml", access_xml("R", {{"Receive_PDO", {}}, {"Transmit_PDO", pdo}})));

        const compiler::Images images = compiled(6, project.path());
        const QByteArray bank1 = images.bank1.value_or(QByteArray());
        const auto tables = bank_reader::read_canopen_tables(bank1, 2048);
        ASSERT_TRUE(tables.has_value());
        for (std::size_t t = 0; t < 6; ++t) {
            SCOPED_TRACE("table " + std::to_string(t + 1));
            // The counts lie side by side from offset 420; the client table, index 3, has its
            // count at 432. Tables 2, 3 and 5 get no rows here and must count 0.
            EXPECT_EQ(le32_at(bank1, int(420 + 4 * t)), expected[t].size());
            // Runs over the whole table, not just the rows written, so a stray entry behind the
            // last row is caught as well.
            for (std::size_t i = 0; i < (*tables)[t].size(); ++i)
                ASSERT_EQ((*tables)[t][i], i < expected[t].size() ? expected[t][i] : empty)
                    << "entry " << i;
        }
    }
}

} // namespace
