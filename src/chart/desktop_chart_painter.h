#pragma once

// Paints one desktop chart frame in a single pass from the values the chart canvas hands over:
// background, grid, price series, overlay indicators, drawings, scales, live price lines, the
// indicator panels, trade, pending-order, ghost and alert lines, and the crosshair with its OHLC
// tooltip, in that fixed layer order. The painter keeps nothing between frames and changes
// none of its inputs.

#include "chart/candle.h"
#include "chart/chart_coords.h"
#include "chart/chart_lines.h"
#include "chart/chart_settings.h"
#include "chart/drawings.h"
#include "chart/indicators.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;
class QRegion;

namespace chart {

class PaintArea;

// Counters the owner of a chart's data bumps as it changes, so a frame cache can tell frames
// apart without holding on to the lists: a cache that kept the candles would make the next live
// tick copy all of them.
struct ChartDataRevisions {
    // Any change of the candles other than the newest candle's prices, and any change of the
    // indicators shown (configuration or recomputation).
    quint64 history = 0;
    // The newest candle's prices moved (its time and the candle count did not), and the
    // indicators' last values with them.
    quint64 newest = 0;

    bool operator==(const ChartDataRevisions&) const = default;
};

// Everything one frame shows. Lists are Qt's implicitly shared lists, so handing the same list
// on from frame to frame keeps its identity, which the repaint test uses.
struct ChartPaintInputs {
    Candles candles;                                    // oldest first
    std::shared_ptr<const DesktopChartPalette> palette; // the dark preset when empty
    ChartCoords coords;        // plot geometry, price range, first candle, candle width
    int digits = 5;            // decimals of every price written
    int tfSeconds = 60;        // timeframe length: the time ticks' grid and the repaint test
    double lastClose = 0;      // close of the last candle
    double livePrice = 0;      // the live bid when above 0, else lastClose
    std::optional<double> ask; // the live ask, only when above 0
    std::optional<QPointF> crosshairPosition; // mouse position over the chart
    std::optional<int> hoverIndex; // candle under the mouse, when inside the plot and the list
    QList<TradeLine> tradeLines;   // open-trade lines, then pending-order lines
    std::optional<QString> selectedTradeId;
    QList<GhostHandle> ghostHandles; // missing TP / SL of the selected trade
    QList<AlertLine> alertLines;
    QList<IndicatorSeries> overlaySeries; // sma, ema, bb, in configuration order
    Drawings drawings;                    // painted in list order; a dragged one as moved
    std::optional<QString> selectedDrawingId;
    std::optional<QPointF> pendingAnchor; // first click of a drawing being placed
    QList<IndicatorSeries> panelSeries;   // one panel each, in configuration order
    ChartType chartType = ChartType::candles;
    bool gridOn = true; // the chart settings' switches
    bool bidAskLine = true;
    bool crosshair = true;
    bool ghostBadges = true;
    // The quote feed has not answered for a while: the live price tags are drawn faint, so a
    // frozen price does not pass for a live one.
    bool stale = false;
    // The revisions of `candles`, `overlaySeries` and `panelSeries`; without them a frame cache
    // compares the lists themselves.
    std::optional<ChartDataRevisions> revisions;

    const DesktopChartPalette& colors() const;
};

// Colours of the live price lines.
inline constexpr QRgb kBidLineColor = 0xFF00E676;
inline constexpr QRgb kAskLineColor = 0xFFFFB74D;

class DesktopChartPainter {
public:
    static constexpr double panelHeight = kPanelHeight; // one indicator panel
    static constexpr double panelGap = kPanelGap;       // gap above each panel

    explicit DesktopChartPainter(ChartPaintInputs inputs);

    const ChartPaintInputs& inputs() const { return in_; }

    // Paints the whole frame on a canvas of `size` logical pixels.
    void paint(QPainter& painter, QSizeF size) const;
    // True when this painter's frame may differ from the one `old` painted. Lists and the
    // palette compare by identity (a list handed on unchanged shares its data), the coordinates
    // by value; ghost handles are not compared.
    bool shouldRepaint(const DesktopChartPainter& old) const;

