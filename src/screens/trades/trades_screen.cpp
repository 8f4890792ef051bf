#include "screens/trades/trades_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/navigator.h"
#include "app/translations.h"
#include "platform/clipboard.h"
#include "platform/haptics.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/chart/chart_screen.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trade_card.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/poll_clock.h"
#include "widgets/bottom_sheet.h"
#include "widgets/line_icons.h"
#include "widgets/page_header.h"
#include "widgets/phone_labels.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <coroutine>
#include <functional>

using namespace std::chrono_literals;

namespace trades_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;
using ui_kit::toneColour;

namespace {

constexpr QRgb gold = 0xFFFFD700;
constexpr auto refreshHold = 500ms;

enum class HeaderGlyph { close, sort, add, chevron };

// A tappable icon of the dashboard's header.
class HeaderIcon : public QAbstractButton {
public:
    HeaderIcon(HeaderGlyph glyph, std::function<QColor()> colour, QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , colour_(std::move(colour)) {
        setFixedSize(30, 30);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // 0 points down, 1 up (half a turn).
    void setTurn(double turn) {
        turn_ = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour_(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF c = QRectF(rect()).center();
        switch (glyph_) {
        case HeaderGlyph::close:
            p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
            p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
            break;
        case HeaderGlyph::sort:
            p.drawLine(c + QPointF(-7, -5), c + QPointF(7, -5));
            p.drawLine(c + QPointF(-7, 0), c + QPointF(3, 0));
            p.drawLine(c + QPointF(-7, 5), c + QPointF(-1, 5));
            break;
        case HeaderGlyph::add:
            p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
            p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
            break;
        case HeaderGlyph::chevron:
            p.translate(c);
            p.rotate(180 * turn_);
            p.drawPolyline(QPolygonF{QPointF(-5, -2), QPointF(0, 3), QPointF(5, -2)});
            break;
        }
    }

private:
    HeaderGlyph glyph_;
    std::function<QColor()> colour_;
    double turn_ = 0;
};

// The account label with its up-down chevron; cut with an ellipsis at 90 px.
class AccountButton : public QAbstractButton {
public:
    explicit AccountButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFont(AppTheme::font(12, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(30);
    }
    QSize sizeHint() const override {
        return {std::min(fontMetrics().horizontalAdvance(text()), 90) + 16, 30};
    }
    QString shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, 90); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour(255, 255, 255, 153);
        p.setPen(colour);
        const QString shown = shownText();
        const int w = fontMetrics().horizontalAdvance(shown);
        p.drawText(QRect(0, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(w + 9, height() / 2.0);
        p.drawPolyline(QPolygonF{c + QPointF(-3, -2), c + QPointF(0, -5), c + QPointF(3, -2)});
        p.drawPolyline(QPolygonF{c + QPointF(-3, 2), c + QPointF(0, 5), c + QPointF(3, 2)});
    }
};

// An icon of an empty list: a chart line, or a clock for orders that wait.
class EmptyIcon : public QWidget {
public:
    EmptyIcon(bool orders, QWidget* parent)
        : QWidget(parent)
        , orders_(orders) {
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor colour = withOpacity(AppColors::current().textSecondary, 0.5);
        if (!orders_) {
            line_icons::paintGlyph(p, line_icons::Glyph::lineChart, QRectF(rect()), colour);
            return;
        }
        line_icons::IconGrid grid(p, QRectF(rect()), colour, 1.6);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF{QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)});
    }

private:
    bool orders_;
};

QWidget* emptyState(bool orders, const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(orders ? QStringLiteral("pendingEmpty") : QStringLiteral("positionsEmpty"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new EmptyIcon(orders, box), 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto* label = plainLabel(text, AppTheme::font(13), box);
    label->setObjectName(QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addStretch(1);
    return box;
}

// What the lists show when the account could not be read at all: an empty list there would
// tell the user that nothing is open.
QWidget* readFailedState(QAbstractButton** retry, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tradesReadFailed"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    auto* label = plainLabel(QStringLiteral("Could not load your trades"),
                             AppTheme::font(14, QFont::DemiBold), box);
    label->setObjectName(QStringLiteral("readFailedText"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addSpacing(12);
    auto* button = new QPushButton(QStringLiteral("Retry"), box);
    button->setObjectName(QStringLiteral("readFailedRetry"));
    button->setCursor(Qt::PointingHandCursor);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    *retry = button;
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Dashboard

class Dashboard : public QWidget {
public:
    explicit Dashboard(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("dashboard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 6, 8, 6);
        column->setSpacing(6);

        auto* header = new QHBoxLayout;
        header->setSpacing(0);
        account = new AccountButton(this);
        account->setObjectName(QStringLiteral("accountLabel"));
        header->addWidget(account);
        pnl = plainLabel(QString(), AppTheme::font(18, QFont::ExtraBold), this);
        pnl->setObjectName(QStringLiteral("floatingPnl"));
        pnl->setAlignment(Qt::AlignCenter);
        header->addWidget(pnl, 1);
        close = new HeaderIcon(
            HeaderGlyph::close, [] { return withOpacity(AppColors::current().negative, 0.7); },
            this);
        close->setObjectName(QStringLiteral("closeAction"));
        close->setToolTip(QStringLiteral("Close positions"));
        sort = new HeaderIcon(
            HeaderGlyph::sort, [] { return QColor(255, 255, 255, 97); }, this);
        sort->setObjectName(QStringLiteral("sortAction"));
        sort->setToolTip(QStringLiteral("Sort"));
        add = new HeaderIcon(
            HeaderGlyph::add, [] { return QColor(255, 255, 255, 97); }, this);
        add->setObjectName(QStringLiteral("addAction"));
        add->setToolTip(QStringLiteral("New order"));
        chevron = new HeaderIcon(
            HeaderGlyph::chevron, [] { return QColor(255, 255, 255, 97); }, this);
        chevron->setObjectName(QStringLiteral("dashboardChevron"));
        // It only shows the state: a tap on it reaches the panel.
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        for (QWidget* w : {static_cast<QWidget*>(close), static_cast<QWidget*>(sort),
                           static_cast<QWidget*>(add), static_cast<QWidget*>(chevron)})
            header->addWidget(w);
        column->addLayout(header);

        figuresBox = new QWidget(this);
        figuresBox->setObjectName(QStringLiteral("dashboardFigures"));
        auto* figuresColumn = new QVBoxLayout(figuresBox);
        figuresColumn->setContentsMargins(0, 0, 4, 4);
        figuresColumn->setSpacing(8);
        divider = new QWidget(figuresBox);
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        figuresColumn->addWidget(divider);
        auto* columns = new QHBoxLayout;
        columns->setSpacing(12);
        left = new QVBoxLayout;
        right = new QVBoxLayout;
        left->setSpacing(6);
        right->setSpacing(6);
        left->addStretch(1);
        right->addStretch(1);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);
        figuresColumn->addLayout(columns);
        column->addWidget(figuresBox);
        for (const char* label : {"Balance", "Equity", "Bonus", "Credit"})
            cellFor(left, QString::fromLatin1(label)).box->hide();
        for (const char* label : {"Margin", "Free Margin", "Margin Level"})
            cellFor(right, QString::fromLatin1(label)).box->hide();
        figuresBox->hide();
        fade = new QGraphicsOpacityEffect(figuresBox);
        figuresBox->setGraphicsEffect(fade);
        reveal = new QVariantAnimation(this);
        reveal->setDuration(200);
        reveal->setEasingCurve(QEasingCurve::OutCubic);
        connect(reveal, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { showReveal(v.toDouble()); });
    }

    // The figures, as label over value, in their two columns.
    // The figures, as label over value, in their two columns; a row left out is hidden. Cells
    // are made once and then only change their texts, as the page rebuilds every second.
    using Row = std::tuple<QString, QString, QColor, bool>;
    void setFigures(const QList<Row>& leftRows, const QList<Row>& rightRows) {
        const AppColors& c = AppColors::current();
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, c.border);
        divider->setPalette(pal);
        for (Cell& cell : cells)
            cell.box->hide();
        for (auto [layout, rows] : {std::pair{left, &leftRows}, std::pair{right, &rightRows}}) {
            for (const auto& [label, value, colour, bold] : *rows) {
                Cell& cell = cellFor(layout, label);
                setLabelColour(cell.label, c.textSecondary);
                cell.value->setText(value);
                cell.value->setFont(AppTheme::font(12, bold ? QFont::Bold : QFont::Medium));
                setLabelColour(cell.value, colour);
                cell.box->setVisible(true);
            }
        }
    }

    // The figures fade in as the panel grows, and out as it shrinks, over 200 ms while shown.
    void setExpanded(bool expanded) {
        if (expanded == expanded_)
            return;
        expanded_ = expanded;
        reveal->stop();
        if (!isVisible()) {
            showReveal(expanded ? 1 : 0);
            return;
        }
        reveal->setStartValue(revealed);
        reveal->setEndValue(expanded ? 1.0 : 0.0);
        reveal->start();
    }

    std::function<void()> onToggle;
    AccountButton* account;
    QLabel* pnl;
    HeaderIcon* close;
    HeaderIcon* sort;
    HeaderIcon* add;
    HeaderIcon* chevron;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor::fromRgba(0xFF1A0A40));
        gradient.setColorAt(1, QColor::fromRgba(0xFF0A0020));
        p.setPen(QPen(QColor(255, 255, 255, 31), 1));
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && onToggle)
            onToggle();
    }

private:
    struct Cell {
        QWidget* box;
        QLabel* label;
        QLabel* value;
    };
    Cell& cellFor(QVBoxLayout* layout, const QString& label) {
        for (Cell& cell : cells) {
            if (cell.label->text() == label)
                return cell;
        }
        auto* box = new QWidget(figuresBox);
        box->setObjectName(QStringLiteral("figure_") + label);
        auto* cellColumn = new QVBoxLayout(box);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(1);
        auto* l = plainLabel(label, AppTheme::font(10), box);
        auto* v = plainLabel(QString(), AppTheme::font(12, QFont::Medium), box);
        v->setObjectName(QStringLiteral("value"));
        cellColumn->addWidget(l);
        cellColumn->addWidget(v);
        // Before the column's closing stretch.
        layout->insertWidget(layout->count() - 1, box);
        cells.push_back({box, l, v});
        return cells.back();
    }

    void showReveal(double t) {
        revealed = t;
        chevron->setTurn(t);
        fade->setOpacity(t);
        if (t <= 0 && !expanded_) {
            figuresBox->hide();
            return;
        }
        figuresBox->setMaximumHeight(t >= 1 ? QWIDGETSIZE_MAX
                                            : int(std::ceil(t * figuresBox->sizeHint().height())));
        figuresBox->show();
    }

    std::vector<Cell> cells;
    QVariantAnimation* reveal;
    QGraphicsOpacityEffect* fade;
    double revealed = 0;
    bool expanded_ = false;
    QWidget* figuresBox;
    QWidget* divider;
    QVBoxLayout* left;
    QVBoxLayout* right;
};

// ---------------------------------------------------------------------------------------------
// Compact summary

class SummaryStrip : public QWidget {
public:
    explicit SummaryStrip(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("compactSummary"));
        setAttribute(Qt::WA_StyledBackground);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(6);
        count = plainLabel(QString(), AppTheme::font(12, QFont::DemiBold), this);
        count->setObjectName(QStringLiteral("summaryCount"));
        best = plainLabel(QString(), AppTheme::font(12, QFont::Bold), this);
        best->setObjectName(QStringLiteral("summaryBest"));
        bestSub = plainLabel(QString(), AppTheme::font(10), this);
        worst = plainLabel(QString(), AppTheme::font(12, QFont::Bold), this);
        worst->setObjectName(QStringLiteral("summaryWorst"));
        worstSub = plainLabel(QString(), AppTheme::font(10), this);
        row->addWidget(count);
        row->addStretch(1);
        row->addWidget(best);
        row->addWidget(bestSub);
        row->addSpacing(8);
        row->addWidget(worst);
        row->addWidget(worstSub);
    }

    void setSummary(const Summary& sum) {
        const AppColors& c = AppColors::current();
        // Restyled only when the theme changed: a style sheet costs a re-polish of the strip.
        const QString style =
            QStringLiteral("#compactSummary { background: %1; border: 1px "
                           "solid %2; border-radius: 10px; }")
                .arg(c.cardBackground.name(), withOpacity(c.border, 0.5).name(QColor::HexArgb));
        if (style != styleSheet())
            setStyleSheet(style);
        count->setText(QStringLiteral("%1 pos  %2L").arg(sum.count).arg(sum.lots, 0, 'f', 2));
        setLabelColour(count, c.textSecondary);
        best->setText(QStringLiteral("▲") + QString::number(sum.bestProfit, 'f', 1));
        bestSub->setText(sum.bestSymbol);
        worst->setText(QStringLiteral("▼") + QString::number(sum.worstProfit, 'f', 1));
        worstSub->setText(sum.worstSymbol);
        setLabelColour(best, c.positive);
        setLabelColour(bestSub, withOpacity(c.positive, 0.5));
        setLabelColour(worst, c.negative);
        setLabelColour(worstSub, withOpacity(c.negative, 0.5));
    }

    QLabel* count;
    QLabel* best;
    QLabel* bestSub;
    QLabel* worst;
    QLabel* worstSub;
};

// ---------------------------------------------------------------------------------------------
// Lists

// A scrolling column of items with room below the last one. Only the cards in view, and a
// screen's height above and below it, exist: scrolling builds those that come near and drops
// those that leave, so a long list costs the same per quote as a short one. Cards are kept by
// their id text and refreshed in place, so a rebuild on every quote neither recreates them nor
// loses what is expanded or swiped.
class ItemList : public QScrollArea {
public:
    using Make = std::function<QWidget*(const QJsonObject&, const QuoteMap&, QWidget*)>;
    using Refresh = std::function<void(QWidget*, const QJsonObject&, const QuoteMap&)>;

    explicit ItemList(QWidget* parent)
        : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        content_ = new QWidget(this);
        content_->setAutoFillBackground(false);
        setWidget(content_);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
    }

    // Shows the items in order.
    void setItems(const QList<QJsonObject>& items, const QuoteMap& quotes, Make make,
                  Refresh refresh) {
        items_ = items;
        quotes_ = quotes;
        make_ = std::move(make);
        refresh_ = std::move(refresh);
        keys_.clear();
        keys_.reserve(items.size());
        QSet<QString> seen;
        for (const QJsonObject& item : items) {
            QString key = idText(item);
            // Two records with one id still get a card each.
            while (seen.contains(key))
                key += QLatin1Char('\x1f');
            seen.insert(key);
            keys_ << key;
        }
        if (!built_) {
            for (QWidget* card : std::as_const(cards_))
                dropCard(card);
            cards_.clear();
            heights_.clear();
            built_ = true;
        }
        place();
    }
    int count() const { return int(items_.size()); }
    // The next setItems builds the cards again (their colours follow the theme of that moment).
    void reset() { built_ = false; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        place();
    }
    void showEvent(QShowEvent* event) override {
        QScrollArea::showEvent(event);
        if (stale_)
            place();
    }

private:
    static constexpr int topMargin = 4;
    static constexpr int bottomMargin = 80;
    static constexpr int spacing = 4;
    // Until a card of the item has been built, its height is taken to be a collapsed card's.
    static constexpr int assumedHeight = 62;

    // A card may be the one whose tap led here: it goes once the event is over.
    static void dropCard(QWidget* card) {
        card->hide();
        card->deleteLater();
    }

    // Lays the items out, building or refreshing those near the view and dropping the others.
    void place() {
        if (placing_)
            return;
        // The list of the other tab waits until it shows: its cards would be refreshed on every
        // quote for nobody.
        if (!isVisible()) {
            stale_ = true;
            return;
        }
        stale_ = false;
        placing_ = true;
        const int width = viewport()->width();
        const int viewTop = verticalScrollBar()->value();
        const int reach = std::max(viewport()->height(), 1);
        const int nearTop = viewTop - reach;
        const int nearBottom = viewTop + viewport()->height() + reach;
        QHash<QString, QWidget*> kept;
        QHash<QString, int> heights;
        int y = topMargin;
        for (qsizetype i = 0; i < items_.size(); ++i) {
            const QString& key = keys_.at(i);
            int height = heights_.value(key, assumedHeight);
            if (y + height > nearTop && y < nearBottom) {
                QWidget* card = cards_.take(key);
                if (card)
                    refresh_(card, items_.at(i), quotes_);
                else
                    card = make_(items_.at(i), quotes_, content_);
                height = card->sizeHint().height();
                card->setGeometry(0, y, width, height);
                if (card->isHidden())
                    card->show();
                kept.insert(key, card);
            }
            heights.insert(key, height);
            y += height + spacing;
        }
        for (QWidget* card : std::as_const(cards_))
            dropCard(card);
        cards_ = kept;
        heights_ = heights;
        const int total = items_.isEmpty() ? 0 : y - spacing + bottomMargin;
        if (content_->size() != QSize(width, total))
            content_->resize(width, total);
        placing_ = false;
        // A shorter column may have pulled the view up past the cards just placed.
        if (verticalScrollBar()->value() != viewTop)
            place();
    }

    QWidget* content_;
    QList<QJsonObject> items_;
    QStringList keys_;
    QuoteMap quotes_;
    Make make_;
    Refresh refresh_;
    QHash<QString, QWidget*> cards_;
    QHash<QString, int> heights_;
    bool built_ = false;
    bool placing_ = false;
    bool stale_ = false;
};

} // namespace trades_tab

using namespace trades_tab;

// ---------------------------------------------------------------------------------------------
// Page

namespace {} // namespace

TradesScreen::TradesScreen(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 0);
    column->setSpacing(8);

