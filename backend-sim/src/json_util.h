#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace sim {

// Largest magnitude a number in a request may have: far beyond any price, amount or volume,
// yet small enough that cents and milliseconds computed from it stay within 64 bits.
inline constexpr double kMaxRequestNumber = 1e15;
// Largest integer a double carries exactly (2^53): ids and counts beyond it are refused.
inline constexpr qint64 kMaxRequestInteger = 9007199254740992LL;

// The one checked reader that every number of a request passes: a JSON number or a numeric
// text, finite, within [min, max], and integral for checkedInteger. Anything else is a 400
// "Invalid <key>", never a cast of an out-of-range value.
double checkedNumber(const QJsonValue& value, const QString& key, double min = -kMaxRequestNumber,
                     double max = kMaxRequestNumber);
qint64 checkedInteger(const QJsonValue& value, const QString& key, qint64 min = -kMaxRequestInteger,
                      qint64 max = kMaxRequestInteger);

// Readers for request bodies. Numbers are accepted as JSON numbers or numeric texts, the way
// clients in the wild send them; anything else present is a 400 naming the key.
std::optional<double> optNumber(const QJsonObject& obj, const QString& key);
std::optional<qint64> optInteger(const QJsonObject& obj, const QString& key,
                                 qint64 min = -kMaxRequestInteger, qint64 max = kMaxRequestInteger);
std::optional<QString> optText(const QJsonObject& obj, const QString& key);
double requireNumber(const QJsonObject& obj, const QString& key);
qint64 requireInteger(const QJsonObject& obj, const QString& key);
QString requireText(const QJsonObject& obj, const QString& key);

// Parses an integer id from a path segment, query value or text field through
// checkedInteger; 400 "Invalid <what>" otherwise.
qint64 parseId(const QString& text, const QString& what);

// Rounds to a number of decimals (money to cents, prices to the instrument's digits).
double roundTo(double value, int decimals);

// ISO 8601 UTC with milliseconds, e.g. "2024-05-01T12:00:00.000Z"; sorts correctly as text.
QString isoTime(qint64 msSinceEpoch);

} // namespace sim
