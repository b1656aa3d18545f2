#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Layout arithmetic of the main window, on whole pixels. The window applies
// the results to its controls.

// The bottom row of three buttons inside pnlUntenMenu: btnAbbrechen,
// btnKonfigNeu and btnEinstellungsDialog, each buttonWidth wide and gap apart,
// the first at 3.
struct BottomRow {
    int gap;
    int buttonWidth;
    int leftAbbrechen, leftKonfigNeu, leftEinstellungsDialog;
};

BottomRow bottomRow(int pnlUntenMenuWidth);

// The outer geometry of the main window in the tablet layout: half the work
// area's width, a height made of the two large buttons' heights and the gap
// between them, a quarter of the work area's width from the left and centred
// vertically. The button places are those within pnlBasis.
QRect tabletGeometry(const QSize& workArea, int btnAnmeldenTop, int btnAnmeldenHeight,
                     int btnTagesberichtTop);

// Where a window that asks for centring stands at its first showing: centred
// in the work area (halves cut towards zero), never left of or above the
// desktop's origin.
QPoint firstShowCentre(const QRect& workArea, const QSize& windowSize);
