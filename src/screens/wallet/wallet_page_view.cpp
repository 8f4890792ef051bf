// The wallet page's views: the loading, retry and error views, the header card with the total
// value, and the tabs with their list of account cards.

#include "screens/wallet/wallet_screen.h"

#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/wallet_icons.h"
#include "screens/wallet/wallet_page_kit.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "widgets/header_card.h"
#include "widgets/page_header.h"
#include "widgets/segmented_tabs.h"
#include "widgets/spinner.h"
#include "widgets/ui_kit.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using ui_kit::ColorOf;
using wallet::Glyph;
using wallet_page::fixed;
using wallet_page::kAmber;
using wallet_page::slot;
using wallet_page::text;

namespace {

// The grey of an archived account's icon and tile; it is fixed, so it looks the same in both
// themes.
const QColor kGrey(0xFF9E9E9Eu);

// The square buttons of the header card: a faint white tile with the icon in white, or in
// amber while highlighted.
class HeaderIconButton : public QAbstractButton {
public:
    HeaderIconButton(Glyph glyph, QWidget* parent)
        : QAbstractButton(parent)
        , glyph_(glyph) {
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setCheckable(false);
    }
    // The highlight is a flag of this class, not the checked state of QAbstractButton, so a click
    // alone does not change it; the click handler has to call this.
    void setHighlighted(bool on) {
        highlighted_ = on;
        update();
    }
    bool isHighlighted() const { return highlighted_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 26));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        // A 20-pixel box at offset 10 leaves 10 pixels on each side of the 40-pixel button; the
        // two sizes have to change together.
        wallet::paintGlyph(p, glyph_, QRectF(10, 10, 20, 20),
                           highlighted_ ? kAmber : QColor(Qt::white));
    }

private:
    Glyph glyph_;
    bool highlighted_ = false;
};

