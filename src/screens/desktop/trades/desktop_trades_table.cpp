/*
 * Shows the selected account's summary figures, open positions and pending orders, and carries out
 * the user's closes, cancels and edits. A timer tick runs fetchOnce, which requests both lists,
 * has them parsed on a pool thread, puts each before its guard and gives the admitted ones to
 * applyList; that either patches the grid or marks it dirty for rebuildLowerArea. Quotes, feed
 * health and account records arrive through provider watches and refresh the strip, tab bar and
 * open grid between polls. Row actions pass through endOf, which notes the attempt's key, and then
 * report, which tells the user and starts a new read. State lives on the UI thread, so the
 * coroutines need no locks, but they must test that the pane still exists after a co_await before
 * touching its members.
 */
#include "screens/desktop/trades/desktop_trades_table.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/auth_provider.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/trades/close_all_dialog.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "screens/desktop/trades/trade_edit_dialogs.h"
#include "screens/desktop/trades/trades_grid.h"
#include "screens/desktop/trades/trades_kit.h"
#include "services/action_keys.h"
#include "services/action_label.h"
#include "services/action_outcome.h"
#include "services/api_client.h"
#include "services/api_service.h"
#include "services/records.h"
#include "state/poll_clock.h"
#include "state/signal_wait.h"
#include "widgets/reading_order.h"
#include "widgets/resting_tip.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPromise>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

using namespace trades_table;
using trades_kit::ActionEnd;

namespace {

constexpr std::chrono::milliseconds kPollPeriod{3000};
// At most 9 s between two reads of the account figures while the pane polls.
constexpr int kPollsPerAccountRead = 3;

// Both lists of a poll as read against the rows on show.
struct PollLists {
    // Besides the records and their parsed rows, a ListRead holds the rows it was compared with
    // (base), whether nothing differs (same) and what changed; applyList needs these to choose
    // between leaving, patching and refilling the grid.
    ListRead open;
    ListRead pending;
};

// Touches no widget and no member, so it can run on a pool thread. The base rows are const and
// shared, which lets the pane go on showing them during the read.
PollLists readPollLists(QJsonArray trades, QJsonArray orders,
                        std::shared_ptr<const TradeRows> openBase,
                        std::shared_ptr<const TradeRows> pendingBase, SymbolSpecTable specs) {
    // Braced initialisers are evaluated from left to right, so specs is still whole for the
    // positions and is moved away only in the read of the orders.
    return {
        ListRead::read(TradeRows::Kind::positions, std::move(trades), std::move(openBase), specs),
        ListRead::read(TradeRows::Kind::orders, std::move(orders), std::move(pendingBase),
                       std::move(specs))};
}

// Reading two thousand records into rows takes longer than a frame may wait, so it happens on
// the threads that decode the answers, and the UI thread only applies what differs.
QCoro::Task<PollLists> readPollListsOffThread(QJsonArray trades, QJsonArray orders,
                                              std::shared_ptr<const TradeRows> openBase,
                                              std::shared_ptr<const TradeRows> pendingBase,
                                              SymbolSpecTable specs) {
    // With no application object the lists are read on the calling thread, without the pool or a
    // future.
    if (!QCoreApplication::instance())
        co_return readPollLists(std::move(trades), std::move(orders), std::move(openBase),
                                std::move(pendingBase), std::move(specs));
    // The lists come back through `out`, not as the future's result: a result is copied out of
    // the future and freed with it, two thousand rows each time, on the UI thread.
    auto out = std::make_shared<PollLists>();
    // Shared: the pool keeps its tasks as copyable functions.
    auto promise = std::make_shared<QPromise<void>>();
    // The future is taken and the promise started before the task is queued, so the await below
    // has a running future to wait for, however soon the pool gets done.
    QFuture<void> read = promise->future();
    promise->start();
    decodePool().start([promise, out, trades = std::move(trades), orders = std::move(orders),
                        openBase = std::move(openBase), pendingBase = std::move(pendingBase),
                        specs = std::move(specs)]() mutable {
        *out = readPollLists(std::move(trades), std::move(orders), std::move(openBase),
                             std::move(pendingBase), std::move(specs));
        // Has to follow the write to *out: finishing is what wakes the coroutine, which then moves
        // the lists out of that same object.
        promise->finish();
    });
    // Suspends the coroutine without blocking the thread, so the pane goes on painting and taking
    // input while the pool reads.
    co_await read;
    co_return std::move(*out);
}

// Lists the pane has done with are freed on the same threads: a list of two thousand records
// takes the UI thread about as long to free as to read.
template <class... Held> void freeOffThread(Held&&... held) {
    // Nothing is moved in this case: the arguments are still references, and the caller's objects
    // are freed by their owners as usual.
    if (!QCoreApplication::instance())
        return;
    // The body is empty because the work is the destruction of the closure, which takes the
    // moved-in values with it on the pool thread. Shared contents are freed there only if this was
    // their last reference.
    decodePool().start([... kept = std::forward<Held>(held)] {});
}

QWidget* divider(QWidget* parent) {
    auto* line = new ui_kit::Box([](const AppColors& c) { return c.border; },
                                 [](const AppColors& c) { return c.border; }, 0, parent);
    line->setFixedHeight(1);
    return line;
}

} // namespace

namespace trades_table {

// ---------------------------------------------------------------------------------------------
// The summary strip: painted cells that flow left to right and wrap when the pane is narrow.

class AccountStrip : public QWidget {
public:
    explicit AccountStrip(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("accountSummary"));
        // The vertical policy is Fixed because the strip sets its own height: setCells and
        // resizeEvent both pin it to what place() reports for the present width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

    // Runs with each quote map and each poll, so cells with the same labels, values, tones and
    // staleness return early and cause no layout or repaint.
    void setCells(QList<SummaryCell> cells) {
        if (cells.size() == cells_.size()) {
            bool same = true;
            for (int i = 0; i < cells.size() && same; ++i)
                same = cells[i].label == cells_[i].label && cells[i].value == cells_[i].value &&
                       cells[i].tone == cells_[i].tone && cells[i].stale == cells_[i].stale;
            if (same)
                return;
        }
        cells_ = std::move(cells);
        updateGeometry();
        // A longer value can push a cell onto another row, so the height is worked out again.
        // cells_ must already hold the new cells, since place() measures those.
        setFixedHeight(heightForWidth(width()));
        update();
    }
    const QList<SummaryCell>& cells() const { return cells_; }

    bool hasHeightForWidth() const override { return true; }
    // Measures with the routine that also paints, so the height reserved and the rows drawn come
    // from the same wrapping.
    int heightForWidth(int width) const override { return place(width, nullptr); }
    QSize sizeHint() const override { return {600, heightForWidth(std::max(width(), 600))}; }

protected:
    // Setting the height brings on another resize event, but the height depends on the width
    // alone, so the second pass sets the same value and it ends there.
    void resizeEvent(QResizeEvent*) override { setFixedHeight(heightForWidth(width())); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppColors::current().cardBackground);
        // Mirroring is done by hand in place(). If the painter took a right-to-left direction as
        // well, Qt would flip the left alignment a second time.
        p.setLayoutDirection(Qt::LeftToRight);
        place(width(), &p);
    }

private:
    static constexpr int kPadH = 14;
    static constexpr int kPadV = 8;
    static constexpr int kGap = 28;
    static constexpr int kRowGap = 6;

    static QFont labelFont() { return AppTheme::font(11); }
    static QFont valueFont(bool bold) {
        return AppTheme::font(13, bold ? QFont::Bold : QFont::DemiBold);
    }