    dashboard_ = new Dashboard(this);
    column->addWidget(dashboard_);
    dashboard_->onToggle = [this] { setDashboardExpanded(!dashboardExpanded_); };
    connect(dashboard_->account, &QAbstractButton::clicked, this, [this] { showAccountSwitch(); });
    connect(dashboard_->close, &QAbstractButton::clicked, this,
            [this] { showSmartCloseSheet(positions_); });
    connect(dashboard_->sort, &QAbstractButton::clicked, this, [this] { openSortDrawer(); });
    connect(dashboard_->add, &QAbstractButton::clicked, this, [this] { openNewOrderDrawer(); });

    ui_kit::SegmentedTabs::Look tabLook;
    tabLook.height = 32;
    tabLook.radius = 10;
    tabLook.padding = 2;
    tabLook.highlight = [](const AppColors& c) { return withOpacity(c.accent, 0.6); };
    tabLook.textPx = 12;
    tabs_ = new ui_kit::SegmentedTabs({i18n::tr("open_positions"), i18n::tr("pending_orders")},
                                      tabLook, this);
    tabs_->setObjectName(QStringLiteral("tradesTabBar"));
    column->addWidget(tabs_);
    // Also a tap on the tab already shown closes what was swiped or expanded.
    connect(tabs_, &ui_kit::SegmentedTabs::tapped, this, [this](int index) { setTabIndex(index); });

