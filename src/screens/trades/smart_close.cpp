// The trades tab's smart close: the groups, the "Close Positions" sheet with its rows and chips,
// and the page's confirmation and one-after-the-other closes.

#include "screens/trades/smart_close.h"

#include "app/app_colors.h"
#include "app/app_theme.h"
#include "platform/haptics.h"
#include "providers/account_overview.h"
#include "providers/market_providers.h"
#include "screens/trades/card_values.h"
#include "screens/trades/trade_actions_kit.h"
#include "screens/trades/trades_screen.h"
#include "screens/trades/trades_values.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "services/notification_service.h"
#include "state/provider_scope.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/phone_labels.h"
#include "widgets/reading_order.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace trades_tab {

namespace {

constexpr QRgb closeBlue = 0xFF2196F3;
// Shared by the "Close Losing" row and the SELL chip, so a change here recolours both.
constexpr QRgb closeOrange = 0xFFFF9800;
// Used between neighbouring chips and between wrapped lines alike.
constexpr int groupChipGap = 6;

enum class CloseGlyph { closeAll, rising, falling };

// One group row: tinted icon square, label over its count, the total and a chevron.
class CloseRow : public QAbstractButton {
public:
    // Count and total are fixed when the row is made; a row does not follow later price changes.
    // The total is kept as a number because its sign picks the colour when painting.
    CloseRow(CloseGlyph glyph, const QString& label, int count, QColor colour, double total,
             QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph)
        , colour_(colour)
        , count_(tradeCountText(count))
        , total_(total) {
        setText(label);
        // The count and the total are painted by hand, so a screen reader would not find them
        // without this description.
        setAccessibleDescription(count_ + QLatin1Char(' ') + signedMoney(total));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(56);
    }
    QSize sizeHint() const override { return {320, 56}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.fillRect(rect(), withOpacity(c.textPrimary, 0.05));
        // Laid out from the reading start and mirrored here, once.
        const ui_kit::Mirror mirror(this);
        // Centred by height: in the 56-pixel row the 32-pixel square starts at 12.
        const QRectF square = mirror(QRectF(16, (height() - 32) / 2.0, 32, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(colour_, 0.12));
        p.drawRoundedRect(square, 8, 8);
        // Seven pixels in on each side leave the glyph an 18-pixel box inside the 32-pixel square.
        paintGlyph(p, square.adjusted(7, 7, -7, -7));

        const int textLeft = 60;
        // The alignment has to be mirrored along with the rectangles, or right-to-left text would
        // sit at the wrong end of its mirrored box.
        const int start = mirror(Qt::AlignLeft | Qt::AlignVCenter);
        p.setFont(AppTheme::font(13, QFont::DemiBold));
        p.setPen(c.textPrimary);
        p.drawText(mirror(QRect(textLeft, 9, width() - 180, 20)), start, text());
        p.setFont(AppTheme::font(12));
        p.setPen(QColor(Qt::gray));
        p.drawText(mirror(QRect(textLeft, 29, width() - 180, 18)), start | ui_kit::leftToRightRun,
                   count_);

        p.setFont(AppTheme::font(13, QFont::Bold));
        p.setPen(total_ >= 0 ? c.positive : c.negative);
        // The total ends 40 pixels before the reading end, which leaves room for the chevron
        // centred 24 pixels from it.
        p.drawText(mirror(QRect(width() - 150, 0, 110, height())),
                   mirror(Qt::AlignRight | Qt::AlignVCenter) | ui_kit::leftToRightRun,
                   signedMoney(total_));
        p.setPen(QPen(c.textSecondary, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The chevron points onwards: to the reading end.
        const qreal onwards = mirror.rightToLeft() ? -1 : 1;
        // Only the centre goes through the mirror; the offsets around it are turned by the sign of
        // `onwards`, so the tip at 2.5 points right in left-to-right layouts and left in the
        // others.
        const QPointF m = mirror(QPointF(width() - 24, height() / 2.0));
        p.drawPolyline(QPolygonF{m + QPointF(-2.5 * onwards, -5), m + QPointF(2.5 * onwards, 0),
                                 m + QPointF(-2.5 * onwards, 5)});
    }

private:
    // The glyphs are drawn on a 24 by 24 grid and scaled to the box. For the 18-pixel box the
    // factor is 0.75, so the 2.4 pen comes out 1.8 pixels wide, the same as the chevron. Save and
    // restore keep the shift and the scale from moving the texts painted afterwards.
    void paintGlyph(QPainter& p, const QRectF& box) {
        p.save();
        p.translate(box.topLeft());
        p.scale(box.width() / 24.0, box.height() / 24.0);
        p.setPen(QPen(colour_, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // There is no default branch: a new CloseGlyph value needs its own case here, or its
        // square stays empty.
        switch (glyph_) {
        case CloseGlyph::closeAll:
            // Four corners pointing inwards.
            p.drawPolyline(QPolygonF{QPointF(3, 9), QPointF(9, 9), QPointF(9, 3)});
            p.drawPolyline(QPolygonF{QPointF(15, 3), QPointF(15, 9), QPointF(21, 9)});
            p.drawPolyline(QPolygonF{QPointF(3, 15), QPointF(9, 15), QPointF(9, 21)});
            p.drawPolyline(QPolygonF{QPointF(15, 21), QPointF(15, 15), QPointF(21, 15)});
            break;
        case CloseGlyph::rising:
            // The zigzag climbs from the lower left to the upper right, and the second line adds
            // the arrow head at its end point (22, 6). The falling glyph is the same drawing
            // mirrored top to bottom: each y becomes 24 - y.
            p.drawPolyline(
                QPolygonF{QPointF(2, 18), QPointF(9, 11), QPointF(13, 15), QPointF(22, 6)});
            p.drawPolyline(QPolygonF{QPointF(16, 6), QPointF(22, 6), QPointF(22, 12)});
            break;
        case CloseGlyph::falling:
            p.drawPolyline(
                QPolygonF{QPointF(2, 6), QPointF(9, 13), QPointF(13, 9), QPointF(22, 18)});
            p.drawPolyline(QPolygonF{QPointF(16, 18), QPointF(22, 18), QPointF(22, 12)});
            break;
        }
        p.restore();
    }

    CloseGlyph glyph_;
    QColor colour_;
    QString count_;
    double total_;
};

// One group chip: its label centred on a faint box of its colour.
class CloseChip : public QAbstractButton {
public:
    CloseChip(const QString& label, QColor colour, QWidget* parent)
        : QAbstractButton(parent)
        , colour_(colour) {
        setText(label);
        // Also set as a dynamic property, so that the colour can be read through a plain QObject
        // pointer, without this class, which is local to the file.
        setProperty("colour", colour);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFont(AppTheme::font(12, QFont::Bold));
        setFixedHeight(34);
    }
    QColor colour() const { return colour_; }
    QSize sizeHint() const override {
        // The text is drawn centred, so the extra 28 pixels come out as 14 on each side. The width
        // is measured with the widget's font, the one paintEvent() draws with.
        return {QFontMetrics(font()).horizontalAdvance(text()) + 28, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(colour_, 0.15), 1));
        p.setBrush(withOpacity(colour_, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        p.setPen(colour_);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor colour_;
};

// Chips laid out left to right, wrapped over as many lines as the width needs.
class GroupChipWrap : public QWidget {
public:
    // The height follows from the width through wrapping, so the policy tells the layout to ask
    // heightForWidth() instead of relying on the size hint alone.
    explicit GroupChipWrap(QWidget* parent)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The chip must already be a child of this widget, because place() sets its geometry in this
    // widget's coordinates. updateGeometry() makes the parent layout ask for the height again, as
    // one more chip may start a new line.
    void add(QWidget* chip) {
        chips_.append(chip);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share place(), so the height promised to the layout always fits the
    // lines laid out on resize.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Walks the chips with a running x and y and returns the height needed; the chips move only if
    // `move` is set. With a width of 300 and 34-pixel-high chips 120, 120 and 80 wide, the first
    // two sit at 0 and 126. The third would end at 332, so it goes to x 0, y 40, and the result is
    // 74. Without chips the result is 0.
    int place(int width, bool move) const {
        int x = 0;
        int y = 0;
        int lineHeight = 0;
        for (QWidget* chip : chips_) {
            const QSize size = chip->sizeHint();
            // The test for x above 0 keeps a chip wider than the whole line on the line it starts,
            // instead of leaving an empty line above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += lineHeight + groupChipGap;
                lineHeight = 0;
            }
            if (move)
                chip->setGeometry(x, y, size.width(), size.height());
            x += size.width() + groupChipGap;
            lineHeight = std::max(lineHeight, size.height());
        }
        return y + lineHeight;
    }

    QList<QWidget*> chips_;
};

// Adds the trade and its profit together, so that a group's total always matches its list.
void addToGroup(CloseGroup& group, const QJsonObject& trade, double profit) {
    group.trades.append(trade);
    group.total += profit;
}

} // namespace

// Sorts one list of positions into overlapping groups: a trade lands in `all`, in one symbol
// group, and in a profit and a side group where these apply. Profits of 10, -4 and 0 give `all`
// three trades and a total of 6, `profitable` one and `losing` one; the trade at 0 is in neither.
// The labels are more than captions: they name the chips' objects and appear in the confirmation
// and the inbox text.
CloseGroups closeGroups(const QList<QJsonObject>& positions) {
    CloseGroups groups;
    groups.all.label = QStringLiteral("all");
    groups.profitable.label = QStringLiteral("profitable");
    groups.losing.label = QStringLiteral("losing");
    groups.buys.label = QStringLiteral("buy");
    groups.sells.label = QStringLiteral("sell");
    for (const QJsonObject& trade : positions) {
        const double profit = d(trade.value(QStringLiteral("profit")));
        addToGroup(groups.all, trade, profit);
        if (profit > 0)
            addToGroup(groups.profitable, trade, profit);
        else if (profit < 0)
            addToGroup(groups.losing, trade, profit);
        const QString side = s(trade.value(QStringLiteral("side")));
        // The comparison is exact and case-sensitive; a trade with any other side text is in
        // neither side group but still counts in `all`.
        if (side == QLatin1String("BUY"))
            addToGroup(groups.buys, trade, profit);
        else if (side == QLatin1String("SELL"))
            addToGroup(groups.sells, trade, profit);
        const QString symbol = s(trade.value(QStringLiteral("symbol")), QStringLiteral("?"));
        // A linear search keeps the groups in the order in which their symbols first appear, and
        // the chips are shown in that order.
        auto it = std::find_if(groups.bySymbol.begin(), groups.bySymbol.end(),
                               [&](const CloseGroup& g) { return g.label == symbol; });
        if (it == groups.bySymbol.end()) {
            groups.bySymbol.append(CloseGroup{symbol, {}, 0});
            // Appending may move the list's storage, so the iterator is taken again instead of
            // reusing the old one.
            it = std::prev(groups.bySymbol.end());
        }
        addToGroup(*it, trade, profit);
    }
    return groups;
}

// The plural starts at 2, so 1 gives "1 trade", 2 gives "2 trades" and 0 gives "0 trade".
QString tradeCountText(int count) {
    return QString::number(count) +
           (count >= 2 ? QStringLiteral(" trades") : QStringLiteral(" trade"));
}

// Shows the groups as they were when the sheet opened. "Close All" is always there; the other
// choices appear only where they would offer something. A press emits chosen() with the whole
// group and closes nothing itself: the page asks for confirmation and sends the requests.
SmartCloseSheet::SmartCloseSheet(const CloseGroups& groups, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("smartCloseSheet"));
    const AppColors& c = AppColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(4);
    auto* title = ui_kit::plainLabel(QStringLiteral("Close Positions"),
                                     AppTheme::font(16, QFont::Bold), this);
    ui_kit::setLabelColour(title, c.textPrimary);
    title->setContentsMargins(16, 0, 16, 8);
    column->addWidget(title);

    const auto row = [&](CloseGlyph glyph, const QString& label, QColor colour,
                         const CloseGroup& group, const char* name) {
        auto* r = new CloseRow(glyph, label, int(group.trades.size()), colour, group.total, this);
        r->setObjectName(QString::fromLatin1(name));
        // The group is captured by value: `groups` is a reference to the caller's object, which
        // may be a temporary that is gone long before a press. It also means a press acts on the
        // trades counted in the row.
        connect(r, &QAbstractButton::clicked, this, [this, group] { emit chosen(group); });
        column->addWidget(r);
    };
    const auto chip = [&](const QString& label, QColor colour, const CloseGroup& group,
                          QWidget* parent) {
        auto* ch = new CloseChip(label, colour, parent);
        // The name uses the group's label, not the shown text, so it stays the same when the count
        // changes: the BUY chip is "chip_buy".
        ch->setObjectName(QStringLiteral("chip_") + group.label);
        connect(ch, &QAbstractButton::clicked, this, [this, group] { emit chosen(group); });
        return ch;
    };
    row(CloseGlyph::closeAll, QStringLiteral("Close All"), c.negative, groups.all, "closeAllRow");
    if (!groups.profitable.trades.isEmpty())
        row(CloseGlyph::rising, QStringLiteral("Close Profitable"), c.positive, groups.profitable,
            "closeProfitableRow");
    if (!groups.losing.trades.isEmpty())
        row(CloseGlyph::falling, QStringLiteral("Close Losing"), QColor::fromRgba(closeOrange),
            groups.losing, "closeLosingRow");
    // Offered only if both sides are present; with one side alone its chip would usually just
    // repeat "Close All".
    if (!groups.buys.trades.isEmpty() && !groups.sells.trades.isEmpty()) {
        auto* sides = new QHBoxLayout;
        sides->setContentsMargins(16, 8, 16, 4);
        sides->setSpacing(8);
        sides->addWidget(chip(QStringLiteral("BUY (%1)").arg(groups.buys.trades.size()),
                              QColor::fromRgba(closeBlue), groups.buys, this),
                         1);
        sides->addWidget(chip(QStringLiteral("SELL (%1)").arg(groups.sells.trades.size()),
                              QColor::fromRgba(closeOrange), groups.sells, this),
                         1);
        column->addLayout(sides);
    }
    // A single symbol group holds every trade, the same as "Close All", so the section starts at
    // two.
    if (groups.bySymbol.size() >= 2) {
        auto* heading = ui_kit::plainLabel(QStringLiteral("By Symbol"),
                                           AppTheme::font(12, QFont::DemiBold), this);
        heading->setObjectName(QStringLiteral("bySymbolHeading"));
        ui_kit::setLabelColour(heading, c.textSecondary);
        heading->setContentsMargins(16, 10, 16, 4);
        column->addWidget(heading);
        // The chips are made as children of the wrap, not of the sheet, since the wrap positions
        // them itself.
        auto* wrap = new GroupChipWrap(this);
        wrap->setObjectName(QStringLiteral("symbolChips"));
        for (const CloseGroup& group : groups.bySymbol)
            wrap->add(chip(QStringLiteral("%1 (%2)").arg(group.label).arg(group.trades.size()),
                           group.total >= 0 ? c.positive : c.negative, group, wrap));
        auto* wrapRow = new QHBoxLayout;
        wrapRow->setContentsMargins(16, 0, 16, 0);
        wrapRow->addWidget(wrap);
        column->addLayout(wrapRow);
    }
}

} // namespace trades_tab

using namespace trades_tab;

void TradesScreen::showSmartCloseSheet(const QList<QJsonObject>& positions) {
    if (positions.isEmpty())
        return;
    // Stops a second sheet from opening while a close is being confirmed or carried out;
    // execMultiClose() owns the flag.
    if (multiCloseInFlight_) {
        qDebug().noquote() << "[trades] smart close ignored: one is running";
        return;
    }
    platform::haptics::mediumImpact();
    auto* sheet = new SmartCloseSheet(closeGroups(positions));
    ui_kit::BottomSheet::Options options;
    options.radius = 16;
    options.handleLook.size = QSize(32, 4);
    options.handleLook.color = [](const AppColors& c) { return c.textSecondary; };
    ui_kit::BottomSheet* frame = ui_kit::BottomSheet::open(this, sheet, options);
    // The page is the connection's context, so the handler is dropped when the page is destroyed.
    // The frame is held by QPointer because it may be gone by the time a choice arrives.
    connect(sheet, &SmartCloseSheet::chosen, this,
            [this, frame = QPointer(frame)](const CloseGroup& group) {
                if (frame)
                    frame->close();
                execMultiClose(group.trades, group.label);
            });
}

// Asks for confirmation, closes the trades in turn, then reports and refreshes. The parameters are
// taken by value because the coroutine outlives the call at its first co_await, and references to
// the caller's list could dangle by then.
QCoro::Task<> TradesScreen::execMultiClose(QList<QJsonObject> trades, QString label) {
    if (multiCloseInFlight_ || trades.isEmpty())
        co_return;
    // Set before the dialog opens, so no second run can start while the question is still on
    // screen. Every later path on which the page is still alive has to clear it, or smart close
    // stays locked.
    multiCloseInFlight_ = true;
    const int n = int(trades.size());
    ui_kit::ConfirmDialog::Look look;
    look.titlePx = 15;
    look.titleBold = false;
    ui_kit::ConfirmDialog::Action cancel;
    cancel.text = QStringLiteral("Cancel");
    cancel.result = false;
    ui_kit::ConfirmDialog::Action close;
    close.text = QStringLiteral("CLOSE");
    close.color = [](const AppColors& c) { return c.negative; };
    close.bold = true;
    close.result = true;
    QPointer<ui_kit::ConfirmDialog> dialog = ui_kit::ConfirmDialog::open(
        this, QStringLiteral("Close %1 positions?").arg(n),
        QStringLiteral("This will close %1 %2 trades.").arg(QString::number(n), label), nullptr,
        {cancel, close}, look);
    dialog->setObjectName(QStringLiteral("multiCloseDialog"));
    // The page can be destroyed during any co_await below, so `self` is tested before members or
    // `this` are used again.
    QPointer<TradesScreen> self(this);
    const bool yes = co_await ui_kit::ConfirmDialog::confirmed(dialog);
    if (!self)
        co_return;
    if (!yes) {
        // A declined question has to free the flag too, as nothing else would clear it.
        multiCloseInFlight_ = false;
        co_return;
    }
    // One after the other: a refused close is skipped and the next goes on.
    int closed = 0;
    bool unknown = false;
    // The loop uses only the coroutine's own copies and the API service, not the page, so
    // confirmed closes go on even if the page is destroyed meanwhile.
    for (const QJsonObject& trade : trades) {
        try {
            co_await ApiService::instance().closeTrade(idText(trade));
            // Reached only when closeTrade() did not throw, so refused trades are left out of the
            // count.
            ++closed;
        } catch (const std::exception& e) {
            // Once set, it stays set: one close with an unknown outcome makes the count
            // unreliable, whatever the later ones return.
            unknown = unknown || outcome::isUnknown(e);
            qDebug().noquote() << "[trades] smart close: position" << idText(trade)
                               << "was not closed:" << e.what();
        } catch (...) {
            // Catches anything not derived from std::exception, so that it can't end the loop and
            // leave the remaining trades untried.
            qDebug().noquote() << "[trades] smart close: position" << idText(trade)
                               << "was not closed";
        }
    }
    if (!self)
        co_return;
    if (unknown) {
        // A count of the closes would be a guess: the positions are read again instead, and the
        // next smart close waits for them.
        co_await trade_actions::recheckPositions(this);
        if (!self)
            co_return;
    }
    // Cleared after the recheck, not before, so the flag covers the whole time in which the shown
    // positions may be out of date.
    multiCloseInFlight_ = false;
    // With five trades and two refused, the message reads "Closed 3 / 5". The older message is
    // cleared first, so the result does not have to wait behind it.
    if (!unknown) {
        SnackBar::clear(this);
        SnackBar::Options options;
        options.background = AppColors::current().positive;
        SnackBar::show(this, QStringLiteral("Closed %1 / %2").arg(closed).arg(n), options);
    }
    // The && stops at a count of 0, so then no inbox item is added and no warning is logged; the
    // warning is for an add() that returned false.
    if (closed > 0 && !NotificationService::instance().add(
                          QStringLiteral("Closed %1 Positions").arg(closed),
                          QStringLiteral("%1 \u2014 %2 trades closed").arg(label).arg(closed)))
        qWarning().noquote() << "[trades] inbox item not stored: Closed Positions";
    auto& scope = state::ProviderScope::current();
    // Runs even when nothing was closed, so that the account figures are read again whatever the
    // outcome was.
    scope.invalidate(accountOverviewProvider);
    scope.invalidate(userAccountsProvider);
}
