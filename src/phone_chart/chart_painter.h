#pragma once

// The painter of the phone-layout chart. The chart page builds one per rebuild with everything it
// draws and paints it in one pass; nothing is kept between frames. The pass is split by layer
// over several source files (chart_painter*.cpp); this header is their shared contract.

#include "phone_chart/chart_geometry.h"
#include "phone_chart/phone_chart_records.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace phone_chart {

// Everything the page hands the painter, under the names the page uses for it.
struct ChartPainterInputs {
    ChartPalette palette = ChartPalette::dark();
    QList<CandleX> candles;
    double scroll = 0;     // px: candle 0's slot distance left of the price panel's left edge
    double barWidth = 8;   // px per candle slot
    double rightShift = 0; // px of empty space right of the newest candle
    int digits = 5;
    std::optional<QPointF> crossPos;
    std::optional<int> crossIndex;
    double bid = 0;
    double ask = 0;
    bool showGrid = true;
    bool showBidAsk = true;
    // How opaque the live bid and ask (lines, band and badges) are drawn: below 1 while the
    // quote feed is stale.
    double priceOpacity = 1;
    bool showCrosshair = true;
    double subPanelFraction = 0.22;
    bool showGhost = true;
    double priceZoom = 1;

    bool smaOn = true;
    int smaPeriod = 20;
    QColor smaColor;
    bool emaOn = false;
    int emaPeriod = 50;
    QColor emaColor;
    bool bbOn = false;
    int bbPeriod = 20;
    double bbStdDev = 2;
    QColor bbColor;
    bool rsiOn = false;
    int rsiPeriod = 14;
    QColor rsiColor;
    bool stochOn = false;
    int stochKPeriod = 14;
    int stochDPeriod = 3;
    QColor stochKColor;
    QColor stochDColor;
    bool macdOn = false;
    int macdFast = 12;
    int macdSlow = 26;
    int macdSignal = 9;
    QColor macdColor;
    QColor macdSignalColor;
    bool vwapOn = false;
    QColor vwapColor;
    bool atrOn = false;
    int atrPeriod = 14;
    QColor atrColor;
    bool adxOn = false;
    int adxPeriod = 14;
    QColor adxColor;
    QColor plusDiColor;
    QColor minusDiColor;
    bool willROn = false;
    int willRPeriod = 14;
    QColor willRColor;
    bool ichimokuOn = false;
    int tenkanPeriod = 9;
    int kijunPeriod = 26;
    int senkouBPeriod = 52;
    QColor tenkanColor;
    QColor kijunColor;
    QColor senkouAColor;
    QColor senkouBColor;
    double indicatorOpacity = 1;
    double shapesOpacity = 1; // chosen for drawings; the painting does not apply it

    QList<AlertObj> alerts; // this symbol's only
    QList<FibObj> fibs;
    QList<RayObj> rays;
    QList<ChannelObj> channels;
    QList<HLineObj> hLines;
    QList<PendingOrder> pendingOrders;
    std::function<QColor(const PendingOrder&)> pendingColorOf;
    QList<std::optional<double>> pendingTpPnl; // index for index with pendingOrders
    QList<std::optional<double>> pendingSlPnl;
    QHash<int, double> tradeTpPnl; // open-trade id to the P&L at its take-profit
    QHash<int, double> tradeSlPnl;
    QList<VLineObj> vLines;
    QList<TrendLineObj> trendLines;
    QList<BoxObj> boxes;
    QList<EllipseObj> ellipses;
    QList<TextLabelObj> textLabels;
    QList<ArrowObj> arrows;
    QList<EqChannelObj> eqChannels;

    DrawTool drawTool = DrawTool::none;
    std::optional<ChartPoint> trendP1;
    std::optional<ChartPoint> boxP1;
    std::optional<ChartPoint> fibP1;
    std::optional<ChartPoint> rayP1;
    std::optional<ChartPoint> channelP1;
    std::optional<ChartPoint> ellipseP1;
    std::optional<ChartPoint> arrowP1;
    std::optional<ChartPoint> eqChannelP1;
    std::optional<ChartPoint> eqChannelP2;
    std::optional<QPointF> cursor; // pointer position for the tool preview
    std::optional<SelectedObject> selected;
    QList<QJsonObject> openTrades; // this symbol's open positions as the server sends them
    int slTpDragTradeId = -1;
    QString slTpDragField; // "sl" or "tp"
    double slTpDragPrice = 0;
    int selectedTradeId = -1;
};

// A price badge queued by the trade and alert layers, drawn on the axis once the clip is closed.
struct AxisBadge {
    QColor fill;
    QString text;
    double y = 0;
};