    // Lays the cells out at `width` (painting them when given a painter); returns the height.
    int place(int width, QPainter* p) const {
        const QFontMetrics lm(labelFont());
        // A cell is a label line, a 2 px gap and a value line. The bold font sets the value's
        // height for bold and lighter cells alike, so the rows are equally tall.
        const int cellHeight = lm.height() + 2 + QFontMetrics(valueFont(true)).height();
        int x = kPadH;
        int y = kPadV;
        for (const SummaryCell& cell : cells_) {
            const int w =
                std::max(lm.horizontalAdvance(cell.label),
                         QFontMetrics(valueFont(cell.bold)).horizontalAdvance(cell.value));
            // The first cell of a row is not wrapped, so one wider than the pane is placed where
            // it is and leaves no blank row above. With a width of 600 and cells 100 wide, x goes
            // 14, 142, 270, 398; the fifth would start at 526 and end at 626, past 586, so it
            // opens the second row.
            if (x > kPadH && x + w > width - kPadH) {
                x = kPadH;
                y += cellHeight + kRowGap;
            }
            // Positions are worked out left to right in either direction; for a right-to-left pane
            // just the finished rectangles and the alignment are mirrored across the width.
            if (p) {
                const bool rtl = isRightToLeft();
                const Qt::Alignment align =
                    panel_kit::mirrored(Qt::AlignLeft | Qt::AlignVCenter, rtl);
                p->setFont(labelFont());
                p->setPen(AppColors::current().textSecondary);
                p->drawText(panel_kit::mirrored(QRect(x, y, w + 2, lm.height()), width, rtl), align,
                            cell.label);
                p->setFont(valueFont(cell.bold));
                p->setPen(staleFaded(toneColor(cell.tone), cell.stale));
                p->drawText(panel_kit::mirrored(
                                QRect(x, y + lm.height() + 2, w + 2, cellHeight - lm.height() - 2),
                                width, rtl),
                            align, cell.value);
            }
            x += w + kGap;
        }
        // y is the top of the last row. Without cells the result is still the height of one row
        // plus the padding.
        return y + cellHeight + kPadV;
    }

    QList<SummaryCell> cells_;
};

// ---------------------------------------------------------------------------------------------
// The tab bar: two tabs with their counts, and at the right the total P/L and "Close All".

