/*
 * Puts the prefix first and the number's own text after it, which is why a minus ends up behind
 * the dollar sign.
 */
#include "widgets/money_text.h"

#include <cmath>

namespace ui_kit {

QString moneyText(double amount, MoneySign sign) {
    QString text =
        sign == MoneySign::plusFromZero && amount >= 0 ? QStringLiteral("+$") : QStringLiteral("$");
    // NaN fails the >= 0 test above, so plusFromZero still gives "$NaN".
    if (std::isnan(amount))
        text += QLatin1String("NaN");
    else if (std::isinf(amount))
        text += amount > 0 ? QLatin1String("Infinity") : QLatin1String("-Infinity");
    else
        text += QString::number(amount, 'f', 2);
    return text;
}

QString moneyText(std::optional<double> amount, MoneySign sign) {
    return amount ? moneyText(*amount, sign) : QStringLiteral("\u2014");
}

} // namespace ui_kit
