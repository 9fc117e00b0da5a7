/*
 * Gives compile tests a typed way to read tables and parameter blocks back out of the produced
 * bank files. Each Image_View constant couples a converter type with a bank, an offset and the
 * layout to parse. read_view picks the bank through bank_of and hands its bytes to bank_reader,
 * while block_of cuts a 2048-byte block out of a bank and checks its sum. Both readers record test
 * failures without stopping the test, so callers get a usable object even when a bank is absent.
 */
#pragma once

// Where each table image lies in the bank files of each converter type, as the format
// tables give it, and its reading through the independent reader.

#include "compiler/compile.h"
#include "support/bank_reader.h"

#include <gtest/gtest.h>
#include <optional>

namespace compiler_test {

enum class Bank { Bank, Bank1, Bank2 };

struct Image_View {
    const char* name;
    int type;
    Bank bank;
    // Byte offset in the bank file at which reading starts. Images differ even within one type:
    // type 2 has one at 1 in bank2 and one at 2049 in bank, a byte past the first 2048.
    int header_at;
    bank_reader::Table_Kind kind;
    bank_reader::Trailer_Kind trailer;
};

using bank_reader::Table_Kind;
using bank_reader::Trailer_Kind;

// clang-format off
constexpr Image_View DeviceNet_Image     {"DeviceNet",       1, Bank::Bank,  0,    Table_Kind::Wired,    Trailer_Kind::DeviceNet};
constexpr Image_View EtherNetIP_First    {"EtherNetIP_1",    2, Bank::Bank2, 1,    Table_Kind::Wired,    Trailer_Kind::EtherNetIP};
constexpr Image_View EtherNetIP_Second   {"EtherNetIP_2",    2, Bank::Bank,  2049, Table_Kind::Wired,    Trailer_Kind::EtherNetIP};
constexpr Image_View PROFIBUS_First      {"PROFIBUS_1",      3, Bank::Bank2, 1,    Table_Kind::Wired,    Trailer_Kind::PROFIBUS_Ethernet};
constexpr Image_View PROFIBUS_Own        {"PROFIBUS_own",    3, Bank::Bank,  0,    Table_Kind::PROFIBUS, Trailer_Kind::PROFIBUS};
constexpr Image_View Wireless_EtherNetIP {"wMBus_EtherNetIP",4, Bank::Bank2, 1,    Table_Kind::Wireless, Trailer_Kind::Wireless};
constexpr Image_View Wireless_PROFINET   {"wMBus_PROFINET",  5, Bank::Bank2, 1,    Table_Kind::Wireless, Trailer_Kind::Wireless};
constexpr Image_View CANopen_Image       {"CANopen",         6, Bank::Bank2, 1,    Table_Kind::CANopen,  Trailer_Kind::CANopen};
// clang-format on

constexpr Image_View All_Table_Images[] = {DeviceNet_Image,   EtherNetIP_First, EtherNetIP_Second,
                                           PROFIBUS_First,    PROFIBUS_Own,     Wireless_EtherNetIP,
                                           Wireless_PROFINET, CANopen_Image};

inline const std::optional<QByteArray>& bank_of(const compiler::Images& images, Bank bank) {
    // Any value other than Bank and Bank1 selects bank2. The result refers into images, which must
    // outlive it.
    return bank == Bank::Bank ? images.bank : bank == Bank::Bank1 ? images.bank1 : images.bank2;
}

// The table image read back; an empty table after a test failure.
inline bank_reader::Table read_view(const compiler::Images& images, const Image_View& view) {
    const std::optional<QByteArray>& bytes = bank_of(images, view.bank);
    EXPECT_TRUE(bytes.has_value()) << view.name << ": no such bank file";
    // EXPECT_TRUE does not leave the function, so this check keeps the dereference below from
    // touching an empty optional.
    if (!bytes)
        return {};
    const bank_reader::Table_Result r =
        bank_reader::read_table(*bytes, view.header_at, view.kind, view.trailer);
    EXPECT_TRUE(r.table.has_value()) << view.name << ": " << r.error;
    return r.table.value_or(bank_reader::Table{});
}

// The parameter block at `offset` of a bank file.
inline bank_reader::Block block_of(const compiler::Images& images, Bank bank, int offset) {
    const std::optional<QByteArray>& bytes = bank_of(images, bank);
    EXPECT_TRUE(bytes && bytes->size() >= offset + 2048) << "no block at " << offset;
    // An absent bank yields 2048 zero bytes; a file that ends early yields a shorter block, since
    // mid stops at the end of the data.
    bank_reader::Block b{bytes ? bytes->mid(offset, 2048) : QByteArray(2048, '\0')};
    EXPECT_TRUE(b.sum_matches());
    return b;
}

} // namespace compiler_test