class TabButton : public ui_kit::HoverButton {
public:
    TabButton(const QString& label, QWidget* parent)
        : HoverButton(parent) {
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    void set(int count, bool active) {
        if (count == count_ && active == active_)
            return;
        count_ = count;
        active_ = active;
        // The count changes the badge's width and the active state changes the weight of the
        // label's font, so either one can alter sizeHint and the layout has to be told.
        updateGeometry();
        update();
    }
    int count() const { return count_; }
    bool isActive() const { return active_; }

    QSize sizeHint() const override {
        const int label = QFontMetrics(labelFont()).horizontalAdvance(text());
        // The 28 is 14 px of margin on both sides, and badgeWidth() brings its own gap. A label 90
        // wide with a 22 px badge part gives 140.
        return {label + badgeWidth() + 28, 36};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered() && !active_)
            p.fillRect(rect(), withOpacity(c.textSecondary, 0.05));
        p.setFont(labelFont());
        p.setPen(active_ ? c.textPrimary : c.textSecondary);
        const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
        p.drawText(QRect(14, 0, labelWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
        if (count_ > 0) {
            const QString figure = QString::number(count_);
            // badgeWidth() counts the 6 px gap before the badge, so the pill itself is 6 px
            // narrower: 22 becomes a pill of 16.
            const QRectF badge(14 + labelWidth + 6, (height() - 16) / 2.0, badgeWidth() - 6, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(active_ ? c.accent : withOpacity(c.textSecondary, 0.2));
            p.drawRoundedRect(badge, 8, 8);
            p.setFont(AppTheme::font(10, QFont::Bold));
            p.setPen(active_ ? QColor(Qt::white) : c.textSecondary);
            p.drawText(badge, Qt::AlignCenter, figure);
        }
        if (active_)
            p.fillRect(QRect(8, height() - 2, width() - 16, 2), c.accent);
    }

private:
    QFont labelFont() const {
        return AppTheme::font(12, active_ ? QFont::DemiBold : QFont::Medium);
    }
    int badgeWidth() const {
        if (count_ <= 0)
            return 0;
        const int figure = QFontMetrics(AppTheme::font(10, QFont::Bold))
                               .horizontalAdvance(QString::number(count_));
        // The pill is at least as wide as its height of 16, so a narrow digit sits in a circle. A
        // figure 5 px wide gives max(16, 15) + 6 = 22, one 14 px wide gives 24 + 6 = 30.
        return std::max(16, figure + 10) + 6;
    }

    int count_ = 0;
    bool active_ = false;
};

// "Close All": outlined in the loss colour, filled solid while hovered; "Closing..." with a
// spinner while a run lasts, when it takes no click.
class CloseAllButton : public ui_kit::HoverButton {
public:
    explicit CloseAllButton(QWidget* parent)
        : HoverButton(parent)
        , spinner_(new Spinner(10, 1.5, this))
        , fade_(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("closeAllButton"));
        setText(QStringLiteral("Close All"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        spinner_->hide();
        fade_->setDuration(120);
        // hover_ is the one value paintEvent mixes its colours from: 0 is the outlined look, 1 the
        // solid one. The animation moves it and asks for a repaint at each step.
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            hover_ = v.toDouble();
            update();
        });
        new ui_kit::RestingTip(this, trades_kit::kTooltipDelayMs,
                               ui_kit::RestingTip::Place::atPointer,
                               QStringLiteral("Close all open positions"));
    }

    // Called on each refresh of the tab bar, so an unchanged state returns before it can restart
    // the fade or lay the button out again.
    void setBusy(bool busy) {
        if (busy == busy_)
            return;
        busy_ = busy;
        setText(busy ? QStringLiteral("Closing...") : QStringLiteral("Close All"));
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        spinner_->setVisible(busy);
        // The fill fades out when a run begins. At its end it comes back if the pointer is still
        // over the button, as no new enter event would arrive to bring it back.
        animateTo(!busy && isHovered() ? 1 : 0);
        updateGeometry();
        update();
    }
    bool isBusy() const { return busy_; }

    QSize sizeHint() const override {
        return {QFontMetrics(buttonFont()).horizontalAdvance(text()) + 40, 26};
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        HoverButton::enterEvent(event);
        if (!busy_)
            animateTo(1);
    }
    void leaveEvent(QEvent* event) override {
        HoverButton::leaveEvent(event);
        animateTo(0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Busy: the click goes nowhere.
        if (busy_) {
            // Leaving out the base handler also leaves out its release, so the pressed state is
            // cleared by hand.
            setDown(false);
            return;
        }
        HoverButton::mouseReleaseEvent(event);
    }
    void resizeEvent(QResizeEvent*) override {
        spinner_->move(10, (height() - spinner_->height()) / 2);
    }

    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        const QColor red = c.negative;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The outline goes from 0.4 opacity at rest to 1.0 when hovered, so it stands at 0.7
        // halfway through the fade.
        p.setPen(QPen(withOpacity(red, 0.4 + 0.6 * hover_), 1));
        p.setBrush(lerpColor(withOpacity(red, 0.14), red, hover_));
        p.drawRoundedRect(box, 5, 5);
        const QColor ink = lerpColor(red, QColor(Qt::white), hover_);
        // The spinner paints itself, so it is given the present ink here to keep it in step with
        // the text during a fade.
        spinner_->setColor(ink);
        if (!busy_)
            trades_kit::paintGlyph(p, trades_kit::Glyph::close,
                                   QRectF(9, (height() - 12) / 2.0, 12, 12), ink);
        p.setFont(buttonFont());
        p.setPen(ink);
        p.drawText(QRect(26, 0, width() - 32, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static QFont buttonFont() { return AppTheme::font(11, QFont::DemiBold); }
    void animateTo(double target) {
        // Starts from the present shade and not from an end value, so a pointer that leaves
        // halfway through fades back from there without a jump. While the button is hidden the
        // target is taken at once, so it shows up in the right shade.
        fade_->stop();
        fade_->setStartValue(hover_);
        fade_->setEndValue(target);
        if (isVisible())
            fade_->start();
        else
            hover_ = target;
    }

    Spinner* spinner_;
    QVariantAnimation* fade_;
    double hover_ = 0;
    bool busy_ = false;
};

// Keeps no trade data beyond the sign of the total and its staleness: what it shows comes in
// through set() and setPricesStale(), and the pane connects the clicks itself through the
// accessors.
class TabBar : public QWidget {
public:
    TabBar(QWidget* parent)
        : QWidget(parent)
        , open_(new TabButton(QStringLiteral("Open Positions"), this))
        , pending_(new TabButton(QStringLiteral("Pending Orders"), this))
        , totalLabel_(new ThemedLabel(
              QStringLiteral("Total P/L: "), [](const AppColors& c) { return c.textSecondary; },
              AppTheme::font(12), this))
        , total_(new ThemedLabel(
              QString(), [](const AppColors& c) { return c.positive; },
              AppTheme::font(12, QFont::Bold), this))
        , closeAll_(new CloseAllButton(this)) {
        setObjectName(QStringLiteral("tradesTabBar"));
        open_->setObjectName(QStringLiteral("tab:open"));
        pending_->setObjectName(QStringLiteral("tab:pending"));
        total_->setObjectName(QStringLiteral("totalPnl"));
        setFixedHeight(38);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 0, 12, 0);
        row->setSpacing(0);
        row->addWidget(open_);
        row->addWidget(pending_);
        row->addStretch(1);
        // "Total P/L: +$12.30" is one English phrase: its label leads in either direction.
        auto* total = new QWidget(this);
        total->setLayoutDirection(Qt::LeftToRight);
        auto* phrase = new QHBoxLayout(total);
        phrase->setContentsMargins(0, 0, 0, 0);
        phrase->setSpacing(0);
        // Both labels were made as children of the bar. Under the phrase widget they follow its
        // fixed left-to-right direction and not the bar's.
        totalLabel_->setParent(total);
        total_->setParent(total);
        phrase->addWidget(totalLabel_);
        phrase->addWidget(total_);
        row->addWidget(total);
        row->addSpacing(12);
        row->addWidget(closeAll_);
    }

    TabButton* openTab() const { return open_; }
    TabButton* pendingTab() const { return pending_; }
    CloseAllButton* closeAll() const { return closeAll_; }

    void set(DesktopTradesTable::Tab tab, int openCount, int pendingCount, double totalPnl,
             bool closingAll) {
        open_->set(openCount, tab == DesktopTradesTable::Tab::open);
        pending_->set(pendingCount, tab == DesktopTradesTable::Tab::pending);
        // Without open positions there is nothing to total or to close, so the label, the figure
        // and the button are hidden together; the stretch keeps the tabs in place.
        const bool showTotal = openCount > 0;
        totalLabel_->setVisible(showTotal);
        total_->setVisible(showTotal);
        closeAll_->setVisible(showTotal);
        total_->setText(ui_kit::figureText(signedMoney(totalPnl)));
        // Zero counts as a gain, so a flat total takes the positive colour.
        gain_ = totalPnl >= 0;
        paintTotal();
        closeAll_->setBusy(closingAll);
    }
    // The total moves with the prices, and fades with them while the feed is stale.
    void setPricesStale(bool stale) {
        if (stale == stale_)
            return;
        stale_ = stale;
        paintTotal();
    }

private:
    void paintTotal() {
        // The label gets a function of the palette and not a fixed colour, so it can follow the
        // theme. The lambda copies gain and stale, so paintTotal has to run again whenever one of
        // them changes.
        total_->setColor([gain = gain_, stale = stale_](const AppColors& c) {
            return staleFaded(gain ? c.positive : c.negative, stale);
        });
    }

    TabButton* open_;
    TabButton* pending_;
    ThemedLabel* totalLabel_;
    ThemedLabel* total_;
    CloseAllButton* closeAll_;
    bool gain_ = true;
    bool stale_ = false;
};

// ---------------------------------------------------------------------------------------------
// The centred empty state of the lower area.

class EmptyState : public QWidget {
public:
    explicit EmptyState(QWidget* parent)
        : QWidget(parent)
        , icon_(new trades_kit::GlyphView(
              trades_kit::Glyph::inbox, 34,
              [](const AppColors& c) { return withOpacity(c.textSecondary, 0.45); }, this))
        , title_(new ThemedLabel(
              QString(), [](const AppColors& c) { return c.textPrimary; },
              AppTheme::font(13, QFont::DemiBold), this))
        , subtitle_(new ThemedLabel(
              QString(), [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(11),
              this)) {
        setObjectName(QStringLiteral("emptyState"));
        title_->setObjectName(QStringLiteral("emptyTitle"));
        subtitle_->setObjectName(QStringLiteral("emptySubtitle"));
        title_->setAlignment(Qt::AlignCenter);
        subtitle_->setAlignment(Qt::AlignCenter);
        subtitle_->setWordWrap(true);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 8, 24, 8);
        column->setSpacing(6);
        column->addStretch(1);
        column->addWidget(icon_, 0, Qt::AlignHCenter);
        column->addSpacing(2);
        column->addWidget(title_);
        column->addWidget(subtitle_);
        column->addStretch(1);
    }

    void set(const QString& title, const QString& subtitle,
             trades_kit::Glyph glyph = trades_kit::Glyph::inbox) {
        title_->setText(title);
        subtitle_->setText(subtitle);
        // An empty subtitle is hidden so that the column leaves no line and no spacing for it.
        subtitle_->setVisible(!subtitle.isEmpty());
        // Set on each call, so a caller that passes no glyph gets the inbox back after a
        // connection issue had shown another one.
        icon_->setGlyph(glyph);
    }
    QString title() const { return title_->text(); }
    QString subtitle() const { return subtitle_->text(); }

private:
    trades_kit::GlyphView* icon_;
    ThemedLabel* title_;
    ThemedLabel* subtitle_;
};

} // namespace trades_table

// ---------------------------------------------------------------------------------------------
// DesktopTradesTable

DesktopTradesTable::DesktopTradesTable(SymbolSelected onSymbolSelected, QWidget* parent)
    : QWidget(parent)
    , onSymbolSelected_(std::move(onSymbolSelected)) {
    setObjectName(QStringLiteral("desktopTradesTable"));
    // Run before the widgets are made: even with empty lists these calls give openRows_ and live_
    // an object, which the strip and the tab bar later dereference without a test.
    setOpenTrades(QJsonArray());
    setPendingOrders(QJsonArray());
    // The pane's feedback floats over the pane itself.
    SnackBar::setHost(this);
    trades_kit::addReReader(this, [this] { return reReadNow(); });

    strip_ = new AccountStrip(this);
    stripDivider_ = divider(this);
    tabBar_ = new TabBar(this);
    lower_ = new QStackedWidget(this);
    lower_->setObjectName(QStringLiteral("tradesLowerArea"));

    spinnerPage_ = new QWidget(lower_);
    spinnerPage_->setObjectName(QStringLiteral("tradesSpinner"));
    auto* spinnerColumn = new QVBoxLayout(spinnerPage_);
    spinnerColumn->addWidget(new Spinner(20, 2, spinnerPage_), 0, Qt::AlignCenter);
    emptyPage_ = new EmptyState(lower_);
    openGrid_ = new TradesGrid(TradesGrid::Kind::positions, lower_);
    pendingGrid_ = new TradesGrid(TradesGrid::Kind::orders, lower_);
    for (QWidget* page : {spinnerPage_, static_cast<QWidget*>(emptyPage_),
                          static_cast<QWidget*>(openGrid_), static_cast<QWidget*>(pendingGrid_)})
        lower_->addWidget(page);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip_);
    column->addWidget(stripDivider_);
    column->addWidget(tabBar_);
    column->addWidget(divider(this));
    column->addWidget(lower_, 1);

    connect(tabBar_->openTab(), &QAbstractButton::clicked, this,
            [this] { setActiveTab(Tab::open); });
    connect(tabBar_->pendingTab(), &QAbstractButton::clicked, this,
            [this] { setActiveTab(Tab::pending); });
    connect(tabBar_->closeAll(), &QAbstractButton::clicked, this, [this] { closeAllTrades(); });

    const auto openSymbol = [this](const QString& symbol) {
        if (onSymbolSelected_)
            onSymbolSelected_(symbol);
    };
    connect(openGrid_, &TradesGrid::rowTapped, this, openSymbol);
    connect(pendingGrid_, &TradesGrid::rowTapped, this, openSymbol);
    connect(openGrid_, &TradesGrid::editRequested, this,
            [this](const QJsonObject& r) { editOpenTrade(r); });
    connect(pendingGrid_, &TradesGrid::editRequested, this,
            [this](const QJsonObject& r) { editPendingOrder(r); });
    connect(openGrid_, &TradesGrid::removeRequested, this,
            [this](const QString& id) { closeTrade(id); });
    connect(pendingGrid_, &TradesGrid::removeRequested, this,
            [this](const QString& id) { cancelOrder(id); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        rebuildStrip();
        update();
    });

    auto& scope = state::ProviderScope::current();
    // An action on the chart asks its lines to read again: the pane reads with them, and takes
    // the answer as it is, so a position closed there does not linger here.
    for (const auto* trigger : {&desktopTradesRefreshTrigger, &desktopPendingsRefreshTrigger})
        scope.listen(*trigger, this, [this](int) {
            if (!pollingStarted_ || disposed_)
                return;
            takeNextAnswersAsIs_ = true;
            // A poll under way may have left before the action landed: one more follows it.
            if (fetching_)
                fetchAgain_ = true;
            else
                fetchOnce();
        });
    // Queued, so the follow-up poll starts from the event loop and not inside the emit of the poll
    // that is just ending. The exchange clears the request, so several actions during one poll
    // lead to one more poll, not several.
    connect(
        this, &DesktopTradesTable::pollFinished, this,
        [this] {
            if (std::exchange(fetchAgain_, false) && !disposed_)
                fetchOnce();
        },
        Qt::QueuedConnection);
    // The lists of the former account are not cleared here but in the next fetchOnce, which
    // compares the selection with lastAccountId_. rebuildStrip makes the same comparison until
    // then.
    scope.watch(desktopSelectedAccountProvider, this, [this](qint64 id) {
        accountId_ = id;
        rebuild();
    });
    scope.watch(marketFeedProvider, this, [this](const state::AsyncValue<QuoteMap>& feed) {
        // While the feed restarts it still carries its last map: the prices stay.
        if (!feed.data)
            return;
        quotes_ = *feed.data;
        // Has to come first: the grid, the strip and the tab bar below all show live_, and it must
        // already be valued at the new quotes.
        refreshLive();
        openGrid_->setQuotes(quotes_, live_);
        rebuildStrip();
        rebuildTabBar();
    });
    scope.watch(feedHealthProvider, this, [this](const FeedHealth& health) {
        feedStale_ = health.stale;
        openGrid_->setPricesStale(feedStale_);
        tabBar_->setPricesStale(feedStale_);
        rebuildStrip();
        // Back after a gap: what the back end holds now is read at once, and taken as it is
        // (an empty list included), so positions closed meanwhile do not linger.
        if (health.reconnections != reconnectionsSeen_) {
            reconnectionsSeen_ = health.reconnections;
            takeNextAnswersAsIs_ = true;
            pollsSinceAccountRead_ = kPollsPerAccountRead;
            // Before the pane's first show this only leaves the flags for the first poll. With a
            // poll under way fetchOnce returns at once, and they serve the next one.
            if (pollingStarted_)
                fetchOnce();
        }
    });
    scope.watch(userAccountsProvider, this, [this](const state::AsyncValue<QJsonArray>& v) {
        // A read that failed keeps the last list it had (none before: no list).
        accounts_ = v.valueOr(QJsonArray());
        rebuildStrip();
    });
    scope.watch(desktopAccountProvider, this, [this](const DesktopAccountState& money) {
        money_ = money;
        rebuildStrip();
    });
    rebuild();
}

DesktopTradesTable::~DesktopTradesTable() {
    // For callbacks and coroutines that run while the pane is being taken down. QPointers to it
    // turn null only later in the destruction, so self alone would not tell them.
    disposed_ = true;
    delete pollTimer_;
    pollTimer_ = nullptr;
}

void DesktopTradesTable::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppColors::current().cardBackground);
}