    summary_ = new SummaryStrip(this);
    column->addWidget(summary_);
    summary_->hide();

    lists_ = new QStackedWidget(this);
    positionsList_ = new ItemList(lists_);
    pendingList_ = new ItemList(lists_);
    // Only a list with items can be pulled: the empty states stand outside the pull.
    const auto pullable = [this](ItemList* list, const char* name) {
        auto* pull = new ui_kit::PullToRefresh(
            list, [this] { return refresh(); }, lists_);
        pull->setObjectName(QString::fromLatin1(name));
        return pull;
    };
    positionsPull_ = pullable(positionsList_, "positionsList");
    pendingPull_ = pullable(pendingList_, "pendingList");
    positionsEmpty_ = emptyState(false, i18n::tr("no_trades"), lists_);
    pendingEmpty_ = emptyState(true, QStringLiteral("No pending orders"), lists_);
    QAbstractButton* retry = nullptr;
    readFailed_ = readFailedState(&retry, lists_);
    connect(retry, &QAbstractButton::clicked, this, [] {
        if (state::ProviderScope::hasCurrent())
            state::ProviderScope::current().invalidate(accountOverviewProvider);
    });
    for (QWidget* w : {positionsPull_, pendingPull_, positionsEmpty_, pendingEmpty_, readFailed_})
        lists_->addWidget(w);
    column->addWidget(lists_, 1);

