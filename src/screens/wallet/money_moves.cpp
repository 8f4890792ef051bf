/*
 * Checks typed amounts and prepares the texts and records for moving money between accounts and
 * for crypto deposits. Amounts are compared as whole cents, so no check rests on floating-point
 * rounding of the balance. A deposit reply is written by pendingDepositJson(), read back by
 * readPendingDeposit(), and then tested for age, owner and transaction by the functions after it.
 * Ids that do not read as numbers come out as 0, which is why the id checks accept just values
 * above 0. The functions hold no changing state, and the current time is passed in.
 */
#include "screens/wallet/money_moves.h"

#include "screens/wallet/typed_amount.h"
#include "screens/wallet/wallet_accounts.h"
#include "screens/wallet/withdrawal_values.h"
#include "services/json_util.h"

#include <QJsonDocument>

namespace wallet {

namespace {

// 86,400,000 milliseconds, the same unit as nowMs and the stored "createdAt".
constexpr qint64 pendingDepositLifeMs = 24LL * 60 * 60 * 1000;

} // namespace

MoveCheck checkDepositAmount(const QString& text) {
    const std::optional<TypedAmount> typed = readTypedAmount(text);
    MoveCheck check{MoveCheck::Verdict::belowMinimum, typed ? typed->cents : 0};
    // The minimum is tested before the fraction: "5.001" is told it is below the minimum, and
    // "10.001" that it has a fraction of a cent. Unreadable text shares the first verdict, with
    // cents at 0.
    if (!typed || typed->cents < minimumDepositCents)
        return check;
    check.verdict = typed->wholeCents ? MoveCheck::Verdict::ok : MoveCheck::Verdict::fractionOfCent;
    return check;
}

// Tests run from the form of the amount to the balance, and the first that fails gives the
// verdict. The whole balance may be moved: 1250 cents from 1250 is ok, 1251 is insufficient.
MoveCheck checkTransferAmount(const QString& text, qint64 balanceCents) {
    const std::optional<TypedAmount> typed = readTypedAmount(text);
    MoveCheck check{MoveCheck::Verdict::invalid, typed ? typed->cents : 0};
    if (!typed)
        return check;
    // "0.001" is not nothing: it is told the same as "10.001".
    if (!typed->wholeCents)
        check.verdict = MoveCheck::Verdict::fractionOfCent;
    else if (typed->cents == 0)
        check.verdict = MoveCheck::Verdict::invalid;
    else if (typed->cents > balanceCents)
        check.verdict = MoveCheck::Verdict::insufficient;
    else
        check.verdict = MoveCheck::Verdict::ok;
    return check;
}

QString moveRefusal(MoveCheck::Verdict verdict) {
    // There is no default case, so a compiler that checks enum switches can point out a verdict
    // added without a text.
    switch (verdict) {
    case MoveCheck::Verdict::belowMinimum:
        return QStringLiteral("Minimum deposit is $10");
    case MoveCheck::Verdict::fractionOfCent:
        return QStringLiteral("Amounts are limited to whole cents");
    case MoveCheck::Verdict::insufficient:
        return QStringLiteral("Insufficient funds");
    case MoveCheck::Verdict::invalid:
        return QStringLiteral("Enter a valid amount");
    case MoveCheck::Verdict::ok:
        break;
    }
    return QString();
}

// --- Transfer --------------------------------------------------------------------------------

QJsonArray transferAccounts(const QJsonArray& accounts) {
    QJsonArray live;
    for (const QJsonValue& value : accounts) {
        const QJsonObject account = value.toObject();
        if (!isWallet(account) && !isArchived(account) && !isDemo(account))
            live.append(account);
    }
    return live;
}

std::vector<TransferCandidate> transferCandidates(const QJsonObject& mainWallet,
                                                  const QJsonArray& liveAccounts) {
    // An unknown balance is shown as "—" and leaves nothing to move: the amount check then
    // refuses any transfer from it rather than trusting a figure the server got wrong.
    std::vector<TransferCandidate> candidates;
    const std::optional<double> walletBalance = amountOf(mainWallet, QStringLiteral("balance"));
    // The main wallet goes in first, before the loop, so index 0 is the wallet even when there are
    // no live accounts.
    candidates.push_back({.id = idOf(mainWallet),
                          .isWallet = true,
                          .label = QStringLiteral("Main Wallet - ") + money(walletBalance),
                          .balanceCents = centsOf(walletBalance.value_or(0))});
    // Nothing is filtered here. The caller is expected to pass a list already narrowed by
    // transferAccounts(), or wallets and archived accounts would be offered too.
    for (const QJsonValue& value : liveAccounts) {
        const QJsonObject account = value.toObject();
        const std::optional<double> balance = amountOf(account, QStringLiteral("balance"));
        candidates.push_back({.id = idOf(account),
                              .isWallet = false,
                              .label = QStringLiteral("Account #") + accountNoOf(account) +
                                       QStringLiteral(" - ") + money(balance),
                              .balanceCents = centsOf(balance.value_or(0))});
    }
    return candidates;
}

QString transferSuccessText(double creditMoved) {
    // Written as a negated test so that NaN also takes the plain text, which `creditMoved <= 0`
    // would let through.
    if (!(creditMoved > 0))
        return QStringLiteral("Transfer Successful");
    return QStringLiteral("Transfer Successful (+$") + QString::number(creditMoved, 'f', 2) +
           QStringLiteral(" bonus credit moved)");
}

// --- Deposit ---------------------------------------------------------------------------------

const std::array<DepositCoin, 9>& depositCoins() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The size is part of the type: adding a coin means changing it here and in the
    // declaration.
    static const std::array<DepositCoin, 9> coins{{
        {"btc", "Bitcoin (BTC)"},
        {"eth", "Ethereum (ETH)"},
        {"usdttrc20", "USDT (Tron)"},
        {"usdterc20", "USDT (Ethereum)"},
        {"usdtbsc", "USDT (BEP20)"},
        {"usdc", "USDC (Ethereum)"},
        {"trx", "Tron (TRX)"},
        {"bnb", "Binance Coin (BNB)"},
        {"ton", "Toncoin (TON)"},
    }};
    return coins;
}

