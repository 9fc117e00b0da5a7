#include "app_fixture.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace shell_test {

void Main_Window_Test::TearDown() {
    EXPECT_TRUE(boxes.all_answers_used());
    windows.reset();
    state.reset();
}

void Main_Window_Test::start(int converter_type, bool real_registry) {
    state = std::make_unique<shell::Program_State>(converter_type);
    const shell::Window_Services services{boxes, urls, checker, maker_url};
    if (real_registry)
        windows = std::make_unique<shell::Window_Registry>(*state, services);
    else
        windows = std::make_unique<Recording_Registry>(*state, services);
    windows->Create_Windows(program_folder());
    windows->FKombraeFirmWare->show();
}

void Main_Window_Test::write(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(path(relative)).path());
    ASSERT_TRUE(test_support::write_file(path(relative), bytes)) << relative.toStdString();
}

void Main_Window_Test::make_project(const QString& name) const {
    ASSERT_TRUE(QDir().mkpath(path("PROJECTS/" + name + "/bin")));
}

void Main_Window_Test::write_settings(const QString& project, bool internet, bool update) const {
    const QString text =
        QStringLiteral("<Conf_Settings><lastproj><projectname>%1</projectname></lastproj>"
                       "<lastinternet><enable_internet>%2</enable_internet>"
                       "<enable_update>%3</enable_update></lastinternet></Conf_Settings>")
            .arg(project.toHtmlEscaped(), internet ? "1" : "0", update ? "1" : "0");
    write("Kombra.xml", text.toUtf8());
}

} // namespace shell_test
