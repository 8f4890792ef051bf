/*
 * Runs the order ticket, from live prices and typed fields to a sent order and its outcome. Feed,
 * account and intent changes are written to the panel's members and followed by build(), which
 * works out prices, account and margin and hands them to the child widgets. submit() checks the
 * inputs one by one, sends the order and holds submitting_ until the result is in, or until the
 * lists are read again when no answer came. An order of unknown outcome stays in unknownOrder_ for
 * orderSettled(). The panel can be destroyed during an await, so the coroutines check for that
 * before touching members again.
 */
#include "screens/desktop/ticket/desktop_buy_sell_panel.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "providers/auth_provider.h"
#include "providers/chart_order_intent.h"
#include "providers/desktop_account_state.h"
#include "providers/desktop_selected_account.h"
#include "providers/market_providers.h"
#include "screens/desktop/ticket/desktop_buy_sell_panel_inputs.h"
#include "screens/desktop/trades/symbol_specs.h"
#include "screens/desktop/trades/trades_kit.h"
#include "screens/desktop/trades/trades_table_state.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "services/records.h"
#include "state/providers.h"
#include "widgets/kept_picture.h"
#include "widgets/line_icons.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/typed_number.h"
#include "widgets/ui_kit.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <tuple>

using ticket::TextController;

namespace {

constexpr int padding = 14;
const QString dash = QStringLiteral("\u2014");

// A price of 0 means "no price" across the ticket: build() starts from 0, quoteValue() falls back
// to it, and the dash appears here. The comparison sends NaN to the dash as well.
QString priceText(double price, int digits) {
    return price > 0 ? QString::number(price, 'f', digits) : dash;
}

QString money(std::optional<double> amount) {
    if (!amount || !json::isMoney(*amount))
        return dash;
    return QStringLiteral("$") + QString::number(*amount, 'f', 2);
}

// The text of a quote value: a price unchanged, a numeric text parsed, anything else 0.
double quoteValue(const QJsonObject& quote, const QString& key) {
    return json::priceOf(quote, {key}).value_or(0.0);
}

// An id that cannot be read becomes 0, the value that also stands for "no account selected" in
// selectedId_ and in the selected-account provider.
qint64 accountIdOf(const QJsonObject& account) {
    return json::integerOf(account, {QStringLiteral("id")}).value_or(0);
}

QString accountNumberOf(const QJsonObject& account) {
    return json::textOf(account, {QStringLiteral("account_no"), QStringLiteral("account_number"),
                                  QStringLiteral("id")})
        .value_or(QString());
}

std::optional<double> balanceOf(const QJsonObject& account) {
    return records::account::balance(account);
}

// The accounts orders may go to (no wallet, nothing archived), highest balance first; equal
// balances keep the answer's order.
QJsonArray tradeableAccounts(const QJsonArray& answer) {
    std::vector<QJsonObject> kept;
    for (const QJsonValue& value : answer) {
        const QJsonObject a = value.toObject();
        if (records::account::isWallet(a) || records::account::isArchived(a))
            continue;
        kept.push_back(a);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject& a, const QJsonObject& b) {
        // A missing balance sorts as 0: balances of 200, none and 1500 come out as 1500, 200,
        // none. The order matters beyond the menu, because loadAccounts() selects the first
        // account and build() shows the first one while nothing is selected.
        return balanceOf(a).value_or(0) > balanceOf(b).value_or(0);
    });
    QJsonArray sorted;
    for (const QJsonObject& a : kept)
        sorted.append(a);
    return sorted;
}

// A whole leverage above 0; 0 for a missing, zero, negative or fractional one.
qint64 leverageOf(const QJsonObject& account) {
    return std::max<qint64>(0, records::account::leverage(account).value_or(0));
}

// The line under a field that says why its text cannot be sent; hidden while there is none.
QLabel* messageLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(AppTheme::font(12, QFont::Medium));
    // Indents the text by the width of the check column of the level fields. The volume message
    // sets its margins back to 0 in the constructor.
    label->setContentsMargins(ticket::checkColumn, 0, 0, 0);
    label->hide();
    // The palette holds a copy of the colour, so a theme change has to write it again; a plain
    // repaint would keep the old one. The label is the connection's context, which ends the
    // connection with the label and keeps the captured pointer from being used afterwards.
    auto recolour = [label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppColors::current().negative);
        label->setPalette(palette);
    };
    recolour();
    QObject::connect(&AppTheme::instance(), &AppTheme::changed, label, recolour);
    return label;
}

// GCC 12 takes the payload of the empty intent for uninitialised memory once it is inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
[[gnu::noinline]] void clearIntent(state::ProviderScope& scope) {
    scope.notifier(chartOrderIntentProvider).set(std::nullopt);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A box laid out from the left edge, placed where the widget's direction puts it.
QRectF visual(const QWidget* w, const QRectF& box) {
    if (!w->isRightToLeft())
        return box;
    // Mirrors the box about the widget's middle: in a widget 240 wide, a box from 12 to 44 moves
    // to 196 and keeps its width of 32.
    return QRectF(w->width() - box.right(), box.top(), box.width(), box.height());
}

void paintWallet(QPainter& p, const QRectF& box, const QColor& color) {
    line_icons::IconGrid grid(p, box, color, 1.8);
    p.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
    p.drawLine(QPointF(5, 6), QPointF(16, 3));
    p.drawLine(QPointF(16, 3), QPointF(17.5, 6));
    p.drawRoundedRect(QRectF(14.5, 10.5, 6.5, 5), 1.5, 1.5);
}

void paintChevronDown(QPainter& p, const QRectF& box, const QColor& color) {
    line_icons::IconGrid grid(p, box, color, 2);
    QPainterPath path;
    path.moveTo(7, 10);
    path.lineTo(12, 15);
    path.lineTo(17, 10);
    p.drawPath(path);
}

QWidget* separator(QWidget* parent) {
    class Line : public QWidget {
    public:
        explicit Line(QWidget* parent)
            : QWidget(parent) {
            setFixedHeight(1);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            // The colour is read at each paint, so the repaint of the children on a theme change
            // is enough to recolour the line.
            p.fillRect(rect(), AppColors::current().border);
        }
    };
    return new Line(parent);
}

// Why a ticked stop loss or take profit stands on the wrong side for the order, in the words of
// the trades table's edit dialogs: a market order is judged against the price its position would
// close at (the bid for a buy, the ask for a sell), a pending order against its entry, each level
// at the symbol's decimals as the back end rounds it.
struct LevelRefusals {
    std::optional<QString> sl;
    std::optional<QString> tp;
};
LevelRefusals levelRefusals(const QString& side, std::optional<double> sl, std::optional<double> tp,
                            std::optional<double> entry, double bid, double ask, int digits) {
    trades_table::LevelReference reference{0, QStringLiteral("market"), digits};
    if (entry) {
        reference.price = *entry;
        reference.name = QStringLiteral("entry");
    } else {
        reference.price = side == QLatin1String("BUY") ? bid : ask;
    }
    const auto rounded = [digits](std::optional<double> level) {
        // Rounds by way of text: at 5 decimals 1.100004 becomes 1.1, so a level is compared as the
        // number it will be rounded to and not by digits beyond that. A level that is not set goes
        // on as 0. The clamp keeps the number of decimals between 0 and 10.
        return level ? QString::number(*level, 'f', std::clamp(digits, 0, 10)).toDouble() : 0.0;
    };
    return {trades_table::wrongSide(true, side, rounded(sl), reference),
            trades_table::wrongSide(false, side, rounded(tp), reference)};
}

} // namespace

// ---- account selector ------------------------------------------------------------------------

// The account orders go to: a spinner until the list arrives, "No trading accounts" when it is
// empty, otherwise a strip that opens the menu of accounts.
class DesktopBuySellPanel::AccountSelector : public QAbstractButton {
public:
    struct Strip {
        bool loading = true;
        bool empty = false;
        QString title;   // "STANDARD #1000234", or "#" and the id of an account not listed
        QString badge;   // "1:500"; empty for an account not listed
        QString balance; // "$1500.00"; empty for an account not listed

