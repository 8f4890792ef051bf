// The trades tab's position actions: the Modify sheet of a position card with its SL/TP change
// and partial close, and the close that follows a card's swipe confirmation. Each runs once at a
// time: the sheet's buttons wait for the answer, and a card's close is not sent twice.

#include "screens/trades/position_actions.h"

#include "app/app_colors.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/trades/card_values.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trade_modify_sheet.h"
#include "screens/trades/trade_symbols.h"
#include "screens/trades/trades_screen.h"
#include "screens/wallet/withdrawal_values.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "services/notification_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"
#include "widgets/typed_number.h"

#include <QDebug>

namespace trades_tab {

InboxText modifyInbox(const QString& id, const QString& symbol, double sl, double tp) {
    QStringList levels;
    if (sl > 0)
        levels << QStringLiteral("SL: ") + wallet::shortestDecimal(sl);
    if (tp > 0)
        levels << QStringLiteral("TP: ") + wallet::shortestDecimal(tp);
    const QString name = symbol.isEmpty() ? QStringLiteral("Trade #") + id : symbol;
    return {QStringLiteral("SL/TP Modified"),
            name + QStringLiteral(" \u2014 ") + levels.join(QStringLiteral(", "))};
}

InboxText partialCloseInbox(const QString& symbol, double lots) {
    return {QStringLiteral("Partial Close"), symbol + QStringLiteral(" \u2014 closed ") +
                                                 wallet::shortestDecimal(lots) +
                                                 QStringLiteral(" lots")};
}

std::optional<InboxText> closeInbox(const QString& side, double lots, const QString& symbol) {
    if (symbol.isEmpty())
        return std::nullopt;
    return InboxText{QStringLiteral("Trade Closed"),
                     QStringLiteral("%1 %2 %3").arg(side, QString::number(lots, 'f', 2), symbol)};
}

} // namespace trades_tab

using namespace trades_tab;

namespace {

constexpr QRgb updatedGreen = 0xFF4CAF50;

void writeInbox(const InboxText& item) {
    if (!NotificationService::instance().add(item.title, item.body))
        qWarning().noquote() << "[trades] inbox item not stored:" << item.title;
}

void invalidateAfterTrade(bool accounts) {
    if (!state::ProviderScope::hasCurrent())
        return;
    auto& scope = state::ProviderScope::current();
    scope.invalidate(accountOverviewProvider);
    if (accounts)
        scope.invalidate(userAccountsProvider);
}

// A level field's value: 0 when it does not read as a number.
double sheetLevel(const QString& text) {
    return ui_kit::readTypedNumber(text, ui_kit::TypedNumberRules{.allowSign = true}).value_or(0.0);
}

} // namespace

ModifySheet* TradesScreen::modifySheet() const {
    return modifySheet_;
}

void TradesScreen::openEditModal(const QJsonObject& trade) {
    const QString symbol = s(trade.value(QStringLiteral("symbol")));
    const QString side = s(trade.value(QStringLiteral("side")));
    const double open = d(trade.value(QStringLiteral("open_price")));
    const double lots = d(trade.value(QStringLiteral("volume_lots")));
    ModifySheet::Setup setup;
    setup.symbol = symbol;
    setup.decimals = trade_symbols::digits(symbol);
    setup.step = trade_symbols::stepFor(symbol);
    setup.sl = d(trade.value(QStringLiteral("sl")));
    setup.tp = d(trade.value(QStringLiteral("tp")));
    setup.lots = lots;
    // In dollars at the live quotes, as the tab writes every amount.
    setup.projection = [side, symbol, open, lots](double level) -> std::optional<double> {
        trade_symbols::QuoteMap quotes;
        if (state::ProviderScope::hasCurrent()) {
            const auto feed = state::ProviderScope::current().read(marketFeedProvider);
            if (feed.hasValue())
                quotes = feed.value();
        }
        return trade_symbols::inUsd(trade_symbols::calcPnL(side, symbol, level, open, lots), symbol,
                                    quotes);
    };
    if (modifyFrame_)
        modifyFrame_->close();
    auto* sheet = new ModifySheet(setup);
    sheet->setBusy(modifyInFlight_);
    ui_kit::BottomSheet* frame = trade_actions::openSheet(this, sheet);
    modifySheet_ = sheet;
    modifyFrame_ = frame;
    const QString id = idText(trade);
    connect(sheet, &ModifySheet::updateRequested, this,
            [this, id, symbol](const QString& slText, const QString& tpText) {
                executeModify(id, symbol, sheetLevel(slText), sheetLevel(tpText));
            });
    connect(sheet, &ModifySheet::partialRequested, this,
            [this, trade](double volume) { executePartialClose(trade, volume); });
}

