#include "phone_chart_sample.h"

namespace phone_chart_sample {

// A trader's usual set: the trend overlays over price and three oscillators below it. Every
// indicator gets its colour, so a suite can switch on any of the others.
void addIndicators(phone_chart::ChartPainterInputs& in) {
    auto rgb = [](QRgb value) { return QColor::fromRgba(value); };
    in.smaColor = rgb(0xFFFFB74D);
    in.emaColor = rgb(0xFFAB47BC);
    in.bbColor = rgb(0xFF42A5F5);
    in.vwapColor = rgb(0xFFFFEE58);
    in.tenkanColor = rgb(0xFF29B6F6);
    in.kijunColor = rgb(0xFFEC407A);
    in.senkouAColor = rgb(0xFF66BB6A);
    in.senkouBColor = rgb(0xFFEF5350);
    in.rsiColor = rgb(0xFFB388FF);
    in.stochKColor = rgb(0xFF42A5F5);
    in.stochDColor = rgb(0xFFFF7043);
    in.macdColor = rgb(0xFF42A5F5);
    in.macdSignalColor = rgb(0xFFFF7043);
    in.atrColor = rgb(0xFF26A69A);
    in.adxColor = rgb(0xFF5C6BC0);
    in.plusDiColor = rgb(0xFF66BB6A);
    in.minusDiColor = rgb(0xFFEF5350);
    in.willRColor = rgb(0xFF7E57C2);

    in.smaOn = true;
    in.smaPeriod = 20;
    in.bbOn = true;
    in.bbPeriod = 20;
    in.bbStdDev = 2;
    in.ichimokuOn = true;
    in.rsiOn = true;
    in.macdOn = true;
    in.adxOn = true;
}

} // namespace phone_chart_sample
