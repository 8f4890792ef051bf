/*
 * Shows one symbol's chart as a toolbar over a canvas and keeps both in step with the window's
 * state. The constructor reads the stored choices, makes the two children and watches the
 * fullscreen flag, the quotes and the feed's health. After that a change of state goes one way: a
 * callback from the toolbar, the canvas, a menu or a provider alters the members, and build()
 * hands the result to both children. What is to be stored is written after that build, timeframe
 * and drawings per symbol, chart type and indicators under one key each.
 */
#include "screens/desktop/chart/desktop_chart_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "platform/preference_keys.h"
#include "platform/preferences.h"
#include "providers/chart_fullscreen.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_menus.h"
#include "screens/desktop/chart/chart_settings_panel.h"
#include "screens/desktop/chart/chart_toolbar.h"
#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/chart/indicator_settings_dialog.h"
#include "services/json_util.h"
#include "state/providers.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace chart;
using platform::keySuffix;
using platform::Preferences;

namespace {

const QList<IndicatorKind>& defaultIndicators() {
    static const QList<IndicatorKind> kinds{IndicatorKind::sma, IndicatorKind::ema,
                                            IndicatorKind::bb};
    return kinds;
}

} // namespace

// One key each, whatever the symbol: the last window to store a choice sets what the next new
// window starts with. An open window does not read them again.
const QString DesktopChartScreen::chartTypeKey = QStringLiteral("desktop_chart_type");
const QString DesktopChartScreen::indicatorsKey = QStringLiteral("desktop_chart_indicators");

QString DesktopChartScreen::timeframeKey(const QString& symbol) {
    return QStringLiteral("desktop_chart_tf:") + keySuffix(symbol);
}

QString DesktopChartScreen::drawingsKey(const QString& symbol) {
    return QStringLiteral("desktop_chart_drawings:") + keySuffix(symbol);
}

QString DesktopChartScreen::displayName(const QString& symbol) {
    // The table is asked first because several of its symbols have six characters: XAUUSD must
    // become Gold before the split below could turn it into XAU/USD.
    static const QHash<QString, QString> names{
        {QStringLiteral("US30"), QStringLiteral("Wall St 30")},
        {QStringLiteral("UK100"), QStringLiteral("UK 100")},
        {QStringLiteral("DE30"), QStringLiteral("Germany 30")},
        {QStringLiteral("JP225"), QStringLiteral("Nikkei 225")},
        {QStringLiteral("USTEC"), QStringLiteral("US Tech 100")},
        {QStringLiteral("US500"), QStringLiteral("S&P 500")},
        {QStringLiteral("BTCUSD"), QStringLiteral("Bitcoin")},
        {QStringLiteral("ETHUSD"), QStringLiteral("Ethereum")},
        {QStringLiteral("XAUUSD"), QStringLiteral("Gold")},
        {QStringLiteral("XAGUSD"), QStringLiteral("Silver")},
        {QStringLiteral("USOIL"), QStringLiteral("WTI Crude")},
        {QStringLiteral("UKOIL"), QStringLiteral("Brent Crude")},
        {QStringLiteral("XNGUSD"), QStringLiteral("Natural Gas")},
    };
    if (const auto it = names.constFind(symbol); it != names.constEnd())
        return *it;
    // Length alone decides here, with no check that the halves are currencies: GBPJPY becomes
    // GBP/JPY, while a five-character symbol outside the table is returned as it is.
    if (symbol.size() == 6)
        return symbol.left(3) + QLatin1Char('/') + symbol.right(3);
    return symbol;
}

