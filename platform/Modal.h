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

// A window without a cancel key: Escape closes nothing. Its own cancel
// button and the window's close box still close it.
void withoutCancelKey(QDialog& window);

} // namespace platform
