/*
 * Drives the real communication window through its widgets and checks its layout, keyboard
 * handling, automatic byte count, refusals, saving and texts. A test writes ParGen.xml and
 * M_Bus.xml into a temporary folder, makes the window for a converter type, shows it, edits or
 * clicks, then compares the widgets, the message boxes and the saved bytes. Message boxes are
 * scripted: an answer must be queued before the click that raises the question, and an answer left
 * over fails the test. Showing the window reads the files again, so a file has to be written
 * before the showing that is meant to see it. Tables of cases run the same steps over several
 * converter types.
 */
#include "project/pargen_window.h"

#include "pargen_fixtures.h"
#include "shell/lang_table.h"
#include "shell/prepared_state.h"
#include "shell/start_up.h"
#include "support/address_typing.h"
#include "support/capabilities.h"
#include "support/files.h"
#include "support/gui_events.h"
#include "support/prefixed_language.h"
#include "support/scripted_message_boxes.h"

#include "support/qt_printers.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using pargen_fixtures::Type_Case;
using platform::Box_Answer;
using project::TFParGen;
using test_support::Box_Kind;
using test_support::read_file;

// Compared whole with the box, so it has to match the built-in text letter for letter. It is
// expected both when the user ticks the count and when a loaded file ticks it.
const QString text_859 =
    QStringLiteral("Error!! Auto Calculation of Bytes Used is not possible in Working Mode "
                   "Single Slave");
// The question on leaving with changes, whichever of the button, the close box or Escape was used.
const QString text_467 = QStringLiteral("Do you want to exit without saving changes?");
// What the box of a file the window cannot read says after the error.
const QString defaults_shown = QStringLiteral(
    "The window shows default values, not the file's. OK asks before it replaces the file with "
    "them, and keeps the old one beside it as a .bad file. To keep the file, make it readable "
    "for you or correct what is named above, and open this window again; Cancel leaves the file "
    "as it is.");
// The name-of-station rule as its refusals end.
const QString station_rule = QStringLiteral(
    "A name of station has 15 characters at most: one or more labels joined by single "
    "dots, each of lower-case letters a-z, digits and hyphens, neither beginning nor "
    "ending with a hyphen; it must not read as an IP address nor begin with a label "
    "port-nnn or port-nnn-nnnnn.");

// Common ground of the tests: one temporary folder, scripted message boxes and at most one window
// with its program state. Nothing is made until a test calls make(), so that the test picks the
// converter type first.
class ParGen_Window : public ::testing::Test {
protected:
    // A queued answer that no box took means that an expected question was not asked, so this
    // check covers tests that queue an answer and never look at the box itself.
    void TearDown() override {
        EXPECT_TRUE(boxes.all_answers_used());
        window.reset();
    }

    // The window as the program makes it, with the built-in texts.
    TFParGen& make(int type) {
        // The old window was built on the old state and has to go before that state is replaced.
        // This order lets a test call make() repeatedly, once for each type or case.
        window.reset();
        state = std::make_unique<shell::Program_State>(type);
        // The language table is filled before the type's texts are set and before the window is
        // constructed, so that the window is built on a state that already has its texts.
        shell::Set_Default_Lang(state->Lang);
        shell::Set_Program_Folders(*state, dir.path());
        shell::Set_Type_Texts(*state);
        window = std::make_unique<TFParGen>(*state, boxes);
        return *window;
    }
    // Replaces a file of the same name, which tests use to change a file between two showings. The
    // ASSERT leaves only this helper, so a failed write is reported but the calling test carries
    // on.
    void write(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(test_support::write_file(dir.filePath(name), bytes)) << name.toStdString();
    }
    // Shows with the same two paths each time, whether or not the files exist. A second call on
    // the same window stands for the user opening it again.
    void show() { window->Show_ParGen(pargen, network); }
    // Reads the bytes from disk at each call, so a value taken before OK does not follow a later
    // save.
    QByteArray saved() const { return read_file(pargen); }
    // The texts of the boxes shown so far, then forgotten.
    std::vector<QString> box_texts() {
        std::vector<QString> texts;
        for (const test_support::Shown_Box& box : boxes.shown())
            texts.push_back(box.text);
        // Forgetting the boxes lets the next call report only what came after this one. An empty
        // result then proves that the step in between raised no box.
        boxes.clear();
        return texts;
    }

    // Declared before the two paths because they are computed from it, and members are initialised
    // in the order of declaration.
    QTemporaryDir dir;
    const QString pargen = dir.filePath("ParGen.xml");
    const QString network = dir.filePath("M_Bus.xml");
    test_support::Scripted_Message_Boxes boxes;
    // Declared before the window so that it outlives it: members are destroyed in reverse order.
    std::unique_ptr<shell::Program_State> state;
    std::unique_ptr<TFParGen> window;
};

// ---- Stacking ------------------------------------------------------------------------

struct Placed {
    // The object name of the group box, which findChild looks up and expect_stack compares.
    const char* group;
    // The expected y of the group. Groups start at 70 with a gap of 6 between them, so after a
    // first group 146 high the next one starts at 70 + 146 + 6 = 222.
    int top;
    // 26 for a collapsed group, otherwise the height that follows from its lowest row.
    int height;
};

// One layout to check: a converter type, the file it loads and the groups expected on screen. A
// group left out of the list is expected to be hidden.
struct Stack_Case {
    const char* name;
    int type;
    const char* file; // ParGen.xml; nullptr: none
    bool collapsed;   // every shown group collapsed
    std::vector<Placed> groups;
    // The bottom of the last group plus 54. For type1 that is 222 + 173 + 54 = 449, and with both
    // groups collapsed 102 + 26 + 54 = 182.
    int client_height;
};

void PrintTo(const Stack_Case& c, std::ostream* os) {
    *os << c.name;
}

// Picks entry 1 of the wire list, which brings the M-Bus group into the window of types 4 and 5.
// It is a macro so that it can stand as a string literal in the table of cases and in single
// tests.
#define WIRE_PRESENT "<Par_Gen><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present></Par_Gen>"

// Rows of the form 28 + 27 * n, 22 high, so a group's lowest control in row n ends at
// 50 + 27 * n and the expanded group is 15 higher: DeviceNet (row 3) 146, M-Bus (4)
// 173, PROFIBUS (5) 200, EtherNet/IP (5) 200 or, short, (2) 119, the device lists (0)
// 65, wM-Bus (1) 92, PROFINET (7) 254, CANopen short (4) 173.
// clang-format off
const Stack_Case stack_cases[] = {
    {"type1",           1, nullptr, false, {{"GB_DNET_Slave", 70, 146}, {"GB_MBus", 222, 173}}, 449},
    {"type1_collapsed", 1, nullptr, true,  {{"GB_DNET_Slave", 70, 26}, {"GB_MBus", 102, 26}}, 182},
    {"type2",           2, nullptr, false, {{"GB_EtherNetIP", 70, 200}, {"GB_MBus", 276, 173}}, 503},
    {"type2_collapsed", 2, nullptr, true,  {{"GB_EtherNetIP", 70, 26}, {"GB_MBus", 102, 26}}, 182},
    {"type3",           3, nullptr, false, {{"GB_Select_Device", 70, 65}, {"GB_PROFIBUS_Slave", 141, 200},
                                            {"GB_MBus", 347, 173}, {"GB_EtherNetIP", 526, 119}}, 699},
    {"type3_no_port",   3, "<Par_Gen><Hardware_Type>0</Hardware_Type></Par_Gen>", false,
                                           {{"GB_Select_Device", 70, 65}, {"GB_PROFIBUS_Slave", 141, 200},
                                            {"GB_MBus", 347, 173}}, 574},
    {"type3_collapsed", 3, nullptr, true,  {{"GB_Select_Device", 70, 26}, {"GB_PROFIBUS_Slave", 102, 26},
                                            {"GB_MBus", 134, 26}, {"GB_EtherNetIP", 166, 26}}, 246},
    {"type4",           4, WIRE_PRESENT, false, {{"GB_Sel_Dev_Wire_Present", 70, 65}, {"GB_EtherNetIP", 141, 200},
                                            {"GB_wMBus", 347, 92}, {"GB_MBus", 445, 173}}, 672},
    {"type4_no_wire",   4, nullptr, false, {{"GB_Sel_Dev_Wire_Present", 70, 65}, {"GB_EtherNetIP", 141, 200},
                                            {"GB_wMBus", 347, 92}}, 493},
    {"type4_collapsed", 4, WIRE_PRESENT, true, {{"GB_Sel_Dev_Wire_Present", 70, 26}, {"GB_EtherNetIP", 102, 26},
                                            {"GB_wMBus", 134, 26}, {"GB_MBus", 166, 26}}, 246},
    {"type5",           5, WIRE_PRESENT, false, {{"GB_Sel_Dev_Wire_Present", 70, 65}, {"GB_wMBus", 141, 92},
                                            {"GB_MBus", 239, 173}, {"GB_PROFINET", 418, 254}}, 726},
    {"type5_no_wire",   5, nullptr, false, {{"GB_Sel_Dev_Wire_Present", 70, 65}, {"GB_wMBus", 141, 92},
                                            {"GB_PROFINET", 239, 254}}, 547},
    {"type5_collapsed", 5, WIRE_PRESENT, true, {{"GB_Sel_Dev_Wire_Present", 70, 26}, {"GB_wMBus", 102, 26},
                                            {"GB_MBus", 134, 26}, {"GB_PROFINET", 166, 26}}, 246},
    {"type6",           6, nullptr, false, {{"GB_MBus", 70, 173}, {"GB_CANopen", 249, 173},
                                            {"GB_EtherNetIP", 428, 119}}, 601},
    {"type6_collapsed", 6, nullptr, true,  {{"GB_MBus", 70, 26}, {"GB_CANopen", 102, 26},
                                            {"GB_EtherNetIP", 134, 26}}, 214},
};
// clang-format on

