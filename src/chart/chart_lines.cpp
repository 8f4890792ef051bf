#include "chart/chart_lines.h"

#include "chart/chart_paint_kit.h"
#include "chart/desktop_chart_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace chart {

using namespace paint;

namespace {

constexpr const char* kTradeLineKindNames[] = {"entryBuy", "entrySell", "tp", "sl"};
constexpr const char* kGhostKindNames[] = {"tp", "sl"};

// Dimmed lines: 0.35 of full opacity.
constexpr int kDimAlpha = 89;

bool insidePlot(double y, double plotHeight) {
    return y >= 0 && y <= plotHeight;
}

ChartText chipText(const QString& label, const QColor& color) {
    return ChartText(label, color, 700, 10);
}

ChartText alertText(double price, int digits) {
    return ChartText(formatPrice(price, digits), Qt::black, 700, 10);
}

} // namespace

QString toString(TradeLineKind kind) {
    return QStringLiteral("TradeLineKind.") + QLatin1String(kTradeLineKindNames[int(kind)]);
}

QString toString(GhostKind kind) {
    return QStringLiteral("GhostKind.") + QLatin1String(kGhostKindNames[int(kind)]);
}

QString TradeLine::entryLabel(bool isBuy, double volume, const QString& orderType) {
    QString label = isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    if (!orderType.isEmpty())
        label += u' ' + orderType;
    if (volume != 0)
        label += u' ' + QString::number(volume, 'f', 2);
    return label;
}

QPointF ghostHandleCenter(const GhostHandle& handle, const ChartCoords& coords) {
    const double y = coords.priceToY(handle.price);
    return QPointF(kGhostHandleX, handle.above ? y - kGhostHandleOffset : y + kGhostHandleOffset);
}

QRectF tradeLineChipRect(const TradeLine& line, double y) {
    const ChartText text = chipText(line.label, Qt::white);
    return QRectF(8, y - (text.height() + 4) / 2, text.width() + 12, text.height() + 4);
}

QRectF alertBadgeRect(double price, int digits, double y) {
    const ChartText text = alertText(price, digits);
    return QRectF(8, y - (text.height() + 4) / 2, text.width() + 26, text.height() + 4);
}

void drawTradeLines(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (in.tradeLines.isEmpty())
        return;
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || !(plot.height() > 0))
        return;
    const DesktopChartPalette& pal = in.colors();
    const double h = plot.height();
    const double right = plot.right();

    for (const TradeLine& line : in.tradeLines) {
        const double y = c.priceToY(line.price);
        if (!insidePlot(y, h))
            continue;
        const bool selected =
            in.selectedTradeId && line.tradeId && *line.tradeId == *in.selectedTradeId;
        const bool dimmed = in.selectedTradeId.has_value() && !selected;

        QColor base;
        switch (line.kind) {
        case TradeLineKind::entryBuy:
            base = pal.green;
            break;
        case TradeLineKind::entrySell:
            base = pal.red;
            break;
        case TradeLineKind::tp:
            base = QColor::fromRgba(kTakeProfitColor);
            break;
        case TradeLineKind::sl:
            base = QColor::fromRgba(kStopLossColor);
            break;
        }
        const QColor lineColor = withAlpha(base, dimmed ? kDimAlpha : 255);
        const bool pendingEntry = line.isPending && line.isEntry();

        drawDashedLine(p, QPointF(0, y), QPointF(right, y), lineColor, selected ? 1.8 : 1.2,
                       pendingEntry ? 2 : 6, pendingEntry ? 3 : 4);
        if (selected && !line.isEntry())
            strokeLine(p, QLineF(0, y, right, y), withAlpha(base, 46), 5);

        const QColor textColor =
            pendingEntry ? lineColor
                         : (dimmed ? withAlpha(Qt::white, kDimAlpha) : QColor(Qt::white));

        const ChartText chip = chipText(line.label, textColor);
        const QRectF chipRect(8, y - (chip.height() + 4) / 2, chip.width() + 12, chip.height() + 4);
        if (pendingEntry) {
            p.setPen(strokePen(lineColor, 1.1));
            p.setBrush(withAlpha(pal.bg, 179));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(lineColor);
        }
        p.drawRoundedRect(chipRect, 3, 3);
        chip.paint(p, QPointF(14, chipRect.top() + 2));

        const ChartText tag(formatPrice(line.price, in.digits), textColor, 700, 11);
        if (pendingEntry) {
            drawAxisTag(p, right, y, tag, withAlpha(pal.bg, 217), &lineColor, 1);
        } else {
            drawAxisTag(p, right, y, tag, lineColor);
        }
    }
    p.setBrush(Qt::NoBrush);
}

void drawGhostHandles(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (in.ghostHandles.isEmpty())
        return;
    const double h = c.plotHeight();
    for (const GhostHandle& handle : in.ghostHandles) {
        const QPointF centre = ghostHandleCenter(handle, c);
        if (!insidePlot(centre.y(), h))
            continue;
        const QColor color =
            QColor::fromRgba(handle.kind == GhostKind::tp ? kTakeProfitColor : kStopLossColor);
        p.setPen(strokePen(color, 1.2));
        p.setBrush(withAlpha(color, 140));
        p.drawEllipse(centre, kGhostHandleRadius, kGhostHandleRadius);
        const ChartText text(handle.kind == GhostKind::tp ? QStringLiteral("TP")
                                                          : QStringLiteral("SL"),
                             Qt::white, 800, 8);
        text.paint(p, centre - QPointF(text.width() / 2, text.height() / 2));
    }
    p.setBrush(Qt::NoBrush);
}

void drawAlerts(QPainter& p, const ChartPaintInputs& in, const ChartCoords& c) {
    if (in.alertLines.isEmpty())
        return;
    const QRectF plot = c.plotRect();
    if (!(plot.width() > 0) || !(plot.height() > 0))
        return;
    const QColor color = QColor::fromRgba(kAlertColor);
    const double right = plot.right();
    for (const AlertLine& alert : in.alertLines) {
        const double y = c.priceToY(alert.price);
        if (!insidePlot(y, plot.height()))
            continue;
        drawDashedLine(p, QPointF(0, y), QPointF(right, y), color, 1, 4, 5);

        const ChartText price = alertText(alert.price, in.digits);
        const QRectF badge(8, y - (price.height() + 4) / 2, price.width() + 26, price.height() + 4);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(badge, 3, 3);

        // The bell: a rim from 15 to 23 at y + 1, flanks up to y - 1, a dome of radius 3 over
        // them and the clapper below the rim. The dome runs from (22, y - 1) over the top to
        // (16, y - 1): counter-clockwise on the screen, so it bulges up like a bell's crown
        // instead of dipping through the rim.
        QPainterPath bell;
        bell.moveTo(15, y + 1);
        bell.lineTo(23, y + 1);
        bell.lineTo(22, y - 1);
        bell.arcTo(QRectF(16, y - 4, 6, 6), 0, 180);
        bell.closeSubpath();
        p.setBrush(Qt::black);
        p.drawPath(bell);
        p.drawEllipse(QPointF(19, y + 3), 1, 1);

        price.paint(p, QPointF(29, badge.top() + 2));

        const ChartText tag(formatPrice(alert.price, in.digits), Qt::black, 700, 11);
        drawAxisTag(p, right, y, tag, color);
    }
    p.setBrush(Qt::NoBrush);
}

} // namespace chart
