#pragma once

#include <thread>

namespace platform {

// Loads the system's font configuration on a thread of its own while the
// program starts, so that the first text measured need not wait for it to be
// read; the thread is joined when the object goes. Made first thing in main.
class FontConfigurationPreload {
public:
    FontConfigurationPreload();
    ~FontConfigurationPreload();
    FontConfigurationPreload(const FontConfigurationPreload&) = delete;
    FontConfigurationPreload& operator=(const FontConfigurationPreload&) = delete;

private:
    std::thread m_thread;
};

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
