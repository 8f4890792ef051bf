#pragma once

// Small JSON helpers of the desktop chart: lenient readers for stored values, checked number
// conversions, and an ordered writer. QJsonObject sorts its keys, while the chart's stored forms
// keep their keys in a fixed order, so that text is written here directly.

#include "services/json_util.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

namespace chart {

// A finite double truncated towards zero, when the result fits in qint64.
inline std::optional<qint64> truncToInt64(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    // 2^63 is exactly representable; every double below it (and at or above -2^63) fits.
    if (t >= 9223372036854775808.0 || t < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(t);
}

// A finite double rounded to the nearest integer (halves away from zero), when it fits in int.
inline std::optional<int> roundToInt(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::round(value);
    if (r > std::numeric_limits<int>::max() || r < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(r);
}

namespace json {

// A JSON number that is finite and a whole value within qint64 ("an integer").
std::optional<qint64> integerOf(const QJsonValue& value);
// A JSON number that is finite.
std::optional<double> numberOf(const QJsonValue& value);
// The value's text: a string as it is, numbers in decimal, booleans as true/false, objects and
// arrays as compact JSON, null and undefined as nothing.
std::optional<QString> textOf(const QJsonValue& value);
// An integer written as decimal digits or as hexadecimal after "0x", with an optional sign and
// surrounding spaces; nothing when the text is not such a number or does not fit in qint64.
std::optional<qint64> parseIntegerText(QStringView text);

// Appends JSON text for one value.
using ::json::appendInteger;
using ::json::appendString;
void appendNumber(QByteArray& out, double value); // shortest round-trip form; null when not finite

// Writes one JSON object with its keys in the order they are added.
class ObjectWriter {
public:
    // Writes into a buffer of its own, handed out by take().
    ObjectWriter();
    // Appends to `target`, which must outlive the writer; finish() closes the object.
    explicit ObjectWriter(QByteArray& target);
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    ObjectWriter& add(QStringView key, bool value);
    ObjectWriter& add(QStringView key, qint64 value);
    ObjectWriter& add(QStringView key, int value) { return add(key, qint64(value)); }
    ObjectWriter& add(QStringView key, quint32 value) { return add(key, qint64(value)); }
    ObjectWriter& add(QStringView key, double value);
    ObjectWriter& add(QStringView key, const QString& value) { return addText(key, value); }
    // A text literal would otherwise turn into the bool overload; use addText.
    ObjectWriter& add(QStringView key, const char* value) = delete;
    ObjectWriter& add(QStringView key, const char16_t* value) = delete;
    ObjectWriter& addText(QStringView key, QStringView value);
    // A value that is already JSON text (a nested object or array).
    ObjectWriter& addRaw(QStringView key, QByteArrayView json);
    // Closes the object.
    void finish();
    // Closes the object and returns its text (own buffer only); the writer is spent afterwards.
    QByteArray take();

private:
    void key(QStringView key);
    QByteArray own_;
    QByteArray* out_;
    bool first_ = true;
};

} // namespace json
} // namespace chart