        // setStrip() relies on this to spot an unchanged strip. Being defaulted, it takes in a
        // newly added field by itself.
        bool operator==(const Strip&) const = default;
    };

    AccountSelector(std::function<void(qint64)> onSelect, QWidget* parent)
        : QAbstractButton(parent)
        , onSelect_(std::move(onSelect)) {
        setObjectName(QStringLiteral("accountSelector"));
        setFixedHeight(56);
        setFocusPolicy(Qt::NoFocus);
        spinner_ = new Spinner(18, 2, this);
        // The button stays enabled while it is loading or empty, so clicks still arrive then;
        // openMenu() is what turns them away.
        connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
    }

    void setStrip(Strip strip, QList<QPair<QString, qint64>> entries) {
        // Every quote rebuilds the panel: an unchanged strip is not painted again.
        if (stripSet_ && strip == strip_ && entries == entries_)
            return;
        // Tells the first call from a repeat. A first strip that is still loading equals the
        // default one, and without this flag it would be skipped, leaving cursor, tooltip and
        // spinner unset.
        stripSet_ = true;
        strip_ = std::move(strip);
        entries_ = std::move(entries);
        const bool interactive = !strip_.loading && !strip_.empty;
        setCursor(interactive ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(interactive ? QStringLiteral("Switch trading account") : QString());
        spinner_->setVisible(strip_.loading);
        update();
    }
    const Strip& strip() const { return strip_; }
    const QList<QPair<QString, qint64>>& entries() const { return entries_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The spinner sits in no layout, so it is centred by hand at each resize.
        spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }
    void enterEvent(QEnterEvent* e) override {
        hovered_ = true;
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        hovered_ = false;
        update();
        QAbstractButton::leaveEvent(e);
    }

    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The empty state is words alone: neither frame, wallet nor arrow is drawn, in keeping
        // with a strip that opens no menu.
        if (strip_.empty) {
            p.setPen(c.negative);
            p.setFont(AppTheme::font(13, QFont::DemiBold));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No trading accounts"));
            return;
        }
        p.setPen(QPen(c.inputBorder, 1));
        p.setBrush(hovered_ && !strip_.loading ? lerpColor(c.inputFill, c.accent, 0.06)
                                               : c.inputFill);
        p.drawRoundedRect(box, 10, 10);
        if (strip_.loading)
            return;

        // Wallet icon on an accent plate.
        const QRectF plate(12, (height() - 32) / 2.0, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(c.accent, 0.14));
        p.drawRoundedRect(visual(this, plate), 8, 8);
        paintWallet(p, visual(this, plate.adjusted(7, 7, -7, -7)), c.accent);

        const qreal textLeft = plate.right() + 10;
        const qreal arrowLeft = width() - 30;
        const QFont titleFont = AppTheme::font(13, QFont::Bold);
        const QFontMetricsF titleMetrics(titleFont);
        const QFont badgeFont = AppTheme::font(10, QFont::Bold);
        const QFontMetricsF badgeMetrics(badgeFont);
        const qreal badgeWidth =
            strip_.badge.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(strip_.badge) + 10;
        // What is left for the title between the plate and the arrow. At a width of 240 the text
        // starts at 54 and the arrow at 210; a badge 40 wide takes 46 with its gap, and 4 more are
        // kept free, which leaves 106. Longer titles are elided, the badge is not.
        const qreal titleRoom = arrowLeft - textLeft - (badgeWidth > 0 ? badgeWidth + 6 : 0) - 4;
        const QString title = titleMetrics.elidedText(strip_.title, Qt::ElideRight, titleRoom);
        const bool twoLines = !strip_.balance.isEmpty();
        // A selected account that is not listed has no balance, and its single line is centred in
        // the strip's height.
        const qreal titleTop = twoLines ? 9 : (height() - titleMetrics.height()) / 2;
        p.setFont(titleFont);
        p.setPen(c.textPrimary);
        const qreal titleWidth = titleMetrics.horizontalAdvance(title);
        // The extra pixel and TextDontClip keep fractional text widths from cutting off the last
        // letter.
        p.drawText(visual(this, QRectF(textLeft, titleTop, titleWidth + 1, titleMetrics.height())),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, title);
        if (badgeWidth > 0) {
            const qreal badgeLeft = textLeft + titleWidth + 6;
            const QRectF badge =
                visual(this, QRectF(badgeLeft, titleTop + (titleMetrics.height() - 16) / 2,
                                    badgeWidth, 16));
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(c.accent, 0.15));
            p.drawRoundedRect(badge, 4, 4);
            p.setPen(c.accent);
            p.setFont(badgeFont);
            p.drawText(badge, Qt::AlignCenter, strip_.badge);
        }
        if (twoLines) {
            const QFont balanceFont = AppTheme::font(12, QFont::Medium);
            p.setFont(balanceFont);
            p.setPen(c.textSecondary);
            const QFontMetricsF balanceMetrics(balanceFont);
            // Aligned to the top, the text has its baseline at the box's top plus the ascent,
            // which puts it 11 pixels above the strip's bottom edge whatever the font's height.
            p.drawText(visual(this, QRectF(textLeft, height() - 11 - balanceMetrics.ascent(),
                                           arrowLeft - textLeft, balanceMetrics.height())),
                       Qt::AlignLeft | Qt::AlignTop, strip_.balance);
        }
        paintChevronDown(p, visual(this, QRectF(arrowLeft, (height() - 18) / 2.0, 18, 18)),
                         c.textSecondary);
    }

private:
    void openMenu() {
        if (strip_.loading || strip_.empty || entries_.isEmpty())
            return;
        // Each opening makes a new menu, which deletes itself on closing. Its entries are those of
        // the moment it opens: a rebuild while it is open changes entries_ but not the actions
        // already made.
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("accountMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setToolTipsVisible(true);
        for (const auto& [label, id] : entries_) {
            QAction* action = menu->addAction(label);
            const qint64 value = id;
            connect(action, &QAction::triggered, this, [this, value] { onSelect_(value); });
        }
        menu->setMinimumWidth(width());
        // Under the strip, from its leading edge: a right-to-left menu hangs from the point
        // leftwards.
        menu->popup(mapToGlobal(QPoint(isRightToLeft() ? width() : 0, height() + 4)));
    }

    std::function<void(qint64)> onSelect_;
    Spinner* spinner_;
    Strip strip_;
    bool stripSet_ = false;
    QList<QPair<QString, qint64>> entries_;
    bool hovered_ = false;
};

// ---- order-type tabs -------------------------------------------------------------------------

class DesktopBuySellPanel::OrderTypeTabs : public QWidget {
public:
    OrderTypeTabs(std::function<void(OrderType)> onChanged, QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        const std::array<std::pair<const char*, OrderType>, 3> tabs{{
            {"Market", OrderType::market},
            {"Limit", OrderType::limit},
            {"Stop", OrderType::stop},
        }};
        for (size_t i = 0; i < tabs.size(); ++i) {
            const auto& [label, type] = tabs[i];
            tabs_[i] = tab(QString::fromLatin1(label), type, onChanged);
            row->addWidget(tabs_[i], 1);
        }
    }

