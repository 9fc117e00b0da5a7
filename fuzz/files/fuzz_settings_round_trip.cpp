#include "round_trip.h"
#include "shell/settings_file.h"

#include <QDir>
#include <tuple>

namespace {

// What the settings file carries from one run to the next.
struct Settings {
    QString Name_Project, IP_Address, Language;
    bool Enable_Internet, Enable_Update, Enable_Jump_Field_Tables, Double_Click_Auto_Size;

    bool operator==(const Settings&) const = default;
};

Settings settings_of(const shell::Program_State& s) {
    return {s.Name_Project,          s.IP_Address,    s.Language,
            s.Enable_Internet,       s.Enable_Update, s.Enable_Jump_Field_Tables,
            s.Double_Click_Auto_Size};
}

// The settings file is Kombra.xml in the program folder: each side has a folder of its own.
QString folder_of(const QString& path, const char* name) {
    const QString dir = fuzz_files::path_of(name);
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/Kombra.xml"));
    if (path != dir + QStringLiteral("/Kombra.xml"))
        QFile::copy(path, dir + QStringLiteral("/Kombra.xml"));
    return dir;
}

} // namespace

// The input is Kombra.xml.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz_files::document_round_trip(bytes, shell::Settings_File_Limits);
    fuzz_files::model_round_trip(
        bytes, "Kombra.xml", shell::Settings_File_Limits,
        [](const QString& path) -> std::optional<Settings> {
            shell::Program_State state(3);
            state.Path_Exe = folder_of(path, "read");
            if (shell::Read_Settings(state))
                return std::nullopt;
            return settings_of(state);
        },
        [](const Settings& settings, const QString& path) {
            shell::Program_State state(3);
            state.Path_Exe = folder_of(QString(), "write");
            std::tie(state.Name_Project, state.IP_Address, state.Language) =
                std::tie(settings.Name_Project, settings.IP_Address, settings.Language);
            state.Enable_Internet = settings.Enable_Internet;
            state.Enable_Update = settings.Enable_Update;
            state.Enable_Jump_Field_Tables = settings.Enable_Jump_Field_Tables;
            state.Double_Click_Auto_Size = settings.Double_Click_Auto_Size;
            auto error = shell::Save_Setting(state);
            QFile::remove(path);
            if (!error && !QFile::copy(shell::settings_file_path(state), path))
                fuzz_files::stop("settings file not copied");
            return error;
        },
        [](const Settings& settings, const pugi::xml_node& root) {
            QStringList texts;
            if (root.child("lastproj").child("projectname"))
                texts << settings.Name_Project;
            if (root.child("lastipadd").child("ipaddress"))
                texts << settings.IP_Address;
            if (root.child("lastlang").child("language"))
                texts << settings.Language;
            return texts;
        });
    return 0;
}