const char* const all_groups[] = {
    "GB_EtherNetIP",     "GB_DNET_Slave",    "GB_MBus",
    "GB_PROFIBUS_Slave", "GB_Select_Device", "GB_Sel_Dev_Wire_Present",
    "GB_wMBus",          "GB_PROFINET",      "GB_CANopen"};

// Every group of `expected` in its place, every other group hidden, OK and Cancel and
// the client height below the last one.
void expect_stack(const TFParGen& window, const std::vector<Placed>& expected, int client_height) {
    // Walks through all the group names rather than the expected ones, so that a group which
    // should not be there is noticed too.
    for (const char* name : all_groups) {
        const auto* box = window.findChild<QGroupBox*>(QLatin1String(name));
        // Stops at a name the window does not know, since the checks below use the pointer. It
        // ends this helper only, not the calling test.
        ASSERT_NE(box, nullptr) << name;
        // Both names are plain character pointers, so one is turned into a std::string to compare
        // the letters instead of the addresses.
        const auto at = std::find_if(expected.begin(), expected.end(), [name](const Placed& p) {
            return std::string(p.group) == name;
        });
        // Hidden is checked on the group itself. Its position is not compared, as it says nothing
        // while the group is out of the stack.
        if (at == expected.end()) {
            EXPECT_TRUE(box->isHidden()) << name;
            continue;
        }
        EXPECT_FALSE(box->isHidden()) << name;
        // Left edge and width are the same for all groups: 8 + 296 + 8 gives the window's width of
        // 312.
        EXPECT_EQ(box->geometry(), QRect(8, at->top, 296, at->height)) << name;
    }
    EXPECT_EQ(window.size(), QSize(312, client_height));
    // The buttons follow the last group. With the height at its bottom + 54 and the buttons 41
    // above the window's lower edge, they start 13 below the group.
    EXPECT_EQ(window.Btn_OK->y(), client_height - 41);
    EXPECT_EQ(window.Btn_Cancel->y(), client_height - 41);
}

// Clicks the real collapse buttons, found by the group's name with _Collapse appended, so the
// window does its own restacking after each click.
void collapse_every_shown_group(TFParGen& window) {
    for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
        // Hidden groups are left alone because they do not belong to the type's stack.
        if (!box->isHidden())
            box->findChild<QToolButton*>(box->objectName() + "_Collapse")->click();
    }
}

// Joins the common fixture with a table row, so that each row runs in its own folder with its own
// window.
class Window_Stack : public ParGen_Window, public ::testing::WithParamInterface<Stack_Case> {};

// The whole stack in one check per row, once expanded and once collapsed for each type, with extra
// rows where the file decides whether a group is shown.
TEST_P(Window_Stack, PlacesTheGroupsOfTheType) {
    const Stack_Case& c = GetParam();
    // Written before show(), which is where the window reads it. Without a file the window takes
    // the type's defaults, which for type 3 include the Ethernet group and for types 4 and 5 leave
    // out the M-Bus group.
    if (c.file)
        write("ParGen.xml", c.file);
    make(c.type);
    show();
    // Collapsed only after the showing, since until then it is not settled which groups are shown.
    if (c.collapsed)
        collapse_every_shown_group(*window);
    expect_stack(*window, c.groups, c.client_height);
    // A missing file is an ordinary start with defaults, not something to report.
    EXPECT_TRUE(boxes.shown().empty());
}

// Without a name generator the cases are numbered; PrintTo puts the row's name into the failure
// message.
INSTANTIATE_TEST_SUITE_P(ParGen_Window, Window_Stack, ::testing::ValuesIn(stack_cases));

// Picking a device restacks the window at once, without OK or a new showing. Entry 1 has no
// Ethernet group and entry 2 has one.
TEST_F(ParGen_Window, PickingTheDeviceWithEthernetPortAddsItsGroupAtTheBottom) {
    write("ParGen.xml", "<Par_Gen><Hardware_Type>1</Hardware_Type></Par_Gen>");
    make(3);
    show();
    EXPECT_TRUE(window->GB_EtherNetIP->isHidden());
    // The M-Bus group is the last one here: 347 + 173 + 54 = 574.
    EXPECT_EQ(window->height(), 574);
    window->CB_Select_Device->setCurrentIndex(2);
    // The new group starts at 347 + 173 + 6 = 526 and is 119 high, so the window grows by 119 + 6
    // = 125, from 574 to 699.
    EXPECT_EQ(window->GB_EtherNetIP->geometry(), QRect(8, 526, 296, 119));
    EXPECT_EQ(window->height(), 699);
    // Its short form: no port, byte count or working mode.
    EXPECT_TRUE(window->E_EtherNetIP_Port->isHidden());
    EXPECT_TRUE(window->E_EtherNetIP_NB_Output->isHidden());
    EXPECT_TRUE(window->CB_EtherNetIP_Working_Mode->isHidden());
    // Unlike collapsing a group, picking a device is an edit that Cancel has to ask about.
    EXPECT_TRUE(window->Is_Change);
}

// The M-Bus group comes and goes with the wire list, but at a different place for each type: at
// the bottom for type 4, between the wireless and the PROFINET group for type 5.
TEST_F(ParGen_Window, MbusOnWireAddsTheMbusGroupOfTheWirelessModels) {
    for (int type : {4, 5}) {
        make(type);
        show();
        EXPECT_TRUE(window->GB_MBus->isHidden()) << type;
        window->CB_SD_Wire_Present_MBus->setCurrentIndex(1);
        EXPECT_FALSE(window->GB_MBus->isHidden()) << type;
        // Type 4 has it below the wireless group, at 347 + 92 + 6 = 445. Type 5 has the wireless
        // group higher up, so it starts at 141 + 92 + 6 = 239 and pushes the PROFINET group down.
        EXPECT_EQ(window->GB_MBus->y(), type == 4 ? 445 : 239);
        EXPECT_EQ(window->height(), type == 4 ? 672 : 726);
        window->CB_SD_Wire_Present_MBus->setCurrentIndex(0);
        // Taking the wire away gives back 173 + 6 = 179 for both types, 672 to 493 and 726 to 547,
        // so no gap stays behind.
        EXPECT_EQ(window->height(), type == 4 ? 493 : 547);
    }
}

