/*
 * Maps each named field of a server record to the keys it is stored under and to the json reader
 * that fits its kind: id, text, integer, price, volume or money. The functions hold no state and
 * leave the record unchanged. Numeric readers pass "nothing" on to the caller, while most text
 * readers put a default in its place, so a caller of those can't tell a missing field from one
 * holding the default. Small helpers at the top wrap a single key, and the namespaces below them
 * are split by record type.
 */
#include "services/records.h"

namespace records {

namespace {

// The json readers take a list of keys; this makes a list of one for fields without alternatives.
json::Keys one(const QString& key) {
    return {key};
}

QString textOr(const QJsonObject& r, const QString& key, const QString& fallback) {
    return json::textOf(r, one(key)).value_or(fallback);
}

// A missing flag reads as false, so an account without "archived" counts as not archived.
bool flag(const QJsonObject& r, const QString& key) {
    return json::boolOf(r, one(key)).value_or(false);
}

const QString kBuy = QStringLiteral("BUY");

} // namespace

// Applies no price, volume or money bound; marginLevel() below relies on that.
std::optional<double> number(const QJsonObject& record, const QString& key) {
    return json::numberOf(record, one(key));
}

std::optional<QString> text(const QJsonObject& record, const QString& key) {
    return json::textOf(record, one(key));
}

std::optional<double> level(const QJsonObject& record, const QString& key) {
    // 0 is how the back end says "no level"; it fails the price bound like any non-price.
    return json::priceOf(record, one(key));
}

namespace {
// Reads the same way as level(), but is visible in this file only and serves fields where 0 has no
// meaning of its own.
std::optional<double> price(const QJsonObject& r, const QString& key) {
    return json::priceOf(r, one(key));
}
std::optional<double> money(const QJsonObject& r, const QString& key) {
    return json::moneyOf(r, one(key));
}
} // namespace

namespace openTrade {
// The id comes back as text, so callers compare ids as strings whichever key supplied them.
std::optional<QString> id(const QJsonObject& r, const json::Keys& keys) {
    return json::idOf(r, keys);
}
QString symbol(const QJsonObject& r, const QString& fallback) {
    return textOr(r, QStringLiteral("symbol"), fallback);
}
// With the default keys a record that has no "side" but has "type": "SELL" gives "SELL"; with
// neither key it gives "BUY". No change of case is made here.
QString side(const QJsonObject& r, const json::Keys& keys) {
    return json::textOf(r, keys).value_or(kBuy);
}
std::optional<double> volume(const QJsonObject& r, const json::Keys& keys) {
    return json::volumeOf(r, keys);
}
std::optional<double> openPrice(const QJsonObject& r, const json::Keys& keys) {
    return json::priceOf(r, keys);
}
std::optional<double> currentPrice(const QJsonObject& r) {
    return price(r, QStringLiteral("current_price"));
}
// Goes through level(), so a stored 0 comes back as nothing and can't be drawn or compared as a
// real price.
std::optional<double> sl(const QJsonObject& r) {
    return level(r, QStringLiteral("sl"));
}
std::optional<double> tp(const QJsonObject& r) {
    return level(r, QStringLiteral("tp"));
}
std::optional<double> profit(const QJsonObject& r) {
    return money(r, QStringLiteral("profit"));
}
std::optional<double> swap(const QJsonObject& r, const json::Keys& keys) {
    return json::moneyOf(r, keys);
}
std::optional<double> commission(const QJsonObject& r, const json::Keys& keys) {
    return json::moneyOf(r, keys);
}
// The time is handed on as text, not parsed; a missing one gives an empty string.
QString openTime(const QJsonObject& r) {
    return textOr(r, QStringLiteral("open_time"), {});
}
} // namespace openTrade

namespace pendingOrder {
std::optional<QString> id(const QJsonObject& r, const json::Keys& keys) {
    return json::idOf(r, keys);
}
// The default fallback is empty here, while an open trade's is "UNKNOWN"; a caller that shows the
// symbol may want to pass its own.
QString symbol(const QJsonObject& r, const QString& fallback) {
    return textOr(r, QStringLiteral("symbol"), fallback);
}
QString side(const QJsonObject& r, const json::Keys& keys) {
    return json::textOf(r, keys).value_or(kBuy);
}
QString kind(const QJsonObject& r, const json::Keys& keys) {
    return json::textOf(r, keys).value_or(QString());
}
// Upper-casing first makes the match independent of case: "buy_limit" becomes "BUY_LIMIT" and is a
// limit order, while "stop" is not. A missing kind is empty text and gives false.
bool isLimit(const QJsonObject& r, const json::Keys& keys) {
    return kind(r, keys).toUpper().contains(QLatin1String("LIMIT"));
}
std::optional<double> entryPrice(const QJsonObject& r, const json::Keys& keys) {
    return json::priceOf(r, keys);
}
std::optional<double> volume(const QJsonObject& r, const json::Keys& keys) {
    return json::volumeOf(r, keys);
}
std::optional<double> sl(const QJsonObject& r) {
    return level(r, QStringLiteral("sl"));
}
std::optional<double> tp(const QJsonObject& r) {
    return level(r, QStringLiteral("tp"));
}
QString createdAt(const QJsonObject& r) {
    return textOr(r, QStringLiteral("created_at"), {});
}
} // namespace pendingOrder

namespace closedTrade {
std::optional<QString> id(const QJsonObject& r) {
    return json::idOf(r, one(QStringLiteral("id")));
}
QString symbol(const QJsonObject& r) {
    return textOr(r, QStringLiteral("symbol"), QStringLiteral("UNKNOWN"));
}
QString side(const QJsonObject& r) {
    return textOr(r, QStringLiteral("side"), kBuy);
}
// Asks for "volume_lots" alone. A record holding only "lots" gives nothing here, though
// openTrade::volume() would find it.
std::optional<double> volume(const QJsonObject& r) {
    return json::volumeOf(r, one(QStringLiteral("volume_lots")));
}
std::optional<double> openPrice(const QJsonObject& r) {
    return price(r, QStringLiteral("open_price"));
}
std::optional<double> closePrice(const QJsonObject& r) {
    return price(r, QStringLiteral("close_price"));
}
QString openTime(const QJsonObject& r) {
    return textOr(r, QStringLiteral("open_time"), {});
}
QString closeTime(const QJsonObject& r) {
    return textOr(r, QStringLiteral("close_time"), {});
}
// The default list asks for "pnl" only: {"profit": 5} gives nothing, but with
// keys::closedPnlDesktop it gives 5.
std::optional<double> pnl(const QJsonObject& r, const json::Keys& keys) {
    return json::moneyOf(r, keys);
}
std::optional<double> swap(const QJsonObject& r) {
    return money(r, QStringLiteral("swap"));
}
std::optional<double> commission(const QJsonObject& r) {
    return money(r, QStringLiteral("commission"));
}
} // namespace closedTrade

namespace quote {
// Quotes go straight to charts, tickets and lines: only a price within its bound counts.
std::optional<double> bid(const QJsonObject& r, const json::Keys& keys) {
    // The value is picked by presence first and checked against the bound after. If the one picked
    // under "bid" fails the check, the result is nothing; "price" and "close" are not tried in its
    // place.
    const auto v = json::firstPresent(r, keys);
    return v ? json::toPrice(*v) : std::nullopt;
}
// With the default list there is no fallback to the bid or the last price, so a quote without
// "ask" gives nothing and the caller has to handle a one-sided quote.
std::optional<double> ask(const QJsonObject& r, const json::Keys& keys) {
    const auto v = json::firstPresent(r, keys);
    return v ? json::toPrice(*v) : std::nullopt;
}
} // namespace quote

namespace candle {
// Read as an integer, unlike the four prices of the bar, which must lie within the price bound.
std::optional<qint64> time(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("t")));
}
std::optional<double> open(const QJsonObject& r) {
    return price(r, QStringLiteral("open"));
}
std::optional<double> high(const QJsonObject& r) {
    return price(r, QStringLiteral("high"));
}
std::optional<double> low(const QJsonObject& r) {
    return price(r, QStringLiteral("low"));
}
std::optional<double> close(const QJsonObject& r) {
    return price(r, QStringLiteral("close"));
}
} // namespace candle