    // A click does not move the highlight itself. It goes to setOrderType(), whose build() comes
    // back here with the new type. A click on the tab already chosen takes the same way, which is
    // how it refills the entry price.
    void setValue(OrderType value) {
        if (value == value_)
            return;
        value_ = value;
        for (auto* t : tabs_)
            t->update();
    }

private:
    class Tab : public QAbstractButton {
    public:
        Tab(const QString& label, OrderType type, const OrderTypeTabs* owner, QWidget* parent)
            : QAbstractButton(parent)
            , type_(type)
            , owner_(owner) {
            setText(label);
            setObjectName(QStringLiteral("orderTab") + label);
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::NoFocus);
            setFixedHeight(32);
            setMinimumWidth(40);
            setFont(AppTheme::font(12, QFont::DemiBold));
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            const AppColors& c = AppColors::current();
            // The tabs hold no selected state of their own but read the owner's, so two of them
            // cannot be lit at once. The owner is also their parent and outlives them.
            const bool selected = owner_->value_ == type_;
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(selected ? c.accent : c.inputBorder, 1));
            p.setBrush(selected ? c.accent : c.inputFill);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p.setPen(selected ? QColor(Qt::white) : c.textSecondary);
            p.setFont(font());
            p.drawText(rect(), Qt::AlignCenter, text());
        }

    private:
        OrderType type_;
        const OrderTypeTabs* owner_;
    };

    QAbstractButton* tab(const QString& label, OrderType type,
                         const std::function<void(OrderType)>& onChanged) {
        auto* t = new Tab(label, type, this, this);
        connect(t, &QAbstractButton::clicked, this, [onChanged, type] { onChanged(type); });
        return t;
    }

    std::array<QAbstractButton*, 3> tabs_{};
    OrderType value_ = OrderType::market;
};

// ---- symbol quotes ---------------------------------------------------------------------------

class DesktopBuySellPanel::SymbolQuotes : public QWidget {
public:
    explicit SymbolQuotes(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("symbolQuotes"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setQuote(const QString& symbol, double bid, double ask, int digits, bool stale) {
        // Handled ahead of the comparison of texts, because a feed can go stale while the prices
        // stay the same. In that case the function returns early below, and the cells would keep
        // their full colour.
        if (stale != stale_) {
            stale_ = stale;
            update();
        }
        QString spread;
        if (ask - bid > 0) {
            // Turns the gap into units of the last decimal for symbols with 5, 3 or 2 decimals:
            // 1.10000 and 1.10012 give 0.00012 times 100000, "Spread: 12.0"; at 2 decimals a gap
            // of 0.35 gives "Spread: 35.0".
            const double m = digits == 5 ? 100000 : digits == 3 ? 1000 : 100;
            spread = QStringLiteral("Spread: ") + QString::number((ask - bid) * m, 'f', 1);
        }
        const QString sell = priceText(bid, digits);
        const QString buy = priceText(ask, digits);
        // Every quote rebuilds the panel: what reads the same is not painted again.
        if (symbol == symbol_ && sell == sell_ && buy == buy_ && spread == spread_)
            return;
        // A new symbol touches the top row, and a spread that comes or goes changes the height
        // between 90 and 110, so these cases repaint everything. Otherwise the region gathered
        // below covers what moved.
        const bool whole = symbol != symbol_ || spread.isEmpty() != spread_.isEmpty();
        QRegion moved;
        if (sell != sell_)
            moved += sellCell().toAlignedRect();
        if (buy != buy_)
            moved += buyCell().toAlignedRect();
        if (spread != spread_)
            moved += spreadRow().toAlignedRect();
        // Stored after the comparisons above, which still need the old texts to tell what moved.
        symbol_ = symbol;
        sell_ = sell;
        buy_ = buy;
        spread_ = spread;
        // The lower 20 pixels are the spread row; without a spread they are given back to the
        // column.
        setFixedHeight(spread_.isEmpty() ? 90 : 110);
        if (whole)
            update();
        else
            update(moved);
    }

    const QString& sellText() const { return sell_; }
    const QString& buyText() const { return buy_; }
    const QString& spreadText() const { return spread_; }
    bool isStale() const { return stale_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A quote repaints only the parts it moved; the others are not drawn (nor shaped) again.
        const QRegion& dirty = event->region();
        const QRectF symbolRow(0, 0, width(), 24);
        // The name sits in its own band above the cells, so a price change does not cost eliding
        // and shaping it again.
        if (dirty.intersects(symbolRow.toAlignedRect())) {
            const QFont symbolFont = AppTheme::font(15, QFont::Bold);
            p.setFont(symbolFont);
            p.setPen(c.textPrimary);
            const QFontMetricsF fm(symbolFont);
            p.drawText(symbolRow, Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(symbol_, Qt::ElideRight, width()));
        }
        if (dirty.intersects(sellCell().toAlignedRect()))
            quoteCell(p, sellFrame_, sellCell(), QStringLiteral("SELL"), sell_,
                      staleFaded(c.negative, stale_));
        if (dirty.intersects(buyCell().toAlignedRect()))
            quoteCell(p, buyFrame_, buyCell(), QStringLiteral("BUY"), buy_,
                      staleFaded(c.positive, stale_));
        if (!spread_.isEmpty() && dirty.intersects(spreadRow().toAlignedRect())) {
            p.setFont(AppTheme::font(11, QFont::Medium));
            p.setPen(staleFaded(c.textSecondary, stale_));
            p.drawText(spreadRow(), Qt::AlignCenter, spread_);
        }
    }

private:
    // Each price stands over its own button, which the button row places by direction.
    qreal cellWidth() const { return (width() - kCellGap) / 2; }
    // At a width of 212 each cell is 102 wide: SELL covers 0 to 102 and BUY 110 to 212. From right
    // to left the two change places. setQuote() and paintEvent() both use these rectangles, so the
    // part marked for repainting is the part drawn.
    QRectF sellCell() const { return visual(this, QRectF(0, 30, cellWidth(), 56)); }
    QRectF buyCell() const {
        return visual(this, QRectF(cellWidth() + kCellGap, 30, cellWidth(), 56));
    }
    QRectF spreadRow() const { return QRectF(0, 90, width(), 20); }
    static constexpr qreal kCellGap = 8;

    // A cell's frame and label, the same for every price.
    using CellKey = std::tuple<QRgb, QString, QFont>;

    static void quoteCell(QPainter& p, ui_kit::KeptPicture<CellKey>& frame, const QRectF& cell,
                          const QString& label, const QString& price, const QColor& color) {
        const QFont labelFont = AppTheme::font(10, QFont::Bold, 0.8);
        // The frame and the label are kept as a picture under this key, and the price is drawn
        // over it afresh. Fading for a stale feed and a theme change arrive through the colour.
        // Anything else the frame comes to depend on has to join CellKey, or the kept picture
        // would go on showing the old look.
        frame.draw(p, cell.toAlignedRect(), CellKey{color.rgba(), label, labelFont},
                   [&](QPainter& q) {
                       q.setRenderHint(QPainter::Antialiasing);
                       q.setPen(QPen(withOpacity(color, 0.35), 1));
                       q.setBrush(withOpacity(color, 0.10));
                       q.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
                       q.setPen(color);
                       q.setFont(labelFont);
                       q.drawText(QRectF(cell.left(), cell.top() + 7, cell.width(), 14),
                                  Qt::AlignCenter, label);
                   });
        p.setPen(color);
        const QFont priceFont = AppTheme::font(17, QFont::Bold);
        p.setFont(priceFont);
        // Four pixels are kept free on each side, and a price too long for the cell is elided to
        // the same width it is drawn in.
        p.drawText(QRectF(cell.left() + 4, cell.top() + 22, cell.width() - 8, 28), Qt::AlignCenter,
                   QFontMetricsF(priceFont).elidedText(price, Qt::ElideRight, cell.width() - 8));
    }

    QString symbol_;
    QString sell_ = dash;
    QString buy_ = dash;
    QString spread_;
    bool stale_ = false;
    ui_kit::KeptPicture<CellKey> sellFrame_;
    ui_kit::KeptPicture<CellKey> buyFrame_;
};

// ---- margin preview --------------------------------------------------------------------------

class DesktopBuySellPanel::MarginPreview : public QWidget {
public:
    explicit MarginPreview(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("marginPreview"));
        setFixedHeight(26);
    }
    void setMargin(const QString& text) {
        if (text == text_)
            return;
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        line_icons::paintGlyph(p, line_icons::Glyph::info,
                               visual(this, QRectF(0, (height() - 14) / 2.0, 14, 14)),
                               c.textSecondary);
        // English label and figure read left to right on either side, so the "~" stays after
        // the words and a sign before its number.
        const bool rtl = isRightToLeft();
        p.setLayoutDirection(Qt::LeftToRight);
        p.setFont(AppTheme::font(12, QFont::Medium));
        p.setPen(c.textSecondary);
        p.drawText(visual(this, QRectF(20, 0, width() - 20, height())),
                   (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QStringLiteral("Est. Margin ~"));
        p.setFont(AppTheme::font(13, QFont::Bold));
        p.setPen(c.textPrimary);
        p.drawText(rect(), (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text_);
    }

private:
    QString text_ = dash;
};

// ---- action buttons --------------------------------------------------------------------------

class DesktopBuySellPanel::ActionButtons : public QWidget {
public:
    class Button : public QAbstractButton {
    public:
        Button(const QString& label, ui_kit::ColorOf color, std::function<void()> onTap,
               QWidget* parent)
            : QAbstractButton(parent)
            , color_(std::move(color)) {
            setText(label);
            setObjectName(label.toLower() + QStringLiteral("Button"));
            setFixedHeight(58);
            setFocusPolicy(Qt::NoFocus);
            setCursor(Qt::PointingHandCursor);
            spinner_ = new Spinner(20, 2.2, this);
            spinner_->setColor(Qt::white);
            spinner_->hide();
            fade_.setDuration(120);
            fade_.setEasingCurve(QEasingCurve::OutCubic);
            // opacity_ is the one value the fade moves. It is part of the body's key, so the
            // picture is made again for each step of the fade and kept once it rests.
            connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                opacity_ = v.toDouble();
                update();
            });
            // Matches the starting values of active_ and opacity_: setState() acts on a change of
            // active_, so the three have to begin in agreement.
            setEnabled(false);
            connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
                // Checked again next to Qt's own enabled state, so that a click emitted from code
                // in the wrong moment sends nothing.
                if (active_ && !busy_)
                    onTap();
            });
        }

