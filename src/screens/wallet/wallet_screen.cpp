#include "screens/wallet/wallet_screen.h"

#include "app/app_theme.h"
#include "app/navigator.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "screens/wallet/transaction_history_screen.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/wallet_icons.h"
#include "screens/wallet/withdrawal_widgets.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/future_refresh.h"
#include "state/poll_clock.h"
#include "widgets/bottom_sheet.h"
#include "widgets/header_card.h"
#include "widgets/page_header.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/segmented_tabs.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/themed_label.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

using namespace std::chrono_literals;
using ui_kit::ColorOf;
using wallet::Glyph;

namespace {

const QColor kAmber(0xFFFFC107u);
const QColor kGrey(0xFF9E9E9Eu);

ThemedLabel* text(const QString& value, ColorOf color, int px, QFont::Weight weight,
                  QWidget* parent) {
    return new ThemedLabel(value, std::move(color), AppTheme::font(px, weight), parent);
}

constexpr auto& fixed = ui_kit::fixedColor;

constexpr auto& slot = ui_kit::slotColor;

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
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(shape, c.cardBackground);
        if (isDown())
            p.fillPath(shape, withOpacity(c.textPrimary, 0.04));
        p.save();
        p.setClipPath(shape);
        const int stripe = 4;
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
// Building blocks

WalletInputField::WalletInputField(QLineEdit* controller, const QString& label, const QString& hint,
                                   const QString& prefix, QWidget* parent)
    : QWidget(parent)
    , edit_(controller) {
    setObjectName(QStringLiteral("walletInputField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    box_ = new QWidget(this);
    box_->installEventFilter(this);
    auto* inBox = new QVBoxLayout(box_);
    inBox->setContentsMargins(14, 8, 14, 8);
    inBox->setSpacing(2);
    auto* labelText = text(label, slot(&AppColors::textSecondary), 11, QFont::Medium, box_);
    labelText->setObjectName(QStringLiteral("inputLabel"));
    inBox->addWidget(labelText);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    if (!prefix.isEmpty()) {
        auto* prefixText = text(prefix, slot(&AppColors::textSecondary), 16, QFont::Medium, box_);
        prefixText->setObjectName(QStringLiteral("inputPrefix"));
        row->addWidget(prefixText);
    }
    edit_->setParent(box_);
    edit_->setFrame(false);
    edit_->setFont(AppTheme::font(16, QFont::Medium));
    edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit_->installEventFilter(this);
    ui_kit::styleFieldEdit(edit_, 0.6);
    row->addWidget(edit_, 1);
    inBox->addLayout(row);
    column->addWidget(box_);
    if (!hint.isEmpty()) {
        auto* hintText = text(hint, slot(&AppColors::textSecondary), 11, QFont::Normal, this);
        hintText->setObjectName(QStringLiteral("inputHint"));
        hintText->setWordWrap(true);
        hintText->setContentsMargins(4, 0, 4, 0);
        column->addWidget(hintText);
    }
    connect(&AppTheme::instance(), &AppTheme::changed, this, [this] {
        ui_kit::styleFieldEdit(edit_, 0.6);
        update();
    });
}

void WalletInputField::paintEvent(QPaintEvent*) {
    const AppColors& c = AppColors::current();
    QPainter p(this);
    const bool focused = edit_->hasFocus();
    ui_kit::paintFieldBox(p, QRectF(box_->geometry()), focused, focused ? c.accent : c.inputBorder,
                          c.inputFill, 12);
}

bool WalletInputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == box_ && event->type() == QEvent::MouseButtonPress)
        edit_->setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}

WalletFullButton::WalletFullButton(const QString& label, QColor background, QColor text,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , background_(std::move(background))
    , text_(std::move(text)) {
    setText(label);
    setFont(AppTheme::font(15, QFont::Bold));
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("fullButton"));
}

QSize WalletFullButton::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(text()) + 48, 52};
}

void WalletFullButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 14, 14);
    p.fillPath(shape, isEnabled() ? background_ : withOpacity(background_, 0.4));
    if (isDown())
        p.fillPath(shape, QColor(255, 255, 255, 28));
    p.setPen(text_);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void WalletScreen::snack(const QString& message, const QColor& color) {
    SnackBar::clear(this);
    SnackBar::show(this, message, {color, 2000});
}

ui_kit::BottomSheet* WalletScreen::showSheet(QWidget* content) {
    ui_kit::BottomSheet::Options options;
    options.maxHeightFactor = 1.0;
    options.handle = false; // each sheet starts with sheetHandle()
    options.radius = 20;
    return ui_kit::BottomSheet::open(this, content, options);
}

QWidget* WalletScreen::sheetHandle(QWidget* parent) const {
    ui_kit::SheetHandle::Look look;
    look.size = QSize(40, 4);
    look.color = [](const AppColors& c) { return withOpacity(c.textSecondary, 0.4); };
    look.topMargin = 12;
    look.bottomMargin = 16;
    return new ui_kit::SheetHandle(look, parent);
}

