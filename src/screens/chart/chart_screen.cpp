/*
 * Builds the chart page, lays it out, and routes mouse, touch and wheel input on the chart to the
 * page and to its tap and scale recognisers. The constructor creates the widgets, subscribes to
 * quotes, feed health, the account overview and drawing changes, and queues the first load. State
 * changes reach the screen through rebuild, and body resizes through the resize callback; both run
 * layoutPass. That pass limits the scroll, refills inputs_, places the overlays and asks for
 * repaints. The chart box paints from inputs_ and holds a plain pointer to the page, which the
 * destructor clears.
 */
#include "screens/chart/chart_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "platform/app_lifecycle.h"
#include "platform/undivided_paint.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_drawings_store.h"
#include "screens/chart/chart_object_panel.h"
#include "screens/chart/chart_positions.h"
#include "screens/chart/chart_taps.h"
#include "widgets/line_icons.h"
#include "widgets/reading_order.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleHints>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

using phone_chart::DrawTool;

namespace chart_screen {

namespace {

enum class BarIcon { plus, menu, location, close };

// Strokes are placed as fractions of r, half the box width, around the centre, so a glyph scales
// with its box while the pen stays 1.8 wide. In a 20 px box r is 10, so each arm of the plus
// reaches 7 px. The painter's state is saved and restored, which leaves the caller's pen, brush
// and hints as they were.
void paintBarIcon(QPainter& p, BarIcon icon, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (icon) {
    case BarIcon::plus:
        p.drawLine(QPointF(c.x() - r * 0.7, c.y()), QPointF(c.x() + r * 0.7, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r * 0.7), QPointF(c.x(), c.y() + r * 0.7));
        break;
    case BarIcon::menu:
        // The three bars sit half of r apart: in a 22 px box r is 11, giving bars 5.5 px above the
        // centre, on it and 5.5 px below.
        for (double dy : {-0.5, 0.0, 0.5})
            p.drawLine(QPointF(c.x() - r * 0.7, c.y() + dy * r),
                       QPointF(c.x() + r * 0.7, c.y() + dy * r));
        break;
    case BarIcon::location:
        p.drawEllipse(c, r * 0.5, r * 0.5);
        p.drawEllipse(c, r * 0.12, r * 0.12);
        // Each tick starts on the ring's edge at 0.5 r and ends at 0.85 r, which is 5 to 8.5 px
        // from the centre in a 20 px box.
        for (const QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
            p.drawLine(c + d * r * 0.5, c + d * r * 0.85);
        break;
    case BarIcon::close:
        p.drawLine(c + QPointF(-r * 0.5, -r * 0.5), c + QPointF(r * 0.5, r * 0.5));
        p.drawLine(c + QPointF(-r * 0.5, r * 0.5), c + QPointF(r * 0.5, -r * 0.5));
        break;
    }
    p.restore();
}

// A frameless icon button of the app bar.
class BarButton : public QAbstractButton {
public:
    // The colour is a function called in every paint, so a theme change or a crosshair toggle
    // needs only a repaint and no stored colour can go out of date.
    BarButton(BarIcon icon, int iconSize, std::function<QColor()> colour, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
        , iconSize_(iconSize)
        , colour_(std::move(colour)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The width stays at the hint's 40 px while the height follows the app bar, which is 44 or
        // 32 px tall.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {40, 32}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box(0, 0, iconSize_, iconSize_);
        // Moves the icon box so that the two centres meet: in a 40 by 44 button a 20 px icon goes
        // from (0, 0) to (10, 12).
        paintBarIcon(p, icon_, box.translated(QRectF(rect()).center() - box.center()), colour_());
    }

private:
    BarIcon icon_;
    int iconSize_;
    std::function<QColor()> colour_;
};

// The placement hint of the active drawing tool; a tap ends the tool.
class ToolHintPill : public QAbstractButton {
public:
    explicit ToolHintPill(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, QFont::DemiBold));
    }
    // The sum is margin, pencil, gap, text, gap, cross and margin, so 64 px besides the text.
    // paintEvent relies on the same numbers: its text starts at 32 and is width() - 64 wide.
    // Change both together.
    QSize sizeHint() const override {
        const int textWidth = fontMetrics().horizontalAdvance(text());
        return {12 + 14 + 6 + textWidth + 6 + 14 + 12, 32};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(0xFF290880);
        fill.setAlphaF(0.92);
        // The inset is half the 1.2 px pen, which keeps the whole outline inside the widget.
        const QRectF pill = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        p.setPen(QPen(QColor::fromRgba(0xFF7C3AED), 1.2));
        p.setBrush(fill);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        line_icons::paintGlyph(p, line_icons::Glyph::pencil,
                               QRectF(12, (height() - 14) / 2.0, 14, 14), Qt::white);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRectF(32, 0, width() - 64, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        // The offset of 26 is the 14 px cross plus the 12 px margin, matching the pencil on the
        // other side.
        paintBarIcon(p, BarIcon::close, QRectF(width() - 26, (height() - 14) / 2.0, 14, 14),
                     Qt::white);
    }
};

// The round button that brings the newest candle back into view.
class GoLiveButton : public QAbstractButton {
public:
    explicit GoLiveButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(40, 40);
        setToolTip(QStringLiteral("Go to live"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = AppColors::current();
        p.setPen(Qt::NoPen);
        p.setBrush(c.pageBackground);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The 20 px icon box is centred for the fixed 40 px size; a different button size needs a
        // different offset.
        paintBarIcon(p, BarIcon::location, QRectF(10, 10, 20, 20), c.textPrimary);
    }
};

} // namespace

// The app bar: symbol, timeframe and countdown, the crosshair and menu buttons.
class ChartAppBar : public QWidget {
public:
    ChartAppBar(ChartScreen* page, QWidget* parent)
        : QWidget(parent)
        , page_(page) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 6, 0);
        row->setSpacing(0);
        // Symbol and subtitle are painted rather than being labels, so the stretch keeps their
        // space free and pushes the buttons to the far end.
        row->addStretch(1);
        crosshair = new BarButton(
            BarIcon::plus, 20,
            [page] {
                return page->display().showCrosshair ? AppColors::current().textPrimary
                                                     : AppColors::current().textSecondary;
            },
            this);
        crosshair->setObjectName(QStringLiteral("crosshairButton"));
        crosshair->setToolTip(QStringLiteral("Crosshair"));
        menu = new BarButton(
            BarIcon::menu, 22, [] { return AppColors::current().textPrimary; }, this);
        menu->setObjectName(QStringLiteral("menuButton"));
        menu->setToolTip(QStringLiteral("Menu"));
        row->addWidget(crosshair);
        row->addWidget(menu);
    }

