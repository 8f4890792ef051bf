#pragma once

// The phone layout's funds page, "Assets": the user's total value with the main wallet and its
// bonus credit, and the trading and demo accounts in two tabs, following walletDataProvider.
// A user without a wallet gets one made automatically, once per page, and only after a cycle in
// which both reads answered: a short outage of the reads shows the retry view instead of making
// a wallet for a user who may well have one.
//
// The page also holds the building blocks that its sheets and dialogs share (snack, sheet, drag
// handle, input field and full-width button).

#include "providers/wallet_data.h"
#include "services/action_keys.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_dialogs.h"
#include "widgets/theme_color.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class ThemedLabel;

namespace ui_kit {
class PullToRefresh;
class SegmentedTabs;
class SpinnerButton;
} // namespace ui_kit

namespace wallet {
enum class Glyph;
class IconView;
struct Holdings;
} // namespace wallet

// The outlined numeric input of the wallet's sheets: a label in the outline, an optional prefix
// before the text and an optional hint line under it; the outline turns to the accent colour
// while the field has the focus.
class WalletInputField : public QWidget {
    Q_OBJECT
public:
    WalletInputField(QLineEdit* controller, const QString& label, const QString& hint,
                     const QString& prefix, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QWidget* box_;
};

// A button as wide as its sheet, filled with one colour, its label in another.
class WalletFullButton : public QAbstractButton {
    Q_OBJECT
public:
    WalletFullButton(const QString& label, QColor background, QColor text,
                     QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor background_;
    QColor text_;
};

class WalletScreen : public QWidget {
    Q_OBJECT
public:
    explicit WalletScreen(QWidget* parent = nullptr);
    ~WalletScreen() override;

    // What the body shows.
    enum class View { spinner, error, loading, retry, accounts };
    View view() const { return view_; }

    int tabIndex() const { return tabIndex_; }
    bool showsArchived() const { return showArchived_; }
    bool isCreatingWallet() const { return creatingWallet_; }
    bool walletCreateTried() const { return walletCreateTried_; }

    // --- Building blocks of the page's sheets and dialogs --------------------------------------

    // Removes every snack bar showing, then shows `message` on `color` for 2 seconds (or
    // `durationMs`); with an owner, it goes when the owner does.
    void snack(const QString& message, const QColor& color, int durationMs = 2000,
               QObject* owner = nullptr);
    // Opens `content` in a modal bottom sheet that may take the page's full height and stays
    // clear of the on-screen keyboard. The content keeps its own state and rebuilds itself.
    ui_kit::BottomSheet* showSheet(QWidget* content);
    // The small centred drag bar that is the first line of every wallet sheet.
    QWidget* sheetHandle(QWidget* parent = nullptr) const;
    // The outlined numeric input (the field adopts `controller`).
    WalletInputField* inputField(QLineEdit* controller, const QString& label,
                                 const QString& hint = {}, const QString& prefix = {},
                                 QWidget* parent = nullptr) const;
    // A button as wide as its sheet that runs `action` when tapped.
    WalletFullButton* fullBtn(const QString& label, const QColor& background, const QColor& text,
                              std::function<void()> action, QWidget* parent = nullptr) const;

    // Makes the user's USD wallet: once at a time; completes when the attempt is over. The page
    // starts it by itself at most once; Retry starts it again.
    QCoro::Task<> autoCreateDefaultWallet();
    // Pull to refresh: reads the data again and lets the spinner go after half a second.
    QCoro::Task<> onRefresh();

    // --- Withdrawal ----------------------------------------------------------------------------

    // Reads the whitelist behind a spinner, then opens the withdraw sheet with the approved
    // addresses, or "No Approved Address" when there is none (also when the list is unreadable).
    QCoro::Task<> showWithdrawModal(QJsonObject mainWallet);
    // The confirmation of one withdrawal.
    void showWithdrawConfirm(qint64 walletId, qint64 addressId, const QString& address,
                             const QString& network, qint64 amountCents);
    // Sends the withdrawal behind a spinner that cannot be dismissed; one at a time. Its key is
    // kept for its wallet, address and amount until the back end has answered for certain, so a
    // withdrawal confirmed again after a time-out is paid once. When the outcome is unknown the
    // wallet is read again before the page says so.
    QCoro::Task<> executeWithdrawal(qint64 walletId, qint64 addressId, qint64 amountCents);
    void withdrawalDone();
    // A failure with the message, over the confirmation.
    ui_kit::ConfirmDialog* errorDialog(const QString& message,
                                       const QString& title = QStringLiteral("Withdrawal Failed"));

    ui_kit::BottomSheet* withdrawSheet() const { return withdrawSheet_; }
    ui_kit::ConfirmDialog* withdrawConfirmation() const { return withdrawConfirm_; }
    bool isWithdrawing() const { return withdrawing_; }

