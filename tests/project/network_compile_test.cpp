// What the network editor takes, the compile takes: a network built through the editor's
// checks and written by its writer is compiled by the real compile.

#include "compile_helpers.h"
#include "project/network_check.h"
#include "project/network_file.h"
#include "project/network_forms.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using project::Var_Form;

// One enabled wired node at primary address 1 with the form's variable.
project::Node_List network_with(const Var_Form& form) {
    project::Node_Form node_form;
    node_form.New_Node_Desc = QStringLiteral("meter");
    project::TNodo node = project::node_from_form(node_form, 1);
    node.Var_List.push_back(project::variable_from_form(form));
    return {node};
}

TEST(Network_Editor_And_Compile, RefuseTheSameVifTexts) {
    // clang-format off
    const struct { const char* name; QString text; bool taken; } cases[] = {
        {"short",                QStringLiteral("m3/h"),                    true},
        {"255_characters",       QString(255, u'v'),                        true},
        {"latin1",               QString::fromUtf16(u"\u00B0C \u00FF"),     true},
        {"256_characters",       QString(256, u'v'),                        false},
        {"euro_sign",            QString::fromUtf16(u"\u20AC/kWh"),         false},
        {"outside_the_bmp",      QString::fromUtf16(u"\U0001F321"),         false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Var_Form form;
        form.New_Var_Desc = QStringLiteral("text");
        form.Var_ToD = project::Type_VIF_ASCII;
        form.VIF_ASCII = c.text;
        const auto refusal = project::Controllo_Dati_New_Var(form);
        EXPECT_EQ(!refusal.has_value(), c.taken);

        // The text the editor would store, compiled for a converter of type 1.
        compiler_test::Project_Folder folder;
        ASSERT_TRUE(folder.write_pargen(compiler_test::pargen_xml(compiler_test::Required_Items)));
        const QString mbus = folder.path() + QStringLiteral("/M_Bus.xml");
        ASSERT_FALSE(project::write_network(mbus, network_with(form), 1).has_value());
        const compiler::Compile_Result result = compiler::compile(1, folder.path());
        EXPECT_EQ(!result.error.has_value(), c.taken);
        if (result.error) {
            EXPECT_EQ(result.error->attribute, QStringLiteral("VIF_ASCII"));
        }
    }
}

} // namespace