DesktopChartScreen::DesktopChartScreen(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , enabled_(defaultIndicators())
    , indicatorConfigs_(defaultIndicatorConfigs()) {
    setAutoFillBackground(false);
    // It fills all of itself: what lies under it need not be painted.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The stored choices, read before the canvas asks for its first history.
    loadTf();
    loadIndicators();
    loadIndicatorConfigs();
    loadDrawings();
    loadChartType();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new ChartToolbar(this);
    column->addWidget(toolbar_);

    // The callbacks and the controller pointer are set here once; later calls of build() carry
    // them along.
    DesktopChartCanvas::Params params;
    params.symbol = symbol_;
    params.timeframe = tf_;
    params.indicators = indicators();
    params.drawings = drawings_;
    params.activeTool = tool_;
    params.chartType = chartType_;
    params.onAddDrawing = [this](const DrawingPtr& d) { addDrawing(d); };
    params.onToolDone = [this] { setDrawingTool(DrawingTool::cursor); };
    params.onDeleteDrawing = [this](const QString& id) { deleteDrawing(id); };
    params.onUpdateDrawing = [this](const DrawingPtr& d) { updateDrawing(d); };
    params.controller = &controller_;
    canvas_ = new DesktopChartCanvas(std::move(params), this);
    column->addWidget(canvas_, 1);

    // The provider watches are tied to this object, so that the destructor can end them together
    // by deleting it.
    subscriptions_ = new QObject(this);
    // Without a current scope the window still works on its stored choices, but it has no price,
    // and its fullscreen and stale flags keep their initial false.
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.watch(chartFullscreenProvider, subscriptions_, [this](bool on) {
            fullscreen_ = on;
            build();
        });
        scope.watch(marketFeedProvider, subscriptions_,
                    [this](const state::AsyncValue<QuoteMap>& value) {
                        // The bid is cleared first, so a feed value without data or without this
                        // symbol leaves no old price on the toolbar.
                        bid_.reset();
                        if (value.data) {
                            const auto it = value.data->constFind(symbol_);
                            if (it != value.data->constEnd())
                                bid_ = ::json::toPrice(it->value(QLatin1String("bid")));
                        }
                        build();
                    });
        // The price and its change fade with every other price while the feed is stale.
        scope.watch(feedHealthProvider, subscriptions_, [this](const FeedHealth& health) {
            if (health.stale == feedStale_)
                return;
            feedStale_ = health.stale;
            build();
        });
    }
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    build();
}

DesktopChartScreen::~DesktopChartScreen() {
    // The watch callbacks write members and call build(), so they are ended here while the members
    // still exist. Left to QWidget's destructor, this child would go only after the members had
    // been destroyed.
    delete subscriptions_;
    subscriptions_ = nullptr;
}

void DesktopChartScreen::setSymbol(const QString& symbol) {
    if (symbol == symbol_)
        return;
    // The symbol is set first, because the quote lookup, loadTf() and loadDrawings() below work
    // from symbol_.
    symbol_ = symbol;
    // The base price belongs to the old symbol; kept, it would make build() work out a percentage
    // between two unrelated prices.
    basePrice_.reset();
    bid_.reset();
    // The bid is taken from the feed's present value, so the price can show at once instead of at
    // the next quote.
    if (state::ProviderScope::hasCurrent()) {
        const auto value = state::ProviderScope::current().read(marketFeedProvider);
        if (value.data) {
            const auto it = value.data->constFind(symbol_);
            if (it != value.data->constEnd())
                bid_ = ::json::toPrice(it->value(QLatin1String("bid")));
        }
    }
    // With no usable stored timeframe the window keeps the one it had; the drawings are replaced
    // in either case.
    loadTf();
    loadDrawings();
    build();
}

void DesktopChartScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), appColors(this).pageBackground);
}

QList<IndicatorConfig> DesktopChartScreen::indicators() const {
    QList<IndicatorConfig> list;
    // Walks the full list of kinds instead of enabled_, so the order does not depend on which
    // indicator was switched on first. A kind that is enabled but has no configuration is left
    // out.
    for (const IndicatorKind kind : kAllIndicatorKinds) {
        if (enabled_.contains(kind) && indicatorConfigs_.contains(kind))
            list.append(indicatorConfigs_.value(kind));
    }
    return list;
}

