#pragma once

#include "project/network_check.h"
#include "project/network_clipboard.h"
#include "project/network_forms.h"
#include "project/network_model.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/window_services.h"

#include <QDialog>
#include <array>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace project {

class TFNewIDNode;

// "M-Bus Network": the project's meters and their variables as a tree, one node or one
// variable filled in on the "Nodes" or "Variables" tab and then added or modified, copy
// and paste of nodes and variables, import of a network file and export of the fieldbus
// address map. OK checks the byte budget and rewrites M_Bus.xml; Cancel asks before
// changes are thrown away.
class TFMeter_Bus final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    // Made once at program start; `new_node_id` asks the address of a pasted node.
    TFMeter_Bus(shell::Program_State& state, const shell::Window_Services& services,
                TFNewIDNode& new_node_id, QWidget* parent = nullptr);

    void Set_Lang() override;

    // Reads the project's files and shows the window modally.
    void Show_Meter_Bus(const QString& File_ParGen, const QString& File_MBus,
                        const QString& Path_Project);

    void TWClick();
    void btn_Add_NodeClick();
    void btn_Add_VarClick();
    void btn_Delete_ItemClick();
    void CopyVariable1Click();
    void PasteVariable1Click();
    void CopyNode1Click();
    void PasteNode1Click();
    void LbButton2Click();
    void Btn_ImportNetClick();
    void Btn_Export_MapClick();
    void CB_Var_ToDChange();
    void CB_Var_DimChange();
    void CB_MBus_TypeChange();
    // Cancel, Escape and the close box: close at once while nothing changed, else after a Yes.
    void reject() override;

    // The tabs as values, and back.
    Node_Form node_form() const;
    void set_node_form(const Node_Form& form);
    Var_Form var_form_values() const;
    void set_var_form(const Var_Form& form);

    Node_List Nodi_List;
    Byte_Budget Budget;
    Network_Selection Selection;
    Network_Clipboard Clipboard;
    bool Is_Change = false;
    // Whether the node and variable buttons add (else they modify).
    bool Adds_Node = true;
    bool Adds_Var = true;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_MBus_NumByte;
    QTreeWidget* TW;
    QTreeWidgetItem* NODE_ORIG = nullptr;
    QTabWidget* PageControl1;
    QWidget* TS_Nodes;
    QWidget* TS_Variables;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_ImportNet;
    QPushButton* Btn_Export_Map;
    QMenu* PopupMenu1;
    QAction* CopyVariable1;
    QAction* PasteVariable1;
    QAction* CopyNode1;
    QAction* PasteNode1;
    QAction* DeleteItems1;

    QCheckBox* CB_Enable_Node;
    QLabel* L_New_Node_Desc;
    QLineEdit* E_New_Node_Desc;
    QLabel* L_MBus_Type;
    QComboBox* CB_MBus_Type;
    QRadioButton* RB_ID_Primary;
    QLineEdit* E_New_Node_ID_Pri;
    QRadioButton* RB_ID_Secondary;
    QLineEdit* E_New_Node_ID_Sec;
    QCheckBox* CB_Node_State;
    QCheckBox* CB_Ident_Num;
    QLabel* L_Swap_IN;
    QComboBox* CB_Swap_IN;
    QCheckBox* CB_BCDtoINT_IN;
    QCheckBox* CB_SND_NKE;
    QCheckBox* CB_Reset_App;
    QLabel* L_Var_Type;
    QComboBox* CB_Var_Type;
    QLabel* L_Cut_After;
    QComboBox* CB_Cut_After;
    QLabel* L_Frames;
    QPushButton* btn_Add_Node;
    QFrame* P_wMBus_Node;
    std::array<QLabel*, 4> L_wMBus; // Manufacturer ID, Address, Version, Device Type
    QLineEdit* E_wMBus_ManID;
    QLineEdit* E_wMBus_Add;
    QLineEdit* E_wMBus_Ver;
    QLineEdit* E_wMBus_DevType;
    QCheckBox* CB_wMBus_EnKey;
    QCheckBox* CB_wMBus_ShowKey;
    std::array<QLabel*, wMBus_Key_Bytes> L_wMBus_K;
    std::array<QLineEdit*, wMBus_Key_Bytes> E_wMBus_K;
    QCheckBox* CB_wMBus_NodeState;
    QCheckBox* CB_wMBus_IdentNum;
    QCheckBox* CB_wMBus_RSSI;
    QCheckBox* CB_wMBus_Conv_BCD;
    QLabel* L_wMBus_Swap_Ident;
    QComboBox* CB_wMBus_Swap_Ident;
    QLabel* L_wMBus_VarList;
    QComboBox* CB_wMBus_VarList;

    QCheckBox* CB_Var_En;
    std::array<QLabel*, 11> L_Var; // Description ... Unit, Storage Number, Tariff, VIFE, Position
    QLineEdit* E_New_Var_Desc;
    QComboBox* CB_Var_ToD;
    QLineEdit* E_VIF_ASCII;
    QComboBox* CB_Var_FF;
    QComboBox* CB_Var_Dim;
    QLineEdit* E_Length;
    QComboBox* CB_Var_Unit;
    QCheckBox* CB_Scale;
    QLineEdit* E_Sto_Num;
    QLineEdit* E_Tariff;
    QComboBox* CB_VIFE;
    QCheckBox* CB_BCDtoINT;
    QCheckBox* CB_SWAP;
    QCheckBox* CB_TP_MR;
    QCheckBox* CB_ForceInt32;
    QLineEdit* E_Position;
    QPushButton* btn_Add_Var;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One row of a tab: the controls that move and hide together.
    using Row = std::vector<QWidget*>;

    void build_form();
    void build_nodes_tab();
    void build_wireless_panel();
    void build_variables_tab();
    void build_popup_menu();
    void connect_controls();
    void FormShow();
    void fill_tree();
    void Aggiorna_Label();
    void Aggiorna_Label_Num_Byte();
    void Sposta_Oggetti_Var(int list_type);
    void Nodes_Move_Elements();
    void set_node_button(bool adds);
    void set_var_button(bool adds);
    void show_key(bool shown);
    void changed();
    // False, after an error box, when adding would take the network past the limits every
    // network file is read with.
    bool fits_limits(std::size_t nodes, std::size_t variables);
    bool replace_unreadable_file();
    QTreeWidgetItem* node_item(int index) const;
    static void place_rows(const std::vector<const Row*>& rows, int top);

    shell::Program_State& state_;
    const shell::Window_Services services_;
    TFNewIDNode& new_node_id_;
    QString File_ParGen_;
    QString File_MBus_;
    QString Path_Project_;
    // M_Bus.xml existed but could not be read when the window was shown.
    bool unreadable_file_ = false;

    std::vector<Row> wired_rows_;
    Row mbus_type_row_;
    std::vector<Row> var_rows_; // in the "By Type" order, the button last
};

} // namespace project
