/*
 * Implements X11CoverWatch. Create gets the xcb connection from Qt, adds visibility-change to the
 * top window's event mask, and installs the watch as an application-wide native event filter. The
 * filter then updates covered_ from visibility notices and exposures for that one window only.
 * Create answers null off X11, when the widget has no native window yet, or when the attribute
 * query fails. The destructor uninstalls the filter.
 */
#include "platform/qt/x11_cover_watch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

namespace platform::qt {
namespace {

xcb_connection_t* Connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when the application is not running on the xcb platform.
    return x11 ? x11->connection() : nullptr;
}

// The window's own events stay as Qt chose them; visibility notices come on top. One round trip,
// when a screen opens.
bool AskForVisibilityNotices(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes) return false;
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    // Flushing sends the change now rather than with the next batch of requests.
    xcb_flush(connection);
    return true;
}

}  // namespace

std::unique_ptr<X11CoverWatch> X11CoverWatch::Create(const QWidget& top) {
    xcb_connection_t* connection = Connection();
    // internalWinId is zero while the widget has no native window, and Create does not make one.
    if (!connection || !top.internalWinId()) return nullptr;
    const auto window = static_cast<xcb_window_t>(top.internalWinId());
    if (!AskForVisibilityNotices(connection, window)) return nullptr;
    std::unique_ptr<X11CoverWatch> watch(new X11CoverWatch(window));
    // The filter sees events only while installed; the destructor removes it.
    QCoreApplication::instance()->installNativeEventFilter(watch.get());
    return watch;
}

X11CoverWatch::X11CoverWatch(std::uint32_t window) : window_(window) {}

X11CoverWatch::~X11CoverWatch() {
    // When the application is already gone, there is no filter to remove.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool X11CoverWatch::StillFor(const QWidget& top) const {
    // X window ids are 32-bit, so the comparison is made at that width.
    return static_cast<std::uint32_t>(top.internalWinId()) == window_;
}

// Only looks: Qt handles every event as it would without this.
bool X11CoverWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks an event sent by another client, so masking it treats
    // such events like the server's own.
    const int kind = event->response_type & ~0x80;
    if (kind == XCB_VISIBILITY_NOTIFY) {
        const auto* notice = static_cast<const xcb_visibility_notify_event_t*>(message);
        // Partially obscured and unobscured notices both clear covered_; only fully obscured sets
        // it.
        if (notice->window == window_) covered_ = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
    } else if (kind == XCB_EXPOSE) {
        if (static_cast<const xcb_expose_event_t*>(message)->window == window_) covered_ = false;
    }
    // Returning false lets Qt go on to handle the event.
    return false;
}

}  // namespace platform::qt
