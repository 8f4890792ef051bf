/*
 * Shows the popup menu of one pending order and carries out its choices: cancel, execute at
 * market, or drop the unsaved edit. Executing runs from a checked plan through a confirmation
 * dialog to two requests in sequence, a cancel and then a market open, and the second is sent only
 * when the first has ended without a failure. Both request coroutines refuse while the feed is
 * stale, claim the order, enter the layer's commit gate and only then call the back end. The layer
 * can be destroyed during any wait, so they hold it by QPointer and test it after each co_await.
 * Each outcome is success, definite failure or unknown, and an unknown one is followed up rather
 * than reported as failed.
 */
#include "screens/desktop/chart/pending_order_menu.h"

#include "app/app_colors.h"
#include "chart/chart_paint_kit.h"
#include "providers/desktop_account_state.h"
#include "providers/desktop_selected_account.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/trade_lines_layer.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "services/action_label.h"
#include "services/action_outcome.h"
#include "services/api_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace chart {

using namespace trading;

namespace {

// The confirmation's panel and its inner margins, as the indicator settings dialog keeps its
// content off the panel's edges.
constexpr int kConfirmMargin = 20;
// 340 px of content plus a margin of 20 on both sides gives 380, used for the dialog and its
// overlay alike.
constexpr int kConfirmWidth = 340 + 2 * kConfirmMargin;

const QStringList kIdKeys{QStringLiteral("id"), QStringLiteral("_id"), QStringLiteral("ticket")};
const QStringList kVolumeKeys{QStringLiteral("volume_lots"), QStringLiteral("volume"),
                              QStringLiteral("lots")};

// Turns a missing, zero or negative level into no level, so a row with an sl of 0 opens a trade
// without a stop rather than one at price 0.
std::optional<double> positiveLevel(const QJsonObject& r, const QString& key) {
    const auto v = numberAt(r, {key});
    return v && *v > 0 ? v : std::nullopt;
}

// How a call to the back end ended: `text` null once it has succeeded, else the text of its
// failure (`otherwise` when the failure carries none); `unknown` when it may have been done,
// `key` the attempt its request began.
struct Failure {
    // Callers test isNull, not isEmpty: a failure whose text is empty but not null still counts as
    // a failure.
    QString text;
    bool unknown = false;
    QByteArray key;
};

// The call's request left when the call was made, so the attempt begun last is its own.
QCoro::Task<Failure> failureOf(QCoro::Task<> call, QString otherwise) {
    Failure failure;
    // Has to be read before the co_await, because another action may begin its own attempt while
    // this one waits.
    failure.key = ActionKeys::instance().lastBegun().key;
    try {
        co_await call;
    } catch (const std::exception& e) {
        // An unknown outcome sets both the text and the flag, which is why callers must test
        // `unknown` before they look at the text.
        failure.text = outcome::shownText(e);
        failure.unknown = outcome::isUnknown(e);
    } catch (...) {
        // Anything not derived from std::exception leaves `unknown` false, so callers treat it as
        // a definite failure.
        failure.text = otherwise;
    }
    co_return failure;
}

// What an order carried out at market says.
QString openedText(const MarketOrder& order) {
    return order.side + u' ' + order.symbol + u' ' + lotsText(order.volume) +
           QStringLiteral(" lots opened");
}

QLabel* plainLabel(const QString& text, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Keeps text taken from order data from being interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// Takes the first row whose id matches, copies it into a MarketOrder, then validates the copy, so
// the result holds either an order or an error. For example, a row with id "7", symbol "EURUSD",
// side "buy", volume 0.5 and sl 0 becomes a BUY of 0.5 with no stop. It sends nothing and reads no
// shared state.
ExecutionPlan planMarketExecution(const QJsonArray& orders, const QString& orderId,
                                  qint64 accountId) {
    ExecutionPlan plan;
    for (const QJsonValue& value : orders) {
        const QJsonObject r = value.toObject();
        if (textAt(r, kIdKeys) == orderId) {
            plan.order = MarketOrder{};
            MarketOrder& o = *plan.order;
            o.accountId = accountId;
            o.symbol = textAt(r, {QStringLiteral("symbol")}).value_or(QString());
            o.side = textAt(r, {QStringLiteral("side")}).value_or(QString()).toUpper();
            // A row without a volume becomes 0 here and is refused by the check below, as an
            // absent symbol or side is through its empty string.
            o.volume = numberAt(r, kVolumeKeys).value_or(0);
            o.sl = positiveLevel(r, QStringLiteral("sl"));
            o.tp = positiveLevel(r, QStringLiteral("tp"));
            break;
        }
    }
    if (!plan.order) {
        plan.error = QStringLiteral("Pending order not found");
        return plan;
    }
    const MarketOrder& o = *plan.order;
    const bool sideOk = o.side == QLatin1String("BUY") || o.side == QLatin1String("SELL");
    // Written as !(volume > 0) so that a NaN is refused too, which volume <= 0 would let through.
    // The side was upper-cased above, so "buy" and "Buy" both pass.
    if (o.accountId == 0 || !(o.volume > 0) || o.symbol.trimmed().isEmpty() || !sideOk) {
        // Callers decide by whether `order` is set, so a half-valid order must not stay in the
        // plan.
        plan.order.reset();
        plan.error = QStringLiteral("Invalid order data");
    }
    return plan;
}

// Builds and opens the menu, then returns at once; the chosen action runs later from the signal.
// The result is null when the layer has no canvas to hold the menu.
ChartPopupMenu* showPendingContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                       const QString& orderId) {
    if (!layer.canvas())
        return nullptr;
    const AppColors& c = AppColors::current();
    auto* menu = new ChartPopupMenu(ChartPopupMenu::Look::themed, layer.canvas());
    // While the feed is silent nothing is sent: the choices say why they are off.
    const bool offline = state::ProviderScope::current().read(feedHealthProvider).stale;
    menu->addChoice(tradingIcon(TradingGlyph::lightning, c.positive),
                    offline ? market::noConnectionText()
                            : QStringLiteral("Execute Now (open at market)"),
                    QStringLiteral("execute"), !offline);
    menu->addChoice(tradingIcon(TradingGlyph::close, c.negative),
                    offline ? market::noConnectionText() : QStringLiteral("Cancel pending order"),
                    QStringLiteral("cancel"), !offline);
    // Offered only when this order has an unsaved edit. Reverting drops that edit and sends no
    // request, so it does not depend on the feed.
    if (layer.pendingEdits().find(orderId)) {
        menu->addChoice(tradingIcon(TradingGlyph::undo, c.textSecondary),
                        QStringLiteral("Revert unsaved changes"), QStringLiteral("revert"));
    }
    QPointer<TradeLinesLayer> self(&layer);
    // The id is captured by value because the reference passed in need not outlive this call. The
    // task returned by cancelPendingOrder is dropped on purpose of its design: a QCoro task starts
    // at once and runs on without a holder.
    QObject::connect(menu, &ChartPopupMenu::chosen, &layer, [self, orderId](QString v) {
        if (!self)
            return;
        if (v == QLatin1String("execute"))
            executePendingNow(*self, orderId);
        else if (v == QLatin1String("cancel"))
            cancelPendingOrder(self, orderId);
        else if (v == QLatin1String("revert"))
            self->removePendingEdit(orderId);
    });
    menu->open(globalPos);
    return menu;
}

namespace {

// Nothing goes out while the feed is silent; says so on the chart.
bool refusedOffline(TradeLinesLayer& layer) {
    // The menu judged the feed when it was opened; the actions ask again here because the feed may
    // have gone silent since, while the menu or the confirmation was showing.
    if (!state::ProviderScope::current().read(feedHealthProvider).stale)
        return false;
    layer.warn(market::noConnectionText(), kLongErrorMs);
    return true;
}

} // namespace

// Parameters are taken by value because the coroutine outlives the caller's expression. The
// unsaved edit is dropped only once the cancel is known to be done, so a failed cancel leaves the
// user's changes in place.
QCoro::Task<> cancelPendingOrder(QPointer<TradeLinesLayer> layer, QString orderId) {
    if (!layer || refusedOffline(*layer))
        co_return;
    // executeAtMarket claims the same name, so cancelling and executing one order share a single
    // claim. When it is not granted the call ends without a message.
    const auto claim = layer->claimAction(QStringLiteral("order:") + orderId);
    if (!claim)
        co_return;
    // The gate is entered under this order's key before any request is made, and the ticket stays
    // in the coroutine's frame until it returns. The wait may outlast the layer, hence the test
    // that follows.
    const auto ticket =
        co_await CommitGate::enter(layer->gate(), TradeLinesLayer::orderKey(orderId));
    if (!layer)
        co_return;
    // failureOf turns exceptions into a value, so the list is read again below on every outcome.
    const Failure failure = co_await failureOf(ApiService::instance().cancelOrder(orderId),
                                               QStringLiteral("Cancel Failed"));
    if (!layer)
        co_return;
    // Read again either way: a cancellation whose answer was lost may have been done.
    layer->bumpPendings();
    // Tested before the text, since an unknown outcome carries a text as well and would otherwise
    // be shown as "Cancel failed".
    if (failure.unknown) {
        layer->inform(outcome::noAnswer(QStringLiteral("orders")));
        co_await trades_kit::reReadTrading();
        // The attempt's key goes along so that this very request is followed. The edit is removed
        // in the callback, not here, because the order may still stand.
        if (layer)
            layer->followUnknown(failure.key, QStringLiteral("Cancel order #") + orderId,
                                 QStringLiteral("Pending order cancelled"), [layer, orderId] {
                                     if (layer)
                                         layer->removePendingEdit(orderId);
                                 });
        co_return;
    }
    if (!failure.text.isNull()) {
        layer->warn(QStringLiteral("Cancel failed: ") + failure.text);
        co_return;
    }
    desktop_account::ownActionSucceeded();
    layer->removePendingEdit(orderId);
    layer->inform(QStringLiteral("Pending order cancelled"));
}

// Validates before it shows anything: a refused plan ends in a warning and a null result, and no
// dialog appears. Otherwise it returns while the dialog is still open, and requests start only
// from its confirmed signal.
ExecuteConfirmDialog* executePendingNow(TradeLinesLayer& layer, const QString& orderId) {
    const qint64 accountId = state::ProviderScope::current().read(desktopSelectedAccountProvider);
    const ExecutionPlan plan = planMarketExecution(layer.pendings(), orderId, accountId);
    if (!plan.order) {
        layer.warn(plan.error, kLongErrorMs);
        return nullptr;
    }
    if (!layer.canvas())
        return nullptr;
    auto* dialog = new ExecuteConfirmDialog(*plan.order, layer.digits());
    new ChartOverlay(layer.canvas(), dialog,
                     {ChartOverlay::Placement::centred, kConfirmWidth, kEditorBarrierOpacity});
    QPointer<TradeLinesLayer> self(&layer);
    // The order is copied when the dialog opens, so what is sent is what the user saw, even if the
    // list of pending orders changes before Execute is clicked.
    const MarketOrder order = *plan.order;
    QObject::connect(dialog, &ExecuteConfirmDialog::confirmed, &layer,
                     [self, orderId, order] { executeAtMarket(self, orderId, order); });
    return dialog;
}

// The cancel comes first so that the pending order and its market replacement are not both live.
// The price of that order of steps is that a refused market open leaves the user with neither,
// which the failure text below says outright.
QCoro::Task<> executeAtMarket(QPointer<TradeLinesLayer> layer, QString orderId, MarketOrder order) {
    if (!layer || refusedOffline(*layer))
        co_return;
    // The same name as in cancelPendingOrder, so the two actions on one order exclude each other
    // through the claim.
    const auto claim = layer->claimAction(QStringLiteral("order:") + orderId);
    if (!claim)
        co_return;
    const auto ticket =
        co_await CommitGate::enter(layer->gate(), TradeLinesLayer::orderKey(orderId));
    if (!layer)
        co_return;
    // The call is made apart from its await so that its attempt can be described first. Nothing
    // suspends between here and failureOf, so lastBegun still names this cancel in both places.
    auto cancel = ApiService::instance().cancelOrder(orderId);
    // The trade follows only a cancel done within its deadline.
    ActionKeys::instance().describe(
        ActionKeys::instance().lastBegun().key,
        executeNowCancelLabel(orderId, order.side, order.symbol, order.volume));
    Failure failure = co_await failureOf(std::move(cancel), QStringLiteral("Cancel Failed"));
    if (!layer)
        co_return;
    if (failure.unknown) {
        // Whether the order still stands is not known: no market order on top of it.
        layer->bumpPendings();
        layer->inform(outcome::noAnswer(QStringLiteral("orders")));
        co_await trades_kit::reReadTrading();
        // No callback is passed, and the success text says that no trade was opened: even if the
        // cancel later proves to be done, the market order is not sent afterwards.
        if (layer)
            layer->followUnknown(failure.key, QStringLiteral("Cancel order #") + orderId,
                                 QStringLiteral("Pending order cancelled — no trade was opened"));
        co_return;
    }
    if (!failure.text.isNull()) {
        layer->bumpPendings();
        layer->warn(QStringLiteral("Cancel failed: ") + failure.text, kLongErrorMs);
        co_return;
    }
    // Reached only after a cancel that ended without failure. `failure` is overwritten, so from
    // here its key and text belong to the trade request and no longer to the cancel.
    failure = co_await failureOf(ApiService::instance().openTrade(order.accountId, order.symbol,
                                                                  order.side, order.volume,
                                                                  order.sl, order.tp),
                                 QStringLiteral("Trade Failed"));
    // By now the trade request has been made; a layer that has gone only means its outcome is not
    // shown on the chart.
    if (!layer)
        co_return;
    if (failure.unknown) {
        // The re-read asks the chart's streams for both lists again.
        layer->inform(outcome::noAnswer(QStringLiteral("positions")));
        co_await trades_kit::reReadTrading();
        if (layer)
            layer->followUnknown(failure.key,
                                 order.side + u' ' + order.symbol + u' ' + lotsText(order.volume) +
                                     QStringLiteral(" lots"),
                                 openedText(order));
        co_return;
    }
    // A definite refusal: the pending order is already cancelled, so the message names both halves
    // and both lists are asked for again.
    if (!failure.text.isNull()) {
        layer->warn(QStringLiteral("Pending cancelled but market open failed: ") + failure.text,
                    kLongErrorMs);
        layer->bumpPendings();
        // An order whose answer was lost may have been opened.
        layer->bumpTrades();
        co_return;
    }
    desktop_account::ownActionSucceeded();
    // The edit belonged to an order that no longer exists, so it goes together with it.
    layer->removePendingEdit(orderId);
    layer->bumpPendings();
    layer->bumpTrades();
    layer->inform(openedText(order));
}

// --- Confirmation ------------------------------------------------------------------------------

ExecuteConfirmDialog::ExecuteConfirmDialog(const MarketOrder& order, int digits, QWidget* parent)
    : QWidget(parent)
    , message_(QStringLiteral("This cancels the pending order and opens a new ") + order.side +
               QStringLiteral(" trade at current market price.")) {
    setObjectName(QStringLiteral("executeConfirmDialog"));
    // Colours are read once, while the dialog is built; its labels keep them for as long as it is
    // open.
    const AppColors& c = AppColors::current();
    // A fixed width gives the word-wrapped message a known line length, from which its height
    // follows.
    setFixedWidth(kConfirmWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kConfirmMargin, kConfirmMargin, kConfirmMargin, kConfirmMargin);
    column->setSpacing(12);
    column->addWidget(plainLabel(
        QStringLiteral("Execute Now?"),
        QStringLiteral("color: %1; font-size: 16px; font-weight: 700;").arg(c.textPrimary.name()),
        this));
    auto* text = plainLabel(
        message_, QStringLiteral("color: %1; font-size: 13px;").arg(c.textSecondary.name()), this);
    text->setWordWrap(true);
    column->addWidget(text);

    auto* summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("summaryBox"));
    summary->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and rounding to the box; a bare rule would be
    // inherited by the labels inside it.
    summary->setStyleSheet(QStringLiteral("#summaryBox { background: %1; border-radius: 6px; }")
                               .arg(c.raisedBackground.name()));
    auto* box = new QVBoxLayout(summary);
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(6);
    auto* top = new QHBoxLayout();
    const QColor sideColor = order.side == QLatin1String("BUY") ? c.positive : c.negative;
    top->addWidget(plainLabel(
        order.side + u' ' + order.symbol,
        QStringLiteral("color: %1; font-size: 14px; font-weight: 700;").arg(sideColor.name()),
        summary));
    top->addStretch();
    top->addWidget(plainLabel(
        lotsText(order.volume) + QStringLiteral(" lots"),
        QStringLiteral("color: %1; font-size: 13px;").arg(c.textPrimary.name()), summary));
    box->addLayout(top);
    // The row is left out when neither level is set, and levels_ then stays empty. Otherwise
    // levels_ collects the same pieces as the labels, so levelsText matches what is drawn.
    if (order.sl || order.tp) {
        auto* levels = new QHBoxLayout();
        // The separator label brings its own spaces, so layout spacing would widen the gaps on top
        // of them.
        levels->setSpacing(0);
        if (order.sl) {
            const QString sl = QStringLiteral("SL: ") + paint::formatPrice(*order.sl, digits);
            levels_ += sl;
            levels->addWidget(plainLabel(
                sl, QStringLiteral("color: %1; font-size: 12px;").arg(c.negative.name()), summary));
        }
        // Added only between two levels, so a lone SL or TP has no dangling dot.
        if (order.sl && order.tp) {
            levels_ += QStringLiteral("  ·  ");
            levels->addWidget(plainLabel(
                QStringLiteral("  ·  "),
                QStringLiteral("color: %1; font-size: 12px;").arg(c.textSecondary.name()),
                summary));
        }
        if (order.tp) {
            const QString tp = QStringLiteral("TP: ") + paint::formatPrice(*order.tp, digits);
            levels_ += tp;
            levels->addWidget(plainLabel(
                tp, QStringLiteral("color: %1; font-size: 12px;").arg(c.positive.name()), summary));
        }
        levels->addStretch();
        box->addLayout(levels);
    }
    column->addWidget(summary);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    cancel_ = new TradingButton(
        QStringLiteral("Cancel"), TradingButton::Style::text,
        [](const AppColors& colors) { return colors.textSecondary; }, this);
    execute_ = new TradingButton(
        QStringLiteral("Execute"), TradingButton::Style::filled,
        [](const AppColors& colors) { return colors.positive; }, this);
    actions->addWidget(cancel_);
    actions->addWidget(execute_);
    column->addLayout(actions);
    // Cancel only dismisses the overlay. The confirmed signal is not emitted, so the pending order
    // stays as it is.
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (ChartOverlay* o = overlay())
            o->dismiss();
    });
    connect(execute_, &QAbstractButton::clicked, this, [this] {
        // Answered once: the overlay goes before the requests start.
        execute_->setEnabled(false);
        if (ChartOverlay* o = overlay())
            o->dismiss();
        // Emitted after dismiss, so this relies on dismiss not deleting the dialog on the spot.
        // The receiver is the layer, which starts executeAtMarket with its own copy of the order.
        emit confirmed();
    });
}

// Looked up on each call, not stored, because the overlay is created around the dialog after its
// constructor has run. Both button handlers test the result for null.
ChartOverlay* ExecuteConfirmDialog::overlay() const {
    return ChartOverlay::of(this);
}

} // namespace chart
