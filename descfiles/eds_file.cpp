/*
 * Builds the converter's CANopen EDS text from two project tables. The PDO rows are read first,
 * then the SDO server rows, which are checked against the objects the PDOs already take up. The
 * checked lists land in one EDS_Objects, and the first bad row ends the reading with an error that
 * names it. The writing half passes one EDS_Lines through a chain of add_ functions, so the order
 * of those calls is the order of the file. Counts and object lists in the header are computed from
 * the same lists as the sections below it, and the two must be changed together.
 */
#include "eds_file.h"

#include "platform/int_parse.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "project/canopen_files.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace descfiles {
namespace {

using platform::File_Error;
using platform::Message;
using project::Access_File;
using project::Access_Tables;
using project::table_cell;

// PDO number i of a kind, counted from 0, takes the object at each of its three bases plus i. With
// 30 PDOs the receive data objects end at 0x701D, so they stay clear of the transmit ones from
// 0x7050.
constexpr int receive_communication = 0x1400;
constexpr int receive_mapping = 0x1600;
constexpr int transmit_communication = 0x1800;
constexpr int transmit_mapping = 0x1A00;
constexpr int receive_data = 0x7000;
constexpr int transmit_data = 0x7050;

// The communication objects every EDS file of the converter describes.
constexpr std::array<int, 11> fixed_objects = {0x1000, 0x1001, 0x1005, 0x1006, 0x1008, 0x1014,
                                               0x1016, 0x1017, 0x1018, 0x1029, 0x1280};

// Appended by row_error to what is wrong with the row, so the user learns the consequence along
// with the cause.
Message no_file_written() {
    return Message(u"; no EDS file is written");
}

// Rows are counted from 0 in the code and from 1 in the message, so r = 0 is reported as row 1. A
// null attribute leaves the attribute's name empty, for a fault that lies in a combination of
// values.
File_Error row_error(const QString& path, const project::Table_Layout& layout, std::size_t row,
                     const char* attribute, const Message& message) {
    return File_Error{.file = path,
                      .element =
                          Message(u"row %1 in %2", row + 1, QString::fromLatin1(layout.group)),
                      .attribute = attribute ? QString::fromLatin1(attribute) : QString(),
                      .message = message + no_file_written()};
}

// Appends to objects as it goes, so an error in a later row leaves the earlier PDOs in place;
// Read_EDS_Objects clears them.
std::optional<File_Error> read_pdos(const QString& path, EDS_Objects& objects) {
    Access_Tables tables;
    if (auto error = project::read_access_file(Access_File::PDO, path, tables))
        return error;
    const auto& layout = project::access_file_layout(Access_File::PDO);
    // The first table holds the receive PDOs and the second the transmit PDOs. Rows keep their
    // order, since a PDO's position decides its object indexes.
    for (std::size_t t = 0; t < 2; ++t) {
        std::vector<EDS_PDO>& pdos = t == 0 ? objects.Receive : objects.Transmit;
        // The reader refuses more rows than the editor's 30, as many as the file has room for.
        const project::Table_Rows& rows = tables.tables[t];
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EDS_PDO pdo;
            // A COB-ID that is no number is 0, a Dimension that is no number 8 bytes. The
            // COB-ID is a 32-bit unsigned number: its top bit marks a PDO that is not valid.
            const std::int64_t cob_id = platform::parse_int64(table_cell(rows[r], 1)).value_or(0);
            // Checked in 64 bits before the cast below: 0x100000000 would otherwise be cut down to
            // 0 and pass for a COB-ID.
            if (cob_id < 0 || cob_id > 0xFFFFFFFFLL)
                return row_error(path, layout.tables[t], r, "COB-ID",
                                 Message(u"%1 is outside 0 to 0xFFFFFFFF", cob_id));
            pdo.COB_ID = static_cast<std::uint32_t>(cob_id);
            pdo.Dimension = platform::parse_int32(table_cell(rows[r], 2)).value_or(8);
            // The default of 8 replaces only text that does not parse. A written 0 or 9 is a
            // number and is refused here, because the mapping and data loops write one entry per
            // byte.
            if (pdo.Dimension < 1 || pdo.Dimension > 8)
                return row_error(path, layout.tables[t], r, "Dimension",
                                 Message(u"%1 bytes; a PDO carries 1 to 8", pdo.Dimension));
            pdos.push_back(pdo);
        }
    }
    return std::nullopt;
}

