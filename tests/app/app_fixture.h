#pragma once

#include "app/main_steps.h"
#include "app/main_window.h"
#include "app/window_registry.h"
#include "shell/program_state.h"
#include "shell/version_check.h"
#include "support/scripted_window_services.h"

#include <QDateTime>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace app_test {

// A window's push button by name; a test fails when there is none.
inline QPushButton* button(QWidget& window, const char* name) {
    auto* b = window.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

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

// The rest of the program as the main window sees it: every step is recorded.
class Recording_Steps final : public app::Main_Steps {
public:
    void Show_New_Project() override { calls.push_back("Show_New_Project"); }
    void Show_OpenConf() override { calls.push_back("Show_OpenConf"); }
    void Show_About() override { calls.push_back("Show_About"); }
    void Show_SoftOptions() override { calls.push_back("Show_SoftOptions"); }
    void Show_ParGen(const QString& File_ParGen, const QString& File_MBus) override {
        calls.push_back("Show_ParGen");
        pargen_file = File_ParGen;
        pargen_network_file = File_MBus;
    }
    void Show_Meter_Bus(const QString& File_ParGen, const QString& File_MBus,
                        const QString& Path_Project) override {
        calls.push_back("Show_Meter_Bus");
        network_files = {File_ParGen, File_MBus, Path_Project};
    }
    void Build_GSD_File() override { calls.push_back("Build_GSD_File"); }
    void PROFINET_XML() override { calls.push_back("PROFINET_XML"); }
    void Show_SDO_Server_Access(const QString& File_SDO_Server) override {
        calls.push_back("Show_SDO_Server_Access");
        access_file = File_SDO_Server;
    }
    void Show_SDO_Client_Access(const QString& File_SDO_Client) override {
        calls.push_back("Show_SDO_Client_Access");
        access_file = File_SDO_Client;
    }
    void Show_PDO_Access(const QString& File_PDO) override {
        calls.push_back("Show_PDO_Access");
        access_file = File_PDO;
    }
    void Build_EDS_File() override { calls.push_back("Build_EDS_File"); }
    bool Compile_Bin(bool serial_update) override {
        calls.push_back("Compile_Bin");
        compile_serial = serial_update;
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
    std::vector<shell::Lang_Window*> Lang_Windows() const override { return lang_windows; }

    std::vector<std::string> calls;
    bool compile_ok = true;
    bool compile_serial = false;
    QString access_file; // the file handed to the last access-table editor
    QString pargen_file;
    QStringList network_files; // the parameters, the network, the project folder
    QString pargen_network_file;
    int boot_form_type = -1;
    int scan_code_dev = -1;
    QString scan_file;
    int scan_form_type = -1;
    std::vector<shell::Lang_Window*> lang_windows;
};

// A program folder of the test's own, with scripted services and version checks.
class Program_Folder_Test : public ::testing::Test {
protected:
    void TearDown() override;

    QString program_folder() const { return dir.path(); }
    QString path(const QString& relative) const { return dir.filePath(relative); }
    void write(const QString& relative, const QByteArray& bytes) const;
    void make_project(const QString& name) const;
    void write_settings(const QString& project, bool internet, bool update) const;
    shell::Maker_Site maker() { return {maker_url, checker}; }

    QTemporaryDir dir;
    test_support::Scripted_Window_Services io;
    test_support::Scripted_Message_Boxes& boxes = io.boxes;
    test_support::Recording_Url_Opener& urls = io.urls;
    Fake_Version_Checker checker;
    const QString maker_url = QStringLiteral("https://maker.test");
    std::unique_ptr<shell::Program_State> state;
};

// The main window alone, its steps recorded.
class Main_Window_Test : public Program_Folder_Test {
protected:
    void TearDown() override;
    // Starts the main window as the program block would, over `steps`.
    void start(int converter_type);
    app::TFKombraeFirmWare& main() { return *window; }

    Recording_Steps steps;
    std::unique_ptr<app::TFKombraeFirmWare> window;
};

// The program as it runs: every window, made by the registry.
class Registry_Test : public Program_Folder_Test {
protected:
    void TearDown() override;
    void start(int converter_type);
    app::TFKombraeFirmWare& main() { return *windows->FKombraeFirmWare; }

    std::unique_ptr<app::Window_Registry> windows;
    std::function<QDateTime()> clock; // the registry's clock when set, else the real one
};

} // namespace app_test
