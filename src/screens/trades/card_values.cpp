/*
 * Turns raw JSON records of positions and pending orders into the plain values and texts of their
 * cards. positionFacts() and pendingFacts() fill one struct per record through the same helpers:
 * field() reads a key, cardQuote() finds the live quote, and the figure readers turn JSON into
 * numbers. copyMenuItems() goes through the same id, price and digit helpers, so the copied text
 * agrees with the card. The functions keep no state; the result depends on the record and the
 * quote map passed in.
 */
#include "screens/trades/card_values.h"

#include "screens/trades/trade_symbols.h"
#include "services/json_util.h"

#include <cmath>

namespace trades_tab {

namespace {

QJsonValue field(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key));
}

// The quote of a card: under the symbol, then with "m", then with "M"; positions also take the
// other name of the S&P 500 index.
std::optional<QJsonObject> cardQuote(const QString& symbol, const QuoteMap& quotes,
                                     bool indexAliases) {
    // The order of the keys is the order of preference: for "XAUUSD" the list is "XAUUSD",
    // "XAUUSDm", "XAUUSDM". The index alias is appended last, so a quote under the record's own
    // name wins over it.
    QStringList keys{symbol, symbol + QLatin1Char('m'), symbol + QLatin1Char('M')};
    if (indexAliases) {
        if (symbol == QLatin1String("US500"))
            keys << QStringLiteral("SPX500");
        else if (symbol == QLatin1String("SPX500"))
            keys << QStringLiteral("US500");
    }
    // The first key found ends the search, even if its quote holds no usable price; later keys are
    // not tried for a better one.
    for (const QString& key : keys) {
        const auto it = quotes.constFind(key);
        if (it != quotes.constEnd())
            return *it;
    }
    return std::nullopt;
}

// The value of the first key, falling back to the second when the first is exactly 0.
std::optional<double> withFallback(const QJsonObject& record, const char* first,
                                   const char* second) {
    // An empty optional does not equal 0.0, so a value that was sent but did not read stays
    // unknown and is not replaced by the second key. A missing first key reads as 0 and does lead
    // to the second.
    const std::optional<double> value = moneyFigure(field(record, first));
    return value == 0.0 ? moneyFigure(field(record, second)) : value;
}

} // namespace

QString idText(const QJsonObject& record) {
    const QJsonValue id = field(record, "id");
    if (id.isDouble()) {
        const double v = id.toDouble();
        // Whole numbers go through qint64 because QString::number on a double would write 12345678
        // as "1.23457e+07". Below 9.0e15 a double still holds each integer exactly, so no digit of
        // the id changes.
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 9.0e15)
            return QString::number(qint64(v));
    }
    return s(id);
}

double positionPrice(const QJsonObject& position, const QuoteMap& quotes) {
    // The server's price is worked out first because it serves twice: when no quote is found, and
    // when the quote found has no positive figure.
    double price = priceFigure(field(position, "current_price"));
    if (price == 0)
        price = priceFigure(field(position, "open_price"));
    const auto quote =
        cardQuote(s(field(position, "symbol"), QStringLiteral("UNKNOWN")), quotes, true);
    if (!quote)
        return price;
    for (const char* key : {"bid", "price", "close"}) {
        const double v = priceFigure(field(*quote, key));
        if (v > 0)
            return v;
    }
    return price;
}

QString orderTypeLabel(const QJsonObject& order) {
    // The label reads "type" first and turns to "order_type" when that is absent, then matches in
    // lower case, so "BUY_LIMIT" and "buy limit" give the same result.
    const QJsonValue typeValue =
        json::isPresent(field(order, "type")) ? field(order, "type") : field(order, "order_type");
    const QString type = s(typeValue).toLower();
    const QString side = s(field(order, "side")).toUpper();
    // "limit" is tested before "stop", so a type that contains both words is labelled Limit.
    if (type.contains(QLatin1String("limit")))
        return side + QStringLiteral(" Limit");
    if (type.contains(QLatin1String("stop")))
        return side + QStringLiteral(" Stop");
    return side + QStringLiteral(" Pending");
}

