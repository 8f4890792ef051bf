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

// Answers a request whose body is refused or left unread, and ends its connection: what the
// client still sends is never read. cpp-httplib keeps reading a kept-alive connection after
// a handler, and would take the rest of a refused body for the next request, buffering a
// line of it however long it is. A content provider that writes the answer and then reports
// a failure is the one way to make it stop serving the connection after this answer.
void answerAndClose(const httplib::Request& req, httplib::Response& res, const Reply& reply) {
    const_cast<httplib::Request&>(req).set_header("Connection", "close");
    writeJson(res, reply.status, reply.body);
    auto text = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    res.set_content_provider(text->size(), "application/json",
                             [text](size_t offset, size_t length, httplib::DataSink& sink) {
                                 sink.write(text->data() + offset, length);
                                 return false;
                             });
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
    , clock_(config.stillClockMs)
    , broker_(std::make_unique<Broker>(config.seed, clock_.nowMs())) {
    http_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http_.set_keep_alive_timeout(kKeepAliveSeconds);
    http_.set_read_timeout(kReadTimeoutSeconds, 0);
    http_.set_write_timeout(kWriteTimeoutSeconds, 0);
    http_.set_payload_max_length(kMaxUploadBytes);

    http_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.content_provider_) // answerAndClose() wrote its own answer
            return;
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
        // cpp-httplib answers a client that accepts brotli (Qt's does) with brotli at its
        // slowest quality: seconds of this process's CPU for a list of a few hundred kilobytes,
        // which the terminal would wait for. gzip, which it takes next, costs milliseconds.
        const std::string accepted = req.get_header_value("Accept-Encoding");
        if (!accepted.empty()) {
            request.headers.erase("Accept-Encoding");
            if (accepted.find("gzip") != std::string::npos)
                request.set_header("Accept-Encoding", "gzip");
        }
        const bool upload = req.path == kUploadPath;
        // cpp-httplib files a multipart body's parts by name and loses their order, and its
        // content readers would hand them to a receiver the routes do not give; the routes read
        // a form themselves (the upload), so every route gets the body as it came.
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("multipart/", 0) == 0) {
            request.headers.erase("Content-Type");
            request.set_header(kFormTypeHeader, type);
            request.set_header("Content-Type", "application/octet-stream");
        }
        const bool chunked = req.has_header("Transfer-Encoding");
        if (!req.has_header("Content-Length") && !chunked)
            request.set_header("Content-Length", "0");
        if (req.has_header("Content-Length")) {
            const auto length = contentLength(req);
            if (!length || *length > (upload ? kMaxUploadBytes : kMaxBodyBytes)) {
                answerAndClose(req, res,
                               length
                                   ? Reply::error(413, QStringLiteral("Request body too large"))
                                   : Reply::error(400, QStringLiteral("Invalid Content-Length")));
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        // No route reads the body of a read, and cpp-httplib leaves it on the connection.
        if ((req.method == "GET" || req.method == "HEAD") &&
            (chunked || contentLength(req).value_or(0) > 0)) {
            answerAndClose(req, res, Reply::error(400, QStringLiteral("A read has no body")));
            return httplib::Server::HandlerResponse::Handled;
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
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"})
        withBody(method, ".*", std::nullopt, fallback);
}

void SimServer::withBody(const std::string& method, const std::string& pattern,
                         std::optional<Access> access, RawHandler handler) {
    auto fn = [this, access, handler](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& reader) {
        if (access) {
            if (const auto refusal = refusalBeforeReading(req, *access)) {
                answerAndClose(req, res, *refusal);
                return;
            }
        }
        const size_t limit = req.path == kUploadPath ? kMaxUploadBytes : kMaxBodyBytes;
        auto& body = const_cast<httplib::Request&>(req).body;
        if (const auto length = contentLength(req))
            body.reserve(size_t(*length)); // checked against the limit before routing
        bool tooLarge = false;
        // Chunked bodies declare no length: they are counted as they come, and reading stops
        // as soon as one passes the limit.
        const bool read = reader([&](const char* data, size_t n) {
            if (n > limit - body.size()) {
                tooLarge = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (!read) {
            body.clear();
            body.shrink_to_fit();
            answerAndClose(req, res,
                           tooLarge ? Reply::error(413, QStringLiteral("Request body too large"))
                                    : Reply::error(400, QStringLiteral("Unreadable request body")));
            return;
        }
        if (req.has_header(kFormTypeHeader)) { // the body is read: the form's type goes back
            auto& request = const_cast<httplib::Request&>(req);
            const std::string type = req.get_header_value(kFormTypeHeader);
            request.headers.erase(kFormTypeHeader);
            request.headers.erase("Content-Type");
            request.set_header("Content-Type", type);
        }
        handler(req, res);
    };
    if (method == "POST")
        http_.Post(pattern, fn);
    else if (method == "PUT")
        http_.Put(pattern, fn);
    else if (method == "PATCH")
        http_.Patch(pattern, fn);
    else if (method == "DELETE")
        http_.Delete(pattern, fn);
}

std::optional<Reply> SimServer::refusalBeforeReading(const httplib::Request& req, Access access) {
    const bool needsKey = access == Access::apiKey || access == Access::user;
    const bool needsToken = access == Access::session || access == Access::user;
    std::optional<Reply> refusal;
    if (needsKey && !apiKeyValid(req))
        refusal = Reply::error(401, QStringLiteral("Invalid API key"));
    else if (!IdempotencyStore::keyHeaderValid(req))
        refusal = Reply::error(400, QStringLiteral("Invalid Idempotency-Key"));
    else if (needsToken && !IdempotencyStore::hasKeyHeader(req)) {
        // With a key, a token that no longer opens a session may still be owed the answer
        // of the request that ended it: that is decided once the body is read.
        std::lock_guard lock(mutex_);
        if (!broker_->users.userForToken(bearerToken(req), clock_.nowMs()))
            refusal = Reply::error(401, QStringLiteral("Unauthorized"));
    }
    if (refusal) // seen, with the body it was not sent to read
        log_.record(req, clock_.nowMs());
    return refusal;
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
        if (!serveFault(req, res, true))
            dispatch(req, res, access, handler);
    };
    const std::string m(method);
    const std::string full = "/api" + pattern;
    if (m == "GET")
        http_.Get(full, fn);
    else
        withBody(m, full, access, fn);
}

void SimServer::control(const char* method, const std::string& pattern, Handler handler) {
    auto fn = [this, handler](const httplib::Request& req, httplib::Response& res) {
        dispatch(req, res, Access::open, handler);
    };
    const std::string m(method);
    const std::string full = "/control" + pattern;
    if (m == "GET")
        http_.Get(full, fn);
    else
        withBody(m, full, Access::open, fn);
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
    const bool needsToken = access == Access::session || access == Access::user;
    // The app's key is the same on every copy of a request, so it is checked first.
    if ((access == Access::apiKey || access == Access::user) && !apiKeyValid(req)) {
        writeJson(res, 401, Reply::error(401, QStringLiteral("Invalid API key")).body);
        return;
    }

    Reply reply;
    {
        std::unique_lock lock(mutex_);
        const qint64 now = clock_.nowMs();
        broker_->evaluate(now);
        Context ctx{req, {}, now, *broker_, nullptr, linkBase(), clock_, &lock};
        try {
            const QString token = bearerToken(req);
            // Once the broker's lock was let go, other requests may have moved the clock on or
            // ended the session: the action starts from the broker as it is then.
            bool letGo = false;
            const auto unlocked = [&](const std::function<void()>& wait) {
                ctx.unlocked(wait);
                letGo = true;
            };
            // Everything the request is judged by besides its key happens here, after the key
            // was looked up: a repeat of a request that succeeded gets its answer even when the
            // first copy spent the token, code or password that the repeat presents again.
            const auto act = [&] {
                if (takesJsonBody(req)) {
                    QJsonParseError err{};
                    const QJsonDocument doc =
                        QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &err);
                    if (err.error != QJsonParseError::NoError || !doc.isObject())
                        throw ApiError(400, QStringLiteral("Invalid JSON body"));
                    ctx.body = doc.object();
                }
                const QString method = QString::fromStdString(req.method);
                const QString path = QString::fromStdString(req.path);
                if (faults_.holdsWhileActing(method, path))
                    unlocked([&] { faults_.holdWhileActing(method, path); });
                if (letGo) {
                    ctx.now = clock_.nowMs();
                    broker_->evaluate(ctx.now);
                }
                if (needsToken) {
                    ctx.user = broker_->users.userForToken(token, ctx.now);
                    if (!ctx.user)
                        throw ApiError(401, QStringLiteral("Unauthorized"));
                }
                return handler(ctx);
            };
            const QByteArray scope = needsToken ? IdempotencyStore::scopeOf(token) : QByteArray();
            reply = idempotency_.run(req, scope, now, act, unlocked);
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
