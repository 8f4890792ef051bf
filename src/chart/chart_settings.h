#pragma once

// Display settings of the desktop chart, shared by every chart window, their colour palettes and
// the notifier that keeps them in the preference store under "desktop_chart_settings".

#include "state/providers.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace chart {

enum class ChartTheme { dark, light, blue, custom };
enum class ChartType { candles, line, area, heikinAshi };

inline constexpr std::array<ChartTheme, 4> kAllChartThemes = {ChartTheme::dark, ChartTheme::light,
                                                              ChartTheme::blue, ChartTheme::custom};
inline constexpr std::array<ChartType, 4> kAllChartTypes = {ChartType::candles, ChartType::line,
                                                            ChartType::area, ChartType::heikinAshi};

// Value names: "dark", "light", "blue", "custom"; "candles", "line", "area", "heikinAshi".
QString valueName(ChartTheme theme);
QString valueName(ChartType type);
// Exact, case-sensitive matches of the value names.
std::optional<ChartTheme> chartThemeFromName(QStringView name);
std::optional<ChartType> chartTypeFromName(QStringView name);

// A colour with its alpha replaced by `fraction` of 255, rounded half away from zero
// (0.35 gives 89, 0.7 gives 179, 0.85 gives 217).
QColor withOpacity(const QColor& color, double fraction);
// A stored colour integer as a colour: only its low 32 bits, read as 0xAARRGGBB.
inline QColor colorFromArgb(qint64 argb) {
    return QColor::fromRgba(static_cast<QRgb>(static_cast<quint64>(argb) & 0xFFFFFFFFu));
}

// The eight theme colours of the chart.
struct DesktopChartPalette {
    QColor bg;      // chart background
    QColor text;    // labels and values
    QColor textDim; // secondary labels
    QColor green;   // bull candles, gains
    QColor red;     // bear candles, losses
    QColor divider; // grid, axis and panel dividers
    QColor brand;   // accent: line and area series, rubber band
    QColor card;    // tooltip box surface

    // The colour of a colour key ("bg" ... "card"); nothing for another key.
    std::optional<QColor> byKey(QStringView key) const;

    // The three presets; each call returns the same shared object.
    static const std::shared_ptr<const DesktopChartPalette>& darkPreset();
    static const std::shared_ptr<const DesktopChartPalette>& lightPreset();
    static const std::shared_ptr<const DesktopChartPalette>& bluePreset();

    bool operator==(const DesktopChartPalette&) const = default;
};

// The colour keys in palette order: "bg", "text", "textDim", "green", "red", "divider", "brand",
// "card".
const QStringList& colorKeys();
// The key's label ("Background" ... "Panel"); another key is returned unchanged.
QString colorKeyLabel(const QString& key);
// The colour of `key` in the preset of `theme` (dark also for custom); an unknown key gives the
// preset's text colour.
QColor colorFromPreset(ChartTheme theme, QStringView key);

struct ChartSettings {
    bool gridOn = true;
    bool bidAskLine = true;
    bool crosshair = true;
    bool autoFollow = true;
    bool oneClick = false;
    bool ghostBadges = true;
    ChartTheme theme = ChartTheme::dark;
    // Colour key -> ARGB integer as stored; only the low 32 bits are used as a colour.
    QMap<QString, qint64> customColors;

    // Fields to change in copyWith; the ones left empty keep their value.
    struct Changes {
        std::optional<bool> gridOn = std::nullopt;
        std::optional<bool> bidAskLine = std::nullopt;
        std::optional<bool> crosshair = std::nullopt;
        std::optional<bool> autoFollow = std::nullopt;
        std::optional<bool> oneClick = std::nullopt;
        std::optional<bool> ghostBadges = std::nullopt;
        std::optional<ChartTheme> theme = std::nullopt;
        std::optional<QMap<QString, qint64>> customColors = std::nullopt;
    };
    ChartSettings copyWith(const Changes& changes) const;

    // The stored JSON object text, keys in the order "gridOn", "bidAskLine", "crosshair",
    // "autoFollow", "oneClick", "ghostBadges", "theme", "customColors".
    QByteArray toJson() const;
    // Settings from a decoded object; missing keys take the defaults. Nothing when a switch holds
    // a value that is neither a boolean nor null.
    static std::optional<ChartSettings> fromJson(const QJsonObject& object);

    // The palette of the theme: the shared preset object for dark, light and blue; a new palette
    // for custom, each colour from customColors or else from the dark preset.
    std::shared_ptr<const DesktopChartPalette> toPalette() const;

    bool operator==(const ChartSettings&) const = default;
};

inline const QString kChartSettingsKey = QStringLiteral("desktop_chart_settings");

// Holds the current settings and stores every change. The stored settings are read while the
// first state is built, before any chart paints, so a late read can never undo a change.
class ChartSettingsNotifier : public state::Notifier<ChartSettings> {
public:
    ChartSettings build() override;

    // Replaces the state by `change(state)` and stores it.
    void update(const std::function<ChartSettings(const ChartSettings&)>& change);
    void setGridOn(bool on);
    void setBidAskLine(bool on);
    void setCrosshair(bool on);
    void setAutoFollow(bool on);
    void setOneClick(bool on);
    void setGhostBadges(bool on);
    // The custom colours stay as they are.
    void setTheme(ChartTheme theme);
    // Sets one custom colour (its 32-bit ARGB value); the theme is not changed.
    void setCustomColor(const QString& key, const QColor& color);
    void clearCustomColors();

private:
    static std::optional<ChartSettings> load();
    void save() const;
};

extern const state::NotifierProvider<ChartSettingsNotifier> chartSettingsProvider;

} // namespace chart
