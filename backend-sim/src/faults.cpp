#include "faults.h"

#include "api_error.h"
#include "json_util.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace sim {

namespace {

QString normalisedPath(const QString& path) {
    QString p = path.trimmed();
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    // The updater's files and the promotions' pictures live beside the API, under "/win" and
    // "/media".
    if (p.startsWith(QLatin1String("/win/")) || p.startsWith(QLatin1String("/media/")))
        return p;
    if (!p.startsWith(QLatin1String("/api/")) && p != QLatin1String("/api") &&
        !p.startsWith(QLatin1String("/api*")))
        p.prepend(QStringLiteral("/api"));
    return p;
}

int portOf(const sockaddr_storage& ss) {
    if (ss.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(ss).sin_port);
    if (ss.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
    return -1;
}

// cpp-httplib does not hand the connection to a handler. The socket is found among the
// process's descriptors by its two ports and shut, so the client sees the connection end
// without a single byte of answer.
void dropConnection(const httplib::Request& req) {
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t ll = sizeof local, pl = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) != 0)
            continue;
        if (portOf(local) == req.local_port && portOf(peer) == req.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

const QString kRedacted = QStringLiteral("[redacted]");

bool isSecretName(const QString& name) {
    static const char* const kWords[] = {"password", "secret", "token", "code"};
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* word) {
        return name.contains(QLatin1String(word), Qt::CaseInsensitive);
    });
}

bool isOneOf(char c, const char* set) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// The end of the JSON string that opens at `at` (the index after its closing quote).
qsizetype endOfString(const QByteArray& text, qsizetype at) {
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return text.size();
}

// The end of the JSON value that starts at `at`: a string, a nested object or list, or a
// number or literal.
qsizetype endOfValue(const QByteArray& text, qsizetype at) {
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return endOfString(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        for (qsizetype i = at; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"')
                i = endOfString(text, i) - 1;
            else if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
        }
        return text.size();
    }
    qsizetype i = at;
    while (i < text.size() && !isOneOf(text[i], ",}] \t\r\n"))
        ++i;
    return i;
}

// `text` (well-formed JSON) with the value of every key that names a secret replaced by
// "[redacted]", at any depth. Everything else stays byte for byte as sent, so tests still see
// the order and the spelling of what a client sent.
QByteArray redactedJson(const QByteArray& text, bool& changed) {
    QByteArray out;
    out.reserve(text.size());
    QVector<char> open;     // the brackets entered, innermost last
    bool expectKey = false; // inside an object, before a key
    for (qsizetype i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"' && expectKey && !open.isEmpty() && open.last() == '{') {
            const qsizetype keyEnd = endOfString(text, i);
            const QByteArray rawKey = text.mid(i, keyEnd - i);
            const QString key =
                QJsonDocument::fromJson("[" + rawKey + "]").array().at(0).toString();
            out += rawKey;
            i = keyEnd;
            while (i < text.size() && text[i] != ':')
                out += text[i++];
            if (i < text.size())
                out += text[i++];
            while (i < text.size() && isOneOf(text[i], " \t\r\n"))
                out += text[i++];
            expectKey = false;
            if (isSecretName(key)) {
                out += "\"" + kRedacted.toUtf8() + "\"";
                i = endOfValue(text, i);
                changed = true;
            }
            continue;
        }
        if (c == '"') {
            const qsizetype stringEnd = endOfString(text, i);
            out += text.mid(i, stringEnd - i);
            i = stringEnd;
            continue;
        }
        if (c == '{' || c == '[') {
            open.append(c);
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            if (!open.isEmpty())
                open.removeLast();
        } else if (c == ',') {
            expectKey = !open.isEmpty() && open.last() == '{';
        }
        out += c;
        ++i;
    }
    return out;
}

// The body as the log keeps it: a JSON body with its secrets replaced. A body that claims to
// be JSON but cannot be read, and mentions a secret's name, is kept as a whole "[redacted]":
// what it holds cannot be told apart.
QByteArray loggedBody(const httplib::Request& req, qsizetype limit) {
    const std::string type = req.get_header_value("Content-Type");
    const auto start = req.body.find_first_not_of(" \t\r\n");
    const bool json =
        type.substr(0, type.find(';')).find("json") != std::string::npos ||
        (start != std::string::npos && (req.body[start] == '{' || req.body[start] == '['));
    if (!json)
        return QByteArray::fromStdString(req.body.substr(0, size_t(limit)));
    const QByteArray body = QByteArray::fromStdString(req.body);
    QJsonParseError err{};
    QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        return isSecretName(QString::fromUtf8(body)) ? kRedacted.toUtf8() : body.left(limit);
    bool changed = false;
    const QByteArray redacted = redactedJson(body, changed);
    return (changed ? redacted : body).left(limit);
}

} // namespace

bool Fault::matches(const QString& m, const QString& p) const {
    if (remaining == 0)
        return false;
    if (!method.isEmpty() && method.compare(m, Qt::CaseInsensitive) != 0)
        return false;
    if (path.endsWith(QLatin1Char('*')))
        return p.startsWith(path.chopped(1));
    return p == path;
}

