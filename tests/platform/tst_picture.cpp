// The picture-open dialog as the user meets it (filter, preview pane, the
// chosen file or nothing) and the box that shows a picture stretched.
#include "platform/Modal.h"
#include "platform/PictureBox.h"
#include "platform/PictureDialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls cleanup() after each test function and each data row, so no handler installed
    // by one test answers dialogs in the next.
    void cleanup();
    void dialogOffersFilterAndPreview_data();
    void dialogOffersFilterAndPreview();
    void dialogAnswer();
    void boxStretchesPicture();

private:
    // Plays the user in the next picture-open dialog.
    void inDialog(const std::function<int(QFileDialog&)>& user);

    // One directory for the whole test object; rows reuse file names in it.
    QTemporaryDir m_dir;
};

void TestPicture::cleanup()
{
    platform::setModalHandler({});
}

void TestPicture::inDialog(const std::function<int(QFileDialog&)>& user)
{
    // Dialogs that are not file dialogs are rejected with a warning and never reach user. The int
    // the lambda returns, Accepted or Rejected, is handed back as the dialog's result.
    platform::setModalHandler([user](QDialog& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog) {
            qWarning("not a file dialog");
            return int(QDialog::Rejected);
        }
        return user(*dialog);
    });
}

void TestPicture::dialogOffersFilterAndPreview_data()
{
    QTest::addColumn<QSize>("picture");   // empty: not a picture
    QTest::addColumn<QSize>("shown");

    QTest::newRow("small, as it is") << QSize(40, 10) << QSize(40, 10);
    // Scaled by a quarter to fit, keeping the 8 : 1 proportion; 40 x 10 already fits and stays as
    // it is.
    QTest::newRow("wide, scaled into the pane") << QSize(800, 100) << QSize(200, 25);
    QTest::newRow("not a picture") << QSize() << QSize();
}

void TestPicture::dialogOffersFilterAndPreview()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    const QString path = m_dir.filePath(QStringLiteral("bild.bmp"));
    // Every row starts without the file left by the one before.
    QFile::remove(path);
    if (picture.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kein Bild");
    } else {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, "BMP"));
    }
    QStringList filters;
    // No row expects (-1, -1), so a missing pane or a handler that was never called fails the
    // comparison.
    QSize previewed(-1, -1);
    inDialog([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        auto* pane = dialog.findChild<QLabel*>(QStringLiteral("picturePreview"));
        if (pane) {
            // Signals that the file is highlighted, as the dialog does when the user selects it.
            // The pane is read right after, so it must update before emit returns.
            emit dialog.currentChanged(path);
            previewed = pane->pixmap().size();
        }
        return int(QDialog::Rejected);
    });
    platform::choosePicture(nullptr, QStringLiteral("Bitmaps (*.bmp)"));
    QCOMPARE(filters, QStringList{"Bitmaps (*.bmp)"});
    // A file that is no picture leaves the pane with a null pixmap, whose size is (0, 0).
    QCOMPARE(previewed, shown.isEmpty() ? QSize(0, 0) : shown);
}

void TestPicture::dialogAnswer()
{
    const QString path = m_dir.filePath(QStringLiteral("logo.bmp"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(path, "BMP"));
    // Neither choosing nor cancelling may change the process's working directory.
    const QString before = QDir::currentPath();

    inDialog([&](QFileDialog& dialog) {
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    });
    QCOMPARE(platform::choosePicture(nullptr, QStringLiteral("Bitmaps (*.bmp)")), std::optional(path));

    inDialog([&](QFileDialog& dialog) {
        dialog.selectFile(path);
        // A file is selected but the dialog is cancelled, so no path comes back.
        return int(QDialog::Rejected);
    });
    QCOMPARE(platform::choosePicture(nullptr, QStringLiteral("Bitmaps (*.bmp)")), std::nullopt);
    QCOMPARE(QDir::currentPath(), before);
}

// Stretched to the whole box, proportions not kept: a 2 x 1 picture of a red
// and a blue pixel fills a 230 x 50 box in two halves.
void TestPicture::boxStretchesPicture()
{
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::blue);
    platform::PictureBox box;
    box.resize(230, 50);
    box.setPicture(picture);
    QCOMPARE(box.picture(), picture);   // kept as set, not scaled
    const QImage shown = box.grab().toImage();
    // Each source pixel covers 115 of the 230 columns. The sample points keep away from the seam
    // at column 115, where scaling may blend the colours.
    for (const QPoint at : {QPoint(0, 0), QPoint(40, 49), QPoint(10, 25)})
        QCOMPARE(shown.pixelColor(at), QColor(Qt::red));
    for (const QPoint at : {QPoint(229, 0), QPoint(190, 49), QPoint(220, 25)})
        QCOMPARE(shown.pixelColor(at), QColor(Qt::blue));
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
