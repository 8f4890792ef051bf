#include "screens/desktop/chart/desktop_chart_canvas.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/chart_toolbar.h"
#include "screens/desktop/symbol_specs.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "services/record_fields.h"
#include "state/poll_clock.h"
#include "state/providers.h"
#include "widgets/resting_tip.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QApplication>
#include <QBitmap>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace chart {

// ---- data helpers ----------------------------------------------------------------------------

int symbolDigits(const QString& symbol) {
    return digitsForSymbol(symbol);
}

namespace {

// The text form of a JSON value for the lenient readers; empty for absent or null.
QString valueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A number written as text: an integer, else a decimal number (the words for infinity and
// not-a-number included, so that the time check below sees them).
std::optional<double> parseNumber(const QString& raw) {
    const QString text = raw.trimmed();
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return double(n);
    const double d = text.toDouble(&ok);
    // A number too large for a double reads as infinite (and fails the time check below).
    if (ok || std::isinf(d))
        return d;
    static const QStringList infinities{QStringLiteral("Infinity"), QStringLiteral("+Infinity"),
                                        QStringLiteral("inf"), QStringLiteral("+inf")};
    if (infinities.contains(text, Qt::CaseInsensitive))
        return std::numeric_limits<double>::infinity();
    if (text.compare(QLatin1String("-Infinity"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    if (text.compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// A candle value: a number as it is, else its text read as a number; missing or unreadable
// values count as 0.
double candleValue(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    if (value.isUndefined() || value.isNull())
        return 0;
    return parseNumber(valueText(value)).value_or(0);
}

} // namespace

std::optional<double> asDouble(const QJsonValue& value) {
    // The terminal's one lenient reader: "Infinity" and "NaN" given as text are not numbers.
    return ::json::toNumber(value);
}

Candles candlesFromHistory(const QJsonArray& rows) {
    Candles candles;
    candles.reserve(rows.size());
    enum Field { t, open, high, low, close };
    ::json::RecordFields<5> fields({QLatin1StringView("t"), QLatin1StringView("open"),
                                    QLatin1StringView("high"), QLatin1StringView("low"),
                                    QLatin1StringView("close")});
    // The back end answers oldest first: the sort is only needed when it did not.
    bool ascending = true;
    const QCborArray list = QCborArray::fromJsonArray(rows);
    for (auto it = list.constBegin(), end = list.constEnd(); it != end; ++it) {
        const QCborValueConstRef row = *it;
        if (!row.isMap())
            continue;
        // A missing value counts as 0.
        std::array<double, 5> v{};
        fields.read(row.toMap(), [&v](int field, QCborValueConstRef value) {
            if (value.isDouble())
                v[field] = value.toDouble();
            else if (value.isInteger())
                v[field] = double(value.toInteger());
            else
                v[field] = candleValue(QCborValue(value).toJsonValue());
        });
        const double time = v[t] * 1000;
        // 2^63 ms lies far beyond any real time; anything larger cannot be a time either.
        if (!std::isfinite(time) || std::abs(time) >= 9.2e18)
            throw std::runtime_error("candle time is not a finite number");
        const DCandle candle{qint64(time), v[open], v[high], v[low], v[close]};
        // One broken bar ("NaN", an overflow, a price no instrument has) would void or stretch
        // the price axis of all the others: it is left out. 0 stays, as for a missing price.
        const auto usable = [](double price) { return price == 0 || ::json::isPrice(price); };
        if (!usable(candle.open) || !usable(candle.high) || !usable(candle.low) ||
            !usable(candle.close))
            continue;
        if (ascending && !candles.isEmpty() && candle.time < candles.constLast().time)
            ascending = false;
        candles.append(candle);
    }
    if (!ascending)
        std::stable_sort(candles.begin(), candles.end(),
                         [](const DCandle& a, const DCandle& b) { return a.time < b.time; });
    return candles;
}

qint64 bucketStart(qint64 nowMs, int tfSeconds) {
    const qint64 length = qint64(tfSeconds) * 1000;
    if (length <= 0)
        return nowMs;
    qint64 q = nowMs / length;
    if (nowMs % length != 0 && nowMs < 0)
        --q; // towards minus infinity
    return q * length;
}

TickFold foldLiveTick(Candles& candles, double price, qint64 nowMs, int tfSeconds) {
    if (candles.isEmpty() || !(price > 0) || !std::isfinite(price))
        return TickFold::unchanged;
    const qint64 bucket = bucketStart(nowMs, tfSeconds);
    const DCandle& last = candles.constLast();
    if (last.time == bucket) {
        const double high = std::max(price, last.high);
        const double low = std::min(price, last.low);
        if (high == last.high && low == last.low && price == last.close)
            return TickFold::unchanged;
        candles.last() = last.copyWith(price, high, low);
        return TickFold::updated;
    }
    if (last.time < bucket) {
        const double open = last.close;
        candles.append(DCandle{bucket, open, std::max(price, open), std::min(price, open), price});
        return TickFold::appended;
    }
    // The server's clock runs ahead of ours: wait for ours to reach its newest candle.
    return TickFold::unchanged;
}

// ---- overlays --------------------------------------------------------------------------------

namespace {

constexpr QRgb kErrorSnackColor = 0xFFE74C3C;

// The "cell" cursor of drawing mode: a thick plus, which the platforms do not all offer.
const QCursor& cellCursor() {
    static const QCursor cursor = [] {
        QPixmap pixmap(21, 21);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        const QRect bars[] = {QRect(8, 2, 5, 17), QRect(2, 8, 17, 5)};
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
        const double w = 12 + 14 + 6 + fm.horizontalAdvance(QStringLiteral("Live")) + 12;
        const double h = 7 + std::max(14.0, fm.height()) + 7;
        setFixedSize(int(std::ceil(w)), int(std::ceil(h)));
        shadow_ = new QGraphicsDropShadowEffect(this);
        shadow_->setOffset(0, 2);
        shadow_->setBlurRadius(8);
        setGraphicsEffect(shadow_);
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(140);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    bool isHovered() const { return hover_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor accent = appColors(this).accent;
        shadow_->setColor(::withOpacity(accent, 0.35));
        const double t = animation_->state() == QAbstractAnimation::Running
                             ? animation_->currentValue().toDouble()
                             : (hover_ ? 1.0 : 0.0);
        const QColor fill = lerpColor(::withOpacity(accent, 0.88), accent, t);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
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
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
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
        pressX_ = lastX_ = e->globalPosition().x();
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        const double x = e->globalPosition().x();
        if (!dragging_) {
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

// ---- the canvas's own drags ------------------------------------------------------------------

class DesktopChartCanvas::PanDrag : public CanvasDrag {
public:
    explicit PanDrag(DesktopChartCanvas& canvas)
        : canvas_(canvas) {}
    bool update(QPointF pos, const ChartCoords*) override {
        DesktopChartCanvasState& s = canvas_.state_;
        if (!s.panLast)
            return false;
        const double dx = pos.x() - s.panLast->x();
        s.panLast = pos;
        return s.panBy(dx, s.candles.size());
    }
    void end() override {
        canvas_.state_.panning = false;
        canvas_.state_.panLast.reset();
    }

private:
    DesktopChartCanvas& canvas_;
};

class DesktopChartCanvas::PriceScaleDrag : public CanvasDrag {
public:
    PriceScaleDrag(DesktopChartCanvas& canvas, QPointF start)
        : canvas_(canvas)
        , last_(start) {}
    bool update(QPointF pos, const ChartCoords*) override {
        canvas_.state_.stretchPrices(pos.y() - last_.y());
        last_ = pos;
        return true;
    }
    void end() override { canvas_.state_.priceScaleDragging = false; }
    bool showsRowResizeCursor() const override { return true; }

private:
    DesktopChartCanvas& canvas_;
    QPointF last_;
};

// ---- the canvas ------------------------------------------------------------------------------

namespace {

// A press moves further than this before it counts as a drag (a mouse's precision).
constexpr double kDragSlop = 2;
// The second press of a double tap lies at most this far from the first.
constexpr double kDoubleTapSlop = 100;
// Repeated secondary presses cycle through the layers under them.
constexpr double kRightClickRepeatDistance = 8;
constexpr qint64 kRightClickRepeatMs = 700;
// One wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

DesktopChartCanvas::HistorySource& historySource() {
    static DesktopChartCanvas::HistorySource source;
    return source;
}

std::function<qint64()>& wallClock() {
    static std::function<qint64()> clock;
    return clock;
}

bool isPanelKind(IndicatorKind kind) {
    return axis(kind) == IndicatorAxis::panel;
}

} // namespace

void DesktopChartCanvas::setHistorySource(HistorySource source) {
    historySource() = std::move(source);
}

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
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(1, 1);

    tapTimer_.setSingleShot(true);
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

    subscriptions_ = new QObject(this);
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.watch(chartSettingsProvider, subscriptions_, [this](const ChartSettings& s) {
            settings_ = s;
            palette_ = s.toPalette();
            frameCache_.clear();
            rebuild();
        });
        // A frozen price is drawn faint until the feed answers again; the whole frame is
        // painted anew, since the kept frame holds the tags as they were.
        scope.watch(feedHealthProvider, subscriptions_, [this](const FeedHealth& health) {
            // Before the first answer nothing is frozen yet: the tags show the last close.
            feedSeenLive_ = feedSeenLive_ || health.live;
            const bool stale = feedSeenLive_ && !health.live;
            if (feedStale_ == stale)
                return;
            feedStale_ = stale;
            frameCache_.clear();
            update();
        });
        scope.listen(marketFeedProvider, subscriptions_,
                     [this](const state::AsyncValue<QuoteMap>& value) {
                         if (!value.data)
                             return;
                         const auto it = value.data->constFind(params_.symbol);
                         if (it != value.data->constEnd())
                             onQuotes(*it);
                     });
    }
    if (!palette_)
        palette_ = settings_.toPalette();
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { rebuild(); });

    // Start: the toolbar's zoom reaches this canvas from now on.
    if (params_.controller) {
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
    drag_.reset();
    layers_.clear();
}

void DesktopChartCanvas::setParams(Params params) {
    const bool symbolChanged = params.symbol != params_.symbol;
    const bool keyChanged = symbolChanged || params.timeframe != params_.timeframe;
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
        candlesChanged();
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

// ---- history and live prices -----------------------------------------------------------------

void DesktopChartCanvas::loadHistory(bool silent) {
    runHistoryLoad(silent);
}

QCoro::Task<> DesktopChartCanvas::runHistoryLoad(bool silent) {
    QPointer<DesktopChartCanvas> self(this);
    if (!silent) {
        state_.loading = true;
        state_.error.reset();
        rebuild();
    }
    const quint64 generation = loadGeneration_;
    const QString symbol = params_.symbol;
    const QString timeframe = apiTimeframe(params_.timeframe);
    Candles fresh;
    try {
        // One await per statement: awaits inside a conditional expression are not safe with
        // every compiler.
        QJsonArray rows;
        if (const HistorySource& source = historySource())
            rows = co_await source(symbol, timeframe);
        else
            rows = co_await ApiService::instance().getHistory(symbol, timeframe);
        fresh = candlesFromHistory(rows);
    } catch (const std::exception& e) {
        qWarning().noquote() << "[DesktopChart] history load failed:" << e.what();
        fresh.clear();
    } catch (...) {
        qWarning().noquote() << "[DesktopChart] history load failed: unknown error";
        fresh.clear();
    }
    // The window has gone, or moved on to another symbol or timeframe: the answer is dropped.
    if (!self || generation != self->loadGeneration_)
        co_return;
    self->applyHistory(std::move(fresh));
}

void DesktopChartCanvas::applyHistory(Candles fresh) {
    if (!fresh.isEmpty()) {
        std::optional<qint64> previousLast;
        if (!state_.candles.isEmpty())
            previousLast = state_.candles.last().time;
        qsizetype newBars = 0;
        if (previousLast) {
            for (qsizetype i = fresh.size() - 1; i >= 0 && fresh[i].time > *previousLast; --i)
                ++newBars;
        }
        state_.candles = std::move(fresh);
        followNewBars(newBars);
        state_.error.reset();
        candlesChanged();
    } else if (state_.candles.isEmpty()) {
        state_.error = loadErrorText();
    }
    state_.loading = false;
    rebuild();
}

void DesktopChartCanvas::candlesChanged(bool onlyNewestPrices) {
    ++candlesRevision_;
    if (onlyNewestPrices)
        ++revisions_.newest;
    else
        ++revisions_.history;
}

void DesktopChartCanvas::seedLivePrices() {
    if (!state::ProviderScope::hasCurrent())
        return;
    const auto value = state::ProviderScope::current().read(marketFeedProvider);
    if (!value.data)
        return;
    const auto it = value.data->constFind(params_.symbol);
    if (it == value.data->constEnd())
        return;
    const auto last = lastGoodPrice();
    const auto bid = ::json::toQuotePrice(it->value(QLatin1String("bid")), last, params_.symbol);
    if (!bid)
        return;
    state_.liveBid = *bid;
    if (const auto ask =
            ::json::toQuotePrice(it->value(QLatin1String("ask")), *bid, params_.symbol))
        state_.liveAsk = *ask;
}

std::optional<double> DesktopChartCanvas::lastGoodPrice() const {
    if (state_.liveBid > 0)
        return state_.liveBid;
    if (!state_.candles.isEmpty() && state_.candles.last().close > 0)
        return state_.candles.last().close;
    return std::nullopt;
}

void DesktopChartCanvas::onQuotes(const QJsonObject& quote) {
    // A quote that is not a price, or one a hundredfold off the last good one, changes
    // nothing: the chart keeps its last good candle and live line.
    const auto bid =
        ::json::toQuotePrice(quote.value(QLatin1String("bid")), lastGoodPrice(), params_.symbol);
    if (!bid)
        return;
    state_.liveBid = *bid;
    if (const auto ask =
            ::json::toQuotePrice(quote.value(QLatin1String("ask")), *bid, params_.symbol))
        state_.liveAsk = *ask;
    applyLiveTick(*bid);
}

void DesktopChartCanvas::applyLiveTick(double price) {
    const TickFold fold = foldLiveTick(state_.candles, price, nowMs(), tfSeconds());
    if (fold == TickFold::unchanged)
        return;
    if (fold == TickFold::appended)
        followNewBars(1);
    const bool runsCurrent = seriesRevision_ == candlesRevision_;
    candlesChanged(fold == TickFold::updated && runsCurrent);
    if (runsCurrent) {
        // Only the newest candle moved, or one opened: fold it into the running indicators.
        for (IndicatorRun& run : indicatorRuns_) {
            if (fold == TickFold::appended)
                run.appendNewest(state_.candles);
            else
                run.updateNewest(state_.candles);
        }
        seriesRevision_ = candlesRevision_;
    }
    rebuildAfterQuote();
}

void DesktopChartCanvas::rebuildAfterQuote() {
    ++rebuildCount_;
    syncOverlays();
    updateCursor();
    // A quote that leaves the view as it was repaints only what it moved; the rest of the
    // window keeps its pixels.
    const std::optional<QRegion> area = quoteArea();
    if (!area) {
        update();
        return;
    }
    // A pixel more all round, so a device pixel ratio that is not whole cannot round any of it
    // away; what lies outside the quote's parts comes from the kept frame as it was.
    QRegion grown;
    for (const QRect& r : *area)
        grown += r.adjusted(-1, -1, 1, 1);
    update(grown);
}

std::optional<QRegion> DesktopChartCanvas::quoteArea() {
    if (state_.candles.isEmpty())
        return std::nullopt;
    const QSizeF frameSize = size();
    const std::optional<ChartCoords> coords =
        state_.coordsFor(frameSize, state_.candles, panelCount(), state_.liveBid, state_.liveAsk);
    if (!coords)
        return std::nullopt;
    return frameCache_.damageFor(DesktopChartPainter(frameInputs(*coords)), frameSize,
                                 devicePixelRatioF());
}

// ---- viewport --------------------------------------------------------------------------------

void DesktopChartCanvas::followNewBars(qsizetype newBars) {
    if (newBars <= 0)
        return;
    // The scroll counts candles back from the newest one, so a new bar moves a scrolled-back view
    // along unless the scroll grows with it.
    if (settings_.autoFollow)
        state_.resetToLive();
    else if (state_.scrollBars > 0)
        state_.scrollBars = std::min(state_.scrollBars + double(newBars),
                                     ChartViewport::maxScroll(state_.candles.size()));
}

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
    if (state_.zoomCandleBy(ChartViewport::kToolbarZoomFactor, state_.candles.size()))
        rebuild();
}

void DesktopChartCanvas::zoomOut() {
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

void DesktopChartCanvas::rebuild() {
    ++rebuildCount_;
    syncOverlays();
    updateCursor();
    update();
}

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
        const double left = std::clamp(plotWidth - state_.rightGap - 8, 0.0, plotWidth);
        handle_->move(int(std::round(left)), height() - handle_->height());
        handle_->setActive(state_.shiftDragging || state_.shiftHover);
    }
    handle_->setVisible(bool(coords));

    for (const auto& layer : layers_)
        layer->syncOverlays();
}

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

ChartPaintInputs DesktopChartCanvas::frameInputs(const ChartCoords& coords) {
    ChartPaintInputs in;
    in.candles = state_.candles;
    in.palette = palette_;
    in.coords = coords;
    in.digits = digits();
    in.tfSeconds = tfSeconds();
    in.lastClose = state_.candles.constLast().close;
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
            if (index && *index >= 0 && *index < state_.candles.size())
                in.hoverIndex = index;
        }
    }
    in.tradeLines = state_.tradeLines + state_.pendingLines;
    in.selectedTradeId = state_.selectedTradeId;
    in.ghostHandles = state_.ghostHandles;
    in.alertLines = state_.alertLines;

    if (seriesRevision_ != candlesRevision_ || seriesConfigs_ != params_.indicators) {
        indicatorRuns_.clear();
        indicatorRuns_.reserve(params_.indicators.size());
        for (const IndicatorConfig& config : params_.indicators)
            indicatorRuns_.emplace_back(config, state_.candles);
        seriesRevision_ = candlesRevision_;
        seriesConfigs_ = params_.indicators;
        ++revisions_.history;
    }
    for (const IndicatorRun& run : indicatorRuns_)
        (isPanelKind(run.config().kind) ? in.panelSeries : in.overlaySeries).append(run.series());

    in.drawings = params_.drawings;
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
    if (frameSize != state_.lastSize)
        state_.lastSize = frameSize;
    const std::optional<ChartCoords> coords =
        state_.coordsFor(frameSize, state_.candles, panelCount(), state_.liveBid, state_.liveAsk);
    if (!coords) {
        p.fillRect(rect(), background);
        return;
    }
    for (CanvasLayer* layer : layersFor(CanvasPhase::frame))
        layer->prepareFrame(*coords);
    const DesktopChartPainter painter(frameInputs(*coords));
    frameCache_.paint(p, painter, frameSize);
}

void DesktopChartCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncOverlays();
}

// ---- pointer dispatch ------------------------------------------------------------------------

void DesktopChartCanvas::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (event->button() == Qt::RightButton) {
        onSecondaryPress(pos, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A second press while a tap waits is the start of a double tap.
    if (tapTimer_.isActive()) {
        if (QLineF(pos, pendingTapPos_).length() <= kDoubleTapSlop) {
            tapTimer_.stop();
            secondTapDown_ = true;
            state_.doubleTapPos = pos;
        } else {
            flushPendingTap();
        }
    }
    leftDown_ = true;
    dragging_ = false;
    dragIgnored_ = false;
    pressPos_ = pos;
    pressGlobalPos_ = event->globalPosition().toPoint();
}

void DesktopChartCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        onSecondaryPress(event->position(), event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Some platforms deliver the second press only as this event.
    if (!secondTapDown_) {
        tapTimer_.stop();
        secondTapDown_ = true;
        state_.doubleTapPos = event->position();
        leftDown_ = true;
        dragging_ = false;
        dragIgnored_ = false;
        pressPos_ = event->position();
        pressGlobalPos_ = event->globalPosition().toPoint();
    }
}

void DesktopChartCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (!leftDown_ || !(event->buttons() & Qt::LeftButton)) {
        if (event->buttons() == Qt::NoButton)
            onHover(pos);
        return;
    }
    if (!dragging_) {
        if (QLineF(pos, pressPos_).length() <= kDragSlop)
            return;
        dragging_ = true;
        // A moving second press is a drag, not a double tap.
        secondTapDown_ = false;
        state_.doubleTapPos.reset();
        onPanStart(pressPos_, pressGlobalPos_);
    }
    onPanUpdate(pos);
}

void DesktopChartCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !leftDown_)
        return;
    leftDown_ = false;
    if (dragging_) {
        dragging_ = false;
        onPanEnd();
        return;
    }
    if (secondTapDown_) {
        secondTapDown_ = false;
        onDoubleTap();
        return;
    }
    pendingTapPos_ = event->position();
    pendingTapGlobalPos_ = event->globalPosition().toPoint();
    tapTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void DesktopChartCanvas::flushPendingTap() {
    if (!tapTimer_.isActive())
        return;
    tapTimer_.stop();
    onTapUp(pendingTapPos_, pendingTapGlobalPos_);
}

void DesktopChartCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    onHoverEnd();
}

void DesktopChartCanvas::wheelEvent(QWheelEvent* event) {
    event->accept();
    const QSizeF viewport = liveViewport();
    const double plotWidth = viewport.width() - kPriceAxisWidth;
    if (viewport.isEmpty() || !(plotWidth > 0))
        return;
    // Only the vertical movement counts. Positive means the wheel turned away from the user,
    // whatever way the platform is set to scroll.
    int delta = event->angleDelta().y();
    if (delta == 0 && event->angleDelta().x() == 0)
        delta = event->pixelDelta().y();
    if (event->inverted())
        delta = -delta;
    if (delta == 0)
        return;
    // Touchpads and fine wheels report a notch in several small steps: they zoom once per
    // notch's worth of movement, like a plain wheel's notch.
    if (event->phase() == Qt::ScrollBegin || (wheelRemainder_ > 0) != (delta > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    if (std::abs(wheelRemainder_) < kWheelNotch)
        return;
    const bool away = wheelRemainder_ > 0;
    wheelRemainder_ %= kWheelNotch;
    if (state_.wheelZoom(away, event->position().x(), plotWidth, state_.candles.size()))
        rebuild();
}

void DesktopChartCanvas::onHover(QPointF pos) {
    bool overDraggable = false;
    bool overAxis = false;
    if (const auto coords = buildCoords()) {
        overAxis = pos.x() > coords->plotRight() &&
                   pos.x() <= coords->plotRight() + kPriceAxisWidth && pos.y() >= 0 &&
                   pos.y() <= coords->plotHeight();
        const CanvasPointer at{pos, mapToGlobal(pos.toPoint()), *coords};
        for (CanvasLayer* layer : layersFor(CanvasPhase::hover)) {
            if (layer->isDraggableAt(at)) {
                overDraggable = true;
                break;
            }
        }
    }
    if (overDraggable == state_.hoverLineOrHandle && overAxis == state_.hoverPriceScale &&
        state_.hoverPos == pos)
        return;
    state_.hoverPos = pos;
    state_.hoverLineOrHandle = overDraggable;
    state_.hoverPriceScale = overAxis;
    rebuild();
}

void DesktopChartCanvas::onHoverEnd() {
    if (!state_.hoverPos && !state_.hoverLineOrHandle && !state_.hoverPriceScale)
        return;
    state_.hoverPos.reset();
    state_.hoverLineOrHandle = false;
    state_.hoverPriceScale = false;
    rebuild();
}

void DesktopChartCanvas::onTapUp(QPointF pos, QPoint globalPos) {
    const auto coords = buildCoords();
    if (!coords)
        return;
    const CanvasPointer at{pos, globalPos, *coords};
    if (params_.activeTool != DrawingTool::cursor) {
        for (CanvasLayer* layer : layersFor(CanvasPhase::toolTap)) {
            if (layer->toolTap(at))
                return;
        }
        return;
    }
    for (CanvasLayer* layer : layersFor(CanvasPhase::tap)) {
        if (layer->tap(at))
            return;
    }
    // A tap on the price axis beside the plot.
    const bool onAxis = pos.x() > coords->plotRight() &&
                        pos.x() <= coords->plotRight() + kPriceAxisWidth && pos.y() >= 0 &&
                        pos.y() <= coords->plotHeight();
    if (!onAxis)
        return;
    for (CanvasLayer* layer : layersFor(CanvasPhase::axisTap)) {
        if (layer->axisTap(at))
            return;
    }
}

void DesktopChartCanvas::onDoubleTap() {
    const std::optional<QPointF> pos = state_.doubleTapPos;
    state_.doubleTapPos.reset();
    const auto coords = buildCoords();
    if (pos && coords && pos->x() > coords->plotRight()) {
        state_.priceZoom = 1;
        rebuild();
        return;
    }
    resetToLive();
}

void DesktopChartCanvas::onSecondaryPress(QPointF pos, QPoint globalPos) {
    const auto coords = buildCoords();
    if (!coords)
        return;
    const CanvasPointer at{pos, globalPos, *coords};
    QList<LayerHit> hits;
    for (CanvasLayer* layer : layersFor(CanvasPhase::contextHits)) {
        const qsizetype before = hits.size();
        layer->collectHits(at, hits);
        for (qsizetype i = before; i < hits.size(); ++i)
            hits[i].layer_ = layer;
    }
    const qint64 now = nowMs();
    const bool repeated =
        state_.lastRightClickPos &&
        QLineF(*state_.lastRightClickPos, pos).length() < kRightClickRepeatDistance &&
        state_.lastRightClickTime && now - *state_.lastRightClickTime < kRightClickRepeatMs;
    if (hits.size() >= 2 && repeated)
        state_.rightClickCycleIndex = (state_.rightClickCycleIndex + 1) % int(hits.size());
    else
        state_.rightClickCycleIndex = 0;
    state_.lastRightClickPos = pos;
    state_.lastRightClickTime = now;

    if (!hits.isEmpty()) {
        const LayerHit& hit = hits[state_.rightClickCycleIndex];
        hit.layer()->openHitMenu(hit, globalPos);
        return;
    }
    const QPointF menuPoint =
        pos.x() > coords->plotRight() ? QPointF(coords->plotRight() - 1, pos.y()) : pos;
    for (CanvasLayer* layer : layersFor(CanvasPhase::contextEmpty)) {
        if (layer->openEmptyMenu(menuPoint, globalPos))
            return;
    }
}

void DesktopChartCanvas::onPanStart(QPointF pos, QPoint globalPos) {
    // A drag while a drawing tool is active does nothing from start to end.
    if (params_.activeTool != DrawingTool::cursor) {
        dragIgnored_ = true;
        return;
    }
    const auto coords = buildCoords();
    if (coords && pos.x() > coords->plotRight()) {
        drag_ = std::make_unique<PriceScaleDrag>(*this, pos);
        state_.priceScaleDragging = true;
        rebuild();
        return;
    }
    if (coords) {
        const CanvasPointer at{pos, globalPos, *coords};
        for (CanvasLayer* layer : layersFor(CanvasPhase::dragStart)) {
            if (auto drag = layer->startDrag(at)) {
                drag_ = std::move(drag);
                rebuild();
                return;
            }
        }
    }
    drag_ = std::make_unique<PanDrag>(*this);
    state_.panning = true;
    state_.panLast = pos;
    updateCursor();
}

void DesktopChartCanvas::onPanUpdate(QPointF pos) {
    if (dragIgnored_ || !drag_ || params_.activeTool != DrawingTool::cursor)
        return;
    const auto coords = buildCoords();
    if (drag_->update(pos, coords ? &*coords : nullptr))
        rebuild();
}

void DesktopChartCanvas::onPanEnd() {
    if (dragIgnored_) {
        dragIgnored_ = false;
        return;
    }
    if (!drag_)
        return;
    // Taken first: the drag's end may start work that outlives it.
    std::unique_ptr<CanvasDrag> drag = std::move(drag_);
    const bool wasPan = state_.panning;
    drag->end();
    if (wasPan)
        updateCursor();
    else
        rebuild();
}

} // namespace chart
