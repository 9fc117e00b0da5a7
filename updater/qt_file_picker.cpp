#include "file_picker.h"

#include <QApplication>
#include <QFileDialog>

namespace updater {

QString Qt_File_Picker::save_file(const QString& folder, const QString& default_suffix) {
    QFileDialog dialog(QApplication::activeWindow(), QString(), folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(default_suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString Qt_File_Picker::open_file(const QString& folder) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), folder);
}

} // namespace updater
