// The trades tab's cards: what their taps, swipes and buttons run, the long-press copy menu of a
// record and the chart page a card opens.

#include "screens/trades/trades_screen.h"

#include "app/app_colors.h"
#include "app/navigator.h"
#include "platform/clipboard.h"
#include "platform/haptics.h"
#include "screens/chart/chart_screen.h"
#include "widgets/page_header.h"
#include "widgets/snack_bar.h"

#include <QMenu>
#include <QVBoxLayout>

using namespace trades_tab;

QWidget* TradesScreen::tradeCard(const QJsonObject& position, const QuoteMap& quotes,
                                 QWidget* parent) {
    return makeCard(ItemCard::Kind::position, position, quotes, parent);
}

QWidget* TradesScreen::pendingCard(const QJsonObject& order, const QuoteMap& quotes,
                                   QWidget* parent) {
    return makeCard(ItemCard::Kind::pending, order, quotes, parent);
}

// Builds a card, fills it and wires its signals once. The handlers take the id or record from the
// signal instead of capturing `item`, because refreshCard may later give the same card newer data.
ItemCard* TradesScreen::makeCard(ItemCard::Kind kind, const QJsonObject& item,
                                 const QuoteMap& quotes, QWidget* parent) {
    auto* card = new ItemCard(kind, parent);
    refreshCard(card, item, quotes);
    connect(card, &ItemCard::tapped, this, [this](const QString& id) { onTapTrade(id); });
    connect(card, &ItemCard::swiped, this, [this](const QString& id, SwipeSide side) {
        // The card was swiped back: the stored swipe is cleared, with no haptic feedback.
        if (side == SwipeSide::none) {
            resetSwipe();
            return;
        }
        if (side == SwipeSide::left)
            platform::haptics::mediumImpact();
        else
            platform::haptics::selectionClick();
        // refreshCard compares this text with "left" and takes anything else as right, so the two
        // spellings must stay in step.
        setSwiped(id, side == SwipeSide::left ? QStringLiteral("left") : QStringLiteral("right"));
    });
    connect(card, &ItemCard::longPressed, this,
            [this](const QJsonObject& record, const QPoint& at) { showCopyMenu(record, at); });
    connect(card, &ItemCard::chartClicked, this, [this](const QString& symbol) {
        // The swipe is cleared before leaving, so it is no longer stored when the user returns
        // from the chart.
        resetSwipe();
        openChart(symbol);
    });
    if (kind == ItemCard::Kind::position) {
        connect(card, &ItemCard::editClicked, this, [this](const QJsonObject& record) {
            resetSwipe();
            openEditModal(record);
        });
        connect(card, &ItemCard::confirmClicked, this, [this](const QJsonObject& record) {
            // Closing needs only the id, side, symbol and lots, so the second argument is left
            // empty.
            const PositionFacts f = positionFacts(record, {});
            confirmClose(f.id, f.side, f.symbol, f.lots);
        });
    } else {
        // Pending orders have their own edit form, and confirming cancels the order instead of
        // closing a position. Only these cards are wired for immediate execution.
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

// Brings a new or existing card up to date. Expansion and swipe are held by the screen under the
// record's id, not taken from the card, so a card that is destroyed and made again gets the same
// state back.
void TradesScreen::refreshCard(ItemCard* card, const QJsonObject& item, const QuoteMap& quotes) {
    const QString id = idText(item);
    SwipeSide side = SwipeSide::none;
    // The screen remembers one swiped id at a time, so a card with another id is given `none` and
    // closes.
    if (swipedId_ == id)
        side = swipeSide_ == QLatin1String("left") ? SwipeSide::left : SwipeSide::right;
    card->setPricesStale(pricesStale_);
    card->setItem(item, quotes, expandedId_ == id, side);
}

void TradesScreen::openChart(const QString& symbol) {
    Navigator* navigator = Navigator::of(this);
    // Checked before the page is built, as a page without a navigator would have no owner.
    if (!navigator)
        return;
    // Created without a parent and handed to the navigator; the header and chart are children of
    // the page and are destroyed with it.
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
    // Each long press makes a new menu, so it must delete itself on closing or they would pile up
    // under the screen.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Together with the frameless flag this lets the corners outside the 10px radius show what
    // lies behind, not a square window.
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
        // Copied because `entry` refers to a loop element that is gone by the time the action is
        // triggered.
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
    // Returns at once, unlike exec(), so the menu has to live on the heap and the choice arrives
    // later through the connections above.
    menu->popup(globalPos);
}