QJsonObject Fault::toJson() const {
    QJsonObject o{{"id", id},         {"path", path}, {"method", method}, {"delayMs", delayMs},
                  {"status", status}, {"kind", kind}, {"body", body},     {"count", remaining}};
    if (kind == QLatin1String("hold")) {
        o.insert("waiting", waiting);
        o.insert("acting", acting);
    }
    return o;
}

Fault Fault::fromJson(const QJsonObject& o) {
    Fault f;
    f.path = normalisedPath(requireText(o, QStringLiteral("path")));
    f.method = optText(o, QStringLiteral("method")).value_or(QString()).toUpper();
    f.delayMs = int(optInteger(o, QStringLiteral("delayMs"), 0, 600000).value_or(0));
    f.status = int(optInteger(o, QStringLiteral("status"), 0, 599).value_or(0));
    f.kind = optText(o, QStringLiteral("kind")).value_or(QString());
    f.body = optText(o, QStringLiteral("body")).value_or(QString());
    f.contentType = optText(o, QStringLiteral("contentType")).value_or(QString());
    f.contentEncoding = optText(o, QStringLiteral("contentEncoding")).value_or(QString());
    f.remaining = int(optInteger(o, QStringLiteral("count"), -1, 1000000000).value_or(-1));
    static const QStringList kinds{QString(), "html",        "malformed", "truncated",
                                   "drop",    "statusError", "hold"};
    if (!kinds.contains(f.kind))
        throw ApiError(400, QStringLiteral("Unknown fault kind"));
    if (f.status != 0 && (f.status < 100 || f.status > 599))
        throw ApiError(400, QStringLiteral("Invalid status"));
    const QJsonValue acting = o.value("acting");
    if (!acting.isUndefined() && !acting.isBool())
        throw ApiError(400, QStringLiteral("acting must be true or false"));
    f.acting = acting.toBool();
    if (f.acting && f.kind != QLatin1String("hold"))
        throw ApiError(400, QStringLiteral("Only a hold can wait while acting"));
    if (f.delayMs < 0 || f.remaining == 0 || f.remaining < -1)
        throw ApiError(400, QStringLiteral("Invalid fault"));
    if (f.kind.isEmpty() && f.status == 0 && f.delayMs == 0)
        throw ApiError(400, QStringLiteral("A fault needs a kind, a status or a delay"));
    return f;
}

qint64 FaultTable::add(Fault f) {
    std::lock_guard lock(mutex_);
    f.id = nextId_++;
    faults_.append(f);
    return f.id;
}

void FaultTable::clear() {
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
    }
    released_.notify_all();
}

int FaultTable::release(qint64 id) {
    int letGo = 0;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        for (int i = faults_.size() - 1; i >= 0; --i) {
            const Fault& f = faults_[i];
            if (f.kind != QLatin1String("hold") || (id != 0 && f.id != id))
                continue;
            found = true;
            letGo += f.waiting;
            faults_.removeAt(i);
        }
    }
    released_.notify_all();
    return found || id == 0 ? letGo : -1;
}

bool FaultTable::remove(qint64 id) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < faults_.size(); ++i) {
        if (faults_[i].id == id && faults_[i].kind != QLatin1String("hold")) {
            faults_.removeAt(i);
            return true;
        }
    }
    return false;
}

bool FaultTable::holds(qint64 id) const {
    return std::any_of(faults_.begin(), faults_.end(), [id](const Fault& f) { return f.id == id; });
}

QJsonObject FaultTable::list() const {
    std::lock_guard lock(mutex_);
    QJsonArray a;
    for (const auto& f : faults_)
        a.append(f.toJson());
    return QJsonObject{{"faults", a}};
}

void FaultTable::waitOnHolds(std::unique_lock<std::mutex>& lock, const QString& method,
                             const QString& path, bool acting) {
    // A test that forgets to release a hold must not keep a worker (and the server's shutdown)
    // waiting for ever.
    constexpr auto holdLimit = std::chrono::minutes(2);
    QVector<qint64> passed;
    for (;;) {
        const auto hold = std::find_if(faults_.begin(), faults_.end(), [&](const Fault& f) {
            return f.kind == QLatin1String("hold") && f.acting == acting &&
                   f.matches(method, path) && !passed.contains(f.id);
        });
        if (hold == faults_.end())
            return;
        const qint64 id = hold->id;
        if (hold->remaining > 0)
            --hold->remaining; // the hold stays listed, with its waiting count, until released
        ++hold->waiting;
        released_.wait_for(lock, holdLimit, [this, id] { return !holds(id); });
        for (Fault& f : faults_)
            if (f.id == id)
                --f.waiting; // timed out: the request goes on past this hold
        passed.append(id);
    }
}

