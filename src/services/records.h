#pragma once

// Readers of the server records that several parts of the terminal share. Records stay decoded
// JSON objects; these functions read one field each, leniently, trying the field's alternative
// keys in the order of the list they are given. The default lists hold the record's main key
// followed by its alternatives; a reader with an order of its own passes its own list.
//
// Numbers and ids are lenient everywhere: a JSON number or a text holding one; anything else,
// or a value that is not finite, counts as absent. Prices, volumes and money amounts are read
// within json::bounds: a value beyond its field's bound counts as absent too, so that no caller
// shows or computes with it.

#include "services/json_util.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace records {

namespace keys {
// OpenTradeRecord
inline const json::Keys tradeId{QStringLiteral("id"), QStringLiteral("_id"),
                                QStringLiteral("ticket")};
inline const json::Keys tradeSide{QStringLiteral("side"), QStringLiteral("type")};
inline const json::Keys volume{QStringLiteral("volume_lots"), QStringLiteral("volume"),
                               QStringLiteral("lots"), QStringLiteral("size")};
inline const json::Keys tradeOpenPrice{QStringLiteral("open_price"), QStringLiteral("entry_price"),
                                       QStringLiteral("entryPrice"), QStringLiteral("price")};
inline const json::Keys swap{QStringLiteral("swap"), QStringLiteral("swaps")};
inline const json::Keys commission{QStringLiteral("commission"), QStringLiteral("comm")};
// PendingOrderRecord
inline const json::Keys orderId = tradeId;
inline const json::Keys orderSide{QStringLiteral("side")};
inline const json::Keys orderKind{QStringLiteral("order_type"), QStringLiteral("type")};
inline const json::Keys orderEntryPrice{QStringLiteral("entry_price"), QStringLiteral("entryPrice"),
                                        QStringLiteral("price"), QStringLiteral("open_price")};
// ClosedTradeRecord: the desktop history also accepts "profit".
inline const json::Keys closedPnl{QStringLiteral("pnl")};
inline const json::Keys closedPnlDesktop{QStringLiteral("pnl"), QStringLiteral("profit")};
// QuoteRecord: the bid falls back to the last price, then the last close.
inline const json::Keys quoteBid{QStringLiteral("bid"), QStringLiteral("price"),
                                 QStringLiteral("close")};
inline const json::Keys quoteAsk{QStringLiteral("ask")};
// AlertRecord
inline const json::Keys alertPrice{QStringLiteral("target_price"), QStringLiteral("price")};
// TradingAccountRecord: the quote feed reads the type code in an order of its own.
inline const json::Keys accountNumber{QStringLiteral("account_no"),
                                      QStringLiteral("account_number")};
inline const json::Keys accountTypeCode{QStringLiteral("type_code"),
                                        QStringLiteral("accountTypeCode"), QStringLiteral("code")};
inline const json::Keys feedAccountTypeCode{QStringLiteral("accountTypeCode"),
                                            QStringLiteral("type_code"), QStringLiteral("code")};
// UserRecord
inline const json::Keys userName{QStringLiteral("full_name"), QStringLiteral("name")};
} // namespace keys

// A number under one key (json::toNumber: no bound of a field kind).
std::optional<double> number(const QJsonObject& record, const QString& key);
// A text under one key (numbers and booleans in text form).
std::optional<QString> text(const QJsonObject& record, const QString& key);
// A stop-loss or take-profit level, a price: nothing when absent, unreadable, 0 (no level) or
// beyond the price bound.
std::optional<double> level(const QJsonObject& record, const QString& key);

// OpenTradeRecord: one open position.
namespace openTrade {
std::optional<QString> id(const QJsonObject& r, const json::Keys& keys = keys::tradeId);
QString symbol(const QJsonObject& r, const QString& fallback = QStringLiteral("UNKNOWN"));
// "BUY" when absent.
QString side(const QJsonObject& r, const json::Keys& keys = keys::tradeSide);
std::optional<double> volume(const QJsonObject& r, const json::Keys& keys = keys::volume);
std::optional<double> openPrice(const QJsonObject& r,
                                const json::Keys& keys = keys::tradeOpenPrice);
std::optional<double> currentPrice(const QJsonObject& r);
std::optional<double> sl(const QJsonObject& r);
std::optional<double> tp(const QJsonObject& r);
std::optional<double> profit(const QJsonObject& r);
std::optional<double> swap(const QJsonObject& r, const json::Keys& keys = keys::swap);
std::optional<double> commission(const QJsonObject& r, const json::Keys& keys = keys::commission);
QString openTime(const QJsonObject& r);
} // namespace openTrade

