#pragma once

#include <functional>

class QDialog;

namespace platform {

// Shows a window modally and returns its result when it has been closed.
// Every modal showing of the desk goes through here, so tests can take the
// user's part: a handler set here runs instead of the modal loop.
int execModal(QDialog& window);

using ModalHandler = std::function<int(QDialog& window)>;
void setModalHandler(ModalHandler handler);

} // namespace platform
