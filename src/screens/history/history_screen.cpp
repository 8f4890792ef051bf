/*
 * Runs the history tab, from polling the closed trades to painting and exporting them. The
 * provider at the top pushes one JSON list after another for the signed-in user's selected
 * account, and HistoryScreen::build() turns the latest list into rows: normalised, cut to the
 * chosen period, sorted and summed up. build() then writes the result into the header, the chips,
 * the summary bar and the card list, so those widgets hold no trade data of their own to keep in
 * step. A tap changes one or two fields of the screen and calls build() directly, while provider,
 * theme, language and direction changes go through scheduleBuild(). The copy and export sheets
 * share one pointer, so one of them is open at a time, and both put plain text on the clipboard.
 */
#include "screens/history/history_screen.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "app/translations.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "providers/selected_account.h"
#include "screens/history/history_cards.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "state/poll_clock.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_range_picker.h"
#include "widgets/line_icons.h"
#include "widgets/modal_dialogs.h"
#include "widgets/phone_labels.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/reading_order.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <coroutine>

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// The provider

namespace {

// readHistory() and scheduleHistoryRead() start each other, so one has to be declared ahead.
// Together they make a chain of one wait, one read and one push, then the next wait.
void scheduleHistoryRead(qint64 accountId, QPointer<QObject> context,
                         state::StreamSink<QJsonArray> sink);

// Started without being awaited: catches everything itself. The next read is timed from this
// answer, so reads never overlap.
QCoro::Task<> readHistory(qint64 accountId, QPointer<QObject> context,
                          state::StreamSink<QJsonArray> sink) {
    // Declared outside the try block because the list is pushed after it, whether the read
    // succeeded or not.
    QJsonArray list;
    try {
        // The arguments of this coroutine are taken by value because it goes on after its caller
        // has returned; references would dangle once the read is suspended here.
        list = co_await ApiService::instance().getTradeHistory(accountId);
    } catch (...) {
        // A failed read goes on as an empty list, so the lines below still run and the next read
        // is still scheduled. Nobody awaits this task, so an exception leaving it would have no
        // one to handle it.
        list = {};
    }
    // The context may have been destroyed, or the stream ended, while the read was under way. The
    // answer then belongs to an older stream, perhaps to another account, and is dropped without
    // scheduling a further read.
    if (!context || !sink.isActive())
        co_return;
    // Watchers may run inside this call, which is why the same two conditions are tested again
    // after it. Without the second test a stream ended by its own push would keep its chain, and
    // two chains would then read side by side.
    sink.push(list);
    // A watcher may have restarted the stream on this very list.
    if (context && sink.isActive())
        scheduleHistoryRead(accountId, context, sink);
}

// Waits one poll period on the clock and then starts a single read. The account is fixed in the
// closure, so a chain keeps reading the account it was started for; another account needs a new
// stream.
void scheduleHistoryRead(qint64 accountId, QPointer<QObject> context,
                         state::StreamSink<QJsonArray> sink) {
    state::PollClock::current().after(context, history_tab::pollPeriod, [accountId, context, sink] {
        readHistory(accountId, context, sink);
    });
}

// A user record without an id counts as signed out. The provider and build() both ask here, so
// they agree on when there is an account to show.
bool historyHasUser(const AuthState& auth) {
    return auth.dbUser && json::isPresent(auth.dbUser->value(QStringLiteral("id")));
}

} // namespace

// The stream of raw trade lists, each push replacing the one before. Turning the JSON into rows is
// left to build(), so a change of period or sort order needs no new read.
const state::StreamProvider<QJsonArray> tradeHistoryProvider(
    QStringLiteral("tradeHistoryProvider"),
    [](state::Ref& ref, state::StreamSink<QJsonArray> sink) {
        // Both values are watched before the early return below, so a later sign-in or choice of
        // account is noticed even when this run ends with the empty list.
        const AuthState auth = ref.watch(authProvider);
        const qint64 accountId = ref.watch(selectedAccountProvider);
        // With no user or no account there is nothing to ask for. The empty list is pushed at once
        // and no polling starts, so the screen has a value and need not stay on its spinner.
        if (!historyHasUser(auth) || accountId == 0) {
            sink.push({});
            return;
        }
        scheduleHistoryRead(accountId, ref.context(), sink);
    },
    state::Lifetime::autoDispose);

