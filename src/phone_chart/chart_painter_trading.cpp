#include "chart/chart_paint_kit.h"
#include "phone_chart/chart_painter.h"
#include "services/json_util.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace phone_chart {

namespace {

const QColor kAlertColour = QColor::fromRgba(0xFFFF9800);
const QColor kGreen = QColor::fromRgba(0xFF2ECC71);
const QColor kRed = QColor::fromRgba(0xFFE74C3C);
const QColor kBuyColour = QColor::fromRgba(0xFF2196F3);
const QColor kSellColour = QColor::fromRgba(0xFFFF9800);

QFont labelFont(int pixelSize, QFont::Weight weight, double letterSpacing = 0) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QPen flatPen(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// The lower bound wins when the range is empty (a panel shorter than the tag).
double clampTo(double value, double low, double high) {
    return std::max(low, std::min(value, high));
}

bool within(double value, double low, double high) {
    return value >= low && value <= high; // false for NaN
}

QString priceText(double price, int digits) {
    return QString::number(price, 'f', std::clamp(digits, 0, 15));
}

QString signedMoney(double amount) {
    return amount >= 0 ? QStringLiteral("+$") + QString::number(amount, 'f', 2)
                       : QStringLiteral("-$") + QString::number(std::abs(amount), 'f', 2);
}

// A font with its metrics and the widths of the texts measured in it. Qt looks a font's engine
// up on first use and keeps it with that font object, and measuring a text shapes it: the styles
// are kept across frames (see tradingFonts()), and so are the widths of the labels, which repeat
// from frame to frame.
struct TextStyle {
    explicit TextStyle(const QFont& f)
        : font(f)
        , metrics(font)
        , height(metrics.height())
        , ascent(metrics.ascent()) {}
    // The text's width, at most `maxWidth`.
    double width(const QString& text, double maxWidth = 1e6) const {
        return std::min(advance(text), maxWidth);
    }
    double advance(const QString& text) const {
        auto it = advances.constFind(text);
        if (it != advances.constEnd())
            return *it;
        if (advances.size() >= 256)
            advances.clear();
        return *advances.insert(text, metrics.horizontalAdvance(text));
    }
    QFont font;
    QFontMetricsF metrics;
    double height;
    double ascent;
    mutable QHash<QString, double> advances;
};

struct TradingFonts {
    // The application's font the styles derive from.
    QFont base;
    TextStyle tag{labelFont(12, QFont::ExtraBold)};
    TextStyle handle{labelFont(11, QFont::ExtraBold, 0.5)};
    TextStyle pnl{labelFont(11, QFont::Bold)};
    TextStyle pill{labelFont(12, QFont::Bold)};
};

// The styles of the trading layers, made again only when the application's font changes. Per
// thread: frames are painted on whichever pool thread is free.
const TradingFonts& tradingFonts() {
    thread_local std::optional<TradingFonts> fonts;
    if (!fonts || fonts->base != QFont())
        fonts.emplace();
    return *fonts;
}

// Text on one line with its top-left corner at `topLeft`, cut with an ellipsis past `maxWidth`.
void drawTextLine(QPainter& canvas, const QPointF& topLeft, const QString& text,
                  const TextStyle& style, const QColor& colour, double maxWidth = 1e6) {
    canvas.setFont(style.font);
    canvas.setPen(colour);
    const bool fits = maxWidth >= 1e6 || style.advance(text) <= maxWidth;
    canvas.drawText(QPointF(topLeft.x(), topLeft.y() + style.ascent),
                    fits ? text : style.metrics.elidedText(text, Qt::ElideRight, maxWidth));
}

// A horizontal line of `dash`-long dashes, one every `period` px from the panel's left edge, the
// last one cut at its right edge. Stroked as one dashed line: a 1 px pen takes the rasteriser's
// fast path for thin lines, far cheaper than filling each dash.
void dashesAcross(QPainter& canvas, const QRectF& P, double y, const QColor& colour, double width,
                  double dash, double period) {
    QPen pen = flatPen(colour, width);
    pen.setDashPattern({dash / width, (period - dash) / width});
    canvas.setPen(pen);
    canvas.drawLine(QPointF(P.left(), y), QPointF(P.right(), y));
}

void lineAcross(QPainter& canvas, const QRectF& P, double y, const QPen& pen) {
    canvas.setPen(pen);
    canvas.drawLine(QPointF(P.left(), y), QPointF(P.right(), y));
}

void glowAcross(QPainter& canvas, const QRectF& P, double y, const QColor& colour, double width,
                double sigma) {
    QPainterPath path(QPointF(P.left(), y));
    path.lineTo(P.right(), y);
    paintBlurred(canvas, path, flatPen(colour, width), Qt::NoBrush, sigma);
}

void fillRoundedRect(QPainter& canvas, const QRectF& r, double radius, const QBrush& fill,
                     const QPen& outline = Qt::NoPen) {
    canvas.setPen(outline);
    canvas.setBrush(fill);
    canvas.drawRoundedRect(r, radius, radius);
    canvas.setBrush(Qt::NoBrush);
}

void gripDots(QPainter& canvas, double x, double y, const QColor& colour) {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    for (const double dy : {-3.0, 0.0, 3.0})
        canvas.drawEllipse(QPointF(x, y + dy), 1.2, 1.2);
    canvas.setBrush(Qt::NoBrush);
}

void handleLabel(QPainter& canvas, const TradingFonts& fonts, double x, double y,
                 const QString& label, const QColor& colour) {
    drawTextLine(canvas, QPointF(x, y - fonts.handle.height / 2), label, fonts.handle, colour);
}

// `preferred` on a fill of `fill` over the chart where it reads, else the theme's text or
// background colour, whichever reads better.
QColor textOn(const QColor& preferred, const QColor& fill, const ChartPalette& palette) {
    const QColor bg = withOpacity(palette.bgMain, 1);
    return chart::paint::textOnFill(preferred, chart::paint::flatten(fill, bg),
                                    withOpacity(palette.text, 1), bg);
}

// The caption tag of a pending-order line ("BUY LIMIT"), kept inside the panel.
void drawChartLabel(QPainter& canvas, const TradingFonts& fonts, const QColor& colour,
                    const QColor& textColour, const ChartPalette& palette, const QRectF& panel,
                    const QString& text, double y) {
    const double maxWidth = 0.7 * panel.width();
    const double h = fonts.tag.height + 12;
    const double w = fonts.tag.width(text, maxWidth) + 20;
    const QRectF tag(panel.left() + 90, clampTo(y - h / 2, panel.top() + 2, panel.bottom() - h - 2),
                     w, h);
    ChartPainter::shadowRRect(canvas, tag, 8, colour);
    fillRoundedRect(canvas, tag, 8, withOpacity(colour, 0.85),
                    QPen(withOpacity(Qt::white, 0.12), 1));
    drawTextLine(canvas, tag.topLeft() + QPointF(10, 6), text, fonts.tag,
                 textOn(textColour, withOpacity(colour, 0.85), palette), maxWidth);
}

// The grab handle of a pending order's TP or SL line.
void drawPendingTpSlHandle(QPainter& canvas, const TradingFonts& fonts, double x, double y,
                           const QColor& colour, const QString& label,
                           const ChartPalette& palette) {
    fillRoundedRect(canvas, QRectF(x + 2, y - 11, 52, 22), 6, withOpacity(colour, 0.85),
                    QPen(withOpacity(Qt::white, 0.15), 0.5));
    gripDots(canvas, x + 10, y, withOpacity(Qt::white, 0.7));
    handleLabel(canvas, fonts, x + 22, y, label,
                textOn(Qt::white, withOpacity(colour, 0.85), palette));
}

// A projected profit or loss in a dark box whose left edge is at x, centred on y.
void drawPnLBadge(QPainter& canvas, const TradingFonts& fonts, double x, double y, double pnl,
                  const QColor& positive, const QColor& negative, const QString& prefix = {}) {
    const QString amount = signedMoney(pnl);
    const QString text = prefix.isEmpty() ? amount : prefix + QStringLiteral(": ") + amount;
    const double h = fonts.pnl.height + 6;
    const QRectF box(x, y - h / 2, fonts.pnl.width(text) + 10, h);
    fillRoundedRect(canvas, box, 4, withOpacity(Qt::black, 0.85));
    drawTextLine(canvas, box.topLeft() + QPointF(5, 3), text, fonts.pnl,
                 pnl >= 0 ? positive : negative);
}

// One open position as the painter reads it from the server's map: numbers may come as texts,
// and whatever does not read counts as 0 (the id as -1).
struct OpenTrade {
    double openPrice = 0;
    qint64 id = -1;
    double sl = 0;
    double tp = 0;
    bool buy = true;
    double lots = 0;
    double profit = 0;
};

OpenTrade readOpenTrade(const QJsonObject& map) {
    const auto number = [&map](const char* key) {
        return json::numberOf(map, {QLatin1String(key)}).value_or(0);
    };
    OpenTrade trade;
    trade.openPrice = number("open_price");
    trade.id = json::integerOf(map, {QStringLiteral("id")}).value_or(-1);
    trade.sl = number("sl");
    trade.tp = number("tp");
    trade.buy = json::textOf(map, {QStringLiteral("side")}).value_or(QStringLiteral("BUY")) ==
                QLatin1String("BUY");
    trade.lots = number("volume_lots");
    trade.profit = number("profit");
    return trade;
}

} // namespace

void ChartPainter::paintAlerts(QPainter& canvas, PaintFrame& fr) const {
    const QRectF& P = fr.P;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    for (const AlertObj& alert : in_.alerts) {
        const double y = fr.yOf(alert.price);
        if (!within(y, P.top(), P.bottom()))
            continue;
        dashesAcross(canvas, P, y, withOpacity(kAlertColour, 0.7), 1, 6, 10);
        glowAcross(canvas, P, y, withOpacity(kAlertColour, 0.08), 8, 4);
        fillRoundedRect(canvas, QRectF(P.left() + 4, y - 9, 18, 18), 4, kAlertColour);

        const double cx = P.left() + 13;
        QPainterPath bell(QPointF(cx - 4.5, y + 2));
        bell.quadTo(QPointF(cx - 4.5, y - 5), QPointF(cx, y - 6));
        bell.quadTo(QPointF(cx + 4.5, y - 5), QPointF(cx + 4.5, y + 2));
        bell.closeSubpath();
        bell.addRoundedRect(QRectF(cx - 5.5, y + 2, 11, 2), 1, 1);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(Qt::white);
        canvas.drawPath(bell);
        canvas.setBrush(Qt::NoBrush);

        fr.badges.append({kAlertColour, priceText(alert.price, in_.digits), y});
    }
    canvas.restore();
}

void ChartPainter::paintOrdersAndTrades(QPainter& canvas, PaintFrame& fr) const {
    const QRectF& P = fr.P;
    const TradingFonts& fonts = tradingFonts();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);

