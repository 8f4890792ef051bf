// The chart page's pointer input: presses, moves, double taps and the wheel, and the crosshair
// and selection they change.

#include "screens/chart/chart_screen.h"

#include <QWheelEvent>

using namespace chart_screen;

void ChartScreen::onPointerDown(const QPointF& pos) {
    pointerDown_ = true;
    cursor_ = pos;
    if (viewport_.setCrossFromLocal(pos, view(), display_.showCrosshair))
        rebuild();
}

void ChartScreen::onPointerMove(const QPointF& pos, bool hover) {
    cursor_ = pos;
    if (hover || pointerDown_)
        viewport_.setCrossFromLocal(pos, view(), display_.showCrosshair);
    rebuild();
}

void ChartScreen::onPointerUp() {
    pointerDown_ = false;
}

void ChartScreen::onDoubleTap(const QPointF& pos) {
    if (viewport_.priceScaleRect(view()).contains(pos)) {
        viewport_.priceZoom = 1.0;
    } else {
        viewport_.clearCross();
        clearSelection();
    }
    rebuild();
}

void ChartScreen::onWheel(QWheelEvent* event) {
    event->accept();
    // Positive is the wheel turned away from the user, whatever way the platform scrolls.
    int delta = event->angleDelta().y();
    if (event->inverted())
        delta = -delta;
    if (delta == 0)
        return;
    // Fine wheels and touchpads report a notch in several small steps: one notch's worth of
    // movement changes the bars by one pixel, like a plain wheel's notch.
    if (event->phase() == Qt::ScrollBegin || (wheelRemainder_ > 0) != (delta > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    constexpr int notch = 120;
    const int notches = wheelRemainder_ / notch;
    wheelRemainder_ %= notch;
    // Past this many notches the bars are at a width limit whichever way the wheel turned.
    const int steps = std::min(std::abs(notches), int(ViewportState::maxBarWidth) + 1);
    bool changed = false;
    for (int i = 0; i < steps; ++i)
        changed = viewport_.wheelNotch(notches > 0, event->position(), view()) || changed;
    if (changed)
        rebuild();
}

void ChartScreen::toggleCrosshair() {
    display_.showCrosshair = !display_.showCrosshair;
    rebuild();
    saveChartSettings();
}

void ChartScreen::clearSelection() {
    drawings_.selected.reset();
    drawings_.selectedId.reset();
    rebuild();
}