    // --- Action bar and transfer ----------------------------------------------------------------

    // Deposit, Withdraw and Transfer; each tap uses the data the page shows at that moment.
    QWidget* buildActionBar();
    // The transfer sheet: From is the main wallet, To the first live account (the main wallet
    // again when there is none).
    void showTransferModal(QJsonObject mainWallet, QJsonArray liveAccounts);
    // One transfer at a time (a second call while one runs is only logged). Every transfer of the
    // same sides and amount sends the same idempotency key until the back end has answered for
    // certain, so a transfer that timed out and is sent again is made once, and one refused is
    // a new transfer when tried again.
    QCoro::Task<> executeTransfer(qint64 sourceId, qint64 destId, qint64 amountCents);
    ui_kit::BottomSheet* transferSheet() const { return transferSheet_; }
    bool isTransferInFlight() const { return transferInFlight_; }

    // --- Crypto deposit ------------------------------------------------------------------------

    // The stored pending deposit's payment details when there is one for this wallet, else the
    // deposit sheet.
    void showDepositModal(QJsonObject mainWallet);
    // Asks for the payment address behind a spinner that cannot be dismissed.
    QCoro::Task<> executeDeposit(qint64 walletId, QString code, qint64 amountCents);
    // The payment details: QR code, amount and address with copy buttons, Cancel and Hide.
    void showPaymentDetails(const QJsonObject& record);
    // A deposit request whose answer did not come, as the page tells its end once the back end
    // answers for the attempt: its payment details, or why there are none.
    struct UnknownDeposit {
        // Its attempt (ActionKeys::lastBegun() right after the call that sent it).
        QByteArray key;
        qint64 walletId = 0;
        QString code;
        qint64 amountCents = 0;
    };
    void followUnknownDeposit(UnknownDeposit request);
    void saveActiveDeposit(const QJsonObject& reply, qint64 walletId);
    void loadActiveDeposit();
    void clearActiveDeposit();
    // Reads the wallet's transactions every 20 seconds (first after 20) while the page lives.
    void startDepositPoll();
    // The stored pending deposit when it was made for the main wallet the page shows; another
    // user's deposit left on this machine is never shown, polled or cleared.
    std::optional<QJsonObject> activeDeposit() const;
    ui_kit::BottomSheet* depositSheet() const { return depositSheet_; }
    ui_kit::ConfirmDialog* paymentDetails() const { return paymentDetails_; }
    bool isDepositPollRunning() const { return depositPollTimer_ != nullptr; }

    // --- Account options and new accounts -------------------------------------------------------

    // The options that apply to the account: top-up on the demo tab, leverage and archive for an
    // active account, restore for an archived one. Each row closes the sheet first.
    void showAccountOptions(qint64 accountId, bool archived, qint64 leverage, bool demoTab);
    // After an account action whose outcome is unknown: says so and reads the accounts again.
    QCoro::Task<> checkAfterUnknown();
    // An account action whose outcome the re-read did not learn, as the page tells its end.
    struct UnknownAccountAction {
        // Its attempt (ActionKeys::lastBegun() right after the call that sent it).
        QByteArray key;
        // The action as the user made it ("Demo top-up").
        QString action;
        // Said on the positive colour once the back end reports it done.
        QString doneText;
        // Said on the negative colour once refused, from the back end's message; none says
        // nothing, as the action's own refusal does.
        std::function<QString(const QString& message)> refusedText;
    };
    // After checkAfterUnknown: while the attempt stays open (the back end unreachable) the page
    // keeps saying that its result is unknown; once the back end answers for it, the page says
    // how it ended and reads the accounts again.
    void followUnknown(UnknownAccountAction end);
    QCoro::Task<> executeArchive(qint64 accountId, bool archived);
    void showLeverageModal(qint64 accountId, qint64 leverage);
    QCoro::Task<> executeChangeLeverage(qint64 accountId, qint64 leverage);
    void showTopUpModal(qint64 accountId);
    QCoro::Task<> executeTopUp(qint64 accountId, double amount);
    // The sheet that opens a demo account (demo tab) or a standard or raw-spread one.
    void showCreateAccountModal(bool demoTab);
    // One at a time: a second call while one runs is only logged.
    QCoro::Task<> executeCreateAccount(QString label);

    ui_kit::BottomSheet* optionsSheet() const { return optionsSheet_; }
    ui_kit::ConfirmDialog* leverageDialog() const { return leverageDialog_; }
    ui_kit::ConfirmDialog* topUpDialog() const { return topUpDialog_; }
    ui_kit::BottomSheet* createAccountSheet() const { return createSheet_; }
    bool isCreatingAccount() const { return creatingAccount_; }

signals:
    // Places of the flows that later parts of the page add.
    void accountOptionsRequested(qint64 accountId, bool archived, qint64 leverage, bool demoTab);
    void newAccountRequested(bool demoTab);
    void transactionHistoryRequested();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild();
    void showView(View view);
    void retry();

