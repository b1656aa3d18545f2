#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace platform {

// The primary monitor's work area (the desktop without the task bar) and the
// full size of every monitor, primary first. Tests set any layout they need.
struct ScreenLayout {
    QRect workArea;
    QList<QSize> monitors;
};

namespace Screens {
QRect primaryWorkArea();
QList<QSize> monitorSizes();
void setFake(std::optional<ScreenLayout> layout);
} // namespace Screens

} // namespace platform
