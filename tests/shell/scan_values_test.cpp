#include "shell/scan_values.h"

#include <gtest/gtest.h>

namespace {

struct Scan_Case {
    int converter_type;
    int XML_Code_Dev;
    int Form_Type;
};

// clang-format off
const Scan_Case scan_cases[] = {
    {1, 10, 0}, {2, 10, 0}, {3, 3, 0}, {4, 16, 1}, {5, 17, 1}, {6, 19, 0},
    {0, 10, 0}, {7, 10, 0}, {-3, 10, 0},
};
// clang-format on

class Scan_Values_Test : public ::testing::TestWithParam<Scan_Case> {};

TEST_P(Scan_Values_Test, FollowTheConverterType) {
    const Scan_Case& c = GetParam();
    EXPECT_EQ(shell::Get_XML_Code_Dev(c.converter_type), c.XML_Code_Dev);
    EXPECT_EQ(shell::Get_Form_Type_Scan(c.converter_type), c.Form_Type);
}

INSTANTIATE_TEST_SUITE_P(Types, Scan_Values_Test, ::testing::ValuesIn(scan_cases),
                         [](const auto& info) {
                             const int t = info.param.converter_type;
                             return (t < 0 ? "minus_" : "type_") + std::to_string(t < 0 ? -t : t);
                         });

} // namespace
