#pragma once

#include "shell/program_state.h"

#include <QString>
#include <QStringList>

namespace shell {

// A project is its folder Path_Projects/<name>, with a "bin" folder inside.

// The outcome of creating a project; the values are the numbers of the texts that
// say why a name was refused.
enum class New_Project_Result {
    Created = 0,
    Name_Not_Valid = 105,
    Folder_Exists = 106,
    Name_Empty = 107,
};

// Creates the project `name` (taken as typed; refused unless it is a valid file name,
// platform::is_valid_file_name) and makes it the open project: Name_Project,
// Path_Project and the five file paths. A name that differs only in letter case from an
// existing project counts as existing.
New_Project_Result Create_Project_Folder(Program_State& state, const QString& name);

// The project folders, sorted without regard to letter case.
QStringList Load_Existing_Configuration(const QString& Path_Projects);

// The index of `name` in `names`: an exact match first, then one that differs only in
// the case of the letters a to z; -1 when there is none.
int Search_Open_Conf(const QStringList& names, const QString& name);

// The open project's folder name; empty while no project is open.
QString Current_Project_Name(const Program_State& state);

enum class Open_Result { Opened, None_Open, Folder_Missing, Name_Not_Valid };

// Opens the project named `Name_Conf`; an empty name leaves no project open. A folder
// that no longer exists opens nothing and leaves the state as it was, and so does a
// folder made outside the program whose name a project cannot have (the rule of
// Create_Project_Folder, which is also the settings file's for the project name it
// carries).
Open_Result Open_Project_Folder(Program_State& state, const QString& Name_Conf);

} // namespace shell
