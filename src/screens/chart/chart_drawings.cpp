#include "screens/chart/chart_drawings.h"

namespace chart_screen {

using phone_chart::DrawTool;

void DrawingsState::setDrawTool(DrawTool tool) {
    drawTool = tool;
    trendP1.reset();
    boxP1.reset();
    fibP1.reset();
    rayP1.reset();
    channelP1.reset();
    ellipseP1.reset();
    arrowP1.reset();
    eqChannelP1.reset();
    eqChannelP2.reset();
}

QString DrawingsState::toolHint() const {
    const QString place = QStringLiteral(" (Tap to place)");
    auto twoPoints = [](const std::optional<phone_chart::ChartPoint>& p1) {
        return p1 ? QStringLiteral(" (Tap point 2/2)") : QStringLiteral(" (Tap point 1/2)");
    };
    switch (drawTool) {
    case DrawTool::none:
        return {};
    case DrawTool::hLine:
        return QStringLiteral("Horizontal Line") + place;
    case DrawTool::vLine:
        return QStringLiteral("Vertical Line") + place;
    case DrawTool::trendline:
        return QStringLiteral("Trendline") + twoPoints(trendP1);
    case DrawTool::box:
        return QStringLiteral("Rectangle") + twoPoints(boxP1);
    case DrawTool::fib:
        return QStringLiteral("Fibonacci") + twoPoints(fibP1);
    case DrawTool::ray:
        return QStringLiteral("Ray") + twoPoints(rayP1);
    case DrawTool::channel:
        return QStringLiteral("Channel") + twoPoints(channelP1);
    case DrawTool::ellipse:
        return QStringLiteral("Ellipse") + twoPoints(ellipseP1);
    case DrawTool::text:
        return QStringLiteral("Text") + place;
    case DrawTool::arrow:
        return QStringLiteral("Arrow") + twoPoints(arrowP1);
    case DrawTool::eqChannel:
        return QStringLiteral("Equidistant Channel") +
               (!eqChannelP1   ? QStringLiteral(" (Tap point 1/3)")
                : !eqChannelP2 ? QStringLiteral(" (Tap point 2/3)")
                               : QStringLiteral(" (Tap point 3/3)"));
    }
    return {};
}

void DrawingsState::resyncShapesFromTimestamps(const QList<phone_chart::CandleX>&) {}

void DrawingsState::remapTimeAnchoredObjects(const QList<phone_chart::CandleX>&) {}

} // namespace chart_screen
