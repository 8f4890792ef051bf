/*
 * Makes the hit records for a secondary press and puts a new canvas's layers in place. Each maker
 * fixes the kind and fills only the matching payload, so the other payloads stay empty.
 */
#include "screens/desktop/chart/canvas_layers.h"

#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "screens/desktop/chart/drawing_tools_layer.h"
#include "screens/desktop/chart/trade_canvas_layers.h"

namespace chart {

LayerHit LayerHit::drawing(DrawingPtr drawing) {
    LayerHit hit(LayerHitKind::drawing);
    hit.drawing_ = std::move(drawing);
    return hit;
}

LayerHit LayerHit::alert(AlertLine line) {
    LayerHit hit(LayerHitKind::alert);
    hit.alert_ = std::move(line);
    return hit;
}

LayerHit LayerHit::tradeLine(TradeLine line) {
    LayerHit hit(LayerHitKind::tradeLine);
    hit.line_ = std::move(line);
    return hit;
}

void installCanvasLayers(DesktopChartCanvas& canvas) {
    // The drawing tools and the trading lines add their layers here, each with
    // canvas.addLayer(std::make_unique<...>(canvas)).
    canvas.addLayer(std::make_unique<DrawingToolsLayer>(canvas));
    // Added after the drawing tools, which matters only between layers of equal rank.
    installTradingLayers(canvas);
}

} // namespace chart
