/*
 * Runs the wallet page's life cycle: it builds five views into one stack, follows
 * walletDataProvider and lets rebuild choose which view is on top. New values, tab changes, the
 * archive toggle and the steps of a wallet creation lead to rebuild, which works from value_ and
 * the flags creatingWallet_, createScheduled_ and walletCreateTried_. When a complete read shows
 * no main wallet, rebuild queues autoCreateDefaultWallet, which sends the request and then has the
 * data read again, so the answer comes back through the same watch. The creation suspends while it
 * waits, so it checks afterwards that the page still exists.
 */
#include "screens/wallet/wallet_screen.h"

#include "app/app_colors.h"
#include "app/navigator.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "screens/wallet/transaction_history_screen.h"
#include "screens/wallet/wallet_accounts.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "services/api_service.h"
#include "state/future_refresh.h"
#include "state/poll_clock.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/ui_kit.h"

#include <QDebug>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// Page

WalletScreen::WalletScreen(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("walletScreen"));
    // The signal may be about an attempt that the page does not follow, so its key is compared
    // with the remembered ones; an empty key stands for none and must not match. The withdrawal's
    // key is cleared before its outcome is handled, so a repeated report for it does nothing.
    connect(&ActionKeys::instance(), &ActionKeys::settled, this,
            [this](const QByteArray& key, ActionKeys::Settled how, const QString& message) {
                if (!key.isEmpty() && key == unknownTransfer_)
                    transferSettled(how, message);
                if (key.isEmpty() || key != unknownWithdrawal_)
                    return;
                unknownWithdrawal_.clear();
                if (how == ActionKeys::Settled::done)
                    withdrawalDone();
            });
    views_ = new QStackedLayout(this);
    views_->setContentsMargins(0, 0, 0, 0);
    spinnerView_ = spinnerView();
    errorView_ = errorView();
    loadingView_ = loadingView();
    retryView_ = retryView();

    // Must exist before the build functions below, which parent their widgets to it.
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
    // The callback holds the page weakly, so a refresh asked for after the page is gone does
    // nothing.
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

    // Comes after all views are built, because rebuild writes to their labels and list.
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
    // Invalidated before the push, so that the new screen asks for a fresh read.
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

// The order of the tests matters: settled error, no value, failed read, no wallet, accounts. An
// error is not shown while a read is still running; the page goes on with the value it has, or
// with the spinner when there is none.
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
                // Queued, not called directly: autoCreateDefaultWallet calls rebuild itself and
                // would re-enter this one. createScheduled_ keeps several rebuilds from queueing
                // more than one call, and Qt drops the call if the page is deleted first.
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
    // Lifts the limit of one automatic attempt, so that rebuild may start a creation again.
    walletCreateTried_ = false;
    // After a cycle whose reads failed nothing is known about the wallet: read again, and let
    // a cycle that answers decide.
    if (value_.hasValue() && value_.value().readFailed) {
        state::ProviderScope::current().invalidate(walletDataProvider);
        rebuild();
        return;
    }
    // This rebuild can queue a creation as well; the direct call below sets creatingWallet_ first,
    // and the queued one returns at once if that attempt is still running.
    rebuild();
    autoCreateDefaultWallet();
}

QCoro::Task<> WalletScreen::autoCreateDefaultWallet() {
    if (creatingWallet_)
        co_return;
    // Both flags are set before rebuild, so that it shows the loading view and does not queue
    // another attempt.
    creatingWallet_ = true;
    walletCreateTried_ = true;
    rebuild();
    QPointer<WalletScreen> self(this);
    const std::optional<QJsonObject> user =
        state::ProviderScope::current().read(authProvider).dbUser;
    // A missing user or id gives 0: no request is sent, yet the attempt counts as tried, so the
    // page does not keep starting it by itself.
    const qint64 userId = user ? wallet::wholeNumberOf(user->value(QStringLiteral("id"))) : 0;
    if (userId != 0) {
        bool created = false;
        bool unknown = false;
        try {
            co_await ApiService::instance().createWallet(userId);
            created = true;
        } catch (const std::exception& e) {
            // Told apart from a refusal, because only an attempt with an open outcome needs the
            // data read again; a plain failure goes straight to the final rebuild.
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
    // The page may have been deleted during a wait; members are touched from here on, so this
    // check must come first.
    if (!self)
        co_return;
    // Cleared before rebuild, which would otherwise stay on the loading view. walletCreateTried_
    // stays set, so rebuild does not start another attempt by itself.
    creatingWallet_ = false;
    rebuild();
}

QCoro::Task<> WalletScreen::onRefresh() {
    platform::haptics::mediumImpact();
    state::ProviderScope::current().invalidate(walletDataProvider);
    // The wait is for the spinner alone; the fresh data arrives through the watch, before or after
    // it ends.
    co_await state::waitFor(this, 500ms);
}
