// Places and sizes of top-level windows as the user sees them: the whole
// window with the frame that the window manager draws around it.
//
// A window manager frames a window only after it has been shown, and tells
// the frame's size then (under X11 in _NET_FRAME_EXTENTS); a place computed
// while the window is shown misses the frame until that news arrives. Qt's
// widgets keep the frame of their latest move or resize, so these routines
// ask the window itself for the frame that the window manager told last.
#pragma once

#include <QObject>
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// The window's outer geometry: its inside and the frame around it (none
// while the window manager has told no frame).
QRect outerGeometry(const QWidget& window);

// Gives the window the outer geometry `outer`: the inside is what the frame
// leaves of it.
void setOuterGeometry(QWidget& window, const QRect& outer);

// Moves the window so that its outer top-left corner stands at topLeft.
void moveOuter(QWidget& window, const QPoint& topLeft);

// Tells when the window manager has told another frame for the window
// while it is shown than the one the window had when it was shown, so that
// a place or size given at the showing can be given again with the frame.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit FrameWatch(QWidget& window);
    ~FrameWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void frameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void look();

    QWidget& m_window;
    QMargins m_frame;   // the frame the window had when shown, or told since
    quint32 m_atom = 0; // _NET_FRAME_EXTENTS on the program's X display
};

} // namespace platform
