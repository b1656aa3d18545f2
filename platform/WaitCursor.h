#pragma once

namespace platform {

// The wait cursor over every window of the desk for the life of the object,
// for a wait in which the desk handles no events; nothing without a window
// system.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = false;
};

} // namespace platform
