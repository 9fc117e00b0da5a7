/*
 * Turns the rows of the three CANopen access files into fixed-size tables and writes these as
 * bytes into an image. Init_CANopen_Tables must run first, because it gives each table its full
 * length and rows are then stored by index. Read_CANopen_Tables fills three of the six tables and
 * records addresses and row counts in the parameter block, so the block has to be saved after it.
 * Save_CANopen_Tables then writes all six tables, unused entries included.
 */
#include "canopen_tables.h"

#include "compiler/image_bytes.h"
#include "platform/paths.h"
#include "shell/project_file_limits.h"

namespace compiler {
namespace {

// Zero-based indexes into CANopen_Table_Places and CANopen_Tables. Tables 1, 2 and 4 by this count
// get no rows and keep the empty entries and zero counts from the initialisation.
constexpr std::size_t Server_Table = 0;
constexpr std::size_t Client_Table = 3;
constexpr std::size_t PDO_Table = 5;

// Reads the rows of one group of an access file, naming the row in every error.
class Row_Reader {
public:
    // Keeps references to the file and the group name, so it must not outlive them; fill_table
    // makes a new one for each row.
    Row_Reader(const Project_File& file, const char* group, int row, const pugi::xml_node& e)
        : file_(file), group_(group), row_(row), attributes_(e) {}

    // The dereference is valid because fail never returns.
    std::int32_t number(const char* name) {
        const auto v = attributes_.int32(name);
        if (!v)
            fail(name);
        return *v;
    }
    std::uint32_t wide_number(const char* name) {
        const auto v = attributes_.low32(name);
        if (!v)
            fail(name);
        return *v;
    }
    // Gives 3 for an On_Change of Y and 1 otherwise; unlike the number readers, it does not stop
    // the compile.
    std::uint8_t send_mode() { return attributes_.is("On_Change", "Y") ? 3 : 1; }

private:
    [[noreturn]] void fail(const char* name) {
        file_.fail(platform::Message(u"%1 / row %2", QString::fromLatin1(group_), row_),
                   QString::fromLatin1(name), not_a_number_message(attributes_.text(name)));
    }
    const Project_File& file_;
    const char* group_;
    int row_;
    Attribute_Reader attributes_;
};

const char* const Byte_Address_Names[] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                                          "Address_B5", "Address_B6", "Address_B7", "Address_B8"};

// The byte addresses of an SDO entry: B1 always, whatever the size, B2 from 2 bytes, B3
// and B4 from 4 bytes, kept in the last four address words.
void read_sdo_addresses(Row_Reader& r, TCANopen_Table_Entry& e) {
    // Replaces the default 0xFFFF, so that in a filled row the unused words are 0, while entries
    // without a row keep 0xFFFF.
    e.Address = {0, 0, 0, 0, 0, 0, 0, 0};
    // Size 1 reads B1, sizes 2 and 3 read B1 and B2, and from size 4 all four are read, into words
    // 4 to 7.
    const int first_needing[] = {0, 2, 4, 4};
    for (std::size_t i = 0; i < 4; ++i)
        if (e.Size >= first_needing[i])
            e.Address[4 + i] = static_cast<std::uint16_t>(r.number(Byte_Address_Names[i]));
}

// Fills `table` from the group's rows, each through `read`, and sets its count.
template <typename Read>
void fill_table(CANopen_Tables& tables, TPar_App& block, std::size_t table,
                const Project_File& file, const char* group, Read read) {
    // Returning here keeps the empty entries and the count of 0 from Init_CANopen_Tables.
    if (!file.exists())
        return;
    const pugi::xml_node g = file.root().child(group);
    if (!g)
        file.fail(platform::Message::verbatim(QString::fromLatin1(group)), {},
                  platform::Message(u"the group is missing from the access file"));
    const CANopen_Table_Place& place = CANopen_Table_Places[table];
    int count = 0;
    for (const pugi::xml_node& e : g.children()) {
        // Comments and text between the rows are skipped, so the row number in an error counts
        // elements only.
        if (e.type() != pugi::node_element)
            continue;
        // Tested before storing, so the index never passes the end of the table: with 512 entries,
        // row 513 stops the compile.
        if (count == place.entries)
            file.fail(
                platform::Message::verbatim(QString::fromLatin1(group)), {},
                platform::Message(
                    u"the group has more than %1 rows; the converter's table holds %1 entries",
                    place.entries));
        Row_Reader r(file, group, count + 1, e);
        tables[table][std::size_t(count)] = read(r);
        ++count;
    }
    // A group that is present but has no rows is accepted and gives a count of 0.
    block.set32(place.count_field, std::uint32_t(count));
}

TCANopen_Table_Entry server_entry(Row_Reader& r) {
    TCANopen_Table_Entry e;
    e.Index = static_cast<std::uint16_t>(r.number("Index"));
    e.SubIndex = static_cast<std::uint8_t>(r.number("SubIndex"));
    e.Size = static_cast<std::uint8_t>(r.number("NByte"));
    // Size must be set by now, as it decides which addresses are read.
    read_sdo_addresses(r, e);
    return e;
}

TCANopen_Table_Entry client_entry(Row_Reader& r) {
    TCANopen_Table_Entry e;
    e.Index = static_cast<std::uint16_t>(r.number("Index"));
    e.SubIndex = static_cast<std::uint8_t>(r.number("SubIndex"));
    e.Device_ID = static_cast<std::uint8_t>(r.number("Device_ID"));
    e.Time = r.wide_number("Poll_Time");
    e.Size = static_cast<std::uint8_t>(r.number("NByte"));
    read_sdo_addresses(r, e);
    e.Send_Mode = r.send_mode();
    return e;
}

TCANopen_Table_Entry pdo_entry(Row_Reader& r) {
    TCANopen_Table_Entry e;
    e.COB_ID = r.wide_number("COB-ID");
    e.Time = r.wide_number("Send_Time");
    e.Size = static_cast<std::uint8_t>(r.number("Dimension"));
    // Unlike the SDO entries, a PDO entry fills its addresses from word 0 and can use all eight: a
    // Dimension of 3 reads B1 to B3 and leaves the other five words 0.
    e.Address = {0, 0, 0, 0, 0, 0, 0, 0};
    // B1 always, whatever the Dimension; byte n from a Dimension of n.
    for (std::size_t i = 0; i < e.Address.size(); ++i)
        if (i == 0 || e.Size >= i + 1)
            e.Address[i] = static_cast<std::uint16_t>(r.number(Byte_Address_Names[i]));
    e.Send_Mode = r.send_mode();
    return e;
}

} // namespace

