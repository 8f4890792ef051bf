/*
 * Shows the closed trades of the selected account as a page of filters, summary figures and a
 * table, and polls the server for them. A finished read replaces the rows, and the user's clicks
 * and typing change the view or the expanded row; both end in build(), which filters the rows
 * again and hands the result to the widgets. loaded_ tells that a read has ended, listRead_ that
 * one has succeeded, and the two together decide between spinner, dashes and figures. fetching_
 * keeps reads from overlapping, and disposed_ stops work once destruction has begun. Pages, chips
 * and cards are addressed by index, so the order in which they are created matters.
 */
#include "screens/desktop/history/desktop_history_screen.h"

#include "app/app_theme.h"
#include "platform/clipboard.h"
#include "providers/desktop_selected_account.h"
#include "screens/desktop/desktop_panel_kit.h"
#include "screens/desktop/history/desktop_history_table.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/poll_clock.h"
#include "state/providers.h"
#include "widgets/reading_order.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace closed_trades;
using panel_kit::Icon;

namespace {

// The meaning of a figure. It becomes a colour while painting, so a card needs no more than a
// repaint when the theme changes.
enum class Tone { positive, negative, accent, primary, secondary };

// A figure nobody has read yet: the history has not come, or its read failed.
const QString kUnknownFigure = QStringLiteral("—");

QColor toneColor(Tone tone, const AppColors& c) {
    switch (tone) {
    case Tone::positive:
        return c.positive;
    case Tone::negative:
        return c.negative;
    case Tone::accent:
        return c.accent;
    case Tone::primary:
        return c.textPrimary;
    case Tone::secondary:
        return c.textSecondary;
    }
    return c.textPrimary;
}

// One summary figure: icon and label, the value large, an optional sub-line.
class StatCard : public QWidget {
public:
    StatCard(const QString& label, QWidget* parent)
        : QWidget(parent)
        , label_(label) {
        setObjectName(QStringLiteral("stat:") + label);
        // StatGrid::place takes the height of its rows from the first card, so the cards must all
        // have this one height.
        setFixedHeight(86);
        // The width is left entirely to the grid, which sets each card's geometry itself.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void set(QString value, Tone tone, Icon icon, QString sub = {}) {
        value_ = std::move(value);
        tone_ = tone;
        icon_ = icon;
        sub_ = std::move(sub);
        update();
        // A longer value may need a wider card, and with it fewer columns in the grid.
        if (onChanged)
            onChanged();
    }
    // The width that shows the label, the value and the sub-line whole.
    int neededWidth() const {
        // The fonts must be those paintEvent uses, or the grid would reserve the wrong room.
        const int label = QFontMetrics(AppTheme::font(11, QFont::Medium)).horizontalAdvance(label_);
        const int value = QFontMetrics(AppTheme::font(20, QFont::Bold)).horizontalAdvance(value_);
        const int sub = QFontMetrics(AppTheme::font(11)).horizontalAdvance(sub_);
        // 20 is the icon's 14 pixels and a gap of 6, and 28 the two side margins of 14. A value
        // 100 wide under a shorter label and sub-line thus asks for 128.
        return std::max({label + 20, value, sub}) + 28;
    }
    // Filled by StatGrid::add and empty until then, hence the test before the call in set.
    std::function<void()> onChanged;
    const QString& value() const { return value_; }
    const QString& sub() const { return sub_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        panel_kit::paintCard(p, rect(), c.cardBackground, c.border, 0.8, 10);
        const QRect inner = rect().adjusted(14, 12, -14, -12);
        // Laid out from the reading start and mirrored here once; the value is one figure.
        const ui_kit::Mirror mirror(this);
        const int start = mirror(Qt::AlignLeft | Qt::AlignVCenter);
        panel_kit::paintIcon(p, icon_, mirror(QRectF(inner.left(), inner.top() + 1, 14, 14)),
                             c.textSecondary);
        p.setFont(AppTheme::font(11, QFont::Medium));
        p.setPen(c.textSecondary);
        const QRect labelBox(inner.left() + 20, inner.top(), inner.width() - 20, 16);
        p.drawText(mirror(labelBox), start,
                   p.fontMetrics().elidedText(label_, Qt::ElideRight, labelBox.width()));
        p.setFont(AppTheme::font(20, QFont::Bold));
        p.setPen(toneColor(tone_, c));
        const QRect valueBox(inner.left(), inner.top() + 20, inner.width(), 28);
        // A value is shortened when even a single column is narrower than neededWidth asks for.
        p.drawText(mirror(valueBox), start | ui_kit::leftToRightRun,
                   p.fontMetrics().elidedText(value_, Qt::ElideRight, valueBox.width()));
        if (!sub_.isEmpty()) {
            p.setFont(AppTheme::font(11));
            p.setPen(c.textSecondary);
            p.drawText(mirror(QRect(inner.left(), inner.top() + 48, inner.width(), 14)),
                       start | ui_kit::leftToRightRun, sub_);
        }
    }

private:
    QString label_;
    QString value_;
    Tone tone_ = Tone::primary;
    Icon icon_ = Icon::barChart;
    QString sub_;
};

// The stat cards in rows of equal columns: as many columns as leave every card room for its
// figures, so that a narrow centre stacks them in two rows rather than cutting their values.
class StatGrid : public QWidget {
public:
    explicit StatGrid(QWidget* parent)
        : QWidget(parent) {
        // The height is fixed to what heightForWidth returns, so the page's layout gives spare
        // height to other widgets.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void add(StatCard* card) {
        card->setParent(this);
        // Called at each StatCard::set. updateGeometry tells the page's layout that the height may
        // differ, and place moves the cards at once, as a change without a resize would otherwise
        // leave them where they were.
        card->onChanged = [this] {
            updateGeometry();
            place(width(), true);
        };
        cards_.append(card);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    // Measuring is the same calculation as placing, without moving anything, so the height
    // promised and the height used agree.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return QSize(600, heightForWidth(600)); }
    // A minimum width of 0 keeps the cards from holding the page open; they wrap instead.
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width())); }