WalletInputField* WalletScreen::inputField(QLineEdit* controller, const QString& label,
                                           const QString& hint, const QString& prefix,
                                           QWidget* parent) const {
    return new WalletInputField(controller, label, hint, prefix, parent);
}

WalletFullButton* WalletScreen::fullBtn(const QString& label, const QColor& background,
                                        const QColor& text, std::function<void()> action,
                                        QWidget* parent) const {
    auto* button = new WalletFullButton(label, background, text, parent);
    connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// ---------------------------------------------------------------------------------------------
// Page

WalletScreen::WalletScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("walletScreen"));
    views_ = new QStackedLayout(this);
    views_->setContentsMargins(0, 0, 0, 0);
    spinnerView_ = spinnerView();
    errorView_ = errorView();
    loadingView_ = loadingView();
    retryView_ = retryView();

    accountsView_ = new QWidget(this);
    auto* column = new QVBoxLayout(accountsView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    // The action bar and the pending-deposit banner stand here.
    actionBarSlot_ = new QWidget(accountsView_);
    actionBarSlot_->setObjectName(QStringLiteral("actionBarSlot"));
    auto* barLine = new QVBoxLayout(actionBarSlot_);
    barLine->setContentsMargins(0, 0, 0, 0);
    barLine->addWidget(buildActionBar());
    column->addWidget(actionBarSlot_);
    depositBannerSlot_ = new QWidget(accountsView_);
    depositBannerSlot_->setObjectName(QStringLiteral("depositBannerSlot"));
    auto* bannerLine = new QVBoxLayout(depositBannerSlot_);
    bannerLine->setContentsMargins(16, 0, 16, 12);
    bannerLine->addWidget(buildPendingDepositBanner());
    depositBannerSlot_->hide();
    column->addWidget(depositBannerSlot_);
    column->addWidget(buildTabBar());

    listContent_ = new QWidget;
    listContent_->setObjectName(QStringLiteral("accountList"));
    listColumn_ = new QVBoxLayout(listContent_);
    listColumn_->setContentsMargins(16, 4, 16, 24);
    listColumn_->setSpacing(10);
    QPointer<WalletScreen> self(this);
    pull_ = new ui_kit::PullToRefresh(
        ui_kit::scroller(listContent_, accountsView_),
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->onRefresh();
        },
        accountsView_);
    column->addWidget(pull_, 1);

    for (QWidget* view : {spinnerView_, errorView_, loadingView_, retryView_, accountsView_})
        views_->addWidget(view);
    views_->setCurrentWidget(spinnerView_);

    state::ProviderScope::current().watch(walletDataProvider, this,
                                          [this](const state::AsyncValue<WalletDataRecord>& value) {
                                              value_ = value;
                                              rebuild();
                                          });
    loadActiveDeposit();

    connect(this, &WalletScreen::accountOptionsRequested, this, &WalletScreen::showAccountOptions);
    connect(this, &WalletScreen::newAccountRequested, this, &WalletScreen::showCreateAccountModal);
    connect(this, &WalletScreen::transactionHistoryRequested, this,
            &WalletScreen::openTransactionHistory);
}

WalletScreen::~WalletScreen() = default;

void WalletScreen::openTransactionHistory() {
    state::ProviderScope::current().invalidate(transactionHistoryProvider);
    if (Navigator* nav = Navigator::of(this))
        nav->push(new TransactionHistoryScreen);
}

void WalletScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::current().pageBackground);
}

void WalletScreen::showView(View view) {
    view_ = view;
    QWidget* widget = spinnerView_;
    switch (view) {
    case View::spinner:
        widget = spinnerView_;
        break;
    case View::error:
        widget = errorView_;
        break;
    case View::loading:
        widget = loadingView_;
        break;
    case View::retry:
        widget = retryView_;
        break;
    case View::accounts:
        widget = accountsView_;
        break;
    }
    views_->setCurrentWidget(widget);
}

