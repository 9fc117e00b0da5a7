/*
 * Checks the list of scanned meters and its helpers with GoogleTest: default field values, lookup
 * by identity, clearing of records, hex decoding and locking. The locking tests reach both lists
 * through the object that lock, try_lock or with_lists hands out, and the lock lasts as long as
 * that object or the running function. Each test builds its own data, so none depends on the order
 * in which they run.
 */
#include "scan/scanned_meters.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace scan;

namespace {

TSlave_wMBus meter(std::uint16_t man, std::int32_t address, std::uint8_t version,
                   std::uint8_t type) {
    TSlave_wMBus m;
    m.ALA_Manufacturer = man;
    m.ALA_Address = address;
    m.ALA_Version = version;
    m.ALA_DeviceType = type;
    return m;
}

} // namespace

TEST(ScannedMeters, NewRecordsAndMetersStartAsSpecified) {
    const TVariable_MBus v;
    EXPECT_EQ(v.vifvalue, -1);
    EXPECT_TRUE(v.Enable);
    EXPECT_FALSE(v.errata);
    EXPECT_EQ(v.casovif, 0);
    const TSlave_wMBus w;
    EXPECT_TRUE(w.Enable);
    EXPECT_FALSE(w.Enable_Key);
    EXPECT_TRUE(w.List_Var.empty());
}

TEST(ScannedMeters, FindSlaveWirelessMatchesTheWholeIdentity) {
    std::vector<TSlave_wMBus> list;
    EXPECT_EQ(Find_Slave_Wireless(list, 0x1593, 0x12345678, 0x33, 3), -1);
    list.push_back(meter(0x1593, 0x12345678, 0x33, 3));
    list.push_back(meter(0x1593, 0x12345678, 0x34, 3)); // another version: another meter
    list.push_back(meter(0x1593, 0x12345678, 0x33, 7)); // another device type
    list.push_back(meter(0x1593, 0x12345678, 0x33, 3)); // a duplicate added by hand
    // Entries 0 and 3 are identical, so the lookup must return the lowest matching index.
    EXPECT_EQ(Find_Slave_Wireless(list, 0x1593, 0x12345678, 0x33, 3), 0);
    EXPECT_EQ(Find_Slave_Wireless(list, 0x1593, 0x12345678, 0x34, 3), 1);
    EXPECT_EQ(Find_Slave_Wireless(list, 0x1593, 0x12345678, 0x33, 7), 2);
    EXPECT_EQ(Find_Slave_Wireless(list, 0x1594, 0x12345678, 0x33, 3), -1);
    EXPECT_EQ(Find_Slave_Wireless(list, 0x1593, 0x12345679, 0x33, 3), -1);
}

TEST(ScannedMeters, CancelVarEmptiesTheRecords) {
    TSlave_wMBus m;
    // The first call runs on an empty list, which must be harmless.
    m.Cancel_Var();
    EXPECT_TRUE(m.List_Var.empty());
    m.List_Var.resize(3);
    m.Cancel_Var();
    EXPECT_TRUE(m.List_Var.empty());
}

TEST(ScannedMeters, HexToBin) {
    const struct {
        const char* hex;
        QByteArray bytes;
    } cases[] = {
        {"0A1B", QByteArray("\x0A\x1B", 2)},
        {"ABC", QByteArray("\xAB\x0C", 2)},
        {"", QByteArray()},
        {"ff00", QByteArray("\xFF\x00", 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex_To_Bin(c.hex), c.bytes) << c.hex;
    EXPECT_THROW(Hex_To_Bin("0G"), std::invalid_argument);
    EXPECT_THROW(Hex_To_Bin("1 "), std::invalid_argument);
}

// The engine, the listener and the GUI thread all go through the one lock.
TEST(ScannedMeters, ListsAreSharedUnderOneLock) {
    Scanned_Meters meters;
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // The lock is released at the end of each pass, so the two threads can interleave; 2 x
            // 500 passes must leave 1000 entries in each list.
            auto lists = meters.lock();
            lists.List_Slave.emplace_back();
            lists.List_Slave_Wireless.emplace_back();
        }
    };
    std::thread a(add, 500), b(add, 500);
    a.join();
    b.join();
    auto lists = meters.lock();
    EXPECT_EQ(lists.List_Slave.size(), 1000u);
    EXPECT_EQ(lists.List_Slave_Wireless.size(), 1000u);
}

// While one thread's function runs under with_lists, another thread's try-lock fails
// and its own with_lists waits until the first function has returned.
TEST(ScannedMeters, WithListsHoldsTheLockWhileItsFunctionRuns) {
    Scanned_Meters meters;
    std::promise<bool> tried;
    std::future<bool> other_got_lists = tried.get_future();
    bool first_done = false; // written and read under the lock only
    bool second_saw_first_done = false;
    // Declared outside the function so that it can be joined after with_lists returns. Joining
    // inside would deadlock, as this thread waits for the same lock.
    std::thread second;
    const std::size_t count = meters.with_lists([&](Scanned_Meters::Locked& lists) {
        lists.List_Slave.emplace_back();
        second = std::thread([&] {
            // The result is published before the blocking with_lists call; in the reverse order,
            // the first function would wait forever on the future.
            tried.set_value(meters.try_lock().has_value());
            meters.with_lists([&](Scanned_Meters::Locked& l) {
                second_saw_first_done = first_done;
                l.List_Slave_Wireless.emplace_back();
            });
        });
        EXPECT_FALSE(other_got_lists.get()); // waits until the other thread has tried
        first_done = true;
        return lists.List_Slave.size();
    });
    // The join must come before the checks, since the thread writes second_saw_first_done and the
    // wireless list.
    second.join();
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(second_saw_first_done);
    const auto lists = meters.lock();
    EXPECT_EQ(lists.List_Slave.size(), 1u);
    EXPECT_EQ(lists.List_Slave_Wireless.size(), 1u);
}

TEST(ScannedMeters, WithListsReleasesTheListsWhenItsFunctionThrows) {
    Scanned_Meters meters;
    EXPECT_THROW(meters.with_lists([](Scanned_Meters::Locked& lists) {
        lists.List_Slave.emplace_back();
        throw std::runtime_error("decoder failed");
    }),
                 std::runtime_error);
    bool free_again = false;
    // Another thread makes the attempt, so the result shows whether the lock is really free, not
    // whether its holder may take it again.
    std::thread([&] { free_again = meters.try_lock().has_value(); }).join();
    EXPECT_TRUE(free_again);
    EXPECT_EQ(meters.lock().List_Slave.size(), 1u); // what the function did stays
}

TEST(ScannedMeters, TryLockGivesTheListsWhenNobodyHoldsThem) {
    Scanned_Meters meters;
    {
        // The inner scope ends this hold before with_lists asks for the same lock below.
        auto lists = meters.try_lock();
        ASSERT_TRUE(lists.has_value());
        lists->List_Slave_Wireless.emplace_back();
    }
    EXPECT_EQ(meters.with_lists(
                  [](Scanned_Meters::Locked& lists) { return lists.List_Slave_Wireless.size(); }),
              1u);
}
