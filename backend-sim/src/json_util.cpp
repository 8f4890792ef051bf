#include "json_util.h"

#include "api_error.h"

#include <QDateTime>

#include <cmath>

namespace sim {

namespace {

std::optional<double> numberFrom(const QJsonValue& v, const QString& key) {
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isDouble()) {
        if (!std::isfinite(v.toDouble()))
            throw ApiError(400, QStringLiteral("Invalid %1").arg(key));
        return v.toDouble();
    }
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    throw ApiError(400, QStringLiteral("Invalid %1").arg(key));
}

} // namespace

std::optional<double> optNumber(const QJsonObject& obj, const QString& key) {
    return numberFrom(obj.value(key), key);
}

std::optional<qint64> optInteger(const QJsonObject& obj, const QString& key) {
    const auto d = optNumber(obj, key);
    if (!d)
        return std::nullopt;
    if (std::floor(*d) != *d || std::fabs(*d) > 9.0e15)
        throw ApiError(400, QStringLiteral("Invalid %1").arg(key));
    return static_cast<qint64>(*d);
}

std::optional<QString> optText(const QJsonObject& obj, const QString& key) {
    const QJsonValue v = obj.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (v.isString())
        return v.toString();
    if (v.isDouble()) // ids sent as numbers where text is expected
        return QString::number(static_cast<qint64>(v.toDouble()));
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

QString requireText(const QJsonObject& obj, const QString& key) {
    const auto v = optText(obj, key);
    if (!v || v->trimmed().isEmpty())
        throw ApiError(400, QStringLiteral("%1 is required").arg(key));
    return *v;
}

qint64 parseId(const QString& text, const QString& what) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ApiError(400, QStringLiteral("Invalid %1").arg(what));
    return id;
}

double roundTo(double value, int decimals) {
    const double f = std::pow(10.0, decimals);
    const double r = std::round(value * f) / f;
    return r == 0.0 ? 0.0 : r; // no "-0" in answers
}

QString isoTime(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

} // namespace sim
