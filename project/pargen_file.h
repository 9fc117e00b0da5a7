#pragma once

#include "platform/file_error.h"
#include "project/pargen_model.h"

#include <QString>
#include <optional>
#include <vector>

namespace project {

// What reading ParGen.xml gives.
struct ParGen_Read {
    // The converter type's elements from the file; every other element, and every
    // element when the file is missing or unreadable, at its value for a missing element.
    ParGen_Values values;
    // Set when the file exists but cannot be read as XML, or holds a list index that is no
    // number (naming the element, its line and column). The file is left as it is;
    // set_aside_unreadable_pargen keeps it before a new file replaces it.
    std::optional<platform::File_Error> error;
    // The lists whose number in the file is no entry of theirs: each shows its entry for a
    // missing element instead, which OK then saves.
    struct Outside_List {
        ParGen_Element element;
        QString found; // the element's text
        int shown;     // the index the list shows
        bool operator==(const Outside_List&) const = default;
    };
    std::vector<Outside_List> outside_lists;
};

// Reads the converter type's elements from the file. Each element is the first child
// element of that name under the document's first element, whatever the root's name;
// a missing file is no error. An edit value is taken as it stands; a list index without
// the blanks and line ends around it, and a number outside its list as the element's value
// for a missing element, noted in outside_lists. Throws std::out_of_range for a type outside 1
// to 6.
ParGen_Read read_pargen(const QString& path, int converter_type);

// Rewrites the file whole: the root Par_Gen with every element of the converter type
// in written order, then the comment with the type's software version. A list index
// outside its list is written as the element's value for a missing element. A text no
// XML file can carry is refused with the file untouched.
std::optional<platform::File_Error> write_pargen(const QString& path, const ParGen_Values& values,
                                                 int converter_type);

// Keeps a file that could not be read under the next free name "<file>.bad",
// "<file>.bad2", ... so that writing a new one loses nothing. Nothing to do when the
// file does not exist.
std::optional<platform::File_Error> set_aside_unreadable_pargen(const QString& path);

} // namespace project
