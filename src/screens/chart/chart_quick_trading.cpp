// The phone chart page's quick trading: the trade drawer's state and actions, the lot picker, the
// "+" menu, the new-order sheet with its symbol list, and the one guarded route every order
// from the chart takes to the back end.

#include "screens/chart/chart_screen.h"

#include "app/translations.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_trade_drawer.h"
#include "screens/chart/chart_trade_maths.h"
#include "screens/trades/trade_actions_kit.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include <QDebug>

using namespace chart_screen;

namespace {

constexpr QRgb orderRed = 0xFFF44336;
constexpr QRgb orderGreen = 0xFF00E676;
constexpr int successMs = 800;
// Every message of an order floats clear of the drawer's buttons and the SELL/BUY row: a tap
// meant for them must never land on a message instead.
constexpr int successBottomMargin = 120;

void orderNotice(QWidget* host, const QString& text, std::optional<QColor> colour, int durationMs,
                 QObject* owner = nullptr) {
    SnackBar::clear(host);
    SnackBar::Options options;
    options.background = colour;
    options.durationMs = durationMs;
    options.owner = owner;
    options.bottomMargin = successBottomMargin;
    SnackBar::show(host, text, options);
}

} // namespace

QMap<QString, QJsonObject> ChartScreen::liveQuotes() const {
    if (!state::ProviderScope::hasCurrent())
        return {};
    const auto& feed = state::ProviderScope::current().read(marketFeedProvider);
    return feed.hasValue() ? feed.value() : QMap<QString, QJsonObject>{};
}

void ChartScreen::connectTradeDrawer() {
    TradeDrawer* drawer = tradeDrawer_;
    connect(drawer, &TradeDrawer::toggled, this, [this] {
        trading_.drawerExpanded = !trading_.drawerExpanded;
        rebuild();
    });
    connect(drawer, &TradeDrawer::newOrderPressed, this, [this] { handleNewOrder(); });
    connect(drawer, &TradeDrawer::timeframesPressed, this, [this] { openTimeframes(); });
    connect(drawer, &TradeDrawer::lotPickerPressed, this, [this] { openLotPicker(); });
    connect(drawer, &TradeDrawer::tradePressed, this, [this](const QString& side) {
        ChartOrder order;
        order.side = side;
        order.lots = trading_.lot;
        executeChartTrade(order);
    });
}

void ChartScreen::placeTradeDrawer(const QRect& slot) {
    DrawerLook look;
    look.lot = trading_.lot;
    look.expanded = trading_.drawerExpanded;
    look.oneClick = display_.oneClick;
    look.wide = isWideScreen();
    look.timeframe = chart::label(candles_.tf);
    look.spreadPips = spreadPips(symbol_, candles_.bid(), candles_.ask(symbol_));
    look.sellColour = display_.palette.bear;
    look.buyColour = display_.palette.accent;
    tradeDrawer_->setLook(look);
    tradeDrawer_->place(slot);
}

void ChartScreen::setLot(double lots) {
    trading_.lot = normalLot(lots);
    rebuild();
}

void ChartScreen::openLotPicker() {
    auto* picker = new LotPicker(trading_.lot);
    ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::open(this, picker);
    connect(picker, &LotPicker::chosen, this, [this, sheet = QPointer(sheet)](double lot) {
        setLot(lot);
        if (sheet)
            sheet->close();
    });
}

void ChartScreen::handleNewOrder() {
    if (display_.oneClick) {
        // Shows the panel; a second press keeps it shown.
        trading_.drawerExpanded = true;
        rebuild();
        return;
    }
    auto* menu = new NewOrderMenu(int(trading_.alertsForSymbol(symbol_).size()), symbol_);
    ui_kit::BottomSheet* sheet = ui_kit::BottomSheet::open(this, menu);
    const QPointer<ui_kit::BottomSheet> guard(sheet);
    connect(menu, &NewOrderMenu::newOrderChosen, this, [this, guard] {
        if (guard)
            guard->close();
        openNewOrderDrawer();
    });
    connect(menu, &NewOrderMenu::setAlertChosen, this, [this, guard] {
        if (guard)
            guard->close();
        openAddAlertDialog();
    });
}

ChartOrderSheet* ChartScreen::newOrderSheet() const {
    return orderSheet_;
}

void ChartScreen::openNewOrderDrawer() {
    closeNewOrderDrawer();
    const QStringList symbols =
        trading_.chartSymbols.isEmpty() ? fallbackChartSymbols(symbol_) : trading_.chartSymbols;
    const std::optional<double> lastClose =
        candles_.candles.isEmpty() ? std::nullopt
                                   : std::optional<double>(candles_.candles.last().close);
    auto* sheet = new ChartOrderSheet(symbol_, symbols, initialEntry(symbol_, lastClose));
    connect(sheet, &ChartOrderSheet::submitted, this,
            [this](const ChartOrder& order) { executeChartTrade(order); });
    orderSheet_ = sheet;
    // Opened while an order from the drawer is out: its buttons wait too.
    sheet->setBusy(trading_.tradeInFlight);
    ui_kit::BottomSheet::Options options;
    options.radius = 15;
    orderSheetFrame_ = ui_kit::BottomSheet::open(this, sheet, options);
}

void ChartScreen::closeNewOrderDrawer() {
    if (orderSheetFrame_)
        orderSheetFrame_->close();
    orderSheetFrame_ = nullptr;
    orderSheet_ = nullptr;
}

