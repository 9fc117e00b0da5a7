// The job file of the update over Ethernet, read back with a parser of its own and
// compared with the format table.
#include "compiler/job_file.h"
#include "support/files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The children of an element, name and text, in order.
Fields children(const pugi::xml_node& node) {
    // Only an element's own text is taken, so an element that holds just other elements appears
    // with an empty string. That is why Protections and Operations are expected as empty fields of
    // the root and are then read separately.
    Fields fields;
    for (const pugi::xml_node& child : node.children())
        fields.emplace_back(child.name(), child.text().get());
    return fields;
}

// One operation of the table: M stands for the firmware folder, B for the bin folder.
struct Expected_Operation {
    // The first letter is a placeholder that expected_operation replaces with the real folder; the
    // rest, slash included, is kept.
    const char* file;
    const char* start;
    bool firmware;
    // Governs four children at once: the write flag, its address, its command and its data are
    // present together or absent together.
    const char* wid_write; // nullptr: no internal-data children
    // Option 1 overrides this for firmware operations, see the end of expected_operation.
    const char* app_after; // for the option "Firmware + Configuration"
    // An empty string still expects the element, with no text in it.
    const char* protection;
};

// clang-format off
struct Type_Case {
    int type;
    const char* title;
    // The identifiers expected under Protections, one element each and in this order. An
    // operation's own protection text is a separate value and may join two of them with a comma.
    std::vector<const char*> protections;
    // The order is part of the expectation, because the operations are compared as a list. The
    // other options use a filtered subset of the same rows.
    std::vector<Expected_Operation> operations; // "Firmware + Configuration"
};
// The two identifiers that types 1 and 2 share between several operations, written as the single
// comma-separated text the job file carries.
const char* const P1 = "0x58138000, 0x58138001";
const char* const P2 = "0x58150000, 0x58150001";
const Type_Case type_cases[] = {
    {1, "Korvex - SW58138 Netload Update", {"0x58138000", "0x58138001", "0x58138209"}, {
        {"M/Sim58150.sim",      "0x8000",  true,  "0", "0", P1},
        {"M/Sim58150_B209.sim", "0x8000",  true,  "0", "0", "0x58138209"},
        {"B/bank.bin",          "0x50000", false, nullptr, "1", P1},
        {"B/bank1.bin",         "0x68000", false, nullptr, "0", "0x58138209"},
        {"B/bank2.bin",         "0x50800", false, nullptr, "1", "0x58138209"}}},
    {2, "Korvex - SW58150 Netload Update", {"0x58150000", "0x58150001", "0x58150209"}, {
        {"M/Sim58150.sim",      "0x8000",  true,  "0", "0", P2},
        {"M/Sim58150_B209.sim", "0x8000",  true,  "0", "0", "0x58150209"},
        {"B/bank.bin",          "0x50000", false, nullptr, "1", P2},
        {"B/bank1.bin",         "0x68000", false, nullptr, "0", "0x58150209"},
        {"B/bank2.bin",         "0x50800", false, nullptr, "1", "0x58150209"}}},
    {3, "Korvex - SW58118 Netload Update", {"0x58118000"}, {
        {"M/Sim58118K.sim", "0x8000",  true,  "0", "0", ""},
        {"B/bank2.bin",     "0x50800", false, nullptr, "0", ""},
        {"B/bank1.bin",     "0x68000", false, "0", "1", ""}}},
    {4, "Korvex - SW58475 Netload Update", {"0x58475000", "0x58475001"}, {
        {"M/Sim58475.sim",  "0x8000",  true,  "0", "0", ""},
        {"B/bank2.bin",     "0x50800", false, nullptr, "0", ""},
        {"B/bank1.bin",     "0x68000", false, "1", "1", ""}}},
    {5, "Korvex - SW58207 Netload Update", {"0x58207000", "0x58207001"}, {
        {"M/Sim58207.sim",  "0x8000",  true,  "0", "0", ""},
        {"B/bank2.bin",     "0x50800", false, nullptr, "0", ""},
        {"B/bank1.bin",     "0x68000", false, "1", "1", ""}}},
    {6, "Korvex - SW58113 Netload Update", {"0x58113000"}, {
        {"M/Sim58113.sim",  "0x8000",  true,  "0", "0", ""},
        {"B/bank2.bin",     "0x50800", false, nullptr, "0", ""},
        {"B/bank1.bin",     "0x68000", false, "0", "1", ""}}},
};
// clang-format on