PositionFacts positionFacts(const QJsonObject& position, const QuoteMap& quotes) {
    PositionFacts f;
    f.id = idText(position);
    f.symbol = s(field(position, "symbol"), QStringLiteral("UNKNOWN"));
    f.side = s(field(position, "side"), QStringLiteral("BUY"));
    f.lots = volumeFigure(field(position, "volume_lots"));
    f.openPrice = priceFigure(field(position, "open_price"));
    f.profit = moneyFigure(field(position, "profit"));
    f.sl = priceFigure(field(position, "sl"));
    f.tp = priceFigure(field(position, "tp"));
    f.commission = withFallback(position, "commission", "comm");
    f.swap = withFallback(position, "swap", "swaps");
    f.currentPrice = positionPrice(position, quotes);
    f.digits = trade_symbols::digits(f.symbol);
    return f;
}

// A pending order's entry as its card shows it: the first of "price", "open_price" and
// "entry_price" present.
double pendingEntryPrice(const QJsonObject& order) {
    for (const char* key : {"price", "open_price", "entry_price"}) {
        // Presence decides here, not value: a "price" that is present but unreadable gives 0 and
        // the later keys are not consulted.
        if (json::isPresent(field(order, key)))
            return priceFigure(field(order, key));
    }
    return 0;
}

PendingFacts pendingFacts(const QJsonObject& order, const QuoteMap& quotes) {
    PendingFacts f;
    f.id = idText(order);
    f.symbol = s(field(order, "symbol"), QStringLiteral("UNKNOWN"));
    f.side = s(field(order, "side"), QStringLiteral("BUY"));
    f.typeLabel = orderTypeLabel(order);
    f.lots = volumeFigure(field(order, "volume_lots"));
    f.entryPrice = pendingEntryPrice(order);
    f.sl = priceFigure(field(order, "sl"));
    f.tp = priceFigure(field(order, "tp"));
    if (const auto quote = cardQuote(f.symbol, quotes, false)) {
        // A BUY is measured against the ask and other sides against the bid; "price" steps in when
        // that figure is 0.
        f.currentPrice = priceFigure(field(*quote, f.side == QLatin1String("BUY") ? "ask" : "bid"));
        if (f.currentPrice == 0)
            f.currentPrice = priceFigure(field(*quote, "price"));
    }
    // With an entry of 1.1000 and a current price of 1.1025 the distance is 0.0025. It has no
    // sign, so it does not tell which side of the entry the market is on.
    if (f.currentPrice > 0 && f.entryPrice > 0)
        f.distance = std::abs(f.currentPrice - f.entryPrice);
    f.digits = trade_symbols::digits(f.symbol);
    return f;
}

QString priceText(double price, int digits) {
    return price > 0 ? QString::number(price, 'f', digits) : QStringLiteral("—");
}

QString distanceText(double distance, int digits) {
    return QString::number(distance, 'f', digits);
}

QString lotsText(double lots) {
    return lots > 0 ? QString::number(lots, 'f', 2) + QLatin1Char('L') : QStringLiteral("—");
}

QList<CopyItem> copyMenuItems(const QJsonObject& record) {
    const QString id = idText(record);
    // Read without the "UNKNOWN" placeholder that the digits below use, so that word is not
    // offered as a symbol to copy.
    const QString symbol = s(field(record, "symbol"));
    // The digits follow the symbol the card shows.
    const int digits = trade_symbols::digits(s(field(record, "symbol"), QStringLiteral("UNKNOWN")));
    // The price its card shows: a pending order's entry, else the position's open price.
    const bool pending = json::isPresent(field(record, "entry_price")) ||
                         json::isPresent(field(record, "order_type"));
    const QString price = priceText(
        pending ? pendingEntryPrice(record) : priceFigure(field(record, "open_price")), digits);
    // Each item pairs the label shown in the menu with the bare text to copy, without the prefix.
    return {{QStringLiteral("Copy ID: #") + id, id},
            {QStringLiteral("Copy Price: ") + price, price},
            {QStringLiteral("Copy Symbol: ") + symbol, symbol}};
}

SwipeSide swipeFor(double velocity) {
    // Both comparisons are strict: -450 opens the left side, 450 the right, and exactly 300 or
    // -300 opens nothing.
    if (velocity < -swipeVelocity)
        return SwipeSide::left;
    if (velocity > swipeVelocity)
        return SwipeSide::right;
    return SwipeSide::none;
}

} // namespace trades_tab
