#include "platform/Foreground.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform {

namespace {

// Qt stamps its own activation request with the time of the program's latest
// X event, and the X server ignores a focus request older than the latest
// change of focus: after the user has worked in another program, the request
// comes to nothing. A focus set at the server's current time holds.
void takeFocusNow(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window->isVisible() || window->isMinimized())
        return;
    xcb_connection_t* connection = x11->connection();
    if (!connection) // a platform without a display, such as offscreen
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Only a viewable window can take the focus; a window just shown may not be mapped yet.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

} // namespace

void setForegroundWindow(QWidget* window)
{
    window->raise();
    takeFocusNow(window);
}

void restoreApplication()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
}

} // namespace platform
