#pragma once

// Right-to-left helpers for the painters. The running terminal sets the page direction for the
// whole application, and a painter follows it: an alignment that is not pinned is turned once
// more by the painter, and a text's runs are ordered right to left. A painter that places its
// own rectangles for the page's direction therefore pins its alignments, and a figure (an
// amount with its sign, a price, a percentage) is painted as one left-to-right run: "-$1.95"
// in both directions, never "$1.95-".

#include <QGuiApplication>
#include <QPainter>
#include <QRect>
#include <QStyle>
#include <QWidget>

namespace ui_kit {

// The flag that paints a text as one left-to-right run: a figure, or an English text of the
// fixed-English pages ("Forgot password?", not "?Forgot password").
constexpr int leftToRightRun = Qt::TextForceLeftToRight;

// A figure for a label, which lays its text out itself: on a right-to-left page a left-to-right
// mark leads it, so that its sign, currency and digits read as one left-to-right run.
inline QString figureText(const QString& figure) {
    if (QGuiApplication::layoutDirection() != Qt::RightToLeft || figure.isEmpty())
        return figure;
    return QChar(0x200E) + figure;
}

// A rectangle laid out from the left of an area `width` wide, placed on a page that reads
// right to left when `rightToLeft`: mirrored within the area, its size kept.
inline QRect mirrored(const QRect& logical, int width, bool rightToLeft) {
    if (!rightToLeft)
        return logical;
    return QRect(width - logical.x() - logical.width(), logical.y(), logical.width(),
                 logical.height());
}
inline QRectF mirrored(const QRectF& logical, qreal width, bool rightToLeft) {
    if (!rightToLeft)
        return logical;
    return QRectF(width - logical.right(), logical.top(), logical.width(), logical.height());
}

// A widget's rectangles, laid out as for a left-to-right page, placed on its own page: mirrored
// within the widget when it reads right to left, alignments pinned to the side they land on.
class Mirror {
public:
    explicit Mirror(const QWidget* widget)
        : direction_(widget->layoutDirection())
        , width_(widget->width()) {}

    bool rightToLeft() const { return direction_ == Qt::RightToLeft; }
    QRect operator()(const QRect& logical) const {
        return mirrored(logical, width_, rightToLeft());
    }
    QRectF operator()(const QRectF& logical) const {
        return mirrored(logical, qreal(width_), rightToLeft());
    }
    QPointF operator()(const QPointF& logical) const {
        return rightToLeft() ? QPointF(width_ - logical.x(), logical.y()) : logical;
    }
    // An alignment for a text in a rectangle this mirror placed; pinned either way.
    int operator()(Qt::Alignment logical) const {
        return int(QStyle::visualAlignment(direction_, logical));
    }

private:
    Qt::LayoutDirection direction_;
    int width_;
};

} // namespace ui_kit