        // Without a live feed the button names the reason instead of a side and a price.
        void setState(bool enabled, bool busy, const QString& price, bool offline) {
            // Quotes bring the same state here again and again; returning early saves the repaint
            // when nothing reads differently.
            if (price == price_ && busy == busy_ && enabled == active_ && offline == offline_)
                return;
            price_ = price;
            offline_ = offline;
            if (busy != busy_) {
                busy_ = busy;
                spinner_->setVisible(busy_);
            }
            if (enabled != active_) {
                // A disabled button ignores taps; its look fades rather than jumps.
                active_ = enabled;
                setEnabled(enabled);
                setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
                // The fade starts from the opacity of the moment, not from one of its ends: a
                // button disabled at 0.7 on its way up goes from 0.7 down to 0.4 without a jump.
                fade_.stop();
                fade_.setStartValue(opacity_);
                fade_.setEndValue(enabled ? 1.0 : disabledOpacity);
                fade_.start();
            }
            update();
        }

    protected:
        void resizeEvent(QResizeEvent*) override {
            spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
        }

        void paintEvent(QPaintEvent*) override {
            const QColor color = color_(AppColors::current());
            const bool pressed = isDown() && active_ && !busy_;
            const QFont labelFont = AppTheme::font(14, QFont::ExtraBold, 0.6);
            // Leaves 5 pixels under the body for the shadow: of the height of 58 the body takes
            // 52. The label's line ends 28 pixels into it, where the price's line starts.
            const QRectF body = QRectF(rect()).adjusted(2, 1, -2, -5);
            QPainter p(this);
            // All but the price, which is all a quote moves.
            body_.draw(p, rect(),
                       BodyKey{color.rgba(), opacity_, pressed, busy_, label(), labelFont},
                       [&](QPainter& q) { paintBody(q, body, color, pressed, labelFont); });
            // While busy the spinner takes the place of the texts, and while offline the label
            // fills the whole body; the price would be drawn across either.
            if (busy_ || offline_)
                return;
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(opacity_);
            p.setFont(AppTheme::font(12, QFont::DemiBold));
            p.setPen(withOpacity(Qt::white, 0.9));
            p.drawText(QRectF(body.left(), body.top() + 28, body.width(), 18), Qt::AlignCenter,
                       price_);
        }

    private:
        void paintBody(QPainter& p, const QRectF& body, const QColor& color, bool pressed,
                       const QFont& labelFont) const {
            p.setRenderHint(QPainter::Antialiasing);
            p.setOpacity(opacity_);
            // A soft shadow under an enabled button, fading with it.
            const qreal shadow =
                std::clamp((opacity_ - disabledOpacity) / (1 - disabledOpacity), 0.0, 1.0);
            // The strength runs from 0 at the disabled opacity to 1 at full: 0.4 gives 0, 0.7
            // gives 0.5. Three rounded boxes, the widest first, are laid over each other, so the
            // shadow is densest close to the body and thins out outwards.
            if (shadow > 0) {
                p.setPen(Qt::NoPen);
                for (int i = 3; i >= 1; --i) {
                    p.setBrush(withOpacity(color, 0.07 * shadow));
                    p.drawRoundedRect(body.translated(0, 2.5).adjusted(-i, -i + 1, i, i), 10 + i,
                                      10 + i);
                }
            }
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(body, 10, 10);
            if (pressed) {
                QPainterPath path;
                path.addRoundedRect(body, 10, 10);
                p.fillPath(path, QColor(0, 0, 0, 30));
            }
            if (busy_)
                return;
            p.setPen(Qt::white);
            p.setFont(labelFont);
            p.drawText(offline_ ? body : QRectF(body.left(), body.top() + 8, body.width(), 20),
                       Qt::AlignCenter, label());
        }

    public:
        // What the button says now: its side, or why it sends nothing.
        QString label() const { return offline_ ? market::noConnectionText() : text(); }

    private:
        static constexpr double disabledOpacity = 0.4;
        // What the body is painted from: colour, opacity, pressed, busy, label, its font.
        using BodyKey = std::tuple<QRgb, double, bool, bool, QString, QFont>;
        // offline_ is not part of the key by name: it comes in through label(), which changes with
        // it.
        ui_kit::KeptPicture<BodyKey> body_;
        ui_kit::ColorOf color_;
        Spinner* spinner_;
        QVariantAnimation fade_;
        QString price_ = dash;
        double opacity_ = disabledOpacity;
        bool active_ = false;
        bool busy_ = false;
        bool offline_ = false;
    };

    ActionButtons(std::function<void()> onSell, std::function<void()> onBuy, QWidget* parent)
        : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        sell_ = new Button(
            QStringLiteral("SELL"), [](const AppColors& c) { return c.negative; },
            std::move(onSell), this);
        buy_ = new Button(
            QStringLiteral("BUY"), [](const AppColors& c) { return c.positive; }, std::move(onBuy),
            this);
        row->addWidget(sell_, 1);
        row->addWidget(buy_, 1);
    }

    void setState(bool enabled, bool busy, double bid, double ask, int digits, bool offline) {
        // A sell opens at the bid and a buy at the ask, so each button carries the price of its
        // own side; the rest of the state is shared by both.
        sell_->setState(enabled, busy, priceText(bid, digits), offline);
        buy_->setState(enabled, busy, priceText(ask, digits), offline);
    }

    Button* sell_;
    Button* buy_;
};

// ---- the ticket ------------------------------------------------------------------------------

