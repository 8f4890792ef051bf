/*
 * Draws and runs a window's title bar on Windows and Linux builds; on others it shrinks to
 * nothing. The drag area and the buttons act on whatever window() returns at that moment. The bar
 * also filters the events of its top-level window, which it looks up again when it is shown or
 * reparented. The maximise symbol follows the window's state changes and not the click, so it
 * stays right when the window is maximised by other means.
 */
#include "widgets/custom_title_bar.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <functional>
#include <optional>

namespace {

// The title bar is desktop-only; elsewhere it is an empty box.
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX)
constexpr bool isDesktop = true;
#else
constexpr bool isDesktop = false;
#endif

const QColor barColor = QColor::fromRgba(0xFF0F0F0F);

enum class Symbol { dash, square, twoSquares, cross };

} // namespace

// One button of the bar: 46 x 38 px, the symbol centred, a hover background.
class CustomTitleBar::WindowButton : public QWidget {
public:
    WindowButton(Symbol symbol, int iconSize, std::optional<QColor> hoverColor,
                 std::function<void()> action, QWidget* parent)
        : QWidget(parent)
        , symbol_(symbol)
        , iconSize_(iconSize)
        , hoverColor_(hoverColor)
        , action_(std::move(action)) {
        setFixedSize(46, CustomTitleBar::barHeight);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    void setSymbol(Symbol symbol, int iconSize) {
        symbol_ = symbol;
        iconSize_ = iconSize;
        update();
    }
    bool hovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    // Accepting the press keeps it from passing to the bar and makes the release come here, even
    // when the pointer has left the button; the release handler then tests the position, so
    // sliding off cancels the click.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && action_)
            action_();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (hovered_)
            p.fillRect(rect(), hoverColor_.value_or(QColor(255, 255, 255, 26)));
        const QColor ink =
            (hovered_ && hoverColor_) ? QColor(Qt::white) : QColor(255, 255, 255, 217);
        // Only the diagonal strokes need smoothing; the straight ones lie on the pixel grid.
        p.setRenderHint(QPainter::Antialiasing, symbol_ == Symbol::cross);
        QPen pen(ink, 1.0);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The symbols are drawn inside the icon box, which is centred in the button; strokes sit
        // on half pixels so that 1 px lines stay crisp.
        const qreal box = iconSize_;
        const QPointF c(width() / 2.0, height() / 2.0);
        switch (symbol_) {
        case Symbol::dash: {
            // 16 * 0.3125 = 5: around the centre (23, 19) of a 46 x 38 button the dash runs from x
            // = 18 to 28 at y = 19.5.
            const qreal half = box * 0.3125; // 10 px of a 16 px box
            p.drawLine(QPointF(std::floor(c.x() - half), std::floor(c.y()) + 0.5),
                       QPointF(std::floor(c.x() + half), std::floor(c.y()) + 0.5));
            break;
        }
        case Symbol::square: {
            // 14 * 0.72 rounds to 10. The rectangle is one less, 9, because the stroke adds half a
            // pixel on each side: from 18.5 to 27.5 it covers the pixels 18 to 27.
            const qreal side = std::round(box * 0.72); // 10 px of a 14 px box
            const QPointF tl(std::floor(c.x() - side / 2) + 0.5,
                             std::floor(c.y() - side / 2) + 0.5);
            p.drawRect(QRectF(tl, QSizeF(side - 1, side - 1)));
            break;
        }
        case Symbol::twoSquares: {
            const qreal side = std::round(box * 0.67); // 8 px of a 12 px box
            const qreal shift = 2;
            const QPointF tl(std::floor(c.x() - side / 2) + 0.5,
                             std::floor(c.y() - side / 2) + 0.5);
            // With a side of 8 the front square spans x 18.5 to 25.5 and y 16.5 to 23.5, the back
            // one x 20.5 to 27.5 and y 14.5 to 21.5. Moving the front by half the shift keeps the
            // pair centred.
            const QRectF front(tl + QPointF(-shift / 2, shift / 2), QSizeF(side - 1, side - 1));
            const QRectF back = front.translated(shift, -shift);
            p.drawRect(front);
            // Only the part of the back square that the front one does not cover.
            p.drawLine(QPointF(back.left(), back.top()), QPointF(back.right(), back.top()));
            p.drawLine(QPointF(back.right(), back.top()), QPointF(back.right(), back.bottom()));
            // The left edge stops at the top of the front square, and the bottom edge below starts
            // at its right side.
            p.drawLine(QPointF(back.left(), back.top()), QPointF(back.left(), front.top()));
            p.drawLine(QPointF(front.right(), back.bottom()), QPointF(back.right(), back.bottom()));
            break;
        }
        case Symbol::cross: {
            const qreal half = box * 0.3125;
            p.drawLine(QPointF(c.x() - half, c.y() - half), QPointF(c.x() + half, c.y() + half));
            p.drawLine(QPointF(c.x() - half, c.y() + half), QPointF(c.x() + half, c.y() - half));
            break;
        }
        }
    }

private:
    Symbol symbol_;
    int iconSize_;
    std::optional<QColor> hoverColor_;
    std::function<void()> action_;
    bool hovered_ = false;
};

