/*
 * Compiles a project and stores the resulting images as the bank files in its bin folder.
 * Compile_Bin runs the whole sequence: it finishes an earlier write, compiles, checks the size for
 * a serial update and hands the images to Write_Bin_Files. One lock on the bin folder spans all
 * these steps, so it is passed down instead of being taken again. The first error ends the
 * sequence and is returned; an empty optional means success.
 */
#include "bank_files.h"

#include "compiler/project_files.h"
#include "platform/file_set.h"
#include "platform/paths.h"

#include <vector>

namespace compiler {

namespace {

// Every name a bank file may have, whatever the converter type.
const QStringList bank_file_names = {QStringLiteral("bank.bin"), QStringLiteral("bank1.bin"),
                                     QStringLiteral("bank2.bin")};

QString bin_folder(const QString& project_folder) {
    return platform::join_path({project_folder, QStringLiteral("bin")});
}

} // namespace

std::optional<platform::File_Error> Write_Bin_Files(const Images& images,
                                                    const QString& project_folder,
                                                    const platform::Set_Lock* held) {
    std::vector<platform::Set_File> files;
    // An image that was not built adds no entry: for converter type 1 the set holds bank.bin
    // alone.
    const auto add = [&](const char* name, const std::optional<QByteArray>& bytes, bool keys) {
        if (bytes)
            files.push_back(
                {.name = QString::fromLatin1(name), .bytes = *bytes, .owner_only = keys});
    };
    add("bank.bin", images.bank, false);
    // Only bank1.bin can be limited to its owner, and only when the compile marked it as holding
    // keys, as it does for types 4 and 5.
    add("bank1.bin", images.bank1, images.bank1_holds_keys);
    add("bank2.bin", images.bank2, false);
    return held ? platform::save_file_set(bin_folder(project_folder), files, *held)
                : platform::save_file_set(bin_folder(project_folder), files);
}

std::optional<platform::File_Error> Check_Serial_Image(const Images& images,
                                                       const QString& project_folder) {
    // Having no bank.bin passes, as with types 4 to 6, and the test also guards the dereference.
    // 16384 bytes still fit; 16385 are refused.
    if (!images.bank || images.bank->size() <= Serial_Project_Range)
        return std::nullopt;
    return platform::File_Error{
        .file = platform::join_path({project_folder, MBus_File_Name}),
        .message = platform::Message(u"the network needs a bank.bin of %1 bytes; the converter's "
                                     u"project range for the serial update holds %2 bytes",
                                     images.bank->size(), Serial_Project_Range)};
}

std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update) {
    platform::Set_Lock lock;
    if (auto error = lock.take(bin_folder(project_folder)))
        return error;
    // The local lock stays in scope until the inner call has returned, so it covers the compile as
    // well as the write.
    return Compile_Bin(converter_type, project_folder, serial_update, lock);
}

std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update,
                                                const platform::Set_Lock& held) {
    // The list names all three files because the write that was ended may have come from another
    // converter type, with a different set of files.
    if (auto error = platform::finish_file_set(bin_folder(project_folder), bank_file_names, held))
        return error;
    const Compile_Result result = compile(converter_type, project_folder);
    if (result.error)
        return result.error;
    // The images may be dereferenced here, since compile returns either an error or images. The
    // check comes before the write, so a refusal leaves the bank files as they were.
    if (serial_update)
        if (auto error = Check_Serial_Image(*result.images, project_folder))
            return error;
    return Write_Bin_Files(*result.images, project_folder, &held);
}

} // namespace compiler
