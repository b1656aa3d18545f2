// Bringing a window of this program in front of every other program's.
#pragma once

class QWidget;

namespace platform {

// Raises the top-level window above all others and gives it the keyboard
// focus, also when the user has been working in another program since this
// one last had input (as when a second start asks the running one forward).
void setForegroundWindow(QWidget* window);

// Brings back every window of the program that the user could see and that
// is minimised, as restoring the whole program does; hidden windows stay
// hidden.
void restoreApplication();

} // namespace platform
