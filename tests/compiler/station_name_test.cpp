// The PROFINET model's name of station from ParGen.xml: a name outside the
// name-of-station rule (edited by hand, or kept from an older version), one longer than the
// 15 characters the converter holds included, stops the compile in the words the editor and
// the GSDML step refuse it with; the empty name and the rule's names go into the
// application block one byte per character, a zero after the longest.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

constexpr int PROFINET = 5;
constexpr int Station_Name = 344; // 16 bytes in the application block

const QString Rule = QStringLiteral(
    "A name of station has 15 characters at most: one or more labels joined by single "
    "dots, each of lower-case letters a-z, digits and hyphens, neither beginning nor "
    "ending with a hyphen; it must not read as an IP address nor begin with a label "
    "port-nnn or port-nnn-nnnnn.");

struct Refused_Case {
    const char* name;
    const char* station;
    const char* fault; // the words after the quoted name
};

// clang-format off
const Refused_Case refused_cases[] = {
    {"upper_case",   "Plant-1",     "holds the upper-case letter \"P\""},
    {"underscore",   "mbus_gw1",    "holds \"_\""},
    {"blank",        "gw 1",        "holds a blank"},
    // Blanks alone are the element's text, not layout: never the empty name.
    {"one_blank",    " ",           "holds a blank"},
    {"line_end",     "\n",          "holds U+000A"},
    {"ip_address",   "192.168.0.1", "reads as an IP address"},
    {"last_dot",     "gw1.",        "has an empty label (a dot at its start or end, or two dots in a row)"},
    {"hyphen_first", "-gw",         "has the label \"-gw\", which begins or ends with a hyphen"},
    {"port_label",   "port-001",    "begins with \"port-001\", which names a port"},
    {"one_too_long", "plant-1.hall-023",     "has 16 characters"},
    {"twenty_long",  "plant-one.hall-two.x", "has 20 characters"},
};
// clang-format on

class Station_Name_Refused : public ::testing::TestWithParam<Refused_Case> {};

TEST_P(Station_Name_Refused, StopsTheCompileAsTheGsdmlStepRefusesIt) {
    const Refused_Case& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(
        pargen_xml(merged(Required_Items, {{"PROFINET_NAME_STA", QString::fromUtf8(c.station)}}))));
    ASSERT_TRUE(project.write_mbus(mbus_xml({node({}, {variable()})})));
    const platform::File_Error error = compile_error(PROFINET, project.path());
    EXPECT_EQ(error.file, project.path() + "/ParGen.xml");
    EXPECT_EQ(error.element.english(), QStringLiteral("PROFINET_NAME_STA"));
    // A line end is quoted by its code, as it cannot be seen; at the element's place.
    const QString quoted = QString::fromUtf8(c.station).replace(u'\n', QStringLiteral("U+000A"));
    EXPECT_EQ(
        error.message.english(),
        QStringLiteral("the name of station \"%1\" %2. ").arg(quoted, QString::fromUtf8(c.fault)) +
            Rule);
    EXPECT_GT(error.line, 0);
    EXPECT_GT(error.column, 0);
}

INSTANTIATE_TEST_SUITE_P(Station_Name, Station_Name_Refused, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Station_Name, TheRulesNamesAndTheEmptyNameFillTheBlock) {
    struct Taken {
        QString stored; // Missing: no element
        QByteArray bytes;
    };
    const Taken taken[] = {
        {QStringLiteral("plant-gw1"), QByteArray("plant-gw1")},
        {QStringLiteral("a.b-c.7"), QByteArray("a.b-c.7")},
        {QStringLiteral("plant-1.hall-02"), QByteArray("plant-1.hall-02")}, // 15: one zero
        {QString(), QByteArray()}, // the converter waits to be named
        {Missing, QByteArray("devicename1")},
    };
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.stored.toStdString());
        Project_Folder project;
        ASSERT_TRUE(project.write_pargen(
            pargen_xml(merged(Required_Items, {{"PROFINET_NAME_STA", t.stored}}))));
        ASSERT_TRUE(project.write_mbus(mbus_xml({})));
        const compiler::Images images = compiled(PROFINET, project.path());
        const bank_reader::Block app = block_of(images, Bank::Bank1, 0);
        EXPECT_EQ(app.bytes.mid(Station_Name, 16), t.bytes + QByteArray(16 - t.bytes.size(), '\0'));
    }
}

} // namespace
