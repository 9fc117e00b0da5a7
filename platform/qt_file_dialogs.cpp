#include "qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace platform {
namespace {

QString run_dialog(const File_Dialog_Request& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder, request.filter);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(request.default_suffix);
        if (!request.file_name.isEmpty())
            dialog.selectFile(request.file_name);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

QString Qt_File_Dialogs::open_file(const File_Dialog_Request& request) {
    return run_dialog(request, QFileDialog::AcceptOpen);
}

QString Qt_File_Dialogs::save_file(const File_Dialog_Request& request) {
    return run_dialog(request, QFileDialog::AcceptSave);
}

} // namespace platform
