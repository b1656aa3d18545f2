/*
 * Paints the stored pixmap centred in the widget; setPicture keeps the new one and schedules a
 * repaint.
 */
#include "platform/ImageBox.h"

#include <QPainter>

namespace platform {

ImageBox::ImageBox(QWidget* parent)
    : QWidget(parent)
{
}

void ImageBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void ImageBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QSize size = m_picture.deviceIndependentSize().toSize();
    // Scales only when a side overflows: a 400x200 picture in a 100x100 box becomes 100x50, drawn
    // 25 pixels from the top.
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_picture);
}

} // namespace platform
