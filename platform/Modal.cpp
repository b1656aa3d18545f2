/*
 * Routes modal showings through a replaceable process-wide handler, falling back to QDialog::exec,
 * and can swallow a dialog's Escape key with an event filter owned by the dialog.
 */
#include "platform/Modal.h"

#include <QDialog>
#include <QKeyEvent>

namespace platform {

namespace {

ModalHandler& handler()
{
    static ModalHandler instance;
    return instance;
}

// Takes the Escape key that a dialog would answer by closing.
class EscapeFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true drops the key press before the dialog sees it, so Escape never reaches
        // its reject handling.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int execModal(QDialog& window)
{
    if (handler())
        return handler()(window);
    return window.exec();
}

void setModalHandler(ModalHandler h)
{
    handler() = std::move(h);
}

void withoutCancelKey(QDialog& window)
{
    window.installEventFilter(new EscapeFilter(&window));
}

} // namespace platform
