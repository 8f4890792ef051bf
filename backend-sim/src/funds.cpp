/*
 * Holds the money side of the simulated broker: wallets, account settings, deposits, withdrawals,
 * transfers and the withdrawal whitelist. Requests are checked first and change balances only
 * afterwards, so a refusal by ApiError leaves the money as it was. Movements are written to one
 * ledger through record(); deposits and withdrawals start there as "PENDING", and evaluate() must
 * be called as time goes on to finish them and to expire unconfirmed addresses. A withdrawal takes
 * its money at the request, a deposit adds it only on completion. Accounts live in the shared
 * TradingBook, while the ledger and the addresses belong to the desk.
 */
#include "funds.h"

#include "api_error.h"
#include "instruments.h"
#include "json_util.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// A double holds every whole number up to about 9e15 exactly, so cent counts within this limit
// pass between double and qint64 without loss.
constexpr qint64 maxCents = 100000000000000LL; // $1e12: far beyond any real amount

const QString kBase58 =
    QStringLiteral("123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz");
// Has no 1, b, i or o; the segwit pattern in addressFits() accepts this same set after "bc1".
const QString kBech32 = QStringLiteral("qpzry9x8gf2tvdw0s3jn54khce6mua7l");
const QString kHex = QStringLiteral("0123456789abcdef");
const QString kBase64Url =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

// The alphabet must not be empty. bounded() excludes its upper limit, so the index always falls
// inside the text.
QString randomText(const QString& alphabet, int length) {
    QString out;
    out.reserve(length);
    QRandomGenerator* g = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        out.append(alphabet.at(int(g->bounded(quint32(alphabet.size())))));
    return out;
}

// The coins a deposit can be paid in: the rate of one coin in dollars (from the market where
// it trades there) and the decimals of the amount to send.
struct Coin {
    // Must be lower case, because coinFor() lowers its input before comparing. The same code also
    // names the network of a withdrawal address.
    const char* code;
    const char* symbol; // instrument of its dollar price, or nullptr for a fixed rate
    // Read only when symbol is nullptr; the zeros of btc and eth never reach the division in
    // deposit().
    double fixedRate;
    int decimals;
    // Shown in the deposit's description. Several codes share one ticker, so it cannot identify a
    // coin.
    const char* ticker;
};

// A coin added here also needs a look at formatOf(), which treats each code it does not name as an
// evm network.
const Coin kCoins[] = {
    {"btc", "BTCUSD", 0, 8, "BTC"},         {"eth", "ETHUSD", 0, 6, "ETH"},
    {"usdttrc20", nullptr, 1.0, 2, "USDT"}, {"usdterc20", nullptr, 1.0, 2, "USDT"},
    {"usdtbsc", nullptr, 1.0, 2, "USDT"},   {"usdc", nullptr, 1.0, 2, "USDC"},
    {"trx", nullptr, 0.12, 2, "TRX"},       {"bnb", nullptr, 580.0, 6, "BNB"},
    {"ton", nullptr, 6.5, 4, "TON"},
};

// The result points into the static table, so it stays valid and is not owned by the caller. Case
// and outer spaces do not matter: " BTC " finds "btc". An unknown code gives nullptr.
const Coin* coinFor(const QString& code) {
    const QString c = code.trimmed().toLower();
    for (const Coin& coin : kCoins)
        if (c == QLatin1String(coin.code))
            return &coin;
    return nullptr;
}

enum class AddressFormat { bitcoin, evm, tron, ton };

// Expects a lower-case code that coinFor() knows. Unknown text would come out as evm, so callers
// look the coin up first.
AddressFormat formatOf(const QString& network) {
    if (network == QLatin1String("btc"))
        return AddressFormat::bitcoin;
    if (network == QLatin1String("trx") || network == QLatin1String("usdttrc20"))
        return AddressFormat::tron;
    if (network == QLatin1String("ton"))
        return AddressFormat::ton;
    return AddressFormat::evm; // eth, usdterc20, usdc, usdtbsc, bnb
}

// The patterns look at prefix, alphabet and length; no checksum is computed. They are static, so
// each is built once and then shared by later calls.
bool addressFits(const QString& address, AddressFormat format) {
    static const QRegularExpression legacyBtc(QStringLiteral("^[13][1-9A-HJ-NP-Za-km-z]{25,34}$"));
    static const QRegularExpression segwitBtc(QStringLiteral("^bc1[02-9ac-hj-np-z]{11,71}$"));
    static const QRegularExpression evm(QStringLiteral("^0x[0-9a-fA-F]{40}$"));
    static const QRegularExpression tron(QStringLiteral("^T[1-9A-HJ-NP-Za-km-z]{33}$"));
    static const QRegularExpression tonFriendly(QStringLiteral("^(EQ|UQ)[A-Za-z0-9_-]{46}$"));
    static const QRegularExpression tonRaw(QStringLiteral("^-?[0-9]:[0-9a-fA-F]{64}$"));
    switch (format) {
    case AddressFormat::bitcoin:
        return legacyBtc.match(address).hasMatch() || segwitBtc.match(address).hasMatch();
    case AddressFormat::evm:
        return evm.match(address).hasMatch();
    case AddressFormat::tron:
        return tron.match(address).hasMatch();
    case AddressFormat::ton:
        return tonFriendly.match(address).hasMatch() || tonRaw.match(address).hasMatch();
    }
    return false;
}

