/*
 * Shows short messages one at a time per host, keeping the rest in a queue. The static calls reach
 * a SnackBarHost, a child object of the host widget that holds the queue, while the SnackBar
 * itself is a child of the window and places itself over the host's area. The queue starts a bar
 * with enter(); the bar answers with dismissed() once it has faded out or been swiped away, and
 * that brings the next message. clear() drops everything without waiting for that signal. Both
 * classes use leaving_, which lets dismiss() run once and keeps a departing bar from being shown
 * again.
 */
#include "widgets/snack_bar.h"

#include "app/app_theme.h"
#include "widgets/modal_overlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include <deque>

namespace {
const char* hostProperty = "brenvoxSnackBarHost";
constexpr int sideMargin = 16;
constexpr int fadeMs = 150;
} // namespace

// The queue of one host widget: at most one message shows; the others wait their turn.
class SnackBarHost : public QObject {
public:
    explicit SnackBarHost(QWidget* host)
        : QObject(host)
        , host_(host) {
        setObjectName(QStringLiteral("snackBarHost"));
        host->installEventFilter(this);
        // The message floats in the window, not in the host, so that the sheets and dialogs
        // laid over the whole window (where a failure is often raised) do not bury it.
        window_ = host->window();
        if (window_ != host)
            window_->installEventFilter(this);
    }

    // Walks up from the context to the first marked widget or the window, then looks for the queue
    // among that widget's direct children. The object tree is the only registry, so a queue dies
    // with its host. With create false a missing queue gives null, so clear() and current() leave
    // no queue behind.
    static SnackBarHost* of(QWidget* context, bool create) {
        if (!context)
            return nullptr;
        QWidget* host = context;
        while (host && !host->property(hostProperty).toBool() && !host->isWindow())
            host = host->parentWidget();
        if (!host)
            host = context->window();
        for (QObject* child : host->children()) {
            // qobject_cast needs Q_OBJECT, which SnackBarHost does not declare.
            if (auto* existing = dynamic_cast<SnackBarHost*>(child))
                return existing;
        }
        if (!create)
            return nullptr;
        return new SnackBarHost(host);
    }

    void enqueue(const QString& message, SnackBar::Options options) {
        // A null QPointer means either that no owner was given or that it has gone, so whether
        // there was one is recorded here for next() to tell the two apart.
        const bool owned = !options.owner.isNull();
        queue_.push_back({message, options, owned});
        if (!showing_)
            next();
    }

    void clear() {
        queue_.clear();
        if (showing_) {
            // Gone at once, so that the message that follows does not wait for an exit.
            SnackBar* bar = showing_;
            // Let go first: a dismissed() from this bar no longer matches showing_ and cannot
            // start another message.
            showing_ = nullptr;
            bar->hide();
            bar->deleteLater();
        }
    }

    SnackBar* current() const { return showing_; }

protected:
    // Only observes: returning false lets every event go on to its widget. Hiding the bar does not
    // pause its timer, so a message can run out, and the next one start, while the host is hidden.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!showing_)
            return false;
        if (watched == host_) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Move:
                showing_->place();
                break;
            case QEvent::Hide:
                // A host out of sight (another tab) takes its message with it.
                showing_->hide();
                break;
            case QEvent::Show:
                // A bar already fading out is not brought back. QWidget::show is spelled out
                // because the static show() overloads hide it.
                if (!showing_->leaving_)
                    showing_->QWidget::show();
                break;
            default:
                break;
            }
        }
        // ChildAdded can arrive while the child is still being constructed, hence the queued call.
        // The bar may go in the meantime, so showing_ is tested again inside it.
        if (watched == window_ && event->type() == QEvent::ChildAdded) {
            // An overlay opened later raises itself once built: the message goes back on top
            // after that.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (showing_)
                        showing_->raise();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    struct Pending {
        QString message;
        SnackBar::Options options;
        bool owned = false;
    };

    void next() {
        if (!host_)
            return;
        // A message whose owner has gone has nothing left to tell.
        while (!queue_.empty() && queue_.front().owned && !queue_.front().options.owner)
            queue_.pop_front();
        if (queue_.empty())
            return;
        // Copied, because pop_front() destroys the element.
        Pending p = queue_.front();
        queue_.pop_front();
        auto* bar = new SnackBar(p.message, p.options, host_->window());
        if (p.owned)
            connect(p.options.owner, &QObject::destroyed, bar, &SnackBar::dismiss);
        // Set before enter(), which places the bar by its host.
        bar->host_ = host_;
        showing_ = bar;
        // The comparison ignores a bar that clear() has dropped or that reports a second time, so
        // the queue moves on once per message.
        connect(bar, &SnackBar::dismissed, this, [this, bar] {
            if (showing_ == bar) {
                showing_ = nullptr;
                // Deferred, since the signal may come from the bar's own mouse handler, which is
                // still running.
                bar->deleteLater();
                next();
            }
        });
        bar->enter();
    }

    QPointer<QWidget> host_;
    QPointer<QWidget> window_;
    QPointer<SnackBar> showing_;
    std::deque<Pending> queue_;
};

