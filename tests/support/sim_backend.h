#pragma once

// Starts the stand-in back end (backend-sim) for a test and talks to its control API.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>

namespace testing {

// One backend-sim process on a free loopback port with the control API enabled, killed
// when the object goes. Every call is synchronous: it runs a local event loop (10 s limit).
class SimBackend {
public:
    static constexpr const char* testApiKey =
        "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

    explicit SimBackend(quint64 seed = 7);
    ~SimBackend();
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    bool isRunning() const;
    quint16 port() const { return port_; }
    QString baseUrl() const; // "http://127.0.0.1:PORT/api"
    QString apiKey() const { return apiKey_; }
    QString demoEmail() const { return demoEmail_; }
    QString demoPassword() const { return demoPassword_; }

    // Sends a control request (path below "/control", e.g. "/price") and returns the answer's
    // "data" (the whole body when it has none); an undefined value on failure.
    QJsonValue control(const QByteArray& method, const QString& path, const QJsonObject& body = {});

    QJsonObject setPrice(const QString& symbol, double bid);
    QJsonObject advance(double seconds);
    QJsonArray outbox();
    qint64 injectFault(const QJsonObject& fault); // returns the fault id, 0 on failure
    void clearFaults();                           // also releases every hold
    bool removeFault(qint64 id);                  // a fault, not a hold
    // Keeps the answers of matching requests ("method" empty: any) back until release(), so a
    // test decides the order in which answers arrive. The requests are read and logged first.
    // "count" limits how many requests are held (-1: every one until released). Returns the
    // hold's id, 0 on failure.
    qint64 hold(const QString& path, const QByteArray& method = {}, int count = -1);
    // Runs the event loop until at least n requests wait on the hold (10 s limit).
    bool waitUntilHeld(qint64 holdId, int n = 1);
    // Lets the held requests go on and removes the hold; every hold when holdId is 0. Returns
    // how many requests were let go, -1 on failure.
    int release(qint64 holdId = 0);
    void freeze(bool frozen = true);
    // The last request on a path ("/trades/open" or "/api/trades/open"): "method", "path",
    // "query", "headers" (lower-case names), "body", "bodyBase64"; empty when none was seen.
    QJsonObject lastRequest(const QString& path);
    // Signs in through "/auth/login"; returns the bearer token, empty on failure.
    QString signIn(const QString& email, const QString& password);
    // A fresh funded user: "id", "email", "password", "token", "user", "accounts".
    QJsonObject createUser(const QJsonObject& options = {});

private:
    QJsonValue request(const QByteArray& method, const QString& url, const QJsonObject& body,
                       bool withBody, int* status = nullptr);

    QProcess process_;
    QNetworkAccessManager network_;
    quint16 port_ = 0;
    QString apiKey_;
    QString demoEmail_;
    QString demoPassword_;
};

} // namespace testing
