#include "settings_file.h"

#include "platform/file_access.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "platform/xml_document.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace shell {
namespace {

const QString settings_file_name = QStringLiteral("Kombra.xml");

// The elements the program writes: each group under the root and the values in it.
struct Settings_Group {
    const char* name;
    std::array<const char*, 4> values; // unused places are nullptr
};

// clang-format off
constexpr std::array<Settings_Group, 4> settings_groups = {{
    {"lastproj",     {"projectname"}},
    {"lastipadd",    {"ipaddress"}},
    {"lastlang",     {"language"}},
    {"lastinternet", {"enable_internet", "enable_update", "enable_jump_field_tables",
                      "Double_Click_Auto_Size"}},
}};
// clang-format on

platform::Message kept_file_note() {
    return platform::Message(
        u". The file is kept as %1.bad (or .bad1, .bad2 ...) when the settings are next saved.",
        settings_file_name);
}

const Settings_Group* find_group(const char* name) {
    for (const Settings_Group& group : settings_groups) {
        if (std::strcmp(group.name, name) == 0)
            return &group;
    }
    return nullptr;
}

// The place of `name` among the group's values, or nullptr.
const char* const* find_value(const Settings_Group& group, const char* name) {
    for (const char* const& value : group.values) {
        if (value && std::strcmp(value, name) == 0)
            return &value;
    }
    return nullptr;
}

bool has_child_element(const pugi::xml_node& node) {
    return node.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
}

template <class T> bool seen_before(const std::vector<T>& seen, T item) {
    return std::find(seen.begin(), seen.end(), item) != seen.end();
}

// The first value element of a group that the reader does not take: unknown, holding
// elements, or a second one of a name (the reader takes the first only).
pugi::xml_node first_unknown_value(const Settings_Group& group, const pugi::xml_node& element) {
    std::vector<const char* const*> seen;
    for (const pugi::xml_node& value : element.children()) {
        if (value.type() != pugi::node_element)
            continue;
        const char* const* known = find_value(group, value.name());
        if (!known || seen_before(seen, known) || has_child_element(value))
            return value;
        seen.push_back(known);
    }
    return {};
}

// Reads the values of one loaded settings document; remembers the first thing in it
// that it could not take, with its place.
class Settings_Reader {
public:
    Settings_Reader(const platform::Xml_Document& doc, const QString& path)
        : doc_(doc), path_(path), root_(doc.root()) {}

    // root/group/name, or nullopt when any step of the way is missing.
    std::optional<QString> value(const char* group, const char* name) const {
        const pugi::xml_node element = root_.child(group).child(name);
        if (!element)
            return std::nullopt;
        return platform::element_text(element);
    }

    // A name that becomes a path part; empty is no name.
    std::optional<QString> name_value(const char* group, const char* name) {
        std::optional<QString> text = value(group, name);
        if (!text || text->isEmpty() || platform::is_valid_file_name(*text))
            return text;
        fault(root_.child(group).child(name),
              platform::Message(u"not a valid file or folder name"));
        return std::nullopt;
    }

    // A flag is on only for the exact text "1".
    bool flag(const char* name) {
        const std::optional<QString> text = value("lastinternet", name);
        if (text && *text != u'0' && *text != u'1')
            fault(root_.child("lastinternet").child(name),
                  platform::Message(u"a flag is 1 or 0; the option is off"));
        return text == QStringLiteral("1");
    }

    // Everything the program did not write would be lost when it rewrites the file. The
    // walk goes in document order and stops at the first such element.
    void check_unknown_elements() {
        if (const pugi::xml_node unknown = first_unknown_element())
            fault(unknown, platform::Message(u"not a setting of this program"));
    }

    std::optional<platform::File_Error> first_fault;

private:
    pugi::xml_node first_unknown_element() const {
        std::vector<const Settings_Group*> seen;
        for (const pugi::xml_node& element : root_.children()) {
            if (element.type() != pugi::node_element)
                continue;
            const Settings_Group* group = find_group(element.name());
            if (!group || seen_before(seen, group))
                return element;
            seen.push_back(group);
            if (const pugi::xml_node value = first_unknown_value(*group, element))
                return value;
        }
        for (pugi::xml_node top = root_.next_sibling(); top; top = top.next_sibling()) {
            if (top.type() == pugi::node_element)
                return top;
        }
        return {};
    }

