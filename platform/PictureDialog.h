#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace platform {

// The picture-open dialog: a file-open dialog for one existing file, offering
// the name filter given (for instance "Bitmaps (*.bmp)"), with a preview pane
// that shows the selected picture. No title of its own, no initial folder;
// the current directory stays as it was. The chosen file's full name, or
// nothing when the user cancels.
std::optional<QString> choosePicture(QWidget* parent, const QString& filter);

// Tests answer the dialog themselves; an empty function restores it.
using PictureChooser = std::function<std::optional<QString>(const QString& filter)>;
void setPictureChooser(PictureChooser chooser);

} // namespace platform
