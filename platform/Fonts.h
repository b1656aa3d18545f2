#pragma once

namespace platform {

// Registers the Tahoma fonts that Wine ships, when they are installed, so the
// layouts' "Tahoma" is the real face; otherwise fontconfig substitutes.
void registerDesignFonts();

} // namespace platform