void DesktopChartScreen::build() {
    if (!toolbar_ || !canvas_)
        return;
    // The first bid seen for a symbol becomes the base and stays so until setSymbol() clears it.
    // The change shown is therefore counted from that bid, not from a daily open or close.
    if (bid_ && !basePrice_)
        basePrice_ = bid_;
    // Stays empty without a bid, and with a base of zero, which cannot be divided by. With a base
    // of 1.1000 and a bid of 1.1055 it is 0.0055 / 1.1000 * 100 = 0.5.
    std::optional<double> changePct;
    if (bid_ && basePrice_ && *basePrice_ != 0)
        changePct = (*bid_ - *basePrice_) / *basePrice_ * 100;
    const int digits = symbolDigits(symbol_);

    ChartToolbarModel bar;
    bar.symbol = symbol_;
    bar.displayName = displayName(symbol_);
    bar.price = bid_;
    bar.digits = digits;
    bar.changePct = changePct;
    bar.isUp = changePct.value_or(0) >= 0;
    bar.stale = feedStale_;
    bar.onSettings = [this] { showChartSettingsDialog(); };
    bar.onIndicators = [this] { showIndicatorsMenu(); };
    bar.onChartType = [this] { showChartTypeMenu(); };
    bar.chartType = chartType_;
    bar.tool = tool_;
    bar.onDrawingTools = [this] { showDrawingToolsMenu(); };
    bar.onZoomIn = [this] { controller_.zoomIn(); };
    bar.onZoomOut = [this] { controller_.zoomOut(); };
    bar.onResetZoom = [this] { controller_.reset(); };
    bar.isFullscreen = fullscreen_;
    bar.onToggleFullscreen = [this] { toggleFullscreen(); };
    bar.timeframes = toolbarTimeframes();
    bar.timeframe = tf_;
    bar.onTfChanged = [this](TF tf) { onTfChanged(tf); };
    toolbar_->setModel(std::move(bar));

    // Starting from the canvas's present parameters keeps the callbacks and the controller; a
    // fresh Params would drop them.
    DesktopChartCanvas::Params params = canvas_->params();
    params.symbol = symbol_;
    params.timeframe = tf_;
    params.indicators = indicators();
    params.drawings = drawings_;
    params.activeTool = tool_;
    params.chartType = chartType_;
    canvas_->setParams(std::move(params));
}

// ---- stored choices --------------------------------------------------------------------------

void DesktopChartScreen::loadTf() {
    if (const auto name = Preferences::instance().getString(timeframeKey(symbol_))) {
        if (const auto tf = tfFromName(*name))
            tf_ = *tf;
    }
}

void DesktopChartScreen::loadIndicators() {
    const auto names = Preferences::instance().getStringList(indicatorsKey);
    // With nothing stored the default set stays. A stored list replaces it whole, so one without a
    // known name switches the indicators off.
    if (!names)
        return;
    QList<IndicatorKind> kinds;
    for (const QString& name : *names) {
        const auto kind = indicatorKindFromName(name);
        if (kind && !kinds.contains(*kind))
            kinds.append(*kind);
    }
    enabled_ = kinds;
}

void DesktopChartScreen::loadIndicatorConfigs() {
    // The qualifier picks the free function; without it the name would mean this method, which
    // would call itself.
    indicatorConfigs_ = chart::loadIndicatorConfigs();
}

void DesktopChartScreen::loadDrawings() {
    // Assigned even when the symbol has no entry, so that the drawings of the previous symbol do
    // not remain on the chart.
    drawings_ =
        decodeDrawings(Preferences::instance().getString(drawingsKey(symbol_)).value_or(QString()));
}

void DesktopChartScreen::loadChartType() {
    if (const auto name = Preferences::instance().getString(chartTypeKey)) {
        if (const auto type = chartTypeFromName(*name))
            chartType_ = *type;
    }
}

// ---- changes ---------------------------------------------------------------------------------

void DesktopChartScreen::onTfChanged(TF tf) {
    if (tf == tf_)
        return;
    tf_ = tf;
    build();
    Preferences::instance().setString(timeframeKey(symbol_), valueName(tf));
}

