/*
 * Checks how a node or a variable passes between its stored record and the edits and boxes of a
 * dialog, in both directions, and how a pasted node gets its addresses. The tests load a record
 * into a form, change some edits, turn the form back into a record and compare. The type number
 * passed along picks the route: with 4 or 5 a node whose MBus_Type is 0 uses the wireless panel,
 * otherwise the node is handled as wired. Each test builds its own forms from two sample nodes, so
 * no state is shared.
 */
#include "network_printers.h"
#include "project/network_forms.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using project::New_Node_ID_Form;
using project::Node_Form;
using project::TNodo;
using project::TVariabile;
using project::Var_Form;

// A wired node whose fields all differ from their defaults and from each other.
TNodo wired_node() {
    // The wireless fields stay at their defaults, which lets this node survive the round trip in
    // types 1 to 6. A wireless value set here would be lost in types that make a plain wired node.
    TNodo n;
    n.Enable = false;
    n.Description = "Water";
    n.Node_ID_Primary = 17;
    n.Node_ID_Secondary = 87654321;
    n.Send_SNK = 1;
    n.Reset_App = 1;
    n.Node_State = 1;
    n.Ident_Num = 1;
    n.BCDtoINT_IN = 1;
    n.Swap_Ident = 1;
    n.Node_ID_Type = 1;
    n.Var_List_Type = 1;
    n.Cut_After = 249;
    n.MBus_Type = 1;
    return n;
}

// A wireless node, marked by MBus_Type 0. Both wired addresses are 1, and Ident_Num keeps its
// default so that one box of the wireless panel loads unticked among ticked ones.
TNodo wireless_node() {
    TNodo n;
    n.Enable = true;
    n.Description = "Radio";
    n.Node_ID_Primary = 1;
    n.Node_ID_Secondary = 1;
    n.Node_State = 1;
    n.BCDtoINT_IN = 1;
    n.Swap_Ident = 1;
    n.Var_List_Type = 1;
    n.MBus_Type = 0;
    n.wMBus_ManID = "0x2C2D";
    // 0x87654321 is 2271560481, which as a signed 32-bit number is 2271560481 - 4294967296 =
    // -2023406815.
    n.wMBus_Add = "-2023406815"; // 87654321 hexadecimal, as the scan writes it
    n.wMBus_Ver = "7";
    n.wMBus_DevType = "4";
    n.wMBus_En_Key = 1;
    // The last entry is hexadecimal text among decimal ones, so a load that rewrote the number
    // instead of keeping the text would show.
    n.wMBus_Key = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                   "9", "10", "11", "12", "13", "14", "15", "0xFF"};
    n.RSSI = 1;
    return n;
}

TEST(Node_Form, LoadingAndStoringANodeGivesItBack) {
    for (int type = 1; type <= 6; ++type) {
        Node_Form form;
        project::load_node_form(form, wired_node(), type);
        EXPECT_EQ(project::node_from_form(form, type), wired_node()) << "type " << type;
    }
    // The other types cannot give this node back, because they store it as wired and without its
    // wireless fields.
    for (const int type : {4, 5}) {
        Node_Form form;
        project::load_node_form(form, wireless_node(), type);
        EXPECT_EQ(project::node_from_form(form, type), wireless_node()) << "type " << type;
    }
    // A wired node of types 4 and 5 carrying what its hidden wireless fields held.
    TNodo wired = wireless_node();
    wired.MBus_Type = 1;
    for (const int type : {4, 5}) {
        Node_Form form;
        project::load_node_form(form, wired, type);
        EXPECT_EQ(project::node_from_form(form, type), wired) << "type " << type;
    }
}

TEST(Node_Form, LoadingShowsAddressesInDecimalAndTheWirelessPanelOnlyInTypes4And5) {
    TNodo node = wireless_node();
    node.Node_ID_Primary = 0x10;
    Node_Form form;
    // A marker in the hidden panel: loading with type 3 must leave the panel alone, so this text
    // has to survive.
    form.wMBus_ManID = "kept";
    project::load_node_form(form, node, 3);
    EXPECT_EQ(form.New_Node_ID_Pri, "16");
    EXPECT_EQ(form.New_Node_ID_Sec, "1");
    EXPECT_FALSE(form.ID_Secondary);
    EXPECT_EQ(form.MBus_Type, 1);
    EXPECT_EQ(form.wMBus_ManID, "kept");
    EXPECT_FALSE(form.wMBus_NodeState);

    // The same form is loaded again, so the marker must now give way to the node's own value.
    project::load_node_form(form, node, 4);
    EXPECT_EQ(form.MBus_Type, 0);
    EXPECT_EQ(form.wMBus_ManID, "0x2C2D");
    EXPECT_TRUE(form.wMBus_NodeState);
    EXPECT_FALSE(form.wMBus_IdentNum);
    EXPECT_TRUE(form.wMBus_RSSI);
    EXPECT_TRUE(form.wMBus_Conv_BCD);
    EXPECT_EQ(form.wMBus_Swap_Ident, 1);
    EXPECT_EQ(form.wMBus_VarList, 1);
    EXPECT_EQ(form.wMBus_K[15], "0xFF");
    EXPECT_EQ(form.wMBus_Add, "87654321");
}