    for (qsizetype k = 0; k < in_.pendingOrders.size(); ++k) {
        const PendingOrder& order = in_.pendingOrders[k];
        const QColor c = in_.pendingColorOf ? in_.pendingColorOf(order)
                                            : (order.isBuy() ? in_.palette.bull : in_.palette.bear);
        const double y = fr.yOf(order.price);
        if (!std::isfinite(y))
            continue;
        const bool selected =
            in_.selected && in_.selected->kind == SelectedKind::pending && in_.selected->index == k;
        lineAcross(canvas, P, y,
                   flatPen(withOpacity(c, selected ? 0.95 : 0.7), selected ? 2 : 1.2));

        if (selected) {
            const auto level = [&](const std::optional<double>& price, const QColor& colour,
                                   const QString& label, const QList<std::optional<double>>& pnls) {
                if (!price)
                    return;
                const double y1 = fr.yOf(*price);
                if (!std::isfinite(y1))
                    return;
                lineAcross(canvas, P, y1, flatPen(withOpacity(colour, 0.85), 1.4));
                drawPendingTpSlHandle(canvas, fonts, P.left(), y1, colour, label, in_.palette);
                drawBigHandle(canvas, QPointF(P.right() - 14, y1), colour);
                if (k < pnls.size() && pnls[k])
                    drawPnLBadge(canvas, fonts, P.left() + 60, y1, *pnls[k], kGreen, kRed,
                                 QStringLiteral("If hit"));
            };
            level(order.tp, kGreen, QStringLiteral("TP"), in_.pendingTpPnl);
            level(order.sl, kRed, QStringLiteral("SL"), in_.pendingSlPnl);
            drawBigHandle(canvas, QPointF(P.right() - 14, y), c);
        }
        drawChartLabel(canvas, fonts, c, in_.palette.textAxis, in_.palette, P, order.label(), y);
    }