void DesktopTradesTable::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Polling starts with the first show; a later hide and show neither stops it here nor starts a
    // second round.
    if (pollingStarted_)
        return;
    pollingStarted_ = true;
    // After the first frame has been painted.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!disposed_)
                startPolling();
        },
        Qt::QueuedConnection);
}

void DesktopTradesTable::startPolling() {
    // Drops an earlier timer first, so that a second call could not leave two of them polling.
    delete pollTimer_;
    runPoll();
    // In step with the chart's trading streams: the lists both read go out once.
    pollTimer_ = state::PollClock::current().inStep(this, kPollPeriod, [this] { runPoll(); });
}

void DesktopTradesTable::runPoll() {
    fetchOnce();
}

// Both lists are polled whichever tab is active, so a switch sends no request and builds from the
// lists already held.
void DesktopTradesTable::setActiveTab(Tab tab) {
    if (tab == activeTab_)
        return;
    activeTab_ = tab;
    rebuild();
}

int DesktopTradesTable::digits(const QString& symbol) const {
    return specs_.of(symbol).digits;
}

QList<SummaryCell> DesktopTradesTable::summaryCells() const {
    // isVisibleTo(this) tells whether the strip itself was hidden, whatever the pane's own state
    // on screen. A strip hidden for want of an account still holds its last cells, and those must
    // not be given out.
    return strip_->isVisibleTo(this) ? strip_->cells() : QList<SummaryCell>();
}

// --- Polling ---------------------------------------------------------------------------------

