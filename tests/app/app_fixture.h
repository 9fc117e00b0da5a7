#pragma once

#include "app/main_window.h"
#include "app/window_registry.h"
#include "shell/program_state.h"
#include "shell/version_check.h"
#include "support/recording_url_opener.h"
#include "support/scripted_message_boxes.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace shell_test {

// Answers a version check only when the test says so.
class Fake_Version_Checker final : public shell::Version_Checker {
public:
    void Check_Version(std::function<void(bool newer)> done) override {
        ++calls;
        pending = std::move(done);
    }
    void answer(bool newer) {
        ASSERT_TRUE(pending) << "no version check is waiting";
        auto done = std::move(pending);
        pending = nullptr;
        done(newer);
    }
    int calls = 0;
    std::function<void(bool newer)> pending;
};

// The windows of later parts of the program, standing in as recorders of the steps.
class Recording_Registry final : public shell::Window_Registry {
public:
    using Window_Registry::Window_Registry;

    void Show_ParGen() override { calls.push_back("Show_ParGen"); }
    void Show_Meter_Bus() override { calls.push_back("Show_Meter_Bus"); }
    void Build_GSD_File() override { calls.push_back("Build_GSD_File"); }
    void PROFINET_XML() override { calls.push_back("PROFINET_XML"); }
    void Show_SDO_Server_Access() override { calls.push_back("Show_SDO_Server_Access"); }
    void Show_SDO_Client_Access() override { calls.push_back("Show_SDO_Client_Access"); }
    void Show_PDO_Access() override { calls.push_back("Show_PDO_Access"); }
    void Build_EDS_File() override { calls.push_back("Build_EDS_File"); }
    bool Compile_Bin() override {
        calls.push_back("Compile_Bin");
        return compile_ok;
    }
    void Show_Boot(int Form_Type) override {
        calls.push_back("Show_Boot");
        boot_form_type = Form_Type;
    }
    void Show_ScanDecode(int XML_Code_Dev, const QString& FileName_MBus, int Form_Type) override {
        calls.push_back("Show_ScanDecode");
        scan_code_dev = XML_Code_Dev;
        scan_file = FileName_MBus;
        scan_form_type = Form_Type;
    }

    std::vector<std::string> calls;
    bool compile_ok = true;
    int boot_form_type = -1;
    int scan_code_dev = -1;
    QString scan_file;
    int scan_form_type = -1;
};

// A main window over a program folder of the test's own.
class Main_Window_Test : public ::testing::Test {
protected:
    void TearDown() override;

    // Starts the program: the state, the windows, the main window shown. A recording
    // registry stands for the windows of later parts unless `real_registry`.
    void start(int converter_type, bool real_registry = false);
    QString program_folder() const { return dir.path(); }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const;
    void make_project(const QString& name) const;
    void write_settings(const QString& project, bool internet, bool update) const;

    shell::TFKombraeFirmWare& main() { return *windows->FKombraeFirmWare; }
    Recording_Registry& recorder() { return static_cast<Recording_Registry&>(*windows); }

    QTemporaryDir dir;
    test_support::Scripted_Message_Boxes boxes;
    test_support::Recording_Url_Opener urls;
    Fake_Version_Checker checker;
    const QString maker_url = QStringLiteral("https://maker.test");
    std::unique_ptr<shell::Program_State> state;
    std::unique_ptr<shell::Window_Registry> windows;
};

} // namespace shell_test