    const bool anySelected = in_.selectedTradeId != -1;
    for (const QJsonObject& map : in_.openTrades) {
        OpenTrade trade = readOpenTrade(map);
        // An id that does not read (-1) is the same as "no position", so it is never the
        // dragged nor the selected one; otherwise every such position would be drawn as selected
        // while nothing is.
        const bool known = trade.id != -1;
        const bool dragged = known && trade.id == in_.slTpDragTradeId && in_.slTpDragPrice > 0;
        const bool tpDragged = dragged && in_.slTpDragField == QLatin1String("tp");
        const bool slDragged = dragged && in_.slTpDragField == QLatin1String("sl");
        if (tpDragged)
            trade.tp = in_.slTpDragPrice;
        if (slDragged)
            trade.sl = in_.slTpDragPrice;
        if (!(trade.openPrice > 0))
            continue;

        const QColor side = trade.buy ? kBuyColour : kSellColour;
        const bool selected = known && trade.id == in_.selectedTradeId;
        const double dim = !anySelected || selected ? 1 : 0.12;

        const double entryY = fr.yOf(trade.openPrice);
        const bool entryInView = within(entryY, P.top(), P.bottom());
        if (entryInView) {
            dashesAcross(canvas, P, entryY, withOpacity(side, (selected ? 1 : 0.45) * dim),
                         selected ? 2 : 1, 5, 9);
            if (selected)
                glowAcross(canvas, P, entryY, withOpacity(side, 0.08), 12, 6);

            const QString pill = QString::number(trade.lots, 'f', 2) + QStringLiteral("  ") +
                                 signedMoney(trade.profit);
            const double h = fonts.pill.height + 6;
            const QRectF box(P.left() + 6, clampTo(entryY - h / 2, P.top() + 2, P.bottom() - h - 2),
                             fonts.pill.width(pill, 200) + 14, h);
            const QColor pillFill = withOpacity(side, (selected ? 0.9 : 0.55) * dim);
            fillRoundedRect(canvas, box, 4, pillFill);
            drawTextLine(canvas, QPointF(P.left() + 13, box.top() + 3), pill, fonts.pill,
                         textOn(Qt::white, pillFill, in_.palette), 200);
            if (selected)
                fr.badges.append({side, priceText(trade.openPrice, in_.digits), entryY});
        }

        // The TP (above a buy's entry) and the SL (below it) share everything but their colour,
        // label, P&L map and the side of their ghost.
        const auto level = [&](double price, bool levelDragged, const QColor& colour,
                               const QString& label, const QHash<int, double>& pnls,
                               double ghostOffset) {
            if (price > 0) {
                const double y1 = fr.yOf(price);
                if (!within(y1, P.top() - 5, P.bottom() + 5))
                    return;
                const double opacity = levelDragged ? 1 : selected ? 0.9 : 0.35 * dim;
                dashesAcross(canvas, P, y1, withOpacity(colour, opacity), levelDragged ? 2.5 : 1, 4,
                             8);
                if (selected && entryInView) {
                    canvas.setPen(flatPen(withOpacity(colour, levelDragged ? 0.5 : 0.12), 1));
                    canvas.drawLine(QPointF(P.left() + 4, entryY), QPointF(P.left() + 4, y1));
                }
                const QRectF box(P.left() + 2, y1 - 11, 52, 22);
                const QColor handleFill = withOpacity(colour, levelDragged ? 1 : 0.85);
                fillRoundedRect(canvas, box, 6, handleFill,
                                QPen(withOpacity(Qt::white, 0.15), 0.5));
                if (levelDragged) {
                    QPainterPath halo;
                    halo.addRoundedRect(box.adjusted(-3, -3, 3, 3), 6, 6);
                    paintBlurred(canvas, halo, Qt::NoPen, withOpacity(colour, 0.2), 4);
                }
                gripDots(canvas, P.left() + 10, y1, withOpacity(Qt::white, 0.7));
                handleLabel(canvas, fonts, P.left() + 20, y1, label,
                            textOn(Qt::white, handleFill, in_.palette));
                const auto pnl = trade.id >= std::numeric_limits<int>::min() &&
                                         trade.id <= std::numeric_limits<int>::max()
                                     ? pnls.constFind(int(trade.id))
                                     : pnls.constEnd();
                if (selected && trade.lots > 0 && pnl != pnls.constEnd())
                    drawPnLBadge(canvas, fonts, P.left() + 60, y1, *pnl, kGreen, kRed);
                fr.badges.append({colour, priceText(price, in_.digits), y1});
            } else if (selected) {
                const double y1 = entryY + ghostOffset;
                if (!within(y1, P.top(), P.bottom()))
                    return;
                fillRoundedRect(canvas, QRectF(P.left() + 2, y1 - 12, 52, 24), 4,
                                withOpacity(colour, 0.2), QPen(withOpacity(colour, 0.5), 1.2));
                gripDots(canvas, P.left() + 14, y1, withOpacity(colour, 0.6));
                handleLabel(canvas, fonts, P.left() + 22, y1, label, withOpacity(colour, 0.8));
                canvas.setPen(flatPen(withOpacity(colour, 0.25), 1));
                canvas.drawLine(QPointF(P.left() + 54, y1), QPointF(P.left() + 80, y1));
            }
        };
        level(trade.tp, tpDragged, kGreen, QStringLiteral("TP"), in_.tradeTpPnl,
              trade.buy ? -50 : 50);
        level(trade.sl, slDragged, kRed, QStringLiteral("SL"), in_.tradeSlPnl,
              trade.buy ? 50 : -50);
    }
    canvas.restore();
}

} // namespace phone_chart
