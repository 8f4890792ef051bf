#pragma once

// The one reader of a money amount the user typed into a wallet field, as their keyboard gives
// it: a decimal comma as well as a point, and the digits of any script. Pure, without widgets.

#include <QString>

#include <optional>

namespace wallet {

struct TypedAmount {
    qint64 cents = 0;       // the whole digits and the first two decimals
    bool wholeCents = true; // no more than two decimals were typed
};

// Blanks around, then 1 to 11 whole digits, then optionally one separator and any number of
// decimals. A digit is any decimal digit of any script (Arabic-Indic "١٥", full-width "１５",
// Devanagari ...). The separator is ".", ",", the Arabic decimal separator U+066B or the
// full-width "．" / "，"; there is no thousands separator, so "1,234.5" and "1.234,5" do not
// read, and "1,000" reads as one with three decimals. No sign, no exponent: "-5", "1e3", "",
// ".5" and "abc" do not read. Eleven whole digits are far beyond any balance and keep the
// cents inside 64 bits.
std::optional<TypedAmount> readTypedAmount(const QString& text);

} // namespace wallet
