#pragma once

// The surface every desktop dialog and menu opens on: a barrier that dims the application window
// and one rounded card holding the dialog's content. A click on the barrier or Escape closes it
// without a change; so does the destruction of the widget that opened it, after which none of the
// dialog's callbacks may run (contextAlive() says so). Several may be stacked (an editor over a
// menu); the newest is on top and takes the keys.

#include "widgets/theme_color.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace ui_kit {

enum class DialogPlacement {
    topRight, // 110 px below the window's top, 24 px from its right edge
    centred,
};

// How a dialog's card is drawn and fitted; the defaults are the chart window's.
struct DialogFrame {
    qreal radius = 8;
    ColorOf border = [](const AppColors& c) {
        return ::withOpacity(c.border, AppColors::isDark() ? 0.9 : 1.0);
    };
    // The soft shadow under the card: so many rings of so much black, darkest next to it.
    int shadowRings = 10;
    int shadowAlpha = 7;
    int minWidth = 160;
    // The card is never lower than this, however little its content asks for.
    int minHeight = 80;
    // The height a centred card leaves free of the window's.
    int verticalMargin = 48;
    // The content scrolls inside the card when it is higher than the room; otherwise it is given
    // the card's width and height as they are.
    bool scrolls = true;
    // Closing gives the keyboard back to whatever had it when the surface opened.
    bool restoresFocus = true;
};

struct DialogOptions {
    DialogPlacement placement = DialogPlacement::centred;
    int maxWidth = 400;
    double barrierOpacity = 0.3;
    DialogFrame frame = {};
};

class DialogSurface : public QWidget {
    Q_OBJECT
public:
    using Placement = DialogPlacement;
    using Frame = DialogFrame;
    using Options = DialogOptions;

    // Shows `content` on the card over `context`'s window. The surface closes by itself when
    // `context` is destroyed.
    DialogSurface(QWidget* context, QWidget* content, Options options);
    ~DialogSurface() override;

    QWidget* content() const { return content_; }
    // The card's rectangle in the surface's (and the window's) coordinates.
    QRect panelRect() const;

    // Closes: hides, emits closed() once and deletes the surface later. Repeated calls do nothing.
    void dismiss();
    bool isDismissed() const { return dismissed_; }
    // False once the widget that opened the surface has gone.
    bool contextAlive() const { return !contextGone_ && !context_.isNull(); }

    // The surface holding `widget`, if any.
    static DialogSurface* of(const QWidget* widget);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QPointer<QWidget> context_;
    QPointer<QWidget> previousFocus_;
    QWidget* host_;
    QWidget* panel_;
    QWidget* content_;
    Options options_;
    bool pressedOutside_ = false;
    bool dismissed_ = false;
    bool contextGone_ = false;
};

} // namespace ui_kit
