#include "bank_files.h"

#include "compiler/project_files.h"
#include "platform/paths.h"

#include <QDir>
#include <QSaveFile>
#include <memory>
#include <vector>

namespace compiler {
namespace {

struct Bank_File {
    const char* name;
    const std::optional<QByteArray>& bytes;
    bool owner_only;
};

platform::File_Error save_error(const QString& path, const QSaveFile& file) {
    return platform::File_Error{.file = path, .message = file.errorString()};
}

} // namespace

std::optional<platform::File_Error> Write_Bin_Files(const Images& images,
                                                    const QString& project_folder) {
    const QString bin = platform::join_path({project_folder, QStringLiteral("bin")});
    if (!QDir().mkpath(bin))
        return platform::File_Error{.file = bin,
                                    .message = QStringLiteral("the folder cannot be created")};

    const Bank_File banks[] = {{"bank.bin", images.bank, false},
                               {"bank1.bin", images.bank1, images.bank1_holds_keys},
                               {"bank2.bin", images.bank2, false}};
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const Bank_File& b : banks) {
        if (!b.bytes)
            continue;
        const QString path = platform::join_path({bin, QString::fromLatin1(b.name)});
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly))
            return save_error(path, *file);
        // Before the first byte, so the keys are never readable by others.
        if (b.owner_only && !file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return save_error(path, *file);
        if (file->write(*b.bytes) != b.bytes->size())
            return save_error(path, *file);
        pending.push_back(std::move(file));
    }
    for (auto& file : pending)
        if (!file->commit())
            return save_error(file->fileName(), *file);
    return std::nullopt;
}

std::optional<platform::File_Error> Check_Serial_Image(const Images& images,
                                                       const QString& project_folder) {
    if (!images.bank || images.bank->size() <= Serial_Project_Range)
        return std::nullopt;
    return platform::File_Error{
        .file = platform::join_path({project_folder, MBus_File_Name}),
        .message = QStringLiteral("the network needs a bank.bin of %1 bytes; the converter's "
                                  "project range for the serial update holds %2 bytes")
                       .arg(images.bank->size())
                       .arg(Serial_Project_Range)};
}

std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update) {
    const Compile_Result result = compile(converter_type, project_folder);
    if (result.error)
        return result.error;
    if (serial_update)
        if (auto error = Check_Serial_Image(*result.images, project_folder))
            return error;
    return Write_Bin_Files(*result.images, project_folder);
}

} // namespace compiler
