/*
 * Turns a click on the chart into a pending order or a price alert. The menu fixes the symbol,
 * price and order kinds when it opens; its choice then goes to the order ticket through
 * chartOrderIntentProvider, or straight to a coroutine that calls the back end. The coroutines
 * hold the layer through a QPointer and test it again after a wait, because the chart can go away
 * while a request is out. One-click orders are held back by a set of layers shared by all charts,
 * alert actions by claims taken from the layer. An unknown outcome is kept apart from a refusal:
 * the lists are read again and the layer follows the attempt by its key.
 */
#include "screens/desktop/chart/chart_order_menu.h"

#include "chart/chart_paint_kit.h"
#include "chart/chart_settings.h"
#include "providers/auth_provider.h"
#include "providers/chart_order_intent.h"
#include "providers/desktop_account_state.h"
#include "providers/desktop_selected_account.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/trade_lines_layer.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/json_util.h"

#include <QSet>

#include <algorithm>

namespace chart {

using namespace trading;

namespace {

constexpr QRgb kBuyArrow = 0xFF26C281;
constexpr QRgb kSellArrow = 0xFFE74C3C;
constexpr QRgb kAmber = 0xFFFFB300;

// Charts with a one-click order on its way.
QSet<const TradeLinesLayer*>& ordersInFlight() {
    // Built at the first call and shared by all charts. The set has no lock of its own, so its
    // callers have to stay on one thread.
    static QSet<const TradeLinesLayer*> layers;
    return layers;
}

std::optional<qint64> signedInUserId() {
    return state::ProviderScope::current().read(authProvider).userId();
}

} // namespace

QString alertDirection(double price, std::optional<double> reference) {
    // With a last close of 1.1000, a price of 1.1050 gives ABOVE and 1.0950 gives BELOW. Without a
    // reference the price is compared with itself, which the >= turns into ABOVE.
    return price >= reference.value_or(price) ? QStringLiteral("ABOVE") : QStringLiteral("BELOW");
}

ChartPopupMenu* showOrderContextMenu(TradeLinesLayer& layer, const QPoint& globalPos, QPointF pos) {
    const auto coords = layer.coords();
    // The coordinates turn the click into a price and the canvas becomes the menu's parent, so
    // neither can be done without.
    if (!coords || !layer.canvas())
        return nullptr;
    const QRectF plot = coords->plotRect();
    // The right and bottom edges of the plot still count as inside.
    if (pos.x() < 0 || pos.x() > plot.right() || pos.y() < 0 || pos.y() > plot.bottom())
        return nullptr;
    // Whole ticks of the symbol: the price the menu names is the one sent.
    const double price = paint::roundPrice(coords->yToPrice(pos.y()), layer.digits());
    const QString priceText = paint::formatPrice(price, layer.digits());
    const QString symbol = layer.symbol();
    // Nothing is prepared or set at a price of 0 or less.
    const bool usable = price > 0;

    auto* menu = new ChartPopupMenu(ChartPopupMenu::Look::dark, layer.canvas());
    menu->addHeader(symbol + QStringLiteral(" @ ") + priceText);
    menu->addSeparator();
    // With one-click trading the order goes out at once, one at a time.
    const bool oneClick = state::ProviderScope::current().read(chartSettingsProvider).oneClick;
    // A frozen price is no price to order at: the choices say why they are off.
    const bool offline = state::ProviderScope::current().read(feedHealthProvider).stale;
    // An order in flight blocks the choices only with one-click trading on; without it they merely
    // fill in the ticket, which sends nothing here.
    const bool orderable = usable && !offline && !(oneClick && oneClickOrderInFlight(&layer));
    // The kinds are fixed when the menu opens: what it says is what the choice prepares, even
    // when the market moves while it is open.
    const QString buyType = chartOrderType(true, price, orderReference(layer, true));
    const QString sellType = chartOrderType(false, price, orderReference(layer, false));
    // The handler below goes by the ids "buy" and "sell", not by the wording, so the text can give
    // way to the no-connection notice.
    menu->addChoice(tradingIcon(TradingGlyph::arrowUp, QColor::fromRgba(kBuyArrow)),
                    offline ? market::noConnectionText()
                            : orderChoiceText(true, buyType, priceText),
                    QStringLiteral("buy"), orderable);
    menu->addChoice(tradingIcon(TradingGlyph::arrowDown, QColor::fromRgba(kSellArrow)),
                    offline ? market::noConnectionText()
                            : orderChoiceText(false, sellType, priceText),
                    QStringLiteral("sell"), orderable);
    menu->addSeparator();
    // An alert needs only a usable price, so this choice stays on while the feed is stale or an
    // order is in flight.
    menu->addChoice(tradingIcon(TradingGlyph::bell, QColor::fromRgba(kAmber)),
                    QStringLiteral("Set alert at ") + priceText, QStringLiteral("alert"), usable);

    QPointer<TradeLinesLayer> self(&layer);
    // The layer is the connection's context, so Qt drops the connection when the layer is
    // destroyed. Symbol, price and kinds are captured by value and stay as the menu showed them.
    QObject::connect(
        menu, &ChartPopupMenu::chosen, &layer, [self, symbol, price, buyType, sellType](QString v) {
            // Written as !(price > 0) so that NaN is turned away too; price <= 0 would let it
            // through.
            if (!self || !(price > 0))
                return;
            if (v == QLatin1String("alert")) {
                createAlertAt(self, price);
                return;
            }
            const bool buy = v == QLatin1String("buy");
            const QString type = buy ? buyType : sellType;
            // Read again at the moment of the choice: the setting may have changed since the menu
            // opened, and the current value decides between ticket and order.
            if (state::ProviderScope::current().read(chartSettingsProvider).oneClick) {
                // The task is not awaited. A QCoro task starts at once and runs on after its
                // handle is dropped, so the menu handler returns while the order is still out.
                placeOneClickOrder(self, buy, price, type);
                return;
            }
            ChartOrderIntent intent;
            intent.symbol = symbol;
            intent.side = buy ? ChartOrderSide::buy : ChartOrderSide::sell;
            intent.mode =
                type == QLatin1String("STOP") ? ChartOrderMode::stop : ChartOrderMode::limit;
            intent.price = price;
            state::ProviderScope::current().notifier(chartOrderIntentProvider).set(intent);
        });
    menu->open(globalPos);
    return menu;
}

ChartPopupMenu* showAlertContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                     const AlertLine& alert) {
    if (!layer.canvas())
        return nullptr;
    auto* menu = new ChartPopupMenu(ChartPopupMenu::Look::dark, layer.canvas());
    menu->addHeader(QStringLiteral("Alert ") + alert.direction + u' ' +
                    paint::formatPrice(alert.price, layer.digits()));
    menu->addSeparator();
    menu->addChoice(tradingIcon(TradingGlyph::bin, QColor::fromRgba(kSellArrow)),
                    QStringLiteral("Delete alert"), QStringLiteral("delete"));
    QPointer<TradeLinesLayer> self(&layer);
    // The alert is captured by value, so the choice still names the alert that was clicked if the
    // layer's list is replaced meanwhile.
    QObject::connect(menu, &ChartPopupMenu::chosen, &layer, [self, alert](QString v) {
        if (self && v == QLatin1String("delete"))
            deleteAlert(self, alert);
    });
    menu->open(globalPos);
    return menu;
}