// The objects the file describes before the manufacturer's.
std::set<int> described_objects(const EDS_Objects& objects) {
    // Depends on how many PDOs there are. Two receive PDOs take 0x1400, 0x1401, 0x1600, 0x1601,
    // 0x7000 and 0x7001, which leaves 0x7002 free for a server object.
    std::set<int> indexes(fixed_objects.begin(), fixed_objects.end());
    for (int i = 0; i < static_cast<int>(objects.Receive.size()); ++i)
        indexes.insert({receive_communication + i, receive_mapping + i, receive_data + i});
    for (int i = 0; i < static_cast<int>(objects.Transmit.size()); ++i)
        indexes.insert({transmit_communication + i, transmit_mapping + i, transmit_data + i});
    return indexes;
}

// One numeric column of a server row: the attribute named in errors, the cell it is read from and
// the largest value accepted.
struct Field {
    const char* attribute;
    int column;
    // Chosen so that the value fits the type it is stored in: 16 bits for the index, 8 for the
    // sub-index and the byte count. The casts in add rely on it.
    int max;
};
// The order counts: add takes the index, sub-index and byte count from positions 0, 1 and 2 of its
// values.
constexpr std::array<Field, 3> server_fields = {
    Field{"Index", 1, 0xFFFF}, Field{"SubIndex", 2, 0xFF}, Field{"NByte", 3, 0xFF}};

// Gathers the rows of both server tables into one record per index. The PDO lists must be filled
// before it is constructed, because the set of indexes already in use is worked out from them at
// that point.
class Server_Reader {
public:
    Server_Reader(const QString& path, EDS_Objects& objects)
        : path_(path), objects_(objects), described_(described_objects(objects)) {}

    // Checks and stores the rows one by one and stops at the first refusal. Sorting waits until
    // both tables are in, since one index may get sub-indexes from each.
    std::optional<File_Error> read() {
        Access_Tables tables;
        if (auto error = project::read_access_file(Access_File::SDO_Server, path_, tables))
            return error;
        const auto& layout = project::access_file_layout(Access_File::SDO_Server);
        // SDO_Read rows are the objects the master reads, SDO_Write rows those it writes.
        for (std::size_t t = 0; t < 2; ++t) {
            // Only the table decides the access: rows of the first are marked read-only, rows of
            // the second are not.
            for (std::size_t r = 0; r < tables.tables[t].size(); ++r) {
                if (auto error = add(layout.tables[t], r, tables.tables[t][r], t == 0))
                    return error;
            }
        }
        // Sub-index 2 from the read table followed by 1 from the write table ends up as 1, 2.
        // add_manufacturer_objects needs this order, as it takes the first entry for the lowest
        // sub-index and the last for the highest.
        for (SDO_Index& index : objects_.SDO_Index_List)
            std::stable_sort(
                index.Sub_Indexs.begin(), index.Sub_Indexs.end(),
                [](const SDO_Sub_Type& a, const SDO_Sub_Type& b) { return a.Sub < b.Sub; });
        return std::nullopt;
    }

private:
    // Makes its checks before it touches the object list: each field's range, then a clash with a
    // described object, then a repeated index and sub-index. A refused row therefore adds nothing
    // to the list.
    std::optional<File_Error> add(const project::Table_Layout& layout, std::size_t r,
                                  const project::Table_Row& row, bool readonly) {
        std::array<int, 3> values{};
        for (std::size_t f = 0; f < server_fields.size(); ++f) {
            const Field& field = server_fields[f];
            const std::optional<std::int32_t> value =
                platform::parse_int32(table_cell(row, field.column));
            // Unlike the PDO columns, these have no default; a missing number would leave the
            // object without an identity or a size.
            if (!value)
                return row_error(path_, layout, r, field.attribute, Message(u"not a number"));
            if (*value < 0 || *value > field.max)
                return row_error(path_, layout, r, field.attribute,
                                 Message(u"%1 is outside 0 to %2", *value, field.max));
            values[f] = *value;
        }
        const int index = values[0];
        const int sub = values[1];
        const Message here(u"row %1 in %2", r + 1, QString::fromLatin1(layout.group));
        // An index listed here would otherwise get two sections of the same name in the file, one
        // from the fixed or PDO objects and one from this table.
        if (described_.count(index))
            return row_error(path_, layout, r, "Index",
                             Message(u"object 0x%1 is one the EDS file describes already",
                                     hex(static_cast<unsigned>(index), 4)));
        // The sub-index is at most 0xFF, so the key is unique to the pair: index 0x2000 with
        // sub-index 5 gives 0x200005. When the key is taken, emplace keeps the old entry, and
        // first->second names the earlier row. The map spans both tables, so an object that is
        // listed for reading and again for writing is refused too.
        const auto [first, inserted] = seen_.emplace(index * 0x100 + sub, here);
        if (!inserted)
            return row_error(path_, layout, r, nullptr,
                             Message(u"index 0x%1 sub-index %2 is named in %3 already",
                                     hex(static_cast<unsigned>(index), 4), sub, first->second));
        // A search through the list rather than a sorted container keeps the indexes in the order
        // in which the rows first name them.
        auto record = std::find_if(objects_.SDO_Index_List.begin(), objects_.SDO_Index_List.end(),
                                   [&](const SDO_Index& i) { return i.Index == index; });
        if (record == objects_.SDO_Index_List.end()) {
            objects_.SDO_Index_List.push_back(
                SDO_Index{.Index = static_cast<std::uint16_t>(index)});
            // push_back may move the records and so invalidate the iterator, hence it is taken
            // afresh from the end.
            record = objects_.SDO_Index_List.end() - 1;
        }
        // Each record gets its first sub-index right after it is created, so no record in the list
        // is ever left empty by this reader.
        record->Sub_Indexs.push_back(SDO_Sub_Type{.Sub = static_cast<std::uint8_t>(sub),
                                                  .Quantity = static_cast<std::uint8_t>(values[2]),
                                                  .Readonly = readonly});
        return std::nullopt;
    }

