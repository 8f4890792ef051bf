#pragma once

// The one way money is written on every screen: "$", then the amount with two decimals and no
// group separators, a minus after the "$" ("$-3.20"). Screens that differ on purpose (a plus for
// gains, "—" for an unknown amount, no minus on a loss that rounds to nothing) are thin
// wrappers over it, each beside its screen.

#include <QString>

#include <optional>

namespace ui_kit {

enum class MoneySign {
    minusOnly,    // "$12.50", "$-3.20"
    plusFromZero, // "+$12.50" and "+$0.00", "$-3.20"
};

// The amount as above. The sign follows the value, not its text: -0.0 counts as 0 and above and
// a loss under half a cent keeps its minus ("$-0.00"). A value that is not finite is written
// as "NaN", "Infinity" or "-Infinity" after the "$".
QString moneyText(double amount, MoneySign sign = MoneySign::minusOnly);
// The same, "—" for an unknown amount.
QString moneyText(std::optional<double> amount, MoneySign sign = MoneySign::minusOnly);

} // namespace ui_kit
