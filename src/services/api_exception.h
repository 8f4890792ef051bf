#pragma once

// The error a failed back-end operation raises. Its message is what the operation's failure rule
// gives (the server's "error" text, a fixed text of the operation, or the HTTP client's own
// description); screens show the text form without its "Exception: " prefix.

#include <QByteArray>
#include <QString>

#include <exception>

class ApiException : public std::exception {
public:
    explicit ApiException(QString message, int httpStatus = 0)
        : message_(std::move(message))
        , utf8_(message_.toUtf8())
        , httpStatus_(httpStatus) {}

    const QString& message() const { return message_; }
    // The HTTP status of the reply behind the failure, 0 when there was none.
    int httpStatus() const { return httpStatus_; }

    QString toString() const { return QStringLiteral("Exception: ") + message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
    int httpStatus_ = 0;
};