namespace history_tab {

using ui_kit::plainLabel;
using ui_kit::setLabelColour;
using ui_kit::toneColour;

namespace {

enum class Icon { share, tag, chartLine, priceChange, exchange, document, table };

// Draws one line icon into the box. The points are in the units of the grid, not in pixels: the
// same numbers serve the 20 pixel export button and the 22 and 28 pixel tile icons. A new icon
// should keep to the same range, about 2 to 22 each way.
void paintIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& colour) {
    // Not used by name again: the grid is made for its effect on the painter and has to stay in
    // scope while the strokes below are drawn.
    line_icons::IconGrid grid(p, box, colour, 2);
    switch (icon) {
    case Icon::share:
        p.drawEllipse(QPointF(18, 5), 3, 3);
        p.drawEllipse(QPointF(6, 12), 3, 3);
        p.drawEllipse(QPointF(18, 19), 3, 3);
        p.drawLine(QPointF(8.6, 13.5), QPointF(15.4, 17.5));
        p.drawLine(QPointF(15.4, 6.5), QPointF(8.6, 10.5));
        break;
    // Two slanted strokes crossed by two level ones, which reads as a number sign; the copy sheet
    // uses it for the trade's ID.
    case Icon::tag:
        p.drawLine(QPointF(9, 3), QPointF(7, 21));
        p.drawLine(QPointF(17, 3), QPointF(15, 21));
        p.drawLine(QPointF(4, 9), QPointF(20, 9));
        p.drawLine(QPointF(4, 15), QPointF(20, 15));
        break;
    case Icon::chartLine:
        p.drawPolyline(QPolygonF{{3, 18}, {9, 11}, {13, 15}, {21, 6}});
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        break;
    case Icon::priceChange:
        p.drawLine(QPointF(8, 20), QPointF(8, 4));
        p.drawPolyline(QPolygonF{{4, 8}, {8, 4}, {12, 8}});
        p.drawLine(QPointF(16, 4), QPointF(16, 20));
        p.drawPolyline(QPolygonF{{12, 16}, {16, 20}, {20, 16}});
        break;
    case Icon::exchange:
        p.drawLine(QPointF(4, 8), QPointF(20, 8));
        p.drawPolyline(QPolygonF{{16, 4}, {20, 8}, {16, 12}});
        p.drawLine(QPointF(20, 16), QPointF(4, 16));
        p.drawPolyline(QPolygonF{{8, 12}, {4, 16}, {8, 20}});
        break;
    case Icon::document:
        p.drawPolygon(QPolygonF{{6, 2}, {14, 2}, {19, 7}, {19, 22}, {6, 22}});
        p.drawLine(QPointF(9, 12), QPointF(16, 12));
        p.drawLine(QPointF(9, 16), QPointF(16, 16));
        break;
    case Icon::table:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 9.5), QPointF(21, 9.5));
        p.drawLine(QPointF(3, 15), QPointF(21, 15));
        p.drawLine(QPointF(10, 4), QPointF(10, 20));
        break;
    }
}

// A tile of an icon above a title and an optional subtitle, used by both sheets.
class Tile : public QAbstractButton {
public:
    // The subtitle decides the whole shape of the tile. Without one it is the small tile of the
    // copy sheet, with one the tall tile of the export sheet.
    Tile(Icon icon, const QString& title, const QString& subtitle, QWidget* parent)
        : QAbstractButton(parent)
        , icon_(icon)
        , subtitle_(subtitle) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // The heights follow from the offsets in paintEvent(). Without a subtitle the icon covers
        // 10 to 32 and the title 36 to 56, inside 68. With one the icon covers 14 to 42, the title
        // 46 to 66 and the subtitle 66 to 84, inside 96. Change them together.
        setFixedHeight(subtitle.isEmpty() ? 68 : 96);
    }
    QString subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(c.border, 0.6), 1));
        p.setBrush(isDown() ? withOpacity(c.accent, 0.12) : c.raisedBackground);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const int iconSize = subtitle_.isEmpty() ? 22 : 28;
        const int top = subtitle_.isEmpty() ? 10 : 14;
        paintIcon(p, icon_, QRectF(width() / 2.0 - iconSize / 2.0, top, iconSize, iconSize),
                  c.accent);
        p.setFont(AppTheme::font(subtitle_.isEmpty() ? 12 : 14, QFont::DemiBold));
        p.setPen(c.textPrimary);
        p.drawText(QRect(4, top + iconSize + 4, width() - 8, 20), Qt::AlignCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
        if (!subtitle_.isEmpty()) {
            p.setFont(AppTheme::font(11));
            p.setPen(c.textSecondary);
            p.drawText(QRect(4, top + iconSize + 24, width() - 8, 18), Qt::AlignCenter, subtitle_);
        }
    }

private:
    Icon icon_;
    QString subtitle_;
};

// A side badge: the side text in the side colour on a light tint of it.
QLabel* sideBadge(const QString& side, QWidget* parent) {
    // The comparison is exact: "BUY" gets the info colour, and whatever else the side holds gets
    // the orange.
    const QColor colour =
        side == QLatin1String("BUY") ? AppColors::current().info : QColor::fromRgba(0xFFFF9800);
    auto* badge = plainLabel(side, AppTheme::font(10, QFont::Bold), parent);
    // The text colour is written as #rrggbb, but the tint needs the form with alpha first, since
    // the plain name would lose its 15 percent opacity.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; "
                                        "padding: 1px 6px; }")
                             .arg(colour.name(), withOpacity(colour, 0.15).name(QColor::HexArgb)));
    return badge;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A chip of the period strip or of the sort row.