QCoro::Task<> DesktopTradesTable::fetchOnce() {
    // One poll at a time: a call during another is dropped, not queued. Callers that need an
    // answer newer than the running poll's set fetchAgain_ or wait for pollFinished.
    if (disposed_ || fetching_)
        co_return;
    QPointer<DesktopTradesTable> self(this);
    // The whole poll is one: a tick while the selection is looked up is dropped too.
    fetching_ = true;
    // Taken and cleared at the start, so a flag set while this poll is under way stays for the
    // next one, whose requests leave after the action.
    const bool asIs = std::exchange(takeNextAnswersAsIs_, false);
    // From 0 the counter goes 1, 2 and reaches 3 on the third poll, which reads the account and
    // starts over. After a reconnection it is preset to 3, so the next poll reads the account at
    // once.
    if (++pollsSinceAccountRead_ >= kPollsPerAccountRead) {
        pollsSinceAccountRead_ = 0;
        // Sent before this poll's own reads, which join its read of the positions.
        state::ProviderScope::current()
            .notifier(desktopAccountProvider)
            .refresh(DesktopAccountNotifier::Positions::yes);
    }
    try {
        auto& scope = state::ProviderScope::current();
        qint64 selected = scope.read(desktopSelectedAccountProvider);
        if (selected == 0) {
            co_await autoSelectAccount();
            // self is tested first: with the pane gone, reading disposed_ would itself touch freed
            // memory. The same order holds at the other waits.
            if (!self || disposed_)
                co_return;
            // Read again from the provider, because the selection may have come from
            // autoSelectAccount or from elsewhere during the wait.
            selected = state::ProviderScope::current().read(desktopSelectedAccountProvider);
        }
        if (selected == 0) {
            // Counts as loaded so that the spinner gives way to the "No trading account" page. A
            // later poll tries the selection again.
            loaded_ = true;
            fetching_ = false;
            rebuild();
            emit pollFinished();
            co_return;
        }
        // Another account starts from nothing: the lists are emptied and the guards renewed, so
        // what was held for the former account has no say in admitting the new lists. loaded_ goes
        // back to false to show the spinner until the first answer.
        if (selected != lastAccountId_) {
            setOpenTrades(QJsonArray());
            setPendingOrders(QJsonArray());
            openGuard_ = {};
            pendingGuard_ = {};
            openDirty_ = pendingDirty_ = true;
            loaded_ = false;
            error_.reset();
            lastAccountId_ = selected;
            rebuild();
        }

        ApiService& api = ApiService::instance();
        // Both reads are called before either is awaited, so the requests are under way together
        // and the poll lasts about as long as the slower one.
        auto tradesRead = api.getOpenTradesShared(selected);
        auto ordersRead = api.getPendingOrdersShared(selected);
        QJsonArray trades;
        QJsonArray orders;
        std::optional<QString> failure;
        try {
            trades = co_await std::move(tradesRead);
        } catch (const std::exception& e) {
            failure = outcome::shownText(e);
        }
        // The orders are awaited even if the positions have failed, so both reads are finished
        // before the poll goes on. The first failure is the one kept for display.
        try {
            orders = co_await std::move(ordersRead);
        } catch (const std::exception& e) {
            if (!failure)
                failure = outcome::shownText(e);
        }
        if (!self || disposed_)
            co_return;
        PollLists lists;
        if (!failure) {
            // The rows go along as shared pointers, so they stay alive as the base of the
            // comparison even if the pane replaces them during the wait; applyList finds out
            // whether that happened.
            lists = co_await readPollListsOffThread(std::move(trades), std::move(orders), openRows_,
                                                    pendingRows_, specs_);
            if (!self || disposed_)
                co_return;
        }
        // Released before the signal is sent on the ways out below, so whoever waits for
        // pollFinished can start a new poll at once.
        fetching_ = false;
        // Answers for an account the user has moved away from meanwhile are dropped.
        if (state::ProviderScope::current().read(desktopSelectedAccountProvider) != selected) {
            emit pollFinished();
            co_return;
        }
        if (failure) {
            // The lists already held are kept. rebuildLowerArea brings the error up only when both
            // of them are empty.
            error_ = *failure;
            loaded_ = true;
            rebuild();
            emit pollFinished();
            co_return;
        }
        const qsizetype before = openTrades_.size();
        // Positions and orders are judged apart, so one list can be applied while the other stays
        // as it was. The comparison is with the raw records the pane holds, which is why it comes
        // before applyList replaces them.
        const bool openApplied = openGuard_.admit(openTrades_, lists.open.records, asIs);
        if (openApplied)
            applyList(std::move(lists.open), openTrades_, openRows_, openGrid_, openDirty_);
        if (pendingGuard_.admit(pendingOrders_, lists.pending.records, asIs))
            applyList(std::move(lists.pending), pendingOrders_, pendingRows_, pendingGrid_,
                      pendingDirty_);
        // What applyList took has been moved out by now; what is left, such as a list that was not
        // admitted, goes to the pool to be freed.
        freeOffThread(std::move(lists));
        loaded_ = true;
        error_.reset();
        noteGoodRead();
        rebuild();
        // A different number of positions means that some were opened or closed, so the shared
        // account records are to be read anew.
        if (openApplied && openTrades_.size() != before)
            state::ProviderScope::current().invalidate(userAccountsProvider);
        emit pollFinished();
    } catch (const std::exception& e) {
        qWarning().noquote() << "[desktop_trades_table] poll failed:" << e.what();
        // Left set, fetching_ would turn away each later poll. The test of self is needed because
        // the exception may come after the pane has gone.
        if (self)
            fetching_ = false;
    } catch (...) {
        if (self)
            fetching_ = false;
    }
}

QCoro::Task<> DesktopTradesTable::autoSelectAccount() {
    QPointer<DesktopTradesTable> self(this);
    auto& scope = state::ProviderScope::current();
    const AuthState auth = scope.read(authProvider);
    // Without a signed-in user, or one without an id, nothing is selected and fetchOnce goes on
    // with account 0.
    if (!auth.dbUser)
        co_return;
    const auto userId = records::user::id(*auth.dbUser);
    if (!userId)
        co_return;
    // A failure is not caught here: it ends the poll in fetchOnce's own handler, and as the
    // selection is still 0 the next poll asks again.
    const QJsonArray accounts = co_await ApiService::instance().getUserAccounts(*userId);
    if (!self || disposed_)
        co_return;
    const qint64 pick = accountToSelect(accounts);
    // The order ticket may have selected one meanwhile: the first to arrive wins.
    auto& now = state::ProviderScope::current();
    if (pick != 0 && now.read(desktopSelectedAccountProvider) == 0)
        now.notifier(desktopSelectedAccountProvider).set(pick);
}

// --- Building the pane -----------------------------------------------------------------------

void DesktopTradesTable::setOpenTrades(const QJsonArray& trades) {
    openTrades_ = trades;
    openRows_ = TradeRows::read(TradeRows::Kind::positions, trades, specs_);
    // Records, rows and live values describe the same list and have to change together. The values
    // are computed from openRows_, so this must follow the new rows.
    refreshLive();
    openDirty_ = true;
}

void DesktopTradesTable::refreshLive() {
    // live_ depends on openRows_ and quotes_ and nothing else, so this has to run after a change
    // of either one.
    live_ = LivePnl::compute(openRows_, quotes_);
}

void DesktopTradesTable::setPendingOrders(const QJsonArray& orders) {
    pendingOrders_ = orders;
    pendingRows_ = TradeRows::read(TradeRows::Kind::orders, orders, specs_);
    pendingDirty_ = true;
}

void DesktopTradesTable::applyList(ListRead read, QJsonArray& records,
                                   std::shared_ptr<const TradeRows>& rows, TradesGrid* grid,
                                   bool& dirty) {
    // The read was compared with the rows on show when it began; should others have come since,
    // the records themselves tell.
    const bool onShow = read.base == rows;
    const bool same = onShow ? read.same : records == read.records;
    if (same) {
        freeOffThread(std::move(read));
        return;
    }
    // The old lists are exchanged out and not overwritten, because overwriting would free them
    // here on the UI thread.
    QJsonArray oldRecords = std::exchange(records, std::move(read.records));
    std::shared_ptr<const TradeRows> oldRows = std::exchange(rows, std::move(read.rows));
    // The poll's positions are valued at once at the quotes on show.
    std::shared_ptr<const LivePnl> live;
    // rows refers to one of two members, and its address tells which list this is. Pending orders
    // have no live value, so live stays null for them.
    if (&rows == &openRows_) {
        refreshLive();
        live = live_;
    }
    // read.changed describes the step from read.base to the new rows, so it fits only a grid that
    // shows exactly that base and has no refill pending. Otherwise the list is marked dirty, and
    // rebuildLowerArea passes the whole of it when its tab is on show.
    if (onShow && !dirty && grid->rows() == read.base)
        grid->updateRows(rows, read.changed, live);
    else
        dirty = true;
    // Normally the same rows as oldRows. Held until the end of this function, this reference could
    // make the UI thread the one to free them.
    read.base.reset();
    freeOffThread(std::move(oldRecords), std::move(oldRows));
}

