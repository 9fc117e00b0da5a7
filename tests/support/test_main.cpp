#include <QCoreApplication>
#include <gtest/gtest.h>

// Core tests get an event loop object for Qt classes that want one.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
