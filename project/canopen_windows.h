#pragma once

#include "platform/message_boxes.h"
#include "project/canopen_check.h"
#include "project/canopen_tables.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QLabel;
class QPushButton;
class QTabWidget;

namespace platform {
class Data_Grid;
}

namespace project {

struct Access_Editor_Form;

// The family of the three CANopen access-table editors: one file of the CANopen model as
// its two tables on two tab pages, one page kept out of sight. Each show reads the file
// again; OK checks both tables and writes the file whole; Cancel drops the edits. The row
// buttons act on the grid of the current page.
class Access_Table_Editor : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    // Byte addresses run from 0 to this minus 1 in both tables.
    static constexpr int NByte_IN = data_area_bytes;
    static constexpr int NByte_OUT = data_area_bytes;

    // Shows the window for the file at `path` (the state's File_PDO, File_SDO_Client or
    // File_SDO_Server), modal to its parent.
    void Edit_File(const QString& path);

    void Set_Lang() override;
    // Checks both tables; at the first bad cell shows its error box, makes its page
    // visible and selects the cell, and returns false.
    bool Controllo_dati();

    void Btn_OKClick();
    void Btn_InsRowClick();
    void Btn_DelRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

    // The grid of the current page: sga on the first page, sgb otherwise.
    platform::Data_Grid& active_grid() const;
    QString file_path() const { return file_path_; }

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QTabWidget* PageControl1;
    platform::Data_Grid* sga;
    platform::Data_Grid* sgb;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;

protected:
    Access_Table_Editor(const Access_Editor_Form& form, shell::Program_State& state,
                        platform::Message_Boxes& boxes, QWidget* parent);

    QWidget* page(int table) const;
    // The column-header hints of sga and sgb, entry c - 1 for column c.
    std::array<QStringList, 2> hint_lists_;
    // A row of sga or sgb was copied since the window was shown; a window with one flag
    // for both grids uses the first.
    std::array<bool, 2> copy_flags_{};

    void showEvent(QShowEvent* event) override;

private:
    void build_form();
    void build_grid(int table);
    void FormShow();
    void show_only_the_shown_page();
    void fill_grids(const Access_Tables& tables);
    Access_Tables grid_tables() const;
    bool& copy_flag(int table);
    int active_table() const;
    platform::Data_Grid& grid(int table) const;
    void show_failed_cell(const Check_Failure& failure);
    bool replace_unreadable_file();

    const Access_Editor_Form& form_;
    const Access_File_Layout& layout_;
    shell::Program_State& state_;
    platform::Message_Boxes& boxes_;
    std::array<platform::Data_Grid*, 2> grids_{};
    QString file_path_;
    // The file on disk could not be read: OK asks before it replaces it, and keeps it.
    bool file_unreadable_ = false;
};

// "Set PDO Access": PDO_CANopen.xml, the receive table hidden.
class TFSet_PDO_Access final : public Access_Table_Editor {
    Q_OBJECT
public:
    TFSet_PDO_Access(shell::Program_State& state, platform::Message_Boxes& boxes,
                     QWidget* parent = nullptr);

    QWidget* const TS_Receive_PDO;
    QWidget* const TS_Transmit_PDO;
    QStringList& Hint_Rece;
    QStringList& Hint_Tran;
    bool& Do_Copy_Receive;
    bool& Do_Copy_Transmit;
};

// "Set SDO Client Access": SDO_Client_CANopen.xml, the read table hidden.
class TFSet_SDO_Client_Access final : public Access_Table_Editor {
    Q_OBJECT
public:
    TFSet_SDO_Client_Access(shell::Program_State& state, platform::Message_Boxes& boxes,
                            QWidget* parent = nullptr);

    QWidget* const TS_SDO_Read;
    QWidget* const TS_SDO_Write;
    QStringList& Hint_Read;
    QStringList& Hint_Write;
    bool& Do_Copy_Read;
    bool& Do_Copy_Write;
};

// "Set SDO Server Access": SDO_Server_CANopen.xml, the write table hidden; one copy flag
// serves both grids.
class TFSet_SDO_Server_Access final : public Access_Table_Editor {
    Q_OBJECT
public:
    TFSet_SDO_Server_Access(shell::Program_State& state, platform::Message_Boxes& boxes,
                            QWidget* parent = nullptr);

    QWidget* const TS_SDO_Read;
    QWidget* const TS_SDO_Write;
    QStringList& Hint_Read;
    QStringList& Hint_Write;
    bool& Do_Copy;
};

} // namespace project
