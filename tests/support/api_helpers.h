#pragma once

// Small helpers of the suites that check requests and answers of ApiService.

#include "platform/backend_settings.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/json_util.h"
#include "support/sim_backend.h"
#include "support/test_support.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QString>
#include <QTcpServer>

namespace testing {

inline ApiService& api() {
    return ApiService::instance();
}

// JSON written with ' for " so that the texts stay readable in a test.
inline QString J(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"'));
}

// The compact JSON text of a value.
inline QString compact(const QJsonValue& value) {
    return QString::fromUtf8(json::encodeValue(value));
}

// The message of the ApiException a task raises, or a marker when it raises none.
template <class T> QString errorOf(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

inline QString errorOf(QCoro::Task<> task) {
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// How many more requests an injected fault will meet (0 once it is used up).
inline int faultUsesLeft(SimBackend& sim, qint64 faultId) {
    for (const QJsonValue& fault : sim.control("GET", "/faults")["faults"].toArray()) {
        if (fault["id"].toInteger() == faultId)
            return fault["count"].toInt();
    }
    return 0;
}

// Qt sends a request once more by itself when its connection closes before any byte of the
// answer; a second loss ends it. A fault that drops the connection meets both.
constexpr int dropAttempts = 2;

// A loopback port nothing listens on.
inline quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Points the back-end settings at another address (a proxy in front of the stand-in).
inline void useBaseUrl(const QString& baseUrl, const QString& apiKey) {
    platform::BackendSettings::setCurrent(platform::BackendSettings{baseUrl, apiKey, {}, {}, {}});
}

// Points the back-end settings at a loopback port nothing listens on.
inline void useClosedPort(const QString& apiKey) {
    platform::BackendSettings::setCurrent(platform::BackendSettings{
        QString("http://127.0.0.1:%1/api").arg(closedPort()), apiKey, {}, {}, {}});
}

} // namespace testing
