#include "screens/wallet/typed_amount.h"

#include <QStringView>

namespace wallet {

namespace {

constexpr int maxWholeDigits = 11;

bool isSeparator(char32_t c) {
    return c == U'.' || c == U',' || c == U'\u066B' || c == U'\uFF0E' || c == U'\uFF0C';
}

// The value of a decimal digit of any script, -1 for anything else. Only the decimal digits
// count: superscripts and circled numbers have digit values too but are no way to type money.
int decimalDigit(char32_t c) {
    if (QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    const int value = QChar::digitValue(c);
    return value >= 0 && value <= 9 ? value : -1;
}

} // namespace

std::optional<TypedAmount> readTypedAmount(const QString& text) {
    const QStringView typed = QStringView(text).trimmed();
    qint64 whole = 0;
    int wholeDigits = 0;
    int decimals = 0;
    qint64 cents = 0;
    bool separated = false;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Digits beyond the basic plane (Adlam, mathematical digits, ...) come as surrogate pairs.
        char32_t c = typed[i].unicode();
        if (typed[i].isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(typed[i], typed[i + 1]);
            ++i;
        }
        if (isSeparator(c)) {
            if (separated || wholeDigits == 0)
                return std::nullopt;
            separated = true;
            continue;
        }
        const int digit = decimalDigit(c);
        if (digit < 0)
            return std::nullopt;
        if (!separated) {
            if (++wholeDigits > maxWholeDigits)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else if (++decimals <= 2) {
            cents = cents * 10 + digit;
        }
    }
    if (wholeDigits == 0)
        return std::nullopt;
    if (decimals == 1)
        cents *= 10;
    return TypedAmount{whole * 100 + cents, decimals <= 2};
}

} // namespace wallet
