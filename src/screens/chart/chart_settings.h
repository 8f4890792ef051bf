#pragma once

// The phone chart's display choices in the preference store (theme and its palette, grid, bid
// and ask lines, crosshair, axis badges, one-click flag, last timeframe and symbol), the
// indicator values the indicators sheet edits as one set, and the swatches of the chart's colour
// chooser. No widgets here.

#include "app/app_colors.h"
#include "chart/timeframe.h"
#include "phone_chart/phone_chart_records.h"
#include "screens/chart/chart_display.h"

#include <QColor>
#include <QList>
#include <QRgb>
#include <QString>

#include <array>
#include <optional>

namespace platform {
class Preferences;
}

namespace chart_screen {

namespace settings_keys {
inline const QString themePreset = QStringLiteral("chart_theme_preset");
inline const QString showGrid = QStringLiteral("chart_showGrid");
inline const QString showBidAsk = QStringLiteral("chart_showBidAsk");
inline const QString showCrosshair = QStringLiteral("chart_showCrosshair");
inline const QString oneClick = QStringLiteral("chart_oneClick");
inline const QString showGhost = QStringLiteral("chart_showGhost");
inline const QString lastTf = QStringLiteral("chart_last_tf");
inline const QString lastSymbol = QStringLiteral("chart_last_symbol");
} // namespace settings_keys

// One slot of the custom palette: its key, the colour used while the key is absent, and the
// label of the settings sheet's row that edits it (none for the two text colours).
struct CustomPaletteSlot {
    const char* key;
    QColor phone_chart::ChartPalette::*slot;
    QRgb fallback;
    const char* row;
};

// The eleven slots in the order they are read and written.
const std::array<CustomPaletteSlot, 11>& customPaletteSlots();

// A new palette of a preset; the custom one is built from the store.
phone_chart::ChartPalette presetPalette(phone_chart::ChartThemePreset preset);
phone_chart::ChartPalette readCustomPalette(const platform::Preferences& prefs);

// What the store gives at start. A key that is absent, or that holds another type than its own
// (a preset outside 0 … 3, a colour outside 32 bits), counts as absent.
struct StoredChartSettings {
    phone_chart::ChartThemePreset themePreset = phone_chart::ChartThemePreset::dark;
    phone_chart::ChartPalette palette = phone_chart::ChartPalette::dark();
    bool showGrid = true;
    bool showBidAsk = true;
    bool showCrosshair = false;
    bool oneClick = false;
    bool showGhost = true;
    // None: keep the page's timeframe (absent, or naming no timeframe).
    std::optional<chart::TF> tf;
};
StoredChartSettings readChartSettings(const platform::Preferences& prefs);

// Writes every key from these values; the "ct_" keys only under the custom preset. Returns
// false when some write did not reach the store (every write is still tried).
bool writeChartSettings(platform::Preferences& prefs, const DisplaySettings& display, chart::TF tf,
                        const QString& symbol);

// The settings sheet's working copy.
struct SettingsDraft {
    bool showGrid = true;
    bool showBidAsk = true;
    bool showCrosshair = false;
    bool autoFollow = true;
    bool oneClick = false;
    bool showGhost = true;
    phone_chart::ChartThemePreset themePreset = phone_chart::ChartThemePreset::dark;
    phone_chart::ChartPalette palette = phone_chart::ChartPalette::dark();

    // A theme choice: a preset brings a new palette of its own, custom keeps the colours shown.
    void choosePreset(phone_chart::ChartThemePreset preset);
};

// The indicators sheet's values: the eleven switches, fifteen periods, the band width, eighteen
// colours and two opacities, copied from and to the page all at once.
void copyIndicators(const DisplaySettings& from, DisplaySettings& to);
// Reset: the eight indicators other than ADX, Williams %R and Ichimoku off; nothing else.
void resetIndicatorSwitches(DisplaySettings& values);

// The 23 swatches of the colour chooser; the fourth and sixth come from `theme`.
QList<QColor> pickColorSwatches(const AppColors& theme);

} // namespace chart_screen