// The same address written another way (hex in another case) is the same address.
QString addressKey(const QString& address, AddressFormat format) {
    // Only hex may be lowered: in base58 and base64url, letters of different case are different
    // characters, and lowering them would merge distinct addresses.
    return format == AddressFormat::evm ? address.toLower() : address;
}

// The lengths are chosen so that the result passes addressFits() for the same format: "bc1q" plus
// 38 makes 42 characters, "T" plus 33 makes 34, and "UQ" plus 46 makes 48.
QString paymentAddress(AddressFormat format) {
    switch (format) {
    case AddressFormat::bitcoin:
        return QStringLiteral("bc1q") + randomText(kBech32, 38);
    case AddressFormat::evm:
        return QStringLiteral("0x") + randomText(kHex, 40);
    case AddressFormat::tron:
        return QStringLiteral("T") + randomText(kBase58, 33);
    case AddressFormat::ton:
        return QStringLiteral("UQ") + randomText(kBase64Url, 46);
    }
    return {};
}

// Draws 0 to 999999 and pads with zeros on the left, so 42 becomes "000042" and the code has six
// characters in every case.
QString sixDigits() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                    QChar('0'));
}

// Live accounts are the ones whose transfers out must also respect the free margin; wallets and
// demo accounts are not among them.
bool isLive(const Account& a) {
    return a.kind == AccountKind::standard || a.kind == AccountKind::raw;
}

QString dollarsText(qint64 cents) {
    return QStringLiteral("$%1").arg(QString::number(double(cents) / 100.0, 'f', 2));
}

} // namespace

// Rounding absorbs the binary error of the product: 19.99 * 100 comes out just under 1999, and a
// plain cast would lose a cent. Halves round away from zero.
qint64 toCents(double dollars) {
    return std::llround(dollars * 100.0);
}

double fromCents(qint64 cents) {
    return double(cents) / 100.0;
}

qint64 amountCents(double dollars, const QString& what) {
    // Comes before the conversion because llround() has no defined result for NaN, infinity or
    // values beyond its range.
    if (!std::isfinite(dollars) || dollars <= 0 || dollars * 100.0 > double(maxCents))
        throw ApiError(400, QStringLiteral("Invalid %1").arg(what));
    const qint64 cents = toCents(dollars);
    // The tolerance lets binary noise through but not a real fraction: 10.005 dollars is about
    // 1000.5 cents, half a cent from the nearest whole one, and is refused.
    if (std::fabs(dollars * 100.0 - double(cents)) > 1e-6)
        throw ApiError(400, QStringLiteral("Amounts are limited to whole cents"));
    // A tiny positive amount gets this far: 1e-9 dollars is 1e-7 cents, which is within the
    // tolerance but rounds to zero.
    if (cents <= 0)
        throw ApiError(400, QStringLiteral("Invalid %1").arg(what));
    return cents;
}

void addBalanceCents(Account& account, qint64 cents) {
    // The old balance is rounded to cents before adding, so a stored fraction of a cent does not
    // survive a movement. Negative cents take money away; whether there is enough is for the
    // caller to check.
    account.balance = fromCents(toCents(account.balance) + cents);
}

void addCreditCents(Account& account, qint64 cents) {
    account.credit = fromCents(toCents(account.credit) + cents);
}

// The user id and the settling time are left out of the reply.
QJsonObject WalletTransaction::toJson() const {
    return QJsonObject{
        {"id", id},
        {"wallet_id", walletId},
        {"type", type},
        {"amount", fromCents(cents)},
        {"direction", direction},
        {"description", description},
        {"meta", meta},
        {"status", status},
        {"created_at", isoTime(createdMs)},
        {"updated_at", isoTime(updatedMs)},
    };
}

// The confirmation token and code are left out, so a client can learn them only from the mail. The
// whitelisting time and the rejection reason read null while unset.
QJsonObject WithdrawalAddress::toJson() const {
    return QJsonObject{
        {"id", id},
        {"address", address},
        {"network", network},
        {"label", label},
        {"status", status},
        {"np_whitelisted_at", whitelistedMs ? QJsonValue(isoTime(*whitelistedMs)) : QJsonValue()},
        {"rejected_reason", rejectedReason ? QJsonValue(*rejectedReason) : QJsonValue()},
        {"created_at", isoTime(createdMs)},
    };
}

