/*
 * Turns typed text into numbers and tidies it during typing. splitTypedNumber() checks the text
 * and sorts its digits into whole and decimal parts, readTypedNumber() converts those to a double,
 * and steppedPriceText() builds on that value. TypedNumberFilter shares the same character tests
 * but rewrites the text without judging it.
 */
#include "widgets/typed_number.h"

#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <cmath>

namespace ui_kit {

namespace {

bool isTypedSeparator(char32_t c) {
    return c == U'.' || c == U',' || c == U'\u066B' || c == U'\uFF0E' || c == U'\uFF0C';
}

bool isTypedSign(char32_t c) {
    return c == U'-' || c == U'+';
}

// The value of a decimal digit of any script, -1 for anything else. Only the decimal digits
// count: superscripts and circled numbers have digit values too but are no way to type a number.
int typedDigitValue(char32_t c) {
    if (QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    const int value = QChar::digitValue(c);
    return value >= 0 && value <= 9 ? value : -1;
}

// The code point at `i`, stepping `i` over the low half of a surrogate pair: digits beyond the
// basic plane (Adlam, mathematical digits, ...) come as pairs.
char32_t codePointAt(QStringView text, qsizetype& i) {
    const QChar ch = text[i];
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(ch, text[i]);
    }
    return ch.unicode();
}

} // namespace

std::optional<TypedDigits> splitTypedNumber(const QString& text, const TypedNumberRules& rules) {
    const QStringView typed = QStringView(text).trimmed();
    TypedDigits out;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Taken before codePointAt(), which may advance i past a surrogate pair.
        const bool first = i == 0;
        const char32_t c = codePointAt(typed, i);
        if (first && rules.allowSign && isTypedSign(c)) {
            out.negative = c == U'-';
            continue;
        }
        if (isTypedSeparator(c)) {
            if (out.separated)
                return std::nullopt;
            out.separated = true;
            continue;
        }
        const int digit = typedDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        (out.separated ? out.decimals : out.whole).append(QLatin1Char(char('0' + digit)));
    }
    // Refuses empty text, a lone separator and a lone sign.
    if (out.whole.isEmpty() && out.decimals.isEmpty())
        return std::nullopt;
    // With a limit of 2, "1.25" reads and "1.234" does not; nothing is cut off or rounded.
    if (rules.maxDecimals >= 0 && out.decimals.size() > rules.maxDecimals)
        return std::nullopt;
    return out;
}

std::optional<double> readTypedNumber(const QString& text, const TypedNumberRules& rules) {
    const std::optional<TypedDigits> digits = splitTypedNumber(text, rules);
    if (!digits)
        return std::nullopt;
    QString plain = digits->whole.isEmpty() ? QStringLiteral("0") : digits->whole;
    if (!digits->decimals.isEmpty())
        plain += QLatin1Char('.') + digits->decimals;
    bool ok = false;
    // The digits are Latin with a point by now, so the C locale reads them whatever the user's
    // locale is. ".5" arrives as "0.5" and "5." as "5".
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return digits->negative ? -value : value;
}

QString steppedPriceText(const QString& typed, int direction, double step, int digits,
                         std::optional<double> ceiling) {
    TypedNumberRules rules;
    rules.allowSign = true;
    const double current = readTypedNumber(typed, rules).value_or(0.0);
    double next = current + direction * step;
    // From zero, a negative value or unreadable text, either button gives one step. Otherwise the
    // result is clamped: 0.5 less a step of 1 gives 0, not -0.5.
    if (ceiling)
        next = current > 0 ? std::clamp(next, 0.0, *ceiling) : step;
    return QString::number(next, 'f', digits);
}

// Always Acceptable, so no keystroke is blocked; only the text and the caret are adjusted.
QValidator::State TypedNumberFilter::validate(QString& input, int& pos) const {
    QString shown;
    shown.reserve(input.size());
    int newPos = 0;
    const QStringView view(input);
    for (qsizetype i = 0; i < view.size(); ++i) {
        const bool beforeCaret = i < pos;
        const qsizetype from = i;
        const char32_t c = codePointAt(view, i);
        if (const int digit = typedDigitValue(c); digit >= 0)
            shown.append(QLatin1Char(char('0' + digit)));
        else if (isTypedSeparator(c))
            shown.append(QLatin1Char('.'));
        else
            shown.append(view.mid(from, i - from + 1));
        // The caret is measured in the new text because a digit typed as a surrogate pair shrinks
        // from two units to one: a caret at 2 behind such a digit moves to 1.
        if (beforeCaret)
            newPos = int(shown.size());
    }
    input = shown;
    pos = newPos;
    return Acceptable;
}

} // namespace ui_kit
