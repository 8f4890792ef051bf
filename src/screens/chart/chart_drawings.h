#pragma once

// The drawings of the phone chart page: the eleven object lists, the tool being placed with its
// placement points, and the selection; and the conversions between candle index and time that
// keep each object on the candles of its time when the history is loaded again.

#include "phone_chart/phone_chart_records.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace chart_screen {

// Index and time over candles sorted by time, oldest first. Beyond either end the spacing of the
// two outermost candles continues the series; with fewer than two candles, or without a positive
// spacing, everything maps to the outermost candle.
//
// The open time at an index rounded half away from zero; none without candles.
std::optional<qint64> timeFromIndex(const QList<phone_chart::CandleX>& candles, double x);
// The fractional index of a time: interpolated between the two candles around it, continued
// beyond either end; 0 without candles.
double indexFromTime(const QList<phone_chart::CandleX>& candles, qint64 t);
// The open time of the candle at the whole part of the index, clamped into the series; the
// current time in whole seconds without candles.
qint64 timeAtXIndex(const QList<phone_chart::CandleX>& candles, double x);
// The candle whose open time is nearest, the earlier one on a tie; 0 without candles.
int nearestIndexByTime(const QList<phone_chart::CandleX>& candles, qint64 t);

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
    // The id of a selected pending order or alert, so that it can be found again once a refresh
    // has replaced its list.
    std::optional<QString> selectedId;
    QColor drawColor = Qt::white;
    double drawStroke = 1.2;

    // Ends the active tool and forgets every placement point.
    void setDrawTool(phone_chart::DrawTool tool);
    // The tool hint: the tool's name and the step reached; empty while no tool is active.
    QString toolHint() const;

    // Empties the eleven object lists.
    void clearObjects();

    // Every object but the horizontal lines takes the time of each of its x coordinates, so a
    // save records where it stands; without candles the times stay as they are.
    void setTimesFromIndices(const QList<phone_chart::CandleX>& candles);

    // Called by the history load on the new, sorted candles: the resync right after sorting,
    // the remap last and only when candles arrived. They move the objects to the bar indices
    // of the new candles. The resync puts the coordinates that have a time on the interpolated
    // index of that time; the remap gives the objects that belong on a candle (vertical lines,
    // trend lines, rectangles, ellipses, text labels, arrows, equidistant channels) a time where
    // they have none and sets them on the candle nearest it. Fibonacci objects, rays and
    // channels keep fractional indices, beyond the loaded candles too.
    void resyncShapesFromTimestamps(const QList<phone_chart::CandleX>& candles);
    void remapTimeAnchoredObjects(const QList<phone_chart::CandleX>& candles);
};

} // namespace chart_screen
