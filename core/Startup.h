// The start of the first instance: the activation message and the windows,
// created once, in their fixed order.
#pragma once

#include <QString>

// Names the instance lock, the activation socket and the activation message.
inline const QString instanceName = QStringLiteral("{5B1E7C2A-9D43-4F6E-A8B1-3C2D7E9F0A14}");

// Registers the event type of the activation message (ActivationMessage).
void registerActivationMessage();

// Posts the activation message to every top-level window of the application,
// as a second start asks.
void postActivationMessage();

// Creates every window once, in order; the first one, the main window, is
// the application's main window.
void createWindows();

// Shows the main window, then registers the design fonts. Nothing before its
// first paint draws or measures text, so the window is mapped without waiting
// for the font configuration, which takes the start milliseconds to read.
void showMainWindow();
