// The customer receipt on an 80 mm roll, and the built-in logo and the address
// header that every printout of the point of sale carries.
#pragma once

#include "platform/report/Layout.h"

#include <QImage>
#include <QStringList>

// The 80 mm receipt layout with its built-in logo and design captions.
platform::report::Layout TRepBon();

// The built-in logo: a 355 x 70 picture of 256 colours.
QImage eingebautesLogo();

// The point of sale's address lines, asked of the payment library in order.
// A line whose answer contains its own key name (case ignored, each
// character upper-cased on its own, so "ß" stays) is left off; an empty
// answer prints as an empty line.
QStringList anschriftKopf();
