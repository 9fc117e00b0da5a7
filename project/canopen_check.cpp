/*
 * Holds the field rules of three kinds of file as constant tables and finds the first cell that
 * breaks one. Controllo_dati() picks the layout and rules by file and hands the two tables in turn
 * to check_table(), which goes row by row and asks passes() about one rule at a time. The order of
 * the rules matters: a column's range and the row's size are checked before the rules that build
 * on them. check_message() then words the failure and needs the same file value, as the row prefix
 * depends on it.
 */
#include "canopen_check.h"

#include "platform/int_parse.h"
#include "platform/xml_text.h"

#include <array>
#include <span>

namespace project {
namespace {

enum class Rule {
    within,    // passes from low to high
    excluding, // fails from low to high and from low2 to high2
    n_byte,    // passes for 1, 2 and 4
    address,   // a byte address, checked only when the size is at least `from_size`
};

// One rule for one column, counted from 1. low2 and high2 serve `excluding` alone, size_column and
// from_size `address` alone; the builders below leave fields a rule does not use at 0.
struct Field_Check {
    int column;
    Rule rule;
    int text;
    int low = 0;
    int high = 0;
    int low2 = 0;
    int high2 = 0;
    int size_column = 0;
    int from_size = 0;
};

constexpr Field_Check within(int column, int low, int high, int text) {
    return {.column = column, .rule = Rule::within, .text = text, .low = low, .high = high};
}
constexpr Field_Check excluding(int column, int low, int high, int low2, int high2, int text) {
    return {.column = column,
            .rule = Rule::excluding,
            .text = text,
            .low = low,
            .high = high,
            .low2 = low2,
            .high2 = high2};
}
constexpr Field_Check n_byte(int column, int text) {
    return {.column = column, .rule = Rule::n_byte, .text = text};
}
constexpr Field_Check address(int column, int size_column, int from_size, int text) {
    return {.column = column,
            .rule = Rule::address,
            .text = text,
            .size_column = size_column,
            .from_size = from_size};
}

constexpr int max_time = 100000000;

// The checks of each table in the order they run; texts are language-table numbers.
// clang-format off
constexpr Field_Check receive_pdo[] = {
    within(1, 0, 0x7FF, 1869),
    within(2, 1, 8, 1870),
    address(3, 2, 1, 1871), address(4, 2, 2, 1872), address(5, 2, 3, 1873), address(6, 2, 4, 1874),
    address(7, 2, 5, 1875), address(8, 2, 6, 1876), address(9, 2, 7, 1877), address(10, 2, 8, 1878),
    within(11, 0, max_time, 1879),
};
// An address rule reads as column, size column, least size: with 3 in column 2, columns 3 to 5 are
// checked and 6 to 10 are left alone. The ranges match those of receive_pdo; the text numbers
// differ.
constexpr Field_Check transmit_pdo[] = {
    within(1, 0, 0x7FF, 1880),
    within(2, 1, 8, 1881),
    address(3, 2, 1, 1882), address(4, 2, 2, 1883), address(5, 2, 3, 1884), address(6, 2, 4, 1885),
    address(7, 2, 5, 1886), address(8, 2, 6, 1887), address(9, 2, 7, 1888), address(10, 2, 8, 1889),
    within(11, 0, max_time, 1890),
};
// N Byte is 1, 2 or 4 when the addresses are reached: bytes 3 and 4 belong to size 4.
constexpr Field_Check client_read[] = {
    within(1, 1, 127, 1761),
    within(2, 0x1000, 0xFFFF, 1762),
    within(3, 0, 0xFF, 1763),
    n_byte(4, 1764),
    within(5, 1, max_time, 1765),
    address(6, 4, 1, 1766), address(7, 4, 2, 1767), address(8, 4, 4, 1768), address(9, 4, 4, 1769),
};
// Unlike in client_read, the addresses begin at column 7 and column 5 may be 0.
constexpr Field_Check client_write[] = {
    within(1, 1, 127, 1770),
    within(2, 0x1000, 0xFFFF, 1771),
    within(3, 0, 0xFF, 1772),
    n_byte(4, 1773),
    within(5, 0, max_time, 1774),
    address(7, 4, 1, 1775), address(8, 4, 2, 1776), address(9, 4, 4, 1777), address(10, 4, 4, 1778),
};
// The excluded indexes belong to the data objects of the 30 receive and 30 transmit PDOs.
constexpr Field_Check server_read[] = {
    within(1, 0x2000, 0x7FFF, 1649),
    excluding(1, 0x7000, 0x701D, 0x7050, 0x706D, 1650),
    within(2, 0, 0xFF, 1651),
    n_byte(3, 1652),
    address(4, 3, 1, 1653), address(5, 3, 2, 1654), address(6, 3, 4, 1655), address(7, 3, 4, 1656),
};
// An index of 0x7005 passes the first rule and fails the second, so it gets the second text. Each
// excluded range spans 30 indexes, as 0x7000 to 0x701D does.
constexpr Field_Check server_write[] = {
    within(1, 0x2000, 0x7FFF, 1657),
    excluding(1, 0x7000, 0x701D, 0x7050, 0x706D, 1658),
    within(2, 0, 0xFF, 1659),
    n_byte(3, 1660),
    address(4, 3, 1, 1661), address(5, 3, 2, 1662), address(6, 3, 4, 1663), address(7, 3, 4, 1664),
};

struct File_Checks {
    int error_row_text;
    std::span<const Field_Check> tables[2];
};
// In the order of Access_File.
constexpr std::array<File_Checks, 3> checks_of_file{{
    {1868, {receive_pdo, transmit_pdo}},
    {1760, {client_read, client_write}},
    {1648, {server_read, server_write}},
}};
// clang-format on

const File_Checks& file_checks(Access_File file) {
    // The file's number is the index, so checks_of_file has to stay in step with the enum; at()
    // throws for a value beyond the three entries.
    return checks_of_file.at(static_cast<std::size_t>(file));
}

// A checked cell as an integer; a text that is no number is -1 and fails every range.
int cell_value(const Table_Row& row, int column) {
    return platform::parse_int32(table_cell(row, column)).value_or(-1);
}

bool passes(const Field_Check& check, const Table_Row& row) {
    const int value = cell_value(row, check.column);
    switch (check.rule) {
    case Rule::within:
        return value >= check.low && value <= check.high;
    case Rule::excluding:
        // A cell that is no number is -1 and would pass here; the `within` rule on the same
        // column, which comes earlier in the tables, has refused it by then.
        return !(value >= check.low && value <= check.high) &&
               !(value >= check.low2 && value <= check.high2);
    case Rule::n_byte:
        return value == 1 || value == 2 || value == 4;
    case Rule::address:
        // The size cell has passed its own rule before this is reached. With N Byte 2, the
        // addresses that belong to size 4 pass whatever they hold.
        if (cell_value(row, check.size_column) < check.from_size)
            return true;
        return value >= 0 && value < data_area_bytes;
    }
    return false;
}

// Leaves `text` at 0, which makes check_message() take own_text.
Check_Failure own_failure(const Table_Layout& layout, int table, int row,
                          const platform::Message& words, int column = 1) {
    return {.table = table,
            .row = row,
            .column = column,
            .own_text =
                platform::Message(u"!! [%1] %2", shell::table_text(layout.title_text), words)};
}

// Every cell of a written row is stored as typed, so none may hold a character that no XML
// file can carry; the cell is named by its attribute.
std::optional<Check_Failure> unsavable_cell(const Table_Layout& layout, int table, int r,
                                            const Table_Row& row) {
    for (int column = 1; column <= layout.columns(); ++column) {
        const auto reason = platform::non_xml_text_reason(table_cell(row, column));
        if (!reason)
            continue;
        return own_failure(
            layout, table, r + 1,
            platform::Message(u"%1 %2", shell::table_text(layout.header_text + column), *reason),
            column);
    }
    return std::nullopt;
}

std::optional<Check_Failure> check_table(const Table_Layout& layout,
                                         std::span<const Field_Check> checks, int table,
                                         const Table_Rows& rows) {
    const Table_Extent extent = table_extent(layout, rows);
    // Rows beyond the capacity are not checked one by one; the excess is refused after the loop,
    // so a fault in a row that fits is reported first.
    const int checked = std::min(extent.rows, layout.capacity);
    for (int r = 0; r < checked; ++r) {
        const Table_Row& row = rows[static_cast<std::size_t>(r)];
        if (auto failure = unsavable_cell(layout, table, r, row))
            return failure;
        for (const Field_Check& check : checks) {
            if (passes(check, row))
                continue;
            Check_Failure failure{
                .table = table, .row = r + 1, .column = check.column, .text = check.text};
            // The text of an address failure is followed by the highest address allowed, 5999.
            if (check.rule == Rule::address)
                failure.limit = data_area_bytes - 1;
            return failure;
        }
    }
    // Points at the first row that does not fit, such as row 31 with a capacity of 30.
    if (extent.rows > layout.capacity)
        return own_failure(layout, table, layout.capacity + 1, capacity_refusal(layout));
    // A negative stray_row gives no refusal. Otherwise the failure points at the row just after
    // the counted ones, while the words are made from the stray row.
    if (extent.stray_row >= 0)
        return own_failure(layout, table, extent.rows + 1, end_refusal(extent.stray_row));
    return std::nullopt;
}

} // namespace

std::optional<Check_Failure> Controllo_dati(Access_File file, const Access_Tables& tables) {
    const Access_File_Layout& layout = access_file_layout(file);
    const File_Checks& checks = file_checks(file);
    for (int t = 0; t < 2; ++t) {
        const auto i = static_cast<std::size_t>(t);
        if (auto failure = check_table(layout.tables[i], checks.tables[i], t, tables.tables[i]))
            return failure;
    }
    return std::nullopt;
}

QString check_message(Access_File file, const Check_Failure& failure,
                      const shell::Lang_Table& lang) {
    // No separators are added between the parts, so any blank has to come from the texts
    // themselves.
    QString text = lang.text(file_checks(file).error_row_text) + QString::number(failure.row);
    text += failure.text != 0 ? lang.text(failure.text) : failure.own_text.text(lang);
    if (failure.limit)
        text += QString::number(*failure.limit);
    return text;
}

} // namespace project