// ---------------------------------------------------------------------------------------------

void SnackBar::show(QWidget* context, const QString& message, Options options) {
    if (auto* host = SnackBarHost::of(context, true))
        host->enqueue(message, options);
}

void SnackBar::showSuccess(QWidget* context, const QString& message, int durationMs) {
    show(context, message, {AppColors::current().positive, durationMs});
}

void SnackBar::showError(QWidget* context, const QString& message, int durationMs) {
    show(context, message, {AppColors::current().negative, durationMs});
}

void SnackBar::clear(QWidget* context) {
    if (auto* host = SnackBarHost::of(context, false))
        host->clear();
}

// The mark is read on each call to of(), so messages queued before it was set stay with the host
// found then.
void SnackBar::setHost(QWidget* host) {
    if (host)
        host->setProperty(hostProperty, true);
}

void SnackBar::restack(QWidget* window) {
    if (!window)
        return;
    // There can be several: each host in the window has its own bar, and all are children of the
    // window.
    for (auto* bar : window->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        bar->place();
        bar->raise();
    }
}

SnackBar* SnackBar::current(QWidget* context) {
    auto* host = SnackBarHost::of(context, false);
    return host ? host->current() : nullptr;
}

SnackBar::SnackBar(const QString& message, Options options, QWidget* parent)
    : QWidget(parent)
    , message_(message)
    , options_(options) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    // 2 px around the card leave room for its shadow.
    layout->setContentsMargins(16 + 2, 14 + 2, 16 + 2, 14 + 2);
    label_ = new QLabel(message, this);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    QFont f = label_->font();
    f.setPixelSize(14);
    label_->setFont(f);
    const ThemeData& theme = AppTheme::instance().current();
    QPalette pal = label_->palette();
    // White on a chosen colour, dark on a light one (a page's primary text colour is white in the
    // dark theme).
    const QColor onChosen = options_.background && options_.background->lightnessF() > 0.8
                                ? QColor(0xFF1A1A1Au)
                                : QColor(Qt::white);
    // With lightness from 0 to 1, #E0E0E0 gives about 0.88 and dark text, #808080 about 0.5 and
    // white text.
    pal.setColor(QPalette::WindowText, options_.background ? onChosen : theme.snackBarText);
    label_->setPalette(pal);
    layout->addWidget(label_);
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0);
    setGraphicsEffect(opacity_);
}

QColor SnackBar::background() const {
    return options_.background.value_or(AppTheme::instance().current().snackBarBackground);
}

