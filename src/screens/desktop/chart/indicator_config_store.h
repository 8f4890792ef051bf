#pragma once

// The built-in indicator configurations and the user's stored ones under
// "desktop_chart_indicator_configs": one JSON object mapping each kind's value name to its
// configuration's stored form, all nine kinds in kind order.
//
// Chart windows share the stored object but keep their own copy in memory, so a window stores
// only the kind it changed: it lays that one configuration over what is stored now and leaves
// every other kind as another window may have stored it.

#include "chart/indicators.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace chart {

// One configuration per kind; the map's order is the kinds' order.
using IndicatorConfigs = QMap<IndicatorKind, IndicatorConfig>;

inline const QString kIndicatorConfigsKey = QStringLiteral("desktop_chart_indicator_configs");

// SMA(20), EMA(50), BB(20, 2.0), RSI(14), MACD(12, 26, 9), Stoch(14, 3), Williams %R(14),
// ATR(14), ADX(14) with their colours.
const IndicatorConfigs& defaultIndicatorConfigs();

// The Bollinger bands' default colour, a violet that reads on the light and the dark themes, and
// the light grey that was the default before, which vanished on light backgrounds. Every save
// writes all nine configurations, so a stored band colour equal to the old default was not
// chosen by the user: it reads as the current default.
inline constexpr QRgb kDefaultBollingerColor = 0xFF7E57C2;
inline constexpr QRgb kFormerBollingerColor = 0xFFE0E0E0;
const IndicatorConfig& defaultIndicatorConfig(IndicatorKind kind);

// The stored text laid over the defaults, member by member: a member named after a kind whose
// value is an object replaces that kind's defaults with the values it holds. A member that names
// no kind, is not an object or cannot be read is skipped and leaves its kind's defaults; the
// other members still apply. Text that is not a JSON object gives the defaults.
IndicatorConfigs decodeIndicatorConfigs(const QString& text);
// The stored text: every kind's configuration in kind order (a kind missing from `configs` is
// written with its default).
QByteArray encodeIndicatorConfigs(const IndicatorConfigs& configs);

// The configurations in the preference store (the defaults when nothing readable is stored).
IndicatorConfigs loadIndicatorConfigs();
// Stores `config` for its kind over what is stored now; the other kinds keep their stored
// values. False when the store could not be written.
bool storeIndicatorConfig(const IndicatorConfig& config);

} // namespace chart
