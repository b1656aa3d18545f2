#pragma once

#include <QPixmap>
#include <QPushButton>

class QStyleOptionButton;
class QStylePainter;

namespace platform {

// A push button with a glyph (a picture at its natural size) and a caption.
// The glyph stands above or below the caption, or alone; the group of
// caption, spacing and glyph is centred in the button. The bevel, the pressed
// look and the focus frame are the style's, as on any push button; a disabled
// button draws its glyph and caption greyed. The caption is the button's text.
class BitmapButton : public QPushButton {
    Q_OBJECT

public:
    enum GlyphPlacement { GlyphOnly, GlyphAboveCaption, GlyphBelowCaption };

    // The room between caption and glyph when both are shown.
    static constexpr int spacing = 4;

    explicit BitmapButton(QWidget* parent = nullptr);

    QPixmap glyph() const { return m_glyph; }
    void setGlyph(const QPixmap& glyph);

    GlyphPlacement glyphPlacement() const { return m_placement; }
    void setGlyphPlacement(GlyphPlacement placement);

    // Wraps the caption at word boundaries within the button's width.
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wrap);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int captionFlags() const;
    void paintGroup(QStylePainter& painter, const QStyleOptionButton& option) const;

    QPixmap m_glyph;
    GlyphPlacement m_placement = GlyphAboveCaption;
    bool m_wordWrap = false;
};

} // namespace platform
