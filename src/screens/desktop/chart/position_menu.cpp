/*
 * Builds the popup menu of an open position on the chart and carries out its two choices. The
 * position is looked up by id in the layer's trade list and its record copied; the choice then
 * either fills the edit dialog from that copy or starts the closing coroutine. Closing passes two
 * guards of the layer: a claim, which turns a second press away, and the commit gate, which makes
 * changes of one position wait for each other. The chart may go away during a wait, so the layer
 * is held by a QPointer and tested again afterwards.
 */
#include "screens/desktop/chart/position_menu.h"

#include "providers/desktop_account_state.h"
#include "providers/desktop_trading_streams.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/position_edit_dialog.h"
#include "screens/desktop/chart/trade_lines_layer.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"

namespace chart {

using namespace trading;

namespace {
const QStringList kSideKeys{QStringLiteral("side"), QStringLiteral("type")};
const QStringList kHeaderVolumeKeys{QStringLiteral("volume_lots"), QStringLiteral("volume"),
                                    QStringLiteral("lots"), QStringLiteral("size")};
// Leaves out "size", which the header's keys have: a record that gives its volume only there
// reaches the dialog with an open volume of 0.
const QStringList kDialogVolumeKeys{QStringLiteral("volume_lots"), QStringLiteral("volume"),
                                    QStringLiteral("lots")};
const QStringList kEntryKeys{QStringLiteral("entry_price"), QStringLiteral("entryPrice"),
                             QStringLiteral("price"), QStringLiteral("open_price")};
} // namespace

std::optional<QJsonObject> findTradeById(const QJsonArray& trades, const QString& tradeId) {
    for (const QJsonValue& value : trades) {
        const QJsonObject r = value.toObject();
        if (textAt(r, {QStringLiteral("id")}) == tradeId)
            return r;
    }
    return std::nullopt;
}

// A record with neither side nor type counts as a buy, and a missing volume as 0, which leaves the
// lots out. Type "sell" with volume 0.3 on EURUSD gives "SELL EURUSD 0.30".
QString positionMenuHeader(const QJsonObject& trade, const QString& symbol) {
    QString header =
        textAt(trade, kSideKeys).value_or(QStringLiteral("BUY")).toUpper() + u' ' + symbol;
    const double volume = numberAt(trade, kHeaderVolumeKeys).value_or(0);
    if (volume != 0)
        header += u' ' + lotsText(volume);
    return header;
}

ChartPopupMenu* showTradeContextMenu(TradeLinesLayer& layer, const QPoint& globalPos,
                                     const QString& tradeId) {
    const auto trade = findTradeById(layer.tradesData().value_or(QJsonArray()), tradeId);
    if (!trade || !layer.canvas())
        return nullptr;
    auto* menu = new ChartPopupMenu(ChartPopupMenu::Look::dark, layer.canvas());
    menu->addHeader(positionMenuHeader(*trade, layer.symbol()));
    menu->addSeparator();
    menu->addChoice(tradingIcon(TradingGlyph::edit, QColor(0xFFE6E6E6)),
                    QStringLiteral("Modify TP / SL..."), QStringLiteral("edit"));
    menu->addChoice(tradingIcon(TradingGlyph::close, QColor(0xFFE74C3C)),
                    QStringLiteral("Close trade"), QStringLiteral("close"));
    QPointer<TradeLinesLayer> self(&layer);
    // The copy keeps the values of the moment the menu opened, while symbol, digits and last close
    // are read when the choice is made. With the layer as context, the connection ends when the
    // layer does.
    const QJsonObject record = *trade;
    QObject::connect(menu, &ChartPopupMenu::chosen, &layer, [self, record, tradeId](QString v) {
        if (!self || !self->canvas())
            return;
        if (v == QLatin1String("close")) {
            closeTradeFromChart(self, tradeId);
            return;
        }
        PositionEditParams params;
        params.tradeId = tradeId;
        params.side = textAt(record, kSideKeys).value_or(QStringLiteral("BUY")).toUpper();
        params.symbol = self->symbol();
        params.digits = self->digits();
        params.entry = numberAt(record, kEntryKeys);
        params.tp = numberAt(record, {QStringLiteral("tp")});
        params.sl = numberAt(record, {QStringLiteral("sl")});
        params.openVolume = numberAt(record, kDialogVolumeKeys).value_or(0);
        params.marketPrice = self->lastClose().value_or(0);
        PositionEditDialog::open(*self, params);
    });
    menu->open(globalPos);
    return menu;
}

QCoro::Task<> closeTradeFromChart(QPointer<TradeLinesLayer> layer, QString tradeId) {
    if (!layer)
        co_return;
    // A second "close:42" while the first is under way gets an empty claim and ends here instead
    // of queueing. The claim lives in this coroutine's frame, so each way out gives it back.
    const auto claim = layer->claimAction(QStringLiteral("close:") + tradeId);
    if (!claim)
        co_return;
    // Waits until an earlier change of the same position has been answered, and holds later ones
    // back until this coroutine ends.
    const auto ticket =
        co_await CommitGate::enter(layer->gate(), TradeLinesLayer::tradeKey(tradeId));
    if (!layer)
        co_return;
    // Null stands for success, so each handler below has to leave a text that is not null.
    QString failure;
    bool unknown = false;
    QByteArray attempt;
    try {
        auto call = ApiService::instance().closeTrade(tradeId);
        // Read before the wait: another action may begin during it and then be the last one begun.
        attempt = ActionKeys::instance().lastBegun().key;
        co_await std::move(call);
    } catch (const std::exception& e) {
        failure = outcome::shownText(e);
        unknown = outcome::isUnknown(e);
    } catch (...) {
        failure = QStringLiteral("Close Failed");
    }
    // Told before the layer is tested, as the position is closed even if this chart has gone
    // meanwhile.
    if (failure.isNull())
        desktop_streams::positionsClosed({tradeId});
    if (!layer)
        co_return;
    // Read again either way: a close whose answer was lost may have been done.
    layer->bumpTrades();
    if (unknown) {
        // Not a failure: the close may have been done. The claim holds until every pane has
        // read the positions again, so a second press cannot follow blind.
        layer->inform(outcome::noAnswer(QStringLiteral("positions")));
        co_await trades_kit::reReadTrading();
        if (layer)
            layer->followUnknown(attempt, QStringLiteral("Close #") + tradeId,
                                 QStringLiteral("Trade closed"));
        co_return;
    }
    if (!failure.isNull()) {
        layer->warn(failure);
        co_return;
    }
    desktop_account::ownActionSucceeded();
    layer->inform(QStringLiteral("Trade closed"));
}

} // namespace chart