std::optional<Fault> FaultTable::take(const QString& method, const QString& path) {
    std::unique_lock lock(mutex_);
    // Holds come before any fault, whatever the order they were added in: a test may hold a
    // path that it also counts or breaks.
    waitOnHolds(lock, method, path, false);
    for (int i = 0; i < faults_.size(); ++i) {
        Fault& f = faults_[i];
        if (f.kind == QLatin1String("hold") || !f.matches(method, path))
            continue;
        const Fault used = f;
        if (f.remaining > 0 && --f.remaining == 0)
            faults_.removeAt(i);
        return used;
    }
    return std::nullopt;
}

bool FaultTable::holdsWhileActing(const QString& method, const QString& path) const {
    std::lock_guard lock(mutex_);
    return std::any_of(faults_.begin(), faults_.end(), [&](const Fault& f) {
        return f.kind == QLatin1String("hold") && f.acting && f.matches(method, path);
    });
}

void FaultTable::holdWhileActing(const QString& method, const QString& path) {
    std::unique_lock lock(mutex_);
    waitOnHolds(lock, method, path, true);
}

void RequestLog::record(const httplib::Request& req, qint64 nowMs) {
    QJsonObject headers;
    for (const auto& [name, value] : req.headers) {
        const QString key = QString::fromStdString(name).toLower();
        // cpp-httplib files the socket's addresses among the headers; they were not sent.
        if (key == QLatin1String("remote_addr") || key == QLatin1String("remote_port") ||
            key == QLatin1String("local_addr") || key == QLatin1String("local_port"))
            continue;
        // Credentials are not kept: the log is read by tests and shown to whoever asks.
        const QString v = key == QLatin1String("authorization") || key == QLatin1String("x-api-key")
                              ? kRedacted
                              : QString::fromStdString(value);
        headers.insert(key, headers.contains(key) ? headers.value(key).toString() + ", " + v : v);
    }
    QJsonObject query;
    for (const auto& [name, value] : req.params)
        query.insert(QString::fromStdString(name), QString::fromStdString(value));
    const QByteArray body = loggedBody(req, maxBodyBytes);
    const QString path = QString::fromStdString(req.path);
    QJsonObject rec{
        {"method", QString::fromStdString(req.method)},
        {"path", path},
        {"target", QString::fromStdString(req.target)},
        {"query", query},
        {"headers", headers},
        {"body", QString::fromUtf8(body)},
        {"bodyBase64", QString::fromLatin1(body.toBase64())},
        {"time", isoTime(nowMs)},
    };
    std::lock_guard lock(mutex_);
    if (last_.contains(path))
        order_.removeOne(path);
    last_.insert(path, rec);
    order_.append(path);
    while (order_.size() > maxPaths)
        last_.remove(order_.takeFirst());
}

int RequestLog::size() const {
    std::lock_guard lock(mutex_);
    return int(last_.size());
}

std::optional<QJsonObject> RequestLog::last(const QString& path) const {
    std::lock_guard lock(mutex_);
    auto it = last_.find(normalisedPath(path));
    if (it == last_.end())
        return std::nullopt;
    return it.value();
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    last_.clear();
    order_.clear();
}

void applyFault(const Fault& f, const httplib::Request& req, httplib::Response& res) {
    if (f.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(f.delayMs));
    QString body = f.body;
    QString type = f.contentType.isEmpty() ? QStringLiteral("application/json") : f.contentType;
    int status = f.status;
    if (f.kind == QLatin1String("drop")) {
        dropConnection(req);
        res.status = 500;
        return;
    }
    if (f.kind == QLatin1String("html")) {
        status = status ? status : 502;
        if (body.isEmpty())
            body = QStringLiteral("<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title>"
                                  "</head><body><h1>Bad Gateway</h1><p>The upstream server "
                                  "did not answer.</p></body></html>\n");
        if (f.contentType.isEmpty())
            type = QStringLiteral("text/html; charset=utf-8");
    } else if (f.kind == QLatin1String("malformed")) {
        status = status ? status : 200;
        if (body.isEmpty())
            body = QStringLiteral("{\"status\": \"ok\", \"data\": [oops, }");
    } else if (f.kind == QLatin1String("truncated")) {
        status = status ? status : 200;
        if (body.isEmpty())
            body =
                QStringLiteral("{\"status\":\"ok\",\"data\":[{\"symbol\":\"EURUSD\",\"bid\":1.08");
    } else if (f.kind == QLatin1String("statusError")) {
        status = status ? status : 200;
        if (body.isEmpty())
            body = QStringLiteral("{\"status\":\"error\",\"error\":\"Simulated server error\"}");
    } else {
        status = status ? status : 500;
        if (body.isEmpty())
            body = QStringLiteral("{\"status\":\"error\",\"error\":\"Simulated server error\"}");
    }
    res.status = status;
    // A 204 or 304 ends at its headers: a body after them would be read as the start of the
    // next answer on the connection.
    if (status == 204 || status == 304)
        return;
    res.set_content(body.toStdString(), type.toStdString());
    if (!f.contentEncoding.isEmpty()) {
        // Claimed, not applied: the body is not compressed on the way out either.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        res.set_header("Content-Encoding", f.contentEncoding.toStdString());
    }
}

} // namespace sim
