#pragma once

#include "project/pargen_model.h"

#include <optional>

namespace project {

// The first field that the check refuses: the number of its error text and the element
// whose field takes the focus.
struct ParGen_Check_Failure {
    int text_number;
    ParGen_Element element;

    bool operator==(const ParGen_Check_Failure&) const = default;
};

// The field check that OK runs before the file is written: every field of the converter
// type that the check covers, in its fixed order, parsed with the platform's integer
// parser (a text that is no number counts as -1) and held to its inclusive range.
// Returns the first failure, or nullopt when every field passes. Throws
// std::out_of_range for a type outside 1 to 6.
std::optional<ParGen_Check_Failure> Controllo_Dati(const ParGen_Values& values, int converter_type);

} // namespace project