// Only references are kept, so the market, the trading book and the user store must outlive the
// desk.
FundsDesk::FundsDesk(Market& market, TradingBook& trading, UserStore& users)
    : market_(market)
    , trading_(trading)
    , users_(users) {}

// --- wallets and trading accounts --------------------------------------------------------------

const Account* FundsDesk::mainWallet(qint64 userId) const {
    for (const Account* a : trading_.accountsOf(userId))
        if (a->kind == AccountKind::wallet)
            return a;
    return nullptr;
}

QJsonArray FundsDesk::wallets(qint64 userId) const {
    QJsonArray out;
    for (const Account* a : trading_.accountsOf(userId))
        if (a->kind == AccountKind::wallet)
            out.append(a->toJson());
    return out;
}

QJsonObject FundsDesk::createWallet(qint64 userId, const QString& currency, qint64 nowMs) {
    if (currency.trimmed().toUpper() != QLatin1String("USD"))
        throw ApiError(400, QStringLiteral("Only USD wallets are available"));
    // Keeps a user to one wallet through this call, which is why mainWallet() can stop at the
    // first it finds.
    if (mainWallet(userId))
        throw ApiError(409, QStringLiteral("You already have a USD wallet"));
    // A wallet opens empty, with leverage 1 as a neutral value since setLeverage() refuses
    // wallets.
    const qint64 id = trading_.addAccount(userId, AccountKind::wallet, 0, 1, nowMs);
    return trading_.account(id)->toJson();
}

QJsonObject FundsDesk::createAccount(qint64 userId, const QString& type, qint64 leverage,
                                     qint64 nowMs) {
    const auto kind = accountKindFromCode(type);
    // Wallets are refused here because they must go through createWallet(), which enforces the
    // limit of one.
    if (!kind || *kind == AccountKind::wallet)
        throw ApiError(400, QStringLiteral("Invalid account type"));
    // Checked while still 64 bits wide; narrowing to int first could turn a huge value into one
    // that looks valid.
    if (leverage < 1 || leverage > 1000)
        throw ApiError(400, QStringLiteral("Invalid leverage"));
    int count = 0;
    // Archived accounts count too, so archiving one does not make room for another.
    for (const Account* a : trading_.accountsOf(userId))
        count += a->kind != AccountKind::wallet;
    if (count >= maxTradingAccounts)
        throw ApiError(
            422,
            QStringLiteral("Account limit reached (%1 trading accounts)").arg(maxTradingAccounts));
    // Demo accounts open with 10,000 dollars to trade with; the others start at zero and are
    // funded by transfers.
    const double opening = *kind == AccountKind::demo ? 10000 : 0;
    const qint64 id = trading_.addAccount(userId, *kind, opening, int(leverage), nowMs);
    return trading_.account(id)->toJson();
}

QJsonObject FundsDesk::setArchived(qint64 userId, qint64 accountId, bool archived) {
    Account& a = trading_.ownedAccount(userId, accountId);
    if (a.kind == AccountKind::wallet)
        throw ApiError(400, QStringLiteral("A wallet cannot be archived"));
    // Only the step from active to archived needs the scan; restoring an account, or archiving it
    // twice, passes straight on. Pending orders block it as well as open positions.
    if (archived && !a.archived) {
        for (const auto& p : trading_.positions())
            if (p.accountId == a.id)
                throw ApiError(422, QStringLiteral("Close all positions and orders first"));
        for (const auto& o : trading_.pending())
            if (o.accountId == a.id)
                throw ApiError(422, QStringLiteral("Close all positions and orders first"));
    }
    a.archived = archived;
    return a.toJson();
}

QJsonObject FundsDesk::setLeverage(qint64 userId, qint64 accountId, qint64 leverage, qint64 nowMs) {
    Account& a = trading_.ownedAccount(userId, accountId);
    if (a.kind == AccountKind::wallet)
        throw ApiError(400, QStringLiteral("A wallet has no leverage"));
    if (a.archived)
        throw ApiError(422, QStringLiteral("Account is archived"));
    if (leverage < 1 || leverage > 1000)
        throw ApiError(400, QStringLiteral("Invalid leverage"));
    // figures() works from the account itself, so the new leverage is put in place for the trial
    // and the old one kept to restore it on refusal.
    const int before = a.leverage;
    a.leverage = int(leverage);
    // Lowering the leverage raises the margin of open positions: it must still be covered.
    const AccountFigures f = trading_.figures(a, nowMs);
    // Without margin in use any leverage in range is accepted, even when the free margin is
    // already negative for other reasons.
    if (f.margin > 0 && f.freeMargin < 0) {
        a.leverage = before;
        throw ApiError(422, QStringLiteral("Insufficient margin for this leverage"));
    }
    return a.toJson();
}