    // Both buttons are public because the page connects their clicks itself.
    BarButton* crosshair;
    BarButton* menu;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const AppColors& c = AppColors::current();
        p.fillRect(rect(), c.pageBackground);
        const QFont symbolFont = AppTheme::font(15, QFont::ExtraBold);
        const QFont subFont = AppTheme::font(12);
        const QString symbol = page_->symbol();
        const QString sub = page_->subtitle();
        // Laid out from the reading start; the buttons' row is mirrored by its layout already.
        const ui_kit::Mirror mirror(this);
        // Mirroring the button's laid-out geometry turns it back into reading-order coordinates,
        // in which the text is measured. In a 360 px bar the crosshair starts at 274, so text must
        // end by 270.
        const int right = mirror(crosshair->geometry()).left() - 4;
        p.setFont(symbolFont);
        p.setPen(c.textPrimary);
        const int symbolWidth = QFontMetrics(symbolFont).horizontalAdvance(symbol);
        // The symbol takes its space first and is limited only by the buttons; the inner max keeps
        // the width from going negative in a very narrow bar.
        const QRect symbolBox(10, 0, std::min(symbolWidth, std::max(right - 10, 0)), height());
        p.drawText(mirror(symbolBox), mirror(Qt::AlignVCenter | Qt::AlignLeft), symbol);
        p.setFont(subFont);
        p.setPen(c.textSecondary);
        // The subtitle gets what the symbol leaves, after an 8 px gap. With a 70 px symbol and a
        // limit of 270, the symbol covers 10 to 79 and the subtitle starts at 88 with a width of
        // 182, ending exactly at 270.
        const QRect subBox(symbolBox.right() + 1 + 8, 0, std::max(right - symbolBox.right() - 9, 0),
                           height());
        p.drawText(mirror(subBox), mirror(Qt::AlignVCenter | Qt::AlignLeft),
                   QFontMetrics(subFont).elidedText(sub, Qt::ElideRight, subBox.width()));
    }

private:
    ChartScreen* page_;
};