protected:
    void resizeEvent(QResizeEvent*) override {
        place(width(), true);
        // A change of the column count changes the height the rows need.
        if (height() != heightForWidth(width()))
            updateGeometry();
    }

private:
    static constexpr int gap = 8;

    // Returns the height needed for the width and, with apply set, moves the cards as well. It can
    // be const because it changes the cards through their pointers and no member of the grid.
    int place(int width, bool apply) const {
        const int n = int(cards_.size());
        if (n == 0)
            return 0;
        int least = 0;
        for (const StatCard* card : cards_)
            least = std::max(least, card->neededWidth());
        // Starts with all cards in one row and drops a column until the neediest card fits, or one
        // column is left. Five cards needing 128 in a width of 600 get 113 in five columns, which
        // is too little, and 144 in four.
        int columns = n;
        while (columns > 1 && (width - (columns - 1) * gap) / columns < least)
            --columns;
        const int columnWidth = std::max(0, (width - (columns - 1) * gap) / columns);
        const int cardHeight = cards_.first()->height();
        // Rounds up, so that five cards in four columns take (5 + 4 - 1) / 4 = 2 rows.
        const int rows = (n + columns - 1) / columns;
        if (apply) {
            for (int i = 0; i < n; ++i) {
                const int row = i / columns;
                const int col = i % columns;
                cards_[i]->setGeometry(col * (columnWidth + gap), row * (cardHeight + gap),
                                       columnWidth, cardHeight);
            }
        }
        // The gaps lie between rows and not around them: two rows of 86 give 180.
        return rows * cardHeight + (rows - 1) * gap;
    }

    QList<StatCard*> cards_;
};

