/*
 * Turns address records and amounts into the values and texts of the withdrawal flow. A record's
 * fields are read through addressText, addressStateOf maps them to a state, and both the approval
 * test and the label's key work from that state. A typed amount becomes whole cents with a
 * verdict, which amountRefusal puts into words. Money is compared and printed in integer cents,
 * and the function-local statics are constant, so no call affects a later one.
 */
#include "screens/wallet/withdrawal_values.h"

#include "screens/wallet/typed_amount.h"
#include "screens/wallet/wallet_accounts.h"
#include "services/action_outcome.h"

#include <QJsonValue>

#include <charconv>
#include <cmath>

namespace wallet {

QString shortestDecimal(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is answered here because the exponent branch below would otherwise take it, being under
    // 1e-6. -0.0 == 0 holds as well, so only signbit tells the two apart.
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    // The shortest round-trip digits, as d.ddde±x.
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const QString scientific = QString::fromLatin1(buffer, written.ptr - buffer);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString mantissa = scientific.left(e);
    const int exponent = scientific.mid(e + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    // Without the point the digits can be cut anew: 1500 is written as 1.5e+03, which leaves
    // digits "15" and exponent 3.
    const QString digits = QString(mantissa).remove(QLatin1Char('.'));
    const QString sign = negative ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    if (magnitude < 1e-6 || magnitude >= 1e21) {
        const QString head =
            digits.size() > 1 ? digits.left(1) + QLatin1Char('.') + digits.mid(1) : digits;
        return sign + head + QLatin1Char('e') +
               (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
               QString::number(std::abs(exponent));
    }
    // The first digit stands -exponent places after the point, so one zero fewer goes in between:
    // 3.1e-04 gives "0." + "000" + "31".
    if (exponent < 0)
        return sign + QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    // The number of digits before the point. With 1500 it is 4, so "15" gets two zeros and ".0";
    // with 12.5 it is 2, so "125" is split into "12" and "5".
    const qsizetype whole = exponent + 1;
    if (digits.size() <= whole)
        return sign + digits + QString(whole - digits.size(), QLatin1Char('0')) +
               QStringLiteral(".0");
    return sign + digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
}

QString truncateAddress(const QString& address) {
    // The short form has 17 characters, so from 21 on the result is always shorter than the
    // address.
    if (address.size() <= 20)
        return address;
    return address.left(8) + QChar(0x2026) + address.right(8);
}

const std::array<NetworkName, 9>& whitelistNetworks() {
    // The codes must stay lower case, since networkLabel lowers its argument before comparing.
    static const std::array<NetworkName, 9> networks{{
        {"usdttrc20", "USDT (Tron)"},
        {"usdterc20", "USDT (Ethereum)"},
        {"usdtbsc", "USDT (BEP20)"},
        {"usdc", "USDC (Ethereum)"},
        {"btc", "Bitcoin (BTC)"},
        {"eth", "Ethereum (ETH)"},
        {"trx", "Tron (TRX)"},
        {"bnb", "Binance Coin (BNB)"},
        {"ton", "Toncoin (TON)"},
    }};
    return networks;
}

QString networkLabel(const QString& network) {
    const QString code = network.toLower();
    for (const NetworkName& n : whitelistNetworks())
        if (code == QLatin1String(n.code))
            return QString::fromLatin1(n.label);
    return network.toUpper();
}

QString addressText(const QJsonObject& address, const QString& key) {
    return textOf(address.value(key)).value_or(QString());
}

qint64 addressIdOf(const QJsonObject& address) {
    return wholeNumberOf(address.value(QLatin1String("id")));
}

namespace {

// Only presence counts: a value of any type other than null passes, and its content is not read.
bool whitelisted(const QJsonObject& address) {
    const QJsonValue at = address.value(QLatin1String("np_whitelisted_at"));
    return !at.isUndefined() && !at.isNull();
}

} // namespace

AddressState addressStateOf(const QJsonObject& address) {
    const QString status = addressText(address, QStringLiteral("status"));
    // The status alone is not enough: "APPROVED" without np_whitelisted_at still counts as pending
    // review, so isApprovedAddress refuses it.
    if (status == QLatin1String("APPROVED"))
        return whitelisted(address) ? AddressState::approved : AddressState::pendingReview;
    if (status == QLatin1String("EXPORT_PENDING") || status == QLatin1String("ADMIN_REVIEW"))
        return AddressState::pendingReview;
    if (status == QLatin1String("EMAIL_PENDING"))
        return AddressState::pendingEmail;
    if (status == QLatin1String("REJECTED"))
        return AddressState::rejected;
    if (status == QLatin1String("EXPIRED"))
        return AddressState::expired;
    // A missing, differently cased or unknown status ends here.
    return AddressState::other;
}

const char* addressStateKey(AddressState state) {
    // There is no default label, so a compiler can warn when a new state has no key.
    switch (state) {
    case AddressState::approved:
        return "address_approved";
    case AddressState::pendingReview:
        return "address_pending_review";
    case AddressState::pendingEmail:
        return "address_pending_email";
    case AddressState::rejected:
        return "address_rejected";
    case AddressState::expired:
        return "address_expired";
    case AddressState::other:
        break;
    }
    return "";
}

bool isApprovedAddress(const QJsonObject& address) {
    return addressStateOf(address) == AddressState::approved;
}

QString addressEntryText(const QJsonObject& address) {
    const QString label = addressText(address, QStringLiteral("label"));
    const QString shown =
        label.isEmpty() ? truncateAddress(addressText(address, QStringLiteral("address"))) : label;
    // The raw network code is shown, not its display name: label "Savings" on "btc" reads "Savings
    // (BTC)".
    return shown + QStringLiteral(" (") +
           addressText(address, QStringLiteral("network")).toUpper() + QLatin1Char(')');
}

// --- Amounts ---------------------------------------------------------------------------------

AmountCheck checkWithdrawalAmount(const QString& text, qint64 balanceCents) {
    using Verdict = AmountCheck::Verdict;
    const std::optional<TypedAmount> typed = readTypedAmount(text);
    AmountCheck check;
    // A fresh AmountCheck already says belowMinimum, so this return and the next one need not set
    // a verdict.
    if (!typed)
        return check;
    check.cents = typed->cents;
    if (check.cents < minimumWithdrawalCents)
        return check;
    // Tested after the minimum, so an amount that is both too small and finer than a cent is
    // refused as too small.
    if (!typed->wholeCents) {
        check.verdict = Verdict::fractionOfCent;
        return check;
    }
    // The fee comes on top of the amount, and an exact fit is allowed: 1000 cents pass with a
    // balance of 1100 and are insufficient with 1099.
    check.verdict =
        check.cents + withdrawalFeeCents > balanceCents ? Verdict::insufficient : Verdict::ok;
    return check;
}

QString amountRefusal(AmountCheck::Verdict verdict) {
    // The $10 and $1.00 in these texts are written out, so they have to change together with
    // minimumWithdrawalCents and withdrawalFeeCents.
    switch (verdict) {
    case AmountCheck::Verdict::belowMinimum:
        return QStringLiteral("Minimum withdrawal is $10");
    case AmountCheck::Verdict::fractionOfCent:
        return QStringLiteral("Amounts are limited to whole cents");
    case AmountCheck::Verdict::insufficient:
        return QStringLiteral("Insufficient balance (amount plus $1.00 network fee)");
    case AmountCheck::Verdict::ok:
        break;
    }
    return QString();
}

qint64 centsOf(double amount) {
    if (!std::isfinite(amount))
        return 0;
    // Rounding rather than truncating matters: 0.29 * 100 is slightly under 29 in binary and would
    // lose a cent.
    return qint64(std::llround(amount * 100));
}

QString dollars(qint64 cents) {
    // Whole dollars and cents are split by integer arithmetic, so 1601 cents read back as 16.01,
    // never as a sum made in binary.
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    // The sign goes before the dollar and the cents are padded to two digits: -1605 gives
    // "-$16.05".
    return sign + QStringLiteral("$%1.%2")
                      .arg(magnitude / 100)
                      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString cleanedFailure(const std::exception& error) {
    return outcome::shownText(outcome::textForm(error), outcome::Cut::colonOnly).trimmed();
}

QString unknownOutcomeReason(const QString& failure) {
    // The request's own failure text leads with "Withdrawal Failed:", which is not what is known.
    static const QString failed = QStringLiteral("Withdrawal Failed:");
    QString reason = failure;
    // Nested failures can repeat the prefix. Trimming after each cut brings the next one to the
    // start, so "Withdrawal Failed: Withdrawal Failed: timeout" becomes "timeout"; a text of
    // prefixes alone becomes empty.
    while (reason.startsWith(failed))
        reason = reason.mid(failed.size()).trimmed();
    return reason;
}

} // namespace wallet
