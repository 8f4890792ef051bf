#pragma once

#include "market.h"
#include "trading.h"
#include "users.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

#include <optional>

namespace sim {

// Money is counted in whole cents here, so repeated movements leave no rounding residue.
qint64 toCents(double dollars);
double fromCents(qint64 cents);
// A positive amount in dollars with at most two decimals, as cents; 400 otherwise.
qint64 amountCents(double dollars, const QString& what = QStringLiteral("amount"));

// One line of a wallet's history ("/history/wallet").
struct WalletTransaction {
    qint64 id = 0;
    qint64 userId = 0;
    qint64 walletId = 0;
    QString type;      // "DEPOSIT", "WITHDRAW", "TRANSFER", "DEPOSIT_BONUS", "REFERRAL_BONUS"
    qint64 cents = 0;  // the amount, always positive
    QString direction; // "IN", "OUT", or "INTERNAL" for a transfer between two live accounts
    QString description;
    QJsonObject meta;
    QString status; // "PENDING", "COMPLETED", "ABANDONED"
    qint64 createdMs = 0;
    qint64 updatedMs = 0;
    qint64 settleMs = 0; // when a pending deposit or withdrawal completes by itself

    QJsonObject toJson() const;
};

// An address on a user's withdrawal whitelist.
struct WithdrawalAddress {
    qint64 id = 0;
    qint64 userId = 0;
    QString address;
    QString network; // lower case, one of the supported codes
    QString label;
    QString status; // "EMAIL_PENDING", "APPROVED", "EXPIRED"
    QString confirmToken;
    QString confirmCode;
    int codeAttempts = 0;
    qint64 mailSentMs = 0;
    qint64 createdMs = 0;
    std::optional<qint64> whitelistedMs;
    std::optional<QString> rejectedReason; // set through the control API's review

    QJsonObject toJson() const;
};

// A deposit that has just been paid in full, for the programmes that reward it.
struct CompletedDeposit {
    qint64 userId = 0;
    qint64 walletId = 0;
    qint64 transactionId = 0;
    qint64 cents = 0;
    qint64 completedMs = 0;
};

// Wallets, account management and money movements: crypto deposits that complete over
// simulated time, withdrawals to confirmed whitelist addresses, transfers between the wallet
// and live accounts. Every call takes the acting user and checks ownership, balances and
// limits itself. Not thread-safe; the owner serialises access.
class FundsDesk {
public:
    static constexpr qint64 depositConfirmMs = 10LL * 60 * 1000;   // paid and confirmed
    static constexpr qint64 withdrawalSettleMs = 30LL * 60 * 1000; // sent on chain
    static constexpr qint64 addressMailTtlMs = 24LL * 3600 * 1000; // confirmation link
    static constexpr qint64 minDepositCents = 1000;                // $10
    static constexpr qint64 maxDepositCents = 10000000;            // $100,000
    static constexpr qint64 minWithdrawalCents = 1000;             // $10
    static constexpr qint64 withdrawalFeeCents = 100;              // $1 network fee
    static constexpr qint64 unverifiedWithdrawalCents = 500000;    // $5,000 a request
    static constexpr qint64 verifiedWithdrawalCents = 10000000;    // $100,000 a request
    static constexpr qint64 maxDemoTopUpCents = 10000000;          // $100,000 a top-up
    static constexpr qint64 maxDemoBalanceCents = 100000000;       // $1,000,000
    static constexpr int maxPendingDeposits = 5;
    static constexpr int maxTradingAccounts = 10;
    static constexpr int maxAddresses = 10;
    static constexpr int maxCodeAttempts = 5;

    FundsDesk(Market& market, TradingBook& trading, UserStore& users);