DesktopBuySellPanel::DesktopBuySellPanel(const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbol)
    , slCtrl_(new TextController(this))
    , tpCtrl_(new TextController(this))
    , entryCtrl_(new TextController(this)) {
    setObjectName(QStringLiteral("desktopBuySellPanel"));
    // Settled actions are announced application-wide. orderSettled() drops those whose key is not
    // the one this ticket is waiting for.
    connect(&ActionKeys::instance(), &ActionKeys::settled, this,
            [this](const QByteArray& key, ActionKeys::Settled how, const QString& message) {
                orderSettled(key, int(how), message);
            });
    setMinimumWidth(240);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, 8);
    column->setSpacing(12);

    accountSelector_ = new AccountSelector([this](qint64 id) { selectAccount(id); }, content);
    column->addWidget(accountSelector_);
    column->addWidget(separator(content));
    tabs_ = new OrderTypeTabs([this](OrderType type) { setOrderType(type); }, content);
    column->addWidget(tabs_);
    column->addWidget(separator(content));
    quotesView_ = new SymbolQuotes(content);
    column->addWidget(quotesView_);

    quickVolumes_ = new ticket::QuickVolumeRow([this](double v) { setVolume(v); }, content);
    column->addWidget(quickVolumes_);
    volumeRow_ = new ticket::VolumeRow(
        volume_, [this](double v) { setVolume(v); }, [this](double d) { changeVolume(d); },
        content);
    column->addWidget(volumeRow_);
    volumeMessage_ = messageLabel(QStringLiteral("volumeMessage"), content);
    volumeMessage_->setContentsMargins(0, 0, 0, 0);
    volumeMessage_->setAlignment(Qt::AlignRight);
    column->addWidget(volumeMessage_);
    connect(volumeRow_, &ticket::VolumeRow::rejected, this, [this] {
        // volume_ keeps its last good value here. Clearing volumeValid_ makes build() leave the
        // typed text alone and show a dash for the margin, so no figure is given for a volume
        // other than the one on screen.
        setFieldMessage(volumeMessage_, QStringLiteral("Invalid volume"));
        volumeValid_ = false;
        build();
    });
    // Takes away the message and nothing more; volumeValid_ becomes true again in setVolume().
    connect(volumeRow_, &ticket::VolumeRow::accepted, this,
            [this] { setFieldMessage(volumeMessage_, {}); });
    entryField_ =
        new ticket::EntryPriceField(QStringLiteral("Limit Price"), entryCtrl_, symbol_, content);
    entryField_->setObjectName(QStringLiteral("entryField"));
    column->addWidget(entryField_);
    entryMessage_ = messageLabel(QStringLiteral("entryMessage"), content);
    column->addWidget(entryMessage_);
    slField_ = new ticket::OptionalField(
        QStringLiteral("Stop Loss"), slEnabled_, slCtrl_,
        [this](bool on) {
            slEnabled_ = on;
            build();
        },
        symbol_, content);
    slField_->setObjectName(QStringLiteral("stopLossField"));
    column->addWidget(slField_);
    slMessage_ = messageLabel(QStringLiteral("stopLossMessage"), content);
    column->addWidget(slMessage_);
    tpField_ = new ticket::OptionalField(
        QStringLiteral("Take Profit"), tpEnabled_, tpCtrl_,
        [this](bool on) {
            tpEnabled_ = on;
            build();
        },
        symbol_, content);
    tpField_->setObjectName(QStringLiteral("takeProfitField"));
    column->addWidget(tpField_);
    tpMessage_ = messageLabel(QStringLiteral("takeProfitMessage"), content);
    column->addWidget(tpMessage_);
    // A message goes as soon as its text is edited (the volume row judges its own text as it is
    // typed); the margin of a pending order follows its entry price.
    connect(entryCtrl_, &TextController::textChanged, this, [this] {
        // Setting the entry from code ends up here as well, so build() can run in the middle of
        // setOrderType(), takeIntent() and setSymbol(). Those set the order type or the symbol
        // before they touch the text.
        setFieldMessage(entryMessage_, {});
        build();
    });
    // No rebuild is needed for the levels: build() uses whether they are ticked but not their
    // texts, which are read when the order is submitted.
    connect(slCtrl_, &TextController::textChanged, this,
            [this] { setFieldMessage(slMessage_, {}); });
    connect(tpCtrl_, &TextController::textChanged, this,
            [this] { setFieldMessage(tpMessage_, {}); });
    guard_ = new trades_kit::GestureGuard(this);
    marginPreview_ = new MarginPreview(content);
    column->addWidget(marginPreview_);
    column->addStretch(1);

    // The fields scroll while the buttons, added to the outer layout below, stay in place, so SELL
    // and BUY can be reached in a low window.
    scroll_ = ui_kit::scroller(content, this);
    actions_ = new ActionButtons([this] { submit(QStringLiteral("SELL")); },
                                 [this] { submit(QStringLiteral("BUY")); }, this);
    auto* actionsBox = new QWidget(this);
    auto* actionsRow = new QVBoxLayout(actionsBox);
    actionsRow->setContentsMargins(padding, 8, padding, padding);
    actionsRow->addWidget(actions_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll_, 1);
    outer->addWidget(actionsBox);

    // One object owns all the subscriptions below, so deleting it ends them together.
    subscriptions_ = new QObject(this);
    if (state::ProviderScope::hasCurrent()) {
        auto& scope = state::ProviderScope::current();
        scope.watch(marketFeedProvider, subscriptions_,
                    [this](const state::AsyncValue<QuoteMap>& value) {
                        // While the feed restarts its last map stays in use.
                        if (value.data)
                            quotes_ = *value.data;
                        build();
                    });
        scope.watch(feedHealthProvider, subscriptions_, [this](const FeedHealth& health) {
            // A stale feed keeps its last prices on show, faded, and closes both buttons through
            // build().
            feedStale_ = health.stale;
            build();
        });
        scope.watch(desktopSelectedAccountProvider, subscriptions_, [this](qint64 id) {
            selectedId_ = id;
            build();
        });
        // Balances follow every read of the account figures, and the estimate the instrument's
        // terms once they are known.
        scope.listen(desktopAccountProvider, subscriptions_, [this](const DesktopAccountState& m) {
            // The ticket's own first load decides the selection; later reads only refresh.
            if (!m.accounts || loadingAccounts_)
                return;
            // This replaces the list alone. The selection is left as it is, and an account that
            // has dropped out of the list shows by its id from then on.
            accounts_ = tradeableAccounts(*m.accounts);
            build();
        });
        scope.listen(instrumentDetailsProvider, subscriptions_,
                     [this](const InstrumentDetailsState&) { build(); });
        // Only intents set from now on count; one set while no ticket existed is not taken.
        scope.listen(chartOrderIntentProvider, subscriptions_,
                     [this](const std::optional<ChartOrderIntent>&) { takeIntent(); });
    }
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        // The painted children look up their colours while painting, so a repaint is enough for
        // them; the message labels listen to the theme themselves.
        for (QWidget* w : findChildren<QWidget*>())
            w->update();
        update();
    });
    // Gives the widgets their first state from the members, before the account list has been asked
    // for.
    build();

    // The account list is asked for once, after the first frame.
    QTimer::singleShot(0, this, [this] { loadAccounts(); });
}

DesktopBuySellPanel::~DesktopBuySellPanel() {
    disposed_ = true;
    // Ends the subscriptions while the members still exist. Left to the QObject base class, the
    // object would go after quotes_, accounts_ and the others were destroyed, and a callback in
    // between would write into them.
    delete subscriptions_;
    subscriptions_ = nullptr;
}

void DesktopBuySellPanel::setSymbol(const QString& symbol) {
    if (symbol == symbol_)
        return;
    // Set ahead of the clearing below, because clearing the entry can run build(), which has to
    // look up the quote of the new symbol already.
    symbol_ = symbol;
    entryField_->setSymbol(symbol);
    slField_->setSymbol(symbol);
    tpField_->setSymbol(symbol);
    // Levels are prices of the symbol they were typed for: none of them may go out with an
    // order of another symbol.
    slEnabled_ = false;
    tpEnabled_ = false;
    slCtrl_->clear();
    tpCtrl_->clear();
    entryCtrl_->clear();
    // The order type and the volume carry over to the new symbol. On Limit or Stop the entry stays
    // empty until it is typed, set by a chart intent or refilled by a tap on a tab.
    build();
}

