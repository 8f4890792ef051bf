// The trades tab's new-order sheet and the one order at a time it sends.

#include "screens/trades/trades_screen.h"

#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/trades/trade_actions_kit.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

using namespace trades_tab;

void TradesScreen::openNewOrderDrawer() {
    closeNewOrderDrawer();
    auto* sheet = new NewOrderSheet(instruments_, [] {
        if (!state::ProviderScope::hasCurrent())
            return QuoteMap{};
        const auto feed = state::ProviderScope::current().read(marketFeedProvider);
        return feed.hasValue() ? feed.value() : QuoteMap{};
    });
    sheet->setObjectName(QStringLiteral("newOrderSheet"));
    connect(sheet, &NewOrderSheet::submitted, this,
            [this](const OrderRequest& order) { executeTrade(order); });
    sheet_ = sheet;
    sheet->setBusy(orderInFlight_);
    ui_kit::BottomSheet::Options options;
    options.radius = 15;
    sheetFrame_ = ui_kit::BottomSheet::open(this, sheet, options);
}

void TradesScreen::closeNewOrderDrawer() {
    if (sheetFrame_)
        sheetFrame_->close();
    sheetFrame_ = nullptr;
    sheet_ = nullptr;
}

QCoro::Task<> TradesScreen::executeTrade(OrderRequest order) {
    QPointer<TradesScreen> self(this);
    if (orderInFlight_)
        co_return;
    const qint64 account = state::ProviderScope::current().read(selectedAccountProvider);
    if (account == 0) {
        SnackBar::clear(this);
        SnackBar::show(this, QStringLiteral("Select an account first"));
        co_return;
    }
    // One order at a time: the sheet's buttons wait for the answer.
    orderInFlight_ = true;
    QPointer<NewOrderSheet> sheet = sheet_;
    if (sheet)
        sheet->setBusy(true);
    std::optional<QString> error;
    bool unknown = false;
    QByteArray key;
    try {
        auto pending =
            ApiService::instance().openTrade(account, order.symbol, order.side, order.lots,
                                             order.sl, order.tp, order.entryPrice, order.orderType);
        // The call has sent its request: the attempt it belongs to.
        key = ActionKeys::instance().lastBegun().key;
        co_await std::move(pending);
    } catch (const std::exception& e) {
        error = outcome::shownText(e);
        unknown = outcome::isUnknown(e);
    } catch (...) {
        error = QStringLiteral("Trade Failed");
    }
    if (unknown && self) {
        // The order may stand: the sheet waits, busy, until the positions have been read again,
        // then gives way to the cards, which show whether it was placed.
        co_await trade_actions::recheckPositions(this);
        if (!self)
            co_return;
        orderInFlight_ = false;
        if (sheet_)
            sheet_->setBusy(false);
        if (sheet && sheet == sheet_)
            closeNewOrderDrawer();
        const QString made = order.side + QLatin1Char(' ') + order.symbol;
        trade_actions::followUnknown(this, {key,
                                            made + QStringLiteral(" \u2022 ") +
                                                QString::number(order.lots, 'f', 2) +
                                                QStringLiteral(" lot"),
                                            made, QStringLiteral("Failed: ")});
        co_return;
    }
    if (!error && state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.invalidate(accountOverviewProvider);
        scope.invalidate(userAccountsProvider);
    }
    if (!self)
        co_return;
    orderInFlight_ = false;
    // The sheet on screen now, which may be one opened again while the order was out.
    if (sheet_)
        sheet_->setBusy(false);
    SnackBar::clear(this);
    if (error) {
        // The sheet stays open with what was typed, so the order can be corrected and sent again.
        SnackBar::showError(this, QStringLiteral("Failed: ") + *error);
        co_return;
    }
    if (sheet && sheet == sheet_)
        closeNewOrderDrawer();
    SnackBar::showSuccess(this, order.side + QLatin1Char(' ') + order.symbol);
}
