// The phone chart's Modify sheet of one position: opened by Edit on the trade info panel, it
// changes the position's stop loss and take profit or closes part of it. The sheet stays while
// its request runs and closes only when the request succeeds, so a refusal keeps what was typed.

#include "screens/chart/chart_modify_sheet.h"

#include "app/app_colors.h"
#include "providers/account_overview.h"
#include "screens/chart/chart_positions.h"
#include "screens/chart/chart_prices.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trade_modify_sheet.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"
#include "widgets/typed_number.h"

#include <QPointer>

using namespace chart_screen;

namespace {

constexpr int modifyDoneMs = 2000;

} // namespace

namespace chart_screen {

std::optional<double> typedLevel(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    const std::optional<double> value = ui_kit::readTypedNumber(trimmed);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

} // namespace chart_screen

trades_tab::ModifySheet* ChartScreen::modifySheet() const {
    return modifySheet_;
}

void ChartScreen::openTradeEditModalFromChart(const QJsonObject& trade) {
    const PositionView v = positionView(trade);
    if (v.id < 0)
        return;
    const QString symbol = json::textOf(trade, {QStringLiteral("symbol")}).value_or(symbol_);
    trades_tab::ModifySheet::Setup setup;
    setup.symbol = symbol;
    setup.badge = v.side;
    setup.badgeColour = v.buy ? AppColors::current().info : QColor::fromRgba(0xFFFF9800);
    setup.decimals = digitsForSymbol(symbol);
    setup.step = pointValue(symbol);
    setup.sl = v.sl;
    setup.tp = v.tp;
    setup.lots = v.lots;
    // In dollars at the live quotes, as the chart writes every projected profit.
    setup.projection = [page = QPointer<ChartScreen>(this), side = v.side, symbol, open = v.open,
                        lots = v.lots](double level) -> std::optional<double> {
        if (!page)
            return std::nullopt;
        return calcPnLUsd(side, symbol, level, open, lots, page->liveQuotes());
    };
    if (modifySheetFrame_)
        modifySheetFrame_->close();
    auto* sheet = new trades_tab::ModifySheet(setup);
    ui_kit::BottomSheet* frame = trade_actions::openSheet(this, sheet);
    modifySheet_ = sheet;
    modifySheetFrame_ = frame;
    const int id = v.id;
    const double lots = v.lots;
    connect(sheet, &trades_tab::ModifySheet::updateRequested, this,
            [this, id, sheet = QPointer(sheet)](const QString& slText, const QString& tpText) {
                const std::optional<double> sl = typedLevel(slText);
                const std::optional<double> tp = typedLevel(tpText);
                if (!sl || !tp) {
                    // A typo must not remove a protective level: nothing is sent.
                    if (sheet)
                        sheet->showRefusal(!sl ? QStringLiteral("SL is not a valid price")
                                               : QStringLiteral("TP is not a valid price"));
                    return;
                }
                modifyFromSheet(id, *sl, *tp);
            });
    connect(sheet, &trades_tab::ModifySheet::partialRequested, this,
            [this, id, lots](double volume) { partialClose(id, lots, volume, true); });
}

QCoro::Task<> ChartScreen::modifyFromSheet(int tradeId, double sl, double tp) {
    if (!beginTradeAction(tradeId, QStringLiteral("modify")))
        co_return;
    QPointer<trades_tab::ModifySheet> sheet = modifySheet_;
    QPointer<ui_kit::BottomSheet> frame = modifySheetFrame_;
    if (sheet)
        sheet->setBusy(true);
    QPointer<ChartScreen> self(this);
    const trade_actions::Failure error = co_await trade_actions::failureOf(
        ApiService::instance().modifyTrade(QString::number(tradeId), sl, tp));
    // Whether it was carried out is not known: the action stays busy until the back end's
    // positions and orders are on the chart.
    if (self && trade_actions::isUnknown(error))
        co_await trade_actions::recheckPositions(this);
    if (!self)
        co_return;
    endTradeAction(tradeId);
    if (sheet)
        sheet->setBusy(false);
    if (trade_actions::isUnknown(error)) {
        if (frame)
            frame->close();
        rebuild();
        trade_actions::followUnknown(this,
                                     {error.key, QStringLiteral("Modify #%1").arg(tradeId),
                                      QStringLiteral("SL/TP updated"), QStringLiteral("Failed: ")});
        co_return;
    }
    if (error) {
        trade_actions::replaceSnack(
            this,
            QStringLiteral("Failed: ") +
                trade_actions::failureText(error, QStringLiteral("Modify Failed")),
            AppColors::current().negative, 4000);
        co_return;
    }
    if (frame)
        frame->close();
    trading_.commitPosition(tradeId, chart_screen::CommittedPosition::levels(sl, tp));
    rebuild();
    trade_actions::replaceSnack(this, QStringLiteral("SL/TP updated"),
                                AppColors::current().positive, modifyDoneMs);
    state::ProviderScope::current().invalidate(accountOverviewProvider);
}