QString DesktopBuySellPanel::entryText() const {
    return entryCtrl_->text();
}
QString DesktopBuySellPanel::stopLossText() const {
    return slCtrl_->text();
}
QString DesktopBuySellPanel::takeProfitText() const {
    return tpCtrl_->text();
}
QString DesktopBuySellPanel::accountTitle() const {
    // Read back from the strip, so it is what the user sees. submit() uses it to name the account
    // in the label of the order's key.
    return accountSelector_->strip().title;
}
QString DesktopBuySellPanel::accountBalanceText() const {
    return accountSelector_->strip().balance;
}
QString DesktopBuySellPanel::sellPriceText() const {
    return quotesView_->sellText();
}
QString DesktopBuySellPanel::buyPriceText() const {
    return quotesView_->buyText();
}
QString DesktopBuySellPanel::spreadText() const {
    return quotesView_->spreadText();
}
bool DesktopBuySellPanel::quotesDimmed() const {
    return quotesView_->isStale();
}
QString DesktopBuySellPanel::sellLabel() const {
    return actions_->sell_->label();
}
QString DesktopBuySellPanel::buyLabel() const {
    return actions_->buy_->label();
}
QString DesktopBuySellPanel::marginText() const {
    return marginPreview_->text();
}
QList<QPair<QString, qint64>> DesktopBuySellPanel::accountMenuEntries() const {
    return accountSelector_->entries();
}
QAbstractButton* DesktopBuySellPanel::sellButton() const {
    return actions_->sell_;
}
QAbstractButton* DesktopBuySellPanel::buyButton() const {
    return actions_->buy_;
}
QLabel* DesktopBuySellPanel::fieldMessage(const QString& name) const {
    // Looks the label up by the object name the constructor gave it; an unknown name gives null,
    // which the caller has to expect.
    for (QLabel* label : {volumeMessage_, entryMessage_, slMessage_, tpMessage_}) {
        if (label->objectName() == name)
            return label;
    }
    return nullptr;
}

std::optional<QJsonObject> DesktopBuySellPanel::details() const {
    if (!state::ProviderScope::hasCurrent())
        return std::nullopt;
    // Terms that are not known yet are not waited for. When they arrive, the listener on
    // instrumentDetailsProvider runs build(), and the estimate is worked out again.
    return state::ProviderScope::current().notifier(instrumentDetailsProvider).want(symbol_);
}

std::optional<double> DesktopBuySellPanel::estMargin(qint64 leverage, double price) const {
    return estimateMarginUsd(symbol_, volume_, price, leverage, marginTerms(symbol_, details()),
                             quotes_);
}

QString DesktopBuySellPanel::marginFigures(qint64 leverage) const {
    // A pending order is charged at its entry price whatever its side; a market order at the
    // price it opens at, the bid for a SELL and the ask for a BUY.
    const auto entry = orderType_ == OrderType::market
                           ? std::nullopt
                           : ui_kit::readTypedNumber(entryCtrl_->text());
    // Puts a valid pending entry in place of the side's price, so both sides then give the same
    // figure. An empty or unusable entry falls back to bid or ask. An estimate of 0 or less counts
    // as none.
    const auto figure = [&](double price) -> std::optional<double> {
        const auto usd = estMargin(leverage, entry && *entry > 0 ? *entry : price);
        return usd && *usd > 0 ? usd : std::nullopt;
    };
    const auto sell = figure(bid_);
    const auto buy = figure(ask_);
    // Compared as texts, since that is what is read: 110.001 and 110.004 both give "$110.00" and
    // show once, while 110.00 and 110.02 show as "$110.00 / $110.02".
    if (sell && buy && money(sell) != money(buy))
        return money(sell) + QStringLiteral(" / ") + money(buy);
    // With one side missing the other stands alone; with both missing this is the dash.
    return money(buy ? buy : sell);
}

std::optional<QString> DesktopBuySellPanel::entryRefusal(const QString& side, double entry) const {
    // Where the back end takes a pending order: a limit on the better side of the price the
    // order would open at, a stop on the worse side.
    const bool buy = side == QLatin1String("BUY");
    const bool limit = orderType_ == OrderType::limit;
    const double market = buy ? ask_ : bid_;
    // Without a market price there is nothing to judge against, so the entry is let through here.
    if (!(market > 0))
        return std::nullopt;
    // True for a buy limit and a sell stop, which belong below the market, and false for a sell
    // limit and a buy stop, which belong above it.
    const bool below = buy == limit;
    // Both comparisons are strict. With an ask of 1.10012 a buy limit at 1.09500 passes, while one
    // at exactly 1.10012 is refused with "Limit price must be below market 1.10012 for BUY".
    if (below ? entry < market : entry > market)
        return std::nullopt;
    return (limit ? QStringLiteral("Limit") : QStringLiteral("Stop")) +
           QStringLiteral(" price must be ") +
           (below ? QStringLiteral("below") : QStringLiteral("above")) +
           QStringLiteral(" market ") + QString::number(market, 'f', digitsForSymbol(symbol_)) +
           QStringLiteral(" for ") + side;
}

// Brings every part of the ticket in line with the members. It runs on each quote and on most user
// actions, so the widgets' setters compare before they repaint, and anything added here should be
// as cheap when nothing changed.
void DesktopBuySellPanel::build() {
    const auto quoteIt = quotes_.constFind(symbol_);
    // Reset first, so that a symbol without a quote shows dashes and closed buttons instead of
    // keeping the prices of the symbol before it.
    bid_ = 0;
    ask_ = 0;
    if (quoteIt != quotes_.constEnd()) {
        bid_ = quoteValue(*quoteIt, QStringLiteral("bid"));
        ask_ = quoteValue(*quoteIt, QStringLiteral("ask"));
    }
    const int digits = digitsForSymbol(symbol_);

    // The strip and the margin describe the account the order goes to. With no selection the
    // first listed account shows; a selected account missing from the list shows by its id.
    std::optional<QJsonObject> account;
    bool selectedUnlisted = false;
    for (const QJsonValue& value : std::as_const(accounts_)) {
        if (accountIdOf(value.toObject()) == selectedId_) {
            account = value.toObject();
            break;
        }
    }
    // Not decided while the list is loading, when any selected account would seem to be missing.
    if (!account && selectedId_ != 0 && !loadingAccounts_)
        selectedUnlisted = true;
    // This account is for show: the buttons below ask for selectedId_ itself, so nothing can be
    // sent until an account is really selected.
    if (!account && selectedId_ == 0 && !accounts_.isEmpty())
        account = accounts_.first().toObject();
    const qint64 leverage = account ? leverageOf(*account) : 0;

    AccountSelector::Strip strip;
    strip.loading = loadingAccounts_;
    strip.empty = !loadingAccounts_ && accounts_.isEmpty();
    // An empty list wins over an unlisted selection, and the strip then says that there are no
    // accounts.
    if (selectedUnlisted && !strip.empty) {
        strip.title = QStringLiteral("#") + QString::number(selectedId_);
    } else if (account) {
        // Together these read as "STANDARD #1000234", "1:500" and "$1500.00". An account without a
        // type is shown as STD, and a leverage of 0, meaning none usable, as a dash after "1:".
        QString type = json::textOf(*account, {QStringLiteral("type")}).value_or(QString());
        if (type.isEmpty())
            type = QStringLiteral("STD");
        strip.title = type.toUpper() + QStringLiteral(" #") + accountNumberOf(*account);
        strip.badge = QStringLiteral("1:") + (leverage > 0 ? QString::number(leverage) : dash);
        strip.balance = money(balanceOf(*account));
    }
    QList<QPair<QString, qint64>> entries;
    for (const QJsonValue& value : std::as_const(accounts_)) {
        const QJsonObject a = value.toObject();
        // QMenu sets the text after a tab in its shortcut column, which lines the balances up on
        // the far side of the account numbers.
        entries.append(
            {QStringLiteral("#") + accountNumberOf(a) + QLatin1Char('\t') + money(balanceOf(a)),
             accountIdOf(a)});
    }
    accountSelector_->setStrip(std::move(strip), std::move(entries));

    tabs_->setValue(orderType_);
    quotesView_->setQuote(symbol_, bid_, ask_, digits, feedStale_);
    // A text that is no volume stays as typed, marked, until the user changes it or picks one.
    quickVolumes_->setVolume(volumeValid_ ? volume_ : 0.0);
    if (volumeValid_)
        volumeRow_->setVolume(volume_);
    // The field is hidden for a market order but its text is not cleared; marginFigures() and
    // submit() therefore check the order type before they read it.
    entryField_->setVisible(orderType_ != OrderType::market);
    if (orderType_ == OrderType::market)
        setFieldMessage(entryMessage_, {});
    entryField_->setLabel(orderType_ == OrderType::stop ? QStringLiteral("Stop Price")
                                                        : QStringLiteral("Limit Price"));
    slField_->setChecked(slEnabled_);
    tpField_->setChecked(tpEnabled_);

    // What the back end will charge, in dollars once a rate is known.
    marginPreview_->setMargin(account && !selectedUnlisted && volumeValid_ ? marginFigures(leverage)
                                                                           : dash);

    // A frozen price is no price to trade at: nothing is sent until the feed answers again.
    const bool enabled = !submitting_ && !feedStale_ && selectedId_ != 0 && ask_ > 0 && bid_ > 0;
    // An order under way takes precedence over a stale feed: the buttons keep their spinner
    // instead of changing to the connection text until the order is done.
    actions_->setState(enabled, submitting_, bid_, ask_, digits, feedStale_ && !submitting_);
}

