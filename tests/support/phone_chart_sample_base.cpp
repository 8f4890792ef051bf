#include "phone_chart_sample.h"

#include <algorithm>
#include <cmath>

namespace phone_chart_sample {

namespace {

constexpr int kCount = 300;
constexpr qint64 kLastOpenMs = 1765800000000; // 2025-12-15 12:00 UTC
constexpr double kBarWidth = 8;
constexpr double kRightShift = 60;
// The gallery canvas is 390 px wide, so the price panel is 390 - 64 px.
constexpr double kPanelWidth = 390 - phone_chart::ChartPainter::priceAxisWidth;

} // namespace

phone_chart::ChartPainterInputs baseInputs(const phone_chart::ChartPalette& palette) {
    phone_chart::ChartPainterInputs in;
    in.palette = palette;
    in.digits = 5;
    in.barWidth = kBarWidth;
    in.rightShift = kRightShift;

    // A deterministic walk around 1.0850: a slow swing, a faster ripple and xorshift noise.
    quint32 state = 20251215;
    const auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state % 20001) / 10000.0 - 1.0;
    };
    double price = 1.0850;
    for (int i = 0; i < kCount; ++i) {
        const double drift = 0.00006 * std::sin(i / 23.0) + 0.00003 * std::sin(i / 7.0);
        const double open = price;
        const double close = open + drift + noise() * 0.00012;
        const double high = std::max(open, close) + std::abs(noise()) * 0.00008;
        const double low = std::min(open, close) - std::abs(noise()) * 0.00008;
        const qint64 t = kLastOpenMs - qint64(kCount - 1 - i) * 60000;
        in.candles.append(phone_chart::CandleX{t, open, high, low, close});
        price = close;
    }

    // The newest candle's slot ends rightShift px left of the panel's right edge.
    in.scroll = kCount * kBarWidth - (kPanelWidth - kRightShift);
    in.bid = in.candles.last().close;
    in.ask = in.bid + 0.00012;
    return in;
}

} // namespace phone_chart_sample