    QString path_;
    // Refers to the caller's object, which must outlive the reader and receives the result
    // directly.
    EDS_Objects& objects_;
    // Fixed at construction; PDOs added later would not be seen by the clash check.
    std::set<int> described_;
    std::map<int, Message> seen_; // index and sub-index -> the row that named them first
};

// The byte names of the PDO data objects, one per PDO.
constexpr std::array<const char*, EDS_Max_PDOs> receive_byte_names = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
// No name occurs in both arrays or twice in one, so with the byte number appended each data byte
// has a name of its own. The position in the array is the PDO's position in its list.
constexpr std::array<const char*, EDS_Max_PDOs> transmit_byte_names = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

QString section(int index) {
    return hex(static_cast<unsigned>(index), 4);
}

// The sub-index is hexadecimal without padding, and only its digits are made upper case: index
// 0x2000 with sub-index 26 gives 2000sub1A.
QString sub_section(int index, int sub) {
    return section(index) + QStringLiteral("sub") + QString::number(sub, 16).toUpper();
}

// Collects the file's lines in the order they are added. variable and structure each close their
// section with an empty line, so callers add no separators between them.
class EDS_Lines {
public:
    void add(const QString& line) { lines_ << line; }
    void add(std::initializer_list<const char*> lines) {
        for (const char* line : lines)
            lines_ << QString::fromLatin1(line);
    }