// Can follow any change of state, since the parts check for themselves: the strip and the tabs
// return early on equal contents, and a grid gets its rows only when they are marked dirty.
void DesktopTradesTable::rebuild() {
    rebuildStrip();
    rebuildTabBar();
    rebuildLowerArea();
}

void DesktopTradesTable::rebuildTabBar() {
    tabBar_->set(activeTab_, int(openTrades_.size()), int(pendingOrders_.size()), live_->total,
                 closingAll_);
}

void DesktopTradesTable::rebuildStrip() {
    // The newest account records: the pane's own reads, else the shared list.
    const QJsonArray& accounts = money_.accounts ? *money_.accounts : accounts_;
    // Account 0 stands for no selection. Then, or if the id is not among the records, the strip
    // and its divider disappear and the figures are not worked out.
    const auto account = accountId_ != 0 ? findAccount(accounts, accountId_) : std::nullopt;
    strip_->setVisible(account.has_value());
    stripDivider_->setVisible(account.has_value());
    if (!account)
        return;
    // Every figure follows the quote the rows' "Current" shows.
    const double floating = live_->total;
    AccountFigures figures = accountFigures(*account, *openRows_, floating, quotes_, &::toUsd);
    // The terminal's own figures stand in only until the back end has reported its own.
    if (const auto overview = money_.overviewOf(accountId_)) {
        // The order matters: applyOverview writes into the figures and followQuotes then carries
        // them on to the present floating P/L, so it has to work on the overview's values.
        applyOverview(figures, *overview);
        // Until the newly selected account's positions are read, those on show are another's.
        if (lastAccountId_ == accountId_)
            followQuotes(figures, floating, money_.overviewProfits.value_or(openRows_->floating));
    }
    QList<trades_table::SummaryCell> cells = trades_table::summaryCells(figures);
    // What moves with the prices fades with them while the feed is stale.
    for (trades_table::SummaryCell& cell : cells) {
        // The cells are found by the label text that summaryCells gives them, so rewording one of
        // these labels means changing it here too.
        cell.stale = feedStale_ && (cell.label == QLatin1String("Equity") ||
                                    cell.label == QLatin1String("Free Margin") ||
                                    cell.label == QLatin1String("Margin Level"));
    }
    // Shown once kStaleAfter has gone by without a good read, and gone again after the next one.
    // The time is that of the last good read, not of the last attempt.
    if (readIsOld_ && lastGoodRead_.isValid())
        cells.append({QStringLiteral("Last update"),
                      QLocale::system().toString(lastGoodRead_.time(), QStringLiteral("HH:mm:ss")),
                      trades_table::Tone::negative});
    strip_->setCells(cells);
}

void DesktopTradesTable::noteGoodRead() {
    lastGoodRead_ = QDateTime::currentDateTime();
    readIsOld_ = false;
    // The countdown starts over with each good read. The earlier one has to go, or it would mark
    // the pane as old in spite of the newer read.
    delete staleTimer_;
    staleTimer_ = state::PollClock::current().after(this, kStaleAfter, [this] {
        readIsOld_ = true;
        rebuild();
    });
}

void DesktopTradesTable::rebuildLowerArea() {
    using trades_kit::Glyph;
    QWidget* page = nullptr;
    // The order of the cases matters. Until something is loaded neither an empty list nor a
    // missing account means anything, so the spinner comes first. The error comes up only with
    // nothing else to show, so one failed poll does not cover lists read earlier.
    if (!loaded_) {
        page = spinnerPage_;
    } else if (accountId_ == 0) {
        emptyPage_->set(QStringLiteral("No trading account"),
                        QStringLiteral("Create a trading account on the mobile app first"));
        page = emptyPage_;
    } else if (error_ && openTrades_.isEmpty() && pendingOrders_.isEmpty()) {
        emptyPage_->set(QStringLiteral("Connection issue"),
                        QStringLiteral("Retrying… (") + *error_ + QLatin1Char(')'), Glyph::wifiOff);
        page = emptyPage_;
    } else if (activeTab_ == Tab::pending) {
        if (pendingOrders_.isEmpty()) {
            emptyPage_->set(QStringLiteral("No pending orders"), QString());
            page = emptyPage_;
        } else {
            // A full refill waits until the tab is on show, so a list marked dirty several times
            // behind the other tab is set once, when the user turns to it.
            if (pendingDirty_)
                pendingGrid_->setRows(pendingRows_);
            pendingDirty_ = false;
            page = pendingGrid_;
        }
    } else if (openTrades_.isEmpty()) {
        emptyPage_->set(QStringLiteral("No open positions"), QString());
        page = emptyPage_;
    } else {
        if (openDirty_)
            openGrid_->setRows(openRows_, live_);
        openDirty_ = false;
        page = openGrid_;
    }
    if (lower_->currentWidget() != page)
        lower_->setCurrentWidget(page);
}

// --- Actions ---------------------------------------------------------------------------------

void DesktopTradesTable::notice(const QString& message, int durationMs) {
    if (disposed_)
        return;
    // Takes away the message on show first, so the latest news replaces it and does not wait
    // behind it.
    SnackBar::clear(this);
    SnackBar::Options options{AppColors::current().info, durationMs};
    options.owner = this;
    SnackBar::show(this, message, options);
}

void DesktopTradesTable::toast(const QString& message, bool ok) {
    if (disposed_)
        return;
    SnackBar::clear(this);
    const AppColors& c = AppColors::current();
    SnackBar::show(this, message, {ok ? c.positive : c.negative, kToastMs});
}

trades_kit::GestureGuard* DesktopTradesTable::guardFor(const QString& key) {
    // One guard for each key, made on first use and parented to the pane. Guards are not removed
    // here, so an action can hold the pointer across a co_await as long as it checks the pane
    // before using it.
    auto it = guards_.find(key);
    if (it == guards_.end())
        it = guards_.insert(key, new trades_kit::GestureGuard(this));
    return *it;
}

QCoro::Task<> DesktopTradesTable::reReadNow() {
    QPointer<DesktopTradesTable> self(this);
    // A poll under way may have left before the action landed: its answer does not count.
    if (fetching_) {
        co_await state::signalWithin(this, &DesktopTradesTable::pollFinished,
                                     std::chrono::seconds(15));
        if (!self || disposed_)
            co_return;
    }
    // Set after the wait, so it belongs to the poll started next. If the 15 s ran out with the old
    // poll still under way, fetchOnce returns at once and the flag serves a later poll.
    takeNextAnswersAsIs_ = true;
    co_await fetchOnce();
}

