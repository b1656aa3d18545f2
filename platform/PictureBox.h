#pragma once

#include <QImage>
#include <QWidget>

namespace platform {

// Holds a picture and shows it stretched to fill the whole box, its
// proportions not kept. An empty box shows nothing and lets its parent show
// through. The picture is kept as it was set, whatever the box's size.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    QImage picture() const { return m_picture; }
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace platform