    auto& scope = state::ProviderScope::current();
    scope.watch(userAccountsProvider, this,
                [this](const state::AsyncValue<QJsonArray>&) { scheduleBuild(); });
    scope.watch(selectedAccountProvider, this, [this](qint64) { scheduleBuild(); });
    scope.watch(accountOverviewProvider, this,
                [this](const state::AsyncValue<OverviewSnapshotRecord>&) { scheduleBuild(); });
    scope.watch(marketFeedProvider, this,
                [this](const state::AsyncValue<QuoteMap>&) { scheduleBuild(); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        positionsList_->reset();
        pendingList_->reset();
        scheduleBuild();
    });

    loadInstruments();
    build();
}

TradesScreen::~TradesScreen() = default;

void TradesScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        tabs_->setLabel(0, i18n::tr("open_positions"));
        tabs_->setLabel(1, i18n::tr("pending_orders"));
        scheduleBuild();
    }
    QWidget::changeEvent(event);
}

QCoro::Task<> TradesScreen::loadInstruments() {
    QPointer<TradesScreen> self(this);
    QStringList symbols;
    try {
        const QJsonArray records = co_await ApiService::instance().getInstruments();
        symbols = trade_symbols::instrumentSymbols(records);
    } catch (...) {
        symbols = trade_symbols::fallbackInstruments();
    }
    if (!self)
        co_return;
    instruments_ = symbols;
}

