#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

namespace platform {

// A plain rectangle that the desk's windows are built from: a background
// colour (or none, so the parent shows through), an optional raised bevel and
// a one-line caption drawn as plain text. It takes no keyboard focus, so a
// keypad made of panels leaves the focus in the entry field.
class Panel : public QFrame {
    Q_OBJECT

public:
    explicit Panel(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // Centred by default; Qt::AlignLeft | Qt::AlignVCenter for a prompt.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);

    // A transparent panel fills nothing: its parent's colour shows.
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent);

    // A raised bevel of the given width in pixels (light top and left, dark
    // bottom and right); 0 is none. The caption and any docked children stay
    // inside the bevel.
    int bevelWidth() const { return lineWidth(); }
    void setBevelWidth(int width);

signals:
    // The left button was pressed and released inside the panel.
    void clicked();
    // Any mouse button, each press and each release.
    void mousePressed();
    void mouseReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QColor m_color;
    QColor m_textColor;
    bool m_transparent = false;
    bool m_leftPressed = false;
};

} // namespace platform
