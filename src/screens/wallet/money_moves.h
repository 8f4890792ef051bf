#pragma once

// What the wallet's transfer and crypto deposit derive from the wallet data, the typed amounts,
// the back end's deposit reply and the stored pending deposit. Pure functions without widgets.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace wallet {

// --- Amounts ---------------------------------------------------------------------------------

// The smallest deposit, in cents.
constexpr qint64 minimumDepositCents = 1000;

struct MoveCheck {
    enum class Verdict { ok, invalid, belowMinimum, fractionOfCent, insufficient };
    Verdict verdict = Verdict::invalid;
    qint64 cents = 0; // the amount as far as it reads (readTypedAmount), else 0
};

// A deposit: an amount as readTypedAmount reads it ("15,50" too) of at least 10, with at most
// two decimals. Anything that does not read ("", "abc", "1e3") is below the minimum.
MoveCheck checkDepositAmount(const QString& text);
// A transfer: an amount as readTypedAmount reads it, with at most two decimals ("0.001" too is
// refused for its fraction of a cent), above 0 and within the source's balance. Anything that
// does not read, and 0, is `invalid`.
MoveCheck checkTransferAmount(const QString& text, qint64 balanceCents);
// What the page says for a refusal (empty for ok).
QString moveRefusal(MoveCheck::Verdict verdict);

// --- Transfer --------------------------------------------------------------------------------

struct TransferCandidate {
    qint64 id = 0;
    bool isWallet = false;
    QString label;
    qint64 balanceCents = 0;
};

// The entries of the wallet data a transfer may use besides the main wallet: neither a wallet,
// nor archived, nor demo, in list order.
QJsonArray transferAccounts(const QJsonArray& accounts);
// The main wallet first, then each of `liveAccounts`, with the selectors' labels ("Main Wallet -
// $12.50", "Account #Pending - $0.00").
std::vector<TransferCandidate> transferCandidates(const QJsonObject& mainWallet,
                                                  const QJsonArray& liveAccounts);
// "Transfer Successful", with " (+$x.xx bonus credit moved)" inside when credit moved.
QString transferSuccessText(double creditMoved);

// --- Deposit ---------------------------------------------------------------------------------

struct DepositCoin {
    const char* code;
    const char* label;
};
// The coins a deposit may be paid in, in the order the drop-down lists them.
const std::array<DepositCoin, 9>& depositCoins();
// Tether codes get the positive colour, the others amber.
bool isTetherCode(const QString& code);

// The reply's "payAddress" is present and not the text "Error".
bool hasUsableAddress(const QJsonObject& reply);
// "Could not generate address. Minimum for <code> might be higher than $<amount>.".
QString addressFailureText(const QString& code, qint64 amountCents);

// The stored form of a pending deposit: walletId, transactionId, payAddress, payAmount,
// currency and createdAt, in that order, as compact JSON text.
QByteArray pendingDepositJson(const QJsonObject& reply, qint64 walletId, qint64 nowMs);
// The stored text as a map; nothing when it does not decode or is not a map.
std::optional<QJsonObject> readPendingDeposit(const QString& stored);
// More than 24 hours since "createdAt" (one that is not a whole number counts as 0).
bool pendingDepositExpired(const QJsonObject& pending, qint64 nowMs);
// Whether the stored deposit was made for that wallet (an id of 0 belongs to nobody).
bool depositBelongsTo(const QJsonObject& pending, qint64 walletId);

// The transaction that records the deposit: its "id" as a whole number above 0, 0 for none.
qint64 depositTransactionId(const QJsonObject& pending);
// The status of the first transaction whose "id" is `transactionId`, upper-cased ("" when it
// has none); nothing when none matches or `transactionId` is 0.
std::optional<QString> depositStatus(const QJsonArray& transactions, qint64 transactionId);

// What the payment details and the banner show: the amount in its shortest form, the currency
// upper-cased, and the address ("Error" when absent).
QString depositAmountText(const QJsonObject& record);
QString depositCurrencyText(const QJsonObject& record);
QString depositAddressText(const QJsonObject& record);

} // namespace wallet
