/*
 * Flows items along a line and breaks to a new one where the next item would pass the edge.
 * doLayout does this in two modes: heightForWidth runs it just to measure, setGeometry runs it to
 * place the items, so both arrive at the same breaks. The layout owns the items from addItem until
 * takeAt hands them back.
 */
#include "widgets/wrap_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ui_kit {

WrapLayout::WrapLayout(int hSpacing, int vSpacing, QWidget* parent)
    : QLayout(parent)
    , hSpacing_(hSpacing)
    , vSpacing_(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    // QLayout leaves deleting the items to its subclass. takeAt answers null on the empty list,
    // which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

int WrapLayout::count() const {
    return int(items_.size());
}

QLayoutItem* WrapLayout::itemAt(int index) const {
    // value() answers null for an index outside the list, which QLayout's callers take as the end.
    return items_.value(index);
}

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

Qt::Orientations WrapLayout::expandingDirections() const {
    return {};
}

bool WrapLayout::hasHeightForWidth() const {
    return true;
}

int WrapLayout::heightForWidth(int width) const {
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    // One line of everything; the height follows heightForWidth once the width is known.
    int w = 0;
    int h = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        w += (w > 0 ? hSpacing_ : 0) + item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int WrapLayout::doLayout(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // QRect::right() is the last pixel inside, hence the + 1: in an area 100 px wide starting
        // at 0, an item ending at 100 still fits. The first test keeps an item wider than the area
        // on the line it begins.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + vSpacing_;
            lineHeight = 0;
        }
        // Lines run from the reading start, as the box layouts' rows do.
        if (apply)
            item->setGeometry(QStyle::visualRect(direction, area, QRect(QPoint(x, y), size)));
        x += size.width() + hSpacing_;
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace ui_kit