QJsonObject FundsDesk::topUpDemo(qint64 userId, qint64 accountId, double amount) {
    Account& a = trading_.ownedAccount(userId, accountId);
    if (a.kind != AccountKind::demo)
        throw ApiError(400, QStringLiteral("Only demo accounts can be topped up"));
    const qint64 cents = amountCents(amount);
    if (cents > maxDemoTopUpCents)
        throw ApiError(
            400,
            QStringLiteral("The most a top-up can add is %1").arg(dollarsText(maxDemoTopUpCents)));
    // The limit applies to the balance after the top-up: with $950,000 in the account, adding
    // $60,000 is refused although that is within the limit for a single top-up.
    if (toCents(a.balance) + cents > maxDemoBalanceCents)
        throw ApiError(422, QStringLiteral("Demo balance limit reached (%1)")
                                .arg(dollarsText(maxDemoBalanceCents)));
    addBalanceCents(a, cents);
    return a.toJson();
}

// --- money movements ---------------------------------------------------------------------------

Account& FundsDesk::ownedWallet(qint64 userId, qint64 walletId) {
    Account& a = trading_.ownedAccount(userId, walletId);
    if (a.kind != AccountKind::wallet)
        throw ApiError(400, QStringLiteral("This account is not a wallet"));
    return a;
}

WalletTransaction& FundsDesk::record(WalletTransaction tx) {
    // Overwrites any id the caller set. Ids rise in the order of recording.
    tx.id = nextTransactionId_++;
    // Zero means the caller gave no time of change, so the line counts as unchanged since its
    // creation.
    if (tx.updatedMs == 0)
        tx.updatedMs = tx.createdMs;
    ledger_.append(tx);
    // The reference points into the vector and may dangle after the next append, so callers must
    // use it before recording anything else.
    return ledger_.last();
}

QJsonObject FundsDesk::addHistoryLine(qint64 userId, WalletTransaction line) {
    const Account* wallet = mainWallet(userId);
    if (!wallet)
        throw ApiError(404, QStringLiteral("Wallet not found"));
    // The owner and wallet in the passed line are replaced; its other fields, except the id, are
    // kept as given.
    line.userId = userId;
    line.walletId = wallet->id;
    return record(line).toJson();
}

QJsonArray FundsDesk::transactions(qint64 userId) const {
    QJsonArray out;
    // The order is that of recording, not of createdMs, which a line added through
    // addHistoryLine() may set freely.
    for (auto it = ledger_.crbegin(); it != ledger_.crend(); ++it) // newest first
        if (it->userId == userId)
            out.append(it->toJson());
    return out;
}

QJsonObject FundsDesk::deposit(qint64 userId, qint64 walletId, double amountUsd,
                               const QString& currency, qint64 nowMs) {
    Account& wallet = ownedWallet(userId, walletId);
    const Coin* coin = coinFor(currency);
    if (!coin)
        throw ApiError(400, QStringLiteral("Unsupported currency"));
    const qint64 cents = amountCents(amountUsd, QStringLiteral("amountUsd"));
    if (cents < minDepositCents)
        throw ApiError(400,
                       QStringLiteral("Minimum deposit is %1").arg(dollarsText(minDepositCents)));
    if (cents > maxDepositCents)
        throw ApiError(400,
                       QStringLiteral("Maximum deposit is %1").arg(dollarsText(maxDepositCents)));
    // Counts over all the user's deposits. One that is past its settling time still counts until
    // evaluate() has completed it.
    int pending = 0;
    for (const auto& tx : ledger_)
        pending += tx.userId == userId && tx.type == QLatin1String("DEPOSIT") &&
                   tx.status == QLatin1String("PENDING");
    if (pending >= maxPendingDeposits)
        throw ApiError(422, QStringLiteral("Too many pending deposits; wait until one completes"));

    double rate = coin->fixedRate;
    // Coins with a symbol take the bid at the tick of nowMs; the rate is then stored in the line,
    // so later price moves do not alter the deposit.
    if (coin->symbol)
        rate =
            market_.bid(instrumentIndex(QString::fromLatin1(coin->symbol)), Market::tickOf(nowMs));
    // Turns the coin's decimals into a rounding step. For $10 in trx, 10 / 0.12 * 100 is 8333.33,
    // which rounds up to 8334 and gives 83.34. The small 1e-9 taken off keeps a quotient that is
    // whole but for binary noise from going up one step.
    const double scale = std::pow(10.0, coin->decimals);
    // Rounded up: paying the amount shown never falls short of the dollars asked for.
    const double payAmount = std::ceil(fromCents(cents) / rate * scale - 1e-9) / scale;
    const QString code = QString::fromLatin1(coin->code);
    const QString payAddress = paymentAddress(formatOf(code));

    WalletTransaction tx;
    tx.userId = userId;
    tx.walletId = wallet.id;
    tx.type = QStringLiteral("DEPOSIT");
    tx.cents = cents;
    tx.direction = QStringLiteral("IN");
    tx.description = QStringLiteral("Crypto deposit (%1)").arg(QLatin1String(coin->ticker));
    tx.meta = QJsonObject{
        {"currency", code}, {"payAddress", payAddress}, {"payAmount", payAmount}, {"rate", rate}};
    tx.status = QStringLiteral("PENDING");
    tx.createdMs = nowMs;
    // The balance stays untouched here; complete() adds the money once this time is reached or
    // settleDeposit() is called.
    tx.settleMs = nowMs + depositConfirmMs;
    const WalletTransaction& stored = record(tx);
    return QJsonObject{{"transactionId", stored.id},    {"payAddress", payAddress},
                       {"payAmount", payAmount},        {"currency", code},
                       {"amountUsd", fromCents(cents)}, {"status", stored.status},
                       {"created_at", isoTime(nowMs)}};
}

