#pragma once

// The one reader of a number the user typed into a field (an amount, a price, a volume, a level),
// and the input filter built on the same rules. A keyboard of any shipped language may give a
// decimal comma in place of the point and its own digits (Arabic-Indic "١٫٥", Persian "۱٫۵",
// Devanagari "१.५", full-width "１．５"); all read alike. Numbers the back end or a file
// sends are read elsewhere (services/json_util.h): those never carry a comma or native digits.

#include <QString>
#include <QValidator>

#include <optional>

namespace ui_kit {

// What one field accepts beyond the plain rules.
struct TypedNumberRules {
    // A "-" or "+" before the first digit (a Fibonacci level below 0, a top-up the back end
    // judges); without it a sign makes the text unreadable.
    bool allowSign = false;
    // The most decimals the field takes (a symbol's digits), or -1 for any number. A text with
    // more does not read: fields that round instead leave this at -1 and round the value.
    int maxDecimals = -1;
};

// A typed number taken apart: its sign, its whole and its decimal digits in Latin form, and
// whether a separator was typed. For readers that need the digits themselves (exact cents).
struct TypedDigits {
    bool negative = false;
    QString whole;    // "" for ".5"
    QString decimals; // "" for "5" and "5."
    bool separated = false;
};

// Blanks around, then an optional sign (when allowed), then digits with at most one decimal
// separator, which may come first or last ("5.", ".5") but not alone. A digit is a decimal
// digit of any script; the separator is ".", ",", the Arabic decimal separator U+066B or a
// full-width point or comma. There is no group separator, no exponent and no word such as
// "inf": "1,000" is one with three decimals, "1,234.5", "1e3" and "" do not read.
std::optional<TypedDigits> splitTypedNumber(const QString& text,
                                            const TypedNumberRules& rules = {});

// The value of a typed number as splitTypedNumber reads it, within rules.maxDecimals; nothing
// for a text that does not read or a value that is not finite. The caller judges the range
// ("above 0") and rounds to its own steps.
std::optional<double> readTypedNumber(const QString& text, const TypedNumberRules& rules = {});

// The text a price stepper shows after one press of its minus (-1) or plus (+1) button: the
// typed price moved by one `step` (the symbol's point) and written with `digits` decimals (the
// symbol's digits). With a `ceiling`, the stepper keeps prices in [0, ceiling] and an empty,
// unreadable or zero field starts at one step; without one it steps from the typed value (0
// when none reads) and may go below 0, a level the server is left to refuse.
QString steppedPriceText(const QString& typed, int direction, double step, int digits,
                         std::optional<double> ceiling = std::nullopt);

// The filter of a number field. It writes native digits as Latin ones and a decimal comma as the
// point, so that the field shows what will be sent, and keeps every other character as typed:
// dropping "e" from "1e3" or the sign from "-1" would turn a text that is no number of the field
// into one that is. The field's reader refuses such a text, and its owner marks it invalid.
class TypedNumberFilter : public QValidator {
public:
    explicit TypedNumberFilter(QObject* parent = nullptr)
        : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

} // namespace ui_kit
