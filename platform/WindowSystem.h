// Which window system the desk runs on: Qt's platform plugin, chosen before
// the application object is made.
#pragma once

#include <QString>

class QProcessEnvironment;

namespace platform {

// The platform plugin the desk asks Qt for: the user's QT_QPA_PLATFORM when
// it is set; else "xcb" wherever an X display is named in DISPLAY, also in a
// Wayland session (XWayland), since the desk's windows keep their places, a
// second start raises the running desk and the wait cursor shows through
// X11; else none (empty): Qt chooses.
QString platformToAskFor(const QProcessEnvironment& environment);

// Asks for it, for the application object made next.
void askForPlatform();

} // namespace platform