// The chart box: paints the chart and hands its input to the page.
class ChartBox : public QWidget {
public:
    ChartBox(ChartScreen* page, QWidget* parent)
        : QWidget(parent)
        , page_(page) {
        // Without tracking, Qt sends moves only while a button is down, and the hover case of
        // mouseMoveEvent would not occur.
        setMouseTracking(true);
    }
    // The page is going away: the box hands nothing more to it.
    void detach() { page_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // inputs_ is filled by layoutPass before it requests this repaint, so changed chart state
        // has to go through rebuild to be drawn.
        const phone_chart::ChartPainter painter(page_->inputs_);
        const QSizeF size(this->size());
        frame_.paint(*this, p, [&painter, size](QPainter& canvas) { painter.paint(canvas, size); });
    }
    // The left button acts as one finger: the page, the tap recogniser and the scale recogniser
    // each see the press. The scale recogniser is given the full list of points now down, so a
    // press passes one and a release passes none.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        page_->onPointerDown(e->position());
        page_->taps_->press(e->position());
        page_->scale_->pointsChanged({e->position()});
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // buttons() gives the state during the move; button() reports no button for move events.
        const bool held = e->buttons() & Qt::LeftButton;
        page_->onPointerMove(e->position(), !held);
        if (held) {
            page_->taps_->move(e->position());
            page_->scale_->pointsChanged({e->position()});
        } else if (page_->scale_->isActive()) {
            // The release went elsewhere: the grab was lost.
            page_->scale_->cancel();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        page_->onPointerUp();
        page_->taps_->release(e->position());
        page_->scale_->pointsChanged({});
    }
    // Touches are taken here, before QWidget's own dispatch. Accepting TouchBegin brings the later
    // updates of that touch to this widget and keeps Qt from also turning it into mouse events,
    // which would run the same gesture twice.
    bool event(QEvent* e) override {
        if (!page_)
            return QWidget::event(e);
        switch (e->type()) {
        case QEvent::TouchBegin:
            // A touch on a control over the chart (the tool hint, the go-live button, the
            // panels) is that control's: left unaccepted, it reaches it as a mouse click.
            if (const auto* touch = static_cast<QTouchEvent*>(e);
                !touch->points().isEmpty() &&
                childAt(touch->points().first().position().toPoint())) {
                e->ignore();
                return false;
            }
            page_->onTouch(static_cast<QTouchEvent*>(e));
            e->accept();
            return true;
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            page_->onTouch(static_cast<QTouchEvent*>(e));
            e->accept();
            return true;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
        case QEvent::UngrabMouse:
            // A gesture that loses its input ends (not once the page is going away).
            if (page_)
                page_->scale_->cancel();
            // Unlike touches, these events still go on to QWidget::event, which has its own work
            // to do for them.
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }
    void wheelEvent(QWheelEvent* e) override { page_->onWheel(e); }
    // Qt sends the second press of a double click as this event instead of a press, so the press
    // work is repeated here; without it a drag begun on the second click would have no starting
    // point. doubleTap() takes the place of press() for the tap recogniser.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton)
            return;
        page_->taps_->doubleTap();
        page_->onPointerDown(e->position());
        page_->scale_->pointsChanged({e->position()});
        page_->onDoubleTap(e->position());
    }

private:
    // Not owned; null once detach() has run.
    ChartScreen* page_;
    platform::UndividedFrame frame_;
};

namespace {

// The body: its every resize is a layout pass of the page.
class ChartBody : public QWidget {
public:
    ChartBody(std::function<void()> onResize, QWidget* parent)
        : QWidget(parent)
        , onResize_(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent*) override { onResize_(); }

private:
    std::function<void()> onResize_;
};

} // namespace

} // namespace chart_screen

using namespace chart_screen;

