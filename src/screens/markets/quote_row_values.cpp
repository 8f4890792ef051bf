/*
 * Turns raw quote and daily bar records into the finished values a row paints, and picks the
 * account the header names. quoteRowValues builds each step on the one before: the bid, the candle
 * around it, the change from that candle, then the texts and tones. A price of 0 stands for "none"
 * throughout, which is why the steps test for values above 0. The only state carried between calls
 * is the caller's LastPrices; chooseAccount is independent of it and works from its arguments
 * alone.
 */
#include "screens/markets/quote_row_values.h"

#include "screens/markets/market_catalogue.h"
#include "services/json_util.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace markets {
namespace {

// Tries the plain symbol, then the same with "m" and with "M"; the first key found wins, even if
// its record holds no usable bid. The pointer refers into the caller's map and lasts only while
// that map is unchanged; null means no key matched.
const QJsonObject* findQuote(const QString& symbol, const QuoteMap& quotes) {
    for (const QString& key : {symbol, symbol + QLatin1Char('m'), symbol + QLatin1Char('M')}) {
        const auto it = quotes.constFind(key);
        if (it != quotes.cend())
            return &*it;
    }
    return nullptr;
}

// Every figure of a quote or a daily bar is a price: one beyond the price bound reads as 0, the
// row's "no price", and shows "--" rather than a sender's fault.
double priceAt(const QJsonObject& record, const char* key) {
    return json::toPrice(record.value(QLatin1String(key))).value_or(0);
}

// The balance orders the accounts only; an unknown one sorts as 0.
double balanceAt(const QJsonObject& account) {
    return json::toMoney(account.value(QLatin1String("balance"))).value_or(0);
}

// An id as the phone compares it: an integer, or a text of digits; anything else 0.
qint64 idOf(const QJsonObject& account) {
    return json::toInteger(account.value(QLatin1String("id"))).value_or(0);
}

// A value as text, or the fallback when it is absent.
QString textOr(const QJsonValue& value, const QString& fallback) {
    if (!json::isPresent(value))
        return fallback;
    return json::toText(value).value_or(fallback);
}

} // namespace

QuoteRowValues quoteRowValues(const QString& symbol, const QuoteMap& quotes,
                              const DailyCandleMap& candles, LastPrices& lastPrices) {
    QuoteRowValues v;
    if (const QJsonObject* quote = findQuote(symbol, quotes)) {
        v.bid = priceAt(*quote, "bid");
        if (v.bid <= 0) {
            // "close" is used only when "price" is absent: a price that is present but unreadable
            // leaves the bid at 0.
            const QJsonValue price = quote->value(QLatin1String("price"));
            v.bid = json::isPresent(price) ? json::toPrice(price).value_or(0)
                                           : priceAt(*quote, "close");
        }
        v.ask = priceAt(*quote, "ask");
        // An ask equal to the bid makes the spread 0, so no spread text is shown.
        if (v.ask <= 0)
            v.ask = v.bid;
    }
    const bool valid = v.bid > 0;
    v.digits = digits(symbol);

    const auto candleIt = candles.constFind(symbol);
    if (candleIt != candles.cend()) {
        const QJsonObject& bar = *candleIt;
        v.candle.open = priceAt(bar, "open");
        // The live bid can be beyond the bar's own range, so it widens the high. A missing bid is
        // 0 and leaves the bar's high as it is.
        v.candle.high = std::max(priceAt(bar, "high"), v.bid);
        const double low = priceAt(bar, "low");
        // A missing bid must stay out of the minimum, or its 0 would become the low.
        if (low > 0)
            v.candle.low = valid ? std::min(low, v.bid) : low;
        v.candle.close = valid ? v.bid : priceAt(bar, "close");
    } else if (valid) {
        // With no bar the open stays 0, so the change below stays 0 as well.
        v.candle.close = v.bid;
    }

    // The open is the divisor and must be above 0. An open of 1.1000 and a close of 1.1011 give
    // 0.0011 / 1.1 * 100, shown as "+0.10%".
    if (v.candle.open > 0 && v.candle.close > 0)
        v.changePct = (v.candle.close - v.candle.open) / v.candle.open * 100;
    v.up = v.changePct >= 0;

    // Counted in units of the last shown decimal: 1.10000 against 1.10012 at 5 digits gives
    // "12.0".
    if (valid && v.ask > 0 && v.ask - v.bid > 0)
        v.spreadText = QString::number((v.ask - v.bid) * std::pow(10.0, v.digits), 'f', 1);

    // Must be read before the insert below, or the bid would be compared with itself. A symbol
    // with no record compares equal: bids of 1.1000, 1.1002 and 1.1002 in turn give primary,
    // positive and primary.
    const double last = lastPrices.value(symbol, v.bid);
    v.priceTone = v.bid > last ? Tone::positive : v.bid < last ? Tone::negative : Tone::primary;
    if (valid)
        lastPrices.insert(symbol, v.bid);

    if (valid) {
        v.priceText = QString::number(v.bid, 'f', v.digits);
        // Only the plus is added by hand, as a negative number brings its own sign.
        v.changeText = (v.up ? QStringLiteral("+") : QString()) +
                       QString::number(v.changePct, 'f', 2) + QLatin1Char('%');
        v.changeTone = v.up ? Tone::positive : Tone::negative;
        v.changeOnBorder = false;
    } else {
        v.priceText = QStringLiteral("--");
        v.changeText = QStringLiteral("0.00%");
        v.changeTone = Tone::secondary;
        v.changeOnBorder = true;
    }
    return v;
}

AccountChoice chooseAccount(const std::optional<QJsonArray>& accounts, qint64 selectedId) {
    AccountChoice choice;
    if (!accounts)
        return choice;
    std::vector<QJsonObject> kept;
    for (const QJsonValue& value : *accounts) {
        const QJsonObject account = value.toObject();
        if (account.value(QLatin1String("type")) == QJsonValue(QStringLiteral("wallet")) ||
            account.value(QLatin1String("archived")) == QJsonValue(true))
            continue;
        kept.push_back(account);
    }
    if (kept.empty())
        return choice;
    std::stable_sort(kept.begin(), kept.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return balanceAt(a) > balanceAt(b);
    });

    // An id of 0 cannot count as selected, because idOf also gives 0 for an id it cannot read.
    const bool selectedKept =
        selectedId != 0 && std::any_of(kept.begin(), kept.end(),
                                       [&](const QJsonObject& a) { return idOf(a) == selectedId; });
    // A selection that is no longer in the kept list gives way to the account with the highest
    // balance.
    const qint64 chosen = selectedKept ? selectedId : idOf(kept.front());
    const auto labelled = std::find_if(kept.begin(), kept.end(),
                                       [&](const QJsonObject& a) { return idOf(a) == chosen; });
    const QJsonObject& account = labelled != kept.end() ? *labelled : kept.front();

    const QString name =
        account.value(QLatin1String("is_strategy")) == QJsonValue(true)
            ? QStringLiteral("Strategy")
            : textOr(account.value(QLatin1String("accountTypeName")), QStringLiteral("Account"));
    const QString number = textOr(account.value(QLatin1String("account_no")),
                                  textOr(account.value(QLatin1String("id")), QString()));
    choice.label = name + QStringLiteral(" #") + number;
    // Set only on a real change: if 7 was selected but is archived and 12 leads the list, this
    // reports 12; with 12 already selected it stays empty.
    if (chosen != selectedId)
        choice.newSelection = chosen;
    return choice;
}

} // namespace markets