void WalletScreen::rebuild() {
    if (value_.hasError() && !value_.isLoading) {
        showView(View::error);
        return;
    }
    if (!value_.hasValue()) {
        showView(View::spinner);
        return;
    }
    const WalletDataRecord& record = value_.value();
    QJsonArray holders = record.accounts();
    if (record.readFailed) {
        // A list that failed reads as empty: the last full read stays on show instead, and
        // without one the page offers a retry rather than no accounts and a zero total.
        if (!lastFullRead_) {
            showView(creatingWallet_ || value_.isLoading ? View::loading : View::retry);
            return;
        }
        holders = *lastFullRead_;
    } else {
        lastFullRead_ = holders;
    }
    const wallet::Holdings holdings = wallet::holdingsOf(holders);
    if (!holdings.mainWallet) {
        // Only a cycle whose two reads both answered may say that the user has no wallet; a
        // value being read again waits for its successor.
        const bool known = !record.readFailed && !value_.isLoading;
        if (known && !walletCreateTried_ && !creatingWallet_) {
            if (!createScheduled_) {
                createScheduled_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        createScheduled_ = false;
                        autoCreateDefaultWallet();
                    },
                    Qt::QueuedConnection);
            }
            showView(View::loading);
            return;
        }
        // While the data is read again (after a creation, a Retry or a pull) the spinner shows
        // rather than an error that the next value may well clear.
        showView(creatingWallet_ || createScheduled_ || value_.isLoading ? View::loading
                                                                         : View::retry);
        return;
    }
    updateHeader(holdings);
    updateDepositBanner();
    const bool demoTab = tabIndex_ == 1;
    buildAccountList(demoTab ? holdings.demo : holdings.live, demoTab);
    showView(View::accounts);
}

void WalletScreen::retry() {
    walletCreateTried_ = false;
    // After a cycle whose reads failed nothing is known about the wallet: read again, and let
    // a cycle that answers decide.
    if (value_.hasValue() && value_.value().readFailed) {
        state::ProviderScope::current().invalidate(walletDataProvider);
        rebuild();
        return;
    }
    rebuild();
    autoCreateDefaultWallet();
}

QCoro::Task<> WalletScreen::autoCreateDefaultWallet() {
    if (creatingWallet_)
        co_return;
    creatingWallet_ = true;
    walletCreateTried_ = true;
    rebuild();
    QPointer<WalletScreen> self(this);
    const std::optional<QJsonObject> user =
        state::ProviderScope::current().read(authProvider).dbUser;
    const qint64 userId = user ? wallet::wholeNumberOf(user->value(QStringLiteral("id"))) : 0;
    if (userId != 0) {
        bool created = false;
        bool unknown = false;
        try {
            co_await ApiService::instance().createWallet(userId);
            created = true;
        } catch (const std::exception& e) {
            unknown = outcome::isUnknown(e);
            qInfo().noquote() << "[wallet_screen] swallowed:" << e.what();
        }
        if (unknown && self) {
            // A wallet that may have been opened is looked for at once, not opened again: the
            // read shows it, or the retry view offers another try.
            co_await state::refreshAndWait(walletDataProvider, std::chrono::seconds(15));
        } else if (created && self) {
            const bool waited = co_await state::waitFor(this, 1s);
            if (waited && self)
                state::ProviderScope::current().invalidate(walletDataProvider);
        }
    }
    if (!self)
        co_return;
    creatingWallet_ = false;
    rebuild();
}

QCoro::Task<> WalletScreen::onRefresh() {
    platform::haptics::mediumImpact();
    state::ProviderScope::current().invalidate(walletDataProvider);
    co_await state::waitFor(this, 500ms);
}

// ---------------------------------------------------------------------------------------------
// Views

QWidget* WalletScreen::spinnerView() {
    auto* view = new QWidget(this);
    auto* column = new QVBoxLayout(view);
    column->addWidget(new Spinner(28, 2.5, view), 0, Qt::AlignCenter);
    return view;
}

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
    button->setObjectName(QStringLiteral("errorRetryButton"));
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
    auto* button = new HeaderIconButton(glyph, nullptr);
    button->setHighlighted(highlighted);
    connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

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

void WalletScreen::updateHeader(const wallet::Holdings& holdings) {
    totalLabel_->setText(wallet::money(holdings.total));
    mainWalletLabel_->setText(QStringLiteral("Main Wallet: ") +
                              wallet::money(holdings.mainBalance));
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
    listColumn_->addStretch(1);
}

QWidget* WalletScreen::createBtn(const QString& label, std::function<void()> action) {
    auto* button = new CreateButton(listContent_);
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

QWidget* WalletScreen::accountCard(const QJsonObject& account, bool demoTab) {
    const wallet::AccountDetails details = wallet::accountDetails(account, demoTab);
    const bool archived = wallet::isArchived(account);
    const wallet::Kind kind = details.kind;
    const ColorOf kindColor = [kind](const AppColors& c) { return wallet::kindColor(kind, c); };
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
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    const Glyph glyph = kind == wallet::Kind::rawSpread ? Glyph::candlestick
                        : kind == wallet::Kind::demo    ? Glyph::flask
                                                        : Glyph::risingChart;
    auto* icon = new wallet::IconView(glyph, 22, archived ? fixed(kGrey) : kindColor, tile);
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

    for (QLabel* l : card->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    const qint64 id = wallet::idOf(account);
    const qint64 leverage = wallet::leverageOf(account);
    connect(card, &QAbstractButton::clicked, this, [this, id, archived, leverage, demoTab] {
        emit accountOptionsRequested(id, archived, leverage, demoTab);
    });
    return card;
}