// layoutPass uses the overlays and panels without null checks, so they are created before the
// subscriptions whose callbacks can lead to a pass.
ChartScreen::ChartScreen(const QString& symbol, bool pushed, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , requestedSymbol_(symbol)
    , pushed_(pushed) {
    setObjectName(QStringLiteral("chartScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    appBar_ = new ChartAppBar(this, this);
    appBar_->setObjectName(QStringLiteral("chartAppBar"));
    appBar_->setFixedHeight(44);
    column->addWidget(appBar_);
    // The pass hangs on the body's resize rather than the page's, because by then the column
    // layout has given the body the size that layoutPass reads.
    body_ = new ChartBody(
        [this] {
            // Marks the body's width and height as real. A jump to the newest candle waits for
            // this, since the scroll it needs depends on the chart's size.
            bodySized_ = true;
            layoutPass();
        },
        this);
    body_->setObjectName(QStringLiteral("chartBody"));
    column->addWidget(body_, 1);

    chartBox_ = new ChartBox(this, body_);
    chartBox_->setObjectName(QStringLiteral("chartBox"));
    taps_ = new TapRecognizer([this](const QPointF& p) { onTapChart(p); }, this);
    scale_ = std::make_unique<ScaleRecognizer>(
        ScaleRecognizer::Handlers{[this](const QPointF& p) { onScaleStart(p); },
                                  [this](const ScaleUpdate& u) { onScaleUpdate(u); },
                                  [this] { onScaleEnd(); }},
        QGuiApplication::styleHints()->startDragDistance());
    // Without this attribute Qt delivers touches only as mouse events, and a gesture with two
    // fingers could not reach event().
    chartBox_->setAttribute(Qt::WA_AcceptTouchEvents);
    // The trade drawer under the chart.
    tradeDrawer_ = new chart_screen::TradeDrawer(body_);
    connectTradeDrawer();

    // The overlays are children of the chart box, which is what lets its childAt() test leave a
    // touch on them to the control itself.
    auto* hint = new ToolHintPill(chartBox_);
    hint->setObjectName(QStringLiteral("toolHint"));
    hint->hide();
    connect(hint, &QAbstractButton::clicked, this, [this] { setDrawTool(DrawTool::none); });
    toolHint_ = hint;

    // The error state of a failed history read: a short message and Retry over the blank chart.
    historyError_ = new QFrame(chartBox_);
    historyError_->setObjectName(QStringLiteral("historyError"));
    {
        auto* column = new QVBoxLayout(historyError_);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(10);
        auto* text = new QLabel(QStringLiteral("Could not load the chart"), historyError_);
        text->setObjectName(QStringLiteral("historyErrorText"));
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(AppTheme::font(14, QFont::DemiBold));
        column->addWidget(text);
        auto* retry = new QPushButton(QStringLiteral("Retry"), historyError_);
        retry->setObjectName(QStringLiteral("historyRetry"));
        retry->setCursor(Qt::PointingHandCursor);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        // The button runs the same routine as the automatic retries after quote updates and
        // reconnections.
        connect(retry, &QAbstractButton::clicked, this, [this] { retryBlankHistory(); });
    }
    historyError_->hide();

    goLive_ = new GoLiveButton(chartBox_);
    goLive_->setObjectName(QStringLiteral("goLiveButton"));
    goLive_->hide();
    connect(goLive_, &QAbstractButton::clicked, this, [this] {
        // goToLive uses the chart size of the last layout pass; rebuild then limits the new scroll
        // and decides again whether this button shows.
        viewport_.goToLive(chartSize_, candles_.candles.size());
        rebuild();
    });

    positionsChip_ = new QFrame(chartBox_);
    positionsChip_->setObjectName(QStringLiteral("positionsChip"));
    auto* chipRow = new QHBoxLayout(positionsChip_);
    chipRow->setSpacing(6);
    chipRow->setContentsMargins(8, 4, 8, 4);
    positionsChipIcon_ = makePositionsChipIcon(positionsChip_);
    chipRow->addWidget(positionsChipIcon_);
    positionsChipText_ = new QLabel(positionsChip_);
    // Plain text stops QLabel from guessing whether the string is rich text.
    positionsChipText_->setTextFormat(Qt::PlainText);
    chipRow->addWidget(positionsChipText_);
    positionsChip_->hide();

    // Slots of the selected-object panel and of the trade panel (on top of it).
    selectedPanel_ = new SelectedObjectPanel(this, chartBox_);
    selectedPanel_->setObjectName(QStringLiteral("selectedPanel"));
    tradeInfoPanel_ = new TradeInfoPanel(this, chartBox_);
    tradeInfoPanel_->setObjectName(QStringLiteral("tradeInfoPanel"));

    connect(appBar_->crosshair, &QAbstractButton::clicked, this, [this] { toggleCrosshair(); });
    connect(appBar_->menu, &QAbstractButton::clicked, this, [this] { openMenu(); });
    // A style sheet holds the border colour as fixed text, so it must be built again on each theme
    // change, whereas the painted widgets look colours up as they paint. The direct call below
    // gives the first styling, as the signal reports only later changes.
    const auto restyle = [this] {
        const QColor border = AppColors::current().border;
        positionsChip_->setStyleSheet(
            QStringLiteral("#positionsChip { background: rgba(0, 0, 0, 191); border: 1px solid "
                           "%1; border-radius: 6px; } QLabel { color: white; }")
                .arg(border.name(QColor::HexArgb)));
        historyError_->setStyleSheet(
            QStringLiteral("#historyError { background: rgba(0, 0, 0, 191); border: 1px solid "
                           "%1; border-radius: 8px; } QLabel { color: white; }")
                .arg(border.name(QColor::HexArgb)));
        update();
    };
    connect(&AppTheme::instance(), &AppTheme::changed, this, restyle);
    restyle();

    // Resume: the application is active again.
    connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::resumed, this,
            [this] { onResumed(); });

    connect(&chart_screen::DrawingsStore::instance(), &chart_screen::DrawingsStore::changed, this,
            &ChartScreen::onShapesWritten);

    auto& scope = state::ProviderScope::current();
    // The feed polls what the Markets tab lists; this page's symbol is added as long as it shows.
    feedScope_ = &scope;
    // Paired with the remove in the destructor, which uses symbol_ as it stands then; whatever
    // changes symbol_ has to keep the listed symbol in step.
    scope.notifier(openChartSymbolsProvider).add(symbol_);
    scope.listen(marketFeedProvider, this, [this](const state::AsyncValue<QuoteMap>&) {
        onQuotes();
        // The left test comes first, so the counter moves only while the chart is blank. With
        // kBlankRetryEvery at 5 and a count of 0, four blank updates just count and the fifth asks
        // for the history.
        if (candles_.candles.isEmpty() && ++blankQuoteUpdates_ >= kBlankRetryEvery)
            retryBlankHistory();
    });
    // The present values are the baseline for the listener. If the feed had already reconnected
    // three times, starting from 0 would make the next health update look like a new reconnection.
    reconnectionsSeen_ = scope.read(feedHealthProvider).reconnections;
    pricesStale_ = scope.read(feedHealthProvider).stale;
    scope.listen(feedHealthProvider, this, [this](const FeedHealth& health) {
        // Staleness is handled before the early return below, because it can change while the
        // reconnection count does not.
        if (health.stale != pricesStale_) {
            pricesStale_ = health.stale;
            rebuild();
        }
        if (health.reconnections == reconnectionsSeen_)
            return;
        reconnectionsSeen_ = health.reconnections;
        retryBlankHistory();
    });
    // The overview depends on the chosen account and on the snapshot, so a change of either runs
    // the same routine, which takes neither value as an argument.
    scope.watch(selectedAccountProvider, this, [this](qint64) { onOverview(); });
    scope.watch(accountOverviewProvider, this,
                [this](const state::AsyncValue<OverviewSnapshotRecord>&) { onOverview(); });

    // On the next turn of the event loop, so that the loads a derived page gives are the ones
    // that run.
    QMetaObject::invokeMethod(
        this, [this] { start(); }, Qt::QueuedConnection);
}

// The scope is not owned and may have been replaced or ended before the page. feedScope_ is
// therefore only compared by address first, and used only if it is still the current scope.
ChartScreen::~ChartScreen() {
    if (state::ProviderScope::hasCurrent() && &state::ProviderScope::current() == feedScope_)
        feedScope_->notifier(openChartSymbolsProvider).remove(symbol_);
    // The chart box outlives this part of the page.
    chartBox_->detach();
}

// Put together on each call, so the countdown on screen advances only when the app bar repaints.
QString ChartScreen::subtitle() const {
    return chart::label(candles_.tf) + QStringLiteral(" | ") + candles_.candleRemainingText();
}

// Measures the top-level window, not the page, whose own shape also depends on what surrounds it.
bool ChartScreen::isWideScreen() const {
    const QWidget* w = window();
    return w->width() > w->height();
}

void ChartScreen::resizeEvent(QResizeEvent* event) {
    appBar_->setFixedHeight(isWideScreen() ? 32 : 44);
    QWidget::resizeEvent(event);
}

void ChartScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

// Runs the pass at once: on return chartSize_, inputs_ and the overlay positions are current, and
// only the painting is still pending.
void ChartScreen::rebuild() {
    layoutPass();
}

// The order of steps matters: sizes come first, then the scroll limits that depend on them, then
// the painter's inputs that read the viewport, and last the overlays, which are placed against the
// final chart box.
void ChartScreen::layoutPass() {
    const bool wide = isWideScreen();
    // Must use the same heights as resizeEvent; if they differed, a pass run from a body resize
    // would resize the body again.
    appBar_->setFixedHeight(wide ? 32 : 44);
    const double width = body_->width();
    const double height = body_->height();
    const double drawer = trading_.drawerHeight(wide);
    // The drawer takes its height from the bottom and the chart gets the rest: a 600 px body with
    // a 200 px drawer leaves 400. The floor of 1 keeps the chart's height positive when the drawer
    // needs more than there is.
    const double chartHeight = std::max(height - drawer, 1.0);
    chartSize_ = QSizeF(width, chartHeight);
    viewport_.plotWidth = std::max(width - phone_chart::ChartPainter::priceAxisWidth, 1.0);
    const qsizetype candleCount = candles_.candles.size();
    // A one-time request that stays set until the body has a real size, then moves the scroll to
    // its maximum, where the newest candles are. Later passes leave the user's scroll alone.
    if (jumpToNewest_ && bodySized_) {
        jumpToNewest_ = false;
        viewport_.scroll = viewport_.maxScroll(
            QSizeF(viewport_.plotWidth + phone_chart::ChartPainter::priceAxisWidth, chartHeight),
            candleCount);
    }
    // The upper limit shrinks when the chart is resized or the series gets shorter. Zero is
    // applied last and so wins: with a limit of -40, a scroll of 10 would become -40 and then 0.
    const double maxScroll = viewport_.maxScroll(chartSize_, candleCount);
    if (viewport_.scroll > maxScroll)
        viewport_.scroll = maxScroll;
    if (viewport_.scroll < 0)
        viewport_.scroll = 0;

    const QuoteMap quotes = liveQuotes();
    fillPainterInputs(trading_.tradePnlMaps(symbol_, &quotes));

    const int w = int(width);
    // Rounding the chart up and the drawer down lets them meet without a gap: a 600 px body with a
    // drawer of 200.5 has a chart height of 399.5, giving 400 and 200.
    const int hc = int(std::ceil(chartHeight));
    chartBox_->setGeometry(0, 0, w, hc);
    placeTradeDrawer(QRect(0, hc, w, int(drawer)));

    const QString hint = drawings_.toolHint();
    toolHint_->setVisible(!hint.isEmpty());
    if (!hint.isEmpty()) {
        // The text has to be set before sizeHint(), which measures it. In a 360 px chart a 164 px
        // pill is then placed at x = 98.
        toolHint_->setText(hint);
        const QSize size = toolHint_->sizeHint().boundedTo(QSize(w, 32));
        toolHint_->setGeometry((w - size.width()) / 2, 16, size.width(), size.height());
        toolHint_->raise();
    }
    // The failure shows only on a blank chart and only for the series it belongs to, so candles
    // already loaded are not covered and a switch to another symbol or timeframe hides the old
    // message.
    const bool historyFailed = candleCount == 0 && historyFailedFor_ == seriesKey();
    historyError_->setVisible(historyFailed);
    if (historyFailed) {
        const QSize size = historyError_->sizeHint().boundedTo(QSize(w, hc));
        historyError_->setGeometry((w - size.width()) / 2, (hc - size.height()) / 2, size.width(),
                                   size.height());
        historyError_->raise();
    }
    // The button shows only while the newest end is out of view. In a 360 by 400 box its 40 px
    // square lands at (244, 322).
    const bool showLive = !viewport_.isAtLive(chartSize_, candleCount);
    goLive_->setVisible(showLive);
    if (showLive)
        goLive_->move(w - 76 - goLive_->width(), hc - 38 - goLive_->height());

    showPositionsChip();
    // Both panels refresh before the loop below, since their contents decide the height that
    // sizeHint() reports.
    selectedPanel_->refresh();
    tradeInfoPanel_->refresh();
    for (QWidget* panel :
         {static_cast<QWidget*>(selectedPanel_), static_cast<QWidget*>(tradeInfoPanel_)}) {
        // A widget with nothing to lay out can report a height of -1, which becomes 0 here. Both
        // panels keep their lower edge 34 px above the bottom of the chart: 120 px tall in a 400
        // px box, a panel starts at 246.
        const int panelHeight = std::max(panel->sizeHint().height(), 0);
        panel->setGeometry(0, hc - 34 - panelHeight, w, panelHeight);
    }
    // The two panels share the same bottom edge and can overlap, so the trade panel is raised
    // after everything else.
    tradeInfoPanel_->raise();

    // update() only schedules the paint, so several passes in one turn of the event loop are
    // normally drawn once, with the latest inputs.
    chartBox_->update();
    appBar_->update();
    refreshEndDrawer();
}
