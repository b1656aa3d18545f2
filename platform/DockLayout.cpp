#include "platform/DockLayout.h"

#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// What the items placed so far have left of the parent; right and bottom are
// exclusive, so widths and heights are plain differences.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
};

// The rectangle of one item docked at the given side; an edge item's room,
// margins included, is cut off the area.
QRect place(Area& area, Dock side, int extent, const QMargins& m)
{
    const int x = area.left + m.left();
    const int y = area.top + m.top();
    const int width = std::max(0, area.right - area.left - m.left() - m.right());
    const int height = std::max(0, area.bottom - area.top - m.top() - m.bottom());
    switch (side) {
    case Dock::Top:
        area.top += m.top() + extent + m.bottom();
        return QRect(x, y, width, extent);
    case Dock::Bottom:
        area.bottom -= m.top() + extent + m.bottom();
        return QRect(x, area.bottom + m.top(), width, extent);
    case Dock::Left:
        area.left += m.left() + extent + m.right();
        return QRect(x, y, extent, height);
    case Dock::Right:
        area.right -= m.left() + extent + m.right();
        return QRect(area.right + m.left(), y, extent, height);
    case Dock::Fill:
        break;
    }
    return QRect(x, y, width, height);
}

// Docking sets a widget's rectangle as it stands: unlike Qt's own layouts it
// honours no size policy, size hint or style margin of the widget.
void setItemGeometry(QLayoutItem* item, const QRect& rect)
{
    if (QWidget* widget = item->widget())
        widget->setGeometry(rect);
    else
        item->setGeometry(rect);
}

} // namespace

DockLayout::DockLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    // The parent's size is the window's business; the layout never bounds it.
    setSizeConstraint(QLayout::SetNoConstraint);
}

DockLayout::~DockLayout()
{
    for (const Docked& docked : std::as_const(m_items))
        delete docked.item;
}

void DockLayout::addWidget(QWidget* widget, Dock side, int extent, QMargins margins)
{
    insertWidget(int(m_items.size()), widget, side, extent, margins);
}

void DockLayout::insertWidget(int index, QWidget* widget, Dock side, int extent, QMargins margins)
{
    addChildWidget(widget);
    m_items.insert(qBound(0, index, int(m_items.size())), {new QWidgetItem(widget), side, extent, margins});
    invalidate();
}

int DockLayout::extent(const QWidget* widget) const
{
    const int index = indexOf(widget);
    return index < 0 ? 0 : m_items[index].extent;
}

void DockLayout::setExtent(QWidget* widget, int extent)
{
    const int index = indexOf(widget);
    if (index < 0)
        return;
    m_items[index].extent = extent;
    invalidate();
    activate();
}

void DockLayout::addItem(QLayoutItem* item)
{
    m_items.append({item, Dock::Fill, 0, {}});
    invalidate();
}

QLayoutItem* DockLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem* DockLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

int DockLayout::count() const
{
    return int(m_items.size());
}

QSize DockLayout::sizeHint() const
{
    QSize hint;
    for (const Docked& d : m_items) {
        if (d.side == Dock::Top || d.side == Dock::Bottom)
            hint.rheight() += d.margins.top() + d.extent + d.margins.bottom();
        else if (d.side == Dock::Left || d.side == Dock::Right)
            hint.rwidth() += d.margins.left() + d.extent + d.margins.right();
    }
    return hint.grownBy(contentsMargins());
}

void DockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = contentsRect();
    Area area{inner.left(), inner.top(), inner.left() + inner.width(), inner.top() + inner.height()};
    for (Dock side : {Dock::Top, Dock::Bottom, Dock::Left, Dock::Right, Dock::Fill}) {
        for (const Docked& d : std::as_const(m_items)) {
            if (d.side == side && !d.item->isEmpty())
                setItemGeometry(d.item, place(area, side, d.extent, d.margins));
        }
    }
}

} // namespace platform
