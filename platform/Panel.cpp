/*
 * Each setter stores its value and schedules a repaint. paintEvent then draws the fill, the bevel
 * and the caption in that order. The press and release handlers share m_leftPressed, so a click is
 * reported only for a left press and release that both happen on the panel.
 */
#include "platform/Panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

Panel::Panel(QWidget* parent)
    : QFrame(parent)
    , m_color(palette().color(QPalette::Button))
    , m_textColor(palette().color(QPalette::ButtonText))
{
    setFocusPolicy(Qt::NoFocus);
    setBevelWidth(0);
}

void Panel::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void Panel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Panel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Panel::setTextColor(const QColor& color)
{
    m_textColor = color;
    update();
}

void Panel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void Panel::setBevelWidth(int width)
{
    // A width of zero or less drops the frame entirely, so contentsRect covers the whole panel.
    setFrameStyle(width > 0 ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
    setLineWidth(width);
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), m_color);
    // The frame is drawn after the fill so the fill cannot cover the bevel.
    drawFrame(&painter);
    painter.setPen(m_textColor);
    // drawText never reads markup: a caption is shown exactly as it stands.
    painter.drawText(contentsRect(), int(m_alignment) | Qt::TextSingleLine, m_caption);
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    emit mousePressed();
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    // A left press followed by a release outside the rectangle gives no click, though
    // mouseReleased is still emitted.
    const bool click = event->button() == Qt::LeftButton && m_leftPressed
                       && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    if (click)
        emit clicked();
    emit mouseReleased();
}

} // namespace platform