class ChipButton : public QAbstractButton {
public:
    // A period chip is a pill filled with the accent colour when chosen. A sort chip is a flatter
    // box that gains an arrow for the direction when chosen.
    enum class Kind { period, sort };
    ChipButton(Kind kind, const QString& text, QWidget* parent)
        : QAbstractButton(parent)
        , kind_(kind) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        // Set on the widget and not just on the painter, because sizeHint() and paintEvent() both
        // measure the text with the widget's own font metrics.
        setFont(AppTheme::font(12, QFont::DemiBold));
    }
    // Period chips leave the direction at its default, as they show no arrow.
    void setSelected(bool selected, bool ascending = false) {
        selected_ = selected;
        ascending_ = ascending;
        // The arrow is part of the width of a chosen sort chip, so the layout has to ask for the
        // size again; a repaint alone would squeeze the longer text into the old width.
        updateGeometry();
        update();
    }
    bool isSelected() const { return selected_; }
    // What the chip reads, with its arrow when it is the chosen sort.
    QString shownText() const {
        if (kind_ == Kind::sort && selected_)
            return text() + (ascending_ ? QStringLiteral(" ↑") : QStringLiteral(" ↓"));
        return text();
    }
    QSize sizeHint() const override {
        // Leaves 14 pixels on either side of the text. A label 24 wide with an arrow 12 wide asks
        // for 24 + 12 + 28 = 64 pixels.
        return {fontMetrics().horizontalAdvance(shownText()) + 28, kind_ == Kind::period ? 32 : 28};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (kind_ == Kind::period) {
            p.setPen(selected_ ? QPen(c.accent) : QPen(c.border, 1));
            p.setBrush(selected_ ? c.accent : Qt::transparent);
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            p.setPen(selected_ ? QColor(Qt::white) : c.textSecondary);
            p.drawText(rect(), Qt::AlignCenter, text());
            return;
        }
        p.setPen(QPen(selected_ ? withOpacity(c.info, 0.5) : withOpacity(c.border, 0.6), 1));
        p.setBrush(selected_ ? withOpacity(c.info, 0.1) : Qt::transparent);
        p.drawRoundedRect(r, 8, 8);
        if (!selected_) {
            p.setPen(c.textSecondary);
            p.drawText(rect(), Qt::AlignCenter, text());
            return;
        }
        // The same arrow strings as in shownText(), which sizeHint() measures. If they differ, the
        // chip is laid out for one text and painted with another.
        const QString arrow = ascending_ ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
        const int w = fontMetrics().horizontalAdvance(text() + arrow);
        // Label and arrow are centred as one piece but drawn in two parts, as they differ in
        // colour. In a chip 64 wide with a label of 24 and an arrow of 12, w is 36 and x is 14, so
        // the label starts at 14 and the arrow's box at 38.
        const int x = (width() - w) / 2;
        const int textW = fontMetrics().horizontalAdvance(text());
        // The label, then its arrow in reading order: mirrored here once.
        const ui_kit::Mirror mirror(this);
        const int start = mirror(Qt::AlignLeft | Qt::AlignVCenter);
        p.setPen(c.textPrimary);
        p.drawText(mirror(QRect(x, 0, textW, height())), start, text());
        p.setPen(c.info);
        p.drawText(mirror(QRect(x + textW, 0, w - textW, height())), start | ui_kit::leftToRightRun,
                   arrow.trimmed());
    }

private:
    Kind kind_;
    bool selected_ = false;
    bool ascending_ = false;
};

// ---------------------------------------------------------------------------------------------
// The header card: title, net P&L, count and win rate, and the export button.

class ExportButton : public QAbstractButton {
public:
    explicit ExportButton(QWidget* parent)
        : QAbstractButton(parent) {
        // Leaves an even margin of 8 around the 20 pixel icon that paintEvent() draws at (8, 8).
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QStringLiteral("Export"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, isDown() ? 50 : 26));
        p.drawRoundedRect(rect(), 10, 10);
        // Faded while there is nothing it may export yet.
        paintIcon(p, Icon::share, QRectF(8, 8, 20, 20),
                  QColor(255, 255, 255, isEnabled() ? 220 : 90));
    }
};

// The card paints its own dark gradient whatever the theme, which is why its quiet texts are
// shades of white and not the theme's text colours.
class HeaderCard : public QWidget {
public:
    explicit HeaderCard(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("historyHeader"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 12, 14);
        row->setSpacing(10);
        auto* left = new QVBoxLayout;
        left->setSpacing(2);
        title = plainLabel(QString(), AppTheme::font(13, QFont::Medium), this);
        title->setObjectName(QStringLiteral("historyTitle"));
        setLabelColour(title, QColor(255, 255, 255, 179));
        net = plainLabel(QString(), AppTheme::font(26, QFont::ExtraBold), this);
        net->setObjectName(QStringLiteral("historyNet"));
        left->addWidget(title);
        left->addWidget(net);
        // The stretch gives the spare width to the title and the figure, keeping the chips and the
        // button at the far end.
        row->addLayout(left, 1);
        auto* chips = new QVBoxLayout;
        chips->setSpacing(6);
        count = miniChip(QStringLiteral("tradeCount"));
        winRate = miniChip(QStringLiteral("winRate"));
        chips->addWidget(count, 0, Qt::AlignRight);
        chips->addWidget(winRate, 0, Qt::AlignRight);
        row->addLayout(chips);
        exportButton = new ExportButton(this);
        exportButton->setObjectName(QStringLiteral("exportButton"));
        row->addWidget(exportButton, 0, Qt::AlignVCenter);
    }

    // Static and given the chip to style, so that build() can use it for both. It replaces the
    // whole style sheet, because the text colour and its tint change with the result.
    static void setChip(QLabel* chip, const QString& text, const QColor& colour) {
        chip->setText(text);
        chip->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; "
                           "padding: 3px 8px; }")
                .arg(colour.name(), withOpacity(colour, 0.15).name(QColor::HexArgb)));
    }

    // The screen fills these directly in build(), and they stay empty until its first run. The
    // card is their parent and deletes them.
    QLabel* title;
    QLabel* net;
    QLabel* count;
    QLabel* winRate;
    ExportButton* exportButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().topRight());
        gradient.setColorAt(0, QColor::fromRgba(0xFF1A0A40));
        gradient.setColorAt(1, QColor::fromRgba(0xFF0A0020));
        p.setPen(QPen(QColor(255, 255, 255, 31), 1));
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QLabel* miniChip(const QString& name) {
        auto* chip = plainLabel(QString(), AppTheme::font(11, QFont::DemiBold), this);
        chip->setObjectName(name);
        return chip;
    }
};