    // The frame split at the crosshair, for a cache that keeps everything below it while only
    // the pointer moves: paint() is paintBelowCrosshair() followed by paintCrosshair().
    void paintBelowCrosshair(QPainter& painter, QSizeF size) const;
    // Only the parts of that frame within `area` (logical pixels), for a cache that paints them
    // over its kept frame with the painter clipped to `area`: what reaches no part of it is
    // skipped.
    void paintBelowCrosshair(QPainter& painter, QSizeF size, const QRegion& area) const;
    void paintCrosshair(QPainter& painter, QSizeF size) const;
    // The frame below the crosshair split once more, under the live price lines: the layers
    // below them (background, grid, candles, indicators, drawings, price scale) and the layers
    // from them up (live lines, time scale, trading and alert lines, tags). A quote changes
    // little of the lower part, so a cache can keep it and cover the moving lines with it;
    // painting the upper part over the lower gives paintBelowCrosshair(). Without `area` the
    // whole of the part is painted; with it, as paintBelowCrosshair() with an area.
    void paintUnderLivePrices(QPainter& painter, QSizeF size, const QRegion* area = nullptr) const;
    void paintFromLivePrices(QPainter& painter, QSizeF size, const QRegion& area) const;
    // The placement rubber band follows the pointer below the crosshair layer, so a frame that
    // shows it cannot come from a cache.
    bool showsRubberBand() const;

    // The coordinates a canvas of `size` is painted with: the given ones, resized when the size
    // is positive and differs.
    ChartCoords coordsFor(QSizeF size) const;

    // Price ticks: about one per 50 px of plot height (2 .. 12), on a 1-2-5 step.
    static int requestedPriceTickCount(double plotHeight);
    static QList<double> priceTicks(const ChartCoords& coords);
    // Evenly stepped round values from low to high, ascending, for about `count` ticks. The
    // number of values is worked out before they are made and bounded, so no price range or
    // precision can keep it going.
    static QList<double> niceTicks(int count, double low, double high);

    // Time ticks: indices of the visible candles that open a period of `stride` timeframes,
    // with a stride of about 90 px. The periods are counted from a fixed origin in local time
    // (the epoch; weeks from a Monday, months by the calendar), so the ticks sit on round times
    // and stay on the same candles through scrolling, reloads that drop the oldest candle and
    // new bars. Without gaps in the candles, a tick's time is a whole multiple of stride x
    // timeframe.
    static int timeTickTarget(double candleWidth);
    static int niceCandleStride(int target);
    static QList<int> timeTicks(const ChartCoords& coords, const Candles& candles, int tfSeconds);
    // The candle's place on that fixed grid of timeframes (local time).
    static qint64 timeSlot(qint64 epochMs, int tfSeconds);
    // Time-axis labels for the ticks, in local time: "DD Mon" for the first label and whenever
    // the day or month differs from the previous label's, else "HH:mm". With `withYear` (the
    // visible range spans a new year) the dates read "DD Mon YYYY".
    static QStringList timeLabels(const Candles& candles, const QList<int>& ticks,
                                  bool withYear = false);

    // Text of the crosshair's time tag, "DD/MM HH:mm" in local time; "DD/MM/YYYY HH:mm" with
    // `withYear` (daily and longer timeframes).
    static QString crosshairTimeText(qint64 epochMs, bool withYear = false);
    // The tooltip's change figure: signed change with `digits` decimals and signed percent of the
    // open with 2, "+0.00250 (+0.23%)"; the percent is 0 for an open of 0.
    static QString changeText(const DCandle& candle, int digits);

private:
    enum class Layers { all, underLivePrices, fromLivePrices };
    void paintLayers(QPainter& painter, const ChartCoords& c, bool withCrosshair,
                     const PaintArea& area, Layers layers = Layers::all) const;
    void drawGrid(QPainter& p, const ChartCoords& c, const QList<double>& priceTicks,
                  const QList<int>& timeTicks) const;
    void drawRightScale(QPainter& p, const ChartCoords& c, const QList<double>& ticks) const;
    void drawLivePriceLine(QPainter& p, const ChartCoords& c) const;
    // Where the time axis paints, its divider's edge included.
    static QRectF timeAxisReach(const ChartCoords& c);
    void drawBottomScale(QPainter& p, const ChartCoords& c, const QList<int>& ticks,
                         const PaintArea& area) const;
    void drawAxisDividers(QPainter& p, const ChartCoords& c) const;
    void drawCrosshair(QPainter& p, const ChartCoords& c) const;
    void drawOhlcTooltip(QPainter& p, const ChartCoords& c) const;

    ChartPaintInputs in_;
};

} // namespace chart
