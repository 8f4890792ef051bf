/*
 * Stacks rows from top to bottom and lets a press on a row's handle lift that row. The handles'
 * mouse events come in through an event filter, which drives startDrag(), moveDrag() and
 * endDrag(). During a drag dragged_ holds the lifted row's index and dragTop_ its top, and
 * gapIndex() and relayout() derive the opened gap from these two. The order of rows_ does not
 * change on a drop: the rows go back to their old places and the reordered signal leaves the move
 * to the owner.
 */
#include "widgets/reorderable_list.h"

#include "app/app_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <cstdlib>

namespace ui_kit {
namespace {

// The background under a lifted row. It ignores the mouse, so it does not come between the pointer
// and the rows.
class LiftCard : public QWidget {
public:
    LiftCard(ColorOf color, qreal radius, QWidget* parent)
        : QWidget(parent)
        , color_(std::move(color))
        , radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("reorderDragCard"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_(AppColors::current()));
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    ColorOf color_;
    qreal radius_;
};

// A row's height: what it asks for, and at least its minimum (a row of a fixed height may ask
// for nothing).
int reorderRowHeight(const QWidget* row) {
    return std::max(row->sizeHint().height(), row->minimumHeight());
}

} // namespace

ReorderableList::ReorderableList(QWidget* parent)
    : ReorderableList(Look(), parent) {}

ReorderableList::ReorderableList(const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look) {
    // The height is fixed to sizeHint(), so each change of the rows has to call updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ReorderableList::addRow(QWidget* row, QWidget* handle) {
    row->setParent(this);
    rows_.push_back({row, handle});
    handle->installEventFilter(this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    row->show();
    relayout();
    updateGeometry();
}

void ReorderableList::clear() {
    // Ends the drag while its index still points into rows_.
    endDrag();
    // Later: the drop that asks for the new rows arrives through one of these rows' handles.
    for (const Row& r : rows_) {
        r.widget->hide();
        r.widget->deleteLater();
    }
    rows_.clear();
    updateGeometry();
}

QWidget* ReorderableList::rowAt(int index) const {
    return index >= 0 && index < count() ? rows_[std::size_t(index)].widget : nullptr;
}

QSize ReorderableList::sizeHint() const {
    int h = 0;
    int w = 0;
    for (const Row& r : rows_) {
        h += reorderRowHeight(r.widget);
        w = std::max(w, r.widget->sizeHint().width());
    }
    return {w, h};
}

void ReorderableList::resizeEvent(QResizeEvent*) {
    relayout();
}

int ReorderableList::gapIndex() const {
    // The slot among the other rows whose top lies nearest to the lifted row's top.
    int best = 0;
    // Slot 0 has its top at 0. With other rows of 50 the slots start at 0, 50, 100 and so on: a
    // dragTop_ of 70 is 20 from slot 1 and 30 from slot 2, so slot 1 wins. On a tie the upper slot
    // stays.
    int bestDistance = std::abs(dragTop_);
    int top = 0;
    int slot = 0;
    for (int i = 0; i < count(); ++i) {
        if (i == dragged_)
            continue;
        top += reorderRowHeight(rows_[std::size_t(i)].widget);
        ++slot;
        const int distance = std::abs(dragTop_ - top);
        if (distance < bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

void ReorderableList::relayout() {
    // Without a drag the gap is -1, which no place matches, so the rows close up.
    const int gap = dragged_ >= 0 ? gapIndex() : -1;
    const int liftedHeight =
        dragged_ >= 0 ? reorderRowHeight(rows_[std::size_t(dragged_)].widget) : 0;
    int y = 0;
    int place = 0;
    for (int i = 0; i < count(); ++i) {
        QWidget* w = rows_[std::size_t(i)].widget;
        const int h = reorderRowHeight(w);
        if (i == dragged_) {
            w->setGeometry(0, dragTop_, width(), h);
            continue;
        }
        // place counts the rows other than the lifted one, as gapIndex() does. With rows A, B, C
        // of 50 and B held at 100, the gap is 2: A lies at 0, C at 50, and the free space is left
        // at the end.
        if (place == gap)
            y += liftedHeight;
        w->setGeometry(0, y, width(), h);
        y += h;
        ++place;
    }
    if (card_ && dragged_ >= 0)
        card_->setGeometry(rows_[std::size_t(dragged_)].widget->geometry());
}

bool ReorderableList::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        for (int i = 0; i < count(); ++i) {
            if (rows_[std::size_t(i)].handle == watched) {
                startDrag(i, global);
                // Consumed here; Qt goes on sending the moves and the release to the pressed
                // handle.
                return true;
            }
        }
        return false;
    }
    if (dragged_ < 0 || rows_[std::size_t(dragged_)].handle != watched)
        return false;
    if (type == QEvent::MouseMove) {
        moveDrag(global);
        return true;
    }
    if (mouse->button() == Qt::LeftButton) {
        // Takes in the release point, which may differ from the last move.
        moveDrag(global);
        const int from = dragged_;
        // Must be read before endDrag(), which resets dragged_. The signal comes after it, so a
        // handler that refills the list finds no drag running.
        const int to = gapIndex();
        endDrag();
        // Reported with the places counted before the row is taken out.
        const int reported = to <= from ? to : to + 1;
        // In a list of four, moving row 1 to the end gives to = 3 and reports (1, 4); moving it to
        // the top reports (1, 0). A drop at the old place is reported too, as (1, 1).
        emit reordered(from, reported);
        return true;
    }
    return false;
}

void ReorderableList::startDrag(int index, QPoint globalPos) {
    dragged_ = index;
    QWidget* row = rows_[std::size_t(index)].widget;
    dragTop_ = row->y();
    // Keeps the row from jumping to the pointer: grabbed 10 below its top, it stays 10 above the
    // pointer.
    grabOffset_ = mapFromGlobal(globalPos).y() - dragTop_;
    card_ = new LiftCard(look_.card, look_.cardRadius, this);
    // The effect belongs to the card and is deleted with it.
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(look_.shadowBlur);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 110));
    card_->setGraphicsEffect(shadow);
    card_->setGeometry(row->geometry());
    card_->show();
    // The row goes above all its siblings first, and the card then directly below it; the other
    // way round the card could end up under other rows.
    row->raise();
    card_->stackUnder(row);
}

void ReorderableList::moveDrag(QPoint globalPos) {
    const int h = rows_[std::size_t(dragged_)].widget->height();
    // Half the row may pass either end: in a list 200 high, a row of 50 moves between -25 and 175.
    // Mapping from global coordinates takes in any scrolling since the press.
    dragTop_ = std::clamp(mapFromGlobal(globalPos).y() - grabOffset_, -h / 2,
                          std::max(height() - h / 2, 0));
    relayout();
    // A list taller than its scrolling area follows the lifted row, so it can reach every place.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() ||
            (area->widget() != this && !area->widget()->isAncestorOf(this)))
            continue;
        const QPoint middle = mapTo(area->widget(), QPoint(0, dragTop_ + h / 2));
        // The margin of one row height brings the neighbouring places into view as well. The loop
        // stops at the innermost scroll area that holds the list.
        area->ensureVisible(middle.x(), middle.y(), 0, h);
        break;
    }
}

void ReorderableList::endDrag() {
    if (dragged_ < 0)
        return;
    // Reset before relayout(), so that the rows are laid out without a gap.
    dragged_ = -1;
    delete card_;
    card_ = nullptr;
    relayout();
}

} // namespace ui_kit