// ---------------------------------------------------------------------------------------------
// The summary bar: a head line, and the figures while expanded.

class SummaryBar : public QWidget {
public:
    explicit SummaryBar(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("summaryBar"));
        // A plain QWidget subclass does not paint the background and border of a style sheet
        // without this attribute, and build() styles the bar through one.
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 14, 10);
        column->setSpacing(8);
        auto* head = new QHBoxLayout;
        title = plainLabel(QString(), AppTheme::font(13, QFont::DemiBold), this);
        net = plainLabel(QString(), AppTheme::font(13, QFont::Bold), this);
        net->setObjectName(QStringLiteral("summaryNet"));
        arrow = plainLabel(QString(), AppTheme::font(12), this);
        head->addWidget(title);
        head->addStretch(1);
        head->addWidget(net);
        head->addSpacing(6);
        head->addWidget(arrow);
        column->addLayout(head);
        body = new QWidget(this);
        auto* bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(0, 0, 0, 0);
        bodyColumn->setSpacing(10);
        divider = new QWidget(body);
        divider->setFixedHeight(1);
        // The line has no paint code: it is a widget one pixel high filled with the Window colour
        // of its palette, which build() sets to the border colour.
        divider->setAutoFillBackground(true);
        bodyColumn->addWidget(divider);
        // Two rows of three cells, appended row by row, so the index given to setCol() is 3 * r +
        // i: the last cell of the second row is 3 * 1 + 2 = 5.
        for (int r = 0; r < 2; ++r) {
            auto* row = new QHBoxLayout;
            for (int i = 0; i < 3; ++i) {
                auto* cell = new QWidget(body);
                auto* cellColumn = new QVBoxLayout(cell);
                cellColumn->setContentsMargins(0, 0, 0, 0);
                cellColumn->setSpacing(2);
                auto* l = plainLabel(QString(), AppTheme::font(10), cell);
                auto* v = plainLabel(QString(), AppTheme::font(13, QFont::Bold), cell);
                v->setObjectName(QStringLiteral("value"));
                cellColumn->addWidget(l);
                cellColumn->addWidget(v);
                row->addWidget(cell, 1);
                cells.append({cell, l, v});
            }
            bodyColumn->addLayout(row);
        }
        column->addWidget(body);
        // Matches the initial false of expanded_. setExpanded() returns early when nothing
        // changes, so a body visible here would stay visible in a collapsed bar.
        body->hide();
        head_ = head;
        grow = new QVariantAnimation(this);
        grow->setObjectName(QStringLiteral("summaryResize"));
        grow->setDuration(resizeMs);
        grow->setEasingCurve(QEasingCurve::InOutCubic);
        // Each step fixes the height of the bar, and the column of the screen moves everything
        // below along with it.
        connect(grow, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setFixedHeight(v.toInt()); });
        connect(grow, &QVariantAnimation::finished, this, [this] { settle(); });
    }

    // Opens or closes the figures, changing the bar's height over 200 ms while it shows.
    void setExpanded(bool expanded) {
        // build() calls this on each run, including those caused by a new list. Without the early
        // return every such run would start the animation again.
        if (expanded == expanded_)
            return;
        expanded_ = expanded;
        // Nothing would be seen of the movement while the bar is hidden, for instance in the
        // screen's constructor, so it goes straight to its resting state.
        if (!isVisible()) {
            settle();
            return;
        }
        // Taken from the bar as it stands, so a tap halfway through a movement turns back from
        // there instead of jumping to an end.
        const int from = height();
        // Shown for both directions: on opening it is uncovered as the bar grows, and on closing
        // it stays until settle() hides it at the end.
        body->show();
        const int to = expanded ? openHeight() : closedHeight();
        grow->stop();
        grow->setStartValue(from);
        grow->setEndValue(to);
        // The body just shown raises the natural height of the bar, so the height is held at the
        // starting value until the animation moves it.
        setFixedHeight(from);
        grow->start();
    }

    // One figure: the label above the value.
    void setCol(int index, const QString& label, const QString& value, const QColor& colour) {
        const AppColors& c = AppColors::current();
        Cell& cell = cells[index];
        cell.box->setObjectName(QStringLiteral("stat_") + label);
        cell.label->setText(label);
        setLabelColour(cell.label, c.textSecondary);
        cell.value->setText(value);
        setLabelColour(cell.value, colour);
        // Both at the reading start of the page, whatever script each text is in: a label
        // otherwise aligns by its own text, so numbers would stand left in Arabic.
        const Qt::Alignment start =
            Qt::AlignAbsolute | Qt::AlignVCenter |
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        cell.label->setAlignment(start);
        cell.value->setAlignment(start);
    }

    // The same length as CardList::resizeMs but a separate constant, so change both if cards and
    // bar are to move at one pace.
    static constexpr int resizeMs = 200;
    // Set by the screen to toggleSummary(). While it is empty, a tap does nothing.
    std::function<void()> onTap;
    QLabel* title;
    QLabel* net;
    QLabel* arrow;
    QWidget* body;
    QWidget* divider;
    QVariantAnimation* grow;

