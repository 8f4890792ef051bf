/*
 * Builds chart input without a live feed and paints it into images. For the gallery, sampleCandles
 * makes a seeded walk, viewCoords picks the visible range, and sampleChartInputs places
 * indicators, drawings and trades within that range before renderSampleChart paints them. For
 * pixel checks, probeInputs gives a bare frame with round coordinates, renderProbe paints it
 * enlarged, and Probe reads it back in logical pixels. Nothing here depends on the clock or on
 * outside randomness, so the same arguments give the same input.
 */
#include "chart_fixture.h"

#include "screens/desktop/chart/indicator_config_store.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace chart;

namespace testing {

namespace {

constexpr qint64 kStartMs = 1710144000000; // 2024-03-11 08:00 UTC

// A small xorshift generator: the same candles on every machine.
class Walk {
public:
    // Xorshift never leaves the state 0, so a seed of 0 is replaced and gives the same walk as
    // seed 1.
    explicit Walk(quint32 seed)
        : state_(seed ? seed : 1) {}
    double next() { // uniform in [-1, 1)
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The remainder runs from 0 to 19999, so the result runs from -1.0 to 0.9999 in steps of
        // 0.0001; a remainder of 15000 gives 0.5.
        return double(state_ % 20000) / 10000.0 - 1.0;
    }

private:
    // Must stay unsigned and 32 bits wide: the shifts rely on high bits falling off, and another
    // width would give other candles.
    quint32 state_;
};

// The chart window's default configuration of the kind, colours included: the gallery shows what
// a new user sees.
IndicatorConfig config(IndicatorKind kind) {
    return defaultIndicatorConfig(kind);
}

DrawingStyle style(const QString& id, QRgb color, double width = 1.4) {
    return DrawingStyle{id, color, width, false};
}

} // namespace

// Each candle takes four numbers from the walk in a fixed order: drift, close, high, low. Adding,
// removing or reordering a draw changes all later candles.
Candles sampleCandles(int count, int tfSeconds, quint32 seed) {
    Walk walk(seed);
    Candles out;
    out.reserve(count);
    double price = 1.0850;
    double drift = 0;
    for (int i = 0; i < count; ++i) {
        // The decay keeps trends short and bounded: the drift cannot exceed 0.00004 / (1 - 0.92) =
        // 0.0005 per candle.
        drift = drift * 0.92 + walk.next() * 0.00004;
        const double open = price;
        const double close = open + drift + walk.next() * 0.00022;
        // The wicks use absolute values, so high is never below the body and low never above it.
        const double high = std::max(open, close) + std::abs(walk.next()) * 0.00018;
        const double low = std::min(open, close) - std::abs(walk.next()) * 0.00018;
        // Widened before multiplying: with 900 s candles the offset in milliseconds would overflow
        // a 32-bit int from index 2387 on.
        out.append(DCandle{kStartMs + qint64(i) * tfSeconds * 1000, open, high, low, close});
        // The next candle opens at this close, so the series has no gaps.
        price = close;
    }
    return out;
}

// Needs at least one candle, since the last one anchors the view. Panels change the coordinates
// through their height and do not affect which candles are visible.
ChartCoords viewCoords(const Candles& candles, QSizeF size, int panelCount, double candleWidth,
                       double rightGap, double liveBid, double liveAsk) {
    const double plotWidth = size.width() - kPriceAxisWidth;
    const double panels = ChartCoords::panelsHeightFor(panelCount);
    const int last = int(candles.size()) - 1;
    // Counts back from the last candle by the plot's width, less the gap. With 320 candles, a 1208
    // px plot, 8 px candles and a 64 px gap this is 319 + 8 - 151 = 176. A series shorter than the
    // plot starts at 0.
    const int first = std::clamp(
        int(std::floor(last + rightGap / candleWidth - plotWidth / candleWidth)), 0, last);
    const int lastVisible = std::clamp(first + int(std::ceil(plotWidth / candleWidth)), 0, last);
    double low = candles[first].low, high = candles[first].high;
    for (int i = first; i <= lastVisible; ++i) {
        low = std::min(low, candles[i].low);
        high = std::max(high, candles[i].high);
    }
    const double close = candles[last].close;
    // A bid of 0 means none and the last close stands in for it; an ask of 0 is skipped, as it
    // would otherwise drag the range down to zero.
    for (const double p : {close, liveBid > 0 ? liveBid : close, liveAsk}) {
        if (p > 0) {
            low = std::min(low, p);
            high = std::max(high, p);
        }
    }
    // The lower bound keeps the range from collapsing when all prices are equal, which would leave
    // no height to map prices onto.
    const double margin = std::max((high - low) * 0.08, 0.000001);
    return ChartCoords(size, panels, low - margin, high + margin, first, candleWidth);
}

// The order matters: live prices and panels are set first because viewCoords needs them, and
// whatever is placed by price or candle index follows because it needs the resulting coordinates.
ChartPaintInputs sampleChartInputs(bool dark, QSize size) {
    ChartPaintInputs in;
    in.candles = sampleCandles();
    const Candles& k = in.candles;
    const int last = int(k.size()) - 1;
    in.palette = dark ? DesktopChartPalette::darkPreset() : DesktopChartPalette::lightPreset();
    in.digits = 5;
    in.tfSeconds = 900;
    in.lastClose = k[last].close;
    in.livePrice = k[last].close + 0.00002;
    in.ask = in.livePrice + 0.00012;

    in.overlaySeries = {
        IndicatorSeries::from(config(IndicatorKind::sma), k),
        IndicatorSeries::from(config(IndicatorKind::ema), k),
        IndicatorSeries::from(config(IndicatorKind::bb), k),
    };
    in.panelSeries = {
        IndicatorSeries::from(config(IndicatorKind::rsi), k),
        IndicatorSeries::from(config(IndicatorKind::macd), k),
    };
    // The live price serves as the bid, so both price lines fall within the visible range.
    in.coords = viewCoords(k, size, int(in.panelSeries.size()), 8, 64, in.livePrice, *in.ask);
    const ChartCoords& c = in.coords;
    const int first = c.firstIndex;

    // Levels placed by fractions of the visible range, so they always land inside the plot.
    const auto at = [&](double f) { return c.minPrice + (c.maxPrice - c.minPrice) * f; };
    // Clamped, so an offset past the newest candle takes that candle's time instead of reading
    // outside the list.
    const auto timeAt = [&](int i) { return k[std::clamp(i, 0, last)].time; };
    int lowIdx = first + 10, highIdx = first + 10;
    // Finds the swing that the Fibonacci drawing spans, among at most 60 candles: with the first
    // visible index at 176, these are 186 to 245. Strict comparisons keep the earlier candle on a
    // tie.
    for (int i = first + 10; i < first + 70 && i <= last; ++i) {
        if (k[i].low < k[lowIdx].low)
            lowIdx = i;
        if (k[i].high > k[highIdx].high)
            highIdx = i;
    }

    in.drawings = {
        std::make_shared<HorizontalLineDrawing>(style(QStringLiteral("h-1"), 0xFFFFD54F), at(0.86)),
        std::make_shared<FibonacciDrawing>(style(QStringLiteral("fib-1"), 0xFF80CBC4, 1.2),
                                           timeAt(lowIdx), k[lowIdx].low, timeAt(highIdx),
                                           k[highIdx].high),
        std::make_shared<TrendlineDrawing>(style(QStringLiteral("tr-1"), 0xFF42A5F5, 1.6),
                                           timeAt(first + 78), at(0.18), timeAt(first + 118),
                                           at(0.34)),
        std::make_shared<RectangleDrawing>(style(QStringLiteral("box-1"), 0xFF7C5CFF),
                                           timeAt(first + 88), at(0.62), timeAt(first + 104),
                                           at(0.47)),
        std::make_shared<TextLabelDrawing>(style(QStringLiteral("txt-1"), 0xFF7C5CFF),
                                           timeAt(first + 88), at(0.68), QStringLiteral("Range")),
        std::make_shared<ArrowDrawing>(style(QStringLiteral("arr-1"), 0xFFFF8A65, 1.6),
                                       timeAt(first + 112), at(0.08), timeAt(first + 124),
                                       at(0.16)),
    };
    // Must match the id of a drawing above, here the trendline.
    in.selectedDrawingId = QStringLiteral("tr-1");

    // An open buy with both levels, a selected sell without a stop (hence its ghost handle) and
    // a pending sell limit with a take-profit.
    const double buyEntry = at(0.40), sellEntry = at(0.56);
    // Lines sharing an id belong to one trade. Fractions follow the direction: the buy at 0.40 has
    // its target above and stop below, while the sells have their targets below. The last field is
    // true just for the pending order's lines.
    in.tradeLines = {
        TradeLine{buyEntry, TradeLineKind::entryBuy, TradeLine::entryLabel(true, 0.10),
                  QStringLiteral("t-1"), false},
        TradeLine{at(0.70), TradeLineKind::tp, QStringLiteral("TP"), QStringLiteral("t-1"), false},
        TradeLine{at(0.22), TradeLineKind::sl, QStringLiteral("SL"), QStringLiteral("t-1"), false},
        TradeLine{sellEntry, TradeLineKind::entrySell, TradeLine::entryLabel(false, 0.05),
                  QStringLiteral("t-2"), false},
        TradeLine{at(0.30), TradeLineKind::tp, QStringLiteral("TP"), QStringLiteral("t-2"), false},
        TradeLine{at(0.78), TradeLineKind::entrySell,
                  TradeLine::entryLabel(false, 0.5, QStringLiteral("LIMIT")), QStringLiteral("p-1"),
                  true},
        TradeLine{at(0.64), TradeLineKind::tp, QStringLiteral("TP"), QStringLiteral("p-1"), true},
    };
    in.selectedTradeId = QStringLiteral("t-2");
    // Placed at the entry price, as this trade has no stop line; the id must be that of the
    // selected trade.
    in.ghostHandles = {GhostHandle{QStringLiteral("t-2"), GhostKind::sl, sellEntry, true}};
    in.alertLines = {AlertLine{42, at(0.045), QStringLiteral("BELOW")}};

    // The crosshair sits 2 px right of this candle's centre and 30 px above its close, as y grows
    // downwards.
    const int hover = last - 26;
    in.hoverIndex = hover;
    in.crosshairPosition = QPointF(c.candleCenterX(hover) + 2, c.priceToY(k[hover].close) - 30);
    return in;
}

QImage renderSampleChart(bool dark, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    DesktopChartPainter(sampleChartInputs(dark, size)).paint(p, QSizeF(size));
    // Ends painting before the image is returned, so no active painter still refers to it.
    p.end();
    return image;
}

// ---- pixel probes --------------------------------------------------------------------------

std::shared_ptr<const DesktopChartPalette> probePalette() {
    static const auto palette = std::make_shared<const DesktopChartPalette>(DesktopChartPalette{
        QColor(0xFF000000u), QColor(0xFFFFFFFFu), QColor(0xFF808080u), QColor(0xFF00FF00u),
        QColor(0xFFFF0000u), QColor(0xFF0000FFu), QColor(0xFFFF00FFu), QColor(0xFF303030u)});
    return palette;
}

Candles probeCandles(const QList<std::array<double, 4>>& ohlc) {
    Candles out;
    for (qsizetype i = 0; i < ohlc.size(); ++i) {
        const auto& v = ohlc[i];
        out.append(DCandle{kStartMs + qint64(i) * 60000, v[0], v[1], v[2], v[3]});
    }
    return out;
}

ChartPaintInputs probeInputs(const Candles& candles, int panels) {
    ChartPaintInputs in;
    // An empty list becomes one flat candle at 1.5, the middle of the 1 to 2 price range, because
    // the last candle is read below.
    in.candles = candles.isEmpty() ? probeCandles({{1.5, 1.5, 1.5, 1.5}}) : candles;
    in.palette = probePalette();
    // The panels' height is added to the canvas too, so the price plot stays 200 px high: two
    // panels give 226 + 228 = 454.
    in.coords = ChartCoords(QSizeF(472, 226 + ChartCoords::panelsHeightFor(panels)),
                            ChartCoords::panelsHeightFor(panels), 1.0, 2.0, 0, 20);
    in.digits = 5;
    in.lastClose = in.candles.last().close;
    in.livePrice = in.lastClose;
    in.gridOn = false;
    in.bidAskLine = false;
    in.crosshair = false;
    return in;
}

QColor Probe::at(double x, double y) const {
    // At scale 4, x = 10.5 reads device column 42. A point outside the image yields an invalid
    // colour.
    return image.pixelColor(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

bool Probe::contains(const QRectF& rect, const QColor& color, int tolerance) const {
    // Rounds outwards, so partly covered device pixels count. The 1 is taken off because QRect
    // includes its bottom-right corner: at scale 4, 1.1 to 2.0 covers columns 4 to 7.
    const QRect device(
        QPoint(int(std::floor(rect.left() * scale)), int(std::floor(rect.top() * scale))),
        QPoint(int(std::ceil(rect.right() * scale)) - 1,
               int(std::ceil(rect.bottom() * scale)) - 1));
    // Keeps the scan inside the image; a rectangle wholly outside leaves an empty area, and the
    // answer is false.
    const QRect area = device.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixelColor(x, y), color, tolerance))
                return true;
        }
    }
    return false;
}

Probe renderProbe(const ChartPaintInputs& inputs, double scale) {
    const QSizeF size = inputs.coords.size;
    Probe probe;
    probe.scale = scale;
    probe.image =
        QImage(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so it draws in logical pixels and paint gets the unscaled
    // size. A 472 x 226 frame at scale 4 fills 1888 x 904 device pixels.
    probe.image.setDevicePixelRatio(scale);
    probe.image.fill(Qt::transparent);
    QPainter p(&probe.image);
    DesktopChartPainter(inputs).paint(p, size);
    p.end();
    return probe;
}

// Alpha counts as well, so a transparent pixel does not pass for opaque black. A difference equal
// to the tolerance still matches.
bool near(const QColor& actual, const QColor& expected, int tolerance) {
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QColor over(const QColor& fg, const QColor& bg) {
    const double a = fg.alphaF();
    // Rounds to the nearest integer: white with alpha 128 over black gives 128 in each channel.
    // The result is opaque, whatever the alpha of the background.
    const auto mix = [a](int f, int b) { return int(std::lround(f * a + b * (1 - a))); };
    return QColor(mix(fg.red(), bg.red()), mix(fg.green(), bg.green()), mix(fg.blue(), bg.blue()));
}

} // namespace testing