QCoro::Task<> ChartScreen::executeChartTrade(ChartOrder order) {
    // Tested and set before the first wait, so two taps in one frame cannot both pass.
    if (trading_.tradeInFlight) {
        qDebug().noquote()
            << "[chart] _executeChartTrade ignored: previous request still in flight";
        co_return;
    }
    trading_.tradeInFlight = true;
    QPointer<ChartScreen> self(this);
    const qint64 account = state::ProviderScope::current().read(selectedAccountProvider);
    if (account == 0) {
        trading_.tradeInFlight = false;
        SnackBar::clear(this);
        SnackBar::Options options;
        options.background = QColor::fromRgba(orderRed);
        SnackBar::show(this, i18n::tr("no_account_selected"), options);
        co_return;
    }
    const QString symbol = order.symbol.value_or(symbol_);
    const bool market = !order.orderType || *order.orderType == QLatin1String("MARKET");
    const std::optional<double> entry = market ? std::nullopt : order.price;

    // The sheet that sent it keeps what was typed until the answer decides.
    QPointer<ChartOrderSheet> sheet = orderSheet_;
    if (sheet)
        sheet->setBusy(true);
    std::optional<QString> error;
    bool unknown = false;
    const QString what = order.side + QLatin1Char(' ') + symbol + QStringLiteral(" \u2022 ") +
                         QString::number(order.lots, 'f', 2) + QStringLiteral(" lot");
    QByteArray key;
    try {
        auto pending = ApiService::instance().openTrade(account, symbol, order.side, order.lots,
                                                        order.sl, order.tp, entry, order.orderType);
        // The call has sent its request: which attempt it is, and whether it retries one whose
        // outcome is still unknown.
        const ActionKeys::Attempt attempt = ActionKeys::instance().lastBegun();
        key = attempt.key;
        if (attempt.retry)
            orderNotice(this, outcome::retrying(what), std::nullopt, 8000);
        co_await std::move(pending);
    } catch (const ApiException& e) {
        error = outcome::shownText(e);
        unknown = outcome::isUnknown(e);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Trade Failed");
    }
    if (self && unknown && ActionKeys::instance().isOpen(key)) {
        unknownOrder_ = key;
        unknownOrderText_ = what;
        unknownOrderDone_ = order.side + QLatin1Char(' ') + symbol + QStringLiteral(" Success");
        connect(&ActionKeys::instance(), &ActionKeys::settled, this,
                &ChartScreen::chartOrderSettled, Qt::UniqueConnection);
    } else if (self && key == unknownOrder_) {
        unknownOrder_.clear();
    }
    if (self && unknown) {
        // The order may stand: the sheet stays busy until the positions have been read again,
        // then gives way to the chart, which shows whether it was placed.
        co_await trade_actions::recheckPositions(this);
        if (!self)
            co_return;
        trading_.tradeInFlight = false;
        if (orderSheet_)
            orderSheet_->setBusy(false);
        if (sheet && sheet == orderSheet_)
            closeNewOrderDrawer();
        // Still not learned: the order goes out again with its key until the back end answers,
        // and the page keeps saying so until then.
        if (!unknownOrder_.isEmpty() && unknownOrder_ == key)
            orderNotice(this, outcome::stillUnknown(what), std::nullopt, outcome::stillUnknownMs,
                        this);
        co_return;
    }
    if (!self)
        co_return;
    trading_.tradeInFlight = false;
    if (orderSheet_)
        orderSheet_->setBusy(false);
    SnackBar::clear(this);
    if (error) {
        // A refused order leaves the sheet open with every field as typed.
        SnackBar::Options options;
        options.background = QColor::fromRgba(orderRed);
        options.bottomMargin = successBottomMargin;
        SnackBar::show(this, outcome::shownText(*error), options);
        co_return;
    }
    if (sheet && sheet == orderSheet_)
        closeNewOrderDrawer();
    SnackBar::Options options;
    options.background = QColor::fromRgba(orderGreen);
    options.durationMs = successMs;
    options.bottomMargin = successBottomMargin;
    SnackBar::show(this, order.side + QLatin1Char(' ') + symbol + QStringLiteral(" Success"),
                   options);
}

void ChartScreen::chartOrderSettled(const QByteArray& key, ActionKeys::Settled how,
                                    const QString& message) {
    if (key.isEmpty() || key != unknownOrder_)
        return;
    unknownOrder_.clear();
    SnackBar::clear(this);
    SnackBar::Options options;
    switch (how) {
    case ActionKeys::Settled::done:
        options.background = QColor::fromRgba(orderGreen);
        options.durationMs = successMs;
        options.bottomMargin = successBottomMargin;
        SnackBar::show(this, unknownOrderDone_, options);
        break;
    case ActionKeys::Settled::refused:
        options.background = QColor::fromRgba(orderRed);
        options.bottomMargin = successBottomMargin;
        SnackBar::show(this, outcome::shownText(message), options);
        break;
    case ActionKeys::Settled::notSent:
    case ActionKeys::Settled::unknown:
        break;
    }
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().invalidate(accountOverviewProvider);
}

void ChartScreen::loadChartSymbols() {
    fetchChartSymbols();
}

QCoro::Task<> ChartScreen::fetchChartSymbols() {
    QPointer<ChartScreen> self(this);
    try {
        const QJsonArray instruments = co_await ApiService::instance().getInstruments();
        if (!self)
            co_return;
        trading_.chartSymbols = chartSymbolList(instruments, symbol_);
        rebuild();
    } catch (...) {
        if (self)
            trading_.chartSymbols = fallbackChartSymbols(symbol_);
    }
}
