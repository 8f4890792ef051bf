#include "server.h"

#include "api_error.h"
#include "json_util.h"

#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace sim {

namespace {

// Limits a real server has, so a few hostile clients cannot starve the others.
constexpr size_t kMaxBodyBytes = 1024 * 1024;
// The document upload takes pictures of up to 10 MB; a little above that still reaches the route,
// so that it can say why it refuses.
constexpr size_t kMaxUploadBytes = 16 * 1024 * 1024;
const std::string kUploadPath = "/api/kyc/submit";
// Where a multipart form's own Content-Type waits while cpp-httplib reads the body (see the
// pre-routing handler).
constexpr const char* kFormTypeHeader = "X-Sim-Form-Type";
// Workers serve one connection each: enough for the terminal's connections plus dozens of
// idle or half-open ones, which the read and keep-alive time-outs free again.
constexpr size_t kWorkers = 128;
constexpr time_t kReadTimeoutSeconds = 2;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr time_t kKeepAliveSeconds = 5;

// The declared body length, or nullopt when the header is not a plain decimal number.
std::optional<unsigned long long> contentLength(const httplib::Request& req) {
    const std::string text = req.get_header_value("Content-Length");
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(text);
}

void writeJson(httplib::Response& res, int status, const QJsonValue& body) {
    res.status = status;
    QByteArray text;
    if (body.isObject())
        text = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        text = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else if (!body.isUndefined())
        text = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    if (text.isEmpty() && status == 204)
        return;
    res.set_content(text.toStdString(), "application/json");
}

bool constantTimeEquals(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString bearerToken(const httplib::Request& req) {
    const QString h = QString::fromStdString(req.get_header_value("Authorization")).trimmed();
    if (!h.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return {};
    return h.mid(7).trimmed();
}

bool takesJsonBody(const httplib::Request& req) {
    if (req.body.empty())
        return false;
    const std::string type = req.get_header_value("Content-Type");
    // Only the media type counts: a multipart boundary may hold any letters.
    return type.empty() || type.substr(0, type.find(';')).find("json") != std::string::npos;
}

} // namespace

Reply Reply::ok(const QJsonValue& data, const QString& message) {
    QJsonObject o{{"status", "ok"}, {"data", data}};
    if (!message.isEmpty())
        o.insert("message", message);
    return Reply{200, o};
}

Reply Reply::okMessage(const QString& message) {
    return Reply{200, QJsonObject{{"status", "ok"}, {"message", message}}};
}

Reply Reply::error(int status, const QString& message) {
    return Reply{status, QJsonObject{{"status", "error"}, {"error", message}}};
}

QString Context::match(int i) const {
    return i < int(req.matches.size()) ? QString::fromStdString(req.matches[i].str()) : QString();
}

std::optional<QString> Context::query(const char* key) const {
    if (!req.has_param(key))
        return std::nullopt;
    return QString::fromStdString(req.get_param_value(key));
}

std::optional<qint64> Context::queryInteger(const char* key) const {
    const auto v = query(key);
    if (!v)
        return std::nullopt;
    return parseId(*v, QString::fromLatin1(key));
}

void Context::checkQueryUser() const {
    const auto claimed = queryInteger("userId");
    if (claimed && *claimed != user->id)
        throw ApiError(403, QStringLiteral("Forbidden"));
}

void Context::checkBodyUser() const {
    const auto claimed = optInteger(body, QStringLiteral("userId"));
    if (claimed && *claimed != user->id)
        throw ApiError(403, QStringLiteral("Forbidden"));
}

SimServer::SimServer(const ServerConfig& config)
    : config_(config)
    , broker_(std::make_unique<Broker>(config.seed, clock_.nowMs())) {
    http_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http_.set_keep_alive_timeout(kKeepAliveSeconds);
    http_.set_read_timeout(kReadTimeoutSeconds, 0);
    http_.set_write_timeout(kWriteTimeoutSeconds, 0);
    http_.set_payload_max_length(kMaxUploadBytes);

    http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 404 && res.body.empty())
            writeJson(res, 404, Reply::error(404, QStringLiteral("Not found")).body);
        else if (res.status == 413 && res.body.empty())
            writeJson(res, 413, Reply::error(413, QStringLiteral("Request body too large")).body);
    });
    http_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            writeJson(res, 500, Reply::error(500, QStringLiteral("Internal server error")).body);
        });

    // A request with neither Content-Length nor chunked encoding has an empty body (RFC 9112,
    // 6.3), which is how Qt sends a POST without data; this cpp-httplib would wait for a body
    // until its read time-out and then answer 400, so such requests get an explicit length.
    // This runs after the headers and before the body is read, so a body above the limit is
    // refused at once without being read or stored; the answer says "Connection: close", and
    // the connection ends when the client stops sending (or the read time-out passes).
    http_.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        auto& request = const_cast<httplib::Request&>(req);
        request.headers.erase(kFormTypeHeader);
        const bool upload = req.path == kUploadPath;
        // cpp-httplib files a multipart body's parts by name and loses their order; the upload
        // route reads the form itself, so it gets the body as it came.
        if (upload) {
            const std::string type = req.get_header_value("Content-Type");
            if (type.rfind("multipart/", 0) == 0) {
                request.headers.erase("Content-Type");
                request.set_header(kFormTypeHeader, type);
                request.set_header("Content-Type", "application/octet-stream");
            }
        }
        if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
            request.set_header("Content-Length", "0");
        if (req.has_header("Content-Length")) {
            const auto length = contentLength(req);
            if (!length || *length > (upload ? kMaxUploadBytes : kMaxBodyBytes)) {
                request.set_header("Connection", "close");
                const Reply refusal =
                    length ? Reply::error(413, QStringLiteral("Request body too large"))
                           : Reply::error(400, QStringLiteral("Invalid Content-Length"));
                writeJson(res, refusal.status, refusal.body);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    registerAllRoutes(*this);

    // Last, so every real route matches first: unknown paths still count as requests that
    // tests can see and fault, and answer 404 in JSON.
    const auto fallback = [this](const httplib::Request& req, httplib::Response& res) {
        const std::string& path = req.path;
        const bool api = path.rfind("/api/", 0) == 0;
        const bool knownArea =
            api && routeSegments_.count(path.substr(5, path.find('/', 5) - 5)) > 0;
        if (api && serveFault(req, res, knownArea))
            return;
        writeJson(res, 404, Reply::error(404, QStringLiteral("Not found")).body);
    };
    http_.Get(".*", fallback);
    http_.Post(".*", fallback);
    http_.Put(".*", fallback);
    http_.Patch(".*", fallback);
    http_.Delete(".*", fallback);
}

// Runs in the route, not before routing: only then has cpp-httplib read the request body,
// and leaving a body unread would garble the next request on a kept-alive connection.
bool SimServer::serveFault(const httplib::Request& req, httplib::Response& res, bool known) {
    const QString path = QString::fromStdString(req.path);
    // Only routes the server has are logged: unknown paths are endless and would fill it.
    if (known)
        log_.record(req, clock_.nowMs());
    const auto fault = faults_.take(QString::fromStdString(req.method), path);
    if (!fault)
        return false;
    if (fault->kind.isEmpty() && fault->status == 0) { // a delay only
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        return false;
    }
    applyFault(*fault, req, res);
    return true;
}

SimServer::~SimServer() {
    stop();
}

int SimServer::bind(int port) {
    if (port == 0)
        port_ = http_.bind_to_any_port("127.0.0.1");
    else
        port_ = http_.bind_to_port("127.0.0.1", port) ? port : -1;
    return port_;
}

bool SimServer::listen() {
    return http_.listen_after_bind();
}

void SimServer::stop() {
    if (http_.is_running())
        http_.stop();
}

QString SimServer::linkBase() const {
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port_);
}

