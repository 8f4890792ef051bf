#pragma once

// A row that the user swipes away sideways, towards the start edge only (right to left in a
// left-to-right layout, mirrored otherwise). While it moves, the space it uncovers shows a tint
// with an icon; let go past a share of its width it slides out and reports dismissed(), short of
// that it springs back. A drag that starts mostly upright is not a swipe and moves nothing.

#include "widgets/theme_color.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace ui_kit {

class SwipeRow : public QWidget {
    Q_OBJECT
public:
    struct Look {
        ColorOf background = [](const AppColors&) { return QColor::fromRgba(0x33FF5252); };
        // Draws the icon shown behind the row into `box` (at the end edge of the uncovered
        // space).
        std::function<void(QPainter& p, const QRectF& box)> icon;
        int iconSize = 22;
        int iconMargin = 20;
        qreal radius = 0;
        // The share of the width past which a let-go dismisses.
        double dismissShare = 0.4;
        int slideMs = 180;
    };

    SwipeRow(QWidget* content, const Look& look, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // How far the content is moved now, in pixels towards the start edge (0 at rest).
    int offset() const { return offset_; }
    bool isDismissed() const { return dismissed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Once, after the row has slid out.
    void dismissed();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setOffset(int offset);
    void animateTo(int target, bool dismiss);
    // +1 when the start edge is on the left, -1 when it is on the right.
    int startSign() const;

    QWidget* content_;
    Look look_;
    QVariantAnimation* slide_;
    int offset_ = 0;
    bool pressed_ = false;
    bool swiping_ = false;
    bool dismissed_ = false;
    QPoint pressAt_;
};

} // namespace ui_kit
