#pragma once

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

    int status() const { return status_; }
    const QString& message() const { return message_; }

private:
    int status_;
    QString message_;
};

} // namespace sim