bool SimServer::apiKeyValid(const httplib::Request& req) const {
    if (!req.has_header("x-api-key"))
        return false;
    return constantTimeEquals(req.get_header_value("x-api-key"), config_.apiKey.toStdString());
}

void SimServer::route(const char* method, const std::string& pattern, Access access,
                      Handler handler) {
    routeSegments_.insert(pattern.substr(1, pattern.find('/', 1) - 1));
    auto fn = [this, access, handler](const httplib::Request& req, httplib::Response& res) {
        if (req.has_header(kFormTypeHeader)) { // the body is read: the form's type goes back
            auto& request = const_cast<httplib::Request&>(req);
            const std::string type = req.get_header_value(kFormTypeHeader);
            request.headers.erase(kFormTypeHeader);
            request.headers.erase("Content-Type");
            request.set_header("Content-Type", type);
        }
        if (!serveFault(req, res, true))
            dispatch(req, res, access, handler);
    };
    const std::string m(method);
    const std::string full = "/api" + pattern;
    if (m == "GET")
        http_.Get(full, fn);
    else if (m == "POST")
        http_.Post(full, fn);
    else if (m == "PUT")
        http_.Put(full, fn);
    else if (m == "PATCH")
        http_.Patch(full, fn);
    else if (m == "DELETE")
        http_.Delete(full, fn);
}

