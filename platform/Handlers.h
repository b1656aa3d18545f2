#pragma once

#include "platform/DeskError.h"

#include <QObject>

namespace platform {

// Binds an event to a window's handler; the handler runs guarded, so an error
// ends it with the standard error message and never reaches Qt.
template <class Sender, class Signal, class Window>
QMetaObject::Connection bindHandler(Sender* sender, Signal signal, Window* window, void (Window::*handler)())
{
    return QObject::connect(sender, signal, window, [window, handler] {
        guarded([window, handler] { (window->*handler)(); });
    });
}

} // namespace platform