// The filter card's two groups, period and sort: on one line with the sort group at the end
// while both fit, else the sort group on a line of its own.
class FilterStrip : public QWidget {
public:
    FilterStrip(QWidget* first, QWidget* second, QWidget* parent)
        : QWidget(parent)
        , first_(first)
        , second_(second) {
        // Both groups become children of the strip, which positions them itself without a layout.
        first_->setParent(this);
        second_->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override {
        // Exactly the width at which place still finds room for one line.
        const int w = first_->sizeHint().width() + gap + second_->sizeHint().width();
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override {
        // The wider group alone sets the minimum, since below the one-line width the groups stand
        // under each other.
        const int w = std::max(first_->sizeHint().width(), second_->sizeHint().width());
        return QSize(w, heightForWidth(w));
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        place(width(), true);
        // The height changes when the groups move between one line and two, and the surrounding
        // layout has to hear of it.
        if (height() != heightForWidth(width()))
            updateGeometry();
    }

private:
    static constexpr int gap = 12;

    int place(int width, bool apply) const {
        const QSize a = first_->sizeHint();
        const QSize b = second_->sizeHint();
        const int line = std::max(a.height(), b.height());
        // Groups of 400 and 200 pixels share a line from a width of 612 on. The size hints are
        // used and not the present sizes, so the answer does not depend on an earlier layout.
        const bool oneLine = a.width() + gap + b.width() <= width;
        if (apply) {
            first_->setGeometry(0, (line - a.height()) / 2, a.width(), a.height());
            if (oneLine)
                second_->setGeometry(width - b.width(), (line - b.height()) / 2, b.width(),
                                     b.height());
            else
                second_->setGeometry(0, line + 6, b.width(), b.height());
        }
        return oneLine ? line : a.height() + 6 + b.height();
    }

    QWidget* first_;
    QWidget* second_;
};

// "Export CSV": icon and label in the accent colour on a faint accent plate.
class ExportButton : public QAbstractButton {
public:
    explicit ExportButton(QWidget* parent)
        : QAbstractButton(parent) {
        setText(QStringLiteral("Export CSV"));
        setObjectName(QStringLiteral("exportCsv"));
        setCursor(Qt::PointingHandCursor);
        // Clicking the button leaves the keyboard focus where it was, for instance in the search
        // field.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(32);
    }
    QSize sizeHint() const override {
        // Left margin, icon, gap, text and right margin. paintEvent uses the same 12, 16 and 6, so
        // a change here has to be made there too.
        return QSize(
            12 + 16 + 6 +
                QFontMetrics(AppTheme::font(13, QFont::DemiBold)).horizontalAdvance(text()) + 14,
            32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = appColors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(c.accent, underMouse() ? 0.22 : 0.14));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        panel_kit::paintIcon(p, Icon::download, QRectF(12, (height() - 16) / 2.0, 16, 16),
                             c.accent);
        p.setFont(AppTheme::font(13, QFont::DemiBold));
        p.setPen(c.accent);
        p.drawText(rect().adjusted(12 + 16 + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    void enterEvent(QEnterEvent* e) override {
        // The plate's opacity depends on underMouse(), so entering and leaving must each ask for a
        // repaint.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

ThemedLabel* secondaryLabel(const QString& text, int size, QWidget* parent) {
    return new ThemedLabel(
        text, [](const AppColors& c) { return c.textSecondary; }, AppTheme::font(size), parent);
}

QWidget* centredSpinner(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    // Equal stretches above and below keep the spinner in the middle of whatever height the page
    // gets.
    column->addStretch(1);
    column->addWidget(new Spinner(22, 2, page), 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// periodChips_ is filled in this order and build() matches chip i with entry i, so the table also
// fixes which chip is marked as selected.
const std::pair<Period, QString> periodChoices[] = {
    {Period::all, QStringLiteral("All")},        {Period::today, QStringLiteral("Today")},
    {Period::week, QStringLiteral("1W")},        {Period::month, QStringLiteral("1M")},
    {Period::threeMonths, QStringLiteral("3M")}, {Period::custom, QStringLiteral("Custom")},
};

// Tied to sortChips_ by index in the same way.
const std::pair<SortKey, QString> sortChoices[] = {
    {SortKey::time, QStringLiteral("Time")},
    {SortKey::symbol, QStringLiteral("Symbol")},
    {SortKey::pnl, QStringLiteral("P/L")},
};

} // namespace

DesktopHistoryScreen::DesktopHistoryScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("desktopHistory"));
    SnackBar::setHost(this);
    // The order of adding gives the page numbers that build() uses: 0 for the spinner, 1 for the
    // content and 2 for the page without an account.
    pages_ = new QStackedLayout(this);
    pages_->addWidget(centredSpinner(this));

    auto* content = new QWidget(this);
    // Must come before the first build(), which uses the pill, the chips, the cards and the table
    // without testing for them.
    buildContent(content);
    pages_->addWidget(content);

    auto* none = new QWidget(this);
    auto* column = new QVBoxLayout(none);
    column->addStretch(1);
    column->addWidget(new panel_kit::Painted(
                          [](QPainter& p, const QRect& r) {
                              panel_kit::paintIcon(
                                  p, Icon::account, QRectF(r),
                                  withOpacity(AppColors::current().textSecondary, 0.4));
                          },
                          none),
                      0, Qt::AlignCenter);
    // Item 0 of the column is the stretch, so item 1 is the icon just added.
    column->itemAt(1)->widget()->setFixedSize(48, 48);
    auto* title = new ThemedLabel(
        QStringLiteral("No trading account selected"),
        [](const AppColors& c) { return c.textPrimary; }, AppTheme::font(15, QFont::DemiBold),
        none);
    title->setAlignment(Qt::AlignCenter);
    column->addSpacing(10);
    column->addWidget(title);
    auto* hint = secondaryLabel(
        QStringLiteral("Choose an account in the Buy/Sell panel on the right"), 12, none);
    hint->setAlignment(Qt::AlignCenter);
    column->addSpacing(4);
    column->addWidget(hint);
    column->addStretch(1);
    pages_->addWidget(none);

    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { update(); });

    // The account watch is registered with this object and not with the screen, which lets the
    // destructor end it before the widgets go.
    subscriptions_ = new QObject(this);
    if (state::ProviderScope::hasCurrent()) {
        state::ProviderScope::current().watch(desktopSelectedAccountProvider, subscriptions_,
                                              [this](qint64 id) {
                                                  // The id is stored before build() runs, because
                                                  // display() chooses the page by it.
                                                  accountId_ = id;
                                                  build();
                                              });
    }
    // Puts up the right page at once, also when there is no provider scope and so no watch.
    build();
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        if (!disposed_)
            startPolling();
    });
}

DesktopHistoryScreen::~DesktopHistoryScreen() {
    // Set first, so that anything still reaching fetchOnce or toast during the teardown returns at
    // once.
    disposed_ = true;
    delete subscriptions_;
    subscriptions_ = nullptr;
    // Stops further ticks from calling into a screen that is being taken apart.
    delete pollTimer_;
    pollTimer_ = nullptr;
}

void DesktopHistoryScreen::buildContent(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    // Header bar.
    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    auto* icon = new panel_kit::Painted(
        [](QPainter& p, const QRect& r) {
            panel_kit::paintIcon(p, Icon::receipt, QRectF(r), AppColors::current().textPrimary);
        },
        page);
    icon->setFixedSize(20, 20);
    header->addWidget(icon);
    header->addWidget(new ThemedLabel(
        QStringLiteral("Trade History"), [](const AppColors& c) { return c.textPrimary; },
        AppTheme::font(16, QFont::Bold), page));
    // The text is read while painting, so build() changes countText_, adjusts the width and asks
    // for a repaint; the pill keeps no copy.
    countPill_ = new panel_kit::Painted(
        [this](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.accent, 0.12));
            p.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
            p.setFont(AppTheme::font(11, QFont::DemiBold));
            p.setPen(c.accent);
            // An English count reads in its own order on a right-to-left page: "9 trades".
            p.drawText(r, Qt::AlignCenter | ui_kit::leftToRightRun, countText_);
        },
        page);
    countPill_->setObjectName(QStringLiteral("tradeCount"));
    // The height alone is fixed here, as the width follows the text and is set in build().
    countPill_->setFixedHeight(22);
    header->addWidget(countPill_);
    header->addStretch(0);
    auto* searchBox = new panel_kit::SearchBox(QStringLiteral("Search by symbol…"), 1, 1.4, page);
    // It gives up width before the title or the export button do.
    searchBox->setFixedHeight(32);
    // Together with the stretch of 1 below, the box takes the header's free width, though never
    // less than 120 or more than 220 pixels.
    searchBox->setMinimumWidth(120);
    searchBox->setMaximumWidth(220);
    searchBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    search_ = searchBox->edit();
    search_->setObjectName(QStringLiteral("historySearch"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Each real change filters the rows already in memory again; no request is sent.
        if (text != view_.query) {
            view_.query = text;
            build();
        }
    });
    header->addWidget(searchBox, 1);
    auto* exportButton = new ExportButton(page);
    connect(exportButton, &QAbstractButton::clicked, this, [this] { exportCsv(); });
    header->addWidget(exportButton);
    column->addLayout(header);

    // Filters row.
    auto* filters = new panel_kit::Painted(
        [](QPainter& p, const QRect& r) {
            const AppColors& c = AppColors::current();
            panel_kit::paintCard(p, r, c.cardBackground, c.border, 0.8, 10);
        },
        page);
    auto* strip = new QVBoxLayout(filters);
    strip->setContentsMargins(12, 8, 12, 8);
    // Each group keeps its chips at their natural width; the strip decides the lines.
    const auto group = [filters](const QString& title) {
        auto* box = new QWidget(filters);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Holds the box at its layout's size hint, so the box grows by itself when a chip's text
        // does, as "Custom ✓" does.
        row->setSizeConstraint(QLayout::SetFixedSize);
        row->addWidget(secondaryLabel(title, 12, box));
        row->addSpacing(2);
        return std::pair{box, row};
    };
    auto [periodBox, periodRow] = group(QStringLiteral("Period:"));
    for (const auto& [value, label] : periodChoices) {
        auto* chip = new panel_kit::Chip(label, panel_kit::Chip::Look::history, periodBox);
        // A plain copy for the lambda, as capturing a structured binding needs C++20.
        const Period period = value;
        connect(chip, &QAbstractButton::clicked, this, [this, period] { selectPeriod(period); });
        periodRow->addWidget(chip);
        periodChips_.append(chip);
    }
    auto [sortBox, sortRow] = group(QStringLiteral("Sort:"));
    for (const auto& [value, label] : sortChoices) {
        auto* chip = new panel_kit::Chip(label, panel_kit::Chip::Look::history, sortBox);
        // Copied for the same reason as the period above.
        const SortKey key = value;
        connect(chip, &QAbstractButton::clicked, this, [this, key] { selectSort(key); });
        sortRow->addWidget(chip);
        sortChips_.append(chip);
    }
    strip->addWidget(new FilterStrip(periodBox, sortBox, filters));
    column->addWidget(filters);

    // Stats row.
    auto* stats = new StatGrid(page);
    // This order is the cards' numbering: setStats and the icon list in build() go by it, and
    // statTexts takes card 1 for the win rate.
    for (const QString& label :
         {QStringLiteral("Net P/L"), QStringLiteral("Win Rate"), QStringLiteral("Gross P/L"),
          QStringLiteral("Swap"), QStringLiteral("Commission")}) {
        auto* card = new StatCard(label, stats);
        // From here on each set() of the card makes the grid check its columns again.
        stats->add(card);
        statCards_.append(card);
    }
    column->addWidget(stats);

    // Table area.
    auto* area = new QWidget(page);
    // Page 0 is the spinner and page 1 the table; the header, filters and cards stay visible while
    // the first read runs.
    tableArea_ = new QStackedLayout(area);
    tableArea_->addWidget(centredSpinner(area));
    // The table reports a row by its id and not its position, so an expanded row is found again
    // after sorting or a new answer.
    table_ = new history_table::TradeTable([this](const QString& id) { toggleRow(id); }, area);
    tableArea_->addWidget(table_);
    // The one stretching entry of the column, so the table area receives all height the rows above
    // leave.
    column->addWidget(area, 1);
}

void DesktopHistoryScreen::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), appColors(this).pageBackground);
}

