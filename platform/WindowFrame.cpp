/*
 * Converts between a widget's inside geometry and its outer geometry by adding or removing the
 * frame margins that its native window reports, and watches for frame changes. FrameWatch records
 * the frame on each Show event. Under X11 it also watches PropertyNotify events for
 * _NET_FRAME_EXTENTS on its window and queues look(). look() emits frameChanged only for a visible
 * window whose frame differs from the recorded one. The native filter is installed and removed
 * only when the atom was found.
 */
#include "platform/WindowFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

QMargins frameOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    // Before a native window exists there is no frame, so the outer geometry equals the inside.
    return handle ? handle->frameMargins() : QMargins();
}

// The atom that names the window manager's frame news, or 0 on a platform
// without an X display.
xcb_atom_t frameExtentsAtom()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return XCB_ATOM_NONE;
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply)
        atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace

QRect outerGeometry(const QWidget& window)
{
    return window.geometry().marginsAdded(frameOf(window));
}

void setOuterGeometry(QWidget& window, const QRect& outer)
{
    window.setGeometry(outer.marginsRemoved(frameOf(window)));
}

void moveOuter(QWidget& window, const QPoint& topLeft)
{
    // Keeps the outer size, so the inside size stays as it was.
    setOuterGeometry(window, QRect(topLeft, outerGeometry(window).size()));
}

FrameWatch::FrameWatch(QWidget& window)
    : QObject(&window)
    , m_window(window)
    , m_atom(frameExtentsAtom())
{
    window.installEventFilter(this);
    if (m_atom != XCB_ATOM_NONE)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameWatch::~FrameWatch()
{
    if (m_atom != XCB_ATOM_NONE)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool FrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        m_frame = frameOf(m_window);
    return QObject::eventFilter(watched, event);
}

bool FrameWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent by another client; masking it lets those count too.
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    // Qt reads the event after this filter and only then drops the frame it
    // knew: look once it has.
    if (property->atom == m_atom && property->window == m_window.internalWinId())
        QMetaObject::invokeMethod(this, &FrameWatch::look, Qt::QueuedConnection);
    return false;
}

void FrameWatch::look()
{
    const QMargins frame = frameOf(m_window);
    // If the window is shown with zero margins and then told 4,24,4,4, the signal fires once and
    // the new frame is stored.
    if (!m_window.isVisible() || frame == m_frame)
        return;
    m_frame = frame;
    emit frameChanged();
}

} // namespace platform
