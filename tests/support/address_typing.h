#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace test_support {

// Types `keys` into the keyboard focus, one key at a time, as the keyboard does: a key
// that moves the focus sends the next one elsewhere. Needs an active window.
inline void type_keys(const QString& keys) {
    for (const QChar c : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
        QTest::keyClick(focus, c.toLatin1());
    }
}

// Types `keys` over the filled edit `first` as a user does: a click into it, Ctrl+A over
// its text, then the keys.
inline void type_over(QLineEdit* first, const QString& keys) {
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    type_keys(keys);
}

} // namespace test_support
