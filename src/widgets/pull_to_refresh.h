#pragma once

// Pull to refresh around a scrolling list: pulling the list down past its top (a drag with the
// mouse or finger, or the wheel turned up while the list is at its top) runs the owner's action,
// and a spinner shows at the top until the action has completed. A second pull while it runs
// does nothing. The list itself does not move; the indicator slides down over it.

#include "widgets/theme_color.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QTimer;
class Spinner;

namespace ui_kit {

class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    struct Look {
        ColorOf spinnerColor = [](const AppColors& c) { return c.accent; };
        ColorOf background = [](const AppColors& c) { return c.cardBackground; };
        qreal strokeWidth = 2.5;
        int diameter = 40;   // the indicator's disc
        int restingTop = 16; // where the disc rests while the action runs
    };

    // Takes `area` as its only child, filling it.
    PullToRefresh(QAbstractScrollArea* area, Action action, const Look& look,
                  QWidget* parent = nullptr);
    PullToRefresh(QAbstractScrollArea* area, Action action, QWidget* parent = nullptr)
        : PullToRefresh(area, std::move(action), Look(), parent) {}
    ~PullToRefresh() override;

    QAbstractScrollArea* area() const { return area_; }

    // Whether pulling starts anything (an owner turns it off for an empty or disabled list).
    void setPullEnabled(bool enabled);
    bool isPullEnabled() const { return pullEnabled_; }

    // Runs the action now, as a completed pull does; nothing while one runs.
    void refresh();
    bool isRefreshing() const { return refreshing_; }
    // How far the indicator has been pulled (0 when at rest).
    int pullDistance() const { return pull_; }

    // The pull, in list pixels, that starts the action.
    static constexpr int kTrigger = 80;

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool atTop() const;
    bool isInsideList(QObject* object) const;
    void setPull(int distance);
    void releasePull();
    void placeIndicator();
    QCoro::Task<> run();

    QAbstractScrollArea* area_;
    Action action_;
    Look look_;
    QWidget* indicator_;
    Spinner* spinner_;
    QTimer* wheelIdle_;
    QPointer<QWidget> pressTarget_;
    int pull_ = 0;
    int pressY_ = 0;
    bool pressed_ = false;
    bool pulling_ = false;
    bool refreshing_ = false;
    bool pullEnabled_ = true;
};

} // namespace ui_kit
