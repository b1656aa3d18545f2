/*
 * Computes where a window goes so that it is centred on one of at most two side-by-side monitors,
 * falling back to monitor 0.
 */
#include "core/DialogPlacement.h"

#include "platform/Rounding.h"

using platform::roundHalfEven;

QPoint dialogTopLeft(int idMonitor, const QList<QSize>& monitors, const QSize& outerSize)
{
    if (monitors.isEmpty())
        return QPoint(0, 0);
    const int moid = (idMonitor == 1 && monitors.size() > 1) ? 1 : 0;
    const QSize monitor = monitors.at(moid);
    const int monitorLeft = moid == 1 ? monitors.at(0).width() : 0;
    // Monitor 1's left edge is monitor 0's width, and the free space on each axis goes through
    // roundHalfEven with 2; a window larger than its monitor gives a negative offset.
    return QPoint(monitorLeft + roundHalfEven(monitor.width() - outerSize.width(), 2),
                  roundHalfEven(monitor.height() - outerSize.height(), 2));
}
