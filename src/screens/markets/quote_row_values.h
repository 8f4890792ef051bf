#pragma once

// The values one quote row of the phone markets tab shows, worked out from the quote map, the
// daily candles and the last bid the row showed, and the account the tab's header names. No
// widgets: the row and the header only paint what these give.

#include "providers/market_providers.h"

#include <QHash>
#include <QJsonArray>
#include <QString>

#include <optional>

namespace markets {

// A colour of the row by its meaning; the painter maps it to the theme in force.
enum class Tone { primary, secondary, positive, negative };

// The daily candle of a row: all four 0 when the symbol has none.
struct CandleValues {
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    bool operator==(const CandleValues&) const = default;
};

struct QuoteRowValues {
    double bid = 0; // 0 when there is no usable price
    double ask = 0;
    int digits = 5;
    CandleValues candle;
    double changePct = 0;
    bool up = true;

    QString priceText; // "--" without a valid bid
    Tone priceTone = Tone::primary;
    QString spreadText; // empty: none shown
    QString changeText; // "+0.12%", "-0.40%", or "0.00%" without a valid bid
    Tone changeTone = Tone::secondary;
    bool changeOnBorder = true; // the chip's fill: `border`, else the change colour at 12 %

    bool bidValid() const { return bid > 0; }
    bool operator==(const QuoteRowValues&) const = default;
};

// The last valid bid every row showed, by symbol; rows write it, nothing clears it.
using LastPrices = QHash<QString, double>;

// One row's values. Compares the bid with `lastPrices` for the price colour and then records a
// valid bid there.
QuoteRowValues quoteRowValues(const QString& symbol, const QuoteMap& quotes,
                              const DailyCandleMap& candles, LastPrices& lastPrices);

// The account the header names and the selection it implies.
struct AccountChoice {
    QString label = QStringLiteral("Select Account");
    // The account the selection should become, when it differs from the selected id.
    std::optional<qint64> newSelection;
};

// From the accounts list (none while it loads or after it failed) and the selected id.
AccountChoice chooseAccount(const std::optional<QJsonArray>& accounts, qint64 selectedId);

} // namespace markets