// The wireless address: the file holds the signed decimal of its 32 bits, as the scan
// writes it; the panel shows and takes the eight hexadecimal digits the scan list shows.
TEST(Node_Form, WirelessAddressShownAsTheScanListShowsItAndStoredAsTheScanWritesIt) {
    // clang-format off
    const struct { const char* stored; const char* shown; const char* stored_again; } cases[] = {
        {"-2023406815", "87654321", "-2023406815"},
        {"305419896",   "12345678", "305419896"},
        {"0",           "00000000", "0"},
        {"-1",          "FFFFFFFF", "-1"},
        {"4294967295",  "FFFFFFFF", "-1"},          // the compile's low 32 bits
        {"$12345678",   "12345678", "305419896"},   // written by hand or an earlier version
        {"0x1A",        "0000001A", "26"},
        {"",            "",         ""},            // holds no address: kept as it stands
        {"meter",       "meter",    "meter"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each row goes from the stored text to the panel and the caption, then back. Stored text
        // without a prefix is decimal: "305419896" is 0x12345678, so the panel shows 12345678.
        TNodo node = wireless_node();
        node.wMBus_Add = c.stored;
        Node_Form form;
        project::load_node_form(form, node, 5);
        EXPECT_EQ(form.wMBus_Add, c.shown) << c.stored;
        EXPECT_EQ(project::node_caption(node, 5),
                  QStringLiteral("wM-Bus Node - Address %1 - Radio").arg(c.shown))
            << c.stored;
        // Storing reads the panel's digits as hexadecimal and writes signed decimal, so different
        // spellings of one address end up the same. Text that holds no number passes through
        // unchanged.
        EXPECT_EQ(project::node_from_form(form, 5).wMBus_Add, c.stored_again) << c.stored;
    }
    // Typed as the scan list shows it, in either case, with or without a prefix.
    for (const char* typed : {"87654321", "0x87654321", "$87654321", "  87654321"}) {
        Node_Form form;
        form.MBus_Type = 0;
        form.wMBus_Add = typed;
        // The digits count as hexadecimal even without a prefix; read as decimal, the first entry
        // would be stored as 87654321.
        EXPECT_EQ(project::node_from_form(form, 4).wMBus_Add, "-2023406815") << typed;
    }
    Node_Form lower;
    lower.MBus_Type = 0;
    lower.wMBus_Add = "abcdef01";
    EXPECT_EQ(project::node_from_form(lower, 4).wMBus_Add, "-1412567295");
}

// Clearing unticks five boxes and ticks Enable_Node, while the description, addresses and lists
// stay as the previous node left them. The sample node loads with the opposite states, so each of
// the six boxes has to change.
TEST(Node_Form, ClearingForANewNodeResetsTheBoxesOnly) {
    Node_Form form;
    project::load_node_form(form, wired_node(), 3);
    project::clear_node_form(form);
    // Starting from the same load and comparing whole forms also catches any other field that
    // clearing might touch.
    Node_Form expected;
    project::load_node_form(expected, wired_node(), 3);
    expected.SND_NKE = false;
    expected.Reset_App = false;
    expected.Node_State = false;
    expected.Ident_Num = false;
    expected.BCDtoINT_IN = false;
    expected.Enable_Node = true;
    EXPECT_EQ(form, expected);
}

// An address edit without a number is stored as 1. This covers the edits not in use: the secondary
// address when the primary is chosen, and both wired addresses of a wireless node.
TEST(Node_Form, AddressEditsTheCheckSkipsGiveOneWhenTheyHoldNoNumber) {
    Node_Form wired;
    wired.New_Node_ID_Pri = "0x20";
    wired.New_Node_ID_Sec = "not checked";
    const TNodo a = project::node_from_form(wired, 3);
    EXPECT_EQ(a.Node_ID_Primary, 32);
    EXPECT_EQ(a.Node_ID_Secondary, 1);
    EXPECT_EQ(a.Node_ID_Type, 0);

    Node_Form wireless;
    project::load_node_form(wireless, wireless_node(), 5);
    wireless.New_Node_ID_Pri = "";
    wireless.New_Node_ID_Sec = "x";
    const TNodo b = project::node_from_form(wireless, 5);
    EXPECT_EQ(b.Node_ID_Primary, 1);
    EXPECT_EQ(b.Node_ID_Secondary, 1);
}

TEST(Node_Form, WirelessPanelDecidesForWirelessNodesOnly) {
    Node_Form form;
    project::load_node_form(form, wireless_node(), 4);
    // These boxes now contradict the panel, which was loaded with 1 for the same fields, so each
    // result shows which side it came from.
    form.Node_State = false; // the hidden wired boxes
    form.Var_Type = 0;
    form.Swap_IN = 0;
    const TNodo wireless = project::node_from_form(form, 4);
    EXPECT_EQ(wireless.Node_State, 1);
    EXPECT_EQ(wireless.Var_List_Type, 1);
    EXPECT_EQ(wireless.Swap_Ident, 1);
    EXPECT_EQ(wireless.RSSI, 1);
    EXPECT_EQ(wireless.wMBus_Key[0], "1");

    // The same panel under a wired node: the wired boxes count; the identity, the key and
    // RSSI are kept as the hidden panel holds them.
    form.MBus_Type = 1;
    const TNodo wired = project::node_from_form(form, 4);
    EXPECT_EQ(wired.MBus_Type, 1);
    EXPECT_EQ(wired.Node_State, 0);
    EXPECT_EQ(wired.Var_List_Type, 0);
    EXPECT_EQ(wired.Swap_Ident, 0);
    EXPECT_EQ(wired.RSSI, 1);
    EXPECT_EQ(wired.wMBus_ManID, "0x2C2D");
    EXPECT_EQ(wired.wMBus_En_Key, 1);
    EXPECT_EQ(wired.wMBus_Key, wireless_node().wMBus_Key);

    // Types without wireless meters make a plain wired node.
    form.MBus_Type = 0;
    // The form still says wireless and its panel is still filled, but type 6 overrides both.
    const TNodo plain = project::node_from_form(form, 6);
    EXPECT_EQ(plain.MBus_Type, 1);
    EXPECT_TRUE(plain.wMBus_ManID.isEmpty());
    EXPECT_EQ(plain.wMBus_En_Key, 0);
    EXPECT_EQ(plain.RSSI, 0);
}

TEST(Node_Form, CaptionShowsTheAddressAsTyped) {
    Node_Form form;
    form.New_Node_Desc = "Gas";
    // The text is not converted here, whereas a caption made from a stored node would show this
    // address as 5.
    form.New_Node_ID_Pri = "0x05";
    form.New_Node_ID_Sec = "$99";
    EXPECT_EQ(project::node_caption_from_form(form, 3), "ID 0x05 - Gas");
    form.ID_Secondary = true;
    EXPECT_EQ(project::node_caption_from_form(form, 3), "ID $99 - Gas");
    form.MBus_Type = 0;
    form.wMBus_Add = "0x1A";
    EXPECT_EQ(project::node_caption_from_form(form, 3), "ID $99 - Gas");
    // A wireless address as the scan list shows it, however it was typed.
    EXPECT_EQ(project::node_caption_from_form(form, 5), "wM-Bus Node - Address 0000001A - Gas");
    // Without a prefix this is still hexadecimal; taken as decimal it would show as 05397FB1.
    form.wMBus_Add = "87654321";
    EXPECT_EQ(project::node_caption_from_form(form, 5), "wM-Bus Node - Address 87654321 - Gas");
}

TEST(Var_Form, NewVariableDefaults) {
    const Var_Form form;
    EXPECT_TRUE(form.Var_En);
    EXPECT_EQ(form.Sto_Num, "0");
    EXPECT_EQ(form.Tariff, "0");
    EXPECT_EQ(form.Length, "0");
    EXPECT_EQ(form.Position, "1");
    // Apart from the two fields set here, what an untouched form stores must equal a default
    // record.
    TVariabile expected;
    expected.Enable = true;
    expected.Position = 1;
    EXPECT_EQ(project::variable_from_form(form), expected);
}

TEST(Var_Form, LoadingAndStoringAVariableGivesItBack) {
    TVariabile v;
    v.Enable = false;
    v.Description = "Flow";
    v.Type_Of_Data = 21;
    v.Function_Field = 3;
    v.Dimension = 7;
    v.Unita = 10;
    v.Scale = true;
    // The largest unsigned 32-bit value; formatted as a signed number it would appear in the edit
    // as -1.
    v.Storage_Number = 4294967295u;
    v.Tariff = 1048575;
    v.VIFE = 151;
    v.BCDtoINT = true;
    v.SWAP = 1;
    v.Length = 191;
    v.VIF_ASCII = "l/h";
    v.TP_Mod_Regs = true;
    v.Position = 100;
    v.ForceInteger32 = true;
    const Var_Form form = project::var_form(v);
    EXPECT_EQ(form.Sto_Num, "4294967295"); // unsigned
    EXPECT_EQ(form.Tariff, "1048575");
    EXPECT_EQ(form.Length, "191");
    EXPECT_EQ(form.Position, "100");
    EXPECT_EQ(project::variable_from_form(form), v);
}

TEST(Var_Form, TypedNumbersAreStoredAsNumbers) {
    Var_Form form;
    form.Sto_Num = "0xFFFFFFFF";
    form.Tariff = "$10";
    // Text without a number gives 0 here, unlike an address edit, which gives 1.
    form.Length = "length";
    form.Position = "0x0A";
    const TVariabile v = project::variable_from_form(form);
    EXPECT_EQ(v.Storage_Number, 0xFFFFFFFFu);
    EXPECT_EQ(v.Tariff, 16);
    EXPECT_EQ(v.Length, 0);
    EXPECT_EQ(v.Position, 10);
}

TEST(Paste_Node, OffersTheCopysAddressesAndKeepsWhatTheDialogHeld) {
    // The members compared below are, in order, the kind (1 wired, 2 wireless), whether the
    // secondary address is chosen, and the texts of the primary, secondary and wireless addresses.
    New_Node_ID_Form dialog;
    project::offer_node_id(dialog, wired_node(), 3);
    EXPECT_EQ(dialog, (New_Node_ID_Form{1, true, "17", "87654321", "1"}));

    // A wireless copy asks its wireless address; the wired edits stay as they were.
    project::offer_node_id(dialog, wireless_node(), 4);
    // The two equal texts are different numbers: the secondary address is decimal, while the
    // wireless one is the hexadecimal form of -2023406815.
    EXPECT_EQ(dialog, (New_Node_ID_Form{2, true, "17", "87654321", "87654321"}));

    // Outside types 4 and 5 the same node is wired.
    project::offer_node_id(dialog, wireless_node(), 6);
    // The wired edits now take this node's own addresses, and the wireless text remains from the
    // previous offer.
    EXPECT_EQ(dialog, (New_Node_ID_Form{1, false, "1", "1", "87654321"}));
}

TEST(Paste_Node, DuplicateTakesTheDialogsAddressesAndEveryOtherField) {
    TNodo copy = wired_node();
    // A named entry in the list lets the comparison show that the variables are carried over with
    // the node.
    copy.Var_List.resize(2);
    copy.Var_List[1].Description = "second";
    // The dialog picks the primary address although the copied node uses its secondary one, so the
    // choice must come from the dialog.
    const New_Node_ID_Form dialog{1, false, "18", "oops", "1"};
    const TNodo pasted = project::pasted_node(copy, dialog, 3);
    TNodo expected = copy;
    expected.Node_ID_Type = 0;
    expected.Node_ID_Primary = 18;
    expected.Node_ID_Secondary = 1; // the edit not chosen held no number
    EXPECT_EQ(pasted, expected);
    EXPECT_EQ(project::pasted_node_caption(copy, dialog, 3), "ID 18 - Water");

    const New_Node_ID_Form radio{2, false, "1", "1", "0x99"};
    const TNodo wireless = project::pasted_node(wireless_node(), radio, 5);
    TNodo expected_wireless = wireless_node();
    // 0x99 is 9 * 16 + 9 = 153: decimal in the record, eight hexadecimal digits in the caption.
    expected_wireless.wMBus_Add = "153";
    EXPECT_EQ(wireless, expected_wireless);
    EXPECT_EQ(project::pasted_node_caption(wireless_node(), radio, 5),
              "wM-Bus Node - Address 00000099 - Radio");

    // Outside types 4 and 5 a pasted node is wired and has no wireless fields.
    const TNodo plain = project::pasted_node(wireless_node(), radio, 2);
    EXPECT_EQ(plain.MBus_Type, 1);
    EXPECT_TRUE(plain.wMBus_Add.isEmpty());
    EXPECT_EQ(plain.wMBus_Key, TNodo().wMBus_Key);
    EXPECT_EQ(project::pasted_node_caption(wireless_node(), radio, 2), "ID 1 - Radio");
}

} // namespace
