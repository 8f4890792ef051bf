#pragma once

// The window manager and the displays in front of QScreen and QWidget. The placement rules are
// pure functions over plain display descriptions, so they are tested with made-up displays.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace platform {

// One display as the window manager reports it: its full size and, where the system reports
// them, the size and top-left position of its work area (without the taskbar).
struct DisplayInfo {
    QSize size;
    std::optional<QSize> visibleSize;
    std::optional<QPoint> visiblePosition;

    // The work area: the visible size (full size when none) at the visible top-left ((0, 0) when
    // none).
    QRect area() const;
};

// The displays and the pointer, read fresh on every call.
class DisplaySource {
public:
    virtual ~DisplaySource() = default;
    virtual std::optional<DisplayInfo> primary() const = 0;
    virtual std::vector<DisplayInfo> all() const = 0;
    virtual QPoint pointer() const = 0;
};

// The real displays (QScreen) and the mouse pointer (QCursor).
class ScreenDisplaySource : public DisplaySource {
public:
    std::optional<DisplayInfo> primary() const override;
    std::vector<DisplayInfo> all() const override;
    QPoint pointer() const override;
};

// The window options applied before the window is first shown.
struct WindowOptions {
    QSize size{1440, 900};
    QSize minimumSize{1280, 720};
    QColor background{0xFF050505};
    QString title{QStringLiteral("Brenvox")};
};

// Top-left of a window of `window` size centred on the display under the pointer (the primary
// display when the pointer is on none). Not clamped to the area.
QPoint centredTopLeft(QSize window, const std::optional<DisplayInfo>& primary,
                      const std::vector<DisplayInfo>& all, QPoint pointer);

// Bounds of the ready step: the wanted size clamped to the primary display's work area and
// centred in it.
QRect readyBounds(const DisplayInfo& primary, QSize wanted = WindowOptions{}.size);

// Applies the options to a top-level widget in their order: frameless, out of full screen,
// maximised and minimised states, size, centre, minimum size, background, taskbar button, title.
void applyWindowOptions(QWidget& window, const DisplaySource& displays,
                        const WindowOptions& options = {});

// The ready step: show, focus and place the window in the primary display's work area; when the
// primary display cannot be read, the centring rule with the window's current size.
void showWindowWhenReady(QWidget& window, const DisplaySource& displays,
                         const WindowOptions& options = {});

// Which edges of a frameless window a point (in window coordinates) lies on, within `margin`
// pixels of the border. Empty for the inside.
Qt::Edges resizeEdgesAt(QPoint position, QSize window, int margin = 6);

// Gives a frameless top-level window resize edges: the cursor changes along its border and a
// press there starts a system resize. Not active while the window is maximised or full screen.
void enableFramelessResize(QWidget& window, int margin = 6);

} // namespace platform