// Computes the geometry afresh from the host, the open overlays and the drag offset, so it can be
// called at any time and in the middle of a swipe.
void SnackBar::place() {
    QWidget* host = host_ ? host_.data() : parentWidget();
    if (!host || !parentWidget())
        return;
    // The host's area, in the coordinates of the window the message floats in.
    const QRect area(host == parentWidget() ? QPoint(0, 0)
                                            : host->mapTo(parentWidget(), QPoint(0, 0)),
                     host->size());
    // The extra 4 px are the shadow room on both sides: a host 400 px wide gives a card of 368 and
    // a widget of 372. The text wraps, so the height depends on this width.
    const int width = std::max(0, area.width() - 2 * sideMargin) + 4;
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    // The widget reaches 2 px below the card: with a host 800 px high and a margin of 10, bottom
    // is 792 and the card ends at 790.
    int bottom = area.top() + area.height() - options_.bottomMargin + 2;
    // A sheet open over the bottom keeps its buttons free: the message stands just above its
    // panel, where the page is dimmed, when there is room.
    const QRect natural(area.left() + sideMargin - 2, bottom - height, width, height);
    for (QObject* child : parentWidget()->children()) {
        auto* overlay = qobject_cast<ui_kit::ModalOverlay*>(child);
        if (!overlay || !overlay->isVisible() || overlay->isFinished())
            continue;
        // Each panel is tested against the unshifted place, and the highest result wins. A panel
        // top at 500 with a margin of 10 puts the card's lower edge at 490.
        const QRect panel = overlay->panelRect().translated(overlay->pos());
        if (panel.intersects(natural) && panel.top() - options_.bottomMargin - height >= 0)
            bottom = std::min(bottom, panel.top() - options_.bottomMargin + 2);
    }
    setGeometry(area.left() + sideMargin - 2 + dragOffset_, bottom - height, width, height);
}

void SnackBar::enter() {
    place();
    raise();
    // Under a hidden host the bar stays hidden until the host's Show event. If the host is the
    // window itself, the bar can be shown now and appears along with it.
    if (!host_ || host_->isVisible() || host_ == parentWidget())
        QWidget::show();
    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setDuration(fadeMs);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // Time counts from here, fade-in included, even while the bar is hidden. Passing this as
    // context drops the call if the bar is deleted first.
    if (options_.durationMs != untilCleared)
        QTimer::singleShot(std::max(0, options_.durationMs), this, [this] { dismiss(); });
}

void SnackBar::dismiss() {
    if (leaving_)
        return;
    leaving_ = true;
    // No start value is set, so the fade begins at the present opacity, for instance one lowered
    // by a drag.
    auto* fade = new QPropertyAnimation(opacity_, "opacity", this);
    fade->setDuration(fadeMs);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit dismissed();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);
    // A soft, low shadow under the card.
    for (int i = 1; i <= 2; ++i) {
        QPainterPath shadow;
        // The passes reach 1 and 2 px below the card with alpha 40 and 20. The second ends exactly
        // at the widget's edge, so a larger shadow needs wider margins in the constructor and in
        // place().
        shadow.addRoundedRect(card.translated(0, i * 0.5).adjusted(-i * 0.5, 0, i * 0.5, i * 0.5),
                              10 + i * 0.5, 10 + i * 0.5);
        p.fillPath(shadow, QColor(0, 0, 0, 40 / i));
    }
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    p.fillPath(path, background());
}

void SnackBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        // Global coordinates, because the bar moves under the pointer and local ones would shift
        // with it.
        dragStartX_ = static_cast<int>(e->globalPosition().x()) - dragOffset_;
    }
}

void SnackBar::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_)
        return;
    dragOffset_ = static_cast<int>(e->globalPosition().x()) - dragStartX_;
    place();
    // At a width of 372 a drag of 93 px gives 0.75; the floor of 0.2 keeps the bar visible however
    // far it is pulled.
    opacity_->setOpacity(std::max(0.2, 1.0 - std::abs(dragOffset_) / double(std::max(1, width()))));
}

void SnackBar::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_)
        return;
    dragging_ = false;
    // Integer division: at a width of 372 the limit is 93, so 94 px dismisses and 93 returns to
    // rest.
    if (std::abs(dragOffset_) > width() / 4) {
        // Swiped away: gone at once, the next message follows.
        leaving_ = true;
        hide();
        emit dismissed();
        return;
    }
    dragOffset_ = 0;
    place();
    opacity_->setOpacity(1.0);
}
