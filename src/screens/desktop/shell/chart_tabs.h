#pragma once

// The centre of the workspace: the chart tab strip with its layout button over either one chart
// (a stack that keeps every open symbol's window alive and shows the active one) or a grid of
// 2 or 4 charts, or, when History is chosen, the history page alone. The chart windows belong
// to the workspace, which hands them in; the centre only places them, so a window moved between
// the stack and the grid keeps its zoom, pan and selection.

#include "screens/desktop/shell/desktop_shell_state.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>

#include <QStackedWidget>

namespace workspace {

class ChartTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int closeBox = 19; // the 13 px cross and 3 px around it

    ChartTab(const QString& symbol, std::function<void()> onTap, std::function<void()> onClose,
             QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    bool isActive() const { return active_; }
    bool isClosable() const { return closable_; }
    bool isHovered() const { return hovered_; }
    void setActive(bool active);
    void setClosable(bool closable);
    // Where the close mark sits (empty when the tab has none).
    QRect closeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont font() const;

    QString symbol_;
    std::function<void()> onTap_;
    std::function<void()> onClose_;
    bool active_ = false;
    bool closable_ = false;
    bool hovered_ = false;
};

// The layout button: one of three icons for the split, and a tooltip naming it.
class LayoutButton : public QWidget {
    Q_OBJECT
public:
    LayoutButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setSplit(int split);
    int split() const { return split_; }
    // "Single chart", "2 charts", "4 charts".
    static QString label(int split);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    int split_ = 1;
};

class ChartTabsBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 34;

    struct Callbacks {
        std::function<void(int)> onActivate;
        std::function<void(int)> onClose;
        std::function<void()> onCycleSplit;
    };

    explicit ChartTabsBar(Callbacks callbacks, QWidget* parent = nullptr);

    void setModel(const QStringList& charts, int activeIndex, int split);
    QList<ChartTab*> tabs() const { return tabs_; }
    LayoutButton* layoutButton() const { return layout_; }
    QScrollArea* row() const { return scroll_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Callbacks callbacks_;
    QScrollArea* scroll_;
    QWidget* strip_;
    LayoutButton* layout_;
    QList<ChartTab*> tabs_;
    QStringList charts_;
};

// One cell of the grid: a chart window inside a frame, or the hint to open a symbol.
class ChartCell : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 2;

    explicit ChartCell(QWidget* parent = nullptr);
    // `window` null: the empty cell, or with `pending` the frame of a chart whose window the
    // workspace has yet to make.
    void setWindow(QWidget* window, bool active, bool pending = false);
    QWidget* window() const;
    bool isActive() const { return active_; }
    bool isPending() const { return pending_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPointer<QWidget> window_;
    bool active_ = false;
    bool pending_ = false;
};

class ChartGrid : public QWidget {
    Q_OBJECT
public:
    explicit ChartGrid(QWidget* parent = nullptr);
    // The cells show `indices` (from the workspace's grid window) of `count` open charts;
    // `windowAt` may give null for a window still to come.
    void setModel(const QList<int>& indices, int count, int activeIndex,
                  const std::function<QWidget*(int)>& windowAt);
    const QList<ChartCell*>& cells() const { return cells_; }
    int split() const { return int(cells_.size()); }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void placeCells();
    QList<ChartCell*> cells_;
};

class CenterArea : public QWidget {
    Q_OBJECT
public:
    struct Model {
        DesktopTab tab = DesktopTab::chart;
        QStringList charts;
        int activeIndex = 0;
        int split = 1;
        QList<int> gridIndices;
    };

    CenterArea(ChartTabsBar::Callbacks callbacks, std::function<QWidget*()> buildHistory,
               QWidget* parent = nullptr);

    // Shows the model; `windowAt(i)` gives the window of open chart i, or null while the
    // workspace has yet to make it (the chart's place stays blank until it is handed in).
    void apply(const Model& model, const std::function<QWidget*(int)>& windowAt);

    ChartTabsBar* tabsBar() const { return tabs_; }
    QStackedWidget* stack() const { return stack_; }
    ChartGrid* grid() const { return grid_; }
    QWidget* historyPage() const { return history_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    ChartTabsBar::Callbacks callbacks_;
    std::function<QWidget*()> buildHistory_;
    QPointer<ChartTabsBar> tabs_;
    QPointer<QStackedWidget> stack_;
    QPointer<ChartGrid> grid_;
    QPointer<QWidget> history_;
};

} // namespace workspace
