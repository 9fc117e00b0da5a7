// Files that another program wrote in an encoding whose converter keeps a state, or gives
// several characters for one byte sequence, read by every reader of the program: each is read
// as iconv reads it, or refused at a place, and the reading stays within a fixed bound of
// memory, however the converter behaves. Each reading runs in a child process whose address
// space may grow by that bound only: past it, an allocation fails and the child does not end
// well.
#include "platform/paths.h"
#include "project/canopen_files.h"
#include "project/network_file.h"
#include "project/pargen_file.h"
#include "shell/settings_file.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/stateful_encodings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace {

using test_support::read_file;
using test_support::write_file;

// What a reading of a file of at most some 40 KB may take: the text, its UTF-8 and the
// document many times over.
constexpr rlim_t memory_bound = 32 * 1024 * 1024;

// Where the texts go in each file: the writers put this in, the test the encoded text.
const QString placeholder = QStringLiteral("@@@");

// A reader's outcome as one text: its error, or what it read.
using Reading = std::string;

std::string error_text(const std::optional<platform::File_Error>& error) {
    if (!error)
        return {};
    return "refused at " + std::to_string(error->line) + ":" + std::to_string(error->column) +
           ": " + error->english_text().toStdString();
}

struct Reader {
    const char* name;
    const char* file;
    // Writes the file in UTF-8 through the program's writer, with `text` in its texts.
    std::function<void(const QString& folder, const QString& text)> write;
    // Reads it: "refused at line:column: ..." or what it read, to compare.
    std::function<Reading(const QString& folder)> read;
};

std::ostream& operator<<(std::ostream& out, const Reader& r) {
    return out << r.name;
}

QString path_in(const QString& folder, const char* file) {
    return platform::join_path({folder, QString::fromLatin1(file)});
}

Reader access_reader(const char* name, project::Access_File kind, const char* file,
                     std::size_t columns) {
    return {name, file,
            [=](const QString& folder, const QString& text) {
                project::Table_Row row(columns, QStringLiteral("1"));
                row.back() = text;
                const project::Access_Tables tables{{project::Table_Rows{row}, {}}};
                ASSERT_FALSE(project::write_access_file(kind, tables, path_in(folder, file)));
            },
            [=](const QString& folder) -> Reading {
                project::Access_Tables tables;
                const auto error = project::read_access_file(kind, path_in(folder, file), tables);
                if (error)
                    return error_text(error);
                QStringList cells;
                for (const project::Table_Rows& rows : tables.tables)
                    for (const project::Table_Row& row : rows)
                        cells += QStringList(row.begin(), row.end());
                return cells.join(u'\x1F').toStdString();
            }};
}

std::vector<Reader> readers() {
    return {
        {"settings", "Kombra.xml",
         [](const QString& folder, const QString& text) {
             shell::Program_State state(3);
             state.Path_Exe = folder;
             state.Name_Project = text;
             ASSERT_FALSE(shell::Save_Setting(state));
         },
         [](const QString& folder) -> Reading {
             shell::Program_State state(3);
             state.Path_Exe = folder;
             if (const auto error = shell::Read_Settings(state))
                 return error_text(error);
             return (state.Name_Project + u'\x1F' + state.IP_Address + u'\x1F' + state.Language)
                 .toStdString();
         }},
        {"pargen", "ParGen.xml",
         [](const QString& folder, const QString& text) {
             project::ParGen_Values values;
             values.PROFINET_NAME_STA = text;
             ASSERT_FALSE(project::write_pargen(path_in(folder, "ParGen.xml"), values, 5));
         },
         [](const QString& folder) -> Reading {
             const project::ParGen_Read read =
                 project::read_pargen(path_in(folder, "ParGen.xml"), 5);
             if (read.error)
                 return error_text(read.error);
             return read.values.PROFINET_NAME_STA.toStdString();
         }},
        {"network", "M_Bus.xml",
         [](const QString& folder, const QString& text) {
             project::TNodo node;
             node.Enable = true;
             node.MBus_Type = 1;
             node.Description = text;
             project::TVariabile variable;
             variable.Description = text;
             node.Var_List.push_back(variable);
             ASSERT_FALSE(project::write_network(path_in(folder, "M_Bus.xml"), {node}, 3));
         },
         [](const QString& folder) -> Reading {
             const project::Network_Read read =
                 project::read_network(path_in(folder, "M_Bus.xml"), 3);
             if (read.error)
                 return error_text(read.error);
             QStringList texts;
             for (const project::TNodo& node : read.nodes) {
                 texts << node.Description;
                 for (const project::TVariabile& variable : node.Var_List)
                     texts << variable.Description;
             }
             return texts.join(u'\x1F').toStdString();
         }},
        access_reader("pdo", project::Access_File::PDO, "PDO_CANopen.xml", 12),
        access_reader("sdo_client", project::Access_File::SDO_Client, "SDO_Client_CANopen.xml", 10),
        access_reader("sdo_server", project::Access_File::SDO_Server, "SDO_Server_CANopen.xml", 8),
    };
}

