#pragma once

// Tap input of the phone chart's canvas. A tap is a press released without moving past the
// platform's drag distance; it is handed on once it is clear that no second tap follows (the
// platform's double-click interval), so a double tap never also counts as a tap. A press that
// moves on is a gesture and no tap.

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <optional>

namespace chart_screen {

class TapRecognizer : public QObject {
public:
    TapRecognizer(std::function<void(const QPointF&)> onTap, QObject* parent);

    void press(const QPointF& pos);
    void move(const QPointF& pos);
    void release(const QPointF& pos);
    // The second press of a double tap: neither press is a tap.
    void doubleTap();
    // A second finger landed: the press is no tap (an earlier tap still stands).
    void cancelPress();

    // A tap waits for the double-click interval to pass.
    bool hasPendingTap() const { return pending_.has_value(); }

private:
    void firePending();

    std::function<void(const QPointF&)> onTap_;
    QTimer timer_;
    std::optional<QPointF> pending_; // a released tap waiting for the interval to pass
    std::optional<QPointF> down_;    // a press that may still become a tap
};

} // namespace chart_screen
