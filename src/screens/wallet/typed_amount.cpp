#include "screens/wallet/typed_amount.h"

#include "widgets/typed_number.h"

namespace wallet {

namespace {

constexpr int maxWholeDigits = 11;

} // namespace

std::optional<TypedAmount> readTypedAmount(const QString& text) {
    // The digits and separators are those of every typed number; the wallet asks for at least
    // one whole digit and counts in exact cents.
    const std::optional<ui_kit::TypedDigits> typed = ui_kit::splitTypedNumber(text);
    if (!typed || typed->whole.isEmpty() || typed->whole.size() > maxWholeDigits)
        return std::nullopt;
    qint64 whole = 0;
    for (const QChar digit : typed->whole)
        whole = whole * 10 + digit.digitValue();
    const QString firstTwo = (typed->decimals + QStringLiteral("00")).left(2);
    const qint64 cents = firstTwo.at(0).digitValue() * 10 + firstTwo.at(1).digitValue();
    return TypedAmount{whole * 100 + cents, typed->decimals.size() <= 2};
}

} // namespace wallet