// The collapsed state belongs to the window object, not to the file: a second showing reads
// ParGen.xml again and still finds the group collapsed.
TEST_F(ParGen_Window, ACollapsedGroupStaysCollapsedAtTheNextShowing) {
    write("ParGen.xml", WIRE_PRESENT);
    make(5);
    show();
    window->GB_wMBus->findChild<QToolButton*>("GB_wMBus_Collapse")->click();
    // The collapsed group is 26 high instead of 92, so what lies below moves up by 66: the M-Bus
    // group from 239 to 173, the PROFINET group from 418 to 352, the window's height from 726 to
    // 660.
    const std::vector<Placed> collapsed = {{"GB_Sel_Dev_Wire_Present", 70, 65},
                                           {"GB_wMBus", 141, 26},
                                           {"GB_MBus", 173, 173},
                                           {"GB_PROFINET", 352, 254}};
    expect_stack(*window, collapsed, 660);
    // The controls inside are hidden as well, not merely cut off by the lower box.
    EXPECT_TRUE(window->L_wMBus_Mode->isHidden());
    EXPECT_TRUE(window->CB_wMBus_Mode->isHidden());
    // False here means collapsed. The group box itself stays on screen with its caption row, as
    // expect_stack has just checked.
    EXPECT_FALSE(window->GB_Visible[project::group_index(project::ParGen_Group::wMBus)]);
    // Collapsing edits nothing: Cancel closes without a question.
    EXPECT_FALSE(window->Is_Change);
    // No answer is queued for this click, because a window without edits closes without a
    // question.
    window->Btn_Cancel->click();
    EXPECT_FALSE(window->isVisible());

    show();
    expect_stack(*window, collapsed, 660);
    // A collapsed group is opened by a second button, whose name ends in _Expand. Opening it
    // brings the full height of 726 back.
    window->GB_wMBus->findChild<QToolButton*>("GB_wMBus_Expand")->click();
    EXPECT_FALSE(window->CB_wMBus_Mode->isHidden());
    EXPECT_EQ(window->height(), 726);
    window->Btn_Cancel->click();
}

// ---- Dot key ---------------------------------------------------------------------------

struct Dot_Case {
    // The type matters as well as the field: the same EtherNet/IP fields pass the focus on for
    // types 2, 4 and 6 but keep it for type 3.
    int type;
    const char* field;
    // The chain runs address, mask, gateway, so the fourth octet of one part leads to the first of
    // the next. The last gateway octet has no successor and keeps the focus.
    const char* next; // nullptr: the focus stays
};

void PrintTo(const Dot_Case& c, std::ostream* os) {
    *os << "type " << c.type << " " << c.field;
}

// clang-format off
const Dot_Case dot_cases[] = {
    {5, "E_IP1",             "E_IP2"},
    {5, "E_IP4",             "E_SM1"},
    {5, "E_SM4",             "E_GAT1"},
    {5, "E_GAT3",            "E_GAT4"},
    {5, "E_GAT4",            nullptr},
    {2, "E_EtherNetIP_IP1",  "E_EtherNetIP_IP2"},
    {2, "E_EtherNetIP_IP4",  "E_EtherNetIP_SM1"},
    {4, "E_EtherNetIP_SM4",  "E_EtherNetIP_GAT1"},
    {6, "E_EtherNetIP_IP3",  "E_EtherNetIP_IP4"},
    {6, "E_EtherNetIP_GAT4", nullptr},
    {3, "E_EtherNetIP_IP1",  nullptr},
    {3, "E_EtherNetIP_SM4",  nullptr},
};
// clang-format on

class Dot_Key : public ParGen_Window, public ::testing::WithParamInterface<Dot_Case> {
protected:
    // Looks the field up by object name in the current window. A missing name is reported here by
    // name, before a caller uses the null pointer.
    QLineEdit* field(const char* name) {
        auto* edit = window->findChild<QLineEdit*>(QLatin1String(name));
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    // Shows the window active with the focus in `name`, its text cleared.
    QLineEdit* focus(const char* name) {
        // Order matters: QApplication::focusWidget() reports a widget only for the active window,
        // so the window is shown and active before the field is given the focus.
        show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QLineEdit* edit = field(name);
        // Emptied so that the text checked afterwards consists of the typed keys alone and not of
        // the default octet with keys added to it.
        edit->clear();
        edit->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), edit);
        return edit;
    }
};