QJsonObject FundsDesk::withdraw(const User& user, qint64 walletId, qint64 addressId, double amount,
                                qint64 nowMs) {
    Account& wallet = ownedWallet(user.id, walletId);
    WithdrawalAddress& address = ownedAddress(user.id, addressId);
    // Both conditions are needed because reviewAddress() can set the status and the whitelisting
    // time independently.
    if (address.status != QLatin1String("APPROVED") || !address.whitelistedMs)
        throw ApiError(422, QStringLiteral("This address is not approved for withdrawals "
                                           "(status: %1)")
                                .arg(address.status));
    const qint64 cents = amountCents(amount);
    if (cents < minWithdrawalCents)
        throw ApiError(
            400, QStringLiteral("Minimum withdrawal is %1").arg(dollarsText(minWithdrawalCents)));
    const bool verified = user.kycStatus == QLatin1String("VERIFIED");
    // Tested before the general limit, so an unverified user asking for $200,000 is told about
    // verification first.
    if (!verified && cents > unverifiedWithdrawalCents)
        throw ApiError(422, QStringLiteral("Withdrawals above %1 require full verification")
                                .arg(dollarsText(unverifiedWithdrawalCents)));
    if (cents > verifiedWithdrawalCents)
        throw ApiError(422, QStringLiteral("The most one withdrawal can send is %1")
                                .arg(dollarsText(verifiedWithdrawalCents)));
    // The fee comes on top of the amount: withdrawing $50 needs 5000 + 100 = 5100 cents in the
    // wallet.
    const qint64 total = cents + withdrawalFeeCents;
    if (toCents(wallet.balance) < total)
        throw ApiError(422, QStringLiteral("Insufficient balance (amount plus %1 network fee)")
                                .arg(dollarsText(withdrawalFeeCents)));
    // Taken now rather than at settlement, so the same money cannot be spent again while the
    // withdrawal is pending.
    addBalanceCents(wallet, -total);

    WalletTransaction tx;
    tx.userId = user.id;
    tx.walletId = wallet.id;
    tx.type = QStringLiteral("WITHDRAW");
    tx.cents = cents;
    tx.direction = QStringLiteral("OUT");
    tx.description = QStringLiteral("Withdrawal to %1").arg(address.network.toUpper());
    // Copies the address and network, so the history stays complete after the address is removed.
    // The line's own amount excludes the fee; "total" is what left the wallet.
    tx.meta = QJsonObject{{"address", address.address},
                          {"network", address.network},
                          {"addressId", address.id},
                          {"fee", fromCents(withdrawalFeeCents)},
                          {"total", fromCents(total)}};
    tx.status = QStringLiteral("PENDING");
    tx.createdMs = nowMs;
    tx.settleMs = nowMs + withdrawalSettleMs;
    return record(tx).toJson();
}

