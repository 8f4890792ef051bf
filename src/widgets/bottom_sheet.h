#pragma once

// The phone pages' modal bottom sheet: a panel rising from the bottom of the window over a dimmed
// page. It is as tall as its content (scrolling beyond a share of the window) or a given share of
// the window, stays clear of the on-screen keyboard, and closes by a tap outside, Escape, a drag
// down or its owner's close(). Its owner learns the result through finished() or awaits it with
// ModalOverlay::waitFinished; nothing runs a nested event loop.

#include "widgets/modal_overlay.h"
#include "widgets/theme_color.h"

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ui_kit {

// The small rounded drag bar at the top of a sheet, centred in its row.
class SheetHandle : public QWidget {
public:
    struct Look {
        QSize size{36, 4};
        ColorOf color = [](const AppColors& c) { return c.border; };
        int topMargin = 10;
        int bottomMargin = 10;
    };
    explicit SheetHandle(QWidget* parent = nullptr);
    SheetHandle(const Look& look, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

class BottomSheet : public ModalOverlay {
    Q_OBJECT
public:
    struct Options {
        // A fixed share of the window's height; none makes the sheet as tall as its content.
        std::optional<double> heightFactor;
        // The most a content-sized sheet takes of the window before its content scrolls.
        double maxHeightFactor = 0.9;
        ColorOf background = [](const AppColors& c) { return c.cardBackground; };
        qreal radius = 16; // top corners
        // A drag bar above the content (contents that draw their own pass false).
        bool handle = true;
        SheetHandle::Look handleLook;
        // Extra room kept between the sheet and the on-screen keyboard while it shows.
        int keyboardGap = 0;
        bool dismissible = true;
        double barrierOpacity = 0.54;
    };

    // Opens `content` in a sheet over the window of `context`; the sheet owns the content. It
    // closes by itself when `context` is destroyed.
    static BottomSheet* open(QWidget* context, QWidget* content, const Options& options);
    static BottomSheet* open(QWidget* context, QWidget* content) {
        return open(context, content, Options());
    }

    QWidget* content() const { return content_; }
    QRect panelRect() const override;

    // Closes with `result` (none: a plain close).
    void close(const QVariant& result = {}) { finish(result); }

    // Height of whatever covers the bottom of the window (the on-screen keyboard), in window
    // pixels. Follows the input method by itself; tests and hosts may set it.
    void setKeyboardInset(int pixels);
    int keyboardInset() const { return keyboardInset_; }

    // The sheet that holds `widget`, if any.
    static BottomSheet* of(const QWidget* widget);

protected:
    void relayout() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomSheet(QWidget* context, QWidget* content, const Options& options);
    void followInputMethod();
    void dragTo(int offset);
    void endDrag();

    Options options_;
    QWidget* panel_;
    QVBoxLayout* column_;
    QScrollArea* scroller_;
    QWidget* content_;
    int keyboardInset_ = 0;
    // How far the user has pulled the sheet down.
    int dragOffset_ = 0;
    int dragStartY_ = 0;
    bool dragging_ = false;
};

} // namespace ui_kit