void TradesScreen::build() {
    auto& scope = state::ProviderScope::current();
    const auto accounts = scope.read(userAccountsProvider);
    const qint64 selected = scope.read(selectedAccountProvider);
    const auto overview = scope.read(accountOverviewProvider);
    const auto snapshot = account_overview::snapshotFor(overview, selected);
    // Only a failure with nothing read before for this account: a later failed poll keeps the
    // last snapshot on show.
    overviewFailed_ = !snapshot && overview.hasError();
    const auto feed = scope.read(marketFeedProvider);
    buildFrom(accounts.data, selected, snapshot, feed.hasValue() ? feed.value() : QuoteMap{});
}

void TradesScreen::buildFrom(const std::optional<QJsonArray>& accounts, qint64 selected,
                             const std::optional<OverviewSnapshotRecord>& snapshot,
                             const QuoteMap& quotes) {
    shown_ = resolveAccount(accounts, selected, snapshot);
    if (shown_.choose) {
        // After the build, and through the state alone: an automatic choice is not stored.
        const qint64 chosen = shown_.shownId;
        QMetaObject::invokeMethod(
            this,
            [chosen] {
                if (!state::ProviderScope::hasCurrent())
                    return;
                state::ProviderScope::current().notifier(selectedAccountProvider).setState(chosen);
            },
            Qt::QueuedConnection);
    }

    const QJsonArray open = snapshot ? snapshot->openTrades : QJsonArray{};
    positions_ = sortedPositions(open, sortKey_, sortAscending_);
    pending_.clear();
    if (snapshot) {
        for (const QJsonValue& v : snapshot->pendingOrders)
            pending_ << v.toObject();
    }
    figures_ = computeFigures(shown_.record, open, quotes);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::current().pageBackground);
    setPalette(pal);

    fillDashboard();
    tabs_->setCount(0, int(positions_.size()));
    tabs_->setCount(1, int(pending_.size()));
    tabs_->setCurrentIndex(tabIndex_);
    summary_->setVisible(tabIndex_ == 0 && positions_.size() > 1);
    if (summary_->isVisibleTo(this))
        summary_->setSummary(summarize(positions_));
    fillLists(quotes);
}

