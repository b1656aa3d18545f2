/*
 * Draws a push button whose glyph and caption form one centred stack. The setters only store a
 * value and ask for a repaint, because everything is laid out afresh in paintEvent. paintEvent
 * draws the style's bevel, hands the contents to paintGroup, and then draws the focus frame, so
 * the frame lies over the group.
 */
#include "platform/BitmapButton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace platform {

BitmapButton::BitmapButton(QWidget* parent)
    : QPushButton(parent)
{
}

void BitmapButton::setGlyph(const QPixmap& glyph)
{
    m_glyph = glyph;
    // update() schedules a repaint; the glyph is only ever drawn in paintEvent.
    update();
}

void BitmapButton::setGlyphPlacement(GlyphPlacement placement)
{
    m_placement = placement;
    update();
}

void BitmapButton::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    update();
}

int BitmapButton::captionFlags() const
{
    // The caption's height in paintGroup is measured with the same flags it is drawn with, so the
    // measured and the drawn lines agree.
    return Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic
           | (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

void BitmapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    paintGroup(painter, option);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

// Caption and glyph, stacked and centred as one group in the button's
// contents, which shift as the style's pressed look asks.
void BitmapButton::paintGroup(QStylePainter& painter, const QStyleOptionButton& option) const
{
    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }

    const QPixmap glyph = isEnabled() || m_glyph.isNull()
        ? m_glyph
        : style()->generatedIconPixmap(QIcon::Disabled, m_glyph, &option);
    // The device-independent size lays out a high-dpi pixmap in logical pixels, not device pixels.
    const QSize glyphSize = glyph.isNull() ? QSize(0, 0) : glyph.deviceIndependentSize().toSize();
    const QString caption = m_placement == GlyphOnly ? QString() : text();
    // Measuring within the contents' width counts every line of a wrapped caption.
    const int captionHeight = caption.isEmpty()
        ? 0
        : fontMetrics().boundingRect(QRect(0, 0, contents.width(), 0), captionFlags(), caption).height();
    const int gap = caption.isEmpty() || glyph.isNull() ? 0 : spacing;

    // For example, contents with top 10 and height 60, a caption of 16, a gap of 4 and a glyph of
    // 20 give 10 + (60 − 40) / 2 = 20. A group taller than the contents starts above their top.
    const int groupTop = contents.top() + (contents.height() - captionHeight - gap - glyphSize.height()) / 2;
    int captionTop = groupTop;
    int glyphTop = groupTop;
    // GlyphOnly takes the else branch as well. Its caption is empty, so captionTop is never used.
    if (m_placement == GlyphBelowCaption)
        glyphTop += captionHeight + gap;
    else
        captionTop += glyphSize.height() + gap;

    if (!glyph.isNull())
        painter.drawPixmap(contents.left() + (contents.width() - glyphSize.width()) / 2, glyphTop, glyph);
    if (!caption.isEmpty()) {
        painter.drawItemText(QRect(contents.left(), captionTop, contents.width(), captionHeight),
                             captionFlags(), option.palette, isEnabled(), caption, QPalette::ButtonText);
    }
}

} // namespace platform