FundsDesk::TransferResult FundsDesk::transfer(qint64 userId, qint64 sourceId, qint64 destId,
                                              double amount, qint64 nowMs) {
    const qint64 cents = amountCents(amount);
    // Besides being pointless, a transfer to itself would make both references below name the same
    // account.
    if (sourceId == destId)
        throw ApiError(400, QStringLiteral("Source and destination must differ"));
    Account& source = trading_.ownedAccount(userId, sourceId);
    Account& dest = trading_.ownedAccount(userId, destId);
    for (const Account* a : {&source, &dest}) {
        if (a->kind == AccountKind::demo)
            throw ApiError(400, QStringLiteral("Demo accounts cannot take part in transfers"));
        if (a->archived)
            throw ApiError(422, QStringLiteral("Account is archived"));
    }
    const qint64 balance = toCents(source.balance);
    // Amounts are positive, so passing this check also proves the balance is above zero, which the
    // division below relies on.
    if (cents > balance)
        throw ApiError(422, QStringLiteral("Insufficient funds"));
    // Bonus credit goes along in proportion to the share of the balance that moves.
    const qint64 credit = toCents(source.credit);
    // With a balance of $200, a credit of $50 and $80 moving, 5000 * 8000 / 20000 gives 2000
    // cents, so $20 of credit goes along. Fractions are rounded down and stay with the source, and
    // the cap keeps the credit from going negative.
    const qint64 creditMoved =
        credit > 0
            ? std::min(credit, qint64(std::floor(double(credit) * double(cents) / double(balance))))
            : 0;
    // Only wallets skip this, as demo accounts are already refused. The credit is included because
    // it leaves the account too; the 1e-9 allows for binary noise when the whole free margin
    // moves.
    if (isLive(source)) {
        const AccountFigures f = trading_.figures(source, nowMs);
        if (fromCents(cents + creditMoved) > f.freeMargin + 1e-9)
            throw ApiError(422, QStringLiteral("Insufficient free margin"));
    }
    addBalanceCents(source, -cents);
    addBalanceCents(dest, cents);
    addCreditCents(source, -creditMoved);
    addCreditCents(dest, creditMoved);

    WalletTransaction tx;
    tx.userId = userId;
    const bool fromWallet = source.kind == AccountKind::wallet;
    const bool toWallet = dest.kind == AccountKind::wallet;
    // Between two live accounts no wallet is involved, so the id stays 0. If both ends are
    // wallets, the source decides and the line reads "OUT".
    tx.walletId = fromWallet ? source.id : toWallet ? dest.id : 0;
    tx.type = QStringLiteral("TRANSFER");
    tx.cents = cents;
    tx.direction = fromWallet ? QStringLiteral("OUT")
                   : toWallet ? QStringLiteral("IN")
                              : QStringLiteral("INTERNAL");
    tx.description = QStringLiteral("Transfer from %1 to %2")
                         .arg(fromWallet ? QStringLiteral("wallet") : source.accountNo(),
                              toWallet ? QStringLiteral("wallet") : dest.accountNo());
    tx.meta = QJsonObject{
        {"sourceId", source.id}, {"destId", dest.id}, {"creditMoved", fromCents(creditMoved)}};
    // Already final, so evaluate() passes over it.
    tx.status = QStringLiteral("COMPLETED");
    tx.createdMs = nowMs;
    return TransferResult{record(tx).toJson(), creditMoved};
}

void FundsDesk::creditWallet(qint64 userId, qint64 walletId, qint64 cents, const QString& type,
                             const QString& description, bool asCredit, const QJsonObject& meta,
                             qint64 nowMs) {
    Account* wallet = trading_.account(walletId);
    // Returns without an error or a ledger line, so a caller cannot tell from this call that
    // nothing was credited.
    if (!wallet || wallet->userId != userId || cents <= 0)
        return;
    if (asCredit)
        addCreditCents(*wallet, cents);
    else
        addBalanceCents(*wallet, cents);
    WalletTransaction tx;
    tx.userId = userId;
    tx.walletId = walletId;
    tx.type = type;
    tx.cents = cents;
    tx.direction = QStringLiteral("IN");
    tx.description = description;
    tx.meta = meta;
    tx.status = QStringLiteral("COMPLETED");
    tx.createdMs = nowMs;
    record(tx);
}

CompletedDeposit FundsDesk::complete(WalletTransaction& tx, qint64 nowMs) {
    // The caller must have checked that the line is still pending: completing it twice would
    // credit the wallet twice.
    tx.status = QStringLiteral("COMPLETED");
    tx.updatedMs = nowMs;
    tx.meta.insert("txHash", randomText(kHex, 64));
    // If the wallet is not found, the deposit still completes but no balance changes.
    if (Account* wallet = trading_.account(tx.walletId))
        addBalanceCents(*wallet, tx.cents);
    return CompletedDeposit{tx.userId, tx.walletId, tx.id, tx.cents, nowMs};
}

