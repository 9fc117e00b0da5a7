#pragma once

#include <QProcess>
#include <QString>
#include <chrono>

struct xcb_connection_t;

namespace test_support {

// A private X server (Xvfb) on which a test runs real programs with Qt's X11 platform,
// and the one act of a window manager that such a test needs: asking a window to close,
// as the title bar's close button does (WM_DELETE_WINDOW).
class Virtual_Display {
public:
    // Starts the server and connects to it; error() tells what went wrong.
    Virtual_Display();
    ~Virtual_Display(); // disconnects and ends the server it started
    Virtual_Display(const Virtual_Display&) = delete;
    Virtual_Display& operator=(const Virtual_Display&) = delete;

    bool ready() const { return connection_ != nullptr; }
    QString error() const { return error_; }
    // The DISPLAY value for the programs run on it, ":N".
    QString name() const { return name_; }

    // The first top-level window on screen whose title is `title`, other than `except`; 0
    // when none appears within `limit`.
    quint32 wait_for_window(const QString& title, std::chrono::milliseconds limit,
                            quint32 except = 0);
    // Sends the window the window manager's close request.
    bool ask_to_close(quint32 window);
    // Disconnects and ends the server; true when it ended with exit code 0.
    bool close();

private:
    quint32 find_window(const QString& title, quint32 except);
    quint32 atom(const char* name);
    QString title_of(quint32 window);

    QProcess server_;
    QString name_;
    QString error_;
    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
};

} // namespace test_support