Fields expected_operation(const Expected_Operation& op, int option, bool read_back,
                          const std::string& master, const std::string& bin) {
    const std::string file = std::string(op.file);
    // For example, "M/Sim58150.sim" becomes the master folder followed by "/Sim58150.sim", and
    // "B/bank.bin" becomes the bin folder followed by "/bank.bin".
    const std::string path = (file[0] == 'M' ? master : bin) + file.substr(1);
    // Fields are listed in the order the elements must have in the file: the comparison is between
    // vectors of pairs, so a swapped or extra child fails just like a wrong value.
    Fields f{{"Ope_Protection_Enabled", op.protection},
             {"Ope_GoToBoot_Before", "0"},
             {"Ope_GoToApp_Before", "0"},
             {"Ope_IP_Address", ""},
             {"Ope_Port", "2008"},
             {"Ope_Port_Sec", "2007"},
             {"Ope_Erase_Memory", "0"},
             {"Ope_FileName", path},
             {"Ope_Start_Address", op.start},
             {"Ope_Memory_Type", "0"},
             {"Ope_Bank_Type", op.firmware ? "1" : "2"},
             {"Ope_Read_Back", read_back ? "1" : "0"},
             {"Ope_Write_CSS", op.firmware ? "1" : "0"},
             {"Ope_Address_CSS", op.firmware ? "0x78100" : "0x50100"},
             {"Ope_Command_CSS", "0x0B"}};
    // These four come after the checksum fields and before Ope_GoToApp_After. Bank operations
    // without internal data skip straight to that last field.
    if (op.wid_write) {
        f.push_back({"Ope_Write_Internal_Data", op.wid_write});
        f.push_back({"Ope_WID_Address", "0x78200"});
        f.push_back({"Ope_WID_Command", "0x0B"});
        // Firmware expects an empty data element, while a bank file that writes internal data
        // expects four bytes. In the table that applies to bank1.bin of types 3 to 6.
        f.push_back({"Ope_WID_Data", op.firmware ? "" : "0x00, 0x00, 0x00, 0x01"});
    }
    // Firmware alone goes back to the application after the firmware.
    f.push_back({"Ope_GoToApp_After", op.firmware && option == 1 ? "1" : op.app_after});
    return f;
}

// Runs six types, three options and both read-back settings, 36 jobs in all, through the same
// path, so each job after the first also has to replace its predecessor.
TEST(Job_File, EveryTypeOptionAndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString job_path = dir.filePath("Netload_Update.xml");
    const std::string master = dir.filePath("MASTER").toStdString();
    // The space in the folder name makes the test cover project paths that contain one; the path
    // must come back from the XML unchanged.
    const std::string bin = dir.filePath("PROJECTS/P 1/bin").toStdString();
    for (const Type_Case& t : type_cases) {
        // Option 0 is firmware and configuration, 1 firmware alone, 2 configuration alone.
        for (int option : {0, 1, 2}) {
            for (bool read_back : {false, true}) {
                SCOPED_TRACE(testing::Message() << "type " << t.type << " option " << option
                                                << " read back " << read_back);
                const compiler::Job_Inputs job{
                    t.type,    QStringLiteral("192.168.2.205"), option,
                    read_back, dir.filePath("MASTER"),          dir.filePath("PROJECTS/P 1")};
                // An empty result means success; a value is the error. ASSERT is used because the
                // file is parsed next.
                ASSERT_FALSE(compiler::Write_Job_File(job, job_path).has_value());

                const QByteArray bytes = test_support::read_file(job_path);
                pugi::xml_document doc;
                ASSERT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
                // pugixml's default parsing drops the XML declaration and comments, so the first
                // child of the document is the root element.
                const pugi::xml_node root = doc.first_child();
                EXPECT_STREQ(root.name(), "Netload_Update");
                // Only the title varies with the type. The two empty entries at the end are the
                // containers whose contents are checked below.
                const Fields head{{"Version", "1000"},
                                  {"Title", t.title},
                                  {"IP_Address_Dev", "192.168.2.205"},
                                  {"Application_Port", "10000"},
                                  {"Boot_Port", "2008"},
                                  {"Boot_Port_Sec", "2007"},
                                  {"Address_Protection", "0x78000"},
                                  {"Protections", ""},
                                  {"Operations", ""}};
                EXPECT_EQ(children(root), head);
                Fields protections;
                for (const char* id : t.protections)
                    protections.emplace_back("Protection", id);
                EXPECT_EQ(children(root.child("Protections")), protections);

                std::vector<Fields> expected;
                // Option 0 keeps each row, 1 drops the bank rows and 2 drops the firmware rows.
                // For type 3 this gives three, one and two operations.
                for (const Expected_Operation& op : t.operations)
                    if ((op.firmware && option != 2) || (!op.firmware && option != 1))
                        expected.push_back(expected_operation(op, option, read_back, master, bin));
                std::vector<Fields> written;
                for (const pugi::xml_node& op : root.child("Operations").children()) {
                    // The name is checked here because children returns only what lies inside the
                    // element, not the element's own name.
                    EXPECT_STREQ(op.name(), "Operation");
                    written.push_back(children(op));
                }
                EXPECT_EQ(written, expected);
            }
        }
    }
}