bool isTetherCode(const QString& code) {
    // The search is case-sensitive: "usdterc20" matches and "USDTERC20" does not, so pass the
    // lower-case code and not the result of depositCurrencyText().
    return code.contains(QLatin1String("usdt"));
}

bool hasUsableAddress(const QJsonObject& reply) {
    const auto address = textOf(reply.value(QStringLiteral("payAddress")));
    return address && *address != QLatin1String("Error");
}

QString addressFailureText(const QString& code, qint64 amountCents) {
    return QStringLiteral("Could not generate address. Minimum for ") + code +
           QStringLiteral(" might be higher than ") + dollars(amountCents) + QLatin1Char('.');
}

// Written through OrderedJson because a QJsonObject sorts its keys and would lose the order given
// here.
QByteArray pendingDepositJson(const QJsonObject& reply, qint64 walletId, qint64 nowMs) {
    // Keys the reply lacks are written as null, as received.
    const auto asReceived = [&reply](const QString& key) {
        const QJsonValue value = reply.value(key);
        return value.isUndefined() ? QJsonValue(QJsonValue::Null) : value;
    };
    // The payment amount is the one reply field that is converted: it is stored as a number, and
    // as 0 when it does not read.
    return json::OrderedJson()
        .add(QStringLiteral("walletId"), walletId)
        .add(QStringLiteral("transactionId"), asReceived(QStringLiteral("transactionId")))
        .add(QStringLiteral("payAddress"), asReceived(QStringLiteral("payAddress")))
        .add(QStringLiteral("payAmount"),
             json::toMoney(reply.value(QStringLiteral("payAmount"))).value_or(0))
        .add(QStringLiteral("currency"), asReceived(QStringLiteral("currency")))
        .add(QStringLiteral("createdAt"), nowMs)
        .toJson();
}

std::optional<QJsonObject> readPendingDeposit(const QString& stored) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    // Empty text fails to parse, and a valid array is refused as well, so a returned value is a
    // real object, though any of its keys may be missing.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool pendingDepositExpired(const QJsonObject& pending, qint64 nowMs) {
    const qint64 createdAt = wholeNumberOf(pending.value(QStringLiteral("createdAt")));
    // The comparison is strict, so a deposit exactly 24 hours old still lives. A "createdAt" that
    // reads as 0 makes the age count from 1970, which is far past the limit.
    return nowMs - createdAt > pendingDepositLifeMs;
}

bool depositBelongsTo(const QJsonObject& pending, qint64 walletId) {
    // Without the first test, a stored wallet id that reads as 0 would match a caller that has no
    // wallet.
    return walletId > 0 && wholeNumberOf(pending.value(QStringLiteral("walletId"))) == walletId;
}

qint64 depositTransactionId(const QJsonObject& pending) {
    const qint64 id = wholeNumberOf(pending.value(QStringLiteral("transactionId")));
    return id > 0 ? id : 0;
}

// Keeps two cases apart: nothing when the transaction is not in the list, and an empty string when
// it is there without a status.
std::optional<QString> depositStatus(const QJsonArray& transactions, qint64 transactionId) {
    // Only a real id can match: ids that do not read as numbers would all read 0 and settle the
    // deposit by another transaction's status.
    if (transactionId <= 0)
        return std::nullopt;
    for (const QJsonValue& value : transactions) {
        const QJsonObject tx = value.toObject();
        if (wholeNumberOf(tx.value(QStringLiteral("id"))) == transactionId)
            return textOf(tx.value(QStringLiteral("status"))).value_or(QString()).toUpper();
    }
    return std::nullopt;
}

QString depositAmountText(const QJsonObject& record) {
    const auto amount = json::toMoney(record.value(QStringLiteral("payAmount")));
    return amount ? shortestDecimal(*amount) : QStringLiteral("—");
}

QString depositCurrencyText(const QJsonObject& record) {
    return textOf(record.value(QStringLiteral("currency"))).value_or(QString()).toUpper();
}

QString depositAddressText(const QJsonObject& record) {
    // The fallback is the same word hasUsableAddress() refuses, so a record without an address and
    // one marked as failed look alike.
    return textOf(record.value(QStringLiteral("payAddress"))).value_or(QStringLiteral("Error"));
}

} // namespace wallet