void TradesScreen::fillDashboard() {
    const AppColors& c = AppColors::current();
    const Figures& f = figures_;
    dashboard_->account->setText(shown_.label);
    dashboard_->account->updateGeometry();
    dashboard_->pnl->setText(signedMoney(f.floatingPnl));
    setLabelColour(dashboard_->pnl, f.floatingPnl >= 0 ? c.positive : c.negative);
    if (overviewFailed_) {
        // No total of positions that were never read.
        dashboard_->pnl->setText(QStringLiteral("—"));
        setLabelColour(dashboard_->pnl, withOpacity(c.textSecondary, 0.8));
    }
    dashboard_->close->setVisible(!positions_.isEmpty());

    const QColor plain = withOpacity(c.textSecondary, 0.8);
    const auto amount = [](const std::optional<double>& v) {
        return v ? money(*v) : QStringLiteral("—");
    };
    using Row = Dashboard::Row;
    QList<Row> left{{QStringLiteral("Balance"), money(f.balance), plain, false},
                    {QStringLiteral("Equity"), money(f.equity), plain, true}};
    if (f.bonus > 0)
        left << Row{QStringLiteral("Bonus"), money(f.bonus), QColor::fromRgba(gold), false};
    if (f.credit > 0)
        left << Row{QStringLiteral("Credit"), money(f.credit), QColor::fromRgba(gold), false};
    const bool freeNegative = f.freeMargin && *f.freeMargin < 0;
    QList<Row> right{{QStringLiteral("Margin"), amount(f.margin), plain, false},
                     {QStringLiteral("Free Margin"), amount(f.freeMargin),
                      freeNegative ? c.negative : plain, false},
                     {QStringLiteral("Margin Level"), marginLevelText(f.marginLevel),
                      toneColour(marginLevelTone(f.marginLevel), 0.8), false}};
    dashboard_->setFigures(left, right);
    dashboard_->setExpanded(dashboardExpanded_);
}

void TradesScreen::fillLists(const QuoteMap& quotes) {
    const auto refresh = [this](QWidget* card, const QJsonObject& item, const QuoteMap& q) {
        if (auto* itemCard = qobject_cast<ItemCard*>(card))
            refreshCard(itemCard, item, q);
    };
    positionsList_->setItems(
        positions_, quotes,
        [this](const QJsonObject& p, const QuoteMap& q, QWidget* parent) {
            return tradeCard(p, q, parent);
        },
        refresh);
    pendingList_->setItems(
        pending_, quotes,
        [this](const QJsonObject& o, const QuoteMap& q, QWidget* parent) {
            return pendingCard(o, q, parent);
        },
        refresh);
    const AppColors& c = AppColors::current();
    for (QWidget* empty : {positionsEmpty_, pendingEmpty_}) {
        if (auto* text = empty->findChild<QLabel*>(QStringLiteral("emptyText")))
            setLabelColour(text, withOpacity(c.textSecondary, 0.7));
    }
    if (auto* text = readFailed_->findChild<QLabel*>(QStringLiteral("readFailedText")))
        setLabelColour(text, c.negative);
    QWidget* shown = nullptr;
    if (overviewFailed_)
        shown = readFailed_;
    else if (tabIndex_ == 0)
        shown = positions_.isEmpty() ? positionsEmpty_ : positionsPull_;
    else
        shown = pending_.isEmpty() ? pendingEmpty_ : pendingPull_;
    lists_->setCurrentWidget(shown);
}

