#pragma once

// The pieces of the workspace frame that size and fold its panes:
// - ResizeHandle: the 9 px bar between two areas that is dragged along one axis;
// - EdgeToggleStrip: the strip along a pane's edge that folds or unfolds it;
// - CollapsibleSide: the card that hosts a pane, animates its extent and, folded, is only its
//   strip (the hosted pane is then destroyed and built afresh when it unfolds).

#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace workspace {

// Vertical: a vertical bar between side-by-side areas, dragged left and right. Horizontal: a
// horizontal bar above the trades pane, dragged up and down.
enum class HandleAxis { vertical, horizontal };

class ResizeHandle : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 9;
    static constexpr QRgb activeColor = 0xFF7C4DFF;

    ResizeHandle(HandleAxis axis, std::function<void(double)> onDrag, std::function<void()> onEnd,
                 QWidget* parent = nullptr);

    HandleAxis axis() const { return axis_; }
    bool isHovered() const { return hovered_; }
    bool isDragging() const { return dragging_; }
    // The line's thickness as drawn now (1 at rest, 3 hovered or dragged).
    double lineThickness() const;
    // A drag taken away by the platform: the highlight goes and nothing is stored.
    void cancelDrag();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHighlight();
    double along(const QPointF& globalPos) const;

    HandleAxis axis_;
    std::function<void(double)> onDrag_;
    std::function<void()> onEnd_;
    bool hovered_ = false;
    bool dragging_ = false;
    double last_ = 0;
    QVariantAnimation highlight_;
};

enum class StripIcon { chevronLeft, chevronRight, arrowDown, arrowUp };

class EdgeToggleStrip : public QWidget {
    Q_OBJECT
public:
    EdgeToggleStrip(bool horizontal, int thickness, StripIcon icon, const QString& tooltip,
                    std::function<void()> onTap, QWidget* parent = nullptr);

    bool horizontal() const { return horizontal_; }
    int thickness() const { return thickness_; }
    StripIcon icon() const { return icon_; }
    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool horizontal_;
    int thickness_;
    StripIcon icon_;
    std::function<void()> onTap_;
    bool hovered_ = false;
    QVariantAnimation hover_;
};

// Draws one strip icon, 18 px, centred in `box`.
void paintStripIcon(QPainter& p, StripIcon icon, const QRectF& box, const QColor& color);

enum class SideKind { leading, trailing, bottom };

class CollapsibleSide : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedExtent = 22;
    static constexpr int stripThickness = 16;
    static constexpr int animationMs = 200;

    // `build` makes the hosted pane each time the side unfolds.
    CollapsibleSide(SideKind kind, std::function<QWidget*()> build, std::function<void()> onToggle,
                    QWidget* parent = nullptr);

    SideKind kind() const { return kind_; }
    bool collapsed() const { return collapsed_; }
    // The extent when unfolded.
    double size() const { return size_; }
    // The extent the side is moving towards, and where it is now.
    double targetExtent() const { return collapsed_ ? collapsedExtent : size_; }
    double extent() const;
    QWidget* content() const { return content_; }
    EdgeToggleStrip* strip() const { return strip_; }

    // Applied without animation when `animate` is false (the first layout).
    void set(bool collapsed, double size, bool animate = true);

    // The frame lays the side out again whenever its extent moves.
    std::function<void()> onExtentChanged;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildStrip();
    void placeChildren();

    SideKind kind_;
    std::function<QWidget*()> build_;
    std::function<void()> onToggle_;
    bool collapsed_ = false;
    double size_ = 0;
    bool initialised_ = false;
    QPointer<QWidget> content_;
    EdgeToggleStrip* strip_ = nullptr;
    QVariantAnimation animation_;
};

} // namespace workspace
