/*
 * Turns a workspace model into the widgets of the centre and sends clicks back as callbacks.
 * CenterArea::apply is the way in: it picks the history page, the stack or the grid, creates what
 * that view lacks, deletes what it no longer needs, and passes the chart list on to
 * ChartTabsBar::setModel and the cell indices to ChartGrid::setModel. A click on a tab or on the
 * layout button changes no selection here; it only calls out, and the view follows when the next
 * model arrives. Chart windows change hands by reparenting, so the order of taking a window and
 * deleting its former holder matters throughout.
 */
#include "screens/desktop/shell/chart_tabs.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "widgets/line_icons.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWheelEvent>

namespace workspace {

namespace {

constexpr int tabLeading = 12;
constexpr int tabGap = 6;
constexpr int tabTrailing = 6;
constexpr int tabUnderline = 2;

// A row that is scrolled sideways by the wheel and shows no scroll bars.
class TabsScroll : public QScrollArea {
public:
    explicit TabsScroll(QWidget* parent)
        : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        // Pixel deltas win when the device reports them; otherwise the angle is halved, so a
        // common notch of 120 scrolls 60 px. A sideways delta is preferred, and a plain vertical
        // wheel stands in for it when there is none.
        const int step = !pixels.isNull() ? (pixels.x() != 0 ? pixels.x() : pixels.y())
                                          : (angle.x() != 0 ? angle.x() : angle.y()) / 2;
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - step);
        // Accepted even at either end of the row, so the turn does not go on to a parent widget.
        event->accept();
    }
};

// The call is posted to `context` and runs once the mouse handler has returned. Qt drops it if
// `context` is destroyed first, which is why ChartTab passes its parent, the strip that survives a
// rebuild, and not itself.
void runLater(QObject* context, const std::function<void()>& callback) {
    // The callback may rebuild the strip and with it the widget that was clicked.
    if (callback)
        QMetaObject::invokeMethod(context, callback, Qt::QueuedConnection);
}

} // namespace

// ---- tab -------------------------------------------------------------------------------------

ChartTab::ChartTab(const QString& symbol, std::function<void()> onTap,
                   std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , onTap_(std::move(onTap))
    , onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("chartTab:") + symbol);
    setCursor(Qt::PointingHandCursor);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// Measuring, hit testing and painting all take this font. If one of them used another weight, the
// close mark would be drawn or clicked away from its place.
QFont ChartTab::font() const {
    return AppTheme::font(12, active_ ? QFont::Bold : QFont::Medium);
}

void ChartTab::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    // Bold text is wider, so the row has to ask for the size hint again.
    updateGeometry();
    update();
}

void ChartTab::setClosable(bool closable) {
    if (closable == closable_)
        return;
    closable_ = closable;
    updateGeometry();
    update();
}

// With a 40 px symbol the width is 12 + 40 + 6 + 19 + 6 = 83 when closable and 12 + 40 + 6 + 6 + 6
// = 70 when not. closeRect and paintEvent lay out from the same constants, so change them
// together.
QSize ChartTab::sizeHint() const {
    const QFontMetrics fm(font());
    const int text = fm.horizontalAdvance(symbol_);
    const int width = tabLeading + text + tabGap + (closable_ ? closeBox : tabGap) + tabTrailing;
    // The same height with or without the close mark, so the strip never shifts.
    const int height = std::max(fm.height(), closeBox) + tabUnderline;
    return QSize(width, height);
}

// The square follows the text and is centred above the underline: a 40 px symbol in a tab 21 px
// high gives x = 58, y = 0 and a side of 19, which leaves the 6 px trailing space of sizeHint.
QRect ChartTab::closeRect() const {
    if (!closable_)
        return {};
    const QFontMetrics fm(font());
    const int x = tabLeading + fm.horizontalAdvance(symbol_) + tabGap;
    const int contentHeight = height() - tabUnderline;
    return QRect(x, (contentHeight - closeBox) / 2, closeBox, closeBox);
}

