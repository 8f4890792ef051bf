#include "screens/chart/chart_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "platform/app_lifecycle.h"
#include "platform/preferences.h"
#include "platform/undivided_paint.h"
#include "providers/account_overview.h"
#include "providers/auth_provider.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_drawings_store.h"
#include "screens/chart/chart_object_panel.h"
#include "screens/chart/chart_pending.h"
#include "screens/chart/chart_positions.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_taps.h"
#include "services/api_service.h"
#include "state/poll_clock.h"
#include "widgets/line_icons.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace std::chrono_literals;
using phone_chart::DrawTool;

namespace chart_screen {

namespace {

constexpr auto alertsRefreshPeriod = 10s;

enum class BarIcon { plus, menu, location, close };

void paintBarIcon(QPainter& p, BarIcon icon, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (icon) {
    case BarIcon::plus:
        p.drawLine(QPointF(c.x() - r * 0.7, c.y()), QPointF(c.x() + r * 0.7, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r * 0.7), QPointF(c.x(), c.y() + r * 0.7));
        break;
    case BarIcon::menu:
        for (double dy : {-0.5, 0.0, 0.5})
            p.drawLine(QPointF(c.x() - r * 0.7, c.y() + dy * r),
                       QPointF(c.x() + r * 0.7, c.y() + dy * r));
        break;
    case BarIcon::location:
        p.drawEllipse(c, r * 0.5, r * 0.5);
        p.drawEllipse(c, r * 0.12, r * 0.12);
        for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
            p.drawLine(c + d * r * 0.5, c + d * r * 0.85);
        break;
    case BarIcon::close:
        p.drawLine(c + QPointF(-r * 0.5, -r * 0.5), c + QPointF(r * 0.5, r * 0.5));
        p.drawLine(c + QPointF(-r * 0.5, r * 0.5), c + QPointF(r * 0.5, -r * 0.5));
        break;
    }
    p.restore();
}

// A frameless icon button of the app bar.
class BarButton : public QAbstractButton {
public:
    BarButton(BarIcon icon, int iconSize, std::function<QColor()> colour, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
        , iconSize_(iconSize)
        , colour_(std::move(colour)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {40, 32}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box(0, 0, iconSize_, iconSize_);
        paintBarIcon(p, icon_, box.translated(QRectF(rect()).center() - box.center()), colour_());
    }

private:
    BarIcon icon_;
    int iconSize_;
    std::function<QColor()> colour_;
};

// The placement hint of the active drawing tool; a tap ends the tool.
class ToolHintPill : public QAbstractButton {
public:
    explicit ToolHintPill(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, QFont::DemiBold));
    }
    QSize sizeHint() const override {
        const int textWidth = fontMetrics().horizontalAdvance(text());
        return {12 + 14 + 6 + textWidth + 6 + 14 + 12, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(0xFF290880);
        fill.setAlphaF(0.92);
        const QRectF pill = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        p.setPen(QPen(QColor::fromRgba(0xFF7C3AED), 1.2));
        p.setBrush(fill);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        line_icons::paintGlyph(p, line_icons::Glyph::pencil,
                               QRectF(12, (height() - 14) / 2.0, 14, 14), Qt::white);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRectF(32, 0, width() - 64, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintBarIcon(p, BarIcon::close, QRectF(width() - 26, (height() - 14) / 2.0, 14, 14),
                     Qt::white);
    }
};

// The round button that brings the newest candle back into view.
class GoLiveButton : public QAbstractButton {
public:
    explicit GoLiveButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(40, 40);
        setToolTip(QStringLiteral("Go to live"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        p.setPen(Qt::NoPen);
        p.setBrush(c.pageBackground);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintBarIcon(p, BarIcon::location, QRectF(10, 10, 20, 20), c.textPrimary);
    }
};

} // namespace

// The app bar: symbol, timeframe and countdown, the crosshair and menu buttons.
class ChartAppBar : public QWidget {
public:
    ChartAppBar(ChartScreen* page, QWidget* parent)
        : QWidget(parent)
        , page_(page) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 6, 0);
        row->setSpacing(0);
        row->addStretch(1);
        crosshair = new BarButton(
            BarIcon::plus, 20,
            [page] {
                return page->display().showCrosshair ? AppColors::current().textPrimary
                                                     : AppColors::current().textSecondary;
            },
            this);
        crosshair->setObjectName(QStringLiteral("crosshairButton"));
        crosshair->setToolTip(QStringLiteral("Crosshair"));
        menu = new BarButton(
            BarIcon::menu, 22, [] { return AppColors::current().textPrimary; }, this);
        menu->setObjectName(QStringLiteral("menuButton"));
        menu->setToolTip(QStringLiteral("Menu"));
        row->addWidget(crosshair);
        row->addWidget(menu);
    }