namespace alert {
std::optional<qint64> id(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("id")));
}
// Upper-cased so that "eurusd" and "EURUSD" compare equal. The symbol readers of trades and orders
// above don't do this, so a comparison with them needs care.
QString symbol(const QJsonObject& r) {
    return textOr(r, QStringLiteral("symbol"), {}).toUpper();
}
std::optional<double> targetPrice(const QJsonObject& r, const json::Keys& keys) {
    return json::priceOf(r, keys);
}
// The text is not brought to one case here, unlike the symbol.
QString direction(const QJsonObject& r) {
    return textOr(r, QStringLiteral("direction"), QStringLiteral("ABOVE"));
}
} // namespace alert

namespace account {
std::optional<qint64> id(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("id")));
}
// An account number is text. Inside this namespace the name hides records::number(), which reads a
// double.
QString number(const QJsonObject& r, const json::Keys& keys) {
    return json::textOf(r, keys).value_or(QString());
}
QString type(const QJsonObject& r) {
    return textOr(r, QStringLiteral("type"), {});
}
// The order of the keys matters when a record holds several: the default takes "type_code" before
// "accountTypeCode", and keys::feedAccountTypeCode the other way round.
QString typeCode(const QJsonObject& r, const json::Keys& keys) {
    return json::textOf(r, keys).value_or(QString());
}
QString typeName(const QJsonObject& r) {
    return textOr(r, QStringLiteral("accountTypeName"), {});
}
std::optional<qint64> typeId(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("account_type_id")));
}
// An exact, case-sensitive match: "Wallet" or a missing type is not a wallet.
bool isWallet(const QJsonObject& r) {
    return type(r) == QLatin1String("wallet");
}
bool isStrategy(const QJsonObject& r) {
    return flag(r, QStringLiteral("is_strategy"));
}
bool isArchived(const QJsonObject& r) {
    return flag(r, QStringLiteral("archived"));
}
std::optional<double> balance(const QJsonObject& r) {
    return json::moneyOf(r, one(QStringLiteral("balance")));
}
std::optional<double> credit(const QJsonObject& r) {
    return json::moneyOf(r, one(QStringLiteral("credit")));
}
std::optional<qint64> leverage(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("leverage")));
}
// A missing currency reads as "USD", so amounts of such an account are labelled as dollars.
QString currency(const QJsonObject& r) {
    return textOr(r, QStringLiteral("currency"), QStringLiteral("USD"));
}
} // namespace account

