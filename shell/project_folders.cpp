#include "project_folders.h"

#include "platform/file_case.h"
#include "platform/file_names.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace shell {
namespace {

bool case_variant_exists(const QString& Path_Projects, const QString& name) {
    const QStringList folders = Load_Existing_Configuration(Path_Projects);
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) {
        return folder.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void open_folder(Program_State& state, const QString& name) {
    state.Name_Project = name;
    state.Path_Project = platform::join_path({state.Path_Projects, name});
    Set_Files(state);
}

} // namespace

New_Project_Result Create_Project_Folder(Program_State& state, const QString& name) {
    if (name.isEmpty())
        return New_Project_Result::Name_Empty;
    if (!platform::is_valid_file_name(name))
        return New_Project_Result::Name_Not_Valid;
    const QString folder = platform::join_path({state.Path_Projects, name});
    if (QFileInfo(folder).isDir() || case_variant_exists(state.Path_Projects, name))
        return New_Project_Result::Folder_Exists;
    if (!QDir().mkdir(folder))
        return New_Project_Result::Name_Not_Valid;
    QDir().mkpath(platform::join_path({folder, QStringLiteral("bin")}));
    open_folder(state, name);
    return New_Project_Result::Created;
}

QStringList Load_Existing_Configuration(const QString& Path_Projects) {
    QStringList names =
        QDir(Path_Projects)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

int Search_Open_Conf(const QStringList& names, const QString& name) {
    const qsizetype exact = names.indexOf(name);
    if (exact >= 0)
        return static_cast<int>(exact);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (platform::same_ignoring_ascii_case(names[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

QString Current_Project_Name(const Program_State& state) {
    if (state.Path_Project.isEmpty())
        return {};
    const QString prefix = platform::join_path({state.Path_Projects, QString()});
    if (!state.Path_Project.startsWith(prefix))
        return {};
    return state.Path_Project.mid(prefix.size());
}

Open_Result Open_Project_Folder(Program_State& state, const QString& Name_Conf) {
    if (Name_Conf.isEmpty()) {
        state.Name_Project.clear();
        state.Path_Project.clear();
        Set_Files(state);
        return Open_Result::None_Open;
    }
    // The name goes into the settings file, whose reader refuses any other.
    if (!platform::is_valid_file_name(Name_Conf))
        return Open_Result::Name_Not_Valid;
    if (!QFileInfo(platform::join_path({state.Path_Projects, Name_Conf})).isDir())
        return Open_Result::Folder_Missing;
    open_folder(state, Name_Conf);
    return Open_Result::Opened;
}

} // namespace shell