    // Some callers fill this by position, so the order of the first five members must stay as it
    // is.
    struct Variable {
        QString section;
        QString name;
        const char* data_type;
        const char* access;
        QString value; // no DefaultValue line when null
        const char* mapping = "0";
        const char* object_type = "0x07";
    };
    void variable(const Variable& v) {
        lines_ << u'[' + v.section + u']' << QStringLiteral("ParameterName=") + v.name
               << QStringLiteral("ObjectType=") + QString::fromLatin1(v.object_type)
               << QStringLiteral("DataType=") + QString::fromLatin1(v.data_type)
               << QStringLiteral("AccessType=") + QString::fromLatin1(v.access);
        // Tests for null and not for empty: an empty but non-null value would still get its
        // DefaultValue line.
        if (!v.value.isNull())
            lines_ << QStringLiteral("DefaultValue=") + v.value;
        lines_ << QStringLiteral("PDOMapping=") + QString::fromLatin1(v.mapping) << QString();
    }
    // Writes only the head of an object. The count includes sub-index 0, and the caller must
    // follow up with that many sub-index sections.
    void structure(const QString& name_of_section, int count, const QString& name,
                   const char* object_type) {
        lines_ << u'[' + name_of_section + u']' << QStringLiteral("SubNumber=%1").arg(count)
               << QStringLiteral("ParameterName=") + name
               << QStringLiteral("ObjectType=") + QString::fromLatin1(object_type) << QString();
    }
    // Needs at least one line in the list. After variable or structure, the line removed is the
    // empty one that closes the section.
    void drop_last_line() { lines_.removeLast(); }
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Creation and modification carry the same time and date, both from the one value passed in, so
// the two pairs cannot differ.
void add_header(EDS_Lines& out, const EDS_Objects& objects, const QDateTime& now) {
    const QString time = EDS_Time_Text(now.time());
    const QString date = EDS_Date_Text(now.date());
    const int receive = static_cast<int>(objects.Receive.size());
    const int transmit = static_cast<int>(objects.Transmit.size());
    out.add({"[FileInfo]", "FileName=MBus_CANopen.eds", "FileVersion=1", "FileRevision=0",
             "EDSVersion=4.0", "Description=Converter M-Bus / CANopen"});
    out.add(QStringLiteral("CreationTime=") + time);
    out.add(QStringLiteral("CreationDate=") + date);
    out.add({"CreatedBy=Korvex"});
    out.add(QStringLiteral("ModificationTime=") + time);
    out.add(QStringLiteral("ModificationDate=") + date);
    out.add({"ModifiedBy=Korvex",   "",
             "[DeviceInfo]",        "VendorName=Korvex",
             "VendorNumber=0x00",   "ProductName=Converter M-Bus / CANopen",
             "ProductNumber=113",   "RevisionNumber=0x0",
             "OrderCode=DU58113",   "BaudRate_10=1",
             "BaudRate_20=1",       "BaudRate_50=1",
             "BaudRate_125=1",      "BaudRate_250=1",
             "BaudRate_500=1",      "BaudRate_800=0",
             "BaudRate_1000=1",     "DynamicChannelsSupported=0",
             "GroupMessaging=0",    "LSS_Supported=0",
             "Granularity=0",       "SimpleBootUpSlave=1",
             "SimpleBootUpMaster=0"});
    out.add(QStringLiteral("NrOfRXPDO=%1").arg(receive));
    out.add(QStringLiteral("NrOfTXPDO=%1").arg(transmit));
    out.add({"",
             "[Comments]",
             "Lines=0",
             "",
             "[DummyUsage]",
             "Dummy0001=0",
             "Dummy0002=0",
             "Dummy0003=0",
             "Dummy0004=0",
             "Dummy0005=0",
             "Dummy0006=0",
             "Dummy0007=0",
             "",
             "[MandatoryObjects]",
             "SupportedObjects=3",
             "1=0x1000",
             "2=0x1001",
             "3=0x1018",
             "",
             "[OptionalObjects]"});
    // Three objects per PDO plus the eight fixed ones listed next: 2 receive and 1 transmit PDO
    // give 6 + 3 + 8 = 17. The other three fixed objects are counted under MandatoryObjects.
    out.add(QStringLiteral("SupportedObjects=%1").arg(3 * receive + 3 * transmit + 8));
    out.add({"1=0x1005", "2=0x1006", "3=0x1008", "4=0x1014", "5=0x1016", "6=0x1017", "7=0x1029",
             "8=0x1280"});
    // Numbering goes on from the eight entries just written, and the lambda carries it across all
    // six calls. With 17 objects the last entry is numbered 17, matching SupportedObjects.
    int n = 8;
    const auto list = [&](int base, int count) {
        for (int i = 0; i < count; ++i)
            out.add(QStringLiteral("%1=0x%2").arg(++n).arg(section(base + i)));
    };
    // The same order as the sections that EDS_Text writes: communication and mapping of each
    // direction first, then the data objects.
    list(receive_communication, receive);
    list(receive_mapping, receive);
    list(transmit_communication, transmit);
    list(transmit_mapping, transmit);
    list(receive_data, receive);
    list(transmit_data, transmit);
    out.add(QString());
    out.add(s("[ManufacturerObjects]"));
    // Counts indexes and not sub-indexes: one index with five sub-indexes is one object here.
    out.add(QStringLiteral("SupportedObjects=%1").arg(objects.SDO_Index_List.size()));
    int k = 0;
    for (const SDO_Index& index : objects.SDO_Index_List)
        out.add(QStringLiteral("%1=0x%2").arg(++k).arg(section(index.Index)));
    out.add(QString());
}

// One section of the fixed part. A row with a sub_count is followed by that many rows for its
// sub-indexes, as 1016 with 3 is followed by 1016sub0 to 1016sub2; a row added or removed there
// needs the count changed as well.
struct Fixed_Entry {
    const char* section;
    int sub_count; // a structure with this SubNumber; 0 for a variable
    const char* name;
    const char* type; // data type of a variable, object type of a structure
    const char* access;
    const char* value; // nullptr: no DefaultValue line
};

// clang-format off
constexpr Fixed_Entry fixed_entries[] = {
    {"1000",     0, "Device Type",                "0x0007", "const", "0x000101A4"},
    {"1001",     0, "Error Register",             "0x0005", "ro",    "0x00"},
    {"1005",     0, "COB-ID SYNC",                "0x0007", "rw",    "0x80000080"},
    {"1006",     0, "Communication Cycle Period", "0x0007", "rw",    "0x00000000"},
    {"1008",     0, "Manufacturer Device Name",   "0x0009", "const", "s1"},
    {"1014",     0, "COB-ID EMCY",                "0x0007", "ro",    "$NODEID+0x80"},
    {"1016",     3, "Heartbeat Consumer Entries", "0x08",   "",      nullptr},
    {"1016sub0", 0, "Number of Entries",          "0x0005", "ro",    "0x02"},
    {"1016sub1", 0, "Consumer Heartbeat Time 1",  "0x0007", "rw",    "0x00000000"},
    {"1016sub2", 0, "Consumer Heartbeat Time 2",  "0x0007", "rw",    "0x00000000"},
    {"1017",     0, "Producer Heartbeat Time",    "0x0006", "rw",    "0x000003E8"},
    {"1018",     5, "Identity Object",            "0x09",   "",      nullptr},
    {"1018sub0", 0, "number of entries",          "0x0005", "ro",    "0x4"},
    {"1018sub1", 0, "Vendor Id",                  "0x0007", "ro",    nullptr},
    {"1018sub2", 0, "Product Code",               "0x0007", "ro",    nullptr},
    {"1018sub3", 0, "Revision number",            "0x0007", "ro",    nullptr},
    {"1018sub4", 0, "Serial number",              "0x0007", "ro",    nullptr},
    {"1029",     2, "Error Behaviour",            "0x08",   "",      nullptr},
    {"1029sub0", 0, "Number of Entries",          "0x0005", "ro",    "1"},
    {"1029sub1", 0, "Communication Error",        "0x0005", "rw",    "0x0"},
    {"1280",     4, "Client SDO Parameter 1",     "0x09",   "",      nullptr},
    {"1280sub0", 0, "Number of Entries",          "0x0005", "ro",    "0x03"},
    {"1280sub1", 0, "COB-ID Client -> Server",    "0x0007", "rw",    nullptr},
    {"1280sub2", 0, "COB-ID Server -> Client",    "0x0007", "rw",    nullptr},
    {"1280sub3", 0, "Node ID of the SDO Server",  "0x0005", "rw",    nullptr},
};
// clang-format on

void add_fixed_objects(EDS_Lines& out) {
    for (const Fixed_Entry& e : fixed_entries) {
        // A structure uses the row's type as its object type and ignores access and value; a
        // variable uses it as its data type.
        if (e.sub_count > 0)
            out.structure(s(e.section), e.sub_count, s(e.name), e.type);
        else
            out.variable({.section = s(e.section),
                          .name = s(e.name),
                          .data_type = e.type,
                          .access = e.access,
                          .value = e.value ? s(e.value) : QString()});
    }
    // The section 1280sub3 runs straight into the next one.
    out.drop_last_line();
}

// Writes one structure with four sub-indexes per PDO. Names count from 1 while indexes count from
// 0, so the first receive PDO is at 0x1400 and its name ends in 1.
void add_communication(EDS_Lines& out, int base, const std::vector<EDS_PDO>& pdos,
                       const char* name) {
    for (int i = 0; i < static_cast<int>(pdos.size()); ++i) {
        const int index = base + i;
        out.structure(section(index), 4, s(name) + QString::number(i + 1), "0x09");
        out.variable({sub_section(index, 0), s("Number of Entries"), "0x0005", "ro", s("0x03")});
        // Padded to the full 32 bits: a COB-ID of 0x181 is written as 0x00000181, and a set top
        // bit shows up as a leading 8 or higher.
        out.variable({sub_section(index, 1), s("COB-ID"), "0x0007", "rw",
                      QStringLiteral("0x") + hex(pdos[static_cast<std::size_t>(i)].COB_ID, 8)});
        out.variable({sub_section(index, 2), s("Transmission Type"), "0x0005", "rw", s("0xFE")});
        out.variable({sub_section(index, 3), s("Inhibit Time"), "0x0006", "rw", s("0x0")});
    }
}

// Describes which data bytes each PDO carries. data_base must be the base that add_data gets for
// the same PDOs, because the entries point at the objects written there.
void add_mapping(EDS_Lines& out, int base, const std::vector<EDS_PDO>& pdos, int data_base,
                 const char* name, bool numbered) {
    for (int i = 0; i < static_cast<int>(pdos.size()); ++i) {
        const int index = base + i;
        const int d = pdos[static_cast<std::size_t>(i)].Dimension;
        // Sub-index 0 is counted too, so 8 data bytes give a SubNumber of 9, while the number of
        // entries below stays 0x08. Without numbering, the objects of the kind share one name.
        out.structure(section(index), d + 1,
                      s(name) + (numbered ? QString::number(i + 1) : QString()), "0x09");
        out.variable({sub_section(index, 0), s("Number of Entries"), "0x0005", "ro",
                      QStringLiteral("0x") + hex(static_cast<unsigned>(d), 2)});
        // An entry joins the data object's index, the byte's sub-index and its length of 8 bits.
        // Byte 3 of the second receive PDO is at 0x7001, sub-index 3, and gives 0x70010308.
        for (int k = 1; k <= d; ++k)
            out.variable({sub_section(index, k), QStringLiteral("Mapping Entry %1").arg(k),
                          "0x0007", "ro",
                          QStringLiteral("0x") + section(data_base + i) +
                              hex(static_cast<unsigned>(k), 2) + QStringLiteral("08")});
    }
}

// Writes the objects that the mapping entries point to, one sub-index per data byte. The list must
// hold no more than EDS_Max_PDOs, as the position of a PDO also selects its entry in byte_names.
void add_data(EDS_Lines& out, int base, const std::vector<EDS_PDO>& pdos, const char* name,
              const char* count_access, const char* byte_access,
              const std::array<const char*, EDS_Max_PDOs>& byte_names) {
    for (int i = 0; i < static_cast<int>(pdos.size()); ++i) {
        const int index = base + i;
        const int d = pdos[static_cast<std::size_t>(i)].Dimension;
        out.structure(section(index), d + 1, s(name) + QString::number(i + 1), "0x08");
        out.variable({sub_section(index, 0), s("Number of Entries"), "0x0005", count_access,
                      QStringLiteral("0x") + hex(static_cast<unsigned>(d), 2)});
        // These bytes are marked as mappable, unlike the other variables. Byte 2 of the first
        // receive PDO is named b2 and stands in section 7000sub2.
        for (int k = 1; k <= d; ++k)
            out.variable({.section = sub_section(index, k),
                          .name = s(byte_names[static_cast<std::size_t>(i)]) + QString::number(k),
                          .data_type = "0x0005",
                          .access = byte_access,
                          .value = s("0x00"),
                          .mapping = "1"});
    }
}

struct Quantity_Type {
    const char* type;
    const char* low;
    const char* high;
    const char* value;
};

// The default covers the remaining counts, 0 and 3 as well as 4 and above, and describes them with
// the 32-bit type and limits.
Quantity_Type quantity_type(int quantity) {
    switch (quantity) {
    case 1:
        return {"0x0005", "0x00", "0xFF", "0x00"};
    case 2:
        return {"0x0006", "0x0000", "0xFFFF", "0x0000"};
    default:
        return {"0x0007", "0x00000000", "0xFFFFFFFF", "0x00000000"};
    }
}

// Expects each record to hold at least one sub-index, sorted by number, as Server_Reader leaves
// them; front and back must not be called on an empty list.
void add_manufacturer_objects(EDS_Lines& out, const std::vector<SDO_Index>& list) {
    for (const SDO_Index& record : list) {
        const auto& subs = record.Sub_Indexs;
        const int m = static_cast<int>(subs.size());
        const bool from_zero = subs.front().Sub == 0;
        // Without a sub-index 0 in the table, one is added and counted. Sub-indexes 1, 2 and 5
        // give a SubNumber of 4 and a sub-index 0 with the value 0x05; sub-indexes 0 and 1 give 2
        // and nothing is added.
        out.structure(section(record.Index), from_zero ? m : m + 1, s("App Vars"), "0x9");
        if (!from_zero)
            out.variable({.section = sub_section(record.Index, 0),
                          .name = s("Largest Sub-Index supported"),
                          .data_type = "0x0005",
                          .access = "ro",
                          .value = QStringLiteral("0x") + hex(subs.back().Sub, 2),
                          .object_type = "0x7"});
        // Written line by line because these sections carry a LowLimit and a HighLimit, which
        // EDS_Lines::variable does not write.
        for (const SDO_Sub_Type& sub : subs) {
            const Quantity_Type q = quantity_type(sub.Quantity);
            out.add(u'[' + sub_section(record.Index, sub.Sub) + u']');
            out.add({"ParameterName=Application Variable", "ObjectType=0x7"});
            out.add(QStringLiteral("DataType=") + s(q.type));
            out.add(QStringLiteral("LowLimit=") + s(q.low));
            out.add(QStringLiteral("HighLimit=") + s(q.high));
            out.add(QStringLiteral("DefaultValue=") + s(q.value));
            out.add(QStringLiteral("AccessType=") + (sub.Readonly ? s("ro") : s("rw")));
            out.add({"PDOMapping=0", ""});
        }
    }
}

} // namespace

