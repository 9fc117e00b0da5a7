#pragma once

#include "platform/message_boxes.h"
#include "platform/url_opener.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/version_check.h"

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace platform {
class Click_Label;
}

namespace shell {

// "Software Options": the language pick, internet use and the update check, the two
// table options. Shown modally by the main window; OK stores the choices in the state,
// after which the main window saves the settings and sets its update-check timer.
class TFSoftOptions final : public QDialog, public Lang_Window {
    Q_OBJECT
public:
    static constexpr int Slots_Per_Page = 6;

    // `change_language` is the main window's Change_Language: it re-applies the texts
    // of every window after a pick. `maker_url` is the maker's web address.
    TFSoftOptions(Program_State& state, platform::Message_Boxes& boxes,
                  platform::Url_Opener& opener, Version_Checker& checker,
                  std::function<void()> change_language, QString maker_url,
                  QWidget* parent = nullptr);

    void Set_Lang() override;

    int Show_Page = 1;        // the language page shown, from 1
    QStringList SL_Languages; // language file names with ".lng", sorted
    QString Language_In_Use;  // the language chosen here, taken over by OK

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Lang_Slot {
        platform::Click_Label* picture = nullptr;
        platform::Click_Label* label = nullptr;
    };

    void build_form();
    QWidget* build_language_page();
    QWidget* build_connection_page();
    QWidget* build_settings_page();

    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int Num_Page);
    void update_page_labels(int Num_Page);
    void show_flag(QLabel* picture, const QString& name);
    int page_count() const;
    void Btn_NextClick(bool next);
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void show_check_result(bool newer);
    void LL_Check_UpdateLinkClick();
    void Btn_OKClick();

    Program_State& state_;
    platform::Message_Boxes& boxes_;
    platform::Url_Opener& opener_;
    Version_Checker& checker_;
    std::function<void()> change_language_;
    const QString maker_url_;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QTabWidget* PC_Options = nullptr;
    QWidget* TS_Language = nullptr;
    QWidget* TS_Con_Options = nullptr;
    QWidget* TS_Soft_Settings = nullptr;
    QLabel* L_Sel_Lang = nullptr;
    std::array<Lang_Slot, Slots_Per_Page> lang_slots_{};
    QLabel* L_Page_Lang = nullptr;
    QPushButton* Btn_Prev = nullptr;
    QPushButton* Btn_Next = nullptr;
    QCheckBox* CB_En_Con = nullptr;
    QCheckBox* CB_Update = nullptr;
    QPushButton* Btn_Check_Update = nullptr;
    QLabel* LL_Check_Update = nullptr;
    QCheckBox* CB_Soft_Set_Jump_Table = nullptr;
    QCheckBox* CB_DoubleClick_Auto_Size = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    QUrl link_target_; // what a click on LL_Check_Update opens
    bool check_running_ = false;
    unsigned check_round_ = 0; // an answer of an older round is dropped
};

} // namespace shell
