#include "platform/LatePolish.h"

#include <QEvent>
#include <QWidget>

namespace platform {

namespace {

// Takes the polish request that Qt posts for every new widget; showing a
// widget, and ensurePolished, polish it without one.
class PolishRequestFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::PolishRequest || QObject::eventFilter(watched, event);
    }
};

} // namespace

void polishWhenShown(QWidget& widget)
{
    widget.installEventFilter(new PolishRequestFilter(&widget));
}

} // namespace platform
