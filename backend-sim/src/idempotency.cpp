#include "idempotency.h"

#include "server.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace sim {

struct IdempotencyStore::Entry {
    QByteArray fingerprint;
    qint64 atMs = 0;            // when the success was remembered
    std::optional<Reply> reply; // the success; empty while the first request runs
    bool givenBack = false;     // refused or failed: waiters act afresh
};

namespace {

// What makes a repeat the same action: method, path and body as sent.
QByteArray fingerprintOf(const httplib::Request& req) {
    QByteArray f = QByteArray::fromStdString(req.method);
    f += ' ';
    f += QByteArray::fromStdString(req.path);
    f += '\n';
    f += QByteArray::fromStdString(req.body);
    return f;
}

bool isValidKey(const std::string& key) {
    if (key.empty() || key.size() > size_t(IdempotencyStore::maxKeyLength))
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7e;
    });
}

} // namespace

Reply IdempotencyStore::run(const httplib::Request& req, qint64 scope, qint64 nowMs,
                            const std::function<Reply()>& act, const Unlocked& unlocked) {
    if (req.method == "GET" || req.method == "HEAD")
        return act();
    // Read from the headers themselves: get_header_value() passes the value through a C string
    // and would cut it at a NUL, which would make "a\0b" the key "a".
    const auto [first, end] = req.headers.equal_range("Idempotency-Key");
    if (first == end)
        return act();
    if (std::next(first) != end || !isValidKey(first->second))
        throw ApiError(400, QStringLiteral("Invalid Idempotency-Key"));

    const Key key{scope, QString::fromLatin1(first->second)};
    const QByteArray fingerprint = fingerprintOf(req);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::shared_ptr<Entry> mine;
    while (!mine) {
        std::shared_ptr<Entry> running;
        {
            std::lock_guard lock(mutex_);
            forgetOlderThan(nowMs - retentionMs);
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
            byAge_.emplace_back(nowMs, key);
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

int IdempotencyStore::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void IdempotencyStore::setWaitLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(mutex_);
    waitLimit_ = limit;
}

void IdempotencyStore::forgetOlderThan(qint64 cutoffMs) {
    while (!byAge_.empty() && byAge_.front().first <= cutoffMs) {
        const Key key = byAge_.front().second;
        byAge_.pop_front();
        const auto it = entries_.find(key);
        // A key given back and taken again since is another entry, perhaps still running.
        if (it != entries_.end() && (*it)->reply && (*it)->atMs <= cutoffMs)
            entries_.erase(it);
    }
}

} // namespace sim
