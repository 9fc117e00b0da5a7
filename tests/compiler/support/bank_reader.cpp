/*
 * Decodes a binary image into nodes, variables, texts and trailer fields, and reads two kinds of
 * fixed-size entry tables from a given offset. read_table follows the header's offsets: it derives
 * the node count, reads each node with its variables, then the texts, then the trailer, and
 * demands that each section begins exactly where the one before it ends. Records are read through
 * a Cursor that remembers its first failure, so a caller can read a whole record and ask ok()
 * once. Input that breaks the layout comes back as an error text or nullopt. The Block accessors
 * work straight on the bytes of one block.
 */
#include "bank_reader.h"

namespace bank_reader {
namespace {

// The cast comes before widening because char may be signed: 0xFF would otherwise become
// 0xFFFFFFFF and spoil the shifts and sums built on it.
std::uint32_t byte_at(const QByteArray& b, int i) {
    return static_cast<std::uint8_t>(b.at(i));
}

// A bounded reader over the image: every read checks that the bytes are there.
class Cursor {
public:
    Cursor(const QByteArray& image, int at) : image_(image), at_(at) {}
    bool ok() const { return ok_; }
    int at() const { return at_; }

    // take() has already moved at_ past the byte, so the reads look back from at_. A failed read
    // gives 0, which only ok() tells from a stored 0.
    std::uint32_t u8() { return take(1) ? byte_at(image_, at_ - 1) : 0; }
    std::uint32_t u16() {
        if (!take(2))
            return 0;
        return byte_at(image_, at_ - 2) | byte_at(image_, at_ - 1) << 8;
    }
    std::uint32_t u32() {
        // The low half is read in its own statement because the operands of | have no fixed order
        // of evaluation, and each u16() moves the cursor.
        const std::uint32_t low = u16();
        return low | u16() << 16;
    }
    // Highest byte first, unlike the other reads: 12 34 56 78 gives 0x12345678.
    std::uint32_t u32_msb_first() {
        if (!take(4))
            return 0;
        std::uint32_t v = 0;
        for (int i = 4; i > 0; --i)
            v = v << 8 | byte_at(image_, at_ - i);
        return v;
    }

private:
    // A failure is permanent: at_ stays where it was and later reads fail too, even a shorter one
    // that would still fit.
    bool take(int n) {
        if (!ok_ || at_ < 0 || at_ + n > image_.size()) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }
    // Held by reference, so the image must outlive the cursor.
    const QByteArray& image_;
    int at_;
    bool ok_ = true;
};

// Widths 1, 2 and 4 are read as numbers, low byte first; read_table treats a different width as a
// run of bytes and stores how many are not 0.
struct Field {
    const char* name;
    int width;
};

// Trailer layouts as the format tables list them.
// clang-format off
const std::vector<Field> Ethernet_Part = {
    {"IP1", 1}, {"IP2", 1}, {"IP3", 1}, {"IP4", 1},
    {"SM1", 1}, {"SM2", 1}, {"SM3", 1}, {"SM4", 1},
    {"GAT1", 1}, {"GAT2", 1}, {"GAT3", 1}, {"GAT4", 1},
    {"EN_GAT", 1}, {"Port", 2}};
const std::vector<Field> DeviceNet_Trailer = {
    {"DN_ID", 1}, {"DN_BAUD", 1}, {"DN_NB_IN", 2}, {"Meter_Baud", 1}, {"Meter_Par", 1},
    {"Meter_Req_Delay", 2}, {"Node_Count", 1}, {"Working_mode", 1}, {"NS_Error_Code", 1}};
const std::vector<Field> EtherNetIP_Tail = {
    {"Bytes_Out", 2}, {"Meter_Baud", 1}, {"Meter_Par", 1}, {"Meter_Req_Delay", 4},
    {"Node_Count", 1}, {"Working_mode", 1}, {"NS_Error_Code", 1}};
// Differs from EtherNetIP_Tail in having no Bytes_Out and a 2-byte delay, so with Ethernet_Part
// the trailer takes 22 bytes instead of 26.
const std::vector<Field> PROFIBUS_Ethernet_Tail = {
    {"Meter_Baud", 1}, {"Meter_Par", 1}, {"Meter_Req_Delay", 2},
    {"Node_Count", 1}, {"Working_mode", 1}, {"NS_Error_Code", 1}};
const std::vector<Field> PROFIBUS_Trailer = {
    {"PROFI_ID", 1}, {"PROFI_NB_IN", 1}, {"PROFI_GSD", 1}, {"Meter_Baud", 1}, {"Meter_Par", 1},
    {"Meter_Req_Delay", 2}, {"Node_Count", 1}, {"Enable_TX", 1}, {"PROFI_NB_OUT", 1},
    {"Working_mode", 1}, {"NS_Error_Code", 1}};
// 19 reserved bytes, counted by how many are not 0.
const std::vector<Field> CANopen_Trailer = {
    {"Nonzero_Reserved", 19}, {"Meter_Req_Delay", 4}, {"Node_Count", 1}, {"Zero", 1},
    {"NS_Error_Code", 1}};
// clang-format on

std::vector<Field> trailer_fields(Trailer_Kind kind) {
    auto join = [](std::vector<Field> a, const std::vector<Field>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    switch (kind) {
    case Trailer_Kind::DeviceNet:
        return DeviceNet_Trailer;
    case Trailer_Kind::EtherNetIP:
    case Trailer_Kind::Wireless: // the same fields in the same order
        return join(Ethernet_Part, EtherNetIP_Tail);
    case Trailer_Kind::PROFIBUS_Ethernet:
        return join(Ethernet_Part, PROFIBUS_Ethernet_Tail);
    case Trailer_Kind::PROFIBUS:
        return PROFIBUS_Trailer;
    case Trailer_Kind::CANopen:
        return CANopen_Trailer;
    }
    // Reached only by a value outside the enumerators; with no fields to read, read_table then
    // refuses an image that has trailer bytes.
    return {};
}

std::uint32_t nonzero_bytes(Cursor& c, int count) {
    std::uint32_t nonzero = 0;
    for (int i = 0; i < count; ++i)
        nonzero += c.u8() != 0 ? 1 : 0;
    return nonzero;
}

// The fields that every node record starts with.
Node read_node_head(Cursor& c) {
    Node n;
    n.id_type = c.u8();
    n.id = c.u32_msb_first();
    n.variable_count = c.u16();
    n.first_variable = c.u32();
    n.snd_nke = c.u8();
    n.reset_app = c.u8();
    return n;
}

// Reads 29 bytes: the common 13, then 16. Three flags that have bytes of their own in the other
// layouts are bits 0 to 2 of one byte here: options 5 gives node_state 1, ident_num 0 and
// bcd_to_int_in 1.
Node read_canopen_node(Cursor& c) {
    Node n = read_node_head(c);
    n.options = c.u8();
    n.node_state = n.options & 1;
    n.ident_num = n.options >> 1 & 1;
    n.bcd_to_int_in = n.options >> 2 & 1;
    n.add_ns = c.u16();
    n.add_in = c.u16();
    n.swap_in = c.u8();
    n.var_type = c.u8();
    n.cut_after = c.u8();
    n.msd_length = c.u8();
    n.msd_offset = c.u8();
    n.add_msd = c.u16();
    n.add_rssi = c.u16();
    n.access_number = c.u16();
    return n;
}

// The bytes read must equal read_table's node_size, since the records are read back to back: 13
// for the head and 10 more make 23, and the two RSSI fields make 26.
Node read_node(Cursor& c, Table_Kind kind) {
    if (kind == Table_Kind::CANopen)
        return read_canopen_node(c);
    const bool with_rssi = kind == Table_Kind::Wireless;
    Node n = read_node_head(c);
    n.node_state = c.u8();
    n.add_ns = c.u16();
    n.ident_num = c.u8();
    n.add_in = c.u16();
    n.bcd_to_int_in = c.u8();
    n.swap_in = c.u8();
    n.var_type = c.u8();
    n.cut_after = c.u8();
    if (with_rssi) {
        n.rssi = c.u8();
        n.add_rssi = c.u16();
    }
    return n;
}

// Reads 26 bytes, or 28 for PROFIBUS, where two separate bytes replace options and tp_mod_regs
// comes before position. A change here must be matched in read_table's var_size.
Variable read_variable(Cursor& c, bool profibus) {
    Variable v;
    v.type = c.u8();
    v.function = c.u8();
    v.dif = c.u8();
    v.address = c.u16();
    v.scale = c.u8();
    v.scale_address = c.u16();
    v.unit = c.u8();
    v.storage = c.u32();
    v.tariff = c.u32();
    v.vife = c.u8();
    if (profibus) {
        v.bcd_to_int = c.u8();
        v.swap = c.u8();
    } else {
        v.options = c.u8();
    }
    v.length = c.u8();
    v.text_length = c.u8();
    v.text_offset = c.u32();
    if (profibus)
        v.tp_mod_regs = c.u8();
    v.position = c.u8();
    return v;
}

} // namespace

// Checks no bounds itself: the caller keeps the offset, and the bytes after it for the wider
// reads, inside the block.
std::uint32_t Block::u8(int offset) const {
    return byte_at(bytes, offset);
}
std::uint32_t Block::u16(int offset) const {
    return u8(offset) | u8(offset + 1) << 8;
}
std::uint32_t Block::u32(int offset) const {
    return u16(offset) | u16(offset + 2) << 16;
}
std::array<std::uint8_t, 4> Block::octets(int offset) const {
    return {std::uint8_t(u8(offset)), std::uint8_t(u8(offset + 1)), std::uint8_t(u8(offset + 2)),
            std::uint8_t(u8(offset + 3))};
}
// The size test comes first because the loop and u32(2044) need all 2048 bytes. The sum cannot
// overflow: 2044 * 255 is 521220.
bool Block::sum_matches() const {
    if (bytes.size() != 2048)
        return false;
    std::uint32_t sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += u8(i);
    return sum == u32(2044);
}

Table_Result read_table(const QByteArray& image, int header_at, Table_Kind kind,
                        Trailer_Kind trailer_kind) {
    const bool profibus = kind == Table_Kind::PROFIBUS;
    const bool wireless = kind == Table_Kind::Wireless;
    const bool canopen = kind == Table_Kind::CANopen;
    const int node_size = canopen ? 29 : wireless ? 26 : 23;
    const int var_size = profibus ? 28 : 26;
    Table t;
    // header_at only places the header; the offsets stored in it count from the start of the
    // image.
    Cursor header(image, header_at);
    t.node_table = header.u32();
    t.trailer_offset = header.u32();
    if (wireless || canopen)
        t.wireless_table = header.u32();
    if (!header.ok())
        return {std::nullopt, "the image is shorter than its header"};
    if (canopen && t.wireless_table != 0)
        return {std::nullopt, "the header's third word is not 0"};
    // The node table must follow the header directly: at 8 for two words from 0, at 13 for three
    // words from 1. Keeping both offsets within the image also makes the later casts to int sound.
    if (t.node_table != std::uint32_t(header.at()) || t.trailer_offset < t.node_table ||
        t.trailer_offset > std::uint32_t(image.size()))
        return {std::nullopt, "the header's offsets do not fit the image"};

    // The node table ends where the first node's variables begin.
    std::uint32_t variable_table = t.trailer_offset;
    if (t.node_table < t.trailer_offset) {
        Cursor first(image, int(t.node_table));
        // No count is read in advance, so the first node's offset gives it: with 23-byte nodes
        // from 8 and first_variable 54, there are (54 - 8) / 23 = 2 nodes. Without nodes,
        // variable_table stays at the trailer offset and the count is 0.
        variable_table = read_node(first, kind).first_variable;
        if (!first.ok() || variable_table < t.node_table || variable_table > t.trailer_offset ||
            (variable_table - t.node_table) % node_size != 0)
            return {std::nullopt, "the first node's variable offset does not fit the image"};
    }
    const std::size_t node_count = (variable_table - t.node_table) / node_size;
    t.wired_count = node_count;
    if (wireless) {
        if (t.wireless_table < t.node_table || t.wireless_table > variable_table ||
            (t.wireless_table - t.node_table) % node_size != 0)
            return {std::nullopt, "the wireless node table's offset does not fit the image"};
        // The wireless nodes are the tail of the same node table, so this is also the index of the
        // first one; an offset equal to variable_table means there are none.
        t.wired_count = (t.wireless_table - t.node_table) / node_size;
    }

    Cursor nodes(image, int(t.node_table));
    std::uint32_t expected_first = variable_table;
    for (std::size_t i = 0; i < node_count; ++i) {
        Node n = read_node(nodes, kind);
        if (!nodes.ok())
            return {std::nullopt, "a node record runs past the image"};
        // Variables lie in node order without gaps, so a node with none must still carry the
        // running offset. With 26-byte variables from 54, a first node with 3 of them puts the
        // second node's at 132.
        if (n.first_variable != expected_first)
            return {std::nullopt, "node " + std::to_string(i) + "'s variables are out of place"};
        Cursor vars(image, int(n.first_variable));
        for (int k = 0; k < n.variable_count; ++k)
            n.variables.push_back(read_variable(vars, profibus));
        if (!vars.ok())
            return {std::nullopt, "a variable record runs past the image"};
        expected_first += std::uint32_t(n.variable_count) * var_size;
        t.nodes.push_back(std::move(n));
    }

    // The texts follow the variable table, each in its own place, last character first.
    std::uint32_t expected_text = expected_first;
    // A second pass is needed because the texts begin only after the last node's variables, where
    // expected_first now stands.
    for (Node& n : t.nodes) {
        for (Variable& v : n.variables) {
            // An empty text must carry the running offset too. The 64-bit sum cannot wrap, so a
            // text that passes lies wholly before the trailer and the reads below stay inside the
            // image.
            if (v.text_offset != expected_text ||
                std::int64_t(v.text_offset) + v.text_length > t.trailer_offset)
                return {std::nullopt, "a VIF text is out of place"};
            for (int k = v.text_length - 1; k >= 0; --k)
                v.text.append(image.at(int(v.text_offset) + k));
            expected_text += v.text_length;
        }
    }
    if (expected_text != t.trailer_offset)
        return {std::nullopt, "the trailer does not follow the texts"};

    // An image may end at the trailer offset; the map then stays empty and that is no error.
    if (int(t.trailer_offset) < image.size()) {
        Cursor c(image, int(t.trailer_offset));
        for (const Field& f : trailer_fields(trailer_kind))
            t.trailer[f.name] = f.width == 1   ? c.u8()
                                : f.width == 2 ? c.u16()
                                : f.width == 4 ? c.u32()
                                               : nonzero_bytes(c, f.width);
        // Both a trailer cut short and bytes left over after its last field are refused.
        if (!c.ok() || c.at() != image.size())
            return {std::nullopt, "the trailer does not end the image"};
    }
    return {std::move(t), {}};
}

std::optional<std::vector<Key_Entry>> read_key_table(const QByteArray& image, int offset) {
    // This one check covers all 1024 bytes, so the reads below cannot fail. Bytes after the table
    // are allowed.
    if (offset < 0 || offset + 32 * 32 > image.size())
        return std::nullopt;
    std::vector<Key_Entry> entries;
    for (int i = 0; i < 32; ++i) {
        // Each entry gets its own cursor, since the reserved-byte loop stops reading at the first
        // byte that is not 0 and would leave a shared cursor short of the next entry.
        Cursor c(image, offset + 32 * i);
        Key_Entry e;
        e.man_id = c.u16();
        e.address = c.u32();
        e.version = c.u8();
        e.dev_type = c.u8();
        for (auto& b : e.key)
            b = c.u8();
        e.enabled = c.u8();
        for (int k = 0; k < 7; ++k)
            e.reserved_zero = e.reserved_zero && c.u8() == 0;
        entries.push_back(e);
    }
    return entries;
}

std::optional<std::array<std::vector<CANopen_Entry>, 6>>
read_canopen_tables(const QByteArray& image, int offset) {
    constexpr int entries[] = {512, 512, 256, 256, 128, 128};
    // The entry counts add up to 1792, and the image must end exactly there: 57344 bytes after the
    // offset.
    if (offset < 0 || image.size() != offset + 1792 * 32)
        return std::nullopt;
    std::array<std::vector<CANopen_Entry>, 6> tables;
    // One cursor runs through all six tables, so each entry must consume its full 32 bytes,
    // reserved included.
    Cursor c(image, offset);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (int i = 0; i < entries[t]; ++i) {
            CANopen_Entry e;
            e.cob_id = c.u32();
            e.index = c.u16();
            e.sub_index = c.u8();
            e.device_id = c.u8();
            e.time = c.u32();
            for (auto& a : e.addresses)
                a = c.u16();
            e.size = c.u8();
            e.send_mode = c.u8();
            e.reserved = c.u16();
            tables[t].push_back(e);
        }
    }
    if (!c.ok())
        return std::nullopt;
    return tables;
}

} // namespace bank_reader
