#pragma once

// An independent reader of the bank files, written from the format tables: it turns the
// converter's images back into blocks, nodes, variables, addresses, texts and trailer
// fields, checking every offset and length against the image before it follows it.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bank_reader {

// A 2048-byte parameter block.
struct Block {
    QByteArray bytes;
    std::uint32_t u8(int offset) const;
    std::uint32_t u16(int offset) const;
    std::uint32_t u32(int offset) const;
    std::array<std::uint8_t, 4> octets(int offset) const;
    // The stored sum at 2044 equals the sum of bytes 0 to 2043.
    bool sum_matches() const;
};

struct Variable {
    std::uint8_t type = 0;
    std::uint8_t function = 0;
    std::uint8_t dif = 0;
    std::uint16_t address = 0;
    std::uint8_t scale = 0;
    std::uint16_t scale_address = 0;
    std::uint8_t unit = 0;
    std::uint32_t storage = 0;
    std::uint32_t tariff = 0;
    std::uint8_t vife = 0;
    std::uint8_t options = 0;     // 26-byte records
    std::uint8_t bcd_to_int = 0;  // 28-byte records
    std::uint8_t swap = 0;        // 28-byte records
    std::uint8_t tp_mod_regs = 0; // 28-byte records
    std::uint8_t length = 0;
    std::uint8_t text_length = 0;
    std::uint32_t text_offset = 0;
    QByteArray text; // the VIF text put back in reading order
    std::uint8_t position = 0;
};

struct Node {
    std::uint8_t id_type = 0;
    std::uint32_t id = 0;
    std::uint16_t variable_count = 0;
    std::uint32_t first_variable = 0;
    std::uint8_t snd_nke = 0;
    std::uint8_t reset_app = 0;
    std::uint8_t node_state = 0;
    std::uint16_t add_ns = 0;
    std::uint8_t ident_num = 0;
    std::uint16_t add_in = 0;
    std::uint8_t bcd_to_int_in = 0;
    std::uint8_t swap_in = 0;
    std::uint8_t var_type = 0;
    std::uint8_t cut_after = 0;
    std::uint8_t rssi = 0;      // 26-byte node records
    std::uint16_t add_rssi = 0; // 26-byte node records
    // 29-byte node records: the flags above come from the option byte, then these.
    std::uint8_t options = 0;
    std::uint8_t msd_length = 0;
    std::uint8_t msd_offset = 0;
    std::uint16_t add_msd = 0;
    std::uint16_t access_number = 0;
    std::vector<Variable> variables;
};

enum class Table_Kind {
    Wired,    // header at 0 or after a marker; 23-byte nodes, 26-byte variables
    PROFIBUS, // header at 0; 23-byte nodes, 28-byte variables
    Wireless, // marker, three header fields; 26-byte nodes, 26-byte variables
    CANopen,  // marker, three header fields (the third 0); 29-byte nodes, 26-byte variables
};

// Trailer layouts: DeviceNet, EtherNet/IP first and second pass, PROFIBUS first pass,
// PROFIBUS own image, the two wireless models, the CANopen model.
enum class Trailer_Kind { DeviceNet, EtherNetIP, PROFIBUS_Ethernet, PROFIBUS, Wireless, CANopen };

struct Table {
    std::uint32_t node_table = 0;
    std::uint32_t trailer_offset = 0;
    std::uint32_t wireless_table = 0; // wireless images only; the CANopen image's third word
    std::vector<Node> nodes;          // wired nodes first
    std::size_t wired_count = 0;
    // The trailer's fields by name (IP1..IP4, SM1..., GAT1..., EN_GAT, Port, Bytes_Out,
    // Meter_Baud, Meter_Par, Meter_Req_Delay, Node_Count, Working_mode, NS_Error_Code,
    // DN_ID, DN_BAUD, DN_NB_IN, PROFI_ID, PROFI_NB_IN, PROFI_GSD, Enable_TX,
    // PROFI_NB_OUT, Nonzero_Reserved: how many of the CANopen trailer's 19 leading bytes
    // are not 0); empty when the image ends at the trailer offset.
    std::map<std::string, std::uint32_t> trailer;
};

// Reads a table image whose header starts at `header_at` (after its marker byte, if
// any). Returns the error text on a malformed image.
struct Table_Result {
    std::optional<Table> table;
    std::string error;
};
Table_Result read_table(const QByteArray& image, int header_at, Table_Kind kind,
                        Trailer_Kind trailer);

struct Key_Entry {
    std::uint16_t man_id = 0;
    std::uint32_t address = 0;
    std::uint8_t version = 0;
    std::uint8_t dev_type = 0;
    std::array<std::uint8_t, 16> key{};
    std::uint8_t enabled = 0;
    bool reserved_zero = true; // bytes 25 to 31
};

// The 32 entries of the key table at `offset`; nullopt when the image is too short.
std::optional<std::vector<Key_Entry>> read_key_table(const QByteArray& image, int offset);

// One 32-byte entry of the CANopen model's access tables.
struct CANopen_Entry {
    std::uint32_t cob_id = 0;
    std::uint16_t index = 0;
    std::uint8_t sub_index = 0;
    std::uint8_t device_id = 0;
    std::uint32_t time = 0;
    std::array<std::uint16_t, 8> addresses{};
    std::uint8_t size = 0;
    std::uint8_t send_mode = 0;
    std::uint16_t reserved = 0;
    bool operator==(const CANopen_Entry&) const = default;
};

// The six tables behind the CANopen block (512, 512, 256, 256, 128 and 128 entries from
// `offset`); nullopt unless the image ends with them.
std::optional<std::array<std::vector<CANopen_Entry>, 6>>
read_canopen_tables(const QByteArray& image, int offset);

} // namespace bank_reader