void DesktopChartScreen::setChartType(ChartType type) {
    chartType_ = type;
    build();
    Preferences::instance().setString(chartTypeKey, valueName(type));
}

void DesktopChartScreen::toggleIndicator(IndicatorKind kind, bool on) {
    if (on) {
        if (!enabled_.contains(kind))
            enabled_.append(kind);
    } else {
        enabled_.removeAll(kind);
    }
    build();
    QStringList names;
    for (const IndicatorKind k : std::as_const(enabled_))
        names.append(valueName(k));
    Preferences::instance().setStringList(indicatorsKey, names);
}

void DesktopChartScreen::setIndicatorConfig(const IndicatorConfig& config) {
    // The settings dialog has stored the configuration itself.
    indicatorConfigs_.insert(config.kind, config);
    build();
}

void DesktopChartScreen::setDrawingTool(DrawingTool tool) {
    tool_ = tool;
    build();
}

void DesktopChartScreen::clearDrawings() {
    drawings_ = Drawings();
    build();
    saveDrawings();
}

void DesktopChartScreen::addDrawing(const DrawingPtr& drawing) {
    if (!drawing)
        return;
    Drawings next = drawings_;
    next.append(drawing);
    drawings_ = std::move(next);
    build();
    saveDrawings();
}

void DesktopChartScreen::updateDrawing(const DrawingPtr& drawing) {
    if (!drawing)
        return;
    // The drawing with the same id is swapped in place, which keeps the order of the list. An
    // unknown id alters no entry, though the list is still handed on and stored.
    Drawings next;
    next.reserve(drawings_.size());
    for (const DrawingPtr& d : std::as_const(drawings_))
        next.append(d && d->id() == drawing->id() ? drawing : d);
    drawings_ = std::move(next);
    build();
    saveDrawings();
}

void DesktopChartScreen::deleteDrawing(const QString& id) {
    Drawings next;
    for (const DrawingPtr& d : std::as_const(drawings_)) {
        if (!d || d->id() != id)
            next.append(d);
    }
    drawings_ = std::move(next);
    build();
    saveDrawings();
}

void DesktopChartScreen::saveDrawings() {
    // Written at once under the symbol the list belongs to, so a later change of symbol can
    // never file one symbol's drawings under another's key.
    Preferences::instance().setString(drawingsKey(symbol_), encodeDrawings(drawings_));
}

// ---- menus and dialogs -----------------------------------------------------------------------

void DesktopChartScreen::showDrawingToolsMenu() {
    DrawingToolsMenu::open(
        this, tool_, [this](DrawingTool tool) { setDrawingTool(tool); },
        [this] { clearDrawings(); });
}

void DesktopChartScreen::showChartTypeMenu() {
    ChartTypeMenu::open(this, chartType_, [this](ChartType type) { setChartType(type); });
}

void DesktopChartScreen::showIndicatorsMenu() {
    // The model holds functions and not copies, so a menu that stays open can read the present
    // state after a toggle or a change of configuration.
    IndicatorsMenu::Model model;
    model.configs = [this] { return indicatorConfigs_; };
    model.isEnabled = [this](IndicatorKind kind) { return enabled_.contains(kind); };
    model.onToggle = [this](IndicatorKind kind, bool on) { toggleIndicator(kind, on); };
    model.onConfigChanged = [this](const IndicatorConfig& config) { setIndicatorConfig(config); };
    IndicatorsMenu::open(this, std::move(model));
}

void DesktopChartScreen::showChartSettingsDialog() {
    ChartSettingsPanel::open(this);
}

void DesktopChartScreen::toggleFullscreen() {
    // fullscreen_ is not changed here: the watch on the provider sets it and calls build(), so the
    // flag follows the shared value.
    if (!state::ProviderScope::hasCurrent())
        return;
    // The opposite of what this window's last build saw.
    state::ProviderScope::current().notifier(chartFullscreenProvider).set(!fullscreen_);
}
