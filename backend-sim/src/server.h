#pragma once

#include "broker.h"
#include "clock.h"
#include "faults.h"
#include "idempotency.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct ServerConfig {
    quint64 seed = 0;
    QString apiKey;
    bool control = false;
    qint64 stillClockMs = 0; // > 0: the clock starts there and moves only by /control/advance
};

// An answer of a route: a JSON body (sent with "Content-Type: application/json") and a status.
struct Reply {
    Reply(int status_ = 200, QJsonValue body_ = {})
        : status(status_)
        , body(std::move(body_)) {}

    int status = 200;
    QJsonValue body;
    std::vector<std::pair<std::string, std::string>> headers; // sent beside the body

    // {"status": "ok", "data": data} plus "message" when given.
    static Reply ok(const QJsonValue& data, const QString& message = {});
    static Reply okMessage(const QString& message);
    static Reply error(int status, const QString& message);
};

struct Context {
    const httplib::Request& req;
    QJsonObject body;
    qint64 now = 0;
    Broker& broker;
    User* user = nullptr; // the bearer token's user on signed-in routes
    QString linkBase;     // "http://127.0.0.1:PORT/api"
    SimClock& clock;
    std::unique_lock<std::mutex>* lock = nullptr; // the broker's lock, held while the route runs

    // Runs slow work that touches no shared state (password hashing) with the broker's lock
    // released, so other requests are not held up behind it. Pointers into the broker may
    // be stale afterwards: look things up again.
    template <class F> void unlocked(F&& f) {
        if (!lock) {
            f();
            return;
        }
        lock->unlock();
        try {
            f();
        } catch (...) {
            lock->lock();
            throw;
        }
        lock->lock();
    }

    QString match(int i) const;
    std::optional<QString> query(const char* key) const;
    std::optional<qint64> queryInteger(const char* key) const;
    qint64 userId() const { return user->id; }
    // A "userId" in the query or body that names another user is refused with 403.
    void checkQueryUser() const;
    void checkBodyUser() const;
};

// The HTTP side of the stand-in back end: routes under "/api" with the API-key and bearer
// checks, the request log and injected faults, and the control routes under "/control".
// Every route runs with the broker locked, after the triggers caught up with the clock.
class SimServer {
public:
    enum class Access {
        open,    // no API key, no token (sign-in, registration, e-mail links)
        session, // bearer token, no API key ("/auth/me")
        apiKey,  // API key only (market data)
        user,    // API key and bearer token
    };
    using Handler = std::function<Reply(Context&)>;

    explicit SimServer(const ServerConfig& config);
    ~SimServer();

    // Binds 127.0.0.1; port 0 picks a free one. Returns the port, or -1.
    int bind(int port);
    // Serves until stop(); blocks.
    bool listen();
    void stop();
    int port() const { return port_; }

    const ServerConfig& config() const { return config_; }
    Broker& broker() { return *broker_; }
    SimClock& clock() { return clock_; }
    FaultTable& faults() { return faults_; }
    RequestLog& requestLog() { return log_; }
    IdempotencyStore& idempotency() { return idempotency_; }
    QString linkBase() const;

    void route(const char* method, const std::string& pattern, Access access, Handler handler);
    // Control routes: no key or token; only registered with the control switch.
    void control(const char* method, const std::string& pattern, Handler handler);
    // A GET outside "/api" that writes its own answer (files, redirects); logged and open to
    // faults like the API routes.
    void raw(const std::string& path,
             std::function<void(const httplib::Request&, httplib::Response&)> handler);

    // Runs a function with the broker locked (for the control routes' own needs).
    template <class F> auto locked(F&& f) {
        std::lock_guard lock(mutex_);
        return f();
    }

private:
    using RawHandler = std::function<void(const httplib::Request&, httplib::Response&)>;
    // Registers a route that takes a body: the body is read here, held to the size limit as
    // it comes (chunked bodies included), after the checks that need no body; `access` absent
    // for the fallback, which refuses nothing unread.
    void withBody(const std::string& method, const std::string& pattern,
                  std::optional<Access> access, RawHandler handler);
    // What a request is refused for before its body is read: a wrong API key, a malformed
    // "Idempotency-Key", a token that opens no session (unless a key may still owe it an
    // answer). Such a body is never read.
    std::optional<Reply> refusalBeforeReading(const httplib::Request& req, Access access);
    void dispatch(const httplib::Request& req, httplib::Response& res, Access access,
                  const Handler& handler);
    // Logs the request when `known` (a route of this server) and answers a matching fault.
    bool serveFault(const httplib::Request& req, httplib::Response& res, bool known);
    bool apiKeyValid(const httplib::Request& req) const;

    ServerConfig config_;
    SimClock clock_;
    std::mutex mutex_;
    // The first path segment of every API route ("charts" for "/charts/..."): a request under
    // one of them is logged even when its rest matches no route (a symbol the server lacks).
    std::set<std::string> routeSegments_;
    std::unique_ptr<Broker> broker_;
    FaultTable faults_;
    RequestLog log_;
    IdempotencyStore idempotency_;
    httplib::Server http_;
    int port_ = -1;
};

// Route tables, one per area of the API.
void registerAuthRoutes(SimServer& server);
void registerMarketRoutes(SimServer& server);
void registerTradingRoutes(SimServer& server);
void registerAccountRoutes(SimServer& server);
void registerAlertRoutes(SimServer& server);
void registerFundsRoutes(SimServer& server);
void registerProgrammeRoutes(SimServer& server);
void registerProfileRoutes(SimServer& server);
void registerControlRoutes(SimServer& server);
void registerUpdateRoutes(SimServer& server);
void registerKycRoutes(SimServer& server);
void registerAllRoutes(SimServer& server);

} // namespace sim