// Spells the result out as literals, independently of the expectation table: bank2.bin has to come
// before bank1.bin, each with its own start address.
TEST(Job_File, ConfigurationOfTypeThreeWritesTwoBankOperations) {
    QTemporaryDir dir;
    const QString job_path = dir.filePath("Netload_Update.xml");
    ASSERT_FALSE(compiler::Write_Job_File({3, "10.0.0.7", 2, true, "/m", "/p"}, job_path));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(job_path.toStdString().c_str()));
    std::vector<std::string> files;
    for (const pugi::xml_node& op : doc.child("Netload_Update").child("Operations").children())
        files.push_back(std::string(op.child("Ope_FileName").text().get()) + " @ " +
                        op.child("Ope_Start_Address").text().get());
    EXPECT_EQ(files, (std::vector<std::string>{"/p/bin/bank2.bin @ 0x50800",
                                               "/p/bin/bank1.bin @ 0x68000"}));
}

// Checks replacement, permissions and leftovers together, since all three depend on how the file
// is put in place.
TEST(Job_File, SecondJobReplacesTheFirstAndOnlyTheOwnerMayReadIt) {
    QTemporaryDir dir;
    const QString job_path = dir.filePath("Netload_Update.xml");
    // The filler is much longer than a small job, so a writer that overwrote without truncating
    // would leave a run of x behind, which the check for "xxx" finds.
    ASSERT_TRUE(test_support::write_file(job_path, QByteArray(5000, 'x')));
    ASSERT_FALSE(compiler::Write_Job_File({2, "10.0.0.1", 0, true, "/m", "/p"}, job_path));
    // Type 3 with option 1 has a single firmware operation, while the job before it had five. The
    // count of one below therefore also shows that nothing was appended.
    ASSERT_FALSE(compiler::Write_Job_File({3, "10.0.0.2", 1, false, "/m", "/p"}, job_path));
    const QByteArray bytes = test_support::read_file(job_path);
    EXPECT_FALSE(bytes.contains("10.0.0.1"));
    EXPECT_FALSE(bytes.contains("xxx"));
    EXPECT_TRUE(bytes.contains("<IP_Address_Dev>10.0.0.2</IP_Address_Dev>"));
    EXPECT_EQ(bytes.count("<Operation>"), 1);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(job_path).constData(), &info), 0);
    // The mask covers the set-user-ID, set-group-ID and sticky bits besides the nine permission
    // bits, so exactly read and write for the owner must be set.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Hidden files are listed too, so a temporary file left beside the job would fail the
    // comparison.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Netload_Update.xml"});
}

// The folder does not exist, so the file cannot be created. The error text has to contain the full
// path that was asked for.
TEST(Job_File, UnwritableFolderIsReported) {
    const auto error = compiler::Write_Job_File({3, "10.0.0.2", 0, true, "/m", "/p"},
                                                "/nonexistent-folder/Netload_Update.xml");
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->english_text().contains("/nonexistent-folder/Netload_Update.xml"))
        << error->english_text().toStdString();
}

} // namespace
