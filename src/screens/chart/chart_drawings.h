#pragma once

// The drawings of the phone chart page: the eleven object lists, the tool being placed with its
// placement points, and the selection.

#include "phone_chart/phone_chart_records.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace chart_screen {

struct DrawingsState {
    phone_chart::DrawTool drawTool = phone_chart::DrawTool::none;
    std::optional<phone_chart::ChartPoint> trendP1;
    std::optional<phone_chart::ChartPoint> boxP1;
    std::optional<phone_chart::ChartPoint> fibP1;
    std::optional<phone_chart::ChartPoint> rayP1;
    std::optional<phone_chart::ChartPoint> channelP1;
    std::optional<phone_chart::ChartPoint> ellipseP1;
    std::optional<phone_chart::ChartPoint> arrowP1;
    std::optional<phone_chart::ChartPoint> eqChannelP1;
    std::optional<phone_chart::ChartPoint> eqChannelP2;

    QList<phone_chart::HLineObj> hLines;
    QList<phone_chart::VLineObj> vLines;
    QList<phone_chart::TrendLineObj> trendLines;
    QList<phone_chart::BoxObj> boxes;
    QList<phone_chart::FibObj> fibs;
    QList<phone_chart::RayObj> rays;
    QList<phone_chart::ChannelObj> channels;
    QList<phone_chart::EllipseObj> ellipses;
    QList<phone_chart::TextLabelObj> textLabels;
    QList<phone_chart::ArrowObj> arrows;
    QList<phone_chart::EqChannelObj> eqChannels;

    std::optional<phone_chart::SelectedObject> selected;
    QColor drawColor = Qt::white;
    double drawStroke = 1.2;

    // Ends the active tool and forgets every placement point.
    void setDrawTool(phone_chart::DrawTool tool);
    // The tool hint: the tool's name and the step reached; empty while no tool is active.
    QString toolHint() const;

    // Called by the history load on the new, sorted candles: the resync right after sorting,
    // the remap last and only when candles arrived. They move the objects to the bar indices
    // of the new candles.
    void resyncShapesFromTimestamps(const QList<phone_chart::CandleX>& candles);
    void remapTimeAnchoredObjects(const QList<phone_chart::CandleX>& candles);
};

} // namespace chart_screen
