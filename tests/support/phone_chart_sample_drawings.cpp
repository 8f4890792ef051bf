#include "phone_chart_sample.h"

#include <algorithm>

namespace phone_chart_sample {

using namespace phone_chart;

// One object of each kind over the newest candles, the arrow selected, and a Fibonacci
// retracement being placed: its first point set and the cursor inside the price panel.
void addDrawings(ChartPainterInputs& in) {
    const int n = int(in.candles.size());
    if (n == 0)
        return;
    // Spread over the candles and prices in view of the gallery's canvas, so every object shows.
    const QSizeF size(390, 844);
    const std::optional<PaintFrame> frame = ChartPainter(in).layoutFrame(size);
    double first = std::max(0, n - 60);
    double last = n - 1;
    double lo = in.candles.last().low;
    double hi = in.candles.last().high;
    if (frame) {
        first = frame->f;
        last = frame->l;
        lo = frame->lo;
        hi = frame->hi;
    } else {
        for (int i = int(first); i < n; ++i) {
            lo = std::min(lo, in.candles[i].low);
            hi = std::max(hi, in.candles[i].high);
        }
    }
    const double span = hi > lo ? hi - lo : 0.001;
    const auto p = [lo, span](double share) { return lo + span * share; };
    // `back` counts sixtieths of the visible range back from its newest candle.
    const auto x = [first, last](double back) { return last - (last - first) * back / 60.0; };
    const auto c = [](QRgb argb) { return QColor::fromRgba(argb); };

    in.vLines = {VLineObj{x(34), {}, c(0xFF90A4AE), 1, false}};
    in.boxes = {BoxObj{x(46), p(0.62), x(38), p(0.78), {}, {}, c(0xFF26A69A), 1.2, false, true}};
    in.trendLines = {
        TrendLineObj{x(55), p(0.12), x(22), p(0.5), {}, {}, c(0xFF29B6F6), 1.6, false}};
    in.fibs = {FibObj{x(58), p(0.05), x(26), p(0.95), {}, {}, c(0xFFFFD740)}};
    in.rays = {RayObj{x(44), p(0.3), x(36), p(0.36), {}, {}, c(0xFF80DEEA), 1.4, false}};
    in.channels = {
        ChannelObj{x(30), p(0.2), x(14), p(0.32), span * 0.12, {}, {}, c(0xFF7E57C2), 1.4, false}};
    in.ellipses = {
        EllipseObj{x(20), p(0.55), x(10), p(0.72), {}, {}, c(0xFFEC407A), 1.4, false, true}};
    in.eqChannels = {EqChannelObj{
        x(50), p(0.82), x(32), p(0.9), x(40), p(0.7), {}, {}, {}, c(0xFFFFA726), 1.4, false, true}};
    in.arrows = {ArrowObj{x(16), p(0.92), x(6), p(0.76), {}, {}, c(0xFFFF5252), 1.6, false}};
    in.textLabels = {TextLabelObj{
        x(54), p(0.98), {}, QStringLiteral("Breakout watch"), in.palette.text, 12, false}};
    in.hLines = {HLineObj{p(0.44), c(0xFFB0BEC5), 1.2, false}};
    in.selected = SelectedObject{SelectedKind::arrow, 0};

    in.drawTool = DrawTool::fib;
    in.fibP1 = ChartPoint{p(0.4), x(8)};
    // The cursor a little right of and below the first point, kept inside the price panel.
    if (frame) {
        const QRectF& P = frame->P;
        const double cx = std::clamp(frame->xOfIndex(x(2)), P.left(), P.right() - 1);
        const double cy = std::clamp(frame->yOf(p(0.15)), P.top(), P.bottom() - 1);
        in.cursor = QPointF(cx, cy);
    } else {
        in.cursor = QPointF(size.width() / 2, 60);
    }
}

} // namespace phone_chart_sample
