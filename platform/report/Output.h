#pragma once

#include "platform/report/Layout.h"

#include <functional>

// Every target is drawn by the same routine: positions are computed in
// device units from millimetres and fonts are set in points on the device,
// so a layout measures the same on paper, on screen and in a PDF file.
namespace platform::report {

// The layout as a PDF file of as many pages as the band needs, each page
// width x page length; the date-time fields show the given moment.
void renderToPdf(const Layout& layout, const QString& pdfPath, const QDateTime& moment);

// One print job on the default printer, without a dialog. Raises DeskError
// when no printer is set up or the printer cannot be opened.
void print(const Layout& layout);

// The modal preview in a normal window, zoomed to fit the page.
void preview(const Layout& layout);

// Tests see print jobs and previews without a printer or a window: while a
// sink is set, print() and preview() hand it the layout instead. An empty
// function restores real output.
enum class OutputKind { Print, Preview };
using OutputSink = std::function<void(OutputKind kind, const Layout& layout)>;
void setOutputSink(OutputSink sink);

} // namespace platform::report