LiveQuote liveQuoteOf(const QuoteMap& quotes, const QString& symbol) {
    const auto it = quotes.constFind(symbol);
    if (it == quotes.constEnd())
        return {};
    return {json::toPrice(it->value(QLatin1String("bid"))),
            json::toPrice(it->value(QLatin1String("ask")))};
}

LiveQuote liveQuote(const QString& symbol) {
    if (!state::ProviderScope::hasCurrent())
        return {};
    auto& scope = state::ProviderScope::current();
    // Only a feed that runs: reading one would start it just for this look.
    if (!scope.contains(marketFeedProvider))
        return {};
    // The provider may have no data yet; both sides then stay empty and callers fall back on their
    // own reference.
    const auto value = scope.read(marketFeedProvider);
    return value.data ? liveQuoteOf(*value.data, symbol) : LiveQuote{};
}

std::optional<double> orderReference(const TradeLinesLayer& layer, bool buy) {
    const LiveQuote quote = liveQuote(layer.symbol());
    // Tests whether the side is present, not its value. With bid 1.1000 and ask 1.1002 a buy is
    // measured against 1.1002 and a sell against 1.1000.
    if (const auto side = buy ? quote.ask : quote.bid)
        return side;
    return layer.lastClose();
}

QString chartOrderType(bool buy, double price, std::optional<double> reference) {
    if (!reference)
        return QStringLiteral("LIMIT");
    // Against a reference of 1.1000, a buy at 1.0950 is a LIMIT and at 1.1050 a STOP; a sell is
    // the other way round. A price equal to the reference is a STOP for both sides.
    const bool limit = buy ? price < *reference : price > *reference;
    return limit ? QStringLiteral("LIMIT") : QStringLiteral("STOP");
}

