#pragma once

#include <QPixmap>
#include <QWidget>

namespace platform {

// Shows a picture centred in its box, scaled down to fit with its proportions
// kept (never scaled up), over a transparent background.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

} // namespace platform