EDS_Read Read_EDS_Objects(const QString& project_folder) {
    EDS_Read result;
    // No folder means no objects and no error, so the caller still gets a file with the fixed
    // objects alone.
    if (project_folder.isEmpty())
        return result;
    const QString pdo = platform::join_path({project_folder, QStringLiteral("PDO_CANopen.xml")});
    const QString server =
        platform::join_path({project_folder, QStringLiteral("SDO_Server_CANopen.xml")});
    // The PDOs must come first: the server reader's clash check is built from the lists that this
    // call fills.
    result.error = read_pdos(pdo, result.objects);
    if (!result.error)
        result.error = Server_Reader(server, result.objects).read();
    // Drops whatever was read before the failure, so a result with an error never carries half a
    // description.
    if (result.error)
        result.objects = {};
    return result;
}

// The month comes first and both it and the day are padded: 7 March 2024 gives 03-07-2024.
QString EDS_Date_Text(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString EDS_Time_Text(const QTime& time) {
    // The remainder 0 stands for both midnight and noon and is shown as 12: 00:30 gives 12:30AM,
    // 12:30 gives 12:30PM and 13:05 gives 01:05PM.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2%3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Does no checks of its own and relies on the limits that Read_EDS_Objects enforces. The time is
// passed in, so the same objects and time give the same bytes.
QByteArray EDS_Text(const EDS_Objects& objects, const QDateTime& now) {
    EDS_Lines out;
    add_header(out, objects, now);
    add_fixed_objects(out);
    add_communication(out, receive_communication, objects.Receive,
                      "Receive PDO Communication Parameter ");
    add_mapping(out, receive_mapping, objects.Receive, receive_data,
                "Receive PDO Mapping Parameter", false);
    add_communication(out, transmit_communication, objects.Transmit,
                      "Transmit PDO Communication Parameter ");
    add_mapping(out, transmit_mapping, objects.Transmit, transmit_data,
                "Transmit PDO Mapping Parameter ", true);
    // The two directions differ in the access of the byte count and of the bytes, and each has its
    // own set of byte names.
    add_data(out, receive_data, objects.Receive, "RPDO", "ro", "rww", receive_byte_names);
    add_data(out, transmit_data, objects.Transmit, "TPDO", "rw", "rwr", transmit_byte_names);
    add_manufacturer_objects(out, objects.SDO_Index_List);
    out.add(QString());
    return platform::encode_cp1252(crlf_text(out.lines()));
}

// On an error the bytes stay empty and the error is handed on unchanged, so no partial file text
// comes out.
Desc_Text EDS_File_Text(const QString& project_folder, const QDateTime& now) {
    const EDS_Read read = Read_EDS_Objects(project_folder);
    if (read.error)
        return Desc_Text{.error = read.error};
    return Desc_Text{.bytes = EDS_Text(read.objects, now)};
}

} // namespace descfiles
