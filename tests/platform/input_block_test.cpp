#include "platform/input_block.h"
#include "support/gui_events.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

struct Painted_Widget : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

using test_support::click;
using test_support::press_key;

class Input_Block_Test : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        button.setGeometry(0, 0, 100, 30);
        edit.setGeometry(0, 40, 100, 30);
        QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    QPushButton button{"Update", &window};
    QLineEdit edit{&window};
    int clicks = 0;
};

TEST_F(Input_Block_Test, DropsMouseAndKeysAndKeepsNothingForLater) {
    {
        const platform::Input_Block block;
        click(button);
        press_key(&edit, Qt::Key_A, "a");
        QApplication::processEvents();
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(edit.text(), "");
    }
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "a click during the block is not delivered afterwards";
    click(button);
    press_key(&edit, Qt::Key_A, "a");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit.text(), "a");
}

TEST_F(Input_Block_Test, WindowsKeepPaintingMeanwhile) {
    Painted_Widget painted;
    painted.resize(50, 50);
    painted.show();
    QApplication::processEvents();
    const platform::Input_Block block;
    const int before = painted.paints;
    painted.update();
    QApplication::processEvents();
    EXPECT_GT(painted.paints, before);
}

TEST_F(Input_Block_Test, WindowsStayOpenUntilTheBlockEnds) {
    {
        const platform::Input_Block block;
        ASSERT_NE(window.windowHandle(), nullptr);
        window.windowHandle()->close(); // as the window system's close box does
        QApplication::processEvents();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Input_Block_Test, ShowsTheWaitCursorWhileItLives) {
    {
        const platform::Input_Block block;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
