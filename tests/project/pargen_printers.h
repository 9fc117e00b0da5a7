/*
 * Lets GoogleTest print parameter values or a failed check as readable text; the functions stay in
 * namespace project because GoogleTest finds PrintTo through the argument's namespace.
 */
#pragma once

// Readable failure messages for the communication-parameter values.

#include "project/pargen_check.h"
#include "project/pargen_model.h"

#include <ostream>

namespace project {

// Every element with its value.
inline void PrintTo(const ParGen_Values& values, std::ostream* os) {
    // The loop ends at CANopen_Sync_Time, so an enumerator added after it would not be printed.
    for (int e = 0; e <= static_cast<int>(ParGen_Element::CANopen_Sync_Time); ++e) {
        const ParGen_Element_Info& info = element_info(static_cast<ParGen_Element>(e));
        *os << "\n  " << info.name << '=';
        // The first member pointer that is set decides how the value prints; with none set, only
        // the name appears.
        if (info.edit)
            *os << '"' << (values.*info.edit).toStdString() << '"';
        else if (info.index)
            *os << values.*info.index;
        else if (info.flag)
            *os << (values.*info.flag ? "ticked" : "unticked");
    }
}

inline void PrintTo(const ParGen_Check_Failure& failure, std::ostream* os) {
    *os << "text " << failure.text_number << " at " << element_info(failure.element).name << " \""
        << failure.own_text.english().toStdString() << '"';
}

} // namespace project
