#pragma once

// The phone chart's gallery sample: a candle series with every layer the painter draws, built
// up by one routine per layer so that each layer's suite can reuse its part.

#include "phone_chart/chart_painter.h"

namespace phone_chart_sample {

// 300 one-minute EURUSD-like candles ending at a fixed time, in view at the newest candle.
phone_chart::ChartPainterInputs baseInputs(const phone_chart::ChartPalette& palette);

void addIndicators(phone_chart::ChartPainterInputs& in);
void addTrading(phone_chart::ChartPainterInputs& in);
void addDrawings(phone_chart::ChartPainterInputs& in);

// Everything above together.
inline phone_chart::ChartPainterInputs fullSample(const phone_chart::ChartPalette& palette) {
    phone_chart::ChartPainterInputs in = baseInputs(palette);
    addIndicators(in);
    addTrading(in);
    addDrawings(in);
    return in;
}

} // namespace phone_chart_sample
