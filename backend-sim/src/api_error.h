#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace sim {

// A refusal that reaches the client as {"status": "error", "error": message} with the given
// HTTP status. Thrown by the broker logic, caught once in the HTTP layer.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const QString& message)
        : std::runtime_error(message.toStdString())
        , status_(status)
        , message_(message) {}
    // With keys the answer carries beside "status" and "error".
    ApiError(int status, const QString& message, const QJsonObject& extra)
        : ApiError(status, message) {
        extra_ = extra;
    }

    int status() const { return status_; }
    const QString& message() const { return message_; }
    const QJsonObject& extra() const { return extra_; }

private:
    int status_;
    QString message_;
    QJsonObject extra_;
};

} // namespace sim