DesktopHistoryScreen::Display DesktopHistoryScreen::display() const {
    // An id of 0 means that no account is selected, as in fetchOnce. A selected account shows the
    // content page even before its rows have come.
    if (accountId_ != 0)
        return Display::content;
    return loaded_ ? Display::noAccount : Display::waiting;
}

QList<ClosedTradeRow> DesktopHistoryScreen::filteredTrades() const {
    // Filters afresh with the present time at each call, so "Today" moves on with the clock and
    // rows without a readable close time keep counting as now.
    return shown(rows_, view_, QDateTime::currentMSecsSinceEpoch());
}

Stats DesktopHistoryScreen::currentStats() const {
    return stats(filteredTrades());
}

QStringList DesktopHistoryScreen::statTexts() const {
    QStringList texts;
    // The casts here and in build() and setStats rest on buildContent putting nothing but StatCard
    // objects into the list.
    for (QWidget* w : statCards_)
        texts << static_cast<StatCard*>(w)->value();
    // The win and loss counts come last, after the values of all cards.
    if (statCards_.size() > 1)
        texts << static_cast<StatCard*>(statCards_[1])->sub();
    return texts;
}

QString DesktopHistoryScreen::countText() const {
    return countText_;
}

// Brings the visible widgets in line with the members. It may be called after any change, as it
// works everything out again and keeps nothing from an earlier call.
void DesktopHistoryScreen::build() {
    if (!pages_)
        return;
    switch (display()) {
    case Display::waiting:
        pages_->setCurrentIndex(0);
        // The content page is hidden in this state, so its widgets keep what they last showed and
        // are brought up to date when it returns.
        return;
    case Display::noAccount:
        pages_->setCurrentIndex(2);
        return;
    case Display::content:
        pages_->setCurrentIndex(1);
        break;
    }

    const QList<ClosedTradeRow> rows = filteredTrades();
    // Until a read of this account's history has come, no figure is known: an account whose
    // read failed must not pass for one with no trades.
    const bool known = listRead_;
    // Gives "12 trades" after a successful read and "— trades" before one.
    countText_ =
        (known ? QString::number(rows.size()) : kUnknownFigure) + QStringLiteral(" trades");
    // Ten pixels on either side of the text, which must be measured in the font the pill paints
    // with.
    countPill_->setFixedWidth(
        QFontMetrics(AppTheme::font(11, QFont::DemiBold)).horizontalAdvance(countText_) + 20);
    countPill_->update();

    for (int i = 0; i < periodChips_.size(); ++i) {
        const Period value = periodChoices[i].first;
        periodChips_[i]->setSelected(view_.period == value);
        // The tick tells that a range has been confirmed, even while another period is selected.
        if (value == Period::custom)
            periodChips_[i]->setText(view_.custom ? QStringLiteral("Custom ✓")
                                                  : QStringLiteral("Custom"));
    }
    for (int i = 0; i < sortChips_.size(); ++i) {
        const bool selected = view_.sortKey == sortChoices[i].first;
        sortChips_[i]->setSelected(selected);
        // The arrow shows the direction on the active key alone: up for ascending, down for
        // descending.
        sortChips_[i]->setArrow(!selected       ? panel_kit::Chip::Arrow::none
                                : view_.sortAsc ? panel_kit::Chip::Arrow::up
                                                : panel_kit::Chip::Arrow::down);
    }

    auto card = [this](int i) { return static_cast<StatCard*>(statCards_[i]); };
    if (!known) {
        // One icon per card in the order of statCards_. The first is a neutral chart, since a
        // trend arrow would already tell the sign of an unknown figure.
        const Icon icons[] = {Icon::barChart, Icon::checkCircle, Icon::barChart, Icon::refresh,
                              Icon::receipt};
        for (int i = 0; i < statCards_.size(); ++i)
            card(i)->set(kUnknownFigure, Tone::secondary, icons[i]);
    } else {
        // The totals are those of the filtered rows, so they follow the period and the search.
        setStats(stats(rows));
    }

    // loaded_ is also set by a failed read, so the table with its error text replaces the spinner
    // in that case too.
    tableArea_->setCurrentIndex(loaded_ ? 1 : 0);
    // The expanded id and the error are passed again each time, which is how they survive a poll
    // or a change of filter.
    table_->setData(rows, expandedId_, error_);
}

