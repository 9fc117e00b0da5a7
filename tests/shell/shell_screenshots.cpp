// Renders the shell's windows offscreen to PNG files, to look at them with the fonts of
// this machine:  QT_QPA_PLATFORM=offscreen shell_screenshots <output folder> [point size]
#include "shell/about_window.h"
#include "shell/maker_links.h"
#include "shell/soft_options_window.h"

#include "platform/paths.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

using platform::join_path;

class No_Boxes final : public platform::Message_Boxes {
public:
    void error(const QString&, const QString&) override {}
    platform::Box_Answer warning(const QString&, platform::Box_Buttons, const QString&) override {
        return platform::Box_Answer::No;
    }
    platform::Box_Answer confirm(const QString&, const QString&) override {
        return platform::Box_Answer::No;
    }
    platform::Box_Answer ask_yes_no_cancel(const QString&, const QString&) override {
        return platform::Box_Answer::Cancel;
    }
    void information(const QString&, const QString&) override {}
};

class No_Opener final : public platform::Url_Opener {
public:
    bool open_url(const QUrl&) override { return false; }
};

// Answers at once, as a server offering a newer version would.
class Newer_Checker final : public shell::Version_Checker {
public:
    void Check_Version(std::function<void(bool)> done) override { done(true); }
};

void write_file(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// Seven languages, two with flags of their own, the others with the default flag.
void make_language_folder(const QString& folder) {
    const char* names[] = {"Deutsch",
                           "English",
                           "Español",
                           "Français",
                           "Italiano",
                           "Nederlands",
                           "Portugues do Brasil"};
    for (const char* name : names)
        write_file(join_path({folder, QString::fromUtf8(name) + QStringLiteral(".lng")}),
                   "STR0 = x\n");
    const auto flag = [&](const char* name, QColor top, QColor bottom) {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(top);
        for (int y = 16; y < 32; ++y)
            for (int x = 0; x < 48; ++x)
                image.setPixelColor(x, y, bottom);
        image.save(join_path({folder, QLatin1String(name)}), "BMP");
    };
    flag("English.bmp", QColor(0x20, 0x30, 0x90), QColor(0xc0, 0x20, 0x20));
    flag("Italiano.bmp", QColor(0x20, 0x90, 0x40), QColor(0xe0, 0xe0, 0xe0));
    flag("DefaultFlag.bmp", QColor(0xb0, 0xb0, 0xb0), QColor(0x80, 0x80, 0x80));
}

bool options_shots(const QString& folder, const QString& language_folder) {
    shell::Program_State state(3);
    state.Path_Language = language_folder;
    state.SW_Code = QStringLiteral("SW58118");
    state.Enable_Internet = true;
    state.Enable_Update = true;
    shell::Set_Default_Lang(state.Lang);
    No_Boxes boxes;
    No_Opener opener;
    Newer_Checker checker;
    shell::TFSoftOptions options(
        state, boxes, opener, checker, [] {}, shell::built_in_maker_url());
    options.show();
    bool ok =
        test_support::save_screenshot(options, folder, QStringLiteral("options_language_page1"));
    options.findChild<QPushButton*>(QStringLiteral("Btn_Next"))->click();
    ok = test_support::save_screenshot(options, folder, QStringLiteral("options_language_page2")) &&
         ok;
    auto* pages = options.findChild<QTabWidget*>(QStringLiteral("PC_Options"));
    pages->setCurrentIndex(1);
    ok = test_support::save_screenshot(options, folder, QStringLiteral("options_connection")) && ok;
    options.findChild<QPushButton*>(QStringLiteral("Btn_Check_Update"))->click();
    ok = test_support::save_screenshot(options, folder,
                                       QStringLiteral("options_connection_newer")) &&
         ok;
    pages->setCurrentIndex(2);
    ok = test_support::save_screenshot(options, folder, QStringLiteral("options_settings")) && ok;
    return ok;
}

bool about_shot(const QString& folder, int type) {
    shell::Program_State state(type);
    No_Opener opener;
    shell::TFAbout about(state, opener, shell::built_in_maker_url());
    about.show();
    return test_support::save_screenshot(about, folder, QStringLiteral("about_type%1").arg(type));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: shell_screenshots <output folder> [point size]\n");
        return 2;
    }
    if (argc >= 3) {
        QFont font = QApplication::font();
        font.setPointSizeF(QString::fromLocal8Bit(argv[2]).toDouble());
        QApplication::setFont(font);
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    std::printf("font: %s\n", qPrintable(QApplication::font().toString()));

    QTemporaryDir language_folder;
    make_language_folder(language_folder.path());
    bool ok = options_shots(folder, language_folder.path());
    for (int type = 1; type <= 6; ++type)
        ok = about_shot(folder, type) && ok;
    return ok ? 0 : 1;
}
