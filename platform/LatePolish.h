// Widgets whose polish builds costly parts, kept unpolished until needed.
#pragma once

class QWidget;

namespace platform {

// Qt polishes every new widget in the event loop's first pass, shown or not.
// A widget given here is polished only when it is first shown or polished on
// purpose (ensurePolished), so that parts it builds on its polish cost the
// start nothing.
void polishWhenShown(QWidget& widget);

} // namespace platform