std::optional<CompletedDeposit> FundsDesk::settleDeposit(qint64 transactionId,
                                                         const QString& status, qint64 nowMs) {
    for (auto& tx : ledger_) {
        if (tx.id != transactionId)
            continue;
        // Comes before the check of the requested status, so a finished deposit answers 409
        // whatever status was asked for.
        if (tx.type != QLatin1String("DEPOSIT") || tx.status != QLatin1String("PENDING"))
            throw ApiError(409, QStringLiteral("Not a pending deposit"));
        if (status == QLatin1String("COMPLETED"))
            return complete(tx, nowMs);
        if (status != QLatin1String("ABANDONED") && status != QLatin1String("FAILED"))
            throw ApiError(400, QStringLiteral("status must be COMPLETED, ABANDONED or FAILED"));
        // Nothing has to be paid back, since a pending deposit has not reached the balance; the
        // empty result tells the caller there is no deposit to reward.
        tx.status = status;
        tx.updatedMs = nowMs;
        return std::nullopt;
    }
    throw ApiError(404, QStringLiteral("Transaction not found"));
}

QVector<CompletedDeposit> FundsDesk::evaluate(qint64 nowMs) {
    QVector<CompletedDeposit> completed;
    for (auto& tx : ledger_) {
        // A line whose time equals nowMs is due.
        if (tx.status != QLatin1String("PENDING") || tx.settleMs > nowMs)
            continue;
        if (tx.type == QLatin1String("DEPOSIT")) {
            // Uses the due time instead of nowMs, so the result does not depend on how often this
            // runs: a deposit made at minute 0 and evaluated at minute 25 is still completed at
            // minute 10.
            completed.append(complete(tx, tx.settleMs));
        } else if (tx.type == QLatin1String("WITHDRAW")) {
            // Only the state changes, because withdraw() has already taken the amount and the fee.
            tx.status = QStringLiteral("COMPLETED");
            tx.updatedMs = tx.settleMs;
            tx.meta.insert("txHash", randomText(kHex, 64));
        }
    }
    // The confirm methods look at the status and not at the mail's age, so this must run before
    // them for the 24 hours to take effect.
    for (auto& a : addresses_)
        if (a.status == QLatin1String("EMAIL_PENDING") && a.mailSentMs + addressMailTtlMs <= nowMs)
            a.status = QStringLiteral("EXPIRED");
    return completed;
}

// --- withdrawal whitelist ----------------------------------------------------------------------

WithdrawalAddress& FundsDesk::ownedAddress(qint64 userId, qint64 addressId) {
    auto it = addresses_.find(addressId);
    // Another user's address gives the same answer as an unknown id, so the reply does not reveal
    // that it exists.
    if (it == addresses_.end() || it->userId != userId)
        throw ApiError(404, QStringLiteral("Address not found"));
    return it.value();
}

QJsonArray FundsDesk::addresses(qint64 userId) const {
    QJsonArray out;
    for (const auto& a : addresses_)
        if (a.userId == userId)
            out.append(a.toJson());
    return out;
}

void FundsDesk::mailAddressConfirmation(WithdrawalAddress& a, const User& user,
                                        const QString& linkBase, qint64 nowMs) {
    // Fresh values replace the old ones, so an earlier mail's link and code stop working; the
    // tries and the 24 hours start again as well.
    a.confirmToken = randomText(kHex, 32);
    a.confirmCode = sixDigits();
    a.codeAttempts = 0;
    a.mailSentMs = nowMs;
    Mail m;
    m.to = user.email;
    m.kind = QStringLiteral("withdrawal-address");
    m.subject = QStringLiteral("Confirm your withdrawal address");
    m.code = a.confirmCode;
    m.link = linkBase + QStringLiteral("/app/wallet-addresses/confirm?token=") + a.confirmToken;
    m.body = QStringLiteral("Someone (hopefully you) added this %1 address to your withdrawal "
                            "whitelist:\n%2\n\nConfirm it within 24 hours by opening this link:\n"
                            "%3\n\nor enter this code: %4\n\nIf this was not you, change your "
                            "password now.\n")
                 .arg(a.network.toUpper(), a.address, m.link, m.code);
    m.createdMs = nowMs;
    users_.addMail(m);
}

QJsonObject FundsDesk::addAddress(const User& user, const QString& address, const QString& network,
                                  const QString& label, const QString& linkBase, qint64 nowMs) {
    const QString net = network.trimmed().toLower();
    // The supported networks are exactly the codes of the deposit coins.
    if (!coinFor(net))
        throw ApiError(400, QStringLiteral("Unsupported network"));
    const AddressFormat format = formatOf(net);
    const QString addr = address.trimmed();
    if (!addressFits(addr, format))
        throw ApiError(400, QStringLiteral("This is not a valid %1 address").arg(net.toUpper()));
    // Measured before trimming, so outer spaces count towards the 40.
    if (label.size() > 40)
        throw ApiError(400, QStringLiteral("The label may have at most 40 characters"));
    int count = 0;
    for (const auto& a : addresses_) {
        if (a.userId != user.id)
            continue;
        ++count;
        // The network is part of the comparison, so one evm address may be listed once for eth and
        // again for bnb.
        if (a.network == net && addressKey(a.address, format) == addressKey(addr, format)) {
            throw ApiError(409, QStringLiteral("You have already submitted this address"),
                           QJsonObject{{"existing_status", a.status}});
        }
    }
    // Addresses count in any status, expired ones included. As this follows the loop, a duplicate
    // on a full list is reported as a duplicate.
    if (count >= maxAddresses)
        throw ApiError(422,
                       QStringLiteral("At most %1 addresses can be whitelisted").arg(maxAddresses));
    WithdrawalAddress a;
    a.id = nextAddressId_++;
    a.userId = user.id;
    a.address = addr;
    a.network = net;
    a.label = label.trimmed();
    a.status = QStringLiteral("EMAIL_PENDING");
    a.createdMs = nowMs;
    // Must come before the insert: it writes the token, code and mailing time into the local
    // object, and the map stores a copy of it.
    mailAddressConfirmation(a, user, linkBase, nowMs);
    addresses_.insert(a.id, a);
    return a.toJson();
}