QWidget* TradesScreen::tradeCard(const QJsonObject& position, const QuoteMap& quotes,
                                 QWidget* parent) {
    return makeCard(ItemCard::Kind::position, position, quotes, parent);
}

QWidget* TradesScreen::pendingCard(const QJsonObject& order, const QuoteMap& quotes,
                                   QWidget* parent) {
    return makeCard(ItemCard::Kind::pending, order, quotes, parent);
}

ItemCard* TradesScreen::makeCard(ItemCard::Kind kind, const QJsonObject& item,
                                 const QuoteMap& quotes, QWidget* parent) {
    auto* card = new ItemCard(kind, parent);
    refreshCard(card, item, quotes);
    connect(card, &ItemCard::tapped, this, [this](const QString& id) { onTapTrade(id); });
    connect(card, &ItemCard::swiped, this, [this](const QString& id, SwipeSide side) {
        if (side == SwipeSide::none) {
            resetSwipe();
            return;
        }
        if (side == SwipeSide::left)
            platform::haptics::mediumImpact();
        else
            platform::haptics::selectionClick();
        setSwiped(id, side == SwipeSide::left ? QStringLiteral("left") : QStringLiteral("right"));
    });
    connect(card, &ItemCard::longPressed, this,
            [this](const QJsonObject& record, const QPoint& at) { showCopyMenu(record, at); });
    connect(card, &ItemCard::chartClicked, this, [this](const QString& symbol) {
        resetSwipe();
        openChart(symbol);
    });
    if (kind == ItemCard::Kind::position) {
        connect(card, &ItemCard::editClicked, this, [this](const QJsonObject& record) {
            resetSwipe();
            openEditModal(record);
        });
        connect(card, &ItemCard::confirmClicked, this, [this](const QJsonObject& record) {
            const PositionFacts f = positionFacts(record, {});
            confirmClose(f.id, f.side, f.symbol, f.lots);
        });
    } else {
        connect(card, &ItemCard::editClicked, this, [this](const QJsonObject& record) {
            resetSwipe();
            openEditPendingModal(record);
        });
        connect(card, &ItemCard::confirmClicked, this,
                [this](const QJsonObject& record) { confirmCancelOrder(idText(record)); });
        connect(card, &ItemCard::executeClicked, this,
                [this](const QJsonObject& record) { executePendingNow(record); });
    }
    return card;
}

void TradesScreen::refreshCard(ItemCard* card, const QJsonObject& item, const QuoteMap& quotes) {
    const QString id = idText(item);
    SwipeSide side = SwipeSide::none;
    if (swipedId_ == id)
        side = swipeSide_ == QLatin1String("left") ? SwipeSide::left : SwipeSide::right;
    card->setItem(item, quotes, expandedId_ == id, side);
}

void TradesScreen::onTapTrade(const QString& id) {
    if (swipedId_) {
        resetSwipe();
        return;
    }
    platform::haptics::selectionClick();
    if (expandedId_ == id)
        expandedId_.reset();
    else
        expandedId_ = id;
    build();
}

void TradesScreen::resetSwipe() {
    setSwiped(std::nullopt, std::nullopt);
}

void TradesScreen::openChart(const QString& symbol) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cardChartPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui_kit::PageHeader(symbol, page));
    column->addWidget(new ChartScreen(symbol, true, page), 1);
    navigator->push(page);
}

void TradesScreen::showCopyMenu(const QJsonObject& item, const QPoint& globalPos) {
    const AppColors& c = AppColors::current();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("copyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setWindowFlag(Qt::FramelessWindowHint);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: #1A1A1A; border-radius: 10px; padding: 4px 0; }"
                       "QMenu::item { height: 36px; padding: 0 16px; font-size: 12px;"
                       " color: %1; background: transparent; }"
                       "QMenu::item:selected { background: rgba(255,255,255,0.06); }")
            .arg(withOpacity(c.textSecondary, 0.85).name(QColor::HexArgb)));
    QPointer<TradesScreen> self(this);
    for (const CopyItem& entry : copyMenuItems(item)) {
        QAction* action = menu->addAction(entry.label);
        const QString text = entry.text;
        connect(action, &QAction::triggered, this, [this, text] {
            platform::clipboard::setText(text);
            platform::haptics::lightImpact();
            SnackBar::clear(this);
            SnackBar::Options options;
            options.background = AppColors::current().accent;
            options.durationMs = 1000;
            SnackBar::show(this, QStringLiteral("Copied: ") + text, options);
        });
    }
    menu->popup(globalPos);
}