QCoro::Task<> TradesScreen::executeModify(QString id, QString symbol, double sl, double tp) {
    if (modifyInFlight_)
        co_return;
    // Only levels above 0 are sent: this sheet never removes a level.
    const std::optional<double> slSent = sl > 0 ? std::optional(sl) : std::nullopt;
    const std::optional<double> tpSent = tp > 0 ? std::optional(tp) : std::nullopt;
    modifyInFlight_ = true;
    QPointer<ModifySheet> sheet = modifySheet_;
    QPointer<ui_kit::BottomSheet> frame = modifyFrame_;
    if (sheet)
        sheet->setBusy(true);
    QPointer<TradesScreen> self(this);
    // Named, and nothing made inside the awaited statement: gcc 12 destroys such temporaries
    // twice.
    auto failure = trade_actions::failureOf(ApiService::instance().modifyTrade(id, slSent, tpSent));
    const trade_actions::Failure error = co_await std::move(failure);
    if (self && trade_actions::isUnknown(error)) {
        co_await settleUnknown(frame);
        if (self)
            trade_actions::followUnknown(this, {error.key, QStringLiteral("Modify #") + id,
                                                QStringLiteral("Order Updated"),
                                                QStringLiteral("Failed: ")});
        co_return;
    }
    if (self) {
        modifyInFlight_ = false;
        // A sheet opened again while the request ran waits for it too.
        if (modifySheet_)
            modifySheet_->setBusy(false);
    }
    if (sheet)
        sheet->setBusy(false);
    if (error) {
        // The sheet stays with what was typed, so the change can be corrected and sent again.
        if (self)
            trade_actions::replaceSnack(
                this,
                QStringLiteral("Failed: ") +
                    trade_actions::failureText(error, QStringLiteral("Modify Failed")),
                AppColors::current().negative);
        co_return;
    }
    if (self) {
        // Only the sheet this request came from, and only while it is still open.
        if (frame)
            frame->close();
        trade_actions::replaceSnack(this, QStringLiteral("Order Updated"),
                                    QColor::fromRgba(updatedGreen));
    }
    writeInbox(modifyInbox(id, symbol, sl, tp));
    invalidateAfterTrade(false);
}

QCoro::Task<> TradesScreen::executePartialClose(QJsonObject trade, double lots) {
    if (modifyInFlight_ || !state::ProviderScope::hasCurrent())
        co_return;
    if (state::ProviderScope::current().read(selectedAccountProvider) == 0)
        co_return;
    const QString id = idText(trade);
    if (!trade.contains(QStringLiteral("id")) || id.isEmpty())
        co_return;
    const QString symbol = s(trade.value(QStringLiteral("symbol")));
    modifyInFlight_ = true;
    QPointer<ModifySheet> sheet = modifySheet_;
    QPointer<ui_kit::BottomSheet> frame = modifyFrame_;
    if (sheet)
        sheet->setBusy(true);
    QPointer<TradesScreen> self(this);
    // Named, and nothing made inside the awaited statement: gcc 12 destroys such temporaries
    // twice.
    auto failure = trade_actions::failureOf(ApiService::instance().partialClose(id, lots));
    const trade_actions::Failure error = co_await std::move(failure);
    if (self && trade_actions::isUnknown(error)) {
        const QString closed =
            QStringLiteral("Partial close: %1 lots").arg(wallet::shortestDecimal(lots));
        co_await settleUnknown(frame);
        if (self)
            trade_actions::followUnknown(this, {error.key, closed + QStringLiteral(" of #") + id,
                                                closed, QStringLiteral("Failed: ")});
        co_return;
    }
    if (self) {
        modifyInFlight_ = false;
        // A sheet opened again while the request ran waits for it too.
        if (modifySheet_)
            modifySheet_->setBusy(false);
    }
    if (sheet)
        sheet->setBusy(false);
    if (error) {
        if (self)
            trade_actions::replaceSnack(
                this,
                QStringLiteral("Failed: ") +
                    trade_actions::failureText(error, QStringLiteral("Partial close failed")),
                AppColors::current().negative);
        co_return;
    }
    if (self) {
        if (frame)
            frame->close();
        trade_actions::replaceSnack(
            this, QStringLiteral("Partial close: %1 lots").arg(wallet::shortestDecimal(lots)),
            AppColors::current().positive);
    }
    writeInbox(partialCloseInbox(symbol, lots));
    invalidateAfterTrade(true);
}

QCoro::Task<> TradesScreen::settleUnknown(QPointer<ui_kit::BottomSheet> frame) {
    // The sheet's buttons stay busy until the positions have been read again; the sheet then
    // gives way to the cards, which show what the back end holds.
    QPointer<TradesScreen> self(this);
    co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    modifyInFlight_ = false;
    if (modifySheet_)
        modifySheet_->setBusy(false);
    if (frame)
        frame->close();
}

void TradesScreen::confirmClose(const QString& id, const QString& side, const QString& symbol,
                                double volume) {
    resetSwipe();
    closePosition(id, side, symbol, volume);
}

QCoro::Task<> TradesScreen::closePosition(QString id, QString side, QString symbol, double lots) {
    if (closing_.contains(id)) {
        qDebug().noquote() << "[trades] close of" << id << "ignored: one is in flight";
        co_return;
    }
    closing_.insert(id);
    QPointer<TradesScreen> self(this);
    // Named, and nothing made inside the awaited statement: gcc 12 destroys such temporaries
    // twice.
    auto failure = trade_actions::failureOf(ApiService::instance().closeTrade(id));
    const trade_actions::Failure error = co_await std::move(failure);
    if (self && trade_actions::isUnknown(error)) {
        // The close stays in flight until the positions have been read again: a second swipe
        // then acts on what the back end holds.
        co_await trade_actions::recheckPositions(this);
        if (!self)
            co_return;
        closing_.remove(id);
        trade_actions::followUnknown(this,
                                     {error.key, QStringLiteral("Close #") + id,
                                      QStringLiteral("Trade Closed"), QStringLiteral("Error: ")});
        co_return;
    }
    if (self)
        closing_.remove(id);
    if (error) {
        if (self)
            trade_actions::replaceSnack(
                this,
                QStringLiteral("Error: ") +
                    trade_actions::failureText(error, QStringLiteral("Close Failed")),
                AppColors::current().negative);
        co_return;
    }
    if (self)
        trade_actions::replaceSnack(this, QStringLiteral("Trade Closed"),
                                    AppColors::current().positive);
    if (const std::optional<InboxText> item = closeInbox(side, lots, symbol))
        writeInbox(*item);
    invalidateAfterTrade(true);
}
