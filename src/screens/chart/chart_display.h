#pragma once

// The display settings and indicators of the phone chart page: theme and palette, the grid, bid
// and ask lines, crosshair mode and badges, and the eleven indicators with their periods and
// colours. Indicator settings start from these defaults with every page.

#include "phone_chart/phone_chart_records.h"

#include <QColor>

namespace chart_screen {

struct DisplaySettings {
    phone_chart::ChartThemePreset themePreset = phone_chart::ChartThemePreset::dark;
    phone_chart::ChartPalette palette = phone_chart::ChartPalette::dark();
    bool showGrid = true;
    bool showBidAsk = true;
    bool showCrosshair = false;
    bool showGhost = true;
    bool oneClick = false;

    QColor smaColor = QColor::fromRgba(0xFFFFC107);
    QColor emaColor = QColor::fromRgba(0xFFB388FF);
    QColor bbColor = QColor::fromRgba(0xFF4FC3F7);
    double indicatorOpacity = 0.85;
    double shapesOpacity = 0.8;
    QColor rsiColor = QColor::fromRgba(0xFF4FC3F7);
    QColor stochKColor = QColor::fromRgba(0xFF00D1A7);
    QColor stochDColor = QColor::fromRgba(0xFFFF2D55);
    QColor macdColor = QColor::fromRgba(0xFF00D1A7);
    QColor macdSignalColor = QColor::fromRgba(0xFFFF2D55);
    bool smaOn = true;
    int smaPeriod = 20;
    bool emaOn = false;
    int emaPeriod = 50;
    bool bbOn = false;
    int bbPeriod = 20;
    double bbStdDev = 2.0;
    bool rsiOn = false;
    int rsiPeriod = 14;
    bool stochOn = false;
    int stochKPeriod = 14;
    int stochDPeriod = 3;
    bool macdOn = false;
    int macdFast = 12;
    int macdSlow = 26;
    int macdSignal = 9;
    bool vwapOn = false;
    QColor vwapColor = QColor::fromRgba(0xFFFFAB40);
    bool atrOn = false;
    int atrPeriod = 14;
    QColor atrColor = QColor::fromRgba(0xFF80CBC4);
    bool adxOn = false;
    int adxPeriod = 14;
    QColor adxColor = QColor::fromRgba(0xFFFFCA28);
    QColor plusDiColor = QColor::fromRgba(0xFF00E676);
    QColor minusDiColor = QColor::fromRgba(0xFFFF5252);
    bool willROn = false;
    int willRPeriod = 14;
    QColor willRColor = QColor::fromRgba(0xFF7E57C2);
    bool ichimokuOn = false;
    int tenkanPeriod = 9;
    int kijunPeriod = 26;
    int senkouBPeriod = 52;
    QColor tenkanColor = QColor::fromRgba(0xFF42A5F5);
    QColor kijunColor = QColor::fromRgba(0xFFEF5350);
    QColor senkouAColor = QColor::fromRgba(0xFF66BB6A);
    QColor senkouBColor = QColor::fromRgba(0xFFAB47BC);
};

} // namespace chart_screen
