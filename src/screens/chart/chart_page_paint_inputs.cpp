// What the chart page hands to its painter: the view it draws in and the inputs filled from the
// page's parts (candles, viewport, drawings, display settings and trading overlay).

#include "screens/chart/chart_screen.h"

#include "app/app_colors.h"
#include "providers/market_providers.h"
#include "screens/chart/chart_prices.h"

using namespace chart_screen;

// Collects state scattered over the page's members into what drawing and hit testing need. The
// view built here carries the size, the candles and six indicator switches, and the pointer
// handlers and the pending-order hit test ask for it anew at each use, so they work on the page as
// it is at that moment. The painter's inputs are instead a member that is refilled in place, with
// the profit figures of open trades worked out by the caller and those of pending orders worked
// out during the fill.
ChartView ChartScreen::view() const {
    const DisplaySettings& d = display_;
    return {
        chartSize_, candles_.candles, {d.rsiOn, d.stochOn, d.macdOn, d.atrOn, d.adxOn, d.willROn}};
}

// inputs_ outlives the call, so a field left out here keeps the value of an earlier fill. A new
// display setting or drawing list reaches the painter through an assignment in this method.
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
    // Prices marked stale are drawn at kStalePriceOpacity; fresh ones are fully opaque.
    in.priceOpacity = pricesStale_ ? kStalePriceOpacity : 1;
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

    // Alerts are narrowed to the shown symbol here. The pending orders and open trades below are
    // taken as they stand, since takeOverview() already gave the symbol to the overlay with the
    // snapshot.
    in.alerts = trading_.alertsForSymbol(symbol_);
    in.fibs = drawings_.fibs;
    in.rays = drawings_.rays;
    in.channels = drawings_.channels;
    in.hLines = drawings_.hLines;
    in.pendingOrders = trading_.pendingOrders;
    // The palette is captured by value: the function is kept in inputs_ and called after this
    // method has returned, when a reference to a local would be dangling.
    in.pendingColorOf = [palette = d.palette](const phone_chart::PendingOrder& order) {
        return TradingOverlay::pendingColor(order, palette);
    };
    // One set of quotes serves both calls, so take-profit and stop-loss figures rest on the same
    // prices. It is passed by address and must stay alive until both are done.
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

    // The points already placed for an unfinished drawing go along with the cursor.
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
    // Trade id, field and price describe one drag and must come from the same moment.
    in.slTpDragTradeId = trading_.slTpDragTradeId;
    in.slTpDragField = trading_.slTpDragField;
    in.slTpDragPrice = trading_.slTpDragPrice;
    in.selectedTradeId = trading_.selectedTradeId;
}
