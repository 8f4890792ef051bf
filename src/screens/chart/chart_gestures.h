#pragma once

// Pan, pinch and drag input of the phone chart's canvas.
//
// ScaleRecognizer turns mouse drags and touches into one stream of start, update and end: one
// point drags (scale 1), two or more pinch (the spread of the points against their spread when
// the gesture started, the focal point at their middle). A point that lands or lifts during a
// gesture ends it; the points still down begin the next one, so every gesture starts from its
// own configuration and a pinch is measured the same wherever it began.
//
// GestureState holds what a gesture has grabbed on the page: the axis, handle and divider flags
// live in the viewport, the open trade's level in the trading overlay, the objects here.

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace chart_screen {

// One step of a gesture: the focal point, its movement since the previous step (positive to the
// right and downwards) and the spread of the points against the spread at the start (1 for one
// point).
struct ScaleUpdate {
    QPointF focalPoint;
    QPointF delta;
    double scale = 1;
};

class ScaleRecognizer {
public:
    struct Handlers {
        std::function<void(const QPointF& focalPoint)> start;
        std::function<void(const ScaleUpdate&)> update;
        std::function<void()> end; // also for a cancelled gesture
    };
    // `slop`: how far the points must move (Manhattan length, or the spread change) before a
    // press becomes a gesture; the tap recogniser uses the same distance, so a press is either.
    ScaleRecognizer(Handlers handlers, double slop);

    // The points held down now, in a stable order; empty once every point has lifted.
    void pointsChanged(const QList<QPointF>& points);
    // The input was taken away (touch cancel, a lost mouse grab, the window left): a started
    // gesture ends.
    void cancel();
    bool isActive() const { return active_; }

private:
    static QPointF focalOf(const QList<QPointF>& points);
    static double spreadOf(const QList<QPointF>& points, const QPointF& focal);
    void restart(const QList<QPointF>& points);
    void finish();

    Handlers handlers_;
    double slop_;
    qsizetype count_ = 0;
    bool active_ = false;
    bool continuing_ = false; // the points changed mid-gesture: the next start needs no slop
    QPointF startFocal_;
    double startSpread_ = 0;
    QPointF lastFocal_;
};

// Which line of a pending order a gesture holds.
enum class PendingDrag { none, entry, tp, sl };

// A pending order's line near a point: its index in the page's pending orders and which line.
struct PendingHit {
    int index = -1;
    PendingDrag part = PendingDrag::none;
};

// The level of an open trade near a point; `isNew` for the handle that adds a missing level.
struct SlTpHit {
    int tradeId = -1;
    QString field; // "sl" or "tp"
    double price = 0;
    bool isNew = false;
};

// The object a gesture drags: one index per kind (-1 none) and, for the kinds with handles, the
// handle (0 the whole object or none in particular).
struct GestureState {
    int dragPending = -1;
    PendingDrag pendingDragPart = PendingDrag::none;
    int dragHLine = -1;
    int dragVLine = -1;
    int dragTrend = -1;
    int dragTrendHandle = 0;
    int dragBox = -1;
    int dragBoxCorner = 0;
    int dragFib = -1;
    int dragFibHandle = 0;
    int dragRay = -1;
    int dragRayHandle = 0;
    int dragChannel = -1;
    int dragChannelHandle = 0;
    int dragEllipse = -1;
    int dragEllipseHandle = 0;
    int dragText = -1;
    int dragArrow = -1;
    int dragArrowHandle = 0;
    int dragEqChannel = -1;
    int dragEqChannelHandle = 0;
    int dragAlert = -1; // into every symbol's alerts, as they were when the drag began
    // The dragged alert's id, by which it is found again once the list is replaced; without
    // one, the list's generation the index belongs to.
    std::optional<qint64> dragAlertId;
    quint64 dragAlertGeneration = 0;

    // Every object index but the alert's, every handle and the pending line back to idle.
    void resetObjectDrags();
};

// The band of spread around 1 within which a step drags rather than pinches.
inline constexpr double pinchBand = 0.02;
// How near the time axis's shift handle and the sub-panel divider are grabbed, in px.
inline constexpr double shiftHandleReach = 16;
inline constexpr double dividerReach = 10;

// The vertical zoom after a drag of `dy` px on the price axis (upwards zooms in), 0.25 to 6.
double priceZoomAfterDrag(double zoom, double dy);
// The share of each of `shown` sub-panels after the divider moved by `dy` px over a chart area
// `areaHeight` px tall: the panels grow as the finger moves up, from 0.12 to at most 0.35 and
// never so far that the price panel is left less than 120 px; unchanged with no panel shown.
double subPanelFractionAfterDrag(double fraction, double areaHeight, int shown, double dy);

} // namespace chart_screen
