#pragma once

// The ground of the workspace suites: a signed-in run against the stand-in back end (from the
// chart window suites), a workspace shown in a window of a given size, and pointer events with
// fixed screen positions, so that a drag keeps its course while the handle under it moves.

#include "desktop/chart/chart_window_fixture.h"
#include "screens/desktop/chart/desktop_chart_screen.h"
#include "screens/desktop/shell/desktop_shell.h"

#include <QApplication>
#include <QMouseEvent>

#include <memory>

namespace workspace_testing {

using chart_window_testing::Host;

class WorkspaceFixture : public chart_window_testing::ChartWindowFixture {
public:
    // A new workspace of `size` in its own window, on the current scope and store, with all
    // the chart windows it shows.
    struct Shown {
        DesktopShell* shell;
        std::unique_ptr<Host> host;
    };
    Shown showShell(QSize size = {1440, 900}) {
        auto* shell = new DesktopShell;
        auto host = std::make_unique<Host>(shell, size);
        testing::drainEvents(5);
        (void)QTest::qWaitFor([shell] { return !shell->chartWindowsPending(); }, 10000);
        return {shell, std::move(host)};
    }
};

// Waits for a pane's extent to reach where it is going.
inline bool settled(workspace::CollapsibleSide* side) {
    return QTest::qWaitFor([side] { return side->extent() == side->targetExtent(); }, 5000);
}

// One mouse event at a screen position, delivered to `w` as the pointer grab would deliver it.
inline void mouseAt(QWidget* w, QEvent::Type type, QPoint global,
                    Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, local, QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// The centre of a widget on the screen.
inline QPoint centreOf(QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

// A primary click on a widget, then the queued reaction.
inline void click(QWidget* w, QPoint pos = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, pos.isNull() ? w->rect().center() : pos);
    testing::drainEvents(3);
}

} // namespace workspace_testing