// The dot works as a key for moving on, never as text. This holds also where there is no next
// field: the dot is then swallowed and the focus stays.
TEST_P(Dot_Key, MovesToTheNextOctetAndIsNeverTyped) {
    const Dot_Case& c = GetParam();
    make(c.type);
    QLineEdit* from = focus(c.field);
    // The digits come first to show that they are kept when the dot leaves the field; the expected
    // text is 192 without the dot.
    QTest::keyClicks(from, "192.");
    EXPECT_EQ(from->text(), QStringLiteral("192"));
    // With no next field in the row the focus has to be where it started.
    EXPECT_EQ(QApplication::focusWidget(), c.next ? field(c.next) : from);
    // The field was cleared and typed into, so Cancel asks. The answer has to be waiting before
    // the click, because the click does not return until the box is answered.
    boxes.answer(Box_Answer::Yes);
    window->Btn_Cancel->click();
    EXPECT_FALSE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(ParGen_Window, Dot_Key, ::testing::ValuesIn(dot_cases));

// One run of typing through a filled chain of octets, with what all twelve fields hold afterwards,
// including those the typing never reached.
struct Typing_Case {
    int type;
    // The PROFINET fields of type 5 have the short prefix E_, the others E_EtherNetIP_, while the
    // parts and numbers after it are the same.
    const char* prefix; // of the twelve octet fields <prefix>IP1 ... <prefix>GAT4
    const char* keys;   // typed over <prefix>IP1 after a click into it and Ctrl+A; "\t": Tab
    std::array<const char*, 12> octets; // address, mask, gateway afterwards
};

void PrintTo(const Typing_Case& c, std::ostream* os) {
    *os << "type " << c.type << " \"" << c.keys << "\"";
}

// The fields start from the defaults 192.168.0.5, 255.255.255.0, 192.168.0.1.
// clang-format off
const Typing_Case typing_cases[] = {
    {2, "E_EtherNetIP_", "10.1.2.3.255.0.0.0.10.1.2.254",
     {"10", "1", "2", "3", "255", "0", "0", "0", "10", "1", "2", "254"}},
    {4, "E_EtherNetIP_", "10.1.2.3.255.0.0.0.10.1.2.254",
     {"10", "1", "2", "3", "255", "0", "0", "0", "10", "1", "2", "254"}},
    {5, "E_",            "10.1.2.3.255.0.0.0.10.1.2.254",
     {"10", "1", "2", "3", "255", "0", "0", "0", "10", "1", "2", "254"}},
    {6, "E_EtherNetIP_", "172.16",
     {"172", "16", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"}},
    {6, "E_EtherNetIP_", "\t7",
     {"192", "7", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"}},
};
// clang-format on

class Typing_Over : public ParGen_Window, public ::testing::WithParamInterface<Typing_Case> {};

// Arriving in a filled octet must replace its text. For "172.16" the dot moves to the second
// octet, where 16 takes the place of 168 instead of being added to it; the third octet keeps its
// 0.
TEST_P(Typing_Over, AFilledAddressChainTakesTheTypedOctets) {
    const Typing_Case& c = GetParam();
    make(c.type);
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Builds the object name from prefix, part and number: E_EtherNetIP_, IP and 1 give
    // E_EtherNetIP_IP1.
    const auto octet = [&](const char* part, int n) {
        auto* edit =
            window->findChild<QLineEdit*>(QStringLiteral("%1%2%3").arg(c.prefix, part).arg(n));
        EXPECT_NE(edit, nullptr) << part << n;
        return edit;
    };
    // The row "\t7" shows that Tab behaves like the dot here: the first octet keeps 192 and 7
    // replaces the 168 of the second.
    test_support::type_over(octet("IP", 1), QString::fromLatin1(c.keys));
    // Runs on across the three parts, so that the expected list is one row of twelve: the second
    // mask octet, for example, is entry 4 + 1 = 5.
    int i = 0;
    for (const char* part : {"IP", "SM", "GAT"})
        for (int n = 1; n <= 4; ++n, ++i)
            EXPECT_EQ(octet(part, n)->text(), QString::fromLatin1(c.octets[i])) << part << n;
}

INSTANTIATE_TEST_SUITE_P(ParGen_Window, Typing_Over, ::testing::ValuesIn(typing_cases));

// The counterpart of the row E_IP4 to E_SM1 in the dot cases: with the target disabled, the focus
// stays instead of being lost or jumping further along the chain.
TEST_F(ParGen_Window, ADotBeforeAFieldThatCannotTakeTheFocusStays) {
    make(5);
    // Disabled before the showing, so the test also rests on show() leaving the field disabled.
    window->E_SM[0]->setEnabled(false);
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->E_IP[3]->setFocus();
    QTest::keyClick(window->E_IP[3], '.');
    EXPECT_EQ(QApplication::focusWidget(), window->E_IP[3]);
    // The default last octet is still 5, so the dot was neither typed nor did it clear the field.
    EXPECT_EQ(window->E_IP[3]->text(), QStringLiteral("5"));
}

// Activation brings a window whose top lies above the screen back down to y = 0. The horizontal
// position is not touched.
TEST_F(ParGen_Window, AWindowAboveTheScreenComesDownWhenActivated) {
    make(1);
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Moved only once the window is on screen, with its top 60 above the upper edge.
    window->move(40, -60);
    // A second window has to take the activation first. Activating a window that is already active
    // is no change, and there would be nothing for it to react to.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // x is still 40 and only y changed, from -60 to 0.
    EXPECT_EQ(window->pos(), QPoint(40, 0));
}

// ---- Automatic byte count ----------------------------------------------------------------

// A wireless node with node state, identification, signal strength, a 32-bit value with
// its scale and a time point: 1 + 4 + 2 + 4 + 1 + 6 = 18; a disabled variable and a
// disabled node count nothing.
const char* const network_of_18 =
    "<M-Bus_Network><Nodo Enable_Node=\"1\" Descrizione=\"Heat 1\" Node_State=\"1\" "
    "Ident_Num=\"1\" Var_List_Type=\"0\" MBus_Type=\"0\" wMBus_RSSI=\"1\">"
    "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" Scale=\"1\"/>"
    "<Variabile Enable=\"1\" Desc=\"Date\" Type=\"20\" Fun_Field=\"0\" Dim=\"3\" "
    "TP_Mod_Regs=\"1\"/>"
    "<Variabile Enable=\"0\" Desc=\"Volume\" Type=\"2\" Fun_Field=\"0\" Dim=\"3\"/></Nodo>"
    "<Nodo Enable_Node=\"0\" Descrizione=\"Spare\" Node_State=\"1\" Ident_Num=\"1\"/>"
    "</M-Bus_Network><!--SW_VERSION = 1.002-->";

// The start tag of the node is never closed, so the XML reader fails before any node can be
// counted.
const char* const network_not_xml = "<M-Bus_Network><Nodo Descrizione=\"a\"";

// Refusing puts everything back: the tick is taken off, the field stays open for typing and its
// number is unchanged.
TEST_F(ParGen_Window, AutomaticCountIsRefusedInSingleSlaveMode) {
    make(5);
    show();
    // Entry 1 of the list is Single Slave. It is picked before the click because the mode is
    // examined when the box is ticked.
    window->CB_PROFINET_Working_Mode->setCurrentIndex(1);
    window->CB_Auto_Calc_Bytes->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(boxes.shown()[0].text, text_859);
    EXPECT_FALSE(window->CB_Auto_Calc_Bytes->isChecked());
    EXPECT_TRUE(window->E_NB_OUT_PROFINET->isEnabled());
    // The default count, which is also the most that the converter takes, as the test of a count
    // above the limit shows.
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("1439"));
    boxes.clear();
    // Picking the mode was an edit, so the Cancel below asks its question.
    boxes.answer(Box_Answer::Yes);
    window->Btn_Cancel->click();
}

// A missing M_Bus.xml is no error: no box appears and the count is 1, not 0.
TEST_F(ParGen_Window, AutomaticCountWithoutNetworkIsOne) {
    make(5);
    show();
    window->CB_Auto_Calc_Bytes->click();
    EXPECT_TRUE(boxes.shown().empty());
    // While the box is ticked the number belongs to the program, so the field takes no typing.
    EXPECT_FALSE(window->E_NB_OUT_PROFINET->isEnabled());
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("1"));
    // Unticked, the field takes typing again and keeps the count.
    window->CB_Auto_Calc_Bytes->click();
    EXPECT_TRUE(window->E_NB_OUT_PROFINET->isEnabled());
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("1"));
    // The ticks and the changed number count as edits, although the box ended as it began.
    boxes.answer(Box_Answer::Yes);
    window->Btn_Cancel->click();
}

// Follows the count from ticking to the saved file and on to the next showing, where the network
// has changed in the meantime.
TEST_F(ParGen_Window, AutomaticCountFollowsTheSavedNetworkAndIsSaved) {
    write("M_Bus.xml", network_of_18);
    make(5);
    show();
    window->CB_Auto_Calc_Bytes->click();
    // Worked out above network_of_18. The disabled variable and the disabled node are in the file
    // to show that they add nothing.
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("18"));
    EXPECT_FALSE(window->E_NB_OUT_PROFINET->isEnabled());
    // Single Slave picked afterwards is taken; nothing is counted again.
    window->CB_PROFINET_Working_Mode->setCurrentIndex(1);
    EXPECT_TRUE(window->CB_Auto_Calc_Bytes->isChecked());
    // Back to Normal before OK, so that the saved file holds mode 0 together with the tick and
    // loads again without the Single Slave refusal.
    window->CB_PROFINET_Working_Mode->setCurrentIndex(0);
    window->Btn_OK->click();
    EXPECT_FALSE(window->isVisible());
    const QByteArray file = saved();
    EXPECT_TRUE(file.contains("<Working_mode>0</Working_mode><PROFINET_NB_OUT>18</PROFINET_NB_OUT>"
                              "<PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE></Par_Gen>"))
        << file.toStdString();

    // The next showing counts the network as it is then: one node with its
    // identification number.
    write("M_Bus.xml", "<M-Bus_Network><Nodo Descrizione=\"n\" Ident_Num=\"1\"/></M-Bus_Network>");
    show();
    EXPECT_TRUE(window->CB_Auto_Calc_Bytes->isChecked());
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("4"));
    EXPECT_FALSE(window->E_NB_OUT_PROFINET->isEnabled());
    // The new count differs from the saved 18, yet it is not the user's edit, so Cancel closes
    // without asking.
    EXPECT_FALSE(window->Is_Change);
    EXPECT_TRUE(boxes.shown().empty());
    window->Btn_Cancel->click();
}

// When the network cannot be read the number the user typed is kept, the tick is refused and the
// field stays open, so the window can still be saved.
TEST_F(ParGen_Window, AnUnreadableNetworkUnticksTheBoxAndSaysWhy) {
    write("M_Bus.xml", network_not_xml);
    make(5);
    show();
    // A number other than the default of 1439, to tell a field that was left alone from one that
    // was reset.
    window->E_NB_OUT_PROFINET->setText("300");
    window->CB_Auto_Calc_Bytes->click();
    const std::vector<QString> texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    // Only the path is looked for, because the rest of the message comes from the XML reader.
    EXPECT_TRUE(texts[0].contains(network)) << texts[0].toStdString();
    EXPECT_FALSE(window->CB_Auto_Calc_Bytes->isChecked());
    EXPECT_TRUE(window->E_NB_OUT_PROFINET->isEnabled());
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("300"));
    // The count is saved as an ordinary typed number with the tick off.
    window->Btn_OK->click();
    EXPECT_TRUE(saved().contains("<PROFINET_NB_OUT>300</PROFINET_NB_OUT>"
                                 "<PROFINET_AUTO_CALC_BYTE>0</PROFINET_AUTO_CALC_BYTE>"));
}

// The same failure as after a click, but raised by show() because the file has the tick. Here the
// network is well-formed XML and lacks an attribute that the count needs.
TEST_F(ParGen_Window, AnUnreadableNetworkWhileLoadingUnticksTheBoxAndSaysWhy) {
    // Column 39 in the message follows from this line: the root tag has 15 characters and the
    // node's tag 22, so the next tag opens at 38 and its name starts at 39.
    write("M_Bus.xml", "<M-Bus_Network><Nodo Descrizione=\"n\"><Variabile Desc=\"v\" "
                       "Type=\"0\" Fun_Field=\"0\" Enable=\"1\"/></Nodo></M-Bus_Network>");
    // 77 is the number the file had before, and the one the field must still show when the count
    // fails.
    write("ParGen.xml", "<Par_Gen><PROFINET_NB_OUT>77</PROFINET_NB_OUT>"
                        "<PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE></Par_Gen>");
    make(5);
    show();
    const std::vector<QString> texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    // The variable's name starts at the 39th character of the file's only line.
    EXPECT_EQ(texts[0], QStringLiteral("File %1, line 1, column 39: element Variabile 1 of Nodo 1, "
                                       "attribute Dim: the attribute is missing\n\n"
                                       "The automatic count is off, and the field keeps its "
                                       "number, which OK saves. Make the network file readable "
                                       "for you or correct it, then tick Auto Calculation of Bytes "
                                       "Used again.")
                            .arg(network));
    EXPECT_FALSE(window->CB_Auto_Calc_Bytes->isChecked());
    EXPECT_TRUE(window->E_NB_OUT_PROFINET->isEnabled());
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("77"));
    // Taking the tick off while loading is the window's doing, not an edit. Cancel therefore asks
    // nothing, and the file keeps its tick.
    EXPECT_FALSE(window->Is_Change);
    window->Btn_Cancel->click();
    EXPECT_FALSE(window->isVisible());
}

