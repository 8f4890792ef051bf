#pragma once

// The error a failed back-end operation raises. Its message is what the operation's failure rule
// gives (the server's "error" text, a fixed text of the operation, or the HTTP client's own
// description); screens show the text form without its "Exception: " prefix.

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

// An answer by which the back end says that it did not carry the request out: a 4xx other than
// 408 (time-out) and 429 (too many requests), and other than a 409 that does not say why or says
// "Request in progress" (the first request with the same key is still running and may act). A
// 409 with another reason ("You have already joined this contest") is a refusal like any 4xx.
inline bool isRefusalAnswer(int httpStatus, const QString& error) {
    if (httpStatus == 409)
        return !error.trimmed().isEmpty() && error != QLatin1String("Request in progress");
    return httpStatus >= 400 && httpStatus < 500 && httpStatus != 408 && httpStatus != 429;
}

class ApiException : public std::exception {
public:
    // `refused` says whether the back end definitely refused the request; unless given, whether
    // the status and the message make a refusal by isRefusalAnswer().
    explicit ApiException(QString message, int httpStatus = 0,
                          std::optional<bool> refused = std::nullopt)
        : message_(std::move(message))
        , utf8_(message_.toUtf8())
        , httpStatus_(httpStatus)
        , refused_(refused.value_or(isRefusalAnswer(httpStatus, message_))) {}

    const QString& message() const { return message_; }
    // The HTTP status of the reply behind the failure, 0 when there was none.
    int httpStatus() const { return httpStatus_; }
    // The back end answered and did not carry the request out. Otherwise (no answer, a time-out,
    // a server error, an answer that cannot be read) what it did is not known: an action may
    // have been carried out.
    bool isDefiniteRefusal() const { return refused_; }

    QString toString() const { return QStringLiteral("Exception: ") + message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    int httpStatus_ = 0;
    bool refused_ = false;
};