void FundsDesk::removeAddress(qint64 userId, qint64 addressId) {
    // Called only for its check, which throws when the address is unknown or belongs to someone
    // else.
    ownedAddress(userId, addressId);
    addresses_.remove(addressId);
}

void FundsDesk::resendAddressMail(const User& user, qint64 addressId, const QString& linkBase,
                                  qint64 nowMs) {
    WithdrawalAddress& a = ownedAddress(user.id, addressId);
    // Expired addresses may be mailed again, which brings them back to life; a status set by a
    // review, such as a rejection, is refused here.
    if (a.status != QLatin1String("EMAIL_PENDING") && a.status != QLatin1String("EXPIRED"))
        throw ApiError(409, QStringLiteral("This address is already confirmed"));
    a.status = QStringLiteral("EMAIL_PENDING");
    mailAddressConfirmation(a, user, linkBase, nowMs);
}

bool FundsDesk::confirmAddressByToken(const QString& token, qint64 nowMs) {
    // Approved addresses have an empty token, and a review can set one back to "EMAIL_PENDING";
    // without this test an empty token would match it.
    if (token.isEmpty())
        return false;
    // No user is asked for: the random token alone identifies the address, so the link works
    // without signing in.
    for (auto& a : addresses_) {
        if (a.status == QLatin1String("EMAIL_PENDING") && a.confirmToken == token) {
            a.status = QStringLiteral("APPROVED");
            a.whitelistedMs = nowMs;
            // Makes the link work once; opening it again finds no match and returns false.
            a.confirmToken.clear();
            a.confirmCode.clear();
            return true;
        }
    }
    return false;
}

QJsonObject FundsDesk::confirmAddressByCode(qint64 userId, qint64 addressId, const QString& code,
                                            qint64 nowMs) {
    WithdrawalAddress& a = ownedAddress(userId, addressId);
    // The code is empty after too many wrong tries, and only a new mail fills it again.
    if (a.status != QLatin1String("EMAIL_PENDING") || a.confirmCode.isEmpty())
        throw ApiError(409, QStringLiteral("This address is not waiting for confirmation"));
    // A code of six digits can be guessed; a few wrong tries end it.
    if (a.confirmCode != code.trimmed()) {
        // The fifth wrong code clears the code, and later attempts get the 409 above. The token is
        // left alone, so the link in the mail still works.
        if (++a.codeAttempts >= maxCodeAttempts) {
            a.confirmCode.clear();
            throw ApiError(400, QStringLiteral("Too many wrong codes; ask for a new e-mail"));
        }
        throw ApiError(400, QStringLiteral("Invalid confirmation code"));
    }
    // Leaves the approval to one place. The argument refers to the very field that call clears, so
    // it must not read the token after clearing it.
    confirmAddressByToken(a.confirmToken, nowMs);
    return a.toJson();
}

QJsonObject FundsDesk::reviewAddress(qint64 addressId, const QString& status,
                                     const std::optional<QString>& rejectedReason,
                                     std::optional<bool> whitelisted, qint64 nowMs) {
    auto it = addresses_.find(addressId);
    if (it == addresses_.end())
        throw ApiError(404, QStringLiteral("Address not found"));
    WithdrawalAddress& a = it.value();
    // Any text is stored, but withdraw() accepts only "APPROVED" together with a whitelisting
    // time, so approving a new address here also needs whitelisted to be true.
    a.status = status;
    if (rejectedReason)
        a.rejectedReason = rejectedReason->isEmpty() ? std::nullopt : rejectedReason;
    // Passing true sets the time to nowMs even when the address was whitelisted before.
    if (whitelisted)
        a.whitelistedMs = *whitelisted ? std::optional<qint64>(nowMs) : std::nullopt;
    return a.toJson();
}

} // namespace sim
