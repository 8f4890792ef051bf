#include "phone_chart/chart_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace phone_chart::geometry {

PanelRects splitPanels(const QSizeF& size, const SubPanels& on, double fraction) {
    const double areaTop = topPadding;
    const double areaRight = size.width() - priceAxisWidth;
    const double areaBottom = size.height() - timeAxisHeight;
    const double base = std::max(areaBottom - areaTop, 60.0);

    const std::array<bool, 6> enabled{on.rsi, on.stoch, on.macd, on.atr, on.adx, on.willR};
    // A fraction that is not a number gives the smallest sub-panel rather than none at all.
    const double share = std::isnan(fraction) ? 0.0 : fraction;
    const double subHeight = std::clamp(share * base, 80.0, 160.0);
    double subTotal = 0;
    for (bool e : enabled)
        subTotal += e ? subHeight : 0.0;

    PanelRects panels;
    const double priceHeight = std::max(base - subTotal, 80.0);
    panels.price = QRectF(0, areaTop, areaRight, priceHeight);

    const std::array<std::optional<QRectF>*, 6> rects{&panels.rsi, &panels.stoch, &panels.macd,
                                                      &panels.atr, &panels.adx,   &panels.willR};
    double top = panels.price.bottom();
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        if (!enabled[i])
            continue;
        *rects[i] = QRectF(0, top, areaRight, subHeight);
        top += subHeight;
    }
    return panels;
}

std::optional<PriceWindow> priceWindow(const QList<CandleX>& candles, const QRectF& panel,
                                       double scroll, double barWidth, double priceZoom) {
    const qsizetype n = candles.size();
    if (n == 0 || !(panel.height() > 0) || !(panel.width() > 0) || !std::isfinite(panel.width()))
        return std::nullopt;
    // Inputs that cannot be mapped to pixels give no window instead of reaching an integer
    // conversion or a division by zero.
    if (!std::isfinite(barWidth) || !(barWidth > 0) || !std::isfinite(scroll) ||
        !std::isfinite(priceZoom))
        return std::nullopt;

    // Clamped while still doubles: a quotient may be far outside the int range, or infinite.
    const double lastIndex = static_cast<double>(n - 1);
    PriceWindow w;
    w.first = static_cast<int>(std::clamp(std::floor(scroll / barWidth), 0.0, lastIndex));
    w.last = static_cast<int>(
        std::clamp(std::ceil((panel.width() + scroll) / barWidth), 0.0, lastIndex));

    double lo = candles[w.first].low;
    double hi = candles[w.first].high;
    bool finite = true;
    for (int k = w.first; k <= w.last; ++k) {
        const CandleX& c = candles[k];
        finite = finite && std::isfinite(c.low) && std::isfinite(c.high);
        lo = std::min(lo, c.low);
        hi = std::max(hi, c.high);
    }
    if (!finite)
        return std::nullopt;
    if (lo == hi) {
        lo -= 0.0001;
        hi += 0.0001;
    }
    const double margin = (hi - lo) * 0.1;
    lo -= margin;
    hi += margin;
    const double zoom = std::clamp(priceZoom, 0.25, 6.0);
    const double centre = (lo + hi) / 2;
    const double half = (hi - lo) / zoom / 2;
    lo = centre - half;
    hi = centre + half;
    // Prices so large that the padding does not move them leave a range without height.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo) || !(hi > lo))
        return std::nullopt;
    w.lo = lo;
    w.hi = hi;
    return w;
}

} // namespace phone_chart::geometry