CANopen_Files::CANopen_Files(const QString& project_folder)
    : sdo_server(platform::join_path({project_folder, SDO_Server_File_Name}),
                 shell::Access_File_Limits),
      sdo_client(platform::join_path({project_folder, SDO_Client_File_Name}),
                 shell::Access_File_Limits),
      pdo(platform::join_path({project_folder, PDO_File_Name}), shell::Access_File_Limits) {}

void Init_CANopen_Tables(CANopen_Tables& tables, TPar_App& block) {
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // assign also discards earlier content, so rows of a previous compile cannot remain.
        tables[t].assign(std::size_t(CANopen_Table_Places[t].entries), TCANopen_Table_Entry{});
        block.set32(CANopen_Table_Places[t].count_field, 0);
    }
}

void Read_CANopen_Tables(CANopen_Tables& tables, TPar_App& block, const CANopen_Files& files) {
    // The addresses are set for all six tables, even those whose file is missing; only the count
    // tells that a table is empty.
    for (const CANopen_Table_Place& place : CANopen_Table_Places)
        block.set32(place.address_field, place.address);
    fill_table(tables, block, Server_Table, files.sdo_server, "SDO_Read", server_entry);
    fill_table(tables, block, Client_Table, files.sdo_client, "SDO_Write", client_entry);
    fill_table(tables, block, PDO_Table, files.pdo, "Transmit_PDO", pdo_entry);
}

qsizetype Save_CANopen_Tables(const CANopen_Tables& tables, QByteArray& buffer,
                              qsizetype position) {
    QByteArray out;
    out.reserve(CANopen_Tables_Size);
    // The tables follow one another without gaps, matching their addresses: 512 entries of 32
    // bytes make 0x4000, the step from 0x68800 to 0x6C800.
    for (const auto& table : tables) {
        for (const TCANopen_Table_Entry& e : table) {
            // The order and widths of these writes are the entry layout: 4 + 2 + 1 + 1 + 4 + 16 +
            // 1 + 1 + 2 = 32 bytes. A change here must keep that sum.
            put32(out, e.COB_ID);
            put16(out, e.Index);
            put8(out, e.SubIndex);
            put8(out, e.Device_ID);
            put32(out, e.Time);
            for (std::uint16_t a : e.Address)
                put16(out, a);
            put8(out, e.Size);
            put8(out, e.Send_Mode);
            put16(out, e.Reserved);
        }
    }
    // Only ever grows the buffer, filling any gap with zeros. With 100 bytes and position 200 it
    // becomes 57544 long, and bytes 100 to 199 stay 0.
    buffer.resize(std::max(buffer.size(), position + out.size()), '\0');
    // Replaces exactly as many bytes as it inserts, so data behind the tables keeps its place.
    buffer.replace(position, out.size(), out);
    return position + out.size();
}

} // namespace compiler
