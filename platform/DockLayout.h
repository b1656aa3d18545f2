#pragma once

#include <QLayout>
#include <QList>
#include <QMargins>

namespace platform {

// The edge a docked widget sticks to; Fill takes what the edges leave.
enum class Dock { Top, Bottom, Left, Right, Fill };

// Docks child widgets to the edges of their parent. Top and Bottom items take
// the full width (minus their margins) and their extent as height, stacked
// from the edge in the order added; Left and Right items take the height that
// Top and Bottom leave and their extent as width; Fill items take the rest.
// Every item keeps its margins free on each side. A hidden widget takes no
// room. The layout follows the parent's size at once when it is resized while
// visible, and at once when an extent changes.
class DockLayout : public QLayout {
    Q_OBJECT

public:
    explicit DockLayout(QWidget* parent = nullptr);
    ~DockLayout() override;

    void addWidget(QWidget* widget, Dock side, int extent, QMargins margins = {});
    // As addWidget, at `index` in the docking order of its side.
    void insertWidget(int index, QWidget* widget, Dock side, int extent, QMargins margins = {});

    // The height of a Top or Bottom item, the width of a Left or Right item.
    int extent(const QWidget* widget) const;
    void setExtent(QWidget* widget, int extent);

    // A plain item added through QLayout fills, without margins.
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Docked {
        QLayoutItem* item;
        Dock side;
        int extent;
        QMargins margins;
    };

    QList<Docked> m_items;
};

} // namespace platform
