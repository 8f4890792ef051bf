#pragma once

// Chart timeframes. The order is the value's index, which callers switch on.

#include <QString>

#include <array>
#include <optional>

namespace chart {

enum class TF { m1, m5, m15, m30, h1, h4, d, w, mn };

inline constexpr std::array<TF, 9> kAllTimeframes = {TF::m1, TF::m5, TF::m15, TF::m30, TF::h1,
                                                     TF::h4, TF::d,  TF::w,   TF::mn};

inline constexpr int index(TF tf) {
    return static_cast<int>(tf);
}

// Short display label: "M1" ... "W", "M" for the month.
QString label(TF tf);
// Length of one bar in seconds; the month is a fixed 30 days.
int seconds(TF tf);
// The history request's "timeframe" query value: "1m" ... "1mn".
QString apiTimeframe(TF tf);
// The stored form: the value name "m1" ... "mn".
QString valueName(TF tf);
// The timeframe whose value name equals the text exactly; nothing otherwise.
std::optional<TF> tfFromName(QStringView name);

} // namespace chart
