#include "app_fixture.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app_test {

void Program_Folder_Test::TearDown() {
    EXPECT_TRUE(io.all_answers_used());
    state.reset();
}

void Program_Folder_Test::write(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path(relative)).path());
    ASSERT_TRUE(test_support::write_file(path(relative), bytes)) << relative.toStdString();
}

void Program_Folder_Test::make_project(const QString& name) const {
    ASSERT_TRUE(QDir().mkpath(path("PROJECTS/" + name + "/bin")));
}

void Program_Folder_Test::write_settings(const QString& project, bool internet, bool update) const {
    const QString text =
        QStringLiteral("<Conf_Settings><lastproj><projectname>%1</projectname></lastproj>"
                       "<lastinternet><enable_internet>%2</enable_internet>"
                       "<enable_update>%3</enable_update></lastinternet></Conf_Settings>")
            .arg(project.toHtmlEscaped(), internet ? "1" : "0", update ? "1" : "0");
    write("Kombra.xml", text.toUtf8());
}

void Main_Window_Test::TearDown() {
    window.reset();
    Program_Folder_Test::TearDown();
}

void Main_Window_Test::start(int converter_type) {
    state = std::make_unique<shell::Program_State>(converter_type);
    window = std::make_unique<app::TFKombraeFirmWare>(*state, steps, io.services, maker(),
                                                      program_folder());
    window->show();
}

void Registry_Test::TearDown() {
    windows.reset();
    Program_Folder_Test::TearDown();
}

void Registry_Test::start(int converter_type) {
    state = std::make_unique<shell::Program_State>(converter_type);
    windows = std::make_unique<app::Window_Registry>(*state, io.services, maker());
    if (clock)
        windows->Clock = clock;
    windows->Create_Windows(program_folder());
    windows->FKombraeFirmWare->show();
}

} // namespace app_test
