#include "idempotency.h"

#include "server.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <algorithm>
#include <iterator>
#include <optional>

namespace sim {

struct IdempotencyStore::Entry {
    QByteArray fingerprint;
    qint64 atMs = 0;            // when the success was remembered
    qsizetype bytes = 0;        // what the success costs, roughly
    std::optional<Reply> reply; // the success; empty while the first request runs
    bool givenBack = false;     // refused or failed: waiters act afresh
};

namespace {

// What makes a repeat the same action: method, path and body as sent. Kept as a digest, so a
// remembered key costs the same whatever the body's size.
QByteArray fingerprintOf(const httplib::Request& req) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::fromStdString(req.method));
    hash.addData(QByteArrayView(" "));
    hash.addData(QByteArray::fromStdString(req.path));
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArrayView(req.body.data(), qsizetype(req.body.size())));
    return hash.result();
}

bool isValidKey(const std::string& key) {
    if (key.empty() || key.size() > size_t(IdempotencyStore::maxKeyLength))
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7e;
    });
}

bool isRead(const httplib::Request& req) {
    return req.method == "GET" || req.method == "HEAD";
}

qsizetype sizeOf(const Reply& reply) {
    qsizetype n = 256; // the entry, its key and the reply's bookkeeping
    if (reply.body.isObject())
        n += QJsonDocument(reply.body.toObject()).toJson(QJsonDocument::Compact).size();
    else if (reply.body.isArray())
        n += QJsonDocument(reply.body.toArray()).toJson(QJsonDocument::Compact).size();
    for (const auto& [name, value] : reply.headers)
        n += qsizetype(name.size() + value.size());
    return n;
}

} // namespace

QByteArray IdempotencyStore::scopeOf(const QString& bearerToken) {
    if (bearerToken.isEmpty())
        return {};
    return QCryptographicHash::hash(bearerToken.toUtf8(), QCryptographicHash::Sha256);
}

bool IdempotencyStore::hasKeyHeader(const httplib::Request& req) {
    return !isRead(req) && req.headers.find("Idempotency-Key") != req.headers.end();
}

bool IdempotencyStore::keyHeaderValid(const httplib::Request& req) {
    if (isRead(req))
        return true;
    // Read from the headers themselves: get_header_value() passes the value through a C string
    // and would cut it at a NUL, which would make "a\0b" the key "a".
    const auto [first, end] = req.headers.equal_range("Idempotency-Key");
    return first == end || (std::next(first) == end && isValidKey(first->second));
}

Reply IdempotencyStore::run(const httplib::Request& req, const QByteArray& scope, qint64 nowMs,
                            const std::function<Reply()>& act, const Unlocked& unlocked) {
    if (isRead(req))
        return act();
    if (!keyHeaderValid(req))
        throw ApiError(400, QStringLiteral("Invalid Idempotency-Key"));
    const auto header = req.headers.find("Idempotency-Key");
    if (header == req.headers.end() || scope.isEmpty())
        return act();

    const Key key{scope, QByteArray::fromStdString(header->second)};
    const QByteArray fingerprint = fingerprintOf(req);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::shared_ptr<Entry> mine;
    while (!mine) {
        std::shared_ptr<Entry> running;
        {
            std::lock_guard lock(mutex_);
            forget(nowMs - retentionMs);
            running = entries_.value(key);
            // Successes are queued for forgetting as they finish, not as they started, so one
            // may outlive its day by a little in the queue; it must not be replayed then.
            if (running && running->reply && running->atMs <= nowMs - retentionMs) {
                entries_.remove(key);
                running.reset();
            }
            if (!running) {
                mine = std::make_shared<Entry>();
                mine->fingerprint = fingerprint;
                entries_.insert(key, mine);
                break;
            }
            if (running->fingerprint != fingerprint)
                throw ApiError(422, QStringLiteral("Idempotency-Key was already used for a "
                                                   "different request"));
            if (running->reply)
                return *running->reply;
        }

        std::optional<Reply> shared;
        bool settled = false;
        const auto wait = [&] {
            std::unique_lock lock(mutex_);
            if (!deadline)
                deadline = std::chrono::steady_clock::now() + waitLimit_;
            ++waiting_;
            settled = settled_.wait_until(
                lock, *deadline, [&] { return running->reply.has_value() || running->givenBack; });
            --waiting_;
            shared = running->reply;
        };
        if (unlocked)
            unlocked(wait);
        else
            wait();
        if (shared)
            return *shared;
        if (!settled)
            throw ApiError(409, QStringLiteral("Request in progress"));
        // Given back: this request acts afresh, unless another waiter took the key first.
    }

    Reply reply;
    try {
        reply = act();
    } catch (...) {
        settle(key, mine, nullptr, nowMs);
        throw;
    }
    settle(key, mine, reply.status >= 200 && reply.status < 300 ? &reply : nullptr, nowMs);
    return reply;
}

void IdempotencyStore::settle(const Key& key, const std::shared_ptr<Entry>& entry,
                              const Reply* success, qint64 nowMs) {
    {
        std::lock_guard lock(mutex_);
        if (success) {
            entry->reply = *success;
            entry->atMs = nowMs;
            entry->bytes = sizeOf(*success);
            rememberedBytes_ += entry->bytes;
            byAge_.emplace_back(key, entry);
            forget(nowMs - retentionMs);
        } else {
            entry->givenBack = true;
            if (entries_.value(key) == entry)
                entries_.remove(key);
        }
    }
    settled_.notify_all();
}

qsizetype IdempotencyStore::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

qsizetype IdempotencyStore::bytes() const {
    std::lock_guard lock(mutex_);
    return rememberedBytes_;
}

int IdempotencyStore::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void IdempotencyStore::setWaitLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    waitLimit_ = limit;
}

void IdempotencyStore::forget(qint64 cutoffMs) {
    // Keys still being acted on are not counted: they are bounded by the requests in flight.
    while (!byAge_.empty() &&
           (byAge_.front().second->atMs <= cutoffMs || qsizetype(byAge_.size()) > maxEntries ||
            rememberedBytes_ > maxBytes)) {
        const auto [key, entry] = byAge_.front();
        byAge_.pop_front();
        rememberedBytes_ -= entry->bytes;
        if (entries_.value(key) == entry)
            entries_.remove(key);
    }
}

} // namespace sim
