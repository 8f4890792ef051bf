/*
 * Draws one symbol's interactive chart and keeps the widgets lying on it in step with it. Changes
 * to the shared state_ go through rebuild(), which places the overlays, picks the cursor and
 * schedules a paint. paintEvent() then turns state_ and the widget's size into coordinates, lets
 * the layers prepare, collects the painter's inputs and draws them through the frame cache.
 * Settings, feed health and quotes arrive through subscriptions that end before the members go. A
 * new symbol or timeframe empties the candles and raises the load generation before it loads
 * again.
 */
#include "screens/desktop/chart/desktop_chart_canvas.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "chart/chart_lines.h"
#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/chart_toolbar.h"
#include "services/action_outcome.h"
#include "state/poll_clock.h"
#include "state/providers.h"
#include "widgets/resting_tip.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QDateTime>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

// The chart's tags fade as every other pane's prices do.
static_assert(chart::kStaleTagOpacity == kStalePriceOpacity);

namespace chart {

// ---- overlays --------------------------------------------------------------------------------

namespace {

// Opaque red as 0xAARRGGBB. showError() reads it with QColor::fromRgba(), which takes the alpha
// byte from the value, so the leading FF has to stay.
constexpr QRgb kErrorSnackColor = 0xFFE74C3C;

// The "cell" cursor of drawing mode: a thick plus, which the platforms do not all offer.
const QCursor& cellCursor() {
    // Built at the first call and not at program start, because a QPixmap needs a running
    // QGuiApplication. Later calls share the one cursor.
    static const QCursor cursor = [] {
        // An odd size has a true middle pixel: the bars cover 8 to 12 across their thickness and 2
        // to 18 along their length, both centred on 10, which is also the hot spot given below.
        QPixmap pixmap(21, 21);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        const QRect bars[] = {QRect(8, 2, 5, 17), QRect(2, 8, 17, 5)};
        // Both black outlines are filled before either white bar. Drawn bar by bar, the second
        // outline would cut a black line through the first bar's white.
        for (const QRect& r : bars)
            p.fillRect(r.adjusted(-1, -1, 1, 1), Qt::black);
        for (const QRect& r : bars)
            p.fillRect(r, Qt::white);
        return QCursor(pixmap, 10, 10);
    }();
    return cursor;
}

} // namespace

// The "Live" pill that brings a scrolled-back chart to the newest candle.
class GoLivePill : public QWidget {
public:
    explicit GoLivePill(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        font_ = AppTheme::font(11, QFont::Bold, 0.3);
        const QFontMetricsF fm(font_);
        // Left padding 12, arrow 14, gap 6, the text, right padding 12. paintEvent() places the
        // arrow at 12 and the text at 12 + 14 + 6 = 32 with the same font, so a change here has to
        // be made there too.
        const double w = 12 + 14 + 6 + fm.horizontalAdvance(QStringLiteral("Live")) + 12;
        const double h = 7 + std::max(14.0, fm.height()) + 7;
        setFixedSize(int(std::ceil(w)), int(std::ceil(h)));
        shadow_ = new QGraphicsDropShadowEffect(this);
        shadow_->setOffset(0, 2);
        shadow_->setBlurRadius(8);
        setGraphicsEffect(shadow_);
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(140);
        // The animation only supplies a number from 0 to 1; each step asks for a repaint, and
        // paintEvent() reads the current value itself.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    bool isHovered() const { return hover_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor accent = appColors(this).accent;
        // Set at each paint so that the shadow follows the accent colour of the current theme.
        shadow_->setColor(::withOpacity(accent, 0.35));
        // While the animation runs its value gives the blend; otherwise the hover state decides
        // alone. So the fill is also right when setHover() did not start the animation because the
        // pill was hidden.
        const double t = animation_->state() == QAbstractAnimation::Running
                             ? animation_->currentValue().toDouble()
                             : (hover_ ? 1.0 : 0.0);
        const QColor fill = lerpColor(::withOpacity(accent, 0.88), accent, t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // The cap of 20 matters only for a pill taller than 40 px; below that half the height
        // gives fully round ends, for example 14 for a height of 28.
        const double radius = std::min(20.0, box.height() / 2);
        p.drawRoundedRect(box, radius, radius);
        // Forward arrow, 14 px.
        const QRectF icon(12, (box.height() - 14) / 2, 14, 14);
        QPen pen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const double cy = icon.center().y();
        p.drawLine(QPointF(icon.left() + 2, cy), QPointF(icon.right() - 2, cy));
        p.drawPolyline(
            QPolygonF({QPointF(icon.right() - 6, cy - 4.5), QPointF(icon.right() - 2, cy),
                       QPointF(icon.right() - 6, cy + 4.5)}));
        p.setFont(font_);
        p.drawText(QRectF(icon.right() + 6, 0, box.width(), box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Live"));
    }
    void enterEvent(QEnterEvent*) override { setHover(true); }
    void leaveEvent(QEvent*) override { setHover(false); }
    // QWidget ignores a press by default, which would pass it on to the canvas underneath and
    // start a tap or a pan there. Accepting it also brings the matching release to the pill.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // Acts on release and only while the pointer is still over the pill, so a press can be called
    // off by dragging away.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    void setHover(bool hover) {
        if (hover_ == hover)
            return;
        hover_ = hover;
        animation_->stop();
        animation_->setStartValue(hover ? 0.0 : 1.0);
        animation_->setEndValue(hover ? 1.0 : 0.0);
        // A hidden pill skips the fade; the update() below covers the case in which no animation
        // step will ask for a repaint.
        if (isVisible())
            animation_->start();
        update();
    }

    std::function<void()> onTap_;
    QFont font_;
    QGraphicsDropShadowEffect* shadow_;
    QVariantAnimation* animation_;
    bool hover_ = false;
};

// The handle at the bottom of the plot's right edge that widens or narrows the gap before the
// price axis.
class RightGapHandle : public QWidget {
public:
    // The handle calls these without checking them, so all four must be set. It keeps no gap width
    // itself: it reports movement, and the canvas changes its state and moves the handle in
    // syncOverlays().
    struct Actions {
        std::function<void(bool)> onHover;
        std::function<void(bool)> onDragging;
        std::function<void(double)> onMove; // horizontal movement in px
        std::function<void()> onReset;
    };

    RightGapHandle(Actions actions, QWidget* parent)
        : QWidget(parent)
        , actions_(std::move(actions)) {
        setFixedSize(16, 26);
        setCursor(Qt::SplitHCursor);
        setToolTip(QStringLiteral("Drag to resize chart gap • Double-tap to reset"));
        new ui_kit::RestingTip(this, 600);
    }

    // syncOverlays() calls this on each rebuild, so the handle repaints only when the state really
    // changes.
    void setActive(bool active) {
        if (active_ != active) {
            active_ = active;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& colors = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = active_ ? colors.accent : colors.textSecondary;
        const double cx = width() / 2.0;
        const double top = height() * 0.22;
        const double bottom = height() * 0.78;
        p.setPen(QPen(color, 1.6));
        p.drawLine(QPointF(cx - 2.5, top), QPointF(cx - 2.5, bottom));
        p.drawLine(QPointF(cx + 2.5, top), QPointF(cx + 2.5, bottom));
    }
    void enterEvent(QEnterEvent*) override { actions_.onHover(true); }
    void leaveEvent(QEvent*) override { actions_.onHover(false); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // Global coordinates, because the handle moves along with the gap it changes: a position
        // relative to the handle would shift under a pointer at rest.
        pressX_ = lastX_ = e->globalPosition().x();
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        const double x = e->globalPosition().x();
        if (!dragging_) {
            // Up to 2 px counts as a click that shook. lastX_ stays at the press until then, so
            // nothing is lost: after a press at x = 100, a move to 102 reports nothing and a move
            // to 103 reports the whole 3 px.
            if (std::abs(x - pressX_) <= 2)
                return;
            dragging_ = true;
            actions_.onDragging(true);
        }
        const double dx = x - lastX_;
        lastX_ = x;
        if (dx != 0)
            actions_.onMove(dx);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        // A click without a drag never sent onDragging(true), so it sends no end either; the two
        // calls stay paired.
        if (dragging_) {
            dragging_ = false;
            actions_.onDragging(false);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            actions_.onReset();
    }

private:
    Actions actions_;
    bool active_ = false;
    bool dragging_ = false;
    double pressX_ = 0;
    double lastX_ = 0;
};

// ---- the canvas ------------------------------------------------------------------------------

namespace {

// One clock for all canvases, empty until setWallClock() gives one; nowMs() takes an empty
// function to mean the system clock.
std::function<qint64()>& wallClock() {
    static std::function<qint64()> clock;
    return clock;
}

// Tells indicators with a panel of their own from those drawn over the candles. panelCount() and
// frameInputs() both use it, so the room reserved by the coordinates matches the series handed to
// the painter.
bool isPanelKind(IndicatorKind kind) {
    return axis(kind) == IndicatorAxis::panel;
}

} // namespace

void DesktopChartCanvas::setWallClock(std::function<qint64()> clock) {
    wallClock() = std::move(clock);
}

const QString& DesktopChartCanvas::loadErrorText() {
    static const QString text = QStringLiteral("Could not load chart");
    return text;
}

DesktopChartCanvas::DesktopChartCanvas(Params params, QWidget* parent)
    : QWidget(parent)
    , params_(std::move(params)) {
    // Without tracking, Qt sends move events only while a button is held, and the crosshair could
    // not follow a hovering mouse.
    setMouseTracking(true);
    // Qt no longer clears the background first, so each path through paintEvent() has to cover the
    // whole widget; this is why its early returns fill it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(1, 1);

    tapTimer_.setSingleShot(true);
    // The position is read from the members when the timer fires, not when it starts, so whoever
    // starts the timer must store the tap there first.
    connect(&tapTimer_, &QTimer::timeout, this,
            [this] { onTapUp(pendingTapPos_, pendingTapGlobalPos_); });

    spinner_ = new Spinner(22, 2, this);
    errorView_ = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(errorView_);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->setSpacing(10);
    errorLabel_ = new ThemedLabel(
        QString(), [](const AppColors& c) { return c.negative; }, AppTheme::font(13), errorView_);
    errorLabel_->setAlignment(Qt::AlignCenter);
    retry_ = new ChartTextButton(
        QStringLiteral("Retry"), [](const AppColors& c) { return c.accent; }, errorView_);
    errorColumn->addWidget(errorLabel_, 0, Qt::AlignHCenter);
    errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    connect(retry_, &QAbstractButton::clicked, this, [this] { loadHistory(false); });
    noData_ = new ThemedLabel(
        QStringLiteral("No data"), [](const AppColors& c) { return c.textSecondary; },
        AppTheme::font(12), this);

    pill_ = new GoLivePill([this] { resetToLive(); }, this);
    handle_ = new RightGapHandle(
        RightGapHandle::Actions{[this](bool on) {
                                    state_.shiftHover = on;
                                    rebuild();
                                },
                                [this](bool on) {
                                    state_.shiftDragging = on;
                                    rebuild();
                                },
                                [this](double dx) {
                                    state_.moveRightGap(dx,
                                                        liveViewport().width() - kPriceAxisWidth);
                                    rebuild();
                                },
                                [this] {
                                    state_.rightGap = ChartViewport::kDefaultRightGap;
                                    rebuild();
                                }},
        this);

    // Serves as the owner of the subscriptions below; deleting this one object ends them all,
    // which the destructor relies on.
    subscriptions_ = new QObject(this);
    // Without a provider scope the canvas still works, with default settings and no live quotes.
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.watch(chartSettingsProvider, subscriptions_, [this](const ChartSettings& s) {
            settings_ = s;
            palette_ = s.toPalette();
            // The kept frame was drawn with the old palette and settings, so it must not be used
            // again.
            frameCache_.clear();
            rebuild();
        });
        // A frozen price is drawn faint until the feed answers again; the whole frame is
        // painted anew, since the kept frame holds the tags as they were.
        scope.watch(feedHealthProvider, subscriptions_, [this](const FeedHealth& health) {
            // Before the first answer nothing is frozen yet: the tags show the last close.
            const bool stale = health.stale;
            if (feedStale_ == stale)
                return;
            feedStale_ = stale;
            frameCache_.clear();
            update();
        });
        scope.listen(marketFeedProvider, subscriptions_,
                     [this](const state::AsyncValue<QuoteMap>& value) {
                         // A state without data, such as a first load, changes nothing: the last
                         // prices stay.
                         if (!value.data)
                             return;
                         const auto it = value.data->constFind(params_.symbol);
                         if (it != value.data->constEnd())
                             onQuotes(*it);
                     });
    }
    // Covers the case in which no settings subscription has supplied a palette by now; the painter
    // is handed palette_ as it stands.
    if (!palette_)
        palette_ = settings_.toPalette();
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { rebuild(); });

    // Start: the toolbar's zoom reaches this canvas from now on.
    if (params_.controller) {
        // The canvas does not own the controller, which may outlive it. The guarded pointer turns
        // a toolbar call after that into nothing.
        QPointer<DesktopChartCanvas> self(this);
        params_.controller->attach(
            [self] {
                if (self)
                    self->resetZoom();
            },
            [self] {
                if (self)
                    self->zoomIn();
            },
            [self] {
                if (self)
                    self->zoomOut();
            });
    }
    installCanvasLayers(*this);
    // Raised after the layers are installed, so that no widget they add to the canvas covers the
    // handle.
    handle_->raise();
    seedLivePrices();
    loadHistory(false);
    state_.reloadTimer =
        state::PollClock::current().every(this, reloadPeriod, [this] { loadHistory(true); });
}

DesktopChartCanvas::~DesktopChartCanvas() {
    // Subscriptions and timers first: nothing may call into the canvas while its members go.
    delete subscriptions_;
    subscriptions_ = nullptr;
    tapTimer_.stop();
    // The drag and the layers are released here while state_ and the child widgets still exist; Qt
    // deletes the children only later, in the QWidget destructor.
    drag_.reset();
    layers_.clear();
}

void DesktopChartCanvas::setParams(Params params) {
    const bool symbolChanged = params.symbol != params_.symbol;
    const bool keyChanged = symbolChanged || params.timeframe != params_.timeframe;
    // Drawings are compared by their shared data pointer and size, not one by one: a list still
    // sharing its data counts as unchanged, while a separate copy with equal contents costs one
    // extra rebuild. New callbacks alone need no rebuild.
    const bool looksDifferent = params.indicators != params_.indicators ||
                                params.drawings.constData() != params_.drawings.constData() ||
                                params.drawings.size() != params_.drawings.size() ||
                                params.activeTool != params_.activeTool ||
                                params.chartType != params_.chartType;
    ChartViewController* controller = params_.controller;
    params_ = std::move(params);
    // The controller is attached once, when the canvas starts.
    params_.controller = controller;
    if (keyChanged) {
        state_.scrollBars = 0;
        state_.candleWidth = ChartViewport::kDefaultCandleWidth;
        // The old candles (and another symbol's prices) go at once, so that nothing of the
        // previous chart is shown or mixed with the new one while its history loads.
        ++loadGeneration_;
        state_.candles.clear();
        // Has to follow the clearing, so that the indicator runs built on the old candles no
        // longer count as current.
        candlesChanged();
        // A change of timeframe alone keeps the live prices, since they belong to the symbol.
        if (symbolChanged) {
            state_.liveBid = 0;
            state_.liveAsk = 0;
            seedLivePrices();
        }
        loadHistory(false);
        return;
    }
    if (looksDifferent)
        rebuild();
}

qint64 DesktopChartCanvas::nowMs() const {
    const auto& clock = wallClock();
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void DesktopChartCanvas::addLayer(std::unique_ptr<CanvasLayer> layer) {
    if (layer)
        layers_.push_back(std::move(layer));
}

// Layers of equal rank keep the order in which they were added, because the sort is stable. The
// pointers are borrowed from layers_ and hold only until that list changes.
std::vector<CanvasLayer*> DesktopChartCanvas::layersFor(CanvasPhase phase) const {
    std::vector<CanvasLayer*> ordered;
    ordered.reserve(layers_.size());
    for (const auto& layer : layers_)
        ordered.push_back(layer.get());
    std::stable_sort(ordered.begin(), ordered.end(), [phase](CanvasLayer* a, CanvasLayer* b) {
        return a->rank(phase) < b->rank(phase);
    });
    return ordered;
}

// Falls back on the size of the last painted frame while the widget has no width or no height, so
// that coordinates can still be worked out.
QSizeF DesktopChartCanvas::liveViewport() const {
    const QSizeF laidOut = size();
    return laidOut.isEmpty() ? state_.lastSize : laidOut;
}

int DesktopChartCanvas::panelCount() const {
    return int(std::count_if(params_.indicators.begin(), params_.indicators.end(),
                             [](const IndicatorConfig& c) { return isPanelKind(c.kind); }));
}

std::optional<ChartCoords> DesktopChartCanvas::buildCoords() const {
    const QSizeF viewport = liveViewport();
    if (state_.candles.isEmpty() || viewport.isEmpty())
        return std::nullopt;
    return state_.coordsFor(viewport, state_.candles, panelCount(), state_.liveBid, state_.liveAsk);
}

void DesktopChartCanvas::zoomIn() {
    // Rebuilds only when zoomCandleBy() returns true, so a refused zoom costs no repaint.
    if (state_.zoomCandleBy(ChartViewport::kToolbarZoomFactor, state_.candles.size()))
        rebuild();
}

void DesktopChartCanvas::zoomOut() {
    // The reciprocal of the zoom-in factor, so one step out undoes one step in as long as no limit
    // is reached.
    if (state_.zoomCandleBy(1 / ChartViewport::kToolbarZoomFactor, state_.candles.size()))
        rebuild();
}

void DesktopChartCanvas::resetZoom() {
    state_.resetZoom();
    rebuild();
}

void DesktopChartCanvas::resetToLive() {
    state_.resetToLive();
    rebuild();
}

// ---- messages --------------------------------------------------------------------------------

void DesktopChartCanvas::showMessage(const QString& text, int durationMs) {
    SnackBar::show(this, outcome::shownText(text), SnackBar::Options{std::nullopt, durationMs});
}

void DesktopChartCanvas::showError(const QString& text, int durationMs) {
    SnackBar::show(this, outcome::shownText(text),
                   SnackBar::Options{QColor::fromRgba(kErrorSnackColor), durationMs});
}

// ---- building and painting -------------------------------------------------------------------

QWidget* DesktopChartCanvas::spinner() const {
    return spinner_;
}

QWidget* DesktopChartCanvas::livePill() const {
    return pill_;
}

QWidget* DesktopChartCanvas::rightGapHandle() const {
    return handle_;
}

// Overlays and cursor change at once, but update() only schedules the paint: several rebuilds
// before control returns to the event loop end in one frame.
void DesktopChartCanvas::rebuild() {
    ++rebuildCount_;
    syncOverlays();
    updateCursor();
    update();
}

// At most one of spinner, error and "No data" is visible, in that order of precedence, and none
// once candles are held. A failed reload therefore leaves the chart in view, and a first load
// shows the spinner even if an older error is still stored.
void DesktopChartCanvas::syncOverlays() {
    const bool hasCandles = !state_.candles.isEmpty();
    const bool showSpinner = state_.loading && !hasCandles;
    const bool showError = !showSpinner && state_.error && !hasCandles;
    const bool showNoData = !showSpinner && !showError && !hasCandles;
    const QRect area = rect();

    spinner_->setVisible(showSpinner);
    spinner_->setColor(appColors(this).textPrimary);
    if (showSpinner)
        spinner_->setGeometry(
            QRect(QPoint(0, 0), QSize(22, 22)).translated(area.center() - QPoint(11, 11)));
    if (showError) {
        // showError is true only when state_.error holds a text, so the dereference is valid. The
        // text is set before the size is taken, since the box is centred by its size hint.
        errorLabel_->setText(*state_.error);
        errorView_->adjustSize();
        QRect box(QPoint(0, 0), errorView_->sizeHint());
        box.moveCenter(area.center());
        errorView_->setGeometry(box);
    }
    errorView_->setVisible(showError);
    if (showNoData) {
        noData_->adjustSize();
        QRect box(QPoint(0, 0), noData_->sizeHint());
        box.moveCenter(area.center());
        noData_->setGeometry(box);
    }
    noData_->setVisible(showNoData);

    const std::optional<ChartCoords> coords = hasCandles ? buildCoords() : std::nullopt;
    const bool showPill = coords && state_.showsLivePill();
    if (showPill)
        pill_->move(width() - 84 - pill_->width(), height() - 38 - pill_->height());
    pill_->setVisible(showPill);
    if (coords) {
        const double plotWidth = coords->plotRight();
        // The 8 is half the handle's width of 16, which centres it on the start of the gap: with a
        // plot 900 px wide and a gap of 60 it sits at 832 and its middle at 840. The clamp keeps
        // its left edge within the plot when the gap is very wide.
        const double left = std::clamp(plotWidth - state_.rightGap - 8, 0.0, plotWidth);
        handle_->move(int(std::round(left)), height() - handle_->height());
        handle_->setActive(state_.shiftDragging || state_.shiftHover);
    }
    handle_->setVisible(bool(coords));

    for (const auto& layer : layers_)
        layer->syncOverlays();
}

// The first match wins: an active drawing tool, then anything that moves vertically, then panning,
// then the plain crosshair. A drag that shows the resize cursor keeps it even when the pointer has
// left its line.
void DesktopChartCanvas::updateCursor() {
    if (params_.activeTool != DrawingTool::cursor) {
        setCursor(cellCursor());
        return;
    }
    const bool rowResize = (drag_ && drag_->showsRowResizeCursor()) || state_.hoverLineOrHandle ||
                           state_.hoverPriceScale;
    if (rowResize)
        setCursor(Qt::SplitVCursor);
    else if (state_.panning)
        setCursor(Qt::ClosedHandCursor);
    else
        setCursor(Qt::CrossCursor);
}

// Needs at least one candle, since constLast() may not be called on an empty list; paintEvent()
// returns before this when there is none.
ChartPaintInputs DesktopChartCanvas::frameInputs(const ChartCoords& coords) {
    ChartPaintInputs in;
    in.candles = state_.candles;
    in.palette = palette_;
    in.coords = coords;
    in.digits = digits();
    in.tfSeconds = tfSeconds();
    in.lastClose = state_.candles.constLast().close;
    // A bid of 0 means that none has arrived yet, so the newest close stands in. A missing ask has
    // no such substitute and stays empty.
    in.livePrice = state_.liveBid > 0 ? state_.liveBid : in.lastClose;
    if (state_.liveAsk > 0)
        in.ask = state_.liveAsk;
    in.stale = feedStale_;
    in.crosshairPosition = state_.hoverPos;
    if (state_.hoverPos) {
        const QPointF h = *state_.hoverPos;
        if (h.x() >= 0 && h.x() <= coords.plotRight() && h.y() >= 0 &&
            h.y() <= coords.plotHeight()) {
            const auto index = coords.indexAtX(h.x());
            // A point inside the plot need not lie on a candle, so the index is checked against
            // the list before it is passed on. The crosshair position itself is handed over in any
            // case.
            if (index && *index >= 0 && *index < state_.candles.size())
                in.hoverIndex = index;
        }
    }
    in.tradeLines = state_.tradeLines + state_.pendingLines;
    in.selectedTradeId = state_.selectedTradeId;
    in.ghostHandles = state_.ghostHandles;
    in.alertLines = state_.alertLines;

    // The indicators are computed from the whole history only when the candles or the
    // configuration changed; a repaint for a hover or a new chart type uses the runs again.
    // seriesRevision_ starts at the largest value, so the first frame always computes.
    if (seriesRevision_ != candlesRevision_ || seriesConfigs_ != params_.indicators) {
        indicatorRuns_.clear();
        indicatorRuns_.reserve(params_.indicators.size());
        for (const IndicatorConfig& config : params_.indicators)
            indicatorRuns_.emplace_back(config, state_.candles);
        seriesRevision_ = candlesRevision_;
        seriesConfigs_ = params_.indicators;
        // Tells the frame cache, which compares revisions instead of lists, that the series differ
        // from those of its kept frame.
        ++revisions_.history;
    }
    for (const IndicatorRun& run : indicatorRuns_)
        (isPanelKind(run.config().kind) ? in.panelSeries : in.overlaySeries).append(run.series());

    in.drawings = params_.drawings;
    // The dragged drawing is swapped only in this frame's copy of the list. The screen's drawing
    // stays as it was, so dropping the preview brings the old position back.
    if (state_.dragDrawingId && state_.dragPreview) {
        for (DrawingPtr& d : in.drawings) {
            if (d && d->id() == *state_.dragDrawingId)
                d = state_.dragPreview;
        }
    }
    in.selectedDrawingId = state_.selectedDrawingId;
    in.pendingAnchor = state_.anchor1;
    in.chartType = params_.chartType;
    in.gridOn = settings_.gridOn;
    in.bidAskLine = settings_.bidAskLine;
    in.crosshair = settings_.crosshair;
    in.ghostBadges = settings_.ghostBadges;
    // Copied after the indicator check above, which may have raised the history count; taken
    // earlier, it would let the cache treat new series as old.
    in.revisions = revisions_;
    return in;
}

void DesktopChartCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF frameSize = size();
    const QColor background = appColors(this).pageBackground;
    if (state_.candles.isEmpty()) {
        p.fillRect(rect(), background);
        return;
    }
    // Kept for liveViewport(), which uses it while the widget has no usable size.
    if (frameSize != state_.lastSize)
        state_.lastSize = frameSize;
    const std::optional<ChartCoords> coords =
        state_.coordsFor(frameSize, state_.candles, panelCount(), state_.liveBid, state_.liveAsk);
    if (!coords) {
        p.fillRect(rect(), background);
        return;
    }
    // Runs before frameInputs() reads state_, so that lines and handles a layer refreshes there
    // appear in this same frame and not one frame late.
    for (CanvasLayer* layer : layersFor(CanvasPhase::frame))
        layer->prepareFrame(*coords);
    const DesktopChartPainter painter(frameInputs(*coords));
    frameCache_.paint(p, painter, frameSize);
}

// Qt repaints the widget after a resize by itself; only the overlays, placed from the width and
// height, have to be moved here.
void DesktopChartCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncOverlays();
}

} // namespace chart
