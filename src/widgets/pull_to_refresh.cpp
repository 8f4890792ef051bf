/*
 * Reads drags and wheel turns over a scrolling list through an event filter on the whole
 * application, and turns them into one clamped pull distance that places a floating spinner disc.
 * A drag fires on release and a wheel pull as soon as it reaches the trigger; both go through
 * releasePull() and refresh() into the run() coroutine. While run() awaits the action, refreshing_
 * blocks new pulls and holds the disc at its resting place. Events that belong to a pull are
 * consumed, and the rest go on to the list.
 */
#include "widgets/pull_to_refresh.h"

#include "app/app_theme.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace ui_kit {

namespace {

// A finger's drag moves the indicator half as far, as a stretched list would.
constexpr double kResistance = 0.5;
// Up to this many pixels of downward movement still count as a press, so a slightly shaky click
// reaches its control.
constexpr int kDragSlop = 8;
// One wheel notch (120 units) pulls this far.
constexpr int kWheelNotchPull = 40;
// Pulls count past kTrigger up to here, though the disc stops moving at kTrigger.
constexpr int kMaxPull = 140;
// Wheel pulls that pause this long are forgotten.
constexpr int kWheelIdleMs = 400;

// The round card the spinner turns on, with a soft shadow.
class IndicatorDisc : public QWidget {
public:
    IndicatorDisc(ColorOf fill, QWidget* parent)
        : QWidget(parent)
        , fill_(std::move(fill)) {
        // The disc floats over the list, so presses on it must reach the rows below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF disc = QRectF(rect()).adjusted(3, 2, -3, -4);
        // Three faint ellipses, drawn from the widest inwards and shifted 2 down, overlap into a
        // shadow that darkens towards the disc.
        for (int i = 3; i >= 1; --i) {
            p.setBrush(QColor(0, 0, 0, 16));
            p.drawEllipse(disc.adjusted(-i, -i + 2, i, i + 2));
        }
        p.setBrush(fill_(AppColors::current()));
        p.drawEllipse(disc);
    }

private:
    ColorOf fill_;
};

} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, Action action, const Look& look,
                             QWidget* parent)
    : QWidget(parent)
    , area_(area)
    , action_(std::move(action))
    , look_(look)
    , wheelIdle_(new QTimer(this)) {
    setObjectName(QStringLiteral("pullToRefresh"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area_);

    // Kept out of the layout so that it can slide over the list; the 6 extra pixels leave room for
    // the shadow.
    indicator_ = new IndicatorDisc(look_.background, this);
    indicator_->setObjectName(QStringLiteral("refreshIndicator"));
    indicator_->setFixedSize(look_.diameter + 6, look_.diameter + 6);
    const int spinnerSize = look_.diameter - 16;
    spinner_ = new Spinner(spinnerSize, look_.strokeWidth, indicator_);
    // Centres on the disc, not on the widget: with a diameter of 40 the widget is 46 and the
    // spinner 24, so it sits at (11, 10), and both centres fall on (23, 22).
    spinner_->move((indicator_->width() - spinnerSize) / 2,
                   (indicator_->height() - 2 - spinnerSize) / 2);
    spinner_->setColor(look_.spinnerColor(AppColors::current()));
    // The spinner is handed a finished colour, so a theme change has to set it again; the disc
    // looks its fill up at each paint.
    connect(&AppTheme::instance(), &AppTheme::changed, this,
            [this] { spinner_->setColor(look_.spinnerColor(AppColors::current())); });
    indicator_->hide();

    wheelIdle_->setSingleShot(true);
    wheelIdle_->setInterval(kWheelIdleMs);
    connect(wheelIdle_, &QTimer::timeout, this, [this] {
        // A held button or a running action keeps the indicator; otherwise the unfinished wheel
        // pull goes back to 0.
        if (!refreshing_ && !pressed_)
            setPull(0);
    });
    // Presses land on whatever control of the list lies under the pointer, so the gesture is
    // read on its way to any widget inside the list.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh() {
    // Taken off before the base classes tear down the children, so no event is filtered through a
    // half-destroyed object.
    qApp->removeEventFilter(this);
}

void PullToRefresh::setPullEnabled(bool enabled) {
    pullEnabled_ = enabled;
    // A running action is left to finish and clears the indicator itself.
    if (!enabled && !refreshing_) {
        pulling_ = false;
        setPull(0);
    }
}

bool PullToRefresh::atTop() const {
    const QScrollBar* bar = area_->verticalScrollBar();
    // A list too short to scroll has its value at the minimum, so it counts as being at its top.
    return !bar || bar->value() <= bar->minimum();
}

bool PullToRefresh::isInsideList(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    // The scroll bars are not inside the viewport, so dragging them does not pull.
    return widget && (widget == area_->viewport() || area_->viewport()->isAncestorOf(widget));
}

void PullToRefresh::setPull(int distance) {
    pull_ = std::clamp(distance, 0, kMaxPull);
    placeIndicator();
}

void PullToRefresh::placeIndicator() {
    const bool show = refreshing_ || pull_ > 0;
    indicator_->setVisible(show);
    if (!show)
        return;
    // Slides from just above the top edge to restingTop. With a height of 46 and a restingTop of
    // 16, a pull of 40 gives 40 * 62 / 80 - 46 = -15, and a pull of 80 gives 16, where the disc
    // also stays during the action.
    const int top = refreshing_ ? look_.restingTop
                                : std::min(pull_, kTrigger) *
                                          (look_.restingTop + indicator_->height()) / kTrigger -
                                      indicator_->height();
    indicator_->move((width() - indicator_->width()) / 2, top);
    indicator_->raise();
}

void PullToRefresh::resizeEvent(QResizeEvent*) {
    placeIndicator();
}

void PullToRefresh::releasePull() {
    // Read before setPull(0) wipes the distance.
    const bool fire = pull_ >= kTrigger;
    pulling_ = false;
    setPull(0);
    if (fire)
        refresh();
}

void PullToRefresh::refresh() {
    // pullEnabled_ is not asked here, so an owner can still refresh a list whose pulling is off.
    if (refreshing_ || !action_)
        return;
    // The task is dropped and nobody awaits it, which is why run() catches what the action throws.
    run();
}

QCoro::Task<> PullToRefresh::run() {
    // The widget may be destroyed while the action is suspended; this pointer lives in the
    // coroutine and tells so afterwards.
    QPointer<PullToRefresh> self(this);
    refreshing_ = true;
    placeIndicator();
    emit refreshStarted();
    try {
        co_await action_();
    } catch (const std::exception& e) {
        qWarning("[pull_to_refresh] swallowed: %s", e.what());
    } catch (...) {
        qWarning("[pull_to_refresh] swallowed");
    }
    if (!self)
        co_return;
    // Cleared before setPull(0), since placeIndicator() shows the disc as long as this is set. A
    // failed action ends here too, so refreshFinished follows either way.
    refreshing_ = false;
    setPull(0);
    emit refreshFinished();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease && type != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    if (!isInsideList(watched) || !isVisible() || !isEnabled())
        return QWidget::eventFilter(watched, event);

    switch (type) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // An unaccepted press travels up through the list's widgets; the first sight counts.
        if (pressed_ && !pulling_ && int(e->globalPosition().y()) == pressY_)
            break;
        pressed_ = true;
        pulling_ = false;
        pressY_ = int(e->globalPosition().y());
        pressTarget_ = qobject_cast<QWidget*>(watched);
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(e->buttons() & Qt::LeftButton))
            break;
        const int dy = int(e->globalPosition().y()) - pressY_;
        if (!pulling_) {
            // Until all of these hold, the move goes on to the list as usual.
            if (dy <= kDragSlop || !atTop() || !pullEnabled_ || refreshing_)
                break;
            pulling_ = true;
            // The control under the finger does not get a click out of a pull.
            for (QWidget* w = pressTarget_; w && isInsideList(w); w = w->parentWidget()) {
                if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                    // The button will not see the release, which the pull consumes, and would
                    // otherwise stay pressed down.
                    button->setDown(false);
                    break;
                }
            }
        }
        // Worked out afresh from the press point: 108 pixels down give (108 - 8) * 0.5 = 50, and
        // the trigger of 80 takes 168. Dragging back up lowers the pull, so a release below the
        // trigger cancels it.
        setPull(int((dy - kDragSlop) * kResistance));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasPulling = pulling_;
        pressed_ = false;
        pressTarget_.clear();
        if (wasPulling) {
            releasePull();
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        const int delta = e->angleDelta().y();
        // Turning the wheel down gives up the pull and still scrolls the list.
        if (delta <= 0) {
            if (pull_ > 0 && !refreshing_)
                setPull(0);
            break;
        }
        if (!atTop() || !pullEnabled_ || refreshing_)
            break;
        // Two full notches add 40 each and reach the trigger; a half notch of 60 units adds 20.
        setPull(pull_ + delta * kWheelNotchPull / 120);
        // A wheel has no release to wait for, so the pull fires at once; short of the trigger,
        // each turn restarts the idle time.
        if (pull_ >= kTrigger)
            releasePull();
        else
            wheelIdle_->start();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui_kit
