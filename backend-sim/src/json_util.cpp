/*
 * Turns request values into checked C++ values and formats numbers and times for answers. JSON
 * numbers and integers pass through checkedNumber(), which throws a 400 naming the key. The opt
 * functions report a missing or null key as nullopt, and the require functions build on them to
 * make that an error as well.
 */
#include "json_util.h"

#include "api_error.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Callers rely on this never returning: they carry on below the call as if the value were good.
[[noreturn]] void refuse(const QString& key) {
    throw ApiError(400, QStringLiteral("Invalid %1").arg(key));
}

} // namespace

// Accepts 1.5 and "1.5" alike, with both bounds inclusive; booleans, null, arrays and objects are
// refused.
double checkedNumber(const QJsonValue& value, const QString& key, double min, double max) {
    double d = 0.0;
    if (value.isDouble()) {
        d = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        // Parsing ignores the system locale, so "1,5" fails. "inf" and "nan" do parse, and the
        // finite check below has to catch them.
        d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            refuse(key);
    } else {
        refuse(key);
    }
    // NaN fails both comparisons, so it is refused with the infinities.
    if (!std::isfinite(d) || !(d >= min && d <= max))
        refuse(key);
    return d;
}

// The caller's bounds can only narrow the range of ±kMaxRequestInteger, never widen it.
qint64 checkedInteger(const QJsonValue& value, const QString& key, qint64 min, qint64 max) {
    const double d = checkedNumber(value, key, double(std::max(min, -kMaxRequestInteger)),
                                   double(std::min(max, kMaxRequestInteger)));
    // Judges the value, not its spelling: 2.0 and "2e0" pass as 2, while 2.5 is refused.
    if (std::trunc(d) != d)
        refuse(key);
    return static_cast<qint64>(d); // in range, so the conversion is exact
}

// A value that is present but malformed throws, so nullopt means only missing or null.
std::optional<double> optNumber(const QJsonObject& obj, const QString& key) {
    const QJsonValue v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return checkedNumber(v, key);
}

std::optional<qint64> optInteger(const QJsonObject& obj, const QString& key, qint64 min,
                                 qint64 max) {
    const QJsonValue v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return checkedInteger(v, key, min, max);
}

std::optional<QString> optText(const QJsonObject& obj, const QString& key) {
    const QJsonValue v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    // 42 becomes "42"; 42.5 is refused.
    if (v.isDouble()) // ids sent as numbers where text is expected
        return QString::number(checkedInteger(v, key));
    throw ApiError(400, QStringLiteral("Invalid %1").arg(key));
}

double requireNumber(const QJsonObject& obj, const QString& key) {
    const auto v = optNumber(obj, key);
    if (!v)
        throw ApiError(400, QStringLiteral("%1 is required").arg(key));
    return *v;
}

qint64 requireInteger(const QJsonObject& obj, const QString& key) {
    const auto v = optInteger(obj, key);
    if (!v)
        throw ApiError(400, QStringLiteral("%1 is required").arg(key));
    return *v;
}

// Text of spaces alone counts as missing, but accepted text is returned with its outer spaces
// intact.
QString requireText(const QJsonObject& obj, const QString& key) {
    const auto v = optText(obj, key);
    if (!v || v->trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("%1 is required").arg(key));
    return *v;
}

// The whole text must be a decimal number: " 12 " gives 12, while "12abc" or an overflow is
// refused. Zero and negative ids pass.
qint64 parseId(const QString& text, const QString& what) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id < -kMaxRequestInteger || id > kMaxRequestInteger)
        refuse(what);
    return id;
}

// Halves round away from zero. With two decimals, -0.001 rounds to -0.0, which compares equal to
// 0.0 and is replaced.
double roundTo(double value, int decimals) {
    const double f = std::pow(10.0, decimals);
    const double r = std::round(value * f) / f;
    return r == 0.0 ? 0.0 : r; // no "-0" in answers
}

// The "Z" is fixed text in the format, so the time must be built as UTC: 1500 gives
// "1970-01-01T00:00:01.500Z".
QString isoTime(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

} // namespace sim
