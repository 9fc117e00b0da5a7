// An update holds its project, and over Ethernet the program folder's job file, from the
// update step until the updater it starts has ended: against a second copy of the program in
// the same program folder, with a stand-in updater that waits to be let go.
#include "app_fixture.h"
#include "compiler/update_dialog.h"
#include "platform/detached_program_runner.h"
#include "support/files.h"
#include "support/gui_events.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::Box_Kind;

constexpr int generous_ms = 60000;

// Whether the process has ended: it is gone, or only waits to be reaped.
bool has_ended(qint64 pid) {
    const QByteArray stat = test_support::read_file(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype name_end = stat.lastIndexOf(')');
    return name_end < 0 || stat.mid(name_end + 2, 1) == "Z";
}

// Starts programs for real, and waits for them no longer than `max_wait` when it is set, as
// when the configurator's wait for an updater runs out first.
class Short_Wait_Runner final : public platform::Program_Runner {
public:
    platform::Run_Result start_and_wait(const QString& program, const QStringList& arguments,
                                        std::chrono::milliseconds wait,
                                        const platform::Start_Hold& hold = {}) override {
        last = real_.start_and_wait(program, arguments, max_wait.value_or(wait), hold);
        ++returned;
        return last;
    }
    std::optional<std::chrono::milliseconds> max_wait;
    int returned = 0;
    platform::Run_Result last;

private:
    platform::Detached_Program_Runner real_;
};

// One copy of the configurator in the test's program folder.
struct Instance {
    shell::Program_State state;
    test_support::Scripted_Window_Services io;
    Short_Wait_Runner runner;
    const shell::Window_Services services{io.boxes, io.file_dialogs, io.urls, runner, io.ping};
    app::Window_Registry windows;

    Instance(int type, const QString& program_folder, const shell::Maker_Site& maker)
        : state(type), windows(state, services, maker) {
        windows.Create_Windows(program_folder);
        windows.FKombraeFirmWare->show();
    }
    void update_device() { windows.FKombraeFirmWare->Btn_CreateBin->click(); }
    // The texts of the boxes shown so far.
    QStringList said() const {
        QStringList texts;
        for (const auto& box : io.boxes.shown())
            texts << box.text;
        return texts;
    }
};

class Update_Hold : public app_test::Program_Folder_Test {
protected:
    void SetUp() override {
        // The stand-in updater waits until the test writes a line into its pipe.
        release_ = path("release");
        ASSERT_EQ(::mkfifo(QFile::encodeName(release_).constData(), 0600), 0);
        write("Netload_Update", "#!/bin/sh\nread line < '" + release_.toUtf8() + "'\n");
        ASSERT_TRUE(QFile::setPermissions(path("Netload_Update"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        for (const char* project : {"P", "Q"}) {
            make_project(project);
            write(QStringLiteral("PROJECTS/%1/M_Bus.xml").arg(project),
                  "<M-Bus_Network></M-Bus_Network>");
        }
    }
    void TearDown() override {
        if (release_fd_ >= 0)
            ::close(release_fd_);
        Program_Folder_Test::TearDown();
    }
    std::unique_ptr<Instance> start(const char* project) {
        write_settings(project, false, false);
        return std::make_unique<Instance>(2, program_folder(), maker());
    }
    // Lets the stand-in updater end; the pipe stays open until the test ends, so that the
    // line waits for the updater to read it.
    void release_updater() {
        release_fd_ = ::open(QFile::encodeName(release_).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(release_fd_, 0);
        ASSERT_EQ(::write(release_fd_, "go\n", 3), 3);
    }
    // The update dialog of `a`, over Ethernet to an address that answers: Update starts the
    // updater once the echo check has found it.
    static void start_updater(Instance& a) {
        compiler::TFBoot& dialog = *a.windows.FBoot;
        a.io.ping.answers = {{platform::Ping_Outcome::Reply, 12, {}},
                             {platform::Ping_Outcome::Reply, 12, {}}};
        for (int i = 0; i < 4; ++i)
            dialog.E_IP[i]->setText(QStringLiteral("127"));
        test_support::click(*dialog.Btn_Update);
    }
    QString busy(const QString& project) const {
        return "File " + path("PROJECTS/" + project + "/bin") +
               ": another update of this project is running; try again when it has ended";
    }
    QString job_busy() const {
        return "File " + path("Netload_Update.xml") +
               ": another update over Ethernet from this program folder is running, and its "
               "updater reads this file; try again when it has ended";
    }

    QString release_;
    int release_fd_ = -1;
};

// A's update step compiles and opens its dialog, whose Update starts the updater; the wait
// for it runs out while it goes on, and A's dialog is closed. Until the updater has ended,
// B's update step of the same project is refused at once and opens no dialog, and so is C's
// of another project over Ethernet from the same program folder; bin/ stays as A wrote it.
// Once the updater has ended, B's update step goes through, and no lock file is left.
TEST_F(Update_Hold, ASecondUpdateWaitsUntilTheUpdaterHasEnded) {
    auto a = start("P");
    auto b = start("P");
    a->update_device();
    ASSERT_EQ(a->said(), QStringList{});
    ASSERT_TRUE(a->windows.FBoot->isVisible());
    const test_support::Folder_Snapshot written = test_support::snapshot(path("PROJECTS/P/bin"));
    ASSERT_FALSE(written.empty());

    // Before the updater: A's dialog holds the project.
    b->update_device();
    EXPECT_EQ(b->said(), QStringList{busy("P")});
    EXPECT_FALSE(b->windows.FBoot->isVisible());

    a->runner.max_wait = std::chrono::milliseconds(0);
    start_updater(*a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->runner.returned == 1; }, generous_ms));
    ASSERT_EQ(a->runner.last.outcome, platform::Run_Outcome::Still_Running);
    const qint64 updater = a->runner.last.pid;
    a->windows.FBoot->reject();
    ASSERT_FALSE(a->windows.FBoot->isVisible());

    b->update_device();
    EXPECT_FALSE(b->windows.FBoot->isVisible());
    EXPECT_EQ(b->said(), (QStringList{busy("P"), busy("P")}));
    EXPECT_EQ(test_support::snapshot(path("PROJECTS/P/bin")), written);
    {
        auto c = start("Q");
        c->update_device();
        EXPECT_EQ(c->said(), QStringList{job_busy()});
        EXPECT_FALSE(c->windows.FBoot->isVisible());
        EXPECT_EQ(test_support::snapshot(path("PROJECTS/Q/bin")), test_support::Folder_Snapshot{});
    }

    release_updater();
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_ended(updater); }, generous_ms));
    b->update_device();
    EXPECT_EQ(b->said().size(), 2) << b->said().join('\n').toStdString();
    EXPECT_TRUE(b->windows.FBoot->isVisible());
    b->windows.FBoot->reject();
    EXPECT_FALSE(QFileInfo::exists(path("PROJECTS/P/.bin.lock")));
    EXPECT_FALSE(QFileInfo::exists(path(".netload_update.xml.lock")));
}

// The update dialog starts no second updater while the one it started runs on after the
// wait for it: Update is refused in the busy words, and the job file stays as it was.
TEST_F(Update_Hold, TheDialogStartsNoSecondUpdaterWhileTheFirstRuns) {
    auto a = start("P");
    a->update_device();
    ASSERT_TRUE(a->windows.FBoot->isVisible());
    a->runner.max_wait = std::chrono::milliseconds(0);
    start_updater(*a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->runner.returned == 1; }, generous_ms));
    ASSERT_EQ(a->runner.last.outcome, platform::Run_Outcome::Still_Running);
    const QByteArray job = test_support::read_file(path("Netload_Update.xml"));
    EXPECT_FALSE(job.isEmpty());

    start_updater(*a);
    EXPECT_EQ(a->said(), QStringList{busy("P")});
    EXPECT_EQ(a->runner.returned, 1);
    EXPECT_EQ(test_support::read_file(path("Netload_Update.xml")), job);
    release_updater();
    ASSERT_TRUE(QTest::qWaitFor([&] { return has_ended(a->runner.last.pid); }, generous_ms));
    a->windows.FBoot->reject();
}

} // namespace