    BarButton* crosshair;
    BarButton* menu;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppColors& c = AppColors::current();
        p.fillRect(rect(), c.pageBackground);
        const QFont symbolFont = AppTheme::font(15, QFont::ExtraBold);
        const QFont subFont = AppTheme::font(12);
        const QString symbol = page_->symbol();
        const QString sub = page_->subtitle();
        const int right = crosshair->geometry().left() - 4;
        p.setFont(symbolFont);
        p.setPen(c.textPrimary);
        const int symbolWidth = QFontMetrics(symbolFont).horizontalAdvance(symbol);
        const QRect symbolBox(10, 0, std::min(symbolWidth, std::max(right - 10, 0)), height());
        p.drawText(symbolBox, Qt::AlignVCenter | Qt::AlignLeft, symbol);
        p.setFont(subFont);
        p.setPen(c.textSecondary);
        const QRect subBox(symbolBox.right() + 1 + 8, 0, std::max(right - symbolBox.right() - 9, 0),
                           height());
        p.drawText(subBox, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(subFont).elidedText(sub, Qt::ElideRight, subBox.width()));
    }

private:
    ChartScreen* page_;
};

// The chart box: paints the chart and hands its input to the page.
class ChartBox : public QWidget {
public:
    ChartBox(ChartScreen* page, QWidget* parent)
        : QWidget(parent)
        , page_(page) {
        setMouseTracking(true);
    }
    // The page is going away: the box hands nothing more to it.
    void detach() { page_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const phone_chart::ChartPainter painter(page_->inputs_);
        const QSizeF size(this->size());
        frame_.paint(*this, p, [&painter, size](QPainter& canvas) { painter.paint(canvas, size); });
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        page_->onPointerDown(e->position());
        page_->taps_->press(e->position());
        page_->scale_->pointsChanged({e->position()});
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const bool held = e->buttons() & Qt::LeftButton;
        page_->onPointerMove(e->position(), !held);
        if (held) {
            page_->taps_->move(e->position());
            page_->scale_->pointsChanged({e->position()});
        } else if (page_->scale_->isActive()) {
            // The release went elsewhere: the grab was lost.
            page_->scale_->cancel();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        page_->onPointerUp();
        page_->taps_->release(e->position());
        page_->scale_->pointsChanged({});
    }
    bool event(QEvent* e) override {
        if (!page_)
            return QWidget::event(e);
        switch (e->type()) {
        case QEvent::TouchBegin:
            // A touch on a control over the chart (the tool hint, the go-live button, the
            // panels) is that control's: left unaccepted, it reaches it as a mouse click.
            if (const auto* touch = static_cast<QTouchEvent*>(e);
                !touch->points().isEmpty() &&
                childAt(touch->points().first().position().toPoint())) {
                e->ignore();
                return false;
            }
            page_->onTouch(static_cast<QTouchEvent*>(e));
            e->accept();
            return true;
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            page_->onTouch(static_cast<QTouchEvent*>(e));
            e->accept();
            return true;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
        case QEvent::UngrabMouse:
            // A gesture that loses its input ends (not once the page is going away).
            if (page_)
                page_->scale_->cancel();
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }
    void wheelEvent(QWheelEvent* e) override { page_->onWheel(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        page_->taps_->doubleTap();
        page_->onPointerDown(e->position());
        page_->scale_->pointsChanged({e->position()});
        page_->onDoubleTap(e->position());
    }

private:
    ChartScreen* page_;
    platform::UndividedFrame frame_;
};

namespace {

// The body: its every resize is a layout pass of the page.
class ChartBody : public QWidget {
public:
    ChartBody(std::function<void()> onResize, QWidget* parent)
        : QWidget(parent)
        , onResize_(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent*) override { onResize_(); }

private:
    std::function<void()> onResize_;
};

} // namespace

} // namespace chart_screen

using namespace chart_screen;

ChartScreen::ChartScreen(const QString& symbol, bool pushed, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , requestedSymbol_(symbol)
    , pushed_(pushed) {
    setObjectName(QStringLiteral("chartScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    appBar_ = new ChartAppBar(this, this);
    appBar_->setObjectName(QStringLiteral("chartAppBar"));
    appBar_->setFixedHeight(44);
    column->addWidget(appBar_);
    body_ = new ChartBody(
        [this] {
            bodySized_ = true;
            layoutPass();
        },
        this);
    body_->setObjectName(QStringLiteral("chartBody"));
    column->addWidget(body_, 1);

    chartBox_ = new ChartBox(this, body_);
    chartBox_->setObjectName(QStringLiteral("chartBox"));
    taps_ = new TapRecognizer([this](const QPointF& p) { onTapChart(p); }, this);
    scale_ = std::make_unique<ScaleRecognizer>(
        ScaleRecognizer::Handlers{[this](const QPointF& p) { onScaleStart(p); },
                                  [this](const ScaleUpdate& u) { onScaleUpdate(u); },
                                  [this] { onScaleEnd(); }},
        QGuiApplication::styleHints()->startDragDistance());
    chartBox_->setAttribute(Qt::WA_AcceptTouchEvents);
    // The trade drawer under the chart.
    tradeDrawer_ = new chart_screen::TradeDrawer(body_);
    connectTradeDrawer();

    auto* hint = new ToolHintPill(chartBox_);
    hint->setObjectName(QStringLiteral("toolHint"));
    hint->hide();
    connect(hint, &QAbstractButton::clicked, this, [this] { setDrawTool(DrawTool::none); });
    toolHint_ = hint;

    goLive_ = new GoLiveButton(chartBox_);
    goLive_->setObjectName(QStringLiteral("goLiveButton"));
    goLive_->hide();
    connect(goLive_, &QAbstractButton::clicked, this, [this] {
        viewport_.goToLive(chartSize_, candles_.candles.size());
        rebuild();
    });

    positionsChip_ = new QFrame(chartBox_);
    positionsChip_->setObjectName(QStringLiteral("positionsChip"));
    auto* chipRow = new QHBoxLayout(positionsChip_);
    chipRow->setSpacing(6);
    chipRow->setContentsMargins(8, 4, 8, 4);
    positionsChipIcon_ = makePositionsChipIcon(positionsChip_);
    chipRow->addWidget(positionsChipIcon_);
    positionsChipText_ = new QLabel(positionsChip_);
    positionsChipText_->setTextFormat(Qt::PlainText);
    chipRow->addWidget(positionsChipText_);
    positionsChip_->hide();

    // Slots of the selected-object panel and of the trade panel (on top of it).
    selectedPanel_ = new SelectedObjectPanel(this, chartBox_);
    selectedPanel_->setObjectName(QStringLiteral("selectedPanel"));
    tradeInfoPanel_ = new TradeInfoPanel(this, chartBox_);
    tradeInfoPanel_->setObjectName(QStringLiteral("tradeInfoPanel"));

    connect(appBar_->crosshair, &QAbstractButton::clicked, this, [this] { toggleCrosshair(); });
    connect(appBar_->menu, &QAbstractButton::clicked, this, [this] { openMenu(); });
    const auto restyle = [this] {
        const QColor border = AppColors::current().border;
        positionsChip_->setStyleSheet(
            QStringLiteral("#positionsChip { background: rgba(0, 0, 0, 191); border: 1px solid "
                           "%1; border-radius: 6px; } QLabel { color: white; }")
                .arg(border.name(QColor::HexArgb)));
        update();
    };
    connect(&AppTheme::instance(), &AppTheme::changed, this, restyle);
    restyle();

    // Resume: the application is active again.
    connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::resumed, this,
            [this] { onResumed(); });

    connect(&chart_screen::DrawingsStore::instance(), &chart_screen::DrawingsStore::changed, this,
            &ChartScreen::onShapesWritten);

    auto& scope = state::ProviderScope::current();
    // The feed polls what the Markets tab lists; this page's symbol is added as long as it shows.
    feedScope_ = &scope;
    scope.notifier(openChartSymbolsProvider).add(symbol_);
    scope.listen(marketFeedProvider, this,
                 [this](const state::AsyncValue<QuoteMap>&) { onQuotes(); });
    scope.watch(selectedAccountProvider, this, [this](qint64) { onOverview(); });
    scope.watch(accountOverviewProvider, this,
                [this](const state::AsyncValue<OverviewSnapshotRecord>&) { onOverview(); });

    // On the next turn of the event loop, so that the loads a derived page gives are the ones
    // that run.
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
}

ChartScreen::~ChartScreen() {
    if (state::ProviderScope::hasCurrent() && &state::ProviderScope::current() == feedScope_)
        feedScope_->notifier(openChartSymbolsProvider).remove(symbol_);
    // The chart box outlives this part of the page.
    chartBox_->detach();
}

// Synchronous, so that the times, the document and the key all belong to the symbol the
// drawings are shown on: nothing can switch the symbol or the lists halfway.
QCoro::Task<> ChartScreen::saveShapesForSymbol() {
    drawings_.setTimesFromIndices(candles_.candles);
    const QString key = currentShapesKey();
    auto& store = chart_screen::DrawingsStore::instance();
    // Lists read under another key belong to another user: a page still open when the session
    // changed must not put them under the new user's key. It reads that user's lists instead.
    if (!shapesKey_.isEmpty() && key != shapesKey_) {
        loadShapesForSymbol();
        co_return;
    }
    quint64 seen = shapesKey_.isEmpty() ? store.revision(key) : shapesRevision_;
    switch (store.write(key, chart_screen::drawingsDocument(drawings_), seen, this)) {
    case chart_screen::DrawingsStore::Write::written:
        shapesKey_ = key;
        shapesRevision_ = seen;
        break;
    case chart_screen::DrawingsStore::Write::stale:
        // Another page of the symbol changed the drawings since these lists were read: writing
        // them would drop its change. Its lists are shown instead.
        qWarning().noquote() << "[chart_screen] drawings changed elsewhere, read again";
        loadShapesForSymbol();
        break;
    case chart_screen::DrawingsStore::Write::failed:
        qWarning().noquote() << "[chart_screen] drawings not saved under" << key;
        break;
    }
    co_return;
}

QString ChartScreen::currentShapesKey() const {
    return chart_screen::shapeKey(state::ProviderScope::current().read(authProvider).dbUser,
                                  symbol_);
}

void ChartScreen::loadShapesForSymbol() {
    drawings_.clearObjects();
    drawings_.selected.reset();
    drawings_.selectedId.reset();
    const QString key = currentShapesKey();
    const chart_screen::DrawingsStore::Stored stored =
        chart_screen::DrawingsStore::instance().read(key);
    shapesKey_ = key;
    shapesRevision_ = stored.revision;
    if (stored.notText) {
        // A value that is not a text: nothing to show, said once on the console.
        qWarning().noquote() << "[chart_screen] swallowed";
        rebuild();
        return;
    }
    if (!stored.text || stored.text->isEmpty()) {
        rebuild();
        return;
    }
    chart_screen::readDrawingsDocument(*stored.text, candles_.candles, drawings_);
    rebuild();
}

void ChartScreen::onShapesWritten(const QString& key, const QObject* writer) {
    if (writer == this || key != shapesKey_)
        return;
    // A drag under way here would write its lists back over the other page's change.
    gesture_ = {};
    loadShapesForSymbol();
}

QCoro::Task<> ChartScreen::start() {
    QPointer<ChartScreen> self(this);
    loadChartSymbols();
    loadAlerts();
    loadShapesForSymbol();
    QCoro::Task<> settings = loadChartSettings();
    alertsTimer_ = state::PollClock::current().every(this, alertsRefreshPeriod,
                                                     [this] { refreshAlertsFromServer(); });
    // The first history request waits for the stored timeframe.
    try {
        co_await std::move(settings);
    } catch (...) {
        if (self)
            qWarning().noquote() << "[chart_screen] swallowed";
    }
    if (!self)
        co_return;
    loadHistory();
}

void ChartScreen::loadHistory() {
    fetchHistory();
}

QCoro::Task<> ChartScreen::fetchHistory() {
    QPointer<ChartScreen> self(this);
    try {
        const QString symbol = symbol_;
        const chart::TF tf = candles_.tf;
        const QString query = chart::apiTimeframe(tf);
        qDebug().noquote()
            << QStringLiteral("[Chart] Fetching history for %1 %2...").arg(symbol, query);
        const QJsonArray rows = co_await ApiService::instance().getHistory(symbol, query);
        qDebug().noquote() << QStringLiteral("[Chart] Found %1 candles.").arg(rows.size());
        if (!self)
            co_return;
        // The page moved on while this answer travelled: it belongs to another series, and
        // taking it would show it under the wrong label and anchor the drawings to it.
        if (symbol != symbol_ || tf != candles_.tf)
            co_return;
        candles_.candles = CandleState::readHistory(rows);
        drawings_.resyncShapesFromTimestamps(candles_.candles);
        if (!candles_.candles.isEmpty()) {
            // Whatever auto-follow says, a fresh series opens at its newest candle.
            jumpToNewest_ = true;
            drawings_.remapTimeAnchoredObjects(candles_.candles);
        }
        rebuild();
    } catch (const std::exception& e) {
        if (self)
            qWarning().noquote() << QStringLiteral("❌ Chart Error: ") + QString::fromUtf8(e.what());
    } catch (...) {
        if (self)
            qWarning().noquote() << QStringLiteral("❌ Chart Error: unknown error");
    }
}

void ChartScreen::setSymbol(const QString& symbol) {
    if (symbol == requestedSymbol_)
        return;
    requestedSymbol_ = symbol;
    changeSymbol(symbol);
}

QCoro::Task<> ChartScreen::changeSymbol(QString symbol) {
    QPointer<ChartScreen> self(this);
    // Saved under the old symbol: it has not changed yet.
    try {
        co_await saveShapesForSymbol();
    } catch (...) {
        if (self)
            qWarning().noquote() << "[chart_screen] swallowed";
    }
    // A later change supersedes this one.
    if (!self || requestedSymbol_ != symbol)
        co_return;
    if (state::ProviderScope::hasCurrent() && &state::ProviderScope::current() == feedScope_) {
        feedScope_->notifier(openChartSymbolsProvider).add(symbol);
        feedScope_->notifier(openChartSymbolsProvider).remove(symbol_);
    }
    symbol_ = symbol;
    // Nothing of the old symbol may be drawn or priced under the new one: its quote, and the
    // candles the new symbol's bids would otherwise be folded into. The page shows its loading
    // state until the new history and quote arrive.
    candles_.clearSeries();
    loadHistory();
    loadShapesForSymbol();
    onOverview();
    rebuild();
}

void ChartScreen::onResumed() {
    loadHistory();
    refreshAlertsFromServer();
}

void ChartScreen::onQuotes() {
    const auto& value = state::ProviderScope::current().read(marketFeedProvider);
    if (!value.hasValue() || value.isLoading || value.hasError())
        return;
    takeQuotes(value.value());
}

void ChartScreen::takeQuotes(const QuoteMap& quotes) {
    const double bid = candles_.takeQuote(quotes, symbol_);
    if (bid <= 0)
        return;
    onLivePriceUpdate(bid);
    rebuild();
}

void ChartScreen::onLivePriceUpdate(double bid) {
    const CandleState::Fold fold = candles_.onLivePriceUpdate(bid);
    if (fold == CandleState::Fold::opened && viewport_.autoFollow)
        viewport_.scroll = viewport_.maxScroll(
            QSizeF(viewport_.plotWidth + phone_chart::ChartPainter::priceAxisWidth,
                   chartSize_.height()),
            candles_.candles.size());
}

ChartView ChartScreen::view() const {
    const DisplaySettings& d = display_;
    return {
        chartSize_, candles_.candles, {d.rsiOn, d.stochOn, d.macdOn, d.atrOn, d.adxOn, d.willROn}};
}

void ChartScreen::onOverview() {
    auto& scope = state::ProviderScope::current();
    const qint64 account = scope.read(selectedAccountProvider);
    const auto value = scope.read(accountOverviewProvider);
    // Reloading after an invalidation, the overview still holds the snapshot from before the
    // action that invalidated it; taking it would put back what that action just changed.
    if (value.isLoading && value.hasValue() && value.value().accountId == account)
        return;
    takeOverview(account_overview::snapshotFor(value, account), account);
}

void ChartScreen::takeOverview(const std::optional<OverviewSnapshotRecord>& snapshot,
                               qint64 selectedAccountId) {
    const chart_screen::PendingHold held = holdPendingOrders();
    trading_.takeSnapshot(snapshot, symbol_, selectedAccountId);
    followPendingOrders(held);
    rebuild();
}

QString ChartScreen::subtitle() const {
    return chart::label(candles_.tf) + QStringLiteral(" | ") + candles_.candleRemainingText();
}

bool ChartScreen::isWideScreen() const {
    const QWidget* w = window();
    return w->width() > w->height();
}

void ChartScreen::resizeEvent(QResizeEvent* event) {
    appBar_->setFixedHeight(isWideScreen() ? 32 : 44);
    QWidget::resizeEvent(event);
}

void ChartScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void ChartScreen::rebuild() {
    layoutPass();
}

void ChartScreen::layoutPass() {
    const bool wide = isWideScreen();
    appBar_->setFixedHeight(wide ? 32 : 44);
    const double width = body_->width();
    const double height = body_->height();
    const double drawer = trading_.drawerHeight(wide);
    const double chartHeight = std::max(height - drawer, 1.0);
    chartSize_ = QSizeF(width, chartHeight);
    viewport_.plotWidth = std::max(width - phone_chart::ChartPainter::priceAxisWidth, 1.0);
    const qsizetype candleCount = candles_.candles.size();
    if (jumpToNewest_ && bodySized_) {
        jumpToNewest_ = false;
        viewport_.scroll = viewport_.maxScroll(
            QSizeF(viewport_.plotWidth + phone_chart::ChartPainter::priceAxisWidth, chartHeight),
            candleCount);
    }
    const double maxScroll = viewport_.maxScroll(chartSize_, candleCount);
    if (viewport_.scroll > maxScroll)
        viewport_.scroll = maxScroll;
    if (viewport_.scroll < 0)
        viewport_.scroll = 0;

    const QuoteMap quotes = liveQuotes();
    fillPainterInputs(trading_.tradePnlMaps(symbol_, &quotes));

    const int w = int(width);
    const int hc = int(std::ceil(chartHeight));
    chartBox_->setGeometry(0, 0, w, hc);
    placeTradeDrawer(QRect(0, hc, w, int(drawer)));

    const QString hint = drawings_.toolHint();
    toolHint_->setVisible(!hint.isEmpty());
    if (!hint.isEmpty()) {
        toolHint_->setText(hint);
        const QSize size = toolHint_->sizeHint().boundedTo(QSize(w, 32));
        toolHint_->setGeometry((w - size.width()) / 2, 16, size.width(), size.height());
        toolHint_->raise();
    }
    const bool showLive = !viewport_.isAtLive(chartSize_, candleCount);
    goLive_->setVisible(showLive);
    if (showLive)
        goLive_->move(w - 76 - goLive_->width(), hc - 38 - goLive_->height());

    showPositionsChip();
    selectedPanel_->refresh();
    tradeInfoPanel_->refresh();
    for (QWidget* panel :
         {static_cast<QWidget*>(selectedPanel_), static_cast<QWidget*>(tradeInfoPanel_)}) {
        const int panelHeight = std::max(panel->sizeHint().height(), 0);
        panel->setGeometry(0, hc - 34 - panelHeight, w, panelHeight);
    }
    tradeInfoPanel_->raise();

    chartBox_->update();
    appBar_->update();
    refreshEndDrawer();
}

void ChartScreen::fillPainterInputs(const TradePnlMaps& pnl) {
    phone_chart::ChartPainterInputs& in = inputs_;
    const DisplaySettings& d = display_;
    in.palette = d.palette;
    in.candles = candles_.candles;
    in.scroll = viewport_.scroll;
    in.barWidth = viewport_.barWidth;
    in.rightShift = viewport_.rightShift;
    in.digits = digitsForSymbol(symbol_);
    in.crossPos = viewport_.crossPos;
    in.crossIndex = viewport_.crossIndex;
    in.bid = candles_.bid();
    in.ask = candles_.ask(symbol_);
    in.showGrid = d.showGrid;
    in.showBidAsk = d.showBidAsk;
    in.showCrosshair = d.showCrosshair;
    in.subPanelFraction = viewport_.subPanelFraction;
    in.showGhost = d.showGhost;
    in.priceZoom = viewport_.priceZoom;

    in.smaOn = d.smaOn;
    in.smaPeriod = d.smaPeriod;
    in.smaColor = d.smaColor;
    in.emaOn = d.emaOn;
    in.emaPeriod = d.emaPeriod;
    in.emaColor = d.emaColor;
    in.bbOn = d.bbOn;
    in.bbPeriod = d.bbPeriod;
    in.bbStdDev = d.bbStdDev;
    in.bbColor = d.bbColor;
    in.rsiOn = d.rsiOn;
    in.rsiPeriod = d.rsiPeriod;
    in.rsiColor = d.rsiColor;
    in.stochOn = d.stochOn;
    in.stochKPeriod = d.stochKPeriod;
    in.stochDPeriod = d.stochDPeriod;
    in.stochKColor = d.stochKColor;
    in.stochDColor = d.stochDColor;
    in.macdOn = d.macdOn;
    in.macdFast = d.macdFast;
    in.macdSlow = d.macdSlow;
    in.macdSignal = d.macdSignal;
    in.macdColor = d.macdColor;
    in.macdSignalColor = d.macdSignalColor;
    in.vwapOn = d.vwapOn;
    in.vwapColor = d.vwapColor;
    in.atrOn = d.atrOn;
    in.atrPeriod = d.atrPeriod;
    in.atrColor = d.atrColor;
    in.adxOn = d.adxOn;
    in.adxPeriod = d.adxPeriod;
    in.adxColor = d.adxColor;
    in.plusDiColor = d.plusDiColor;
    in.minusDiColor = d.minusDiColor;
    in.willROn = d.willROn;
    in.willRPeriod = d.willRPeriod;
    in.willRColor = d.willRColor;
    in.ichimokuOn = d.ichimokuOn;
    in.tenkanPeriod = d.tenkanPeriod;
    in.kijunPeriod = d.kijunPeriod;
    in.senkouBPeriod = d.senkouBPeriod;
    in.tenkanColor = d.tenkanColor;
    in.kijunColor = d.kijunColor;
    in.senkouAColor = d.senkouAColor;
    in.senkouBColor = d.senkouBColor;
    in.indicatorOpacity = d.indicatorOpacity;
    in.shapesOpacity = d.shapesOpacity;

    in.alerts = trading_.alertsForSymbol(symbol_);
    in.fibs = drawings_.fibs;
    in.rays = drawings_.rays;
    in.channels = drawings_.channels;
    in.hLines = drawings_.hLines;
    in.pendingOrders = trading_.pendingOrders;
    in.pendingColorOf = [palette = d.palette](const phone_chart::PendingOrder& order) {
        return TradingOverlay::pendingColor(order, palette);
    };
    const QuoteMap quotes = liveQuotes();
    in.pendingTpPnl = trading_.pendingPnl(symbol_, true, &quotes);
    in.pendingSlPnl = trading_.pendingPnl(symbol_, false, &quotes);
    in.tradeTpPnl = pnl.tp;
    in.tradeSlPnl = pnl.sl;
    in.vLines = drawings_.vLines;
    in.trendLines = drawings_.trendLines;
    in.boxes = drawings_.boxes;
    in.ellipses = drawings_.ellipses;
    in.textLabels = drawings_.textLabels;
    in.arrows = drawings_.arrows;
    in.eqChannels = drawings_.eqChannels;

    in.drawTool = drawings_.drawTool;
    in.trendP1 = drawings_.trendP1;
    in.boxP1 = drawings_.boxP1;
    in.fibP1 = drawings_.fibP1;
    in.rayP1 = drawings_.rayP1;
    in.channelP1 = drawings_.channelP1;
    in.ellipseP1 = drawings_.ellipseP1;
    in.arrowP1 = drawings_.arrowP1;
    in.eqChannelP1 = drawings_.eqChannelP1;
    in.eqChannelP2 = drawings_.eqChannelP2;
    in.cursor = cursor_;
    in.selected = drawings_.selected;
    in.openTrades = trading_.openTrades;
    in.slTpDragTradeId = trading_.slTpDragTradeId;
    in.slTpDragField = trading_.slTpDragField;
    in.slTpDragPrice = trading_.slTpDragPrice;
    in.selectedTradeId = trading_.selectedTradeId;
}

void ChartScreen::onPointerDown(const QPointF& pos) {
    pointerDown_ = true;
    cursor_ = pos;
    if (viewport_.setCrossFromLocal(pos, view(), display_.showCrosshair))
        rebuild();
}

void ChartScreen::onPointerMove(const QPointF& pos, bool hover) {
    cursor_ = pos;
    if (hover || pointerDown_)
        viewport_.setCrossFromLocal(pos, view(), display_.showCrosshair);
    rebuild();
}

void ChartScreen::onPointerUp() {
    pointerDown_ = false;
}

void ChartScreen::onDoubleTap(const QPointF& pos) {
    if (viewport_.priceScaleRect(view()).contains(pos)) {
        viewport_.priceZoom = 1.0;
    } else {
        viewport_.clearCross();
        clearSelection();
    }
    rebuild();
}

void ChartScreen::onWheel(QWheelEvent* event) {
    event->accept();
    // Positive is the wheel turned away from the user, whatever way the platform scrolls.
    int delta = event->angleDelta().y();
    if (event->inverted())
        delta = -delta;
    if (delta == 0)
        return;
    // Fine wheels and touchpads report a notch in several small steps: one notch's worth of
    // movement changes the bars by one pixel, like a plain wheel's notch.
    if (event->phase() == Qt::ScrollBegin || (wheelRemainder_ > 0) != (delta > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    constexpr int notch = 120;
    const int notches = wheelRemainder_ / notch;
    wheelRemainder_ %= notch;
    // Past this many notches the bars are at a width limit whichever way the wheel turned.
    const int steps = std::min(std::abs(notches), int(ViewportState::maxBarWidth) + 1);
    bool changed = false;
    for (int i = 0; i < steps; ++i)
        changed = viewport_.wheelNotch(notches > 0, event->position(), view()) || changed;
    if (changed)
        rebuild();
}

void ChartScreen::toggleCrosshair() {
    display_.showCrosshair = !display_.showCrosshair;
    rebuild();
    saveChartSettings();
}

void ChartScreen::clearSelection() {
    drawings_.selected.reset();
    drawings_.selectedId.reset();
    rebuild();
}
