#pragma once

namespace platform {

// Qt's own texts (file dialog, print preview, message box buttons) in German,
// as the rest of the desk, when Qt's translations are installed.
void installGermanQtTexts();

} // namespace platform