QString orderChoiceText(bool buy, const QString& type, const QString& priceText) {
    return (buy ? QStringLiteral("Buy ") : QStringLiteral("Sell ")) +
           (type == QLatin1String("STOP") ? QStringLiteral("Stop") : QStringLiteral("Limit")) +
           QStringLiteral(" at ") + priceText;
}

bool oneClickOrderInFlight(const TradeLinesLayer* layer) {
    return ordersInFlight().contains(layer);
}

QCoro::Task<> placeOneClickOrder(QPointer<TradeLinesLayer> layer, bool buy, double price,
                                 std::optional<QString> orderType) {
    // Nothing is awaited between this test and the insert below, so two quick presses on the same
    // thread cannot both get past it.
    if (!layer || !(price > 0) || oneClickOrderInFlight(layer.data()))
        co_return;
    // Checked here as well as in the menu, since the feed can go stale while the menu is open.
    if (state::ProviderScope::current().read(feedHealthProvider).stale) {
        layer->warn(market::noConnectionText(), 4000);
        co_return;
    }
    const qint64 accountId = state::ProviderScope::current().read(desktopSelectedAccountProvider);
    const QString symbol = layer->symbol();
    if (accountId == 0 || symbol.isEmpty()) {
        layer->warn(QStringLiteral("Invalid order data"), 4000);
        co_return;
    }
    const QString side = buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    // value_or evaluates its argument even when a kind was passed in; the kind the menu named
    // still wins.
    const QString type =
        orderType.value_or(chartOrderType(buy, price, orderReference(*layer, buy)));
    // Put together before the wait, so the later messages describe the order as sent, for example
    // "BUY LIMIT EURUSD 0.01 @ 1.09800".
    const QString summary = side + u' ' + type + u' ' + symbol + u' ' +
                            QString::number(kOneClickLots, 'f', 2) + QStringLiteral(" @ ") +
                            paint::formatPrice(price, layer->digits());
    // Keyed by the raw pointer, which is only compared: the entry goes whatever becomes of the
    // chart meanwhile.
    const TradeLinesLayer* key = layer.data();
    // An early return before the matching remove would leave this chart unable to order again, so
    // the exits below come after it.
    ordersInFlight().insert(key);
    // A null string means no failure. The test below uses isNull, so even an empty message from an
    // exception counts as one.
    QString failure;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().openTrade(accountId, symbol, side, kOneClickLots,
                                                     std::nullopt, std::nullopt, price, type);
        // Taken before the wait, while this call is still the last one begun; another action
        // started meanwhile would put its own key there.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failure = outcome::shownText(e);
        unknown = outcome::isUnknown(e);
    } catch (...) {
        failure = QStringLiteral("Trade Failed");
    }
    if (unknown && layer) {
        // Not a failure: the order may stand. The chart takes no other order until every pane
        // has read the positions and orders again, so a second press cannot follow blind.
        layer->inform(outcome::noAnswer(QStringLiteral("positions")));
        layer->bumpPendings();
        layer->bumpTrades();
        co_await trades_kit::reReadTrading();
        if (layer)
            layer->followUnknown(attempt, summary, summary + QStringLiteral(" placed"));
    }
    ordersInFlight().remove(key);
    // An unknown outcome has filled in the failure text as well. Without this exit the order would
    // also be reported as failed.
    if (!layer || unknown)
        co_return;
    if (!failure.isNull()) {
        layer->warn(failure);
        co_return;
    }
    desktop_account::ownActionSucceeded();
    layer->bumpPendings();
    layer->bumpTrades();
    layer->inform(summary + QStringLiteral(" placed"));
}

