#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>

namespace test_support {

// Draws what is pending, then grabs window into <folder>/<name>.png and prints the file
// written (or that it failed).
inline bool save_screenshot(QWidget& window, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
    const bool ok = window.grab().save(file);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

} // namespace test_support
