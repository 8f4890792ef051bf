/*
 * Describes displays as plain records, computes window positions from them, applies these to a
 * widget, and lets a frameless window be resized from its border. Placement happens in two steps:
 * the window is first centred on the display under the pointer, and once shown it is fitted into
 * the primary display. Resizing runs through an event filter on the platform window, which maps
 * pointer positions to edges and edges to cursor shapes.
 */
#include "platform/window_service.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

QRect DisplayInfo::area() const {
    const QSize s = visibleSize.value_or(size);
    const QPoint p = visiblePosition.value_or(QPoint(0, 0));
    return QRect(p, s);
}

namespace {

DisplayInfo fromScreen(const QScreen& screen) {
    DisplayInfo d;
    // Only the size of the full geometry is kept, not its origin; the work area's corner is what
    // places the display on the desktop.
    d.size = screen.geometry().size();
    const QRect available = screen.availableGeometry();
    // A screen that reports no usable work area counts as reporting none.
    if (available.isValid() && !available.isEmpty()) {
        d.visibleSize = available.size();
        d.visiblePosition = available.topLeft();
    }
    return d;
}

} // namespace

std::optional<DisplayInfo> ScreenDisplaySource::primary() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return fromScreen(*screen);
    return std::nullopt;
}

std::vector<DisplayInfo> ScreenDisplaySource::all() const {
    std::vector<DisplayInfo> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.push_back(fromScreen(*screen));
    return displays;
}

QPoint ScreenDisplaySource::pointer() const {
    return QCursor::pos();
}

// ---------------------------------------------------------------------------------------------

QPoint centredTopLeft(QSize window, const std::optional<DisplayInfo>& primary,
                      const std::vector<DisplayInfo>& all, QPoint pointer) {
    std::optional<DisplayInfo> target;
    for (const DisplayInfo& d : all) {
        // Pairs the work area's corner with the full size, so a pointer over a taskbar at the
        // bottom still finds its display. The first match wins.
        const QRect rect(d.visiblePosition.value_or(QPoint(0, 0)), d.size);
        if (rect.contains(pointer)) {
            target = d;
            break;
        }
    }
    if (!target)
        target = primary;
    if (!target)
        return QPoint(0, 0);
    const QRect area = target->area();
    // A 1440x900 window in a 1920x1040 area at (0, 0) lands at (240, 70). A window wider than the
    // area starts left of it: in 1280 pixels, x is 640 - 720 = -80.
    return QPoint(area.left() + area.width() / 2 - window.width() / 2,
                  area.top() + area.height() / 2 - window.height() / 2);
}

QRect readyBounds(const DisplayInfo& primary, QSize wanted) {
    const QRect area = primary.area();
    // The inner max keeps the upper bound at zero or above, since std::clamp needs bounds in order
    // and an unset QSize is -1 by -1.
    const int width = std::clamp(wanted.width(), 0, std::max(0, area.width()));
    const int height = std::clamp(wanted.height(), 0, std::max(0, area.height()));
    // For 1440x900 wanted in a 1280x1000 area at (0, 40), the result is 1280x900 at (0, 90).
    return QRect(area.left() + (area.width() - width) / 2,
                 area.top() + (area.height() - height) / 2, width, height);
}

void applyWindowOptions(QWidget& window, const DisplaySource& displays,
                        const WindowOptions& options) {
    // The window draws its own title bar; the system's buttons stay reachable through the
    // taskbar and keyboard.
    window.setWindowFlag(Qt::FramelessWindowHint, true);
    window.setWindowFlag(Qt::Window, true);
    Qt::WindowStates states = window.windowState();
    // Clears just these three bits, so other state such as Qt::WindowActive is kept.
    states &= ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    window.setWindowState(states);
    window.resize(options.size);
    // Reads the size back after resize(), because Qt holds it within the widget's own size limits.
    window.move(
        centredTopLeft(window.size(), displays.primary(), displays.all(), displays.pointer()));
    window.setMinimumSize(options.minimumSize);
    window.setAutoFillBackground(true);
    // Auto-fill paints the palette's Window colour behind the widget. The palette is copied,
    // changed and set back so that its other colours survive.
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, options.background);
    window.setPalette(pal);
    window.setWindowTitle(options.title);
}