    QWidget* buildHeader();
    QAbstractButton* headerIconBtn(wallet::Glyph glyph, bool highlighted,
                                   std::function<void()> action);
    QWidget* buildTabBar();
    void tabItem(int index);
    void buildAccountList(const QJsonArray& tabAccounts, bool demoTab);
    QWidget* createBtn(const QString& label, std::function<void()> action);
    QWidget* confirmRow(const QString& label, const QString& value, QWidget* parent) const;
    void openWithdrawSheet(qint64 walletId, const QJsonArray& approved);
    void noApprovedAddressDialog();
    void reviewWithdrawal(qint64 walletId, const QJsonArray& approved);
    void pushAddressesPage();
    qint64 mainBalanceCents(const QJsonObject& shownWallet) const;
    QWidget* accountCard(const QJsonObject& account, bool demoTab);
    QWidget* loadingView();
    QWidget* retryView();
    QWidget* errorView();
    QWidget* spinnerView();
    void updateHeader(const wallet::Holdings& holdings);
    QWidget* transferSelector(const QString& title, const QString& name, QWidget* parent);
    void transferPressed();
    void generatePressed();
    void askCancelPayment();
    QWidget* buildPendingDepositBanner();
    void updateDepositBanner();
    QCoro::Task<> depositPollTick();
    // Closes the deposit sheet and shows what a deposit answer holds.
    void showDepositReply(const QJsonObject& reply, qint64 walletId, const QString& code,
                          qint64 amountCents);
    std::optional<QJsonObject> shownMainWallet() const;
    QWidget* optionRow(wallet::Glyph glyph, const QString& label, ui_kit::ColorOf color,
                       std::function<void()> action, QWidget* parent);
    void openTransactionHistory();

    state::AsyncValue<WalletDataRecord> value_;
    View view_ = View::spinner;
    int tabIndex_ = 0;
    bool showArchived_ = false;
    bool creatingWallet_ = false;
    // The holders of the last cycle whose reads both answered.
    std::optional<QJsonArray> lastFullRead_;
    // An account action without an answer is being checked by reading the accounts again.
    bool checkingOutcome_ = false;
    bool walletCreateTried_ = false;
    bool createScheduled_ = false;

    QStackedLayout* views_ = nullptr;
    QWidget* spinnerView_ = nullptr;
    QWidget* errorView_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QWidget* retryView_ = nullptr;
    QWidget* accountsView_ = nullptr;

    QLabel* totalLabel_ = nullptr;
    QLabel* mainWalletLabel_ = nullptr;
    QWidget* bonusRow_ = nullptr;
    QLabel* bonusLabel_ = nullptr;
    QAbstractButton* eyeButton_ = nullptr;
    QWidget* actionBarSlot_ = nullptr;
    QWidget* depositBannerSlot_ = nullptr;
    ui_kit::SegmentedTabs* tabs_ = nullptr;
    ui_kit::PullToRefresh* pull_ = nullptr;
    QWidget* listContent_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QString shownList_;

    QPointer<ui_kit::BottomSheet> withdrawSheet_;
    QPointer<ui_kit::ConfirmDialog> withdrawConfirm_;
    // The dialog that says a withdrawal's result is unknown, while it is.
    QPointer<ui_kit::ConfirmDialog> unknownWithdrawalDialog_;
    bool loadingWhitelist_ = false;
    bool withdrawing_ = false;
    // The withdrawal whose outcome is not known yet (its attempt's key): once the back end
    // answers for it, the page says how it ended.
    QByteArray unknownWithdrawal_;

    QPointer<ui_kit::BottomSheet> transferSheet_;
    bool transferInFlight_ = false;
    // The transfer whose outcome is not known yet (its attempt's key) and how the page names it:
    // the page keeps saying so until the back end answers for it, then says how it ended.
    QByteArray unknownTransfer_;
    QString unknownTransferText_;
    void transferSettled(ActionKeys::Settled how, const QString& message);

    QPointer<ui_kit::BottomSheet> depositSheet_;
    QPointer<ui_kit::ConfirmDialog> paymentDetails_;
    // The deposit read from or written to the store, whichever wallet it was made for.
    std::optional<QJsonObject> storedDeposit_;
    // The deposit attempt whose end the page waits to tell.
    QByteArray followedDeposit_;
    QPointer<QObject> depositPollTimer_;
    QLabel* bannerDetail_ = nullptr;

    QPointer<ui_kit::BottomSheet> optionsSheet_;
    QPointer<ui_kit::ConfirmDialog> leverageDialog_;
    QPointer<ui_kit::ConfirmDialog> topUpDialog_;
    QPointer<ui_kit::BottomSheet> createSheet_;
    bool creatingAccount_ = false;
};
