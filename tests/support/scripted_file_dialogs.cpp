#include "scripted_file_dialogs.h"

#include <gtest/gtest.h>

namespace test_support {

QString Scripted_File_Dialogs::next(Dialog_Kind kind,
                                    const platform::File_Dialog_Request& request) {
    shown_.push_back({kind, request});
    if (answers_.empty()) {
        ADD_FAILURE() << "unanswered file dialog in " << request.folder.toStdString();
        return QString();
    }
    QString path = answers_.front();
    answers_.pop_front();
    return path;
}

QString Scripted_File_Dialogs::open_file(const platform::File_Dialog_Request& request) {
    return next(Dialog_Kind::Open, request);
}

QString Scripted_File_Dialogs::save_file(const platform::File_Dialog_Request& request) {
    return next(Dialog_Kind::Save, request);
}

} // namespace test_support
