#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace platform {

namespace {

// Sends what is queued for the X server now: no event loop runs meanwhile
// that would.
void sendToDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
}

} // namespace

WaitCursor::WaitCursor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    sendToDisplay();
    m_shown = true;
}

WaitCursor::~WaitCursor()
{
    if (!m_shown)
        return;
    QGuiApplication::restoreOverrideCursor();
    sendToDisplay();
}

} // namespace platform
