#include "virtual_display.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace test_support {
namespace {

struct Free_Deleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free_Deleter>;

constexpr std::chrono::seconds server_start_limit{30};

} // namespace

Virtual_Display::Virtual_Display() {
    // The server picks a free display itself and writes its number once it accepts
    // clients; no other client is let in over the network.
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24")});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(int(std::chrono::milliseconds(server_start_limit).count()))) {
        error_ = QStringLiteral("Xvfb does not start: ") + server_.errorString();
        return;
    }
    QByteArray number;
    const QDeadlineTimer deadline(server_start_limit);
    while (!number.contains('\n') && !deadline.hasExpired() &&
           server_.state() == QProcess::Running) {
        if (server_.waitForReadyRead(int(deadline.remainingTime())))
            number += server_.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        error_ = QStringLiteral("Xvfb gave no display number: ") +
                 QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(number);
    xcb_connection_t* c = xcb_connect(name_.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        error_ = QStringLiteral("no connection to the display ") + name_;
        return;
    }
    connection_ = c;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Every window that is mapped on the root wakes wait_for_window().
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

Virtual_Display::~Virtual_Display() {
    close();
}

bool Virtual_Display::close() {
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
    if (server_.state() == QProcess::NotRunning)
        return false;
    server_.terminate(); // how the server is told to end
    if (!server_.waitForFinished(int(std::chrono::milliseconds(server_start_limit).count()))) {
        server_.kill();
        server_.waitForFinished();
        return false;
    }
    return server_.exitStatus() == QProcess::NormalExit && server_.exitCode() == 0;
}

quint32 Virtual_Display::atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : quint32(XCB_ATOM_NONE);
}

QString Virtual_Display::title_of(quint32 window) {
    // Qt writes the title as UTF-8 into _NET_WM_NAME, and into WM_NAME as well.
    for (const quint32 property : {atom("_NET_WM_NAME"), quint32(XCB_ATOM_WM_NAME)}) {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
    }
    return {};
}

quint32 Virtual_Display::find_window(const QString& title, quint32 except) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree)
        return 0;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        if (children[i] != except && attributes &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE && title_of(children[i]) == title)
            return children[i];
    }
    return 0;
}

quint32 Virtual_Display::wait_for_window(const QString& title, std::chrono::milliseconds limit,
                                         quint32 except) {
    if (!connection_)
        return 0;
    const QDeadlineTimer deadline(limit);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
        if (const quint32 window = find_window(title, except))
            return window;
        if (deadline.hasExpired() || xcb_connection_has_error(connection_))
            return 0;
        // A window that is mapped wakes this at once; a title set after the mapping is
        // seen on the next look.
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&fd, 1, int(std::min<qint64>(deadline.remainingTime(), 50)));
    }
}

bool Virtual_Display::ask_to_close(quint32 window) {
    if (!connection_ || window == 0)
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(
        connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    const Reply<xcb_generic_error_t> error(xcb_request_check(connection_, sent));
    return !error;
}

} // namespace test_support