// Turns the end of an action into a message and the reads that must follow it. A finished action
// is toasted and the new read is not waited for; an unknown one is awaited through a full read,
// which keeps the caller's button or row busy meanwhile. The end goes back to the caller, with the
// message replaced for an unknown one and `gone` set when the pane is being taken down.
QCoro::Task<ActionEnd> DesktopTradesTable::report(ActionEnd end, QString doneText,
                                                  bool reReadAsIs) {
    QPointer<DesktopTradesTable> self(this);
    if (disposed_) {
        end.how = ActionEnd::gone;
        co_return end;
    }
    switch (end.how) {
    case ActionEnd::done:
        desktop_account::ownActionSucceeded();
        // True for a close or a cancel, after which an empty list can be the right answer; edits
        // and partial closes pass false. It has to be set before fetchOnce, which takes the flag
        // as it starts.
        if (reReadAsIs)
            takeNextAnswersAsIs_ = true;
        toast(doneText, true);
        fetchOnce();
        chartsReadAgain();
        break;
    case ActionEnd::refused:
        toast(end.message, false);
        break;
    case ActionEnd::unknown:
        // It may have been carried out: say so, and show what the back end now holds before
        // the user can press again.
        end.message = outcome::noAnswer(QStringLiteral("positions"));
        notice(end.message);
        desktop_account::ownActionSucceeded();
        co_await trades_kit::reReadTrading();
        if (self)
            followUnknown(end, doneText, reReadAsIs);
        break;
    case ActionEnd::gone:
        break;
    }
    co_return end;
}

void DesktopTradesTable::chartsReadAgain() {
    // Their next read would take an empty list for a hiccup of the back end and keep drawing a
    // position closed here; the read a bump asks for is taken as it is.
    auto& scope = state::ProviderScope::current();
    // The pane listens to both triggers as well, so a bump also makes its own next answers count
    // as they are and, if a poll is under way, asks for one more after it.
    scope.notifier(desktopTradesRefreshTrigger).bump();
    scope.notifier(desktopPendingsRefreshTrigger).bump();
}

void DesktopTradesTable::followUnknown(const ActionEnd& end, const QString& doneText,
                                       bool reReadAsIs) {
    ActionKeys& keys = ActionKeys::instance();
    // Runs after a wait, so the attempt may have been settled in the meantime; isOpen below
    // decides whether there is still something to say about it.
    if (disposed_)
        return;
    // An attempt that ended while the pane read again is told at once by whenSettled.
    if (keys.isOpen(end.key))
        notice(outcome::stillUnknown(end.action), outcome::stillUnknownMs);
    // The handler runs later, perhaps long after report has returned, so it copies the text and
    // the flag instead of referring to them.
    keys.whenSettled(this, end.key,
                     [this, doneText, reReadAsIs](ActionKeys::Settled how, const QString& message) {
                         if (disposed_)
                             return;
                         switch (how) {
                         case ActionKeys::Settled::done:
                             desktop_account::ownActionSucceeded();
                             if (reReadAsIs)
                                 takeNextAnswersAsIs_ = true;
                             toast(doneText, true);
                             chartsReadAgain();
                             break;
                         case ActionKeys::Settled::refused:
                             toast(outcome::shownText(message), false);
                             break;
                         case ActionKeys::Settled::notSent:
                         case ActionKeys::Settled::unknown:
                             // There is no certain result to tell, so the "still unknown" notice
                             // is taken down without another message and the read below shows what
                             // the back end holds.
                             SnackBar::clear(this);
                             break;
                         }
                         // Last, because a settled close sets takeNextAnswersAsIs_ above and this
                         // read has to pick it up.
                         fetchOnce();
                     });
}

namespace {

// How a failed action ended: refused with the back end's text, or not known.
ActionEnd failureEnd(const std::exception& e) {
    return {outcome::isUnknown(e) ? ActionEnd::unknown : ActionEnd::refused, outcome::shownText(e)};
}

// Gives an edit dialog that is still open after the pane has gone something to await, with no
// request sent.
QCoro::Task<ActionEnd> paneGone() {
    co_return ActionEnd{};
}

// What a row action says of a position whose figures cannot be read: acting on it would act on
// figures nobody can see.
const QString kOutOfRange =
    QStringLiteral("Cannot act on this position: its figures are out of range");

// For what is thrown without being a std::exception: there is no text to pass on, and the action
// counts as refused.
ActionEnd failureEnd() {
    return {ActionEnd::refused, QStringLiteral("Request failed")};
}

// Awaits the request of a row action and tells how it ended. The request leaves with the call
// that made it, so the attempt it belongs to is the one begun last when this starts.
template <typename T> QCoro::Task<ActionEnd> endOf(QCoro::Task<T> request, QString action) {
    ActionEnd end{ActionEnd::done, {}};
    // Has to be read before the await. Once this is suspended another action may begin, and
    // lastBegun would then give that one's key.
    end.key = ActionKeys::instance().lastBegun().key;
    end.action = std::move(action);
    // Starts as `done` and is replaced only by an exception. Just how and message are copied from
    // it afterwards, so the key and the action noted above are kept on failure too.
    ActionEnd failure{ActionEnd::done, {}};
    try {
        co_await std::move(request);
    } catch (const std::exception& e) {
        failure = failureEnd(e);
    } catch (...) {
        failure = failureEnd();
    }
    end.how = failure.how;
    end.message = failure.message;
    co_return end;
}

} // namespace

// Returns true when the action was refused, and the user has then been told. An id that is not
// among the rows gives false, so the action goes ahead.
bool DesktopTradesTable::refuseOutOfRange(const QString& tradeId) {
    for (const TradeRow& row : openRows_->rows) {
        if (row.id == tradeId && row.outOfRange) {
            toast(kOutOfRange, false);
            return true;
        }
    }
    return false;
}

// Must run directly after the request is made and before any co_await, as it works on the attempt
// begun last. A label ending in "#12" gets the row's side, symbol and lots added in brackets. The
// "#" in the match keeps id 2 from fitting a label that ends in "#12". If the row is no longer
// listed, the label stays as it was.
void DesktopTradesTable::nameLastAction(const QString& id, bool order) const {
    ActionKeys& keys = ActionKeys::instance();
    const QByteArray key = keys.lastBegun().key;
    const auto label = keys.labelOf(key);
    const auto& rows = order ? pendingRows_ : openRows_;
    // Only the action of this row (an invalid id never began one).
    if (!label || !rows || !label->what.endsWith(u'#' + id))
        return;
    for (const TradeRow& row : rows->rows) {
        if (row.id != id)
            continue;
        ActionLabel named;
        named.what = label->what + QStringLiteral(" (") + row.side + u' ' + row.symbol + u' ' +
                     lotsWords(row.volume) + u')';
        keys.describe(key, named);
        return;
    }
}

QCoro::Task<> DesktopTradesTable::closeTrade(QString tradeId) {
    QPointer<DesktopTradesTable> self(this);
    if (refuseOutOfRange(tradeId))
        co_return;
    trades_kit::GestureGuard* guard = guardFor(QStringLiteral("close ") + tradeId);
    // A second press on the same row while its close is under way ends here and sends nothing. The
    // key holds the id, so other rows can be closed meanwhile.
    if (!guard->begin())
        co_return;
    openGrid_->setBusy(tradeId, true);
    // The request is started here but awaited two steps later, so nameLastAction can run while
    // this attempt is still the last one begun.
    auto sent =
        endOf(ApiService::instance().closeTrade(tradeId), QStringLiteral("Close #") + tradeId);
    nameLastAction(tradeId, false);
    const ActionEnd end = co_await std::move(sent);
    // Comes before the test of self: the charts must drop the closed position even if the pane
    // went away while the request was out.
    if (end.how == ActionEnd::done)
        desktop_streams::positionsClosed({tradeId});
    if (!self)
        co_return;
    co_await report(end, QStringLiteral("Trade closed"), true);
    if (!self)
        co_return;
    // Held until report has ended. For an unknown answer that includes the new read, so the row
    // cannot be pressed again before it shows what the back end holds.
    guard->finish();
    openGrid_->setBusy(tradeId, false);
}

