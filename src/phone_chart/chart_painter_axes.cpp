#include "phone_chart/chart_painter.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace phone_chart {

namespace {

// A price panel never needs more than about twenty labels (n is at most 18); the cap only stops
// a step finer than the doubles around a huge price resolve from counting for ever.
constexpr int kMaxPriceLabels = 64;

QPen flatPen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

bool within(double value, double low, double high) {
    return value >= low && value <= high; // false for NaN
}

QString priceText(double price, int digits) {
    return QString::number(price, 'f', std::clamp(digits, 0, 15));
}

QFont axisLabelFont() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

void ChartPainter::paintAxes(QPainter& canvas, const PaintFrame& fr) const {
    const QRectF& P = fr.P;
    const QRectF& A = fr.A;
    const QRectF& T = fr.T;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);

    for (const AxisBadge& badge : fr.badges)
        drawAxisBadge(A, canvas, badge.fill, badge.text, badge.y);

    QPen hairline(withOpacity(Qt::white, 0.12), 0);
    hairline.setCapStyle(Qt::FlatCap);
    canvas.setPen(hairline);
    canvas.drawLine(QPointF(A.left(), A.top()), QPointF(A.left(), A.bottom()));
    canvas.drawLine(QPointF(T.left(), T.top()), QPointF(T.right(), T.top()));

    const QPen tickPen = flatPen(withOpacity(Qt::white, 0.12), 1);
    const QFont font = axisLabelFont();
    const QFontMetricsF fm(font);
    canvas.setFont(font);

    // Price labels on a round step, from just below lo to just above hi.
    const int n = std::clamp(int(std::lround(P.height() / 42)), 8, 18);
    const double step = niceStep((fr.hi - fr.lo) / n);
    const double first = std::floor(fr.lo / step) * step;
    const double labelMaxWidth = A.width() - 10;
    double previous = 0;
    for (int i = 0; i < kMaxPriceLabels; ++i) {
        const double p = first + i * step;
        if (!(p <= fr.hi + step) || (i > 0 && !(p > previous)))
            break;
        previous = p;
        const double y = fr.yOf(p);
        if (!within(y, P.top() - 1, P.bottom() + 1))
            continue;
        canvas.setPen(tickPen);
        canvas.drawLine(QPointF(A.left(), y), QPointF(A.left() + 6, y));
        canvas.setPen(in_.palette.text2);
        canvas.drawText(QPointF(A.left() + 8, y - fm.height() / 2 + fm.ascent()),
                        fm.elidedText(priceText(p, in_.digits), Qt::ElideRight, labelMaxWidth));
    }

    // Time labels every k candles from the first one in view, so they scroll with the chart.
    const int visible = fr.l - fr.f + 1;
    const double every = std::round(120 / fr.barWidth);
    const int k = !(every < visible) ? visible : every < 1 ? 1 : int(every);
    for (int i = fr.f; i <= fr.l && i < in_.candles.size(); i += k) {
        const double x = fr.xOfIndex(i);
        if (!within(x, P.left(), P.right()))
            continue;
        canvas.setPen(tickPen);
        canvas.drawLine(QPointF(x, T.top()), QPointF(x, T.top() + 6));
        const QString label = fmtTime(in_.candles[i].t);
        const double w = fm.horizontalAdvance(label);
        canvas.setPen(in_.palette.text2);
        canvas.drawText(QPointF(x - w / 2, T.top() + 7 + fm.ascent()), label);
    }

    if (in_.showBidAsk) {
        double yB = fr.yOf(in_.bid);
        double yA = fr.yOf(in_.ask);
        if (std::isfinite(yB) && std::isfinite(yA)) {
            if (std::abs(yB - yA) < 3) {
                const double c = (yB + yA) / 2;
                yA = c - 1.5;
                yB = c + 1.5;
            }
            // Faded through the painter, not the colours: the band, the lines and the badges
            // set their colours' alpha outright, and the badge picks its text colour from its
            // fill, so a faded colour would be undone or read as a different fill.
            // A bid or ask outside the price range would otherwise cross the sub-panels and
            // the time axis; its badge still shows it, clamped to the axis.
            canvas.save();
            canvas.setOpacity(canvas.opacity() * in_.priceOpacity);
            canvas.setClipRect(P);
            if (std::abs(yB - yA) > 1)
                canvas.fillRect(QRectF(QPointF(P.left(), std::min(yA, yB)),
                                       QPointF(P.right(), std::max(yA, yB))),
                                withOpacity(in_.palette.bid, 0.1));
            canvas.setPen(flatPen(withOpacity(in_.palette.bid, 0.95), 1.5));
            canvas.drawLine(QPointF(P.left(), yB), QPointF(P.right(), yB));
            canvas.setPen(flatPen(withOpacity(in_.palette.ask, 0.95), 1.5));
            canvas.drawLine(QPointF(P.left(), yA), QPointF(P.right(), yA));
            canvas.restore();
            if (in_.showGhost) {
                drawAxisBadge(A, canvas, in_.palette.ask, priceText(in_.ask, in_.digits), yA,
                              in_.priceOpacity);
                drawAxisBadge(A, canvas, in_.palette.bid, priceText(in_.bid, in_.digits), yB,
                              in_.priceOpacity);
            }
        }
    }

    if (in_.showCrosshair && in_.crossPos && in_.crossIndex) {
        const double x = fr.xOfIndex(*in_.crossIndex);
        if (within(x, P.left(), P.right())) {
            const double y = in_.crossPos->y();
            canvas.setPen(flatPen(withOpacity(in_.palette.text, 0.35), 1));
            canvas.drawLine(QPointF(x, P.top()), QPointF(x, P.bottom()));
            if (within(y, P.top(), P.bottom())) {
                canvas.drawLine(QPointF(P.left(), y), QPointF(P.right(), y));
                if (in_.showGhost) {
                    const double price = fr.hi - (y - P.top()) / P.height() * (fr.hi - fr.lo);
                    drawAxisBadge(A, canvas, withOpacity(in_.palette.bgScale, 0.95),
                                  priceText(price, in_.digits), y);
                }
            }
        }
    }
    canvas.restore();
}

double ChartPainter::niceStep(double x) {
    if (!(x > 0) || !std::isfinite(x))
        return 1;
    const double a = std::pow(10.0, std::floor(std::log10(x)));
    const double r = x / a;
    const double m = r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10;
    return m * a;
}

QString ChartPainter::fmtTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("HH:mm"));
}

} // namespace phone_chart
