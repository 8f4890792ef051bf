/*
 * Moves the chart's display choices between the preference store and plain values, and builds the
 * palettes and swatches that go with them. One slot table drives both directions:
 * readCustomPalette and writeChartSettings loop over it, so a colour added there is loaded and
 * saved with no further code here. Reading settles the preset first, because the preset decides
 * whether the palette comes from the store or is built in. The functions keep no state between
 * calls beyond that constant table.
 */
#include "screens/chart/chart_settings.h"

#include "platform/preferences.h"

using phone_chart::ChartPalette;
using phone_chart::ChartThemePreset;

namespace chart_screen {

namespace {

// Colours are stored as 64-bit integers because an opaque ARGB value does not fit a signed 32-bit
// one: 0xFF0A0A0A is 4278848010.
constexpr qint64 largestArgb = 0xFFFFFFFFLL;

bool boolOr(const platform::Preferences& prefs, const QString& key, bool absent) {
    return prefs.getBool(key).value_or(absent);
}

} // namespace

const std::array<CustomPaletteSlot, 11>& customPaletteSlots() {
    // The top byte of each fallback is alpha, so 0x14FFFFFF for the grid is white at 20/255, about
    // 8 %. A null label only keeps a slot out of the settings sheet; its key is still read and
    // written.
    static const std::array<CustomPaletteSlot, 11> table{{
        {"ct_bgMain", &ChartPalette::bgMain, 0xFF0A0A0A, "Background"},
        {"ct_bgScale", &ChartPalette::bgScale, 0xFF111111, "Scale bg"},
        {"ct_grid", &ChartPalette::grid, 0x14FFFFFF, "Grid"},
        {"ct_text", &ChartPalette::text, 0xB3FFFFFF, nullptr},
        {"ct_text2", &ChartPalette::text2, 0x80FFFFFF, nullptr},
        {"ct_textAxis", &ChartPalette::textAxis, 0xFFFFFFFF, "Axis text"},
        {"ct_bull", &ChartPalette::bull, 0xFF00E676, "Bull candle"},
        {"ct_bear", &ChartPalette::bear, 0xFFFF5252, "Bear candle"},
        {"ct_bid", &ChartPalette::bid, 0xFF2196F3, "Bid"},
        {"ct_ask", &ChartPalette::ask, 0xFFFF9800, "Ask"},
        {"ct_accent", &ChartPalette::accent, 0xFF448AFF, "Accent"},
    }};
    return table;
}

ChartPalette presetPalette(ChartThemePreset preset) {
    switch (preset) {
    case ChartThemePreset::light:
        return ChartPalette::light();
    case ChartThemePreset::blue:
        return ChartPalette::blue();
    case ChartThemePreset::dark:
    // Custom has no fixed colours, so asking for it here gives the dark palette; callers that want
    // the user's colours go to readCustomPalette instead.
    case ChartThemePreset::custom:
        break;
    }
    return ChartPalette::dark();
}

ChartPalette readCustomPalette(const platform::Preferences& prefs) {
    ChartPalette palette;
    for (const CustomPaletteSlot& s : customPaletteSlots()) {
        // Each key on its own: a missing one takes the custom default, not the dark preset's.
        const std::optional<qint64> stored = prefs.getInt(QLatin1String(s.key));
        // The range is checked before the cast to 32 bits, which would otherwise wrap: 0x100000000
        // would become 0, fully transparent black, and -1 would become opaque white.
        const bool fits = stored && *stored >= 0 && *stored <= largestArgb;
        // fromRgba keeps the alpha byte; constructing a QColor straight from a QRgb would make the
        // translucent grid and text colours opaque.
        palette.*s.slot = QColor::fromRgba(fits ? QRgb(*stored) : s.fallback);
    }
    return palette;
}

StoredChartSettings readChartSettings(const platform::Preferences& prefs) {
    StoredChartSettings out;
    const qint64 preset = prefs.getInt(settings_keys::themePreset).value_or(0);
    // Tested before the cast so that a stored 7, say, leaves the struct's default preset in place
    // instead of producing a value that names no enumerator.
    if (preset >= 0 && preset <= 3)
        out.themePreset = static_cast<ChartThemePreset>(preset);
    // Must follow the preset check above, since it branches on the accepted preset and not on the
    // raw stored number.
    out.palette = out.themePreset == ChartThemePreset::custom ? readCustomPalette(prefs)
                                                              : presetPalette(out.themePreset);
    out.showGrid = boolOr(prefs, settings_keys::showGrid, true);
    out.showBidAsk = boolOr(prefs, settings_keys::showBidAsk, true);
    out.showCrosshair = boolOr(prefs, settings_keys::showCrosshair, false);
    out.oneClick = boolOr(prefs, settings_keys::oneClick, false);
    out.showGhost = boolOr(prefs, settings_keys::showGhost, true);
    if (const std::optional<QString> name = prefs.getString(settings_keys::lastTf))
        out.tf = chart::tfFromName(*name);
    return out;
}

bool writeChartSettings(platform::Preferences& prefs, const DisplaySettings& display, chart::TF tf,
                        const QString& symbol) {
    // The preset is saved as its enumerator's number, so renumbering the enum would change what
    // existing stores mean.
    bool ok = prefs.setInt(settings_keys::themePreset, static_cast<int>(display.themePreset));
    // The setter stands to the left of && on purpose: with ok first, one failed write would
    // short-circuit and skip all the later ones.
    ok = prefs.setString(settings_keys::lastTf, chart::valueName(tf)) && ok;
    ok = prefs.setString(settings_keys::lastSymbol, symbol) && ok;
    // Under another preset the "ct_" values already stored stay as they are, so saving a light
    // theme does not overwrite them with light colours.
    if (display.themePreset == ChartThemePreset::custom) {
        for (const CustomPaletteSlot& s : customPaletteSlots())
            ok = prefs.setInt(QLatin1String(s.key), qint64((display.palette.*s.slot).rgba())) && ok;
    }
    ok = prefs.setBool(settings_keys::showGrid, display.showGrid) && ok;
    ok = prefs.setBool(settings_keys::showBidAsk, display.showBidAsk) && ok;
    ok = prefs.setBool(settings_keys::showCrosshair, display.showCrosshair) && ok;
    ok = prefs.setBool(settings_keys::oneClick, display.oneClick) && ok;
    ok = prefs.setBool(settings_keys::showGhost, display.showGhost) && ok;
    return ok;
}

void SettingsDraft::choosePreset(ChartThemePreset preset) {
    themePreset = preset;
    // Going from light to custom therefore starts the editing from the light colours, not from the
    // "ct_" values in the store.
    if (preset != ChartThemePreset::custom)
        palette = presetPalette(preset);
}

// Copies field by field because DisplaySettings also carries the theme, palette and grid choices,
// which a whole-struct assignment would overwrite. A new indicator field has to be added here too,
// or it is silently left behind in both directions.
void copyIndicators(const DisplaySettings& from, DisplaySettings& to) {
    to.smaOn = from.smaOn;
    to.smaPeriod = from.smaPeriod;
    to.smaColor = from.smaColor;
    to.emaOn = from.emaOn;
    to.emaPeriod = from.emaPeriod;
    to.emaColor = from.emaColor;
    to.bbOn = from.bbOn;
    to.bbPeriod = from.bbPeriod;
    to.bbStdDev = from.bbStdDev;
    to.bbColor = from.bbColor;
    to.vwapOn = from.vwapOn;
    to.vwapColor = from.vwapColor;
    to.rsiOn = from.rsiOn;
    to.rsiPeriod = from.rsiPeriod;
    to.rsiColor = from.rsiColor;
    to.stochOn = from.stochOn;
    to.stochKPeriod = from.stochKPeriod;
    to.stochDPeriod = from.stochDPeriod;
    to.stochKColor = from.stochKColor;
    to.stochDColor = from.stochDColor;
    to.macdOn = from.macdOn;
    to.macdFast = from.macdFast;
    to.macdSlow = from.macdSlow;
    to.macdSignal = from.macdSignal;
    to.macdColor = from.macdColor;
    to.macdSignalColor = from.macdSignalColor;
    to.atrOn = from.atrOn;
    to.atrPeriod = from.atrPeriod;
    to.atrColor = from.atrColor;
    to.adxOn = from.adxOn;
    to.adxPeriod = from.adxPeriod;
    to.adxColor = from.adxColor;
    to.plusDiColor = from.plusDiColor;
    to.minusDiColor = from.minusDiColor;
    to.willROn = from.willROn;
    to.willRPeriod = from.willRPeriod;
    to.willRColor = from.willRColor;
    to.ichimokuOn = from.ichimokuOn;
    to.tenkanPeriod = from.tenkanPeriod;
    to.kijunPeriod = from.kijunPeriod;
    to.senkouBPeriod = from.senkouBPeriod;
    to.tenkanColor = from.tenkanColor;
    to.kijunColor = from.kijunColor;
    to.senkouAColor = from.senkouAColor;
    to.senkouBColor = from.senkouBColor;
    to.indicatorOpacity = from.indicatorOpacity;
    to.shapesOpacity = from.shapesOpacity;
}

// Periods and colours survive, so an average set to 50 bars is still at 50 when it is switched on
// again.
void resetIndicatorSwitches(DisplaySettings& values) {
    values.smaOn = false;
    values.emaOn = false;
    values.bbOn = false;
    values.rsiOn = false;
    values.stochOn = false;
    values.macdOn = false;
    values.vwapOn = false;
    values.atrOn = false;
}

QList<QColor> pickColorSwatches(const AppColors& theme) {
    QList<QColor> out;
    for (const QRgb argb : {0xFFFFFFFFu, 0xFF000000u, 0xFF0E1116u})
        out << QColor::fromRgba(argb);
    // These three follow the three fixed colours above, which puts the theme's own colours at
    // places four and six; inserting a swatch earlier shifts them. They are read at the time of
    // the call, so a list built before a theme change keeps the old ones.
    out << theme.cardBackground << QColor::fromRgba(0xFF1E1E1E) << theme.raisedBackground;
    for (const QRgb argb :
         {0xFF607D8Bu, 0xFF2E7DFFu, 0xFF1565C0u, 0xFF4FC3F7u, 0xFF00D1A7u, 0xFF00E676u, 0xFF00A884u,
          0xFFFFB74Du, 0xFFF57C00u, 0xFFFFC107u, 0xFFFF2D55u, 0xFFD81B60u, 0xFFE74C3Cu, 0xFF9C27B0u,
          0xFF673AB7u, 0xFFB388FFu, 0xFF795548u})
        out << QColor::fromRgba(argb);
    return out;
}

} // namespace chart_screen
