#pragma once

#include "platform/message_boxes.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"

#include <QDialog>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Data_Grid;
}

namespace scan {

// The borderless pop-up in which the engineer types the AES key of an encrypted wireless
// meter: 32 hexadecimal digits, upper case. OK closes only on a valid key.
class TFInsertKeyWireless final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    static constexpr int Key_Digits = 32;

    TFInsertKeyWireless(shell::Program_State& state, platform::Message_Boxes& boxes,
                        QWidget* parent = nullptr);

    void Set_Lang() override;

    // The key typed, and the edit emptied, so that it does not wait for the next meter.
    QString Take_Key();

    QLabel* L_InsKey = nullptr;
    QLineEdit* E_Key = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Btn_OKClick();

    shell::Program_State& state_;
    platform::Message_Boxes& boxes_;
};

// True when every character is a digit or an upper-case letter from A to F.
bool Check_Data(const QString& text);

// The meters' start registers and two options that the scan window's save reads.
class TFModbusStartAdd_SD final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    static constexpr int Data_Rows = 30;

    explicit TFModbusStartAdd_SD(shell::Program_State& state, QWidget* parent = nullptr);

    void Set_Lang() override;

    // The number in column 1 of every data row, 1 where the cell holds none.
    std::vector<std::int32_t> Start_Addresses() const;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QCheckBox* CB_En_NodeState = nullptr;
    QCheckBox* CB_En_IndNum = nullptr;
    platform::Data_Grid* sga = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    shell::Program_State& state_;
};

// One start register.
class TFScanModbusStart final : public QDialog, public shell::Lang_Window {
    Q_OBJECT
public:
    explicit TFScanModbusStart(shell::Program_State& state, QWidget* parent = nullptr);

    void Set_Lang() override;

    std::int32_t StartModAdd = 0;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_StartModAdd = nullptr;
    QLineEdit* E_StartModAdd = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    shell::Program_State& state_;
};

} // namespace scan
