#pragma once

#include <functional>

namespace platform::touchKeyboard {

// The on-screen keyboard of the desktop, "onboard" at /usr/bin/onboard.
//
// close() ends the keyboard that start() brought up, if it is still open,
// without waiting for it; it does nothing otherwise. start() runs the
// keyboard program when it exists (a link to it counts), without waiting;
// nothing happens when it is missing. Neither reports a failure.
//
// The keyboard runs as a child of the desk, so close() ends exactly the
// process it started, and the keyboard ends with the desk.
void close();
void start();

// Tests see the calls instead of a keyboard: while a handler is set, close()
// and start() only hand it their call. An empty function restores the
// keyboard.
enum class Call { Close, Start };
using Handler = std::function<void(Call call)>;
void setHandler(Handler handler);

} // namespace platform::touchKeyboard