void DesktopBuySellPanel::setOrderType(OrderType type) {
    // Set before the entry text, whose change can run build() at once; with the old type still in
    // place the ticket would be built for the wrong tab. With bid 1.10000 and ask 1.10012 the
    // entry becomes 1.10006.
    orderType_ = type;
    // Every tap on Limit or Stop refills the entry with the current mid price.
    if (type != OrderType::market && bid_ > 0 && ask_ > 0)
        entryCtrl_->setText(QString::number((bid_ + ask_) / 2, 'f', digitsForSymbol(symbol_)));
    build();
}

void DesktopBuySellPanel::changeVolume(double delta) {
    // A step past either end stops there: 0.05 less 0.10 gives 0.01.
    const double next = std::clamp(volume_ + delta, 0.01, 100.0);
    // Rounded to two decimals through text, so that repeated steps do not gather binary
    // remainders: 0.1 plus 0.2 would otherwise be 0.30000000000000004.
    setVolume(QString::number(next, 'f', 2).toDouble());
}

void DesktopBuySellPanel::setVolume(double volume) {
    // No range is checked here. submit() holds the volume against the instrument's limits before
    // it sends anything.
    volume_ = volume;
    volumeValid_ = true;
    build();
}

void DesktopBuySellPanel::takeIntent() {
    if (!state::ProviderScope::hasCurrent())
        return;
    auto& scope = state::ProviderScope::current();
    const auto intent = scope.read(chartOrderIntentProvider);
    // An intent for another symbol stays in the provider untouched.
    if (!intent || intent->symbol != symbol_)
        return;
    const int mode = int(intent->mode);
    // Mode 1 gives a limit order, 2 and above a stop order, anything lower a market order. The
    // type is set before the entry text because a change of that text rebuilds the ticket.
    orderType_ = mode >= 2 ? OrderType::stop : mode == 1 ? OrderType::limit : OrderType::market;
    entryCtrl_->setText(QString::number(intent->price, 'f', digitsForSymbol(symbol_)));
    build();
    // Cleared once every listener has seen the intent.
    QTimer::singleShot(0, this, [taken = *intent] {
        if (!state::ProviderScope::hasCurrent())
            return;
        auto& scope = state::ProviderScope::current();
        // Compared with the copy taken earlier: if another intent has been set in the meantime, it
        // is left for its own listeners instead of being wiped with the old one.
        if (scope.read(chartOrderIntentProvider) == taken)
            clearIntent(scope);
    });
}

// Writes to the provider and not to selectedId_. The change comes back through the subscription in
// the constructor, which updates the member and rebuilds, so the ticket follows a selection made
// elsewhere in the same way.
void DesktopBuySellPanel::selectAccount(qint64 accountId) {
    if (state::ProviderScope::hasCurrent())
        state::ProviderScope::current().notifier(desktopSelectedAccountProvider).set(accountId);
}

QCoro::Task<> DesktopBuySellPanel::loadAccounts() {
    // Kept in the coroutine's own frame, so it can still be asked after an await when the panel,
    // and with it every member, is gone.
    QPointer<DesktopBuySellPanel> self(this);
    if (disposed_ || !state::ProviderScope::hasCurrent())
        co_return;
    const auto userId = state::ProviderScope::current().read(authProvider).userId();
    if (!userId) {
        // With nobody signed in there is no list to ask for; the spinner has to end here or it
        // would turn on.
        loadingAccounts_ = false;
        build();
        co_return;
    }
    try {
        // A read that fails keeps the accounts on show: the box never claims there are none
        // because the back end did not answer.
        const QJsonArray answer = co_await ApiService::instance().getUserAccountsStrict(*userId);
        if (!self || disposed_ || !state::ProviderScope::hasCurrent())
            co_return;
        accounts_ = tradeableAccounts(answer);
        // Cleared before the provider is written, since that write can run the subscription's
        // build(), which should already see the list as loaded.
        loadingAccounts_ = false;
        auto& scope = state::ProviderScope::current();
        // Picks the account with the highest balance, but only while none is selected, so the
        // reads after an order do not undo the user's choice.
        if (scope.read(desktopSelectedAccountProvider) == 0 && !accounts_.isEmpty())
            scope.notifier(desktopSelectedAccountProvider)
                .set(accountIdOf(accounts_.first().toObject()));
        build();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[desktop_buy_sell_panel] accounts failed:" << e.what();
        if (self && !disposed_) {
            loadingAccounts_ = false;
            build();
        }
    } catch (...) {
        // The timer in the constructor starts this without awaiting it, so failures of any type
        // end here with a rebuilt ticket instead of passing unseen.
        if (self && !disposed_) {
            loadingAccounts_ = false;
            build();
        }
    }
}