// What one pass derives before it draws anything past the backgrounds: the rectangles, the
// candles in view and the price range. The page uses the same geometry for its touch maths.
struct PaintFrame {
    QSizeF size;
    PanelRects panels;
    QRectF P;      // price panel
    QRectF A;      // price axis
    QRectF T;      // time axis
    int f = 0;     // first visible candle
    int l = 0;     // last visible candle (inclusive)
    double lo = 0; // price at P's bottom edge
    double hi = 0; // price at P's top edge
    double barWidth = 0;
    double scroll = 0;
    QList<AxisBadge> badges; // filled by the alert and trade layers

    double xOfIndex(double index) const {
        return P.left() + index * barWidth - scroll + barWidth * 0.5;
    }
    double yOf(double price) const { return P.top() + (hi - price) / (hi - lo) * P.height(); }
};

class ChartPainter {
public:
    static constexpr double topPadding = geometry::topPadding;
    static constexpr double priceAxisWidth = geometry::priceAxisWidth;
    static constexpr double timeAxisHeight = geometry::timeAxisHeight;
    static constexpr MobileChartType chartType = MobileChartType::candles;
    static QColor chikouColor() { return QColor::fromRgba(0xFFFFCA28); }

    explicit ChartPainter(ChartPainterInputs inputs);

    const ChartPainterInputs& inputs() const { return in_; }

    void paint(QPainter& canvas, const QSizeF& size) const;
    bool shouldRepaint(const ChartPainter&) const { return true; }

    PanelRects splitPanels(const QSizeF& size) const;
    SubPanels subPanels() const;
    static QRectF priceScale(const QSizeF& size, const QRectF& price);
    QRectF timeScale(const QSizeF& size) const;

    // The geometry of a pass; none when only the backgrounds are painted (no candles, a price
    // panel without area, or inputs that cannot be mapped to pixels).
    std::optional<PaintFrame> layoutFrame(const QSizeF& size) const;

    // Shared drawing routines of the layers.
    static void drawBigHandle(QPainter& canvas, const QPointF& centre, const QColor& colour);
    static void shadowRRect(QPainter& canvas, const QRectF& badge, double radius,
                            const QColor& colour);
    // Below full `opacity` the badge still hides the axis labels under it, as a live one does.
    void drawAxisBadge(const QRectF& axis, QPainter& canvas, const QColor& fill,
                       const QString& text, double y, double opacity = 1) const;
    static void drawDashedLine(QPainter& canvas, const QPointF& from, const QPointF& to,
                               const QPen& pen, double dash, double gap, const QRectF& bound);
    static double niceStep(double x);
    static QString fmtTime(qint64 ms);

private:
    // The layers, in the order paint() calls them.
    void paintBackgrounds(QPainter& canvas, const QSizeF& size, const PanelRects& panels) const;
    void paintGridAndShift(QPainter& canvas, const PaintFrame& fr) const;
    void paintToolPreview(QPainter& canvas, const PaintFrame& fr) const;  // drawings file
    void paintBackDrawings(QPainter& canvas, const PaintFrame& fr) const; // drawings file
    void paintCandles(QPainter& canvas, const PaintFrame& fr) const;
    void paintOverlays(QPainter& canvas, const PaintFrame& fr) const;      // indicators file
    void paintAlerts(QPainter& canvas, PaintFrame& fr) const;              // trading file
    void paintFrontDrawings(QPainter& canvas, const PaintFrame& fr) const; // drawings file
    void paintOrdersAndTrades(QPainter& canvas, PaintFrame& fr) const;     // trading file
    void paintAxes(QPainter& canvas, const PaintFrame& fr) const;          // axes file
    void paintSubPanels(QPainter& canvas, const PaintFrame& fr) const;     // indicators file

    ChartPainterInputs in_;
};

// The translucent layer the overlays, alerts, front drawings, orders and trades are painted
// into: composited onto the canvas at one opacity when it goes out of scope, so translucent
// lines that cross do not add up where they overlap. Everything in it is clipped to `panel`, so
// the offscreen image covers only that. At full opacity it paints straight onto the canvas.
class IndicatorLayer {
public:
    IndicatorLayer(QPainter& canvas, const QRectF& panel, double opacity);
    IndicatorLayer(const IndicatorLayer&) = delete;
    IndicatorLayer& operator=(const IndicatorLayer&) = delete;
    ~IndicatorLayer();

    QPainter& painter() { return *target_; }

private:
    QPainter& canvas_;
    double opacity_;
    QPainter* target_ = nullptr;
    QPainter layer_;
    QImage image_;
    QPoint origin_;
};

// The part of the canvas, in its current logical coordinates, that painting can still reach:
// the device's area within the clip. Loops over things on screen stop at its edges.
QRectF visibleArea(const QPainter& canvas);

// Glow and shadow: strokes or fills a path through a normal (Gaussian) blur of the given sigma,
// which QPainter has no mask for.
void paintBlurred(QPainter& canvas, const QPainterPath& path, const QPen& pen, const QBrush& brush,
                  double sigma);

} // namespace phone_chart