protected:
    // QWidget ignores a press by default, and an ignored press goes to the parent, which would
    // then get the release as well. Accepting it here is what brings the release to this widget.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the bar cancels the tap, as with an ordinary button.
        if (rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    struct Cell {
        QWidget* box;
        QLabel* label;
        QLabel* value;
    };

    int closedHeight() const {
        const QMargins m = layout()->contentsMargins();
        return m.top() + head_->sizeHint().height() + m.bottom();
    }
    int openHeight() const {
        // Adds the gap of 8 between head and body that a hidden body does not take. With the
        // closed height at 38 and a body of 90 the bar opens to 38 + 8 + 90 = 136.
        return closedHeight() + layout()->spacing() + body->sizeHint().height();
    }
    // At rest: the body shows only while open, and the bar takes its natural height.
    void settle() {
        // Does nothing when called from the end of the animation, but matters when the bar is
        // hidden during a movement: a later step would fix the height again.
        grow->stop();
        body->setVisible(expanded_);
        // Undoes setFixedHeight(), which sets both limits. If they stayed, the bar could not
        // follow a change of font or text in its figures.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }

    // Kept because closedHeight() needs the height of the head line without the body.
    QLayout* head_ = nullptr;
    // The state the bar is in or moving towards; it changes as soon as a movement starts, not when
    // it ends.
    bool expanded_ = false;
    QList<Cell> cells;
};

} // namespace history_tab

using namespace history_tab;

// ---------------------------------------------------------------------------------------------
// The screen

HistoryScreen::HistoryScreen(QWidget* parent)
    : QWidget(parent) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    // The constructor creates the widgets and connects them. Nearly all texts, colours and figures
    // come from build(), which runs once at its end.
    header_ = new HeaderCard(this);
    auto* headerBox = new QHBoxLayout;
    headerBox->setContentsMargins(12, 0, 12, 0);
    headerBox->addWidget(header_);
    column->addLayout(headerBox);
    connect(header_->exportButton, &QAbstractButton::clicked, this, [this] { showExportSheet(); });

    // The period strip scrolls sideways when the chips do not fit.
    auto* strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("periodStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row of chips grow to the width of the strip when there is room, so that the stretch
    // at its end keeps the chips together at the start.
    strip->setWidgetResizable(true);
    strip->setFixedHeight(34);
    strip->viewport()->setAutoFillBackground(false);
    auto* chips = new QWidget(strip);
    chips->setAutoFillBackground(false);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(12, 0, 12, 0);
    chipRow->setSpacing(8);
    // The periods are consecutive numbers, and build() takes a chip's place in periodChips_ as its
    // period. Keep the order of this loop, from periodAll at 0 to periodCustom, or the wrong chip
    // will be marked.
    for (int i = periodAll; i <= periodCustom; ++i) {
        auto* chip = new ChipButton(ChipButton::Kind::period, periodLabel(i), chips);
        chip->setObjectName(QStringLiteral("period_") + periodLabel(i));
        chipRow->addWidget(chip);
        periodChips_.append(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, i] {
            // The custom chip does not select itself: the period changes once a range has been
            // chosen in the picker, so cancelling leaves the old period marked.
            if (i == periodCustom)
                pickCustomDateRange();
            else
                setPeriodIndex(i);
        });
    }
    chipRow->addStretch(1);
    strip->setWidget(chips);
    column->addWidget(strip);

    summary_ = new SummaryBar(this);
    summary_->onTap = [this] { toggleSummary(); };
    auto* summaryBox = new QHBoxLayout;
    summaryBox->setContentsMargins(12, 0, 12, 0);
    summaryBox->addWidget(summary_);
    column->addLayout(summaryBox);

    auto* sortRow = new QHBoxLayout;
    sortRow->setContentsMargins(12, 0, 12, 0);
    sortRow->setSpacing(8);
    for (const auto& [label, key] :
         {std::pair{"Time", "time"}, std::pair{"P&L", "pnl"}, std::pair{"Symbol", "symbol"}}) {
        auto* chip = new ChipButton(ChipButton::Kind::sort, QString::fromUtf8(label), this);
        // build() finds the chosen chip by this name, so the part after the underscore has to be
        // the sort key exactly.
        chip->setObjectName(QStringLiteral("sort_") + QString::fromLatin1(key));
        sortRow->addWidget(chip);
        sortChips_.append(chip);
        // The handler outlives the loop, so it gets its own copy of the key.
        const QString k = QString::fromLatin1(key);
        connect(chip, &QAbstractButton::clicked, this, [this, k] { tapSort(k); });
    }
    sortRow->addStretch(1);
    column->addLayout(sortRow);

    // Three pages of which one shows: the spinner, the error text, or the cards inside their
    // pull-to-refresh frame. build() chooses between them.
    body_ = new QStackedWidget(this);
    spinnerPage_ = new QWidget(body_);
    spinnerPage_->setObjectName(QStringLiteral("historySpinner"));
    auto* spinnerBox = new QVBoxLayout(spinnerPage_);
    auto* spinner = new Spinner(32, 3, spinnerPage_);
    spinner->setColor(AppColors::current().accent);
    spinnerBox->addWidget(spinner, 0, Qt::AlignCenter);
    errorLabel_ = plainLabel(QString(), AppTheme::font(12), body_);
    errorLabel_->setObjectName(QStringLiteral("historyError"));
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    list_ = new CardList(body_);
    list_->setObjectName(QStringLiteral("historyCards"));
    pull_ = new ui_kit::PullToRefresh(
        list_, [this] { return refresh(); }, body_);
    pull_->setObjectName(QStringLiteral("historyPull"));
    body_->addWidget(spinnerPage_);
    body_->addWidget(errorLabel_);
    body_->addWidget(pull_);
    column->addWidget(body_, 1);

    // The list reports an index, which holds good just until the next setRows(). It is turned into
    // the row or its id at once, before anything can rebuild the list.
    connect(list_, &CardList::tapped, this, [this](int index) { tapCard(list_->rowAt(index).id); });
    connect(list_, &CardList::longPressed, this, [this](int index) {
        platform::haptics::lightImpact();
        showCopyMenu(list_->rowAt(index));
    });

    auto& scope = state::ProviderScope::current();
    // The value handed over is not used: build() reads it again from the scope together with the
    // user and the account, so that the three are judged at one moment.
    scope.watch(tradeHistoryProvider, this,
                [this](const state::AsyncValue<QJsonArray>&) { scheduleBuild(); });
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] { scheduleBuild(); });
    build();
}

