/*
 * Whole-pixel arithmetic for the main window: the bottom button row, the tablet-mode outer
 * geometry and the first-show position, each computed only from the sizes passed in.
 */
#include "desk/MainLayout.h"

#include "platform/Rounding.h"

#include <algorithm>

using platform::roundHalfEven;

BottomRow bottomRow(int pnlUntenMenuWidth)
{
    // The row keeps a 3 px margin at both ends.
    const int w = pnlUntenMenuWidth - 6;
    BottomRow row;
    // Example: a width of 306 gives w 300, a gap of 600/200 = 3 and buttonWidth 29400/300 = 98, so
    // the buttons start at 3, 104 and 205.
    row.gap = roundHalfEven(w * 2, 100 * 2);         // W × 0.02 / 2
    row.buttonWidth = roundHalfEven(w * 98, 100 * 3); // W × 0.98 / 3
    row.leftAbbrechen = 3;
    row.leftKonfigNeu = row.leftAbbrechen + row.buttonWidth + row.gap;
    row.leftEinstellungsDialog = row.leftKonfigNeu + row.buttonWidth + row.gap;
    return row;
}

QRect tabletGeometry(const QSize& workArea, int btnAnmeldenTop, int btnAnmeldenHeight,
                     int btnTagesberichtTop)
{
    // buttonGap is the vertical space between btnAnmelden's bottom and btnTagesbericht's top; the
    // height takes eight such gaps and four button heights.
    const int buttonGap = btnTagesberichtTop - (btnAnmeldenTop + btnAnmeldenHeight);
    const int width = roundHalfEven(workArea.width(), 2);
    const int height = 8 * buttonGap + 4 * btnAnmeldenHeight;
    const int left = roundHalfEven(workArea.width(), 4);
    const int top = roundHalfEven(workArea.height() - height, 2);
    return QRect(left, top, width, height);
}

QPoint firstShowCentre(const QRect& workArea, const QSize& windowSize)
{
    const int left = workArea.left() + (workArea.width() - windowSize.width()) / 2;
    const int top = workArea.top() + (workArea.height() - windowSize.height()) / 2;
    return QPoint(std::max(left, 0), std::max(top, 0));
}
