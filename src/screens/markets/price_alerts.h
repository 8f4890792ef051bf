#pragma once

// The rules of the markets tab's price alerts, without widgets: how an alert record is kept,
// how a typed target reads, which price an alert is measured against, which direction a new
// alert takes and what the tab says once it is set. The back end keeps and evaluates the
// alerts; the tab only creates, lists and deletes them.

#include "providers/market_providers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace price_alerts {

inline const QString above = QStringLiteral("ABOVE");
inline const QString below = QStringLiteral("BELOW");

// One alert as the tab keeps it: "id" and "target_price" as received, "symbol" and "direction"
// as received ("" when absent), and "price", the text form of "target_price" ("" when absent).
QJsonObject alertMap(const QJsonObject& record);
QJsonArray alertMaps(const QJsonArray& records);

// The shown parts of a kept alert.
QString symbolText(const QJsonObject& alert);
QString priceText(const QJsonObject& alert);
bool pointsDown(const QJsonObject& alert);

// The id a delete sends: an integer id, else its text read as one, else 0; nothing when the
// alert has no id at all.
std::optional<qint64> deleteId(const QJsonObject& alert);

// A typed target: the trimmed text read as a decimal number; 0 when it is no finite number
// ("1,25" included).
double parseTarget(const QString& text);

// The price a new alert of "Manage Alerts" is measured against: the symbol's quote, else the
// quote of the symbol with "m" appended; its bid when above 0, else its "price"; 0 without a
// quote.
double currentPrice(const QuoteMap& quotes, const QString& symbol);

// "BELOW" for a target under a known price above 0, "ABOVE" otherwise.
QString directionFor(double target, double currentPrice);
// The quick alert's rule: "ABOVE" at or over the price handed in, else "BELOW".
QString quickDirection(double target, double price);

// The catalogue symbols that contain the typed text, upper-cased; nothing for an empty text.
QStringList suggestions(const QString& typed);

// "Alert set: EURUSD ≥ 1.09000".
QString alertSetMessage(const QString& symbol, const QString& direction, double target, int digits);

} // namespace price_alerts