// An account card: a rounded card with a stripe of the kind's colour down its leading edge.
class AccountCardButton : public QAbstractButton {
public:
    // Keeps the stripe as a function of the palette rather than as a colour, so paintEvent asks
    // for it anew on each paint and a theme change needs nothing but the repaint connected below.
    AccountCardButton(ColorOf stripe, QWidget* parent)
        : QAbstractButton(parent)
        , stripe_(std::move(stripe)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("accountCard"));
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppColors& c = AppColors::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the 1-pixel outline on pixel centres; drawn on the bare
        // rectangle, half of the line would fall outside the widget and be cut off.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, c.cardBackground);
        if (isDown())
            p.fillPath(shape, withOpacity(c.textPrimary, 0.04));
        p.save();
        // The clip rounds the stripe's corners along with the card's. It is lifted by restore()
        // before the outline is drawn, since it would otherwise cut away the outer half of that
        // line.
        p.setClipPath(shape);
        const int stripe = 4;
        // Leading means right in a right-to-left layout: on a card 360 wide the stripe then covers
        // x 356 to 359, and 0 to 3 otherwise.
        const QRect edge = layoutDirection() == Qt::RightToLeft
                               ? QRect(width() - stripe, 0, stripe, height())
                               : QRect(0, 0, stripe, height());
        p.fillRect(edge, stripe_(c));
        p.restore();
        p.setPen(QPen(withOpacity(c.border, 0.8), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

private:
    ColorOf stripe_;
};

// The dashed outline button that opens a new account.
class CreateButton : public QAbstractButton {
public:
    // The button paints only its frame; createBtn puts the icon and the caption on it as child
    // widgets.
    explicit CreateButton(QWidget* parent)
        : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(52);
        setObjectName(QStringLiteral("createAccountButton"));
        connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor info = AppColors::current().info;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(withOpacity(info, isDown() ? 0.14 : 0.07));
        QPen pen(withOpacity(info, 0.45), 1.2, Qt::DashLine);
        p.setPen(pen);
        p.drawRoundedRect(r, 14, 14);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Views

QWidget* WalletScreen::spinnerView() {
    // Stands in while there is neither a value to judge nor a settled error; rebuild picks it.
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->addWidget(new Spinner(28, 2.5, view), 0, Qt::AlignCenter);
    return view;
}

// Covers both the creation of a wallet and a repeated read while no wallet is known; the equal
// stretches above and below keep the group in the middle.
QWidget* WalletScreen::loadingView() {
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    column->addWidget(new Spinner(22, 2, view), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(text(QStringLiteral("Setting up your wallet..."),
                           slot(&AppColors::textSecondary), 14, QFont::Normal, view),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

namespace {

// Shared by the two failure views; the caller connects the click, because each view recovers
// differently, and may replace the object name.
ui_kit::SpinnerButton* retryButton(QWidget* parent) {
    ui_kit::SpinnerButton::Look look;
    look.height = 44;
    look.radius = 12;
    look.font = AppTheme::font(14, QFont::DemiBold);
    look.sizeHint = QSize(140, 44);
    auto* button = new ui_kit::SpinnerButton(look, parent);
    button->setText(QStringLiteral("Retry"));
    button->setObjectName(QStringLiteral("retryButton"));
    button->setFixedWidth(140);
    return button;
}

} // namespace

// For a page that got an answer but has no wallet to show: its button goes through retry(), which
// may start another creation attempt, while the error view's button only reads again.
QWidget* WalletScreen::retryView() {
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new wallet::IconView(Glyph::warning, 56, fixed(kAmber), view), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(
        text(QStringLiteral("Wallet Error"), slot(&AppColors::textPrimary), 18, QFont::Bold, view),
        0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* button = retryButton(view);
    connect(button, &QAbstractButton::clicked, this, [this] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* WalletScreen::errorView() {
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(
        new wallet::IconView(Glyph::cloudCrossed, 56, slot(&AppColors::textSecondary), view), 0,
        Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(text(QStringLiteral("Failed to load wallet"), slot(&AppColors::textPrimary),
                           16, QFont::DemiBold, view),
                      0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto* button = retryButton(view);
    // Replaces the name set by retryButton, so a lookup by name can tell the two buttons apart.
    button->setObjectName(QStringLiteral("errorRetryButton"));
    // Only the data is read again here, no wallet is made; the watch set up in the constructor
    // brings the result to rebuild. The page is the connection's context although the lambda does
    // not use it.
    connect(button, &QAbstractButton::clicked, this,
            [] { state::ProviderScope::current().invalidate(walletDataProvider); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// ---------------------------------------------------------------------------------------------
// Header

QAbstractButton* WalletScreen::headerIconBtn(Glyph glyph, bool highlighted,
                                             std::function<void()> action) {
    // Made without a parent, so the caller must give it one; buildHeader hands it to the card.
    auto* button = new HeaderIconButton(glyph, nullptr);
    button->setHighlighted(highlighted);
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

// Builds the card once; later changes go through the label pointers stored here, which
// updateHeader writes to without a null check. It needs accountsView_ as the parent, so the
// constructor creates that first.
QWidget* WalletScreen::buildHeader() {
    auto* header = new QWidget(accountsView_);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    ui_kit::PageHeader::Look look;
    look.titlePx = 22;
    column->addWidget(new ui_kit::PageHeader(QStringLiteral("Assets"), look, header));

    auto* card = new ui_kit::GradientHeaderCard(header, 20);
    auto* inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(20, 18, 16, 16);
    inCard->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* figures = new QVBoxLayout();
    figures->setSpacing(4);
    figures->addWidget(text(QStringLiteral("Total Estimated Value"),
                            fixed(QColor(255, 255, 255, 179)), 13, QFont::Normal, card));
    totalLabel_ = text(wallet::money(0), fixed(Qt::white), 30, QFont::Bold, card);
    totalLabel_->setObjectName(QStringLiteral("totalValue"));
    figures->addWidget(totalLabel_);
    top->addLayout(figures, 1);
    // The lambda reads eyeButton_ when clicked, after the assignment is done. The cast holds
    // because headerIconBtn makes nothing but a HeaderIconButton. The rebuild works from the value
    // already held, so the toggle itself asks for no new read.
    eyeButton_ = headerIconBtn(Glyph::eye, false, [this] {
        showArchived_ = !showArchived_;
        static_cast<HeaderIconButton*>(eyeButton_)->setHighlighted(showArchived_);
        rebuild();
    });
    eyeButton_->setParent(card);
    eyeButton_->setObjectName(QStringLiteral("archiveEye"));
    top->addWidget(eyeButton_, 0, Qt::AlignTop);
    auto* history =
        headerIconBtn(Glyph::historyClock, false, [this] { emit transactionHistoryRequested(); });
    history->setParent(card);
    history->setObjectName(QStringLiteral("historyButton"));
    top->addWidget(history, 0, Qt::AlignTop);
    inCard->addLayout(top);
    inCard->addSpacing(14);
    auto* divider = new QWidget(card);
    divider->setFixedHeight(1);
    // A plain QWidget paints its Window colour only with this flag set; without it the divider
    // would be invisible.
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor(255, 255, 255, 31));
    divider->setPalette(dividerPalette);
    inCard->addWidget(divider);
    inCard->addSpacing(12);

    auto* mainRow = new QHBoxLayout();
    mainRow->setSpacing(8);
    mainRow->addWidget(new wallet::IconView(Glyph::wallet, 16, slot(&AppColors::positive), card));
    mainWalletLabel_ = text(QString(), slot(&AppColors::positive), 13, QFont::DemiBold, card);
    mainWalletLabel_->setObjectName(QStringLiteral("mainWallet"));
    mainRow->addWidget(mainWalletLabel_, 1);
    inCard->addLayout(mainRow);

    // The row is a widget of its own, not a bare layout, so that hiding it also removes its
    // 8-pixel top margin and leaves no gap.
    bonusRow_ = new QWidget(card);
    auto* bonus = new QHBoxLayout(bonusRow_);
    bonus->setContentsMargins(0, 8, 0, 0);
    bonus->setSpacing(8);
    bonus->addWidget(new wallet::IconView(Glyph::gift, 16, fixed(kAmber), bonusRow_));
    bonusLabel_ = text(QString(), fixed(kAmber), 13, QFont::DemiBold, bonusRow_);
    bonusLabel_->setObjectName(QStringLiteral("bonusCredit"));
    bonus->addWidget(bonusLabel_, 1);
    bonusRow_->hide();
    inCard->addWidget(bonusRow_);

    auto* cardRow = new QHBoxLayout();
    cardRow->setContentsMargins(16, 4, 16, 16);
    cardRow->addWidget(card);
    column->addLayout(cardRow);
    return header;
}

// Writes to the existing labels, so the header keeps its widgets across polls. rebuild calls it
// once a main wallet has been found.
void WalletScreen::updateHeader(const wallet::Holdings& holdings) {
    totalLabel_->setText(wallet::money(holdings.total));
    mainWalletLabel_->setText(QStringLiteral("Main Wallet: ") +
                              wallet::money(holdings.mainBalance));
    // A credit of 0 or below hides the row, 25 shows it; the text is set either way, so it is
    // right before the row appears.
    const bool bonus = holdings.bonusCredit > 0;
    bonusLabel_->setText(QStringLiteral("Bonus Credit: ") + wallet::money(holdings.bonusCredit));
    bonusRow_->setVisible(bonus);
}

// ---------------------------------------------------------------------------------------------
// Tabs and list

QWidget* WalletScreen::buildTabBar() {
    ui_kit::SegmentedTabs::Look look;
    look.height = 44;
    look.radius = 12;
    look.track = slot(&AppColors::cardBackground);
    look.highlight = slot(&AppColors::accent);
    // White on the accent in both themes: the light theme's primary text is a dark navy that
    // cannot be read on its dark purple accent.
    look.selectedText = [](const AppColors&) { return QColor(Qt::white); };
    look.text = slot(&AppColors::textSecondary);
    look.animationMs = 150;
    // The order of the labels is a contract with rebuild, which takes index 1 for the demo tab.
    tabs_ = new ui_kit::SegmentedTabs(
        {QStringLiteral("Trading Accounts"), QStringLiteral("Demo Accounts")}, look, accountsView_);
    tabs_->setObjectName(QStringLiteral("accountTabs"));
    connect(tabs_, &ui_kit::SegmentedTabs::tapped, this, [this](int index) { tabItem(index); });
    auto* bar = new QWidget(accountsView_);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 8);
    row->addWidget(tabs_);
    return bar;
}

// tabIndex_ must be set before rebuild, which picks the tab's accounts by it.
void WalletScreen::tabItem(int index) {
    tabIndex_ = index;
    tabs_->setCurrentIndex(index);
    rebuild();
}

void WalletScreen::buildAccountList(const QJsonArray& tabAccounts, bool demoTab) {
    const QJsonArray shown = wallet::shownAccounts(tabAccounts, showArchived_);
    // Rebuilt only when what it shows changed, so a poll does not disturb a touch on a card.
    const QString key = QStringLiteral("%1|%2|").arg(demoTab).arg(showArchived_) +
                        QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
    if (key == shownList_)
        return;
    shownList_ = key;
    // takeAt only detaches: deleting the item leaves its widget alive, and the stretch has no
    // widget at all. The old widgets are hidden at once, because deleteLater keeps them until
    // control is back in the event loop and they would overlap the new ones; it also lets a widget
    // whose own click led here finish its handler.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (!showArchived_) {
        listColumn_->addWidget(createBtn(demoTab ? QStringLiteral("Open Demo Account")
                                                 : QStringLiteral("Open Real Account"),
                                         [this, demoTab] { emit newAccountRequested(demoTab); }));
    }
    for (const QJsonValue& account : shown)
        listColumn_->addWidget(accountCard(account.toObject(), demoTab));
    // The test is on the filtered list, so the message can appear although the tab has accounts
    // that the filter left out.
    if (shown.isEmpty()) {
        auto* empty = new QWidget(listContent_);
        empty->setObjectName(QStringLiteral("emptyList"));
        auto* column = new QVBoxLayout(empty);
        column->setContentsMargins(0, 48, 0, 0);
        column->setSpacing(12);
        column->addWidget(new wallet::IconView(
                              demoTab ? Glyph::flask : Glyph::layers, 48,
                              [](const AppColors& c) { return withOpacity(c.textSecondary, 0.5); },
                              empty),
                          0, Qt::AlignHCenter);
        auto* message = text(showArchived_ ? QStringLiteral("No archived accounts")
                                           : QStringLiteral("No accounts yet"),
                             slot(&AppColors::textSecondary), 14, QFont::Normal, empty);
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(message);
        listColumn_->addWidget(empty);
    }
    // The loop above took away the old stretch too, so each new list adds one; it keeps a short
    // list at the top.
    listColumn_->addStretch(1);
}

QWidget* WalletScreen::createBtn(const QString& label, std::function<void()> action) {
    auto* button = new CreateButton(listContent_);
    // The button's own text stays empty, so the caption is given to screen readers here.
    button->setAccessibleName(label);
    auto* row = new QHBoxLayout(button);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(new wallet::IconView(Glyph::plus, 18, slot(&AppColors::info), button));
    auto* caption = text(label, slot(&AppColors::info), 14, QFont::DemiBold, button);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(caption);
    row->addStretch(1);
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

// Builds one card from the account's JSON as it is now. Nothing updates a card later: a changed
// balance changes the key in buildAccountList, and the list is built again.
QWidget* WalletScreen::accountCard(const QJsonObject& account, bool demoTab) {
    const wallet::AccountDetails details = wallet::accountDetails(account, demoTab);
    const bool archived = wallet::isArchived(account);
    const wallet::Kind kind = details.kind;
    // The kind is captured by value because the widgets keep this function and call it on later
    // paints, after this call has returned.
    const ColorOf kindColor = [kind](const AppColors& c) { return wallet::kindColor(kind, c); };
    // An archived account loses the kind's colour on the stripe, the tile and the icon, but the
    // badge below keeps it.
    auto* card =
        new AccountCardButton(archived ? slot(&AppColors::border) : kindColor, listContent_);
    card->setProperty("accountId", wallet::idOf(account));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);

    auto* tile = new ui_kit::Box(
        [kindColor, archived](const AppColors& c) {
            return withOpacity(archived ? kGrey : kindColor(c), 0.12);
        },
        [](const AppColors&) { return QColor(Qt::transparent); }, 12, card);
    tile->setFixedSize(44, 44);
    // Also covers the icon, a child of the tile, so a press on either reaches the card.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A chain with a fallback: a kind other than these two, including one added later, gets the
    // rising chart.
    const Glyph glyph = kind == wallet::Kind::rawSpread ? Glyph::candlestick
                        : kind == wallet::Kind::demo    ? Glyph::flask
                                                        : Glyph::risingChart;
    auto* icon = new wallet::IconView(glyph, 22, archived ? fixed(kGrey) : kindColor, tile);
    // No layout holds the icon: (44 - 22) / 2 = 11 centres it in the tile.
    icon->move(11, 11);
    row->addWidget(tile);

    auto* column = new QVBoxLayout();
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto* label = text(details.label, slot(&AppColors::textPrimary), 14, QFont::Bold, card);
    label->setObjectName(QStringLiteral("kindLabel"));
    titleRow->addWidget(label);
    auto* badge =
        new wallet::TintBadge(details.badge, kindColor, AppTheme::font(9, QFont::Bold, 0.5), card);
    badge->setObjectName(QStringLiteral("kindBadge"));
    titleRow->addWidget(badge);
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    auto* subtitle = text(archived ? QStringLiteral("Archived") : details.subtitle,
                          slot(&AppColors::textSecondary), 12, QFont::Normal, card);
    subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    column->addWidget(subtitle);
    row->addLayout(column, 1);

    auto* balance = text(wallet::money(wallet::amountOf(account, QStringLiteral("balance"))),
                         slot(&AppColors::textPrimary), 15, QFont::Bold, card);
    balance->setObjectName(QStringLiteral("cardBalance"));
    row->addWidget(balance);
    row->addWidget(
        new wallet::IconView(Glyph::moreVertical, 20, slot(&AppColors::textSecondary), card));

    // Has to follow the last label of the card: findChildren sees only what exists now, at any
    // depth.
    for (QLabel* l : card->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Copied by value, since `account` is a reference that may be gone when the click comes. The
    // constructor connects the signal to showAccountOptions.
    const qint64 id = wallet::idOf(account);
    const qint64 leverage = wallet::leverageOf(account);
    connect(card, &QAbstractButton::clicked, this, [this, id, archived, leverage, demoTab] {
        emit accountOptionsRequested(id, archived, leverage, demoTab);
    });
    return card;
}