void DesktopHistoryScreen::setStats(const Stats& s) {
    auto card = [this](int i) { return static_cast<StatCard*>(statCards_[i]); };
    // A net of exactly 0 is shown as positive, in keeping with the plus sign money() gives it.
    card(0)->set(money(s.net), s.net >= 0 ? Tone::positive : Tone::negative,
                 s.net >= 0 ? Icon::trendUp : Icon::trendDown);
    // Two wins and one loss give "66.7%" with "2W / 1L" beneath it.
    card(1)->set(fixed(s.winRate, 1) + QLatin1Char('%'), Tone::accent, Icon::checkCircle,
                 QString::number(s.wins) + QStringLiteral("W / ") + QString::number(s.losses) +
                     QLatin1Char('L'));
    card(2)->set(money(s.pnl), Tone::primary, Icon::barChart);
    card(3)->set(plainMoney(s.swap), Tone::primary, Icon::refresh);
    card(4)->set(plainMoney(s.comm), Tone::primary, Icon::receipt);
}

void DesktopHistoryScreen::startPolling() {
    // A second call replaces the timer, so two of them never run side by side; deleting a null
    // pointer does nothing.
    delete pollTimer_;
    // Reads at once, as otherwise the first rows would wait for the first tick.
    fetchOnce();
    pollTimer_ = state::PollClock::current().every(this, pollPeriod, [this] { fetchOnce(); });
}