QCoro::Task<> createAlertAt(QPointer<TradeLinesLayer> layer, double price) {
    if (!layer)
        co_return;
    const auto userId = signedInUserId();
    if (!userId) {
        layer->inform(QStringLiteral("Sign in to set alerts"));
        co_return;
    }
    if (!(price > 0))
        co_return;
    // The claim is a local, so it is held until the coroutine ends, the wait included. Without a
    // claim nothing is sent and nothing is said.
    const auto claim = layer->claimAction(QStringLiteral("create-alert"));
    if (!claim)
        co_return;
    const QString symbol = layer->symbol();
    // Measured against the last close, unlike the order kinds, which prefer the live bid or ask.
    const QString direction = alertDirection(price, layer->lastClose());
    const QString alert =
        symbol + u' ' + direction + u' ' + paint::formatPrice(price, layer->digits());
    QByteArray attempt;
    try {
        auto call = ApiService::instance().createAlert(*userId, symbol, price, direction);
        attempt = ActionKeys::instance().lastBegun().key;
        const auto created = co_await std::move(call);
        if (!layer)
            co_return;
        // Read again either way: an alert whose answer was lost may have been set.
        layer->invalidateAlerts();
        // A falsy answer without an exception is a refusal, so it gets a warning and no follow-up.
        if (!created) {
            layer->warn(QStringLiteral("Could not set alert"), kConfirmationMs);
            co_return;
        }
        layer->inform(QStringLiteral("Alert set: ") + alert);
    } catch (const std::exception& e) {
        if (!layer)
            co_return;
        // The alert may have been set: the lines show what the back end reads back.
        layer->invalidateAlerts();
        if (outcome::isUnknown(e)) {
            layer->inform(outcome::noAnswer(QStringLiteral("alerts")));
            // The callback carries its own QPointer because it can run after this coroutine has
            // ended and the chart is gone.
            layer->followUnknown(attempt, QStringLiteral("Alert ") + alert,
                                 QStringLiteral("Alert set: ") + alert, [layer] {
                                     if (layer)
                                         layer->invalidateAlerts();
                                 });
        } else {
            layer->warn(outcome::shownText(e));
        }
    } catch (...) {
        if (layer)
            layer->warn(QStringLiteral("Could not set alert"));
    }
}

// The alert is taken by value: it is copied into the coroutine's frame, where a reference could
// dangle after the first wait.
QCoro::Task<> deleteAlert(QPointer<TradeLinesLayer> layer, AlertLine alert) {
    if (!layer)
        co_return;
    const auto userId = signedInUserId();
    if (!userId || !alert.alertId)
        co_return;
    const auto claim = layer->claimAction(TradeLinesLayer::alertKey(*alert.alertId));
    if (!claim)
        co_return;
    // The claim comes first, then the wait at the gate under the same alert key. The ticket is a
    // local too and stays held until the coroutine ends. The chart may have gone during the wait,
    // hence the test that follows.
    const auto ticket =
        co_await CommitGate::enter(layer->gate(), TradeLinesLayer::alertKey(*alert.alertId));
    if (!layer)
        co_return;
    bool deleted = false;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().cancelAlert(*alert.alertId, *userId);
        attempt = ActionKeys::instance().lastBegun().key;
        deleted = co_await std::move(call);
    } catch (const std::exception& e) {
        // A known error leaves both flags false, so the list is read again below but no message
        // appears.
        unknown = outcome::isUnknown(e);
    } catch (...) {
    }
    if (!layer)
        co_return;
    layer->invalidateAlerts();
    if (deleted) {
        layer->inform(QStringLiteral("Alert deleted"));
    } else if (unknown) {
        layer->inform(outcome::noAnswer(QStringLiteral("alerts")));
        layer->followUnknown(attempt, QStringLiteral("Delete alert #%1").arg(*alert.alertId),
                             QStringLiteral("Alert deleted"), [layer] {
                                 if (layer)
                                     layer->invalidateAlerts();
                             });
    }
}

} // namespace chart