void SimServer::control(const char* method, const std::string& pattern, Handler handler) {
    auto fn = [this, handler](const httplib::Request& req, httplib::Response& res) {
        dispatch(req, res, Access::open, handler);
    };
    const std::string m(method);
    const std::string full = "/control" + pattern;
    if (m == "GET")
        http_.Get(full, fn);
    else if (m == "POST")
        http_.Post(full, fn);
    else if (m == "DELETE")
        http_.Delete(full, fn);
}

void SimServer::raw(const std::string& path,
                    std::function<void(const httplib::Request&, httplib::Response&)> handler) {
    http_.Get(path, [this, handler](const httplib::Request& req, httplib::Response& res) {
        if (!serveFault(req, res, true))
            handler(req, res);
    });
}

void SimServer::dispatch(const httplib::Request& req, httplib::Response& res, Access access,
                         const Handler& handler) {
    if ((access == Access::apiKey || access == Access::user) && !apiKeyValid(req)) {
        writeJson(res, 401, Reply::error(401, QStringLiteral("Invalid API key")).body);
        return;
    }
    QJsonObject body;
    if (takesJsonBody(req)) {
        QJsonParseError err{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            writeJson(res, 400, Reply::error(400, QStringLiteral("Invalid JSON body")).body);
            return;
        }
        body = doc.object();
    }

    Reply reply;
    {
        std::unique_lock lock(mutex_);
        const qint64 now = clock_.nowMs();
        broker_->evaluate(now);
        Context ctx{req, body, now, *broker_, nullptr, linkBase(), clock_, &lock};
        try {
            if (access == Access::session || access == Access::user) {
                ctx.user = broker_->users.userForToken(bearerToken(req), now);
                if (!ctx.user)
                    throw ApiError(401, QStringLiteral("Unauthorized"));
            }
            // Once the broker's lock was let go, other requests may have moved the clock on or
            // ended the session: the action starts from the broker as it is then.
            bool letGo = false;
            const auto unlocked = [&](const std::function<void()>& wait) {
                ctx.unlocked(wait);
                letGo = true;
            };
            const auto act = [&] {
                const QString method = QString::fromStdString(req.method);
                const QString path = QString::fromStdString(req.path);
                if (faults_.holdsWhileActing(method, path))
                    unlocked([&] { faults_.holdWhileActing(method, path); });
                if (letGo) {
                    ctx.now = clock_.nowMs();
                    broker_->evaluate(ctx.now);
                    if (ctx.user) {
                        ctx.user = broker_->users.userForToken(bearerToken(req), ctx.now);
                        if (!ctx.user)
                            throw ApiError(401, QStringLiteral("Unauthorized"));
                    }
                }
                return handler(ctx);
            };
            reply = idempotency_.run(req, ctx.user ? ctx.user->id : 0, now, act, unlocked);
        } catch (const ApiError& e) {
            reply = Reply::error(e.status(), e.message());
            QJsonObject body = reply.body.toObject();
            for (auto it = e.extra().begin(); it != e.extra().end(); ++it)
                body.insert(it.key(), it.value());
            reply.body = body;
        } catch (const std::exception&) {
            reply = Reply::error(500, QStringLiteral("Internal server error"));
        }
    }
    writeJson(res, reply.status, reply.body);
    for (const auto& [name, value] : reply.headers)
        res.set_header(name, value);
}

void registerAllRoutes(SimServer& server) {
    registerAuthRoutes(server);
    registerMarketRoutes(server);
    registerTradingRoutes(server);
    registerAccountRoutes(server);
    registerAlertRoutes(server);
    registerFundsRoutes(server);
    registerProgrammeRoutes(server);
    registerProfileRoutes(server);
    registerUpdateRoutes(server);
    registerKycRoutes(server);
    if (server.config().control)
        registerControlRoutes(server);
}

} // namespace sim
