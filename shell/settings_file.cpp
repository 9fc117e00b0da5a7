#include "settings_file.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

namespace shell {
namespace {

using platform::child_element;
using platform::child_text;

const QString settings_file_name = QStringLiteral("Kombra.xml");
const QString bad_file_suffix = QStringLiteral(".bad");

// root/group/name, or nullopt when any step of the way is missing.
std::optional<QString> read_value(const pugi::xml_node& root, const char* group, const char* name) {
    const pugi::xml_node g = child_element(root, group);
    if (!g)
        return std::nullopt;
    return child_text(g, name);
}

// A flag is on only for the exact text "1".
bool read_flag(const pugi::xml_node& root, const char* name) {
    return read_value(root, "lastinternet", name) == QStringLiteral("1");
}

std::optional<QString> read_name(const pugi::xml_node& root, const char* group, const char* name) {
    std::optional<QString> value = read_value(root, group, name);
    if (value && !is_plain_name(*value))
        return std::nullopt;
    return value;
}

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

const char* flag_text(bool on) {
    return on ? "1" : "0";
}

// Keeps a settings file that could not be read, so that a new one never replaces it.
std::optional<platform::File_Error> set_aside_unreadable_file(Program_State& state) {
    const QString path = settings_file_path(state);
    const QString bad_path = path + bad_file_suffix;
    if (!QFileInfo::exists(path)) {
        state.Settings_File_Unreadable = false;
        return std::nullopt;
    }
    QFile::remove(bad_path);
    QFile file(path);
    if (!file.rename(bad_path))
        return platform::File_Error{
            .file = path,
            .message = QStringLiteral("cannot rename it to %1: %2")
                           .arg(QFileInfo(bad_path).fileName(), file.errorString())};
    state.Settings_File_Unreadable = false;
    return std::nullopt;
}

} // namespace

QString settings_file_path(const Program_State& state) {
    return platform::join_path({state.Path_Exe, settings_file_name});
}

bool is_plain_name(const QString& value) {
    if (value == u'.' || value.contains(u'/') || value.contains(u'\\') ||
        value.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : value) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<platform::File_Error> Read_Settings(Program_State& state) {
    set_defaults(state);
    const QString path = settings_file_path(state);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (auto error = state.XML1.load_file(path)) {
        state.Settings_File_Unreadable = true;
        return error;
    }
    // The first element is the root, whatever comes before it and whatever its name.
    const pugi::xml_node root = state.XML1.root();
    state.Name_Project = read_name(root, "lastproj", "projectname").value_or(QString());
    state.IP_Address = read_value(root, "lastipadd", "ipaddress").value_or(Default_IP_Address);
    state.Language = read_name(root, "lastlang", "language").value_or(Default_Language);
    state.Enable_Internet = read_flag(root, "enable_internet");
    state.Enable_Update = read_flag(root, "enable_update");
    state.Enable_Jump_Field_Tables = read_flag(root, "enable_jump_field_tables");
    state.Double_Click_Auto_Size = read_flag(root, "Double_Click_Auto_Size");
    return std::nullopt;
}

std::optional<platform::File_Error> Save_Setting(Program_State& state) {
    if (state.Settings_File_Unreadable) {
        if (auto error = set_aside_unreadable_file(state))
            return error;
    }
    using platform::append_element;
    using platform::append_text_element;
    platform::Xml_Document& doc = state.XML1;
    doc.clear();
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
    return doc.save_file(settings_file_path(state));
}

} // namespace shell