HistoryScreen::~HistoryScreen() = default;

void HistoryScreen::changeEvent(QEvent* event) {
    // The texts are set in build(), and the figures of the summary bar are aligned there by layout
    // direction. build() also calls setPalette(), which sends a change event back here; answering
    // just these two types keeps that from scheduling build after build.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        scheduleBuild();
    QWidget::changeEvent(event);
}

void HistoryScreen::setPeriodIndex(int index) {
    periodIndex_ = index;
    build();
}

void HistoryScreen::tapSort(const QString& key) {
    // A second tap on the same chip turns the order round; another key starts descending. Tapping
    // "pnl" after "time" puts the largest result first, and tapping "pnl" again puts the smallest
    // first.
    if (key == sortKey_) {
        sortAsc_ = !sortAsc_;
    } else {
        sortKey_ = key;
        sortAsc_ = false;
    }
    build();
}

void HistoryScreen::toggleSummary() {
    summaryCollapsed_ = !summaryCollapsed_;
    build();
}

// At most one card is open, as a single id is kept: opening another closes the first. The id may
// refer to a row inside the card list, and build() replaces those rows, so it must not be read
// after that call.
void HistoryScreen::tapCard(const QString& id) {
    if (expandedId_ == id)
        expandedId_.reset();
    else
        expandedId_ = id;
    build();
}

bool HistoryScreen::isLoadingShown() const {
    return body_->currentWidget() == spinnerPage_;
}

