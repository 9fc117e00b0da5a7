/*
 * Checks the address map, a semicolon-separated text with one line per value giving its position
 * and length, and the file that text is written to. The tests build nodes with two small helpers,
 * switch on single fields and compare the whole text. Positions are a running sum over the nodes
 * in list order, so a wrong length also shows in the lines that follow it.
 */
#include "project/address_map.h"
#include "support/files.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using project::Node_List;
using project::TNodo;
using project::TVariabile;

TVariabile var(const char* description, std::int32_t dimension) {
    TVariabile v;
    v.Enable = true;
    v.Description = description;
    v.Dimension = dimension;
    return v;
}

// These defaults yield lines for the variables only; a test that wants the state, the
// identification number or a scale line sets that field itself.
TNodo node(const char* description, std::int32_t primary, std::vector<TVariabile> variables) {
    TNodo n;
    n.Enable = true;
    n.Description = description;
    n.Node_ID_Primary = primary;
    n.Node_ID_Secondary = 1;
    n.MBus_Type = 1;
    n.Var_List = std::move(variables);
    return n;
}

const QString header = "ID Node; Node Description; Variable Description; Position; Length;\r\n";

TEST(Address_Map, EmptyNetworkHasTheHeaderOnly) {
    EXPECT_EQ(project::address_map_text({}), header);
}

TEST(Address_Map, NodeStateIdentificationVariableAndScale) {
    // The lengths add up to the positions: the state takes 0, the identification number 1 to 4,
    // the variable of Dimension 2 takes 5 to 8, and its scale byte stands at 9.
    TNodo meter = node("Meter", 3, {var("Energy", 2)});
    meter.Node_State = 1;
    meter.Ident_Num = 1;
    meter.Var_List[0].Scale = true;
    EXPECT_EQ(project::address_map_text({meter}), header +
                                                      "3; Meter; Node State; 0; 1;\r\n"
                                                      "3; Meter; Identification Number; 1; 4;\r\n"
                                                      "3; Meter; Energy; 5; 4;\r\n"
                                                      "3; Meter; Scale - Energy; 9; 1;\r\n");
}

TEST(Address_Map, LengthsAddressesAndWhatIsLeftOut) {
    TVariabile time = var("Time", 2);
    // Six bytes need this type and TP_Mod_Regs together; Dimension 2 alone gives 4.
    time.Type_Of_Data = 20;
    time.TP_Mod_Regs = true;
    TVariabile by_position_time = var("Date", 0);
    by_position_time.TP_Mod_Regs = true; // six bytes only for the type Time Point
    TVariabile forced = var("Counter", 3);
    forced.ForceInteger32 = true;
    TVariabile off = var("Off", 3);
    // A variable that is off loses its scale line too and moves no position: "Time" ends before 6
    // and "Date" starts there.
    off.Enable = false;
    off.Scale = true;
    TNodo first = node("A", 1, {time, off, by_position_time, var("Text", 7)});
    first.Var_List_Type = 1;
    // Dimension 7 takes its length from this field, so "Text" fills 7 to 16 and the next enabled
    // node starts at 17.
    first.Var_List[3].Length = 10;
    TNodo skipped = node("Skipped", 2, {var("X", 3)});
    skipped.Enable = false;
    skipped.Node_State = 1;
    TNodo secondary = node("B", 5, {forced, var("Odd", 255)});
    // Makes the first column show the secondary number instead of the primary 5.
    secondary.Node_ID_Type = 1;
    secondary.Node_ID_Secondary = 12345678;
    TNodo wireless = node("C", 9, {var("Flow", 1)});
    wireless.MBus_Type = 0;
    wireless.RSSI = 1; // no line for the signal strength
    wireless.Ident_Num = 1;

    EXPECT_EQ(project::address_map_text({first, skipped, secondary, wireless}),
              header + "1; A; Time; 0; 6;\r\n"
                       "1; A; Date; 6; 1;\r\n"
                       "1; A; Text; 7; 10;\r\n"
                       "12345678; B; Counter; 17; 4;\r\n"
                       "12345678; B; Odd; 21; 2;\r\n"
                       "9; C; Identification Number; 23; 4;\r\n"
                       "9; C; Flow; 27; 2;\r\n");
}

TEST(Address_Map, SeparatorsAndLineBreaksInDescriptionsBecomeBlanks) {
    // The semicolon, CR and LF turn into one blank apiece and runs are not shortened, so "; " and
    // CR LF both end as two blanks. Left in, they would add a column or a line.
    TNodo meter = node("Hall; 2\r\nnorth", 7, {var("a;b\nc", 0)});
    meter.Var_List[0].Scale = true;
    EXPECT_EQ(project::address_map_text({meter}),
              header + "7; Hall  2  north; a b c; 0; 1;\r\n"
                       "7; Hall  2  north; Scale - a b c; 1; 1;\r\n");
}

TEST(Address_Map, FileNameGetsCsvUnlessItHoldsItAnywhere) {
    // clang-format off
    const struct { const char* chosen; const char* name; } cases[] = {
        {"/p/map",         "/p/map.csv"},
        {"/p/map.csv",     "/p/map.csv"},
        {"/p/map.CSV",     "/p/map.CSV"},
        {"/p/map.Csv.txt", "/p/map.Csv.txt"},
        {"/p/x.csvx",      "/p/x.csvx"},
        {"/p/mapcsv",      "/p/mapcsv.csv"},
        {"/p/map.txt",     "/p/map.txt.csv"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(project::address_map_file_name(c.chosen), c.name) << c.chosen;
}

TEST(Address_Map, FileIsWrittenInWindows1252WithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("map.csv");
    ASSERT_TRUE(test_support::write_file(path, "an older, longer map"));
    TNodo meter = node("Caf\u00E9", 4, {var("T \u00B0C \u20AC", 0)});
    ASSERT_FALSE(project::write_address_map(path, {meter}).has_value());
    // The literal is split after \xB0 because a hexadecimal escape swallows the hex digits behind
    // it, and "C" is one.
    EXPECT_EQ(test_support::read_file(path),
              QByteArray("ID Node; Node Description; Variable Description; Position; Length;\r\n"
                         "4; Caf\xE9; T \xB0"
                         "C \x80; 0; 1;\r\n"));

    const QString folder = dir.filePath("folder.csv");
    // A folder under the chosen name makes the write fail, and the error has to name that path.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    const auto error = project::write_address_map(folder, {meter});
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, folder);
}

} // namespace