void ChartTab::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (active_)
        p.fillRect(rect(), c.pageBackground);
    else if (hovered_)
        p.fillRect(rect(), withOpacity(c.textSecondary, 0.08));
    // Painted after the background fill, which would otherwise cover it.
    if (active_)
        p.fillRect(QRectF(0, height() - tabUnderline, width(), tabUnderline), c.accent);
    p.fillRect(QRectF(width() - 0.5, 0, 0.5, height()), withOpacity(c.border, 0.5));

    const int contentHeight = height() - tabUnderline;
    p.setFont(font());
    p.setPen(active_ ? c.textPrimary : c.textSecondary);
    const QFontMetrics fm(font());
    // The 2 extra pixels leave room for a last glyph that reaches past its advance.
    p.drawText(QRect(tabLeading, 0, fm.horizontalAdvance(symbol_) + 2, contentHeight),
               Qt::AlignLeft | Qt::AlignVCenter, symbol_);

    if (closable_ && (hovered_ || active_)) {
        const QRectF box = QRectF(closeRect()).adjusted(3, 3, -3, -3); // the 13 px mark
        const line_icons::IconGrid grid(p, box, c.textSecondary, 2.6);
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    }
}

void ChartTab::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ChartTab::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

// Accepting the press keeps it from travelling on to the strip and the scroll area behind the tab.
void ChartTab::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void ChartTab::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the tab cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // The close square lies inside the tab, so it is tested first; otherwise each close would
    // count as a tap.
    if (closable_ && closeRect().contains(event->position().toPoint()))
        runLater(parentWidget(), onClose_);
    else
        runLater(parentWidget(), onTap_);
}

// ---- layout button ---------------------------------------------------------------------------

LayoutButton::LayoutButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("layoutButton"));
    setFixedSize(42, ChartTabsBar::stripHeight);
    setCursor(Qt::PointingHandCursor);
    // Run here for its tooltip, which would stay empty until the first model.
    setSplit(1);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// Values other than 2 and 4 read as a single chart.
QString LayoutButton::label(int split) {
    switch (split) {
    case 2:
        return QStringLiteral("2 charts");
    case 4:
        return QStringLiteral("4 charts");
    default:
        return QStringLiteral("Single chart");
    }
}

void LayoutButton::setSplit(int split) {
    split_ = split;
    setToolTip(QStringLiteral("Layout: ") + label(split) + QStringLiteral(" (click to change)"));
    update();
}

void LayoutButton::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 0.5, height()), withOpacity(c.border, 0.6));
    const QRectF box(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
    const line_icons::IconGrid grid(p, box, split_ == 1 ? c.textSecondary : c.accent, 2);
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2.5, 2.5);
    // Split 2 gets the upright divider alone; split 4 gets this one and the level one, which cut
    // the frame into quarters.
    if (split_ >= 2)
        p.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
    if (split_ == 4)
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
}

// Unlike a tab's callbacks this one runs inside the event. Rebuilding the tabs from it is fine
// because the button is not among them, but the handler must not delete the bar before returning.
void LayoutButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
        onTap_();
}

// ---- tab strip -------------------------------------------------------------------------------

ChartTabsBar::ChartTabsBar(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("chartTabsBar"));
    setFixedHeight(stripHeight);
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    scroll_ = new TabsScroll(this);
    strip_ = new QWidget(scroll_);
    strip_->setAutoFillBackground(false);
    auto* tabsRow = new QHBoxLayout(strip_);
    tabsRow->setContentsMargins(0, 0, 0, 0);
    tabsRow->setSpacing(0);
    // The stretch stays last and takes the spare width, which keeps the tabs packed to the left.
    tabsRow->addStretch(1);
    scroll_->setWidget(strip_);
    row->addWidget(scroll_, 1);
    layout_ = new LayoutButton(
        [this] {
            if (callbacks_.onCycleSplit)
                callbacks_.onCycleSplit();
        },
        this);
    row->addWidget(layout_);
}