// Brings the whole screen in line with the provider and the fields of this object. It can be run
// at any time and as often as needed, so a new piece of state needs a field, a line here and a
// call to this method.
void HistoryScreen::build() {
    const AppColors& c = AppColors::current();
    auto& scope = state::ProviderScope::current();
    const state::AsyncValue<QJsonArray> value = scope.read(tradeHistoryProvider);
    const AuthState auth = scope.read(authProvider);
    // Signed out is treated as account 0, the same value for which the provider has nothing to
    // read.
    const qint64 account = historyHasUser(auth) ? scope.read(selectedAccountProvider) : 0;
    // Notes whose list is held, and does so just for a finished read. While a new read runs, the
    // old list may still be in the value, and dataAccount_ goes on naming the account it came
    // from.
    if (value.hasValue() && !value.isLoading)
        dataAccount_ = account;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, c.pageBackground);
    setPalette(pal);

    // A pull keeps the cards; a new sign-in or account waits for its own first list, and until
    // then nothing of the list before it is shown, summed up or exported.
    const bool waiting =
        !value.hasValue() || (value.isLoading && dataAccount_ != std::optional<qint64>(account));
    const QDateTime now = QDateTime::currentDateTime();
    QList<Row> rows;
    if (value.hasValue() && !waiting)
        rows = normaliseAll(value.value(), now);
    // Filtering comes before the figures are computed, so the header and the summary bar describe
    // the chosen period and not the whole history. The same moment is used for normalising and for
    // the period's bounds.
    rows = filterRows(std::move(rows), periodBounds(periodIndex_, customRange_, now));
    sortRows(rows, sortKey_, sortAsc_);
    // Kept for the export sheet, which thereby offers the very trades on screen in the order
    // shown.
    shownTrades_ = rows;
    stats_ = computeStats(shownTrades_);
    // The error takes the page when there is no list to fall back on and no read is running. If an
    // earlier list is held, its cards stay.
    if (value.hasError() && !value.isLoading && !value.hasValue()) {
        errorLabel_->setText(QStringLiteral("Error: ") + json::shownText(*value.error));
        setLabelColour(errorLabel_, c.negative);
        body_->setCurrentWidget(errorLabel_);
    } else if (waiting && !value.hasError()) {
        body_->setCurrentWidget(spinnerPage_);
    } else {
        body_->setCurrentWidget(pull_);
    }

    // Header. While the first list is read its figures are dashes, not zeros: no trades and an
    // answer not yet come are different things.
    const QString dash = QStringLiteral("—");
    // Replaces just the number, so the words around it remain: while waiting the chips read "—
    // trades" and "—% win".
    const auto figure = [&](const QString& text) { return waiting ? dash : text; };
    const QColor netColour = waiting ? c.textSecondary : toneColour(toneOf(stats_.net));
    header_->title->setText(i18n::tr("trade_history"));
    header_->net->setText(figure(moneyText(stats_.net)));
    // The secondary text colour of the theme is meant for the page, not for the dark card, so the
    // waiting dash is a translucent white here.
    setLabelColour(header_->net, waiting ? QColor(255, 255, 255, 179) : netColour);
    HeaderCard::setChip(header_->count,
                        figure(QString::number(stats_.count)) + QStringLiteral(" trades"),
                        QColor(255, 255, 255, 204));
    HeaderCard::setChip(header_->winRate,
                        figure(fixed(stats_.winRate, 0)) + QStringLiteral("% win"),
                        waiting ? QColor(255, 255, 255, 204) : netColour);
    // While waiting the rows are empty because no answer has come, and the export would wrongly
    // report that there are no trades.
    header_->exportButton->setEnabled(!waiting);

    // Period chips.
    for (int i = 0; i < periodChips_.size(); ++i) {
        ChipButton* chip = periodChips_.at(i);
        // Shows the chosen dates while the custom period is active. With another period chosen the
        // chip returns to its plain label, but customRange_ is kept and is where the picker starts
        // next time.
        if (i == periodCustom)
            chip->setText(periodIndex_ == periodCustom && customRange_
                              ? customChipText(*customRange_)
                              : periodLabel(periodCustom));
        chip->setSelected(i == periodIndex_);
    }
    for (ChipButton* chip : sortChips_)
        chip->setSelected(chip->objectName() == QStringLiteral("sort_") + sortKey_, sortAsc_);

    // Summary bar.
    summary_->setStyleSheet(
        QStringLiteral("#summaryBar { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(c.cardBackground.name(), withOpacity(c.border, 0.5).name(QColor::HexArgb)));
    summary_->title->setText(i18n::tr("summary"));
    setLabelColour(summary_->title, c.textPrimary);
    summary_->net->setText(QStringLiteral("Net: ") + figure(moneyText(stats_.net)));
    setLabelColour(summary_->net, netColour);
    summary_->arrow->setText(summaryCollapsed_ ? QStringLiteral("▾") : QStringLiteral("▴"));
    setLabelColour(summary_->arrow, c.textSecondary);
    QPalette dividerPal = summary_->divider->palette();
    dividerPal.setColor(QPalette::Window, c.border);
    summary_->divider->setPalette(dividerPal);
    const auto tone = [&](const QColor& colour) { return waiting ? c.textSecondary : colour; };
    summary_->setCol(0, QStringLiteral("Gross P&L"), figure(moneyText(stats_.gross)),
                     tone(toneColour(toneOf(stats_.gross))));
    summary_->setCol(1, i18n::tr("swap"), figure(moneyText(stats_.swap)),
                     tone(toneColour(toneOf(stats_.swap))));
    summary_->setCol(2, i18n::tr("commission"), figure(moneyText(stats_.comm)),
                     tone(toneColour(toneOf(stats_.comm))));
    summary_->setCol(3, QStringLiteral("Wins"), figure(QString::number(stats_.wins)),
                     tone(c.positive));
    summary_->setCol(4, QStringLiteral("Losses"), figure(QString::number(stats_.losses)),
                     tone(c.negative));
    // One decimal here against none in the header chip. A rate of exactly 50 is shown as positive.
    summary_->setCol(5, QStringLiteral("Win Rate"),
                     figure(fixed(stats_.winRate, 1)) + QStringLiteral("%"),
                     tone(stats_.winRate >= 50 ? c.positive : c.negative));
    // Comes after the cells are filled, because the height to open to is measured from their
    // texts.
    summary_->setExpanded(!summaryCollapsed_);

    list_->setSwapLabel(i18n::tr("swap"));
    // The open card is passed by id and not by index, so the same trade stays open when a new list
    // or another sort order moves it. The id is not cleared when a period hides its card, which is
    // open again once the trade returns.
    list_->setRows(shownTrades_, expandedId_);
}

// Runs across the life of the dialog as a coroutine: it suspends while the picker is open and goes
// on when it finishes. The chip starts it without waiting for it.
QCoro::Task<> HistoryScreen::pickCustomDateRange() {
    // A second tap on the chip while the picker is open would otherwise put another one on top.
    if (pickerOpen_)
        co_return;
    pickerOpen_ = true;
    QPointer<HistoryScreen> self(this);
    const QDateTime now = QDateTime::currentDateTime();
    // Starts from the range chosen last, or else from the past 30 days: at noon on 31 March that
    // is 1 March to 31 March.
    const ui_kit::DateSpan initial =
        customRange_ ? ui_kit::DateSpan{customRange_->first, customRange_->last}
                     : ui_kit::DateSpan{now.addSecs(-30 * 24 * 3600).date(), now.date()};
    ui_kit::ConfirmDialog* dialog =
        ui_kit::DateRangePicker::open(this, QDate(2020, 1, 1), now.date(), initial);
    picker_ = dialog;
    const QVariant result = co_await ui_kit::ModalOverlay::waitFinished(dialog);
    // The screen may be deleted while the picker is open, so this test has to come before any
    // member is touched.
    if (!self)
        co_return;
    // Cleared before the result is looked at, so that the picker can be opened again after a
    // cancel too.
    pickerOpen_ = false;
    // A picker closed without a choice gives no DateSpan; the period and the earlier range then
    // stay as they were.
    if (result.userType() != qMetaTypeId<ui_kit::DateSpan>())
        co_return;
    const auto span = result.value<ui_kit::DateSpan>();
    customRange_ = DayRange{span.first, span.last};
    periodIndex_ = periodCustom;
    build();
}

// Called by the pull gesture, whose indicator lasts as long as this task. The new list does not
// come back through here but through the watch set up in the constructor.
QCoro::Task<> HistoryScreen::refresh() {
    platform::haptics::mediumImpact();
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().invalidate(tradeHistoryProvider);
    // Holds for a set time, whether or not the answer has come.
    co_await state::waitFor(this, refreshHold);
}

// ---------------------------------------------------------------------------------------------
// Sheets and the clipboard

void HistoryScreen::copyText(const QString& text, const QString& message, int durationMs,
                             bool light) {
    QGuiApplication::clipboard()->setText(text);
    if (light)
        platform::haptics::lightImpact();
    else
        platform::haptics::mediumImpact();
    // The message before is removed first, so that after two quick copies the text shown belongs
    // to what the clipboard holds now.
    SnackBar::clear(this);
    SnackBar::show(this, message, {AppColors::current().accent, durationMs});
}

void HistoryScreen::showCopyMenu(const Row& row) {
    // A sheet of either kind that is still open blocks a second one. The content is created after
    // this test, as it has no parent until it is handed to BottomSheet::open().
    if (sheet_)
        return;
    const AppColors& c = AppColors::current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("copySheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 20);
    column->setSpacing(16);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* symbol = plainLabel(row.symbol, AppTheme::font(17, QFont::Bold), content);
    setLabelColour(symbol, c.textPrimary);
    line->addWidget(symbol);
    line->addWidget(sideBadge(row.side, content));
    line->addStretch(1);
    auto* pnl = plainLabel(moneyText(row.pnl), AppTheme::font(16, QFont::Bold), content);
    pnl->setObjectName(QStringLiteral("copyPnl"));
    setLabelColour(pnl, toneColour(toneOf(row.pnl)));
    line->addWidget(pnl);
    column->addLayout(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The prices are copied with the number of decimals that suits the symbol, while the result
    // has two decimals for any symbol.
    const int decimals = priceDecimals(row.symbol);
    const std::array<std::tuple<Icon, QString, QString>, 4> items{{
        {Icon::tag, QStringLiteral("ID"), row.id},
        {Icon::chartLine, QStringLiteral("Open"), fixed(row.openPrice, decimals)},
        {Icon::priceChange, QStringLiteral("Close"), fixed(row.closePrice, decimals)},
        {Icon::exchange, QStringLiteral("P&L"), fixed(row.pnl, 2)},
    }};
    for (const auto& [icon, label, text] : items) {
        auto* tile = new Tile(icon, label, QString(), content);
        tile->setObjectName(QStringLiteral("copy_") + label);
        buttons->addWidget(tile, 1);
        // The row and this array are gone by the time a tile is tapped, so each handler carries
        // its own text.
        const QString copied = text;
        connect(tile, &QAbstractButton::clicked, this, [this, copied] {
            // The sheet may have gone already, hence the test. It is closed before the copy, so
            // that the message appears on the screen and not behind a sheet.
            if (sheet_)
                sheet_->close();
            copyText(copied, QStringLiteral("Copied: ") + copied, 1000, true);
        });
    }
    column->addLayout(buttons);
    sheet_ = ui_kit::BottomSheet::open(this, content);
}

void HistoryScreen::showExportSheet() {
    // The sheet works on the trades shown now, whatever the reads do behind it.
    const QList<Row> rows = shownTrades_;
    // Tested before the sheet pointer, so an empty period gets its message and no sheet with
    // nothing to copy.
    if (rows.isEmpty()) {
        SnackBar::clear(this);
        SnackBar::show(this, i18n::tr("no_trades_export"), {AppColors::current().negative, 4000});
        return;
    }
    if (sheet_)
        return;
    const AppColors& c = AppColors::current();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("exportSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 24);
    column->setSpacing(6);
    auto* title =
        plainLabel(i18n::tr("export_statement"), AppTheme::font(18, QFont::Bold), content);
    setLabelColour(title, c.textPrimary);
    column->addWidget(title);
    auto* count =
        plainLabel(QString::number(rows.size()) + QLatin1Char(' ') + i18n::tr("trades_in_period"),
                   AppTheme::font(13), content);
    count->setObjectName(QStringLiteral("exportCount"));
    setLabelColour(count, c.textSecondary);
    column->addWidget(count);
    column->addSpacing(12);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    auto* statement =
        new Tile(Icon::document, i18n::tr("statement"), i18n::tr("formatted_text"), content);
    statement->setObjectName(QStringLiteral("exportStatement"));
    auto* csv = new Tile(Icon::table, QStringLiteral("CSV"), i18n::tr("spreadsheet"), content);
    csv->setObjectName(QStringLiteral("exportCsv"));
    tiles->addWidget(statement, 1);
    tiles->addWidget(csv, 1);
    column->addLayout(tiles);
    // Each handler holds its own copy of the list, so the text matches the count shown in the
    // sheet even if a new answer has replaced shownTrades_ meanwhile. QList shares its data, so
    // the copies cost little.
    connect(statement, &QAbstractButton::clicked, this, [this, rows] {
        if (sheet_)
            sheet_->close();
        copyStatement(rows);
    });
    connect(csv, &QAbstractButton::clicked, this, [this, rows] {
        if (sheet_)
            sheet_->close();
        copyCsv(rows);
    });
    sheet_ = ui_kit::BottomSheet::open(this, content);
}

// Works on the rows it is given and not on shownTrades_, so that it copies what the open sheet was
// made for.
void HistoryScreen::copyCsv(const QList<Row>& rows) {
    copyText(csvText(rows), i18n::tr("csv_copied"), 2000, false);
}

void HistoryScreen::copyStatement(const QList<Row>& rows) {
    // The period named in the statement comes from the same two fields by which build() filters
    // the rows, and the time given is that of the copy, not of the last read.
    copyText(statementText(rows, statementPeriod(periodIndex_, customRange_),
                           QDateTime::currentDateTime()),
             i18n::tr("statement_copied"), 2000, false);
}
