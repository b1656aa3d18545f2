#pragma once

#include <functional>

namespace platform::touchKeyboard {

// The on-screen keyboard of the desktop, "onboard" at /usr/bin/onboard,
// driven through its own interface on the session bus.
//
// close() hides the keyboard when one is open, whoever opened it (the desk,
// the session, the user, an earlier run), without waiting for it; it does
// nothing otherwise. start() shows the keyboard when the program exists (a
// link to it counts): a running one is asked to show itself, else the
// program is run, without waiting. Neither reports a failure.
//
// A keyboard that the desk runs is its child and ends with the desk.
void close();
void start();

// Tests see the calls instead of a keyboard: while a handler is set, close()
// and start() only hand it their call. An empty function restores the
// keyboard.
enum class Call { Close, Start };
using Handler = std::function<void(Call call)>;
void setHandler(Handler handler);

} // namespace platform::touchKeyboard
