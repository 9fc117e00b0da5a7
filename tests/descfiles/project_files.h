#pragma once

#include "support/files.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace descfiles_test {

// A project folder of the test's own.
class Project_Folder {
public:
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const {
        ASSERT_TRUE(test_support::write_file(file(name), bytes)) << name.toStdString();
    }

private:
    QTemporaryDir dir_;
};

// A golden file of tests/fixtures/descfiles, byte for byte.
inline QByteArray fixture(const char* name) {
    const QByteArray bytes =
        test_support::read_file(QStringLiteral(KOMBRA_DESCFILES_FIXTURES "/%1").arg(name));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return bytes;
}

// ParGen.xml with the given elements inside its root.
inline QByteArray pargen(const char* elements) {
    return QByteArray("<Par_Gen>") + elements + "</Par_Gen><!--SW_VERSION = 3.007-->";
}

} // namespace descfiles_test