// Logo and brand; pressing and dragging moves the window, a double click maximises or restores.
class CustomTitleBar::DragArea : public QWidget {
public:
    DragArea(std::function<void()> onDoubleClick, QWidget* parent)
        : QWidget(parent)
        , onDoubleClick_(std::move(onDoubleClick)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(10);
        auto* logo = new QLabel(this);
        const QPixmap picture(QStringLiteral(":/assets/logo/logo_white.png"));
        if (!picture.isNull()) {
            const qreal dpr = devicePixelRatioF();
            // Scaled in device pixels, then tagged with the ratio: at 1.5 the picture is 30 px
            // tall and still shows as 20 in the layout.
            QPixmap scaled = picture.scaledToHeight(qRound(20 * dpr), Qt::SmoothTransformation);
            scaled.setDevicePixelRatio(dpr);
            logo->setPixmap(scaled);
        } else {
            logo->setFixedWidth(0);
        }
        row->addWidget(logo);
        auto* brand = new QLabel(QStringLiteral("Brenvox"), this);
        QFont f = brand->font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        brand->setFont(f);
        QPalette pal = brand->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        brand->setPalette(pal);
        row->addWidget(brand);
        row->addStretch(1);
        // The labels let the mouse through, so that a press on the logo or the name reaches the
        // drag handlers here.
        for (QLabel* l : {logo, brand})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            pressPos_ = e->globalPosition().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!pressPos_ || !(e->buttons() & Qt::LeftButton))
            return;
        // The distance is the sum of both axes: with a limit of 10, a move of 6 across and 4 down
        // starts the drag.
        if ((e->globalPosition().toPoint() - *pressPos_).manhattanLength() <
            QApplication::startDragDistance())
            return;
        // Cleared before the window system takes over the move, since the release may then never
        // arrive here; it also keeps further moves from starting a second one.
        pressPos_.reset();
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
    }
    void mouseReleaseEvent(QMouseEvent*) override { pressPos_.reset(); }
    // The second press of a double click arrives here and not in mousePressEvent(), so pressPos_
    // stays empty and moving on with the button held does not drag.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onDoubleClick_)
            onDoubleClick_();
    }

private:
    std::function<void()> onDoubleClick_;
    std::optional<QPoint> pressPos_;
};

// ---------------------------------------------------------------------------------------------

CustomTitleBar::CustomTitleBar(QWidget* parent)
    : QWidget(parent) {
    // Never mirrored, whatever the language.
    setLayoutDirection(Qt::LeftToRight);
    if (!isDesktop) {
        setFixedSize(0, 0);
        return;
    }
    setFixedHeight(barHeight);
    // Qt no longer clears the background, so paintEvent() must fill the whole rectangle with an
    // opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new DragArea([this] { toggleMaximize(); }, this), 1);

    auto* minimize = new WindowButton(
        Symbol::dash, 16, std::nullopt, [this] { window()->showMinimized(); }, this);
    minimize->setObjectName(QStringLiteral("minimizeButton"));
    maximizeButton_ = new WindowButton(
        Symbol::square, 14, std::nullopt, [this] { toggleMaximize(); }, this);
    maximizeButton_->setObjectName(QStringLiteral("maximizeButton"));
    auto* close = new WindowButton(
        Symbol::cross, 16, QColor::fromRgba(0xFFE81123), [this] { window()->close(); }, this);
    close->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(minimize);
    row->addWidget(maximizeButton_);
    row->addWidget(close);
}

CustomTitleBar::~CustomTitleBar() {
    if (tracked_)
        tracked_->removeEventFilter(this);
}

void CustomTitleBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), barColor);
}

bool CustomTitleBar::event(QEvent* e) {
    // ParentChange reaches only the widget that is itself reparented. Show covers the case where
    // an ancestor was moved into another window.
    if (isDesktop && (e->type() == QEvent::ParentChange || e->type() == QEvent::Show))
        trackWindow();
    return QWidget::event(e);
}

void CustomTitleBar::trackWindow() {
    QWidget* top = window();
    if (top == tracked_)
        return;
    if (tracked_)
        tracked_->removeEventFilter(this);
    tracked_ = top;
    // A bar without a parent is its own window and installs no filter; removing one that was not
    // installed, as the destructor may do, has no effect.
    if (top != this)
        top->installEventFilter(this);
    // The new window may already be maximised, and then no state change would announce it.
    checkMaximized();
}

bool CustomTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tracked_ && event->type() == QEvent::WindowStateChange)
        setMaximized(tracked_->isMaximized());
    // The window must still receive its own events, so none is consumed.
    return false;
}

void CustomTitleBar::checkMaximized() {
    if (!tracked_) {
        qDebug().noquote() << "[custom_title_bar] swallowed";
        return;
    }
    setMaximized(tracked_->isMaximized());
}

void CustomTitleBar::setMaximized(bool maximized) {
    maximized_ = maximized;
    // The box sizes differ so that both symbols come out 10 px wide: one square of 10, or two of 8
    // set 2 px apart.
    if (maximizeButton_)
        maximizeButton_->setSymbol(maximized ? Symbol::twoSquares : Symbol::square,
                                   maximized ? 12 : 14);
}

void CustomTitleBar::toggleMaximize() {
    QWidget* top = window();
    // Asks the window and not maximized_; the symbol is updated afterwards through the event
    // filter.
    if (top->isMaximized())
        top->showNormal();
    else
        top->showMaximized();
}