// Takes the same steps as closeTrade with a guard key of its own, but has no figures to check
// first and no positions to take off the charts; those hear of it through report.
QCoro::Task<> DesktopTradesTable::cancelOrder(QString orderId) {
    QPointer<DesktopTradesTable> self(this);
    trades_kit::GestureGuard* guard = guardFor(QStringLiteral("cancel ") + orderId);
    if (!guard->begin())
        co_return;
    pendingGrid_->setBusy(orderId, true);
    auto sent =
        endOf(ApiService::instance().cancelOrder(orderId), QStringLiteral("Cancel #") + orderId);
    nameLastAction(orderId, true);
    const ActionEnd end = co_await std::move(sent);
    if (!self)
        co_return;
    co_await report(end, QStringLiteral("Order cancelled"), true);
    if (!self)
        co_return;
    guard->finish();
    pendingGrid_->setBusy(orderId, false);
}

// Called from the edit dialog, which receives the end. It takes no gesture guard and marks no row
// busy.
QCoro::Task<ActionEnd> DesktopTradesTable::modifyTrade(QString tradeId, std::optional<double> sl,
                                                       std::optional<double> tp) {
    QPointer<DesktopTradesTable> self(this);
    auto sent = endOf(ApiService::instance().modifyTrade(tradeId, sl, tp),
                      QStringLiteral("Modify #") + tradeId);
    nameLastAction(tradeId, false);
    const ActionEnd end = co_await std::move(sent);
    if (!self)
        co_return ActionEnd{};
    // Passes false because an edit leaves the position in the list, so an empty answer is not to
    // be expected from it.
    co_return co_await report(end, QStringLiteral("Trade updated"), false);
}

QCoro::Task<ActionEnd> DesktopTradesTable::partialCloseTrade(QString tradeId, double volume) {
    QPointer<DesktopTradesTable> self(this);
    auto sent = endOf(ApiService::instance().partialClose(tradeId, volume),
                      QStringLiteral("Partial close of #") + tradeId);
    nameLastAction(tradeId, false);
    const ActionEnd end = co_await std::move(sent);
    if (!self)
        co_return ActionEnd{};
    co_return co_await report(end, QStringLiteral("Partial close done"), false);
}

QCoro::Task<ActionEnd> DesktopTradesTable::modifyPending(QString orderId,
                                                         std::optional<double> entry,
                                                         std::optional<double> sl,
                                                         std::optional<double> tp) {
    QPointer<DesktopTradesTable> self(this);
    auto sent = endOf(ApiService::instance().modifyPending(orderId, entry, sl, tp),
                      QStringLiteral("Modify order #") + orderId);
    nameLastAction(orderId, true);
    const ActionEnd end = co_await std::move(sent);
    if (!self)
        co_return ActionEnd{};
    co_return co_await report(end, QStringLiteral("Order updated"), false);
}

void DesktopTradesTable::editOpenTrade(const QJsonObject& trade) {
    const QString id = idOf(trade);
    if (refuseOutOfRange(id))
        return;
    QPointer<DesktopTradesTable> self(this);
    // The quotes go in as a function, so each call gives the prices of that moment. The actions
    // hold self and not the bare pane: if it has gone, they end through paneGone.
    OpenTradeEditDialog::open(
        this, trade, [this](const QString& s) { return digits(s); },
        [self] { return self ? self->quotes_ : QuoteMap(); },
        [self, id](std::optional<double> sl, std::optional<double> tp) {
            return self ? self->modifyTrade(id, sl, tp) : paneGone();
        },
        [self, id](double volume) {
            return self ? self->partialCloseTrade(id, volume) : paneGone();
        });
}

void DesktopTradesTable::editPendingOrder(const QJsonObject& order) {
    const QString id = idOf(order);
    QPointer<DesktopTradesTable> self(this);
    PendingOrderEditDialog::open(
        this, order, [this](const QString& s) { return digits(s); },
        [self] { return self ? self->quotes_ : QuoteMap(); },
        [self, id](std::optional<double> entry, std::optional<double> sl,
                   std::optional<double> tp) {
            return self ? self->modifyPending(id, entry, sl, tp) : paneGone();
        });
}

void DesktopTradesTable::closeAllTrades() {
    // No chooser opens during a run, nor when there is nothing to choose from.
    if (closingAll_ || openTrades_.isEmpty())
        return;
    QPointer<DesktopTradesTable> self(this);
    // The chooser counts each position with the P/L its row shows now.
    CloseAllDialog::open(this, closeSnapshot(*openRows_, *live_),
                         [self](const QString& label, const QJsonArray& positions) {
                             if (self)
                                 self->executeCloseSubset(label, positions);
                         });
}

// Closes the positions one after another and waits for each answer, so a pane that goes away ends
// the run between two closes. The list is the chooser's snapshot, so polls that come in during the
// run do not change which positions are closed.
QCoro::Task<> DesktopTradesTable::executeCloseSubset(QString label, QJsonArray positions) {
    if (positions.isEmpty() || disposed_)
        co_return;
    // One key for every choice, so a run over the buys also keeps out a run over the losing
    // positions, which could hold the same ids.
    trades_kit::GestureGuard* guard = guardFor(QStringLiteral("close all"));
    if (!guard->begin())
        co_return;
    QPointer<DesktopTradesTable> self(this);
    closingAll_ = true;
    // Shows "Closing..." on the button before the first request goes out.
    rebuild();
    int closed = 0;
    int failed = 0;
    int unknown = 0;
    for (const QJsonValue& v : positions) {
        const QString id = idOf(v.toObject());
        // A record without an id cannot be closed; it is passed over and enters none of the
        // counts.
        if (id.isEmpty())
            continue;
        try {
            co_await ApiService::instance().closeTrade(id);
            ++closed;
            // Off the charts at once, as each close is confirmed: not after the run, nor after
            // the reads that take an empty list for a hiccup.
            desktop_streams::positionsClosed({id});
        } catch (const std::exception& e) {
            // The conditional picks one of the two counters itself, and the increment raises that
            // one. An unknown end is kept apart because the position may in fact be closed.
            ++(outcome::isUnknown(e) ? unknown : failed);
        } catch (...) {
            ++failed;
        }
        // The pane has gone: no further close, no report.
        if (!self || disposed_)
            co_return;
    }
    // One unknown answer is enough to leave out the count: with 4 closed and 1 unknown, neither 4
    // nor 5 could be reported as right.
    if (unknown > 0) {
        // Some closes may have gone through: the lists read again tell which.
        notice(outcome::noAnswer(QStringLiteral("positions")));
        desktop_account::ownActionSucceeded();
        // closingAll_ and the guard stay set through this read, so no second run can start from
        // lists that still show positions already closed.
        co_await trades_kit::reReadTrading();
        if (!self || disposed_)
            co_return;
        closingAll_ = false;
        rebuild();
        guard->finish();
        co_return;
    }
    closingAll_ = false;
    if (closed > 0) {
        // Closing the last positions makes an empty list the right answer, so the read below has
        // to take it as it is. After a run that closed none, the usual check stays in force.
        takeNextAnswersAsIs_ = true;
        desktop_account::ownActionSucceeded();
    }
    rebuild();
    // A single refusal turns the message to the loss colour: 4 closed and 1 failed is shown as a
    // failure, with both counts passed to the report.
    toast(closeReport(label, closed, failed), failed == 0);
    guard->finish();
    fetchOnce();
    // Comes after the pane's own fetchOnce. If none was closed, the charts have nothing to take
    // down and are not asked to read.
    if (closed > 0)
        chartsReadAgain();
}
