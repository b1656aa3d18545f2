#pragma once

#include <QList>
#include <QPoint>
#include <QSize>

// The top-left corner of the message window of outer size outerSize: centred
// on monitor 1 when idMonitor is 1 and there is more than one monitor, else on
// monitor 0. monitors holds each monitor's full size, monitor 0 first; monitor
// 0 begins at the desktop's origin and monitor 1 lies directly to its right
// with the same top edge. Without any monitor the corner is the origin.
QPoint dialogTopLeft(int idMonitor, const QList<QSize>& monitors, const QSize& outerSize);
