#include "platform/Modal.h"

#include <QDialog>

namespace platform {

namespace {

ModalHandler& handler()
{
    static ModalHandler instance;
    return instance;
}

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

} // namespace platform