// Started without being awaited (after the first frame and on every tick): catches everything.
QCoro::Task<> DesktopHistoryScreen::fetchOnce() {
    // A tick that arrives while a read is still open is skipped and not queued, so a slow answer
    // leads to fewer reads and not to overlapping ones.
    if (disposed_ || fetching_ || !state::ProviderScope::hasCurrent())
        co_return;
    const qint64 id = state::ProviderScope::current().read(desktopSelectedAccountProvider);
    if (id == 0)
        co_return;
    // The rows of the former account are dropped before the request goes out. The build() here
    // then shows the spinner and dashes, so one account's figures do not stand under another's
    // name during the wait.
    if (id != lastAccountId_) {
        trades_ = QJsonArray();
        rows_.clear();
        loaded_ = false;
        listRead_ = false;
        build();
        lastAccountId_ = id;
    }
    // Set after the early returns, none of which would clear it again.
    fetching_ = true;
    // The screen can be destroyed while the coroutine waits. After the co_await no member may be
    // touched until this pointer has been tested.
    QPointer<DesktopHistoryScreen> self(this);
    QJsonArray answer;
    // Each handler turns its exception into a text, and the outcome is dealt with in one place
    // after the try block.
    std::optional<QString> failure;
    try {
        answer = co_await ApiService::instance().getTradeHistoryStrict(id);
    } catch (const ApiException& e) {
        failure = e.toString();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, since otherwise one failed read would end the polling
    // for good.
    fetching_ = false;
    if (disposed_)
        co_return;
    // listRead_ is left as it was: a first read that fails keeps the dashes, while a later failure
    // keeps the last known figures.
    if (failure) {
        // The rows already shown stay; the table tells of the failure only when none are.
        error_ = outcome::shownText(*failure);
        loaded_ = true;
        qDebug().noquote() << "[desktop_history_screen] read failed:" << *error_;
    } else {
        trades_ = answer;
        // The records are parsed once per answer; filtering, sorting and totals then work on these
        // rows.
        rows_ = rowsFrom(trades_);
        loaded_ = true;
        listRead_ = true;
        // A success removes the message of an earlier failure.
        error_.reset();
    }
    build();
}

void DesktopHistoryScreen::selectPeriod(Period period) {
    // The view stays as it is until the dialog is confirmed, so cancelling it keeps the former
    // period.
    if (period == Period::custom) {
        pickCustomRange();
        return;
    }
    view_.period = period;
    build();
}

void DesktopHistoryScreen::selectSort(SortKey key) {
    // A second click on the active key reverses the direction. A newly chosen key starts
    // descending, which puts the latest time or the highest result first.
    if (view_.sortKey == key) {
        view_.sortAsc = !view_.sortAsc;
    } else {
        view_.sortKey = key;
        view_.sortAsc = false;
    }
    build();
}

void DesktopHistoryScreen::toggleRow(const QString& id) {
    // One id is held at most, so opening a row closes the one that was open, and clicking the open
    // row closes it.
    if (expandedId_ && *expandedId_ == id)
        expandedId_.reset();
    else
        expandedId_ = id;
    build();
}

// Qt has no range picker: two calendars, from 1 January 2020 to today, opened without a
// nested event loop.
void DesktopHistoryScreen::pickCustomRange() {
    // A dialog that is still open is brought to the front, so there is never a second one for the
    // same range.
    if (rangeDialog_) {
        rangeDialog_->raise();
        return;
    }
    const QDate first(2020, 1, 1);
    const QDate today = QDate::currentDate();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("customRangeDialog"));
    dialog->setWindowTitle(QStringLiteral("Select date range"));
    // The dialog frees itself on closing, and the calendars with it as its children.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    QCalendarWidget* calendars[2];
    const QString names[] = {QStringLiteral("rangeStart"), QStringLiteral("rangeEnd")};
    const QString titles[] = {QStringLiteral("From"), QStringLiteral("To")};
    for (int i = 0; i < 2; ++i) {
        auto* side = new QVBoxLayout();
        side->addWidget(secondaryLabel(titles[i], 12, dialog));
        calendars[i] = new QCalendarWidget(dialog);
        calendars[i]->setObjectName(names[i]);
        calendars[i]->setDateRange(first, today);
        calendars[i]->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendars[i]->setGridVisible(false);
        side->addWidget(calendars[i]);
        row->addLayout(side);
    }
    QCalendarWidget* start = calendars[0];
    QCalendarWidget* end = calendars[1];
    // Opens with the range confirmed last, or with today on both sides when there is none.
    start->setSelectedDate(view_.custom ? view_.custom->first : today);
    end->setSelectedDate(view_.custom ? view_.custom->second : today);
    // Applied once by hand, because the connection below is made after the initial dates were set
    // and so does not see them.
    end->setMinimumDate(start->selectedDate());
    // The end never lies before the start.
    connect(start, &QCalendarWidget::selectionChanged, end,
            [start, end] { end->setMinimumDate(start->selectedDate()); });
    column->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("rangeOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("rangeCancel"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    QPointer<DesktopHistoryScreen> self(this);
    connect(dialog, &QDialog::accepted, this, [self, start, end] {
        if (!self)
            return;
        // The calendars are children of the dialog and still exist while it emits accepted. Range
        // and period are set together before build(), as a custom period without a range would
        // filter nothing.
        self->view_.custom = DateRange{start->selectedDate(), end->selectedDate()};
        self->view_.period = Period::custom;
        self->build();
    });
    rangeDialog_ = dialog;
    // Returns at once; the choice arrives later through the accepted signal.
    dialog->open();
}

void DesktopHistoryScreen::exportCsv() {
    // Exports the rows as the filters, the search and the sort leave them, not the whole history.
    const QList<ClosedTradeRow> rows = filteredTrades();
    if (rows.isEmpty()) {
        toast(QStringLiteral("No trades to export"), false);
        return;
    }
    // Not waited for: the confirmation shows at once.
    platform::clipboard::setText(closed_trades::exportCsv(rows));
    toast(QStringLiteral("CSV copied to clipboard (") + QString::number(rows.size()) +
          QStringLiteral(" trades)"));
}

void DesktopHistoryScreen::toast(const QString& message, bool ok) {
    if (disposed_)
        return;
    // Removes a message still on display, so that quick repeated actions show the newest one at
    // once.
    SnackBar::clear(this);
    const AppColors& c = appColors(this);
    SnackBar::show(this, message, {ok ? c.positive : c.negative, 1300});
}