    // Wallets and trading accounts.
    QJsonArray wallets(qint64 userId) const;
    QJsonObject createWallet(qint64 userId, const QString& currency, qint64 nowMs);
    QJsonObject createAccount(qint64 userId, const QString& type, qint64 leverage, qint64 nowMs);
    QJsonObject setArchived(qint64 userId, qint64 accountId, bool archived);
    QJsonObject setLeverage(qint64 userId, qint64 accountId, qint64 leverage, qint64 nowMs);
    QJsonObject topUpDemo(qint64 userId, qint64 accountId, double amount);

    // Money movements.
    QJsonArray transactions(qint64 userId) const;
    QJsonObject deposit(qint64 userId, qint64 walletId, double amountUsd, const QString& currency,
                        qint64 nowMs);
    QJsonObject withdraw(const User& user, qint64 walletId, qint64 addressId, double amount,
                         qint64 nowMs);
    struct TransferResult {
        QJsonObject record;
        qint64 creditCents = 0; // bonus credit that moved along with the money
    };
    TransferResult transfer(qint64 userId, qint64 sourceId, qint64 destId, double amount,
                            qint64 nowMs);
    // Credits a completed bonus to a wallet: the deposit bonus as credit, others as balance.
    void creditWallet(qint64 userId, qint64 walletId, qint64 cents, const QString& type,
                      const QString& description, bool asCredit, const QJsonObject& meta,
                      qint64 nowMs);
    // Settles a pending deposit at once ("COMPLETED" or "ABANDONED"); for the control API.
    std::optional<CompletedDeposit> settleDeposit(qint64 transactionId, const QString& status,
                                                  qint64 nowMs);

    // Writes a line into the history of the user's main wallet without moving any money, so that
    // tests can show every kind of line; for the control API. 404 without a wallet.
    QJsonObject addHistoryLine(qint64 userId, WalletTransaction line);

    // The withdrawal whitelist.
    QJsonArray addresses(qint64 userId) const;
    // Adds an address and mails its confirmation link and code. 409 with "existing_status"
    // for an address the user has on the list already.
    QJsonObject addAddress(const User& user, const QString& address, const QString& network,
                           const QString& label, const QString& linkBase, qint64 nowMs);
    void removeAddress(qint64 userId, qint64 addressId);
    void resendAddressMail(const User& user, qint64 addressId, const QString& linkBase,
                           qint64 nowMs);
    bool confirmAddressByToken(const QString& token, qint64 nowMs);
    QJsonObject confirmAddressByCode(qint64 userId, qint64 addressId, const QString& code,
                                     qint64 nowMs);
    // The broker's review, for the control API: sets any status text as given, the rejection
    // reason (nothing: unchanged, an empty text: none) and whether the address is whitelisted
    // (nothing: unchanged). 404 for an unknown id.
    QJsonObject reviewAddress(qint64 addressId, const QString& status,
                              const std::optional<QString>& rejectedReason,
                              std::optional<bool> whitelisted, qint64 nowMs);

    // Completes what is due by now; returns the deposits that completed.
    QVector<CompletedDeposit> evaluate(qint64 nowMs);

    const QVector<WalletTransaction>& ledger() const { return ledger_; }
    // The user's first wallet, or nullptr.
    const Account* mainWallet(qint64 userId) const;

private:
    Account& ownedWallet(qint64 userId, qint64 walletId);
    WithdrawalAddress& ownedAddress(qint64 userId, qint64 addressId);
    WalletTransaction& record(WalletTransaction tx);
    void mailAddressConfirmation(WithdrawalAddress& a, const User& user, const QString& linkBase,
                                 qint64 nowMs);
    CompletedDeposit complete(WalletTransaction& tx, qint64 nowMs);

    Market& market_;
    TradingBook& trading_;
    UserStore& users_;
    QVector<WalletTransaction> ledger_;
    QMap<qint64, WithdrawalAddress> addresses_;
    qint64 nextTransactionId_ = 1;
    qint64 nextAddressId_ = 1;
};

// Moves an account's balance or credit by whole cents.
void addBalanceCents(Account& account, qint64 cents);
void addCreditCents(Account& account, qint64 cents);

} // namespace sim
