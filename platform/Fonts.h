#pragma once

namespace platform {

// Registers the Tahoma font that Wine ships, when it is installed, so the
// layouts' "Tahoma" is that face; otherwise fontconfig substitutes.
void registerDesignFonts();

} // namespace platform

#include <QFont>

namespace platform {

// The font with a cell height (ascent plus descent, internal leading
// included) of the given pixels, as a positive font height asks for.
QFont fontWithCellHeight(QFont font, int cellPixels);

} // namespace platform
