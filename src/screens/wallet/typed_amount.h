#pragma once

// A money amount the user typed into a wallet field, in exact cents: the typed-number rules of
// every field (widgets/typed_number.h), with the wallet's own limits on top.

#include <QString>

#include <optional>

namespace wallet {

struct TypedAmount {
    qint64 cents = 0;       // the whole digits and the first two decimals
    bool wholeCents = true; // no more than two decimals were typed
};

// A typed number as ui_kit::splitTypedNumber reads it (any script's digits, "." or "," and the
// other decimal separators, no group separator: "1,000" reads as one with three decimals, and
// "1,234.5", "-5", "1e3", "" and "abc" do not read), with 1 to 11 whole digits: ".5" does not
// read. Eleven whole digits are far beyond any balance and keep the cents inside 64 bits.
std::optional<TypedAmount> readTypedAmount(const QString& text);

} // namespace wallet