// The file the reader's writer writes with the placeholder, declaring `encoding`, with
// `text` (in that encoding) where the placeholder was.
QByteArray file_in(const Reader& reader, const char* encoding, const QByteArray& text) {
    QTemporaryDir dir;
    reader.write(dir.path(), placeholder);
    QByteArray file = read_file(path_in(dir.path(), reader.file));
    file.replace(placeholder.toLatin1(), text);
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" + file;
}

// What reading `file` must give: when iconv reads the declaration as itself and the whole
// file, what the reader reads from iconv's text in UTF-8; else a refusal at some place.
std::optional<Reading> expected_reading(const Reader& reader, const char* encoding,
                                        const QByteArray& file) {
    const qsizetype declaration_end = file.indexOf('\n');
    const auto whole = test_support::iconv_whole("UTF-8", encoding, file + "\n");
    if (!whole || !whole->startsWith(file.first(declaration_end) + '\n') || !whole->endsWith('\n'))
        return std::nullopt;
    QTemporaryDir dir;
    EXPECT_TRUE(write_file(path_in(dir.path(), reader.file),
                           whole->sliced(declaration_end + 1).chopped(1)));
    return reader.read(dir.path());
}

struct Bounded_Case {
    std::string name;
    QByteArray file;
    std::optional<Reading> expected; // nullopt: a refusal with a place
};

// Reads each case's file in turn in one child process held to the memory bound; empty when
// each reads as it should, else what went wrong first.
std::string read_in_bounded_child(const Reader& reader, const std::vector<Bounded_Case>& cases) {
    QTemporaryDir dir;
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::limit_address_space_growth(memory_bound))
            return "no memory bound";
        for (const Bounded_Case& c : cases) {
            if (!write_file(path_in(dir.path(), reader.file), c.file))
                return c.name + ": the file cannot be written";
            const Reading got = reader.read(dir.path());
            const bool refused_with_place =
                got.rfind("refused at ", 0) == 0 && got.rfind("refused at 0:", 0) != 0;
            if (c.expected ? got != *c.expected : !refused_with_place)
                return c.name + ": expected " +
                       (c.expected ? c.expected->substr(0, 300) : "a refusal with a place") +
                       ", read " + got.substr(0, 300);
        }
        return {};
    });
    if (end.exit_code != 0)
        return "the reading did not end well (exit " + std::to_string(end.exit_code) + ")";
    return end.said;
}

class Stateful_Encodings : public ::testing::TestWithParam<Reader> {};

TEST_P(Stateful_Encodings, ReadAsIconvReadsThemOrRefusedWithinTheMemoryBound) {
    const Reader& reader = GetParam();
    std::vector<Bounded_Case> cases;
    const auto add = [&](const std::string& name, const char* encoding, const QByteArray& text) {
        const QByteArray file = file_in(reader, encoding, text);
        cases.push_back({name, file, expected_reading(reader, encoding, file)});
    };
    for (const char* encoding : test_support::stateful_encodings) {
        const test_support::Written_Text text = test_support::written_in(encoding, 6000);
        ASSERT_GT(text.samples_beyond_ascii, 0) << encoding;
        add(encoding, encoding, text.bytes);
        // One sample alone, 1500 to 1503 times, so that its end falls at each place of the
        // last byte sequence.
        for (int count = 1500; count < 1504; ++count) {
            const QByteArray dense = test_support::dense_text(encoding, count);
            ASSERT_FALSE(dense.isEmpty()) << encoding;
            add(std::string(encoding) + " dense " + std::to_string(count), encoding, dense);
        }
    }
    EXPECT_EQ(read_in_bounded_child(reader, cases), "");
}

INSTANTIATE_TEST_SUITE_P(Readers, Stateful_Encodings, ::testing::ValuesIn(readers()),
                         [](const auto& info) { return std::string(info.param.name); });

// A Kombra.xml in Shift_JISX0213 that holds only the project name, made of the pair 86 63,
// U+00E6 U+0300 in the JIS X 0213 table, 1 to 400 times (171 among them): the name is read
// whole, and the values the file leaves out take their defaults.
TEST(Stateful_Encodings, SettingsFileWithPairsOfTwoCharactersInItsProjectName) {
    const Reader reader = readers().front();
    std::vector<Bounded_Case> cases;
    for (int count = 1; count <= 400; ++count) {
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"Shift_JISX0213\"?>\n"
                                "<Conf_Settings><lastproj><projectname>" +
                                QByteArray("\x86\x63").repeated(count) +
                                "</projectname></lastproj></Conf_Settings>\n";
        const QString read =
            QStringLiteral("\u00E6\u0300").repeated(count) + QString::fromLatin1("\x1F"
                                                                                 "192.168.2.205"
                                                                                 "\x1F"
                                                                                 "English");
        cases.push_back({std::to_string(count) + " times", file, read.toStdString()});
    }
    EXPECT_EQ(read_in_bounded_child(reader, cases), "");
}

} // namespace