// The side is taken by value because the buttons pass a temporary: the coroutine outlives that
// call at its first suspension, and a reference would then point to nothing.
QCoro::Task<> DesktopBuySellPanel::submit(QString side) {
    QPointer<DesktopBuySellPanel> self(this);
    if (disposed_ || !state::ProviderScope::hasCurrent())
        co_return;
    const qint64 accountId = state::ProviderScope::current().read(desktopSelectedAccountProvider);
    if (accountId == 0) {
        showError(QStringLiteral("No account selected"));
        co_return;
    }
    // A second press of the same gesture, or one while the order is on its way.
    if (submitting_ || guard_->isBlocked())
        co_return;
    // Returns without a message because the buttons already carry the connection text in this
    // state.
    if (feedStale_)
        co_return;
    // The volume on show is the volume sent, Enter or not.
    if (!volumeRow_->commit())
        co_return;
    // The limits come from the instrument's details, asked for at this moment, so terms that
    // arrived since the volume was set are taken into account.
    if (const auto refusal = volumeRefusal(volume_, volumeLimits(details()))) {
        setFieldMessage(volumeMessage_, *refusal);
        co_return;
    }
    std::optional<double> sl;
    // A level that is not ticked is left out of the order even if its field still holds a text.
    if (slEnabled_) {
        sl = ui_kit::readTypedNumber(slCtrl_->text());
        // The negated comparison refuses NaN together with 0 and negative numbers. The take profit
        // and the entry are checked the same way.
        if (!sl || !(*sl > 0)) {
            setFieldMessage(slMessage_, QStringLiteral("Invalid Stop Loss price"));
            co_return;
        }
    }
    std::optional<double> tp;
    if (tpEnabled_) {
        tp = ui_kit::readTypedNumber(tpCtrl_->text());
        if (!tp || !(*tp > 0)) {
            setFieldMessage(tpMessage_, QStringLiteral("Invalid Take Profit price"));
            co_return;
        }
    }
    // For a market order both stay empty, which is also what makes levelRefusals() judge the
    // levels by bid or ask instead of an entry.
    std::optional<QString> orderType;
    std::optional<double> entry;
    if (orderType_ != OrderType::market) {
        const bool limit = orderType_ == OrderType::limit;
        entry = ui_kit::readTypedNumber(entryCtrl_->text());
        if (!entry || !(*entry > 0)) {
            setFieldMessage(entryMessage_,
                            QStringLiteral("Invalid ") +
                                (limit ? QStringLiteral("Limit") : QStringLiteral("Stop")) +
                                QStringLiteral(" price"));
            co_return;
        }
        if (const auto refusal = entryRefusal(side, *entry)) {
            setFieldMessage(entryMessage_, *refusal);
            co_return;
        }
        // A refusal for the other side no longer stands.
        setFieldMessage(entryMessage_, {});
        orderType = limit ? QStringLiteral("LIMIT") : QStringLiteral("STOP");
    }
    // A level ticked for the other side is refused under its field before anything is sent.
    const LevelRefusals wrong =
        levelRefusals(side, sl, tp, entry, bid_, ask_, digitsForSymbol(symbol_));
    // Both messages are written before either can stop the order, so two wrong levels are marked
    // at once, and a refusal left from the other side is taken away when it no longer applies.
    setFieldMessage(slMessage_, wrong.sl.value_or(QString()));
    setFieldMessage(tpMessage_, wrong.tp.value_or(QString()));
    if (wrong.sl || wrong.tp)
        co_return;
    // Begun after all the checks, because from here on the guard needs its finish() at the end; an
    // input refused earlier leaves it untouched and can be corrected and sent again.
    if (!guard_->begin())
        co_return;

    // Set before the first await, so a press that arrives while the order is on its way finds it
    // and returns.
    submitting_ = true;
    build();
    // Copied because the user or the workspace can change symbol_ and volume_ while the request is
    // out; the messages have to name the order that was sent, such as "BUY EURUSD • 0.10 lot".
    const QString symbol = symbol_;
    const double volume = volume_;
    const QString what = side + QLatin1Char(' ') + symbol + QStringLiteral(" \u2022 ") +
                         QString::number(volume, 'f', 2) + QStringLiteral(" lot");
    QString failure;
    bool failed = false;
    bool unknown = false;
    QByteArray key;
    try {
        // The task is kept and awaited further down, not here: lastBegun() has to be read before
        // control goes back to the event loop, where another action could begin and its key be
        // taken for this one.
        auto pending = ApiService::instance().openTrade(accountId, symbol, side, volume, sl, tp,
                                                        entry, orderType);
        // The call has sent its request: which attempt it is, and whether it retries one whose
        // outcome is still unknown.
        const ActionKeys::Attempt attempt = ActionKeys::instance().lastBegun();
        key = attempt.key;
        // The window names the account as the ticket shows it.
        ActionLabel named;
        named.account = accountTitle();
        ActionKeys::instance().describe(key, named);
        if (attempt.retry)
            showNotice(outcome::retrying(what));
        co_await std::move(pending);
    } catch (const std::exception& e) {
        // Both handlers write to locals alone, since the panel may have been destroyed during the
        // await; its members are touched again after the check that follows.
        failed = true;
        unknown = outcome::isUnknown(e);
        failure = outcome::shownText(e);
    } catch (...) {
        // An exception of a foreign type is treated as a plain failure: unknown stays false, so no
        // later outcome is waited for.
        failed = true;
        failure = QStringLiteral("Trade Failed");
    }
    if (!self || disposed_)
        co_return;
    if (unknown) {
        // Kept so that orderSettled() can recognise the order and name it. There is room for one:
        // a later order without an answer takes the place of an earlier one.
        unknownOrder_ = key;
        unknownOrderText_ = what;
    } else if (key == unknownOrder_) {
        // A retry of the remembered order has been answered, so there is nothing left to wait for.
        // An answer to some other order leaves the remembered one in place.
        unknownOrder_.clear();
    }
    // An order that may stand changes the account's figures as one that is done.
    if (!failed || unknown)
        desktop_account::ownActionSucceeded();
    if (unknown) {
        // The order may stand: say that the result is not known and keep both buttons busy
        // until the panes show what the back end holds now.
        showNotice(outcome::noAnswer(QStringLiteral("positions")));
        // orderSettled() can run during these awaits and clear unknownOrder_. That is why the
        // member, and not the local key, is asked below whether the order is still open.
        co_await trades_kit::reReadTrading();
        if (!self || disposed_)
            co_return;
        co_await loadAccounts();
        if (!self || disposed_)
            co_return;
        // Still not learned: the order goes out again with its key until the back end answers,
        // and the ticket keeps saying so until then.
        if (ActionKeys::instance().isOpen(unknownOrder_))
            showNotice(outcome::stillUnknown(unknownOrderText_), outcome::stillUnknownMs);
    } else if (failed) {
        showError(failure);
    } else {
        showSuccess(what);
    }
    // After guard_->begin() each path on which the panel still exists arrives here, where the flag
    // and the guard are released together and the buttons rebuilt. A new early return above would
    // have to do the same, or the ticket would stay locked.
    submitting_ = false;
    guard_->finish();
    build();
}

void DesktopBuySellPanel::orderSettled(const QByteArray& key, int how, const QString& message) {
    if (disposed_ || key.isEmpty() || key != unknownOrder_)
        return;
    // Cleared before anything is shown, so a second announcement for the same key is ignored; the
    // text stays for the message below.
    unknownOrder_.clear();
    switch (ActionKeys::Settled(how)) {
    case ActionKeys::Settled::done:
        showSuccess(unknownOrderText_);
        break;
    case ActionKeys::Settled::refused:
        showError(message);
        break;
    case ActionKeys::Settled::notSent:
    case ActionKeys::Settled::unknown:
        // Neither result says that the order was done or refused, so the standing notice is taken
        // down and no new claim is made.
        SnackBar::clear(this);
        break;
    }
    // Reached after all four results, so the account's figures and the lists are refreshed even
    // when the order was refused or not sent.
    desktop_account::ownActionSucceeded();
    // Started here and not awaited: the panes read their lists again by themselves.
    [](QPointer<DesktopBuySellPanel> self) -> QCoro::Task<> {
        // The panel is handed in as a parameter, which lives in the coroutine's frame. A capture
        // would live in the lambda object, and that is gone once the call has returned at its
        // first suspension.
        try {
            co_await trades_kit::reReadTrading();
            if (self && !self->disposed_)
                co_await self->loadAccounts();
        } catch (...) {
            qDebug() << "[desktop_buy_sell_panel] re-read after a settled order failed";
        }
    }(QPointer<DesktopBuySellPanel>(this));
}

void DesktopBuySellPanel::showSuccess(const QString& text) {
    if (disposed_)
        return;
    // The bar on show is cleared first, so the outcome replaces a "no answer" or retry notice that
    // may still be up.
    SnackBar::clear(this);
    SnackBar::showSuccess(this, text, 1200);
}

void DesktopBuySellPanel::showNotice(const QString& text, int durationMs) {
    if (disposed_)
        return;
    SnackBar::clear(this);
    SnackBar::Options options{AppColors::current().info, durationMs};
    // Names the ticket as the bar's owner, the same widget that the clear() calls in this class
    // pass.
    options.owner = this;
    SnackBar::show(this, text, options);
}

void DesktopBuySellPanel::setFieldMessage(QLabel* label, const QString& text) {
    // Visibility is asked relative to the panel: isVisible() is false for every child while the
    // panel itself is hidden, and a label would then be taken for hidden when it is due to appear
    // with the panel.
    if (label->text() == text && label->isVisibleTo(this) == !text.isEmpty())
        return;
    label->setText(text);
    // An empty text hides the label, so it takes no room in the column between the fields.
    label->setVisible(!text.isEmpty());
}

void DesktopBuySellPanel::showError(const QString& text) {
    if (disposed_)
        return;
    SnackBar::clear(this);
    SnackBar::showError(this, text, 4000);
}

void DesktopBuySellPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole panel, including the strip around the buttons that lies outside the scrolled
    // fields.
    p.fillRect(rect(), AppColors::current().cardBackground);
}