void TradesScreen::setTabIndex(int index) {
    platform::haptics::selectionClick();
    tabIndex_ = index;
    swipedId_.reset();
    swipeSide_.reset();
    expandedId_.reset();
    build();
}

void TradesScreen::setDashboardExpanded(bool expanded) {
    dashboardExpanded_ = expanded;
    dashboard_->setExpanded(expanded);
}

void TradesScreen::setSort(const QString& key, bool ascending) {
    sortKey_ = key;
    sortAscending_ = ascending;
    build();
}

void TradesScreen::setExpandedId(std::optional<QString> id) {
    expandedId_ = std::move(id);
    build();
}

void TradesScreen::setSwiped(std::optional<QString> id, std::optional<QString> side) {
    // One state change, one build.
    swipedId_ = std::move(id);
    swipeSide_ = std::move(side);
    build();
}

QCoro::Task<> TradesScreen::refresh() {
    platform::haptics::mediumImpact();
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.invalidate(accountOverviewProvider);
        scope.invalidate(userAccountsProvider);
    }
    // The spinner stays a moment; the new snapshot follows with the overview's own period.
    co_await state::waitFor(this, refreshHold);
}

// ---------------------------------------------------------------------------------------------
// New order

void TradesScreen::openNewOrderDrawer() {
    closeNewOrderDrawer();
    auto* sheet = new NewOrderSheet(instruments_, [] {
        if (!state::ProviderScope::hasCurrent())
            return QuoteMap{};
        const auto feed = state::ProviderScope::current().read(marketFeedProvider);
        return feed.hasValue() ? feed.value() : QuoteMap{};
    });
    sheet->setObjectName(QStringLiteral("newOrderSheet"));
    connect(sheet, &NewOrderSheet::submitted, this,
            [this](const OrderRequest& order) { executeTrade(order); });
    sheet_ = sheet;
    sheet->setBusy(orderInFlight_);
    ui_kit::BottomSheet::Options options;
    options.radius = 15;
    sheetFrame_ = ui_kit::BottomSheet::open(this, sheet, options);
}

void TradesScreen::closeNewOrderDrawer() {
    if (sheetFrame_)
        sheetFrame_->close();
    sheetFrame_ = nullptr;
    sheet_ = nullptr;
}

QCoro::Task<> TradesScreen::executeTrade(OrderRequest order) {
    QPointer<TradesScreen> self(this);
    if (orderInFlight_)
        co_return;
    const qint64 account = state::ProviderScope::current().read(selectedAccountProvider);
    if (account == 0) {
        SnackBar::clear(this);
        SnackBar::show(this, QStringLiteral("Select an account first"));
        co_return;
    }
    // One order at a time: the sheet's buttons wait for the answer.
    orderInFlight_ = true;
    QPointer<NewOrderSheet> sheet = sheet_;
    if (sheet)
        sheet->setBusy(true);
    std::optional<QString> error;
    bool unknown = false;
    try {
        co_await ApiService::instance().openTrade(account, order.symbol, order.side, order.lots,
                                                  order.sl, order.tp, order.entryPrice,
                                                  order.orderType);
    } catch (const ApiException& e) {
        error = e.toString();
        unknown = outcome::isUnknown(e);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = outcome::textForm(QStringLiteral("Trade Failed"));
    }
    if (unknown && self) {
        // The order may stand: the sheet waits, busy, until the positions have been read again,
        // then gives way to the cards, which show whether it was placed.
        co_await trade_actions::recheckPositions(this);
        if (!self)
            co_return;
        orderInFlight_ = false;
        if (sheet_)
            sheet_->setBusy(false);
        if (sheet && sheet == sheet_)
            closeNewOrderDrawer();
        co_return;
    }
    if (!error && state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.invalidate(accountOverviewProvider);
        scope.invalidate(userAccountsProvider);
    }
    if (!self)
        co_return;
    orderInFlight_ = false;
    // The sheet on screen now, which may be one opened again while the order was out.
    if (sheet_)
        sheet_->setBusy(false);
    SnackBar::clear(this);
    if (error) {
        // The sheet stays open with what was typed, so the order can be corrected and sent again.
        SnackBar::showError(this, QStringLiteral("Failed: ") + *error);
        co_return;
    }
    if (sheet && sheet == sheet_)
        closeNewOrderDrawer();
    SnackBar::showSuccess(this, order.side + QLatin1Char(' ') + order.symbol);
}