// The count is shown as it is, even above the limit, and refused only at OK. The number in the
// field thus tells how much the network needs.
TEST_F(ParGen_Window, AnAutomaticCountAboveTheLimitSaysWhatTheNetworkNeeds) {
    // A variable with Dim 7 counts by its Length. With nothing else enabled in the node, the total
    // is 1440, one more than the limit of 1439.
    write("M_Bus.xml", "<M-Bus_Network><Nodo Descrizione=\"n\"><Variabile Desc=\"v\" Type=\"0\" "
                       "Fun_Field=\"0\" Enable=\"1\" Dim=\"7\" Length=\"1440\"/></Nodo>"
                       "</M-Bus_Network>");
    make(5);
    show();
    window->CB_Auto_Calc_Bytes->click();
    EXPECT_EQ(window->E_NB_OUT_PROFINET->text(), QStringLiteral("1440"));
    window->Btn_OK->click();
    // The field is disabled, so the box does not ask to mend it.
    EXPECT_EQ(box_texts(), std::vector<QString>{"Error PROFINET!! The M-Bus network needs 1440 "
                                                "bytes, more than the 1439 the converter takes"});
    EXPECT_TRUE(window->isVisible());
    // The refusal comes before any writing, so a file that did not exist is not created.
    EXPECT_FALSE(QFileInfo::exists(pargen));
    boxes.answer(Box_Answer::Yes);
    window->Btn_Cancel->click();
}

// Such a character would make the saved file unreadable at the next showing, so OK names the field
// and the character and leaves the old file as it was.
TEST_F(ParGen_Window, AFieldHoldingACharacterXmlCannotCarryIsRefusedAndTheFileKept) {
    const QByteArray before = "<Par_Gen><PROFINET_NAME_STA>plant</PROFINET_NAME_STA></Par_Gen>";
    write("ParGen.xml", before);
    make(5);
    show();
    // A bell pasted into the station name, which no range check covers.
    window->E_Profinet_Name_Station->setText(QStringLiteral("pl\u0007ant"));
    window->Btn_OK->click();
    // The character is given by its code because it cannot be seen in a message.
    EXPECT_EQ(box_texts(),
              std::vector<QString>{"Error!! PROFINET Name of Station holds U+0007, a character "
                                   "that an XML file cannot carry"});
    EXPECT_TRUE(window->isVisible());
    // Compared byte for byte with what was written: a refused OK must not touch the file.
    EXPECT_EQ(saved(), before);

    // A tab is XML, and a field that stands for its default while it is blank (the gateway
    // is not ticked) is saved with it.
    window->E_Profinet_Name_Station->setText(QStringLiteral("plant"));
    // A blank octet passes here because the gateway is switched off. What is saved is the tab
    // itself, not the default it stands for.
    window->E_GAT[0]->setText(QStringLiteral("\t"));
    window->Btn_OK->click();
    EXPECT_EQ(box_texts(), std::vector<QString>{});
    EXPECT_FALSE(window->isVisible());
    // A text of blanks alone is written so that a reader keeps it.
    EXPECT_TRUE(saved().contains("<PROFINET_GAT1>&#09;</PROFINET_GAT1>")) << saved().toStdString();
}

// The name of station is the converter's PROFINET name and the GSDML file's
// DNS_CompatibleName: a name that neither may carry is refused with the rule, the file kept.
TEST_F(ParGen_Window, AStationNameOutsideTheNameOfStationRuleIsRefused) {
    // A valid name in the file, so that a refused OK can be seen to leave it there.
    const QByteArray before = "<Par_Gen><PROFINET_NAME_STA>plant</PROFINET_NAME_STA></Par_Gen>";
    write("ParGen.xml", before);
    make(5);
    show();
    // Each row breaks the rule in another way, and the message points at the cause: the character
    // that is not allowed, the blank or the empty label.
    const std::pair<const char*, const char*> typed[] = {
        {"mbus_gw1", "Error!! PROFINET Name of Station \"mbus_gw1\" holds \"_\". "},
        {"gateway 1", "Error!! PROFINET Name of Station \"gateway 1\" holds a blank. "},
        {"gw1.", "Error!! PROFINET Name of Station \"gw1.\" has an empty label (a dot at its "
                 "start or end, or two dots in a row). "},
        {"caf\xC3\xA9", "Error!! PROFINET Name of Station \"caf\xC3\xA9\" holds \"\xC3\xA9\". "},
    };
    // All rows use the same window, since a refused OK leaves it open and ready for the next name.
    for (const auto& [keys, message] : typed) {
        SCOPED_TRACE(keys);
        window->E_Profinet_Name_Station->clear();
        for (const QChar c : QString::fromUtf8(keys)) // QTest types ASCII only
            test_support::press_key(window->E_Profinet_Name_Station, Qt::Key_unknown, c);
        // The field takes these characters while typing and the rule is applied at OK; otherwise
        // the refusals below could not be reached.
        EXPECT_EQ(window->E_Profinet_Name_Station->text(), QString::fromUtf8(keys));
        window->Btn_OK->click();
        // The row gives the beginning of the message and station_rule the common end.
        EXPECT_EQ(box_texts(), std::vector<QString>{QString::fromUtf8(message) + station_rule});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(saved(), before);
        boxes.clear();
    }
    // No name at all is the converter waiting to be named by the controller.
    window->E_Profinet_Name_Station->clear();
    window->Btn_OK->click();
    EXPECT_EQ(box_texts(), std::vector<QString>{});
    EXPECT_FALSE(window->isVisible());
    // Both spellings are the same empty element in XML, so either one is accepted.
    EXPECT_TRUE(saved().contains("<PROFINET_NAME_STA/>") ||
                saved().contains("<PROFINET_NAME_STA></PROFINET_NAME_STA>"))
        << saved().toStdString();
}

// ---- Cancel ------------------------------------------------------------------------------

enum class Close_By { Cancel_Button, Close_Box, Escape };

// One way of leaving the window, with or without an edit, and what is expected of the question and
// the window.
struct Cancel_Case {
    const char* name;
    bool edited;
    Close_By by;
    // Expected exactly when the window was edited, whichever way it is closed.
    bool asked;
    // Queued only in rows that expect the question; in the unchanged rows the value has no effect.
    Box_Answer answer;
    // False only after the answer No, which has to bring the user back to the window with the edit
    // intact.
    bool closed;
};

void PrintTo(const Cancel_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Cancel_Case cancel_cases[] = {
    {"unchanged_cancel",        false, Close_By::Cancel_Button, false, Box_Answer::No,  true},
    {"unchanged_close_box",     false, Close_By::Close_Box,     false, Box_Answer::No,  true},
    {"changed_cancel_yes",      true,  Close_By::Cancel_Button, true,  Box_Answer::Yes, true},
    {"changed_cancel_no",       true,  Close_By::Cancel_Button, true,  Box_Answer::No,  false},
    {"changed_close_box_yes",   true,  Close_By::Close_Box,     true,  Box_Answer::Yes, true},
    {"changed_close_box_no",    true,  Close_By::Close_Box,     true,  Box_Answer::No,  false},
    {"changed_escape_no",       true,  Close_By::Escape,        true,  Box_Answer::No,  false},
};
// clang-format on

class Cancel : public ParGen_Window, public ::testing::WithParamInterface<Cancel_Case> {};

// The button, the close box and Escape have to lead to the same question, so that none of them
// drops an edit silently.
TEST_P(Cancel, AsksOnlyWhenSomethingChanged) {
    const Cancel_Case& c = GetParam();
    make(6);
    show();
    EXPECT_FALSE(window->Is_Change);
    if (c.edited)
        QTest::keyClicks(window->E_ID_CANopen, "7");
    // Queued only when the question is expected: an unused answer would fail the test in TearDown.
    if (c.asked)
        boxes.answer(c.answer);
    switch (c.by) {
    case Close_By::Cancel_Button:
        window->Btn_Cancel->click();
        break;
    case Close_By::Close_Box:
        window->close();
        break;
    case Close_By::Escape:
        QTest::keyClick(window.get(), Qt::Key_Escape);
        break;
    }
    if (c.asked) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Confirm);
        EXPECT_EQ(boxes.shown()[0].text, text_467);
    } else {
        EXPECT_TRUE(boxes.shown().empty());
    }
    EXPECT_EQ(window->isVisible(), !c.closed);
    if (!c.closed) {
        // The 7 was typed after the default 1. After No the edit is still there as 17.
        EXPECT_EQ(window->E_ID_CANopen->text(), QStringLiteral("17"));
    }
    // No way of leaving here may report success. The value is also what a dialog has before it is
    // closed, so the rows that stay open pass as well.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_FALSE(QFileInfo::exists(pargen));
}