// PendingOrderRecord: one pending order.
namespace pendingOrder {
std::optional<QString> id(const QJsonObject& r, const json::Keys& keys = keys::orderId);
QString symbol(const QJsonObject& r, const QString& fallback = QString());
// "BUY" when absent.
QString side(const QJsonObject& r, const json::Keys& keys = keys::orderSide);
QString kind(const QJsonObject& r, const json::Keys& keys = keys::orderKind);
// A kind containing "LIMIT" (in any case) is a limit order; anything else, or none, a stop.
bool isLimit(const QJsonObject& r, const json::Keys& keys = keys::orderKind);
std::optional<double> entryPrice(const QJsonObject& r,
                                 const json::Keys& keys = keys::orderEntryPrice);
std::optional<double> volume(const QJsonObject& r, const json::Keys& keys = keys::volume);
std::optional<double> sl(const QJsonObject& r);
std::optional<double> tp(const QJsonObject& r);
QString createdAt(const QJsonObject& r);
} // namespace pendingOrder

// ClosedTradeRecord: one closed trade.
namespace closedTrade {
std::optional<QString> id(const QJsonObject& r);
QString symbol(const QJsonObject& r); // "UNKNOWN" when absent
QString side(const QJsonObject& r);   // "BUY" when absent
std::optional<double> volume(const QJsonObject& r);
std::optional<double> openPrice(const QJsonObject& r);
std::optional<double> closePrice(const QJsonObject& r);
QString openTime(const QJsonObject& r);
QString closeTime(const QJsonObject& r);
std::optional<double> pnl(const QJsonObject& r, const json::Keys& keys = keys::closedPnl);
std::optional<double> swap(const QJsonObject& r);
std::optional<double> commission(const QJsonObject& r);
} // namespace closedTrade

// QuoteRecord: one live quote.
namespace quote {
std::optional<double> bid(const QJsonObject& r, const json::Keys& keys = keys::quoteBid);
std::optional<double> ask(const QJsonObject& r, const json::Keys& keys = keys::quoteAsk);
} // namespace quote

// CandleRecord: one bar; "t" in seconds since 1970-01-01 UTC.
namespace candle {
std::optional<qint64> time(const QJsonObject& r);
std::optional<double> open(const QJsonObject& r);
std::optional<double> high(const QJsonObject& r);
std::optional<double> low(const QJsonObject& r);
std::optional<double> close(const QJsonObject& r);
} // namespace candle

// AlertRecord: one price alert.
namespace alert {
std::optional<qint64> id(const QJsonObject& r);
QString symbol(const QJsonObject& r); // upper case, empty when absent
std::optional<double> targetPrice(const QJsonObject& r, const json::Keys& keys = keys::alertPrice);
QString direction(const QJsonObject& r); // "ABOVE" when absent
} // namespace alert

// TradingAccountRecord (and WalletRecord, which carries the same keys).
namespace account {
std::optional<qint64> id(const QJsonObject& r);
QString number(const QJsonObject& r, const json::Keys& keys = keys::accountNumber);
QString type(const QJsonObject& r);
QString typeCode(const QJsonObject& r, const json::Keys& keys = keys::accountTypeCode);
QString typeName(const QJsonObject& r);
std::optional<qint64> typeId(const QJsonObject& r);
bool isWallet(const QJsonObject& r);
bool isStrategy(const QJsonObject& r);
bool isArchived(const QJsonObject& r);
std::optional<double> balance(const QJsonObject& r);
std::optional<double> credit(const QJsonObject& r);
std::optional<qint64> leverage(const QJsonObject& r);
QString currency(const QJsonObject& r); // "USD" when absent
} // namespace account

// AccountOverviewRecord: the live figures of one trading account.
namespace overview {
std::optional<double> balance(const QJsonObject& r);
std::optional<double> credit(const QJsonObject& r);
std::optional<double> bonus(const QJsonObject& r);
std::optional<double> equity(const QJsonObject& r);
std::optional<double> margin(const QJsonObject& r);
std::optional<double> freeMargin(const QJsonObject& r);
std::optional<double> marginLevel(const QJsonObject& r);
std::optional<qint64> leverage(const QJsonObject& r);
} // namespace overview

// UserRecord: the signed-in user.
namespace user {
std::optional<qint64> id(const QJsonObject& r);
QString email(const QJsonObject& r);
QString displayName(const QJsonObject& r, const json::Keys& keys = keys::userName);
QString kycStatus(const QJsonObject& r);
std::optional<qint64> referrerId(const QJsonObject& r);
} // namespace user

} // namespace records
