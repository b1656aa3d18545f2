/*
 * Opens Qt's own file dialog for one existing file and adds a preview label to its grid layout,
 * refreshed whenever the dialog's current file changes. A process-wide chooser function, when
 * non-empty, answers instead of any dialog.
 */
#include "platform/PictureDialog.h"

#include "platform/Modal.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace platform {

namespace {

const QSize previewSize(200, 200);

// A function-local static, so the chooser exists on first use. An empty std::function tests false
// in choosePicture, so the real dialog is used.
PictureChooser& chooser()
{
    static PictureChooser instance;
    return instance;
}

// Shows the picture at `path`, scaled down into the pane when larger, or
// nothing when the path is no readable picture.
void showPreview(QLabel* pane, const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        pane->clear();
        return;
    }
    // Only larger pictures are scaled, keeping their proportions: 400×100 becomes 200×50, while a
    // 150×80 picture is shown at its own size.
    const bool tooLarge = picture.width() > previewSize.width() || picture.height() > previewSize.height();
    pane->setPixmap(QPixmap::fromImage(
        tooLarge ? picture.scaled(previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation) : picture));
}

// Qt's own dialog, since the preview pane goes into its layout.
void addPreviewPane(QFileDialog& dialog)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    // Without a grid layout the dialog still opens, just with no preview.
    if (!grid)
        return;
    auto* pane = new QLabel(&dialog);
    pane->setObjectName(QStringLiteral("picturePreview"));
    pane->setFixedSize(previewSize);
    pane->setAlignment(Qt::AlignCenter);
    // The pane takes a new column to the right, spanning all existing rows.
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, pane, [pane](const QString& path) { showPreview(pane, path); });
}

} // namespace

std::optional<QString> choosePicture(QWidget* parent, const QString& filter)
{
    if (chooser())
        return chooser()(filter);
    QFileDialog dialog(parent);
    // The non-native dialog is required, since only it has a Qt layout the pane can join.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);
    addPreviewPane(dialog);
    // An accepted dialog with no selected file is treated like a cancel.
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void setPictureChooser(PictureChooser c)
{
    chooser() = std::move(c);
}

} // namespace platform
