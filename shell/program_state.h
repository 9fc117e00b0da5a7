#pragma once

#include "shell/lang_table.h"

#include <QString>
#include <QStringList>

namespace shell {

inline const QString Default_IP_Address = QStringLiteral("192.168.2.205");
inline const QString Default_Language = QStringLiteral("English");

// The configurator's program-wide state: made once by the program block (a test makes
// its own, with its own program folder and converter type) and handed by reference to
// the windows that need it. Belongs to the GUI thread.
struct Program_State {
    explicit Program_State(int converter_type) : Converter_Type(converter_type) {}

    const int Converter_Type;

    Lang_Table Lang; // Lang.Lang_List, Lang.Lang_Count

    QString Name_Project;
    QString Path_Project; // empty while no project is open
    QString Path_Exe;     // program folder, without a trailing separator
    QString Path_Projects;
    QString Path_Master;
    QString Path_Language;

    QString Caption_Main;
    QString SW_Code;
    QString SW_Desc;

    QString IP_Address = Default_IP_Address;
    int Update_Option = 0;
    bool Read_Back = true;
    QString Language = Default_Language;

    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    QString File_ParGen;
    QString File_MBus;
    QString File_SDO_Server;
    QString File_SDO_Client;
    QString File_PDO;

    QStringList Copy_Row_Buffer;

    // The settings file on disk holds what the reader could not take; it is set aside
    // before the next save replaces it.
    bool Set_Aside_Settings_File = false;

    QString text(int number) const { return Lang.text(number); }
    // A message or a file error in the words of the table.
    QString text(const platform::Message& message) const { return message.text(Lang); }
    QString text(const platform::File_Error& error) const { return error.text(Lang); }
};

// Derives the five project file paths from Path_Project.
void Set_Files(Program_State& state);

} // namespace shell
