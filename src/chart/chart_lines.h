#pragma once

// The records through which the desktop chart shows the user's trading on the price plot (the
// entry, take-profit and stop-loss lines of open trades and pending orders, the ghost handles of
// the selected trade, price alerts), the layers that paint them, and the geometry the chart's
// hit tests share with the painting.

#include "chart/chart_coords.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QtGui/qrgb.h>
#include <QtNumeric>

#include <optional>

class QPainter;

namespace chart {

class PaintArea;

struct ChartPaintInputs;

enum class TradeLineKind { entryBuy, entrySell, tp, sl };
enum class GhostKind { tp, sl };

// "TradeLineKind.entryBuy" ... "TradeLineKind.sl"; "GhostKind.tp", "GhostKind.sl".
QString toString(TradeLineKind kind);
QString toString(GhostKind kind);

// One line of an open trade or a pending order.
struct TradeLine {
    double price = 0; // while dragged, the price under the pointer
    TradeLineKind kind = TradeLineKind::entryBuy;
    QString label;                  // chip text: "BUY 0.10", "SELL LIMIT 0.50", "TP", "SL"
    std::optional<QString> tradeId; // trade or pending order id
    bool isPending = false;         // a line of a pending order

    bool isEntry() const {
        return kind == TradeLineKind::entryBuy || kind == TradeLineKind::entrySell;
    }

    // The chip text of an entry line: "BUY" or "SELL", then the order type of a pending order
    // when it has one, then the volume with 2 decimals unless it is 0.
    static QString entryLabel(bool isBuy, double volume, const QString& orderType = {});

    bool operator==(const TradeLine&) const = default;
};

// A handle from which the user drags a missing take-profit or stop-loss out of the selected
// trade's entry line.
struct GhostHandle {
    QString tradeId;
    GhostKind kind = GhostKind::tp;
    double price = 0;   // the trade's entry price
    bool above = false; // drawn above the entry line (a buy's TP, a sell's SL)

    bool operator==(const GhostHandle&) const = default;
};

// One price alert of the chart's symbol.
struct AlertLine {
    std::optional<qint64> alertId;
    double price = 0;  // while dragged, the price under the pointer
    QString direction; // "ABOVE" or "BELOW"; does not change the look

    bool operator==(const AlertLine&) const = default;
};

inline constexpr QRgb kTakeProfitColor = 0xFF26C6DA;
inline constexpr QRgb kStopLossColor = 0xFFFFA726;
inline constexpr QRgb kAlertColor = 0xFFFFD740;

// Ghost handles: discs of radius 7 centred 14 px from the plot's left edge, 14 px above or
// below the entry line.
inline constexpr double kGhostHandleX = 14;
inline constexpr double kGhostHandleOffset = 14;
inline constexpr double kGhostHandleRadius = 7;

// Centre of a ghost handle; its y is not limited to the plot.
QPointF ghostHandleCenter(const GhostHandle& handle, const ChartCoords& coords);

// The chip box of a trade line at the plot's left edge (from x 8 unless moved aside, label width
// + 12 wide, centred on the line) and the alert badge (price width + 26 wide).
QRectF tradeLineChipRect(const TradeLine& line, double y, double left = 8);
QRectF alertBadgeRect(double price, int digits, double y, double left = 8);

// Where this frame puts the labels of the trade, alert and live-price lines. Each line's y lies on
// the device-pixel grid; its axis tag is centred on it unless it would cover another line's, in
// which case the colliding tags are moved apart, each staying as near its line as the others allow.
// The live bid and ask tags weigh far more than the rest, so they stay on their lines and the
// others make room. A chip at the left edge always stays on its own line's row, where a reader
// looks for it: one that would cover the indicator legends or an earlier chip moves right along
// its row instead (`tradeChipX`, `alertBadgeX`: the left edges). NaN marks a line not drawn.
struct LineLabelPlaces {
    QList<double> tradeY, tradeTag, tradeChip, tradeChipX;
    QList<double> alertY, alertTag, alertBadge, alertBadgeX;
    double bidY = qQNaN(), bidTag = qQNaN();
    double askY = qQNaN(), askTag = qQNaN();
};
LineLabelPlaces placeLineLabels(const QPainter& painter, const ChartPaintInputs& in,
                                const ChartCoords& coords);
// The same for a painter whose device transform is `device`.
LineLabelPlaces placeLineLabels(const QTransform& device, const ChartPaintInputs& in,
                                const ChartCoords& coords);
// The height of a tag on the price axis.
double axisTagHeight();
// A tag moved off its line by more than its height is tied to it by a thin leader, from this far
// inside the plot on the line to the tag's row just short of the axis.
inline constexpr double kTagLeaderRun = 10;
// Whether the tag centred at `tagCentre` carries a leader to its line at `lineY`.
bool tagHasLeader(double lineY, double tagCentre);
// What a leader can reach, or an empty rectangle without one: a strip of the plot that stays
// clear of the price axis, so that repainting a moving leader does not repaint the tags it
// passes.
QRectF leaderReach(double plotRight, double lineY, double tagCentre);

// The painting layers; each draws nothing for an empty list.
void drawTradeLines(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
void drawGhostHandles(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
void drawAlerts(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
// Only the lines whose line, chip or tag reaches `area`, their labels where `places` (this
// frame's placeLineLabels()) puts them.
void drawTradeLines(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                    const PaintArea& area, const LineLabelPlaces& places);
void drawAlerts(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                const PaintArea& area, const LineLabelPlaces& places);
// The dashed live bid and ask lines across the plot, and their axis tags, which are painted last
// of the price-axis tags so that nothing covers the live price.
void drawLivePriceLines(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
// How faint the live price tags are while the feed is stale.
inline constexpr double kStaleTagOpacity = 0.4;
void drawLivePriceTags(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords);
void drawLivePriceTags(QPainter& painter, const ChartPaintInputs& in, const ChartCoords& coords,
                       const LineLabelPlaces& places);

} // namespace chart