// Tabs are rebuilt only when the list of symbols differs; a change of active chart or split just
// updates flags, so the existing tabs keep their hover state. Each tab's callbacks hold its index,
// which stays right because a reordered or shortened list replaces all the tabs.
void ChartTabsBar::setModel(const QStringList& charts, int activeIndex, int split) {
    auto* tabsRow = static_cast<QHBoxLayout*>(strip_->layout());
    if (charts != charts_) {
        charts_ = charts;
        // Deleting a widget also removes it from its layout, so only the stretch remains and the
        // inserts below land in front of it.
        qDeleteAll(tabs_);
        tabs_.clear();
        for (int i = 0; i < charts.size(); ++i) {
            auto* tab = new ChartTab(
                charts[i],
                [this, i] {
                    if (callbacks_.onActivate)
                        callbacks_.onActivate(i);
                },
                [this, i] {
                    if (callbacks_.onClose)
                        callbacks_.onClose(i);
                },
                strip_);
            tabsRow->insertWidget(i, tab, 0, Qt::AlignVCenter);
            tabs_.append(tab);
        }
    }
    // An out-of-range index falls on the nearest tab: 5 with three charts becomes 2. The empty
    // list is handled apart because std::clamp needs an upper bound no lower than 0.
    const int active = charts.isEmpty() ? 0 : std::clamp(activeIndex, 0, int(charts.size()) - 1);
    for (int i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setActive(i == active);
        // The last remaining chart offers no close mark.
        tabs_[i]->setClosable(charts.size() > 1);
    }
    layout_->setSplit(split);
}

void ChartTabsBar::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.fillRect(rect(), c.cardBackground);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, height() - 0.5, width(), 0.5), c.border);
}

// ---- grid ------------------------------------------------------------------------------------

ChartCell::ChartCell(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chartCell"));
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });
}

// Hides QWidget::window(), so on a ChartCell this gives the chart and not the top-level window.
// The parent check matters because the stack or another cell may have taken the chart since, and
// this cell must then neither resize it nor count it as its own.
QWidget* ChartCell::window() const {
    return window_ && window_->parentWidget() == this ? window_.data() : nullptr;
}

void ChartCell::setWindow(QWidget* window, bool active, bool pending) {
    // Reparenting takes the window from its former holder. Its geometry is set here because a cell
    // that keeps its size gets no resize event to do it.
    if (window && window->parentWidget() != this) {
        window->setParent(this);
        window->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
    }
    const bool changed = window != window_ || active != active_ || pending != pending_;
    window_ = window;
    // setParent hides a widget, so a window that was just moved has to be shown again.
    if (window)
        window->show();
    active_ = active;
    // A window in hand ends the pending state, even though ChartGrid passes `pending` for every
    // open chart.
    pending_ = !window && pending;
    if (changed)
        update();
}

