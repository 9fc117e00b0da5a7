#include <QApplication>
#include <gtest/gtest.h>

// Window tests: CTest sets QT_QPA_PLATFORM=offscreen. Listing the tests needs no
// application, so discovery works without a display.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