void showWindowWhenReady(QWidget& window, const DisplaySource& displays,
                         const WindowOptions& options) {
    window.show();
    window.activateWindow();
    window.setFocus(Qt::ActiveWindowFocusReason);
    const auto primary = displays.primary();
    if (primary) {
        // Replaces the position chosen before the window was shown. Qt still keeps the widget at
        // or above its minimum size.
        window.setGeometry(readyBounds(*primary, options.size));
        return;
    }
    // The primary display is empty here, so a pointer on no listed display puts the window at (0,
    // 0).
    window.move(centredTopLeft(window.size(), primary, displays.all(), displays.pointer()));
}

Qt::Edges resizeEdgesAt(QPoint position, QSize window, int margin) {
    Qt::Edges edges;
    // Without this test a point left of the window, such as x = -5, would count as its left edge.
    if (!QRect(QPoint(0, 0), window).contains(position))
        return edges;
    // For an 800x600 window and margin 6, x from 0 to 5 is left and 794 to 799 is right. The axes
    // are tested separately, so (3, 2) gives left and top, a corner.
    if (position.x() < margin)
        edges |= Qt::LeftEdge;
    else if (position.x() >= window.width() - margin)
        edges |= Qt::RightEdge;
    if (position.y() < margin)
        edges |= Qt::TopEdge;
    else if (position.y() >= window.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

namespace {

// Expects at least one edge: an empty set would fall through to the vertical shape, so the caller
// tests for it first.
Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// Watches the platform window, which sees every pointer event before the widgets do, so the
// border works whatever child widget lies under it.
class FramelessResizeFilter : public QObject {
public:
    FramelessResizeFilter(QWidget& window, int margin)
        : QObject(&window)
        , window_(&window)
        , margin_(margin) {}

    // The override cursor belongs to the whole application and would outlast the filter if it were
    // not taken back here.
    ~FramelessResizeFilter() override { setShape(std::nullopt); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!window_ || watched != window_->windowHandle())
            return false;
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            // A maximised or full-screen window reports no edges, so the next move without a
            // button also clears a leftover resize cursor.
            const bool resizable =
                !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
            const Qt::Edges edges =
                resizable ? resizeEdgesAt(me->position().toPoint(), window_->size(), margin_)
                          : Qt::Edges();
            if (event->type() == QEvent::MouseMove) {
                // While a button is held the shape stays as it is, so a drag crossing the border
                // does not change the cursor.
                if (me->buttons() == Qt::NoButton)
                    setShape(edges ? std::optional(cursorFor(edges)) : std::nullopt);
                return false;
            }
            if (edges && me->button() == Qt::LeftButton) {
                // Given back before the system takes over the pointer, since the filter may see no
                // event afterwards that would reset it.
                setShape(std::nullopt);
                // The press is swallowed only when the system resize began; otherwise it goes on
                // to the widgets.
                return window_->windowHandle()->startSystemResize(edges);
            }
            return false;
        }
        case QEvent::Leave:
            setShape(std::nullopt);
            return false;
        default:
            return false;
        }
    }

private:
    // Qt stacks override cursors, so the old shape is popped before a new one is pushed, and an
    // unchanged shape does nothing. The filter thus holds at most one entry on the stack.
    void setShape(std::optional<Qt::CursorShape> shape) {
        if (shape == shape_)
            return;
        if (shape_)
            QGuiApplication::restoreOverrideCursor();
        shape_ = shape;
        if (shape_)
            QGuiApplication::setOverrideCursor(QCursor(*shape_));
    }

    QPointer<QWidget> window_;
    int margin_;
    std::optional<Qt::CursorShape> shape_;
};

} // namespace

void enableFramelessResize(QWidget& window, int margin) {
    window.winId(); // makes the platform window
    // The window owns the filter as its parent. Each call adds another filter, so call this once
    // per window.
    if (QWindow* handle = window.windowHandle())
        handle->installEventFilter(new FramelessResizeFilter(window, margin));
}

} // namespace platform
