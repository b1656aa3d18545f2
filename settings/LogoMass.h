// The size to which an uploaded logo picture is scaled down.
#pragma once

#include <QSize>

#include <algorithm>
#include <cmath>

// An uploaded picture of more pixels is scaled down to this many, its shape
// kept: its bitmap stays below 4 MB, far below the 16 MiB that every reader
// of the logo file accepts, and still holds many more dots than the printed
// logo's 490 x 105.
inline constexpr qint64 logoBildpunkte = 1000000;

// A picture's number of pixels.
inline qint64 bildpunkte(const QSize& groesse)
{
    return qint64(groesse.width()) * groesse.height();
}

// The size of a picture scaled down to at most logoBildpunkte pixels, its
// shape kept as far as whole pixels allow; a smaller picture keeps its size.
// No side becomes 0: a side that would shrink below one pixel keeps one, and
// the other side then gives way so that the bound holds.
inline QSize logoMass(const QSize& groesse)
{
    if (bildpunkte(groesse) <= logoBildpunkte)
        return groesse;
    const double faktor = std::sqrt(double(logoBildpunkte) / double(bildpunkte(groesse)));
    QSize mass(std::max(1, int(groesse.width() * faktor)), std::max(1, int(groesse.height() * faktor)));
    if (bildpunkte(mass) > logoBildpunkte) {
        const bool breiter = mass.width() >= mass.height();
        const int kuerzere = breiter ? mass.height() : mass.width();
        (breiter ? mass.rwidth() : mass.rheight()) = int(logoBildpunkte / kuerzere);
    }
    return mass;
}
