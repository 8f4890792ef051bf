#pragma once

// Technical indicators of the desktop chart: their kinds and configurations (with the stored JSON
// form), and the computations over a candle list. Every computation returns lists aligned with
// the candles, index for index, with no value where the indicator is not yet defined.

#include "chart/candle.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGui/qrgb.h>

#include <array>
#include <optional>

namespace chart {

enum class IndicatorKind { sma, ema, bb, rsi, macd, stochastic, williamsR, atr, adx };
enum class IndicatorAxis { overlay, panel };

inline constexpr std::array<IndicatorKind, 9> kAllIndicatorKinds = {
    IndicatorKind::sma,       IndicatorKind::ema,  IndicatorKind::bb,
    IndicatorKind::rsi,       IndicatorKind::macd, IndicatorKind::stochastic,
    IndicatorKind::williamsR, IndicatorKind::atr,  IndicatorKind::adx};

// overlay for sma, ema and bb; panel for the others.
IndicatorAxis axis(IndicatorKind kind);
// Value names "sma" ... "adx".
QString valueName(IndicatorKind kind);
// Exact, case-sensitive match of a value name.
std::optional<IndicatorKind> indicatorKindFromName(QStringView name);

// The largest magnitude accepted for a period or other length read from outside (stored JSON,
// the settings dialog). Far above any candle count the chart holds.
inline constexpr int kMaxIndicatorLength = 100000;

struct IndicatorConfig {
    IndicatorKind kind = IndicatorKind::sma;
    int period = 14;
    double bbStdDev = 2.0;
    int macdFast = 12;
    int macdSlow = 26;
    int macdSignal = 9;
    int stochD = 3;
    QRgb color = 0xFFFFFFFF;            // main line, panel title, overlay badge
    std::optional<QRgb> secondaryColor; // MACD signal, stochastic %D, ADX +DI
    std::optional<QRgb> tertiaryColor;  // ADX -DI

    // Label of menus, badges and panel titles, such as "BB(20, 2.0)" or "MACD(12, 26, 9)".
    QString displayName() const;

    // Fields to change in copyWith; the ones left empty keep their value. The kind never changes,
    // and a set secondary or tertiary colour cannot be removed this way.
    struct Changes {
        std::optional<int> period = std::nullopt;
        std::optional<double> bbStdDev = std::nullopt;
        std::optional<int> macdFast = std::nullopt;
        std::optional<int> macdSlow = std::nullopt;
        std::optional<int> macdSignal = std::nullopt;
        std::optional<int> stochD = std::nullopt;
        std::optional<QRgb> color = std::nullopt;
        std::optional<QRgb> secondaryColor = std::nullopt;
        std::optional<QRgb> tertiaryColor = std::nullopt;
    };
    IndicatorConfig copyWith(const Changes& changes) const;

    // The stored JSON object text: "kind", "period", "bbStdDev", "macdFast", "macdSlow",
    // "macdSignal", "stochD", "color", then "secondaryColor" and "tertiaryColor" when set.
    QByteArray toJson() const;
    // `base` with the stored values laid over it; "kind" is not read. Lengths are taken when they
    // are integers within kMaxIndicatorLength in magnitude, colours when they are integers.
    // Nothing when "bbStdDev" is present, not null and not a finite number.
    static std::optional<IndicatorConfig> fromJson(const QJsonObject& object,
                                                   const IndicatorConfig& base);

    bool operator==(const IndicatorConfig&) const = default;
};

using IndicatorValues = QList<std::optional<double>>;

// The computed lists of one indicator. A list the kind uses holds one entry per candle; a list
// it does not use is empty.
struct IndicatorSeries {
    IndicatorConfig config;
    IndicatorValues mainValues;
    IndicatorValues secondValues;
    IndicatorValues thirdValues;

    // Computes the kind's lists; short or empty input gives lists without values.
    static IndicatorSeries from(const IndicatorConfig& config, const Candles& candles);

    bool operator==(const IndicatorSeries&) const = default;
};

// The running state of one indicator's computation after some prefix of the candles: enough to
// compute the value at the next candle without reading the history again.
struct IndicatorRunState {
    double sum = 0;
    double ema = 0;
    double sum2 = 0;
    double ema2 = 0;
    double signal = 0;
    double gain = 0;
    double loss = 0;
    double avgGain = 0;
    double avgLoss = 0;
    double tr = 0;
    double plusDm = 0;
    double minusDm = 0;
    double dxSum = 0;
    double adx = 0;
};

// One indicator kept up to date on a live chart. A tick moves only the newest candle, or opens a
// new one; both are folded in from the state the computation had before the newest candle, so
// the cost of a tick does not grow with the history. The lists always equal, value for value,
// what IndicatorSeries::from computes over the same candles.
class IndicatorRun {
public:
    IndicatorRun() = default;
    IndicatorRun(const IndicatorConfig& config, const Candles& candles);

    const IndicatorSeries& series() const { return series_; }
    const IndicatorConfig& config() const { return series_.config; }

    // Every candle but the newest is as before. Any other change computes the lists afresh.
    void updateNewest(const Candles& candles);
    // One candle was appended; the one before it may have changed one last time. Any other change
    // computes the lists afresh.
    void appendNewest(const Candles& candles);

private:
    void recompute(const Candles& candles);
    void dropNewest();

    IndicatorSeries series_;
    IndicatorRunState beforeNewest_;
    qsizetype count_ = 0;
};

struct BollingerBands {
    IndicatorValues lower;
    IndicatorValues mid;
    IndicatorValues upper;
};

struct MacdResult {
    IndicatorValues hist;
    IndicatorValues macd;
    IndicatorValues signal;
};

struct StochasticResult {
    IndicatorValues d;
    IndicatorValues k;
};

struct AdxResult {
    IndicatorValues adx;
    IndicatorValues minusDI;
    IndicatorValues plusDI;
};

IndicatorValues computeSma(const Candles& candles, int period);
IndicatorValues computeEma(const Candles& candles, int period);
BollingerBands computeBollingerBands(const Candles& candles, int period, double width);
IndicatorValues computeRsi(const Candles& candles, int period);
MacdResult computeMacd(const Candles& candles, int fast, int slow, int signal);
StochasticResult computeStochastic(const Candles& candles, int kLength, int dLength);
IndicatorValues computeWilliamsR(const Candles& candles, int period);
IndicatorValues computeAtr(const Candles& candles, int period);
AdxResult computeAdx(const Candles& candles, int period);

} // namespace chart