void ChartCell::resizeEvent(QResizeEvent*) {
    if (QWidget* w = window())
        w->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

void ChartCell::paintEvent(QPaintEvent*) {
    const AppColors& c = appColors(this);
    QPainter p(this);
    p.fillRect(rect(), c.pageBackground);
    // A pending cell skips the hint and goes on to the frame, since its chart is open already.
    if (!window() && !pending_) {
        p.setFont(AppTheme::font(12));
        p.setPen(c.textSecondary);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Open a symbol from the watchlist"));
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const double width = active_ ? 1.6 : 0.5;
    p.setPen(QPen(active_ ? c.accent : withOpacity(c.border, 0.5), width));
    p.setBrush(Qt::NoBrush);
    // Pulling the rectangle in by half the pen keeps the whole stroke inside the cell: the 1.6 px
    // active frame fits in the 2 px inset that the chart window leaves free.
    p.drawRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

ChartGrid::ChartGrid(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chartGrid"));
}

void ChartGrid::setModel(const QList<int>& indices, int count, int activeIndex,
                         const std::function<QWidget*(int)>& windowAt) {
    while (cells_.size() < indices.size()) {
        auto* cell = new ChartCell(this);
        cell->show();
        cells_.append(cell);
    }
    while (cells_.size() > indices.size())
        delete cells_.takeLast();
    // Cells are placed before they get their windows, because setWindow sizes a window from the
    // cell's current rectangle.
    placeCells();
    for (int i = 0; i < indices.size(); ++i) {
        const int index = indices[i];
        // An index past the open charts makes an empty cell without calling `windowAt`: for
        // indices 0 to 3 and a count of 3, the fourth cell shows the hint.
        const bool open = index < count;
        cells_[i]->setWindow(open ? windowAt(index) : nullptr, index == activeIndex, open);
    }
}

void ChartGrid::resizeEvent(QResizeEvent*) {
    placeCells();
}

void ChartGrid::placeCells() {
    const int n = int(cells_.size());
    if (n == 0)
        return;
    // One cell fills the area, two stand side by side, and three or four use two rows of two.
    const int cols = n == 1 ? 1 : 2;
    const int rows = n > 2 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const int col = i % cols, row = i / cols;
        // Each edge is computed from the full width, so neighbours share it and rounding leaves no
        // gap: 801 px split in two gives 0 to 400 and 400 to 801.
        const int x0 = width() * col / cols, x1 = width() * (col + 1) / cols;
        const int y0 = height() * row / rows, y1 = height() * (row + 1) / rows;
        cells_[i]->setGeometry(x0, y0, x1 - x0, y1 - y0);
    }
}

// ---- centre ----------------------------------------------------------------------------------

CenterArea::CenterArea(ChartTabsBar::Callbacks callbacks, std::function<QWidget*()> buildHistory,
                       QWidget* parent)
    : QWidget(parent)
    , callbacks_(std::move(callbacks))
    , buildHistory_(std::move(buildHistory)) {
    setObjectName(QStringLiteral("centerArea"));
}

// Can be called for each change of the model, as it reuses the widgets that still fit. The members
// are QPointers that turn null when their widget is deleted, so the tests for a missing widget
// hold and deleting twice does nothing.
void CenterArea::apply(const Model& model, const std::function<QWidget*(int)>& windowAt) {
    if (model.tab == DesktopTab::history) {
        // The stack and the grid take the windows still parented to them along, so a window that
        // must outlive the switch has to be reparented beforehand.
        delete tabs_;
        delete stack_;
        delete grid_;
        // Built once per visit; if the builder returns null, the next apply tries again.
        if (!history_ && buildHistory_) {
            history_ = buildHistory_();
            if (history_) {
                history_->setParent(this);
                history_->show();
            }
        }
        place();
        return;
    }
    // Leaving History drops its page, so the next visit builds a new one.
    delete history_;
    if (!tabs_) {
        tabs_ = new ChartTabsBar(callbacks_, this);
        tabs_->show();
    }
    tabs_->setModel(model.charts, model.activeIndex, model.split);

    const int n = int(model.charts.size());
    // Clamped just as ChartTabsBar::setModel does, so the marked tab and the chart shown agree.
    const int active = n == 0 ? 0 : std::clamp(model.activeIndex, 0, n - 1);
    if (model.split <= 1) {
        if (!stack_) {
            stack_ = new QStackedWidget(this);
            stack_->setObjectName(QStringLiteral("chartStack"));
            stack_->show();
        }
        // The stack gets its size before the windows go in, so they are laid out at their final
        // size.
        place();
        // Every open symbol's window lives in the stack; the active one shows.
        QWidget* current = nullptr;
        for (int i = 0; i < n; ++i) {
            QWidget* w = windowAt(i);
            // addWidget reparents the window, which also takes it out of a grid cell; one already
            // in the stack is left where it is.
            if (w && stack_->indexOf(w) < 0)
                stack_->addWidget(w);
            if (i == active)
                current = w;
        }
        if (current)
            stack_->setCurrentWidget(current);
        // Moved out first, so that nothing the workspace keeps goes with the grid.
        delete grid_;
    } else {
        if (!grid_) {
            grid_ = new ChartGrid(this);
            grid_->show();
        }
        place();
        grid_->setModel(model.gridIndices, n, active, windowAt);
        // Deleted only after the cells have taken their windows, since the stack's remaining
        // children go with it.
        delete stack_;
    }
}

void CenterArea::resizeEvent(QResizeEvent*) {
    place();
}

// Also called from apply, because a newly made child would otherwise wait for the next resize to
// get its place. In an 800 by 600 area the strip takes the top 34 px and the body the 566 below;
// an area lower than the strip gives a body of height 0, not a negative one.
void CenterArea::place() {
    if (history_)
        history_->setGeometry(rect());
    const int top = tabs_ ? ChartTabsBar::stripHeight : 0;
    if (tabs_)
        tabs_->setGeometry(0, 0, width(), ChartTabsBar::stripHeight);
    const QRect body(0, top, width(), std::max(0, height() - top));
    if (stack_)
        stack_->setGeometry(body);
    if (grid_)
        grid_->setGeometry(body);
}

} // namespace workspace
