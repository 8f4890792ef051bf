#pragma once

// What the withdrawal flow and the whitelist page derive from the back end's address records and
// from the amount the user typed: the number form of the funds pages, the shortened address, the
// network names, the approval states and the amount check. Pure functions without widgets.

#include <QJsonObject>
#include <QString>

#include <array>
#include <exception>

namespace wallet {

// The fewest digits that read back as the same number, a whole number with ".0" added (25.0,
// 0.00031), and the exponent form below one millionth or from 1e21 up (1e-7, 1.5e+21).
QString shortestDecimal(double value);

// An address of more than 20 characters as its first 8, "…" and its last 8; shorter ones whole.
QString truncateAddress(const QString& address);

struct NetworkName {
    const char* code;
    const char* label;
};
// The networks an address can be whitelisted on, in the order the add sheet offers them.
const std::array<NetworkName, 9>& whitelistNetworks();
// The display name of a network code (any case); an unknown one upper-cased, "" stays "".
QString networkLabel(const QString& network);

// Where an address stands in the approval process, by its "status" as sent (upper case only).
enum class AddressState { approved, pendingReview, pendingEmail, rejected, expired, other };
AddressState addressStateOf(const QJsonObject& address);
// The translation key of a state's label; empty for `other`, which shows the status itself.
const char* addressStateKey(AddressState state);

// "status" is "APPROVED" exactly and "np_whitelisted_at" is present and not null.
bool isApprovedAddress(const QJsonObject& address);

// A key of the record as text ("" when absent or null); "id" as a whole number (0 otherwise).
QString addressText(const QJsonObject& address, const QString& key);
qint64 addressIdOf(const QJsonObject& address);

// An entry of the withdraw sheet's drop-down: the label when not empty, else the shortened
// address; then " (", the network upper-cased, and ")".
QString addressEntryText(const QJsonObject& address);

// --- The amount of a withdrawal --------------------------------------------------------------

constexpr qint64 withdrawalFeeCents = 100;
constexpr qint64 minimumWithdrawalCents = 1000;

struct AmountCheck {
    enum class Verdict { ok, belowMinimum, fractionOfCent, insufficient };
    Verdict verdict = Verdict::belowMinimum;
    qint64 cents = 0; // the amount, when it reads (readTypedAmount)
};

// An amount as readTypedAmount reads it ("15,50", "١٥" too) of at least 10, with at most two
// decimals and, with the fee, within `balanceCents`. Anything that does not read ("nan", "1e3",
// "abc", "") is below the minimum, so the field always says what is wrong.
AmountCheck checkWithdrawalAmount(const QString& text, qint64 balanceCents);
// What the page says for a verdict other than ok.
QString amountRefusal(AmountCheck::Verdict verdict);

// A balance in whole cents (nearest), 0 for a value that is not finite.
qint64 centsOf(double amount);
// "$" and the amount in cents with two decimals ("$10.00", "$16.01").
QString dollars(qint64 cents);

// A failure's text as the funds pages show it: every "Exception:" removed, blanks trimmed.
QString cleanedFailure(const std::exception& error);
// The reason beside "the withdrawal may have gone through": the cleaned failure without the
// "Withdrawal Failed:" its request leads with.
QString unknownOutcomeReason(const QString& failure);

} // namespace wallet
