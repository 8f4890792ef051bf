#pragma once

// The ground of the chart window suites: the stand-in back end with a signed-in user (from the
// shared-state suites), a hand-moved poll clock, a top-level window to show a chart in, and the
// pointer events the chart reacts to.

#include "app/app_theme.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/desktop_chart_canvas.h"
#include "shared_state/shared_state_fixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <memory>

namespace chart_window_testing {

using shared_state_testing::AnswerCounter;
using shared_state_testing::RequestCounter;

// A top-level window of a fixed size holding one widget.
class Host {
public:
    Host(QWidget* content, QSize size) {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        window->resize(size);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    std::unique_ptr<QWidget> window;
};

class ChartWindowFixture : public shared_state_testing::SharedStateFixture {
public:
    bool startSignedIn(quint64 seed) {
        if (!start(seed))
            return false;
        AppTheme::installStyle();
        return true;
    }

    // A fresh run, signed in, with every price held still.
    bool freshSignedIn() {
        freshRun();
        sim->freeze(true);
        return signIn();
    }

    // One period of the quote feed: the feed asks for the quotes and the answer arrives (a
    // period that finds the previous request still running asks nothing).
    void feedTick() {
        shared_state_testing::AnswerCounter answers("/feed/bulk");
        clock->advance(std::chrono::milliseconds(1000));
        (void)QTest::qWaitFor([&] { return answers.count() > 0; }, 3000);
        testing::drainEvents(10);
    }

    // Periods of the quote feed until `done` holds (a period whose request finds the previous
    // one still running asks nothing).
    bool feedUntil(const std::function<bool()>& done, int periods = 20) {
        for (int i = 0; i < periods && !done(); ++i) {
            clock->advance(std::chrono::milliseconds(1000));
            (void)QTest::qWaitFor(done, 400);
        }
        return done();
    }
};

// ---- pointer events --------------------------------------------------------------------------

inline void hover(QWidget* w, QPointF pos) {
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

inline void press(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(w, button, {}, pos.toPoint());
}

inline void release(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(w, button, {}, pos.toPoint());
}

// A primary drag from `from` to `to` in `steps` moves.
inline void drag(QWidget* w, QPointF from, QPointF to, int steps = 2) {
    press(w, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, (from + (to - from) * (double(i) / steps)).toPoint());
    release(w, to);
}

// Press, release, second press (as the double-click event) and release at one place.
inline void doubleClick(QWidget* w, QPointF pos) {
    QTest::mouseClick(w, Qt::LeftButton, {}, pos.toPoint());
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos.toPoint());
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos.toPoint());
}

// Runs the event loop until a click made before the call has been taken as a single tap: the
// canvas counts one once the double-click interval has passed (its timer, a coarse one, may fire
// up to 5 % late), whatever the load of the machine.
inline void waitPastDoubleClickInterval() {
    QElapsedTimer since;
    since.start();
    const qint64 due = QGuiApplication::styleHints()->mouseDoubleClickInterval() * 21 / 20 + 5;
    (void)QTest::qWaitFor([&] { return since.elapsed() > due; }, int(due) + 10000);
    QCoreApplication::processEvents(); // the timer is due by now
}

// A single click, then until the chart has taken it as a tap (no double click followed).
inline void tap(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(w, button, {}, pos.toPoint());
    waitPastDoubleClickInterval();
}

inline void wheel(QWidget* w, QPointF pos, QPoint angleDelta, bool inverted = false,
                  Qt::ScrollPhase phase = Qt::NoScrollPhase, QPoint pixelDelta = {}) {
    QWheelEvent event(pos, w->mapToGlobal(pos), pixelDelta, angleDelta, Qt::NoButton,
                      Qt::NoModifier, phase, inverted);
    QApplication::sendEvent(w, &event);
}

} // namespace chart_window_testing