INSTANTIATE_TEST_SUITE_P(ParGen_Window, Cancel, ::testing::ValuesIn(cancel_cases));

// ---- OK ------------------------------------------------------------------------------------

class Window_Per_Type : public ParGen_Window, public ::testing::WithParamInterface<Type_Case> {};

// Without a file, OK saves the type's defaults. The second showing reads that file back, so equal
// bytes prove that loading and saving lose or change nothing.
TEST_P(Window_Per_Type, MissingFileThenOkWritesTheDefaultsTwiceAlike) {
    const Type_Case& c = GetParam();
    make(c.type);
    show();
    window->Btn_OK->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(saved(), QByteArray(c.defaults));
    show();
    window->Btn_OK->click();
    EXPECT_EQ(saved(), QByteArray(c.defaults));
    EXPECT_TRUE(boxes.shown().empty());
}

// Loads a file, saves it unedited and compares the bytes. Two fields exchanged in loading or in
// saving alone would show up as values in the wrong elements.
TEST_P(Window_Per_Type, EveryFieldGoesBackToItsOwnElement) {
    const Type_Case& c = GetParam();
    write("ParGen.xml", c.distinct);
    make(c.type);
    show();
    QByteArray expected(c.distinct);
    if (c.type == 5) {
        // The file ticks the automatic count in Single Slave mode: refused while loading.
        EXPECT_EQ(box_texts(), std::vector<QString>{text_859});
        // The refusal took the tick off, so OK saves 0. The other elements are expected to be
        // unchanged, the mode included.
        expected.replace("<PROFINET_AUTO_CALC_BYTE>1<", "<PROFINET_AUTO_CALC_BYTE>0<");
    }
    window->Btn_OK->click();
    EXPECT_EQ(saved(), expected);
    // For type 5 box_texts() has already emptied the list, so what is checked there is that OK
    // raised nothing further. For the other types it covers loading as well.
    EXPECT_TRUE(boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(ParGen_Window, Window_Per_Type,
                         ::testing::ValuesIn(pargen_fixtures::type_cases));

// A refused OK leaves the window open with the typed text and writes nothing. Once the number is
// in range, the same window saves.
TEST_F(ParGen_Window, AFieldOutOfRangeKeepsTheWindowOpenAndTheFileUntouched) {
    make(6);
    show();
    window->E_ID_CANopen->setText("0");
    window->E_ID_CANopen->setFocus();
    window->Btn_OK->click();
    EXPECT_EQ(box_texts(),
              std::vector<QString>{"Error CANopen!! ID Device must be between 1 and 127"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->E_ID_CANopen->text(), QStringLiteral("0"));
    EXPECT_FALSE(QFileInfo::exists(pargen));
    // Hexadecimal is accepted: 0x7F is 127, the upper end of the range. The file gets the text as
    // typed, not the number converted to decimal.
    window->E_ID_CANopen->setText("0x7F");
    window->Btn_OK->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(saved().contains("<CAN_ID_DEV>0x7F</CAN_ID_DEV>"));
}

// The PROFIBUS address and byte counts, which the compile cannot do without, are refused
// empty at OK, each naming its field, and nothing is written.
TEST_F(ParGen_Window, EmptyProfibusFieldsAreRefusedAtOkNamingTheField) {
    struct Case {
        QLineEdit* TFParGen::*field;
        // Whether transmission is switched on. The row for the Tx count needs it, since that field
        // may be empty while transmission is off.
        bool transmit;
        const char* text;
    };
    const Case cases[] = {
        {&TFParGen::E_PROFIBUS_Slave_ID_DEV, false,
         "Error PROFIBUS Slave!! ID Device must be between 0 and 125"},
        {&TFParGen::E_PROFIBUS_Slave_Byte_IN, false,
         "Error PROFIBUS Slave!! Number Byte IN must be between 1 and 244"},
        {&TFParGen::E_PROFIBUS_Slave_Byte_OUT, true,
         "Error PROFIBUS Slave!! Tx N Byte must be between 0 and 244"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new window for each row starts from the defaults again, so the field emptied in the
        // row before cannot cause the refusal.
        make(3);
        show();
        window->CB_PROFIBUS_Slave_Reset_Data->setChecked(c.transmit);
        (window.get()->*c.field)->setText(QString());
        window->Btn_OK->click();
        EXPECT_EQ(box_texts(), std::vector<QString>{QString::fromLatin1(c.text)});
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(QFileInfo::exists(pargen));
        // The emptied field is an edit, so reject() asks. The question is then forgotten by
        // box_texts(), or it would turn up in the next row.
        boxes.answer(Box_Answer::Yes); // leave without saving
        window->reject();
        box_texts();
    }
}

// A list cannot show a number that is no entry of it: the window says which list, what the
// file holds and what it shows instead, which OK then saves.
TEST_F(ParGen_Window, AListValueOutsideItsListIsReportedWhenTheWindowOpens) {
    // Two values lie outside their lists and the baud rate lies within its own, so the report has
    // to name two lists and leave out the third.
    write("ParGen.xml", "<Par_Gen><Meter_Par>255</Meter_Par><Working_mode> 7\n</Working_mode>"
                        "<Meter_Baud>3</Meter_Baud></Par_Gen>");
    make(5);
    show();
    // One box for the whole file, with a line for each list, and a warning rather than an error,
    // because the rest of the file is used.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Warning);
    EXPECT_EQ(box_texts(),
              std::vector<QString>{
                  "M-Bus Parity holds \"255\" in the file, which is no entry of its list; the "
                  "window shows \"EVEN\", and OK saves that.\n"
                  "PROFINET Working Mode holds \" 7U+000A\" in the file, which is no entry of its "
                  "list; the window shows \"Normal\", and OK saves that."});
    // Parity falls back to its default entry, while the baud rate keeps entry 3 from the file.
    EXPECT_EQ(window->CB_MBus_Parity->currentIndex(), 1);
    EXPECT_EQ(window->CB_MBus_Baud->currentIndex(), 3);
    // Saving replaces the 255 by the entry shown, so the next showing finds nothing to report.
    window->Btn_OK->click();
    EXPECT_TRUE(saved().contains("<Meter_Par>1</Meter_Par>")) << saved().toStdString();
    // Lists within their entries say nothing.
    show();
    EXPECT_EQ(box_texts(), std::vector<QString>{});
    window->reject();
}

// An unreadable file is not overwritten unasked: No leaves all as it is, while Yes keeps the old
// bytes under another name before the defaults are saved.
TEST_F(ParGen_Window, AnUnreadableFileShowsTheDefaultsAndIsKeptWhenReplaced) {
    write("ParGen.xml", "<Par_Gen><DN_ID>33</DN_ID></Par_Gen>");
    make(1);
    show();
    EXPECT_EQ(window->E_DeviceNet_Slave_ID->text(), QStringLiteral("33"));
    window->Btn_Cancel->click();

    // The closing tag lacks its bracket, so the file is broken although its value was already
    // complete. The field must show neither this 44 nor the 33 from before.
    const QByteArray broken = "<Par_Gen><DN_ID>44</DN_ID";
    write("ParGen.xml", broken);
    show();
    const std::vector<QString> texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("File %1").arg(pargen)))
        << texts[0].toStdString();
    // The defaults of the type, not what the last showing left.
    EXPECT_EQ(window->E_DeviceNet_Slave_ID->text(), QStringLiteral("10"));

    // First the refusal: the window stays open and the broken file is still in its place.
    boxes.answer(Box_Answer::No);
    window->Btn_OK->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Confirm);
    EXPECT_TRUE(boxes.shown()[0].text.contains(pargen));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(saved(), broken);
    // The question just checked is forgotten before the same click is tried again with the other
    // answer.
    boxes.clear();

    boxes.answer(Box_Answer::Yes);
    window->Btn_OK->click();
    EXPECT_FALSE(window->isVisible());
    // The old content goes to ParGen.xml.bad, so the user can still correct it by hand.
    EXPECT_EQ(read_file(pargen + ".bad"), broken);
    // Entry 0 has to stay the case of type 1, the type this window was made for.
    EXPECT_EQ(saved(), QByteArray(pargen_fixtures::type_cases[0].defaults));
}

// A file the window cannot read: the box says, in the language table's words, that the
// window shows default values and that OK would replace the file, and how to keep it.
// Under a language that puts a prefix before each text, each piece of the box shows it.
TEST_F(ParGen_Window, AnUnreadableFileSaysInTheTablesWordsWhatTheWindowShowsAndWhatToDo) {
    const QByteArray file = "<Par_Gen><DN_ID>44</DN_ID></Par_Gen>";
    write("ParGen.xml", file);
    // Owner may write but not read, so opening the file for reading fails with Permission denied.
    ASSERT_TRUE(QFile::setPermissions(pargen, QFileDevice::WriteOwner));
    make(1);
    write("Prefixed.lng", test_support::prefixed_language());
    // The reader returns something that tests as false when it succeeds, so ASSERT_FALSE is the
    // check for a language file that was read.
    ASSERT_FALSE(shell::Read_Lang_File(state->Lang, dir.filePath("Prefixed.lng")));
    window->Set_Lang();
    {
        // A root user reads the file in spite of its permissions. These capabilities are given up
        // for this block, so that the test has the same result under root as for an ordinary user.
        const test_support::Without_Capabilities user({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH});
        show();
    }
    using test_support::prefixed;
    // The prefix before each piece shows which texts are looked up separately. The path, the colon
    // and the blank lines between them are not from the table and carry none.
    EXPECT_EQ(box_texts(),
              std::vector<QString>{
                  prefixed("File ") + pargen + ": " + prefixed("Permission denied") + "\n\n" +
                  prefixed("The window shows default values, not the file's. OK asks before it "
                           "replaces the file with them, and keeps the old one beside it as a "
                           ".bad file.") +
                  " " +
                  prefixed("To keep the file, make it readable for you or correct what is named "
                           "above, and open this window again; Cancel leaves the file as it "
                           "is.")});
    EXPECT_EQ(window->E_DeviceNet_Slave_ID->text(), QStringLiteral("10"));
    window->Btn_Cancel->click();
    EXPECT_FALSE(window->isVisible());
    // Reading is allowed again because the comparison below has to open the file itself.
    ASSERT_TRUE(QFile::setPermissions(pargen, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(saved(), file);
}

// After a refused OK the field that the message names has the focus with its text
// selected, so that what the user types next mends it; a collapsed group that holds the
// field opens first.
TEST_F(ParGen_Window, ARefusedOkPutsTheFocusOnTheFieldTheMessageNames) {
    // Two rows: one where the field is out of sight in a collapsed group, one where it lies in a
    // group that is open.
    struct Case {
        const char* name;
        bool collapse_mbus; // the M-Bus group collapsed before OK
        QLineEdit* TFParGen::*field;
        const char* typed; // over the field's text before OK
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"collapsed group", true,  &TFParGen::E_MBus_Delay,         "70000",
         "Error M-Bus!! Cyclic Delay must be between 0 and 65535 seconds"},
        {"expanded group",  false, &TFParGen::E_DeviceNet_Slave_ID, "64",
         "Error DeviceNet Slave!! ID Device must be between 0 and 63"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The rows share a folder, so the second window loads the file that the first one saved.
        // Its delay of 1 is in range and does not disturb the second row.
        SCOPED_TRACE(c.name);
        make(1);
        show();
        auto* collapse = window->GB_MBus->findChild<QToolButton*>("GB_MBus_Collapse");
        ASSERT_NE(collapse, nullptr);
        if (c.collapse_mbus)
            collapse->click();
        QLineEdit* field = (*window).*c.field;
        field->setText(QString::fromLatin1(c.typed));
        // The focus is put elsewhere first; otherwise it might be on the right field without OK
        // having moved it.
        window->Btn_Cancel->setFocus();
        window->Btn_OK->click();
        EXPECT_EQ(box_texts(), std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_TRUE(window->isVisible());
        // Asks the window and not the application, which gives an answer even when the window is
        // not the active one.
        ASSERT_EQ(window->focusWidget(), field);
        EXPECT_EQ(field->selectedText(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(field->isVisible());
        // 26 is the height of a collapsed group, so anything above it means that the group has
        // been opened. In the second row it was never collapsed.
        EXPECT_GT(window->GB_MBus->height(), 26);
        EXPECT_TRUE(collapse->isVisible());
        // What is typed next goes into the field, in place of the refused text.
        QTest::keyClicks(window->focusWidget(), "1");
        // The typed 1 replaced the selected text; without the selection it would have been added
        // to it. It is in range for both fields, so the next OK passes.
        EXPECT_EQ(field->text(), QStringLiteral("1"));
        window->Btn_OK->click();
        EXPECT_EQ(box_texts(), std::vector<QString>{});
        EXPECT_FALSE(window->isVisible());
    }
}

// Blanks and line breaks around a list number are ignored, as an indented file has them, while a
// text that is no number makes the window drop the file and show defaults.
TEST_F(ParGen_Window, ListIndexIsReadWithoutTheBlanksAroundItOrRefusedWithItsPlace) {
    write("ParGen.xml", "<Par_Gen>\n  <Meter_Baud> 3 </Meter_Baud>\n  <Meter_Par>\n    2\n"
                        "  </Meter_Par>\n</Par_Gen>\n");
    make(6);
    show();
    EXPECT_TRUE(box_texts().empty());
    // Entry 3 of the baud list, read from " 3 ". Parity takes entry 2 from a number that stands on
    // a line of its own.
    EXPECT_EQ(window->CB_MBus_Baud->currentText(), QStringLiteral("2400"));
    EXPECT_EQ(window->CB_MBus_Parity->currentText(), QStringLiteral("ODD"));
    window->Btn_Cancel->click();

    write("ParGen.xml", "<Par_Gen>\n  <Meter_Baud>fast</Meter_Baud>\n</Par_Gen>\n");
    show();
    EXPECT_EQ(box_texts(),
              std::vector<QString>{QStringLiteral("File %1, line 2, column 4: element Meter_Baud: "
                                                  "\"fast\" is not a number; it must be the "
                                                  "number of an entry of the list")
                                       .arg(pargen) +
                                   "\n\n" + defaults_shown});
    EXPECT_EQ(window->CB_MBus_Baud->currentText(), QStringLiteral("300"));
    // The ODD of the showing before is gone: the defaults replace what the window held, and not
    // just the element in error.
    EXPECT_EQ(window->CB_MBus_Parity->currentText(), QStringLiteral("EVEN"));
}

// Capitals become small letters as they are typed and the length is held at 15. Neither is applied
// to a name that comes from the file.
TEST_F(ParGen_Window, StationNameIsTypedInLowerCaseUpTo15Characters) {
    write("ParGen.xml",
          "<Par_Gen><PROFINET_NAME_STA>plant-station-number-twelve</PROFINET_NAME_STA>"
          "</Par_Gen>");
    make(5);
    show();
    // A longer name from the file is shown whole.
    EXPECT_EQ(window->E_Profinet_Name_Station->text(),
              QStringLiteral("plant-station-number-twelve"));
    window->E_Profinet_Name_Station->clear();
    // These are 16 characters. The final X is the sixteenth and finds no room, so the name ends in
    // hall7.
    QTest::keyClicks(window->E_Profinet_Name_Station, "PLC-North-Hall7X");
    EXPECT_EQ(window->E_Profinet_Name_Station->text(), QStringLiteral("plc-north-hall7"));
    window->Btn_OK->click();
    EXPECT_TRUE(saved().contains("<PROFINET_NAME_STA>plc-north-hall7</PROFINET_NAME_STA>"));
}

// The converter holds a name of station of 15 characters: OK takes a stored name of that
// length and refuses a longer one, stated with the length, as the GSDML step and the
// compile do; the file is kept. The name can be typed up to that length and no further.
TEST_F(ParGen_Window, AStoredStationNameLongerThanTheConverterHoldsIsRefused) {
    // Stored names at the limit, one above it and well above it: 15, 16 and 20 characters. A null
    // fault marks the name that OK takes.
    const std::pair<const char*, const char*> stored[] = {
        {"plant-1.hall-02", nullptr},
        {"plant-1.hall-023", "has 16 characters"},
        {"plant-one.hall-two.x", "has 20 characters"},
    };
    for (const auto& [name, fault] : stored) {
        SCOPED_TRACE(name);
        const QByteArray before =
            QByteArray("<Par_Gen><PROFINET_NAME_STA>") + name + "</PROFINET_NAME_STA></Par_Gen>";
        write("ParGen.xml", before);
        make(5);
        show();
        EXPECT_EQ(window->E_Profinet_Name_Station->text(), QLatin1String(name));
        window->Btn_OK->click();
        // The accepted name closes the window and ends the row, as there is nothing to mend.
        if (!fault) {
            EXPECT_EQ(box_texts(), std::vector<QString>{});
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(saved().contains(QByteArray("<PROFINET_NAME_STA>") + name + "<"));
            continue;
        }
        EXPECT_EQ(box_texts(),
                  std::vector<QString>{QStringLiteral("Error!! PROFINET Name of Station \"%1\" "
                                                      "%2. ")
                                           .arg(QLatin1String(name), QLatin1String(fault)) +
                                       station_rule});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(saved(), before);
        // The refused name is selected; from its end, shortened key by key, the name takes
        // typing again up to 15 characters only.
        EXPECT_EQ(window->E_Profinet_Name_Station->selectedText(), QLatin1String(name));
        // End drops the selection without deleting. A key typed straight away would have replaced
        // the whole name.
        QTest::keyClick(window->E_Profinet_Name_Station, Qt::Key_End);
        // Takes off characters until 14 are left: two for the name of 16, six for the one of 20.
        for (qsizetype i = QByteArray(name).size(); i > 14; --i)
            QTest::keyClick(window->E_Profinet_Name_Station, Qt::Key_Backspace);
        QTest::keyClicks(window->E_Profinet_Name_Station, "xyz");
        // Only the x finds room as the fifteenth character; y and z are dropped.
        const QByteArray shortened = QByteArray(name).left(14) + "x";
        EXPECT_EQ(window->E_Profinet_Name_Station->text(), QLatin1String(shortened));
        window->Btn_OK->click();
        EXPECT_EQ(box_texts(), std::vector<QString>{});
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(saved().contains("<PROFINET_NAME_STA>" + shortened + "<"))
            << saved().toStdString();
    }
}

// ---- Texts -------------------------------------------------------------------------------

class Window_Texts : public ParGen_Window, public ::testing::WithParamInterface<int> {};

// Compares the width each visible text needs with the width its control has, so that a longer
// built-in text is noticed before it is cut off on screen.
TEST_P(Window_Texts, FitTheirControls) {
    make(GetParam());
    // Device 2 and the wire entry 1 bring in the groups that depend on the file, for types 3, 4
    // and 5, so their texts are measured too.
    write("ParGen.xml", "<Par_Gen><Hardware_Type>2</Hardware_Type>"
                        "<Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present></Par_Gen>");
    show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Set Communication"));
    EXPECT_EQ(window->L_SW_Desc->text(), QStringLiteral("Set Communication Setting"));
    shell_test::expect_labels_fit(*window);
    for (const QCheckBox* box : window->findChildren<QCheckBox*>()) {
        // Controls of other types are in the window as well but hidden, and their sizes do not
        // matter here.
        if (box->isVisibleTo(window.get())) {
            EXPECT_LE(box->sizeHint().width(), box->width()) << box->objectName().toStdString();
        }
    }
    for (const QComboBox* list : window->findChildren<QComboBox*>()) {
        if (list->isVisibleTo(window.get())) {
            EXPECT_LE(list->sizeHint().width(), list->width()) << list->objectName().toStdString();
        }
    }
    window->Btn_Cancel->click();
}

// The end of Range is not included, so this runs types 1 to 6.
INSTANTIATE_TEST_SUITE_P(ParGen_Window, Window_Texts, ::testing::Range(1, 7));

// The same group box serves several types and only its caption differs. Types 1 and 5 are left out
// because their stacks do not contain it.
TEST_F(ParGen_Window, EthernetGroupIsNamedByTheFieldbus) {
    const std::pair<int, const char*> captions[] = {
        {2, " EtherNet/IP "}, {3, " Ethernet "}, {4, " EtherNet/IP "}, {6, " Ethernet "}};
    for (const auto& [type, caption] : captions) {
        make(type);
        // Checked without show(): the caption is settled when the window is made for its type.
        EXPECT_EQ(window->GB_EtherNetIP->title(), QString::fromLatin1(caption)) << type;
    }
}

// Set_Lang puts new texts into an existing window, so a language can be changed without making the
// window again.
TEST_F(ParGen_Window, SetLangTakesTheTextsOfTheLanguageTable) {
    make(4);
    write("Deutsch.lng", "STR400 = Kommunikation\nSTR409 = Normalbetrieb\nSTR410 = Einzeln\n"
                         "STR424 = Zuklappen\nSTR426 = Erstes Byte\n");
    ASSERT_FALSE(shell::Read_Lang_File(state->Lang, dir.filePath("Deutsch.lng")));
    // Moved off entry 0 to show what Set_Lang does to the choice: the list is back at its first
    // entry afterwards.
    window->CB_EtherNetIP_Working_Mode->setCurrentIndex(1);
    window->Set_Lang();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kommunikation"));
    EXPECT_EQ(window->CB_EtherNetIP_Working_Mode->itemText(0), QStringLiteral("Normalbetrieb"));
    EXPECT_EQ(window->CB_EtherNetIP_Working_Mode->itemText(1), QStringLiteral("Einzeln"));
    EXPECT_EQ(window->CB_EtherNetIP_Working_Mode->currentIndex(), 0);
    EXPECT_EQ(window->E_EtherNetIP_IP[0]->toolTip(), QStringLiteral("Erstes Byte"));
    // The PROFINET address fields get their tip as well, although type 4 does not show that group.
    EXPECT_EQ(window->E_IP[0]->toolTip(), QStringLiteral("Erstes Byte"));
    EXPECT_EQ(window->GB_MBus->findChild<QToolButton*>("GB_MBus_Collapse")->toolTip(),
              QStringLiteral("Zuklappen"));
    // The CANopen group does not belong to type 4, and its button has no tip even after Set_Lang.
    EXPECT_TRUE(
        window->GB_CANopen->findChild<QToolButton*>("GB_CANopen_Collapse")->toolTip().isEmpty());
}

// Every type's working-mode list shows the items of the language table.
TEST_F(ParGen_Window, EveryWorkingModeListTakesItsItemsFromTheTable) {
    // Links a type to its working-mode list and to the number of the first of its two texts; the
    // second text has the next number.
    struct Case {
        int type;
        const char* list;
        int first_item;
    };
    const Case cases[] = {{1, "CB_DeviceNet_Slave_Working_Mode", 416},
                          {2, "CB_EtherNetIP_Working_Mode", 409},
                          {3, "CB_PROFIBUS_Slave_Work_Mode", 476},
                          {4, "CB_EtherNetIP_Working_Mode", 409},
                          {5, "CB_PROFINET_Working_Mode", 409}};
    for (const Case& c : cases) {
        // Each row starts with a new state and the default language, so the texts of the row
        // before cannot make this one pass.
        make(c.type);
        // For type 1 this gives STR416 and STR417. The two words are the same in each row, while
        // the numbers they are stored under follow the list.
        write("Items.lng", QStringLiteral("STR%1 = Betrieb\nSTR%2 = Einzeln\n")
                               .arg(c.first_item)
                               .arg(c.first_item + 1)
                               .toUtf8());
        ASSERT_FALSE(shell::Read_Lang_File(state->Lang, dir.filePath("Items.lng")));
        window->Set_Lang();
        const auto* list = window->findChild<QComboBox*>(QLatin1String(c.list));
        ASSERT_NE(list, nullptr) << c.list;
        // Checked before the items are read: exactly two entries, so Set_Lang has replaced the old
        // ones and not added to them.
        ASSERT_EQ(list->count(), 2) << c.type;
        EXPECT_EQ(list->itemText(0), QStringLiteral("Betrieb")) << c.type;
        EXPECT_EQ(list->itemText(1), QStringLiteral("Einzeln")) << c.type;
    }
}

} // namespace
