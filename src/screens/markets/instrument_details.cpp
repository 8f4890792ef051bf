/*
 * Turns the JSON details of an instrument into a Spec: header texts plus four sections of labelled
 * rows, with no widgets involved. Each value passes through asText(), which keeps "not present"
 * apart from a text, so buildSpec can put in a fallback or leave a row out. Tones are chosen here
 * too, but only as names; the caller maps them to colours.
 */
#include "screens/markets/instrument_details.h"

#include "services/json_util.h"

#include <array>

namespace instrument_details {

namespace {

QString detailTextOr(const QJsonObject& r, const char* key, const QString& fallback) {
    return asText(r.value(QLatin1String(key))).value_or(fallback);
}

} // namespace

std::optional<QString> asText(const QJsonValue& value) {
    if (!json::isPresent(value))
        return std::nullopt;
    return json::toText(value);
}

// Days count from 1 for Monday to 7 for Sunday. The text "5" gives index 4, Friday. An absent
// value is read as "3", and a text that is no whole number or lies outside 1 to 7, such as "0" or
// "8", also ends as Wednesday.
QString tripleSwapDay(const QJsonValue& value) {
    static const std::array<const char*, 7> names = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                     "Friday", "Saturday", "Sunday"};
    bool ok = false;
    const qlonglong day = asText(value).value_or(QStringLiteral("3")).trimmed().toLongLong(&ok);
    if (!ok || day < 1 || day > 7)
        return QStringLiteral("Wednesday");
    return QString::fromLatin1(names[std::size_t(day - 1)]);
}

// Zero counts as positive, and so does a value that is absent or not a number, since both become
// 0. -0.5 is negative.
Tone swapTone(const QJsonValue& value) {
    const double n = json::isPresent(value) ? json::toNumber(value).value_or(0) : 0;
    return n >= 0 ? Tone::positive : Tone::negative;
}

Spec buildSpec(const QJsonObject& r, const QString& symbol) {
    Spec spec;
    // Tries display_name, then the symbol in the details, then the symbol passed in, so a title is
    // found even for an empty object.
    spec.title = detailTextOr(r, "display_name", detailTextOr(r, "symbol", symbol));
    spec.category = detailTextOr(r, "category", QStringLiteral("Unknown"));
    spec.baseCurrency = detailTextOr(r, "base_currency", QString());
    spec.quoteCurrency = detailTextOr(r, "quote_currency", QString());

    const QString dash = QStringLiteral("-");
    const auto plain = [&](const char* label, const char* key) {
        return SpecRow{QString::fromLatin1(label), detailTextOr(r, key, dash), Tone::primary};
    };
    const auto points = [&](const char* label, const char* key) {
        return SpecRow{QString::fromLatin1(label),
                       detailTextOr(r, key, dash) + QStringLiteral(" points"), Tone::primary};
    };
    // An absent commission reads as zero, not as a dash: "7" gives "$7 / lot", absent gives "$0 /
    // lot".
    const auto perLot = [&](const char* label, const char* key) {
        return SpecRow{QString::fromLatin1(label),
                       QStringLiteral("$") + detailTextOr(r, key, QStringLiteral("0")) +
                           QStringLiteral(" / lot"),
                       Tone::primary};
    };
    // Text and tone come from the same key, so the colour matches the sign of the number shown.
    const auto swap = [&](const char* label, const char* key) {
        return SpecRow{QString::fromLatin1(label), detailTextOr(r, key, dash),
                       swapTone(r.value(QLatin1String(key)))};
    };

    // Sections and rows are shown in the order they are added. The title is a translation key,
    // while the row labels are the final text.
    spec.sections.append({QStringLiteral("contract_specs"),
                          {plain("Contract Size", "contract_size"), plain("Digits", "digits"),
                           plain("Min Lot", "min_lot"), plain("Max Lot", "max_lot"),
                           plain("Lot Step", "lot_step")}});
    spec.sections.append(
        {QStringLiteral("spread_commission"),
         {points("Spread (Standard)", "spread_std"), points("Spread (Raw)", "spread_raw"),
          perLot("Commission (Standard)", "commission_std"),
          perLot("Commission (Raw)", "commission_raw")}});
    spec.sections.append(
        {QStringLiteral("swap_rates"),
         {swap("Swap Long", "swap_long"), swap("Swap Short", "swap_short"),
          SpecRow{QStringLiteral("Triple Swap Day"),
                  tripleSwapDay(r.value(QLatin1String("triple_swap_day"))), Tone::primary}}});

    // Margin Mode is there in any case, with a dash if absent. The next two rows are added only
    // when their value is present: "2" becomes "2%" and "100" becomes "1:100".
    SpecSection margin{QStringLiteral("margin"), {plain("Margin Mode", "margin_mode")}};
    if (const auto percent = asText(r.value(QLatin1String("margin_percent"))))
        margin.rows.append(
            {QStringLiteral("Margin %"), *percent + QStringLiteral("%"), Tone::primary});
    if (const auto leverage = asText(r.value(QLatin1String("max_leverage"))))
        margin.rows.append(
            {QStringLiteral("Max Leverage"), QStringLiteral("1:") + *leverage, Tone::primary});
    spec.sections.append(margin);
    return spec;
}

} // namespace instrument_details
