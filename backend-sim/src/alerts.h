#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace sim {

struct Alert {
    qint64 id = 0;
    qint64 userId = 0;
    int instrument = 0;
    double targetPrice = 0;
    QString direction; // "ABOVE" or "BELOW"
    qint64 createdMs = 0;
    qint64 updatedMs = 0;

    QJsonObject toJson() const;
};

// Price alerts per user. They are stored and listed; firing them is the job of a push
// channel, which this terminal's platform does not have. Another user's alert id is
// reported as not found. Not thread-safe; the owner serialises access.
class AlertBook {
public:
    QJsonArray list(qint64 userId) const;
    QJsonObject create(qint64 userId, const QString& symbol, double targetPrice,
                       const QString& direction, qint64 nowMs);
    QJsonObject update(qint64 userId, qint64 alertId, double targetPrice, const QString& direction,
                       qint64 nowMs);
    void remove(qint64 userId, qint64 alertId);

private:
    Alert& owned(qint64 userId, qint64 alertId);

    QMap<qint64, Alert> alerts_;
    qint64 nextId_ = 1;
};

} // namespace sim
