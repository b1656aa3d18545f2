/*
 * Both functions answer from Qt's screens unless a fake layout has been set. The fake then decides
 * both answers until setFake(std::nullopt) clears it.
 */
#include "platform/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform::Screens {

namespace {

std::optional<ScreenLayout>& fake()
{
    static std::optional<ScreenLayout> layout;
    return layout;
}

} // namespace

QRect primaryWorkArea()
{
    if (fake())
        return fake()->workArea;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a fixed 1024×768 rectangle at the origin is returned.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QList<QSize> monitorSizes()
{
    if (fake())
        return fake()->monitors;
    QList<QSize> sizes;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // The primary is added first and skipped in the loop, so it appears once. With no screens at
    // all the list is empty.
    if (primary)
        sizes << primary->geometry().size();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            sizes << screen->geometry().size();
    }
    return sizes;
}

void setFake(std::optional<ScreenLayout> layout)
{
    fake() = std::move(layout);
}

} // namespace platform::Screens
