#pragma once

#include "platform/file_error.h"
#include "platform/xml_document.h"
#include "project/pargen_check.h"
#include "project/pargen_model.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace project {

// The numbers of the converter type's ParGen.xml as every step that reads the saved file
// takes them (the compile, the scan window, the description files, the update path, the
// network editor's byte budget), each element looked up as the root's first child of that
// name. Every number is held to the rule of its field in the communication parameters
// window (number_rule): a text outside it stops the reading with the file, the element's
// line and column, the field and its range. A field that an option switches off (the
// gateway's box unticked, the group not chosen) is never a reason to refuse: while its
// text is not a number within the field it stands for the reader's default, as a missing
// element does.
class ParGen_Reader {
public:
    // `exists` false: the file is not there, and every element reads as missing.
    ParGen_Reader(const platform::Xml_Document& doc, QString path, bool exists, int converter_type);

    bool exists() const { return exists_; }
    const QString& path() const { return path_; }
    // nullopt when the element is missing, or its field is switched off and holds no number
    // within the field. Throws platform::File_Failure for a text outside the rule.
    std::optional<std::int32_t> number(ParGen_Element element) const;
    std::int32_t number_or(ParGen_Element element, std::int32_t fallback) const {
        return number(element).value_or(fallback);
    }
    // A number the reader cannot do without: a missing element is refused; a switched-off
    // field that holds no number within it takes the value the editor shows for a missing
    // element.
    std::int32_t required(ParGen_Element element) const;
    // The text; nullopt when the element is missing.
    std::optional<QString> text(ParGen_Element element) const;
    // Throws platform::File_Failure at the element's place, naming it.
    [[noreturn]] void fail_at(ParGen_Element element, const platform::Message& message) const;
    // The error at the element's place (the file alone when the element is missing).
    platform::File_Error error_at(ParGen_Element element, const platform::Message& message) const;

private:
    pugi::xml_node node(ParGen_Element element) const;
    bool switched_on(const Number_Rule& rule) const;

    const platform::Xml_Document& doc_;
    QString path_;
    bool exists_;
    int type_;
};

// The number the editor shows for a missing element of an edit field (0 for another).
std::int32_t missing_number(ParGen_Element element);

// ParGen.xml loaded once for the readers above.
class ParGen_Source {
public:
    // Loads the project's file, found as every project file is found (letter case); a
    // missing file is no error. Returns the file, its line and column and the cause when
    // the file cannot be read as XML within its limits; the readers then find no element.
    std::optional<platform::File_Error> load(const QString& path);

    // A file is there (also one that could not be read).
    bool exists() const { return exists_; }
    const QString& path() const { return path_; }
    ParGen_Reader reader(int converter_type) const {
        return ParGen_Reader(doc_, path_, exists_, converter_type);
    }

private:
    platform::Xml_Document doc_;
    QString path_;
    bool exists_ = false;
};

} // namespace project
