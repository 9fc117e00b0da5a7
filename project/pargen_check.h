#pragma once

#include "project/pargen_model.h"
#include "shell/lang_table.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace project {

// The first field that the check refuses: the number of its error text and the element
// whose field takes the focus. The refusals that have no text in the language table carry
// their words instead, with text number 0.
struct ParGen_Check_Failure {
    int text_number;
    ParGen_Element element;
    platform::Message own_text;

    bool operator==(const ParGen_Check_Failure&) const = default;
};

// The field check that OK runs before the file is written. First every edit field of the
// converter type, in written order, must hold only characters an XML file can carry; then
// every field that the range check covers, in its fixed order, is parsed with the
// platform's integer parser (a text that is no number counts as -1) and held to its
// inclusive range (number_rule, the rule every reader holds the saved number to); the
// PROFINET name of station, between the gateway and the byte count, must keep the
// name-of-station rule below. A field that an option switches off (an unticked box beside
// it, a group the type leaves out) is not checked: while its text is no number within the
// field, every reader of the file takes its default for it. An automatic
// PROFINET byte count above what the converter takes is refused with the count it needs,
// since its field cannot be edited. Returns the first failure, or nullopt when every field
// passes. Throws std::out_of_range for a type outside 1 to 6.
std::optional<ParGen_Check_Failure> Controllo_Dati(const ParGen_Values& values, int converter_type);

// The error box's text of a failure.
QString check_message(const ParGen_Check_Failure& failure, const shell::Lang_Table& lang);

// The rule of one number of ParGen.xml, the same for the window's check and for every
// reader of the saved file: the range its field holds it to (an edit field's checked
// range, a list's entries, a check box's 0 and 1), and what switches the field off. A
// field that is switched off is never refused: while its text is no number within the
// range it stands for its default. A field that is on is refused for any text outside
// the range, a blank one included.
struct Number_Rule {
    std::int32_t min;
    std::int32_t max;
    // The options the field is on with, each "the element holds this number" (the check box
    // beside it is ticked, the group that shows it is chosen); none for a field always on.
    struct Option {
        ParGen_Element element;
        std::int32_t on;
    };
    std::vector<Option> options;
};

// The rule of a number of the converter type's ParGen.xml; nullopt for an element that is
// not the type's or holds no number (the name of station, the ports, the CANopen start-up
// boxes, which are read as the text "1"). Throws std::out_of_range for a type outside 1 to 6.
std::optional<Number_Rule> number_rule(ParGen_Element element, int converter_type);

// A field's name in messages: its group, then its label ("Ethernet IP Address 1").
platform::Message field_label(ParGen_Element element, int converter_type);

// The PROFINET name of station is the converter's name on the network and the
// DNS_CompatibleName of its GSDML file, so it keeps the rules of both: one or more labels
// joined by single dots, each of lower-case letters a-z, digits and hyphens and neither
// beginning nor ending with a hyphen; not four groups of digits that read as an IP
// address, and no first label "port-nnn" or "port-nnn-nnnnn", which name ports. The
// converter keeps the name in a 16-byte field with a zero after it, so a name has 15
// characters at most, as many as the editor's field takes (a DNS label's own limit of 63
// is never reached). The empty name passes: the converter then waits for the controller to
// name it. The editor (typed and stored names), the GSDML step and the compile all hold a
// name to this one rule.
inline constexpr int Station_Name_Max_Length = 15;
// The text of the label the window shows beside the name, which the refusals name it by.
inline constexpr int Station_Name_Label = 1407;

// Why `name` breaks the rule, in words that follow the quoted name ("holds \"_\""), or
// nullopt when it keeps it.
std::optional<platform::Message> station_name_fault(const QString& name);

// The rule, as one sentence for messages.
platform::Message station_name_rule();

// The refusal of a name of station stored outside the rule, in the words every step that
// takes the name from ParGen.xml gives: "the name of station \"Plant_1\" holds \"P\"..."
// and the rule; nullopt when the name keeps it.
std::optional<platform::Message> station_name_refusal(const QString& name);

} // namespace project
