#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace sim {

// Readers for request bodies. Numbers are accepted as JSON numbers or numeric texts, the way
// clients in the wild send them; anything else present is a 400 naming the key.
std::optional<double> optNumber(const QJsonObject& obj, const QString& key);
std::optional<qint64> optInteger(const QJsonObject& obj, const QString& key);
std::optional<QString> optText(const QJsonObject& obj, const QString& key);
double requireNumber(const QJsonObject& obj, const QString& key);
qint64 requireInteger(const QJsonObject& obj, const QString& key);
QString requireText(const QJsonObject& obj, const QString& key);

// Parses an integer id from a path segment or query value; 400 "Invalid <what>" otherwise.
qint64 parseId(const QString& text, const QString& what);

// Rounds to a number of decimals (money to cents, prices to the instrument's digits).
double roundTo(double value, int decimals);

// ISO 8601 UTC with milliseconds, e.g. "2024-05-01T12:00:00.000Z"; sorts correctly as text.
QString isoTime(qint64 msSinceEpoch);

} // namespace sim