namespace overview {
// This and the other amounts below give nothing, not 0, when the field is missing, so a caller can
// tell an unknown figure from an empty account.
std::optional<double> balance(const QJsonObject& r) {
    return money(r, QStringLiteral("balance"));
}
std::optional<double> credit(const QJsonObject& r) {
    return money(r, QStringLiteral("credit"));
}
std::optional<double> bonus(const QJsonObject& r) {
    return money(r, QStringLiteral("bonus"));
}
std::optional<double> equity(const QJsonObject& r) {
    return money(r, QStringLiteral("equity"));
}
std::optional<double> margin(const QJsonObject& r) {
    return money(r, QStringLiteral("margin"));
}
std::optional<double> freeMargin(const QJsonObject& r) {
    return money(r, QStringLiteral("free_margin"));
}
// Not a money amount, so it is read without the money bound that the figures above have.
std::optional<double> marginLevel(const QJsonObject& r) {
    return number(r, QStringLiteral("margin_level"));
}
std::optional<qint64> leverage(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("leverage")));
}
} // namespace overview

namespace user {
std::optional<qint64> id(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("id")));
}
QString email(const QJsonObject& r) {
    return textOr(r, QStringLiteral("email"), {});
}
// Prefers "full_name" to "name" with the default list; empty text when neither gives one.
QString displayName(const QJsonObject& r, const json::Keys& keys) {
    return json::textOf(r, keys).value_or(QString());
}
// A user without the field looks the same as one whose status is "NONE".
QString kycStatus(const QJsonObject& r) {
    return textOr(r, QStringLiteral("kyc_status"), QStringLiteral("NONE"));
}
std::optional<qint64> referrerId(const QJsonObject& r) {
    return json::integerOf(r, one(QStringLiteral("referrer_id")));
}
} // namespace user

} // namespace records
