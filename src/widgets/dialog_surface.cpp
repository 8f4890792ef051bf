/*
 * Lays a dimming surface over the whole window of the context widget and places one card with the
 * content on it. The constructor builds the card, watches the window and the content through
 * eventFilter(), and takes the keyboard focus; relayout() then refits the card whenever either of
 * them changes size. Escape, a click that starts and ends on the barrier, and the end of the
 * context widget all lead to dismiss(), which runs once. The surface outlives closed() and is
 * deleted from the event loop.
 */
#include "widgets/dialog_surface.h"

#include "widgets/ui_kit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui_kit {

namespace {

constexpr int kMenuTop = 110;
constexpr int kMenuRight = 24;
constexpr int kSurfaceInset = 16;

// Keeps a scroll bar thin and quiet inside the card.
void styleScrollBar(QScrollBar* bar) {
    bar->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(128,128,128,110); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

} // namespace

// The focused widget is remembered here, before setFocus() below moves the focus to the surface.
// The options are read for it before they are moved into options_, which relies on previousFocus_
// being declared ahead of options_.
DialogSurface::DialogSurface(QWidget* context, QWidget* content, Options options)
    : QWidget(context->window())
    , context_(context)
    , previousFocus_(options.frame.restoresFocus ? QApplication::focusWidget() : nullptr)
    , host_(context->window())
    , content_(content)
    , options_(std::move(options)) {
    setFocusPolicy(Qt::StrongFocus);
    const Frame& frame = options_.frame;
    panel_ = new Box([](const AppColors& c) { return c.cardBackground; }, frame.border,
                     frame.radius, this);
    if (frame.scrolls) {
        auto* column = new QVBoxLayout(panel_);
        column->setContentsMargins(0, 0, 0, 0);
        QScrollArea* scroll = scroller(content_, panel_);
        scroll->setAutoFillBackground(false);
        styleScrollBar(scroll->verticalScrollBar());
        column->addWidget(scroll);
    } else {
        // Changing the parent hides a widget, so it has to be shown again. relayout() sizes it
        // directly, as the card has no layout in this case.
        content_->setParent(panel_);
        content_->show();
    }

    host_->installEventFilter(this);
    content_->installEventFilter(this);
    // A widget announces its destruction while the pointers to it still read as set, after its
    // own members are gone: from here on nothing may call into it.
    connect(context, &QObject::destroyed, this, [this] {
        // Set before dismiss(), so that contextAlive() is already false for whoever hears closed()
        // and the focus is not handed back.
        contextGone_ = true;
        dismiss();
    });

    // The surface must have the window's size first, because relayout() computes the card from
    // width() and height().
    setGeometry(host_->rect());
    relayout();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

DialogSurface::~DialogSurface() = default;

QRect DialogSurface::panelRect() const {
    return panel_->geometry();
}

DialogSurface* DialogSurface::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* surface = qobject_cast<DialogSurface*>(const_cast<QWidget*>(w)))
            return surface;
    return nullptr;
}

void DialogSurface::dismiss() {
    if (dismissed_)
        return;
    // Set before anything else, so a call that comes back in through hide() or a closed() handler
    // returns at once.
    dismissed_ = true;
    hide();
    if (contextAlive() && previousFocus_ && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::OtherFocusReason);
    emit closed();
    deleteLater();
}

// In a 1000 by 700 window, a centred card with the default frame, a maximum width of 400 and
// content 300 high gets the rectangle 300, 200, 400, 300. In a 300 wide window the room is 268, so
// the card is 268 wide at x 16.
void DialogSurface::relayout() {
    const Frame& frame = options_.frame;
    const int fullWidth = width();
    const int fullHeight = height();
    const bool atRight = options_.placement == Placement::topRight;
    const int room =
        atRight ? fullWidth - kMenuRight - kSurfaceInset : fullWidth - 2 * kSurfaceInset;
    const int w = std::max(frame.minWidth, std::min(options_.maxWidth, room));
    // The width is fixed before measuring, so the height asked for below belongs to the width the
    // content will really have.
    if (!frame.scrolls)
        content_->setFixedWidth(w);
    const int roomHeight =
        atRight ? fullHeight - kMenuTop - kSurfaceInset : fullHeight - frame.verticalMargin;
    int wanted =
        content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    wanted = std::max(wanted, content_->minimumSizeHint().height());
    const int h = std::max(frame.minHeight, std::min(wanted, std::max(80, roomHeight)));
    const int x = atRight ? fullWidth - kMenuRight - w : (fullWidth - w) / 2;
    const int y = atRight ? kMenuTop : std::max(0, (fullHeight - h) / 2);
    panel_->setGeometry(x, y, w, h);
    if (!frame.scrolls)
        content_->setGeometry(0, 0, w, h);
    update();
}

void DialogSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * options_.barrierOpacity))));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const Frame& frame = options_.frame;
    const QRectF panel = panel_->geometry();
    // Each ring is nearly transparent and covers all smaller ones, so the black adds up towards
    // the card. The shift of 4 drops the shadow: ring 10 reaches 6 above the card and 14 below.
    for (int i = frame.shadowRings; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, frame.shadowAlpha));
        p.drawRoundedRect(panel.adjusted(-i, -i + 4, i, i + 4), frame.radius + i, frame.radius + i);
    }
}

void DialogSurface::mousePressEvent(QMouseEvent* event) {
    pressedOutside_ = !panel_->geometry().contains(event->position().toPoint());
    event->accept();
}

void DialogSurface::mouseReleaseEvent(QMouseEvent* event) {
    const bool outside = !panel_->geometry().contains(event->position().toPoint());
    // Both ends of the click must be on the barrier, so dragging out of the card, as when
    // selecting text, does not close it.
    if (pressedOutside_ && outside)
        dismiss();
    pressedOutside_ = false;
    event->accept();
}

void DialogSurface::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogSurface::wheelEvent(QWheelEvent* event) {
    // What lies under the barrier does not scroll or zoom while a dialog is open.
    event->accept();
}

bool DialogSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        // A child widget does not follow its parent's size by itself, so the surface is stretched
        // again before the card is placed.
        setGeometry(host_->rect());
        relayout();
    } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        // Rows appeared or went away: measure again once the layout has settled.
        QMetaObject::invokeMethod(
            this, [this] { relayout(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui_kit