    // Keeps the fault that comes first in the file.
    void fault(const pugi::xml_node& node, const platform::Message& message) {
        const std::ptrdiff_t offset = node.offset_debug();
        if (first_fault && (offset < 0 || offset >= first_fault_offset_))
            return;
        first_fault = doc_.error_at(node, path_, message + kept_file_note());
        first_fault_offset_ = offset;
    }

    const platform::Xml_Document& doc_;
    const QString& path_;
    const pugi::xml_node root_;
    std::ptrdiff_t first_fault_offset_ = -1;
};

void set_defaults(Program_State& state) {
    state.Name_Project.clear();
    state.Path_Project.clear();
    state.IP_Address = Default_IP_Address;
    state.Language = Default_Language;
    state.Enable_Internet = false;
    state.Enable_Update = false;
    state.Enable_Jump_Field_Tables = false;
    state.Double_Click_Auto_Size = false;
}

QString flag_text(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The file could not be taken whole: it is kept before a new one replaces it.
std::optional<platform::File_Error> keep_for_set_aside(Program_State& state,
                                                       platform::File_Error error) {
    state.Set_Aside_Settings_File = true;
    return error;
}

} // namespace

QString settings_file_path(const Program_State& state) {
    return platform::join_path({state.Path_Exe, settings_file_name});
}

std::optional<platform::File_Error> Read_Settings(Program_State& state) {
    set_defaults(state);
    state.Set_Aside_Settings_File = false;
    const QString path = settings_file_path(state);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    // The document lives for this read only.
    platform::Xml_Document doc;
    if (auto error = doc.load_file(path, Settings_File_Limits)) {
        error->message += kept_file_note();
        return keep_for_set_aside(state, std::move(*error));
    }
    // The first element is the root, whatever comes before it and whatever its name.
    Settings_Reader reader(doc, path);
    state.Name_Project = reader.name_value("lastproj", "projectname").value_or(QString());
    state.IP_Address = reader.value("lastipadd", "ipaddress").value_or(Default_IP_Address);
    state.Language = reader.name_value("lastlang", "language").value_or(Default_Language);
    state.Enable_Internet = reader.flag("enable_internet");
    state.Enable_Update = reader.flag("enable_update");
    state.Enable_Jump_Field_Tables = reader.flag("enable_jump_field_tables");
    state.Double_Click_Auto_Size = reader.flag("Double_Click_Auto_Size");
    reader.check_unknown_elements();
    if (reader.first_fault)
        return keep_for_set_aside(state, std::move(*reader.first_fault));
    return std::nullopt;
}

std::optional<platform::File_Error> Save_Setting(Program_State& state) {
    const QString path = settings_file_path(state);
    if (state.Set_Aside_Settings_File) {
        if (auto error = platform::set_aside_file(path))
            return error;
        state.Set_Aside_Settings_File = false;
    }
    using platform::append_element;
    using platform::append_text_element;
    // The document lives for this save only.
    platform::Xml_Document doc;
    pugi::xml_node root = append_element(doc.doc(), "Conf_Settings");
    append_text_element(append_element(root, "lastproj"), "projectname", state.Name_Project);
    append_text_element(append_element(root, "lastipadd"), "ipaddress", state.IP_Address);
    append_text_element(append_element(root, "lastlang"), "language", state.Language);
    pugi::xml_node flags = append_element(root, "lastinternet");
    append_text_element(flags, "enable_internet", flag_text(state.Enable_Internet));
    append_text_element(flags, "enable_update", flag_text(state.Enable_Update));
    append_text_element(flags, "enable_jump_field_tables",
                        flag_text(state.Enable_Jump_Field_Tables));
    append_text_element(flags, "Double_Click_Auto_Size", flag_text(state.Double_Click_Auto_Size));
    return doc.save_file(path, Settings_File_Limits);
}

} // namespace shell
