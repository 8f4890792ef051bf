#include "idempotency.h"

#include "server.h"

#include <algorithm>
#include <iterator>

namespace sim {

struct IdempotencyStore::Remembered {
    QByteArray fingerprint;
    qint64 atMs = 0;
    std::optional<Reply> reply;
    std::optional<ApiError> refusal;
};

namespace {

constexpr int maxKeyLength = 255;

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
    if (key.empty() || key.size() > size_t(maxKeyLength))
        return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte <= 0x7e;
    });
}

} // namespace

Reply IdempotencyStore::run(const httplib::Request& req, qint64 scope, qint64 nowMs,
                            const std::function<Reply()>& act) {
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
    std::shared_ptr<Remembered> earlier;
    {
        std::lock_guard lock(mutex_);
        forgetOlderThan(nowMs - retentionMs);
        earlier = entries_.value(key);
    }
    if (earlier) {
        if (earlier->fingerprint != fingerprint)
            throw ApiError(422, QStringLiteral("Idempotency-Key was already used for a "
                                               "different request"));
        if (earlier->refusal)
            throw *earlier->refusal;
        return *earlier->reply;
    }

    auto entry = std::make_shared<Remembered>();
    entry->fingerprint = fingerprint;
    entry->atMs = nowMs;
    try {
        entry->reply = act();
    } catch (const ApiError& e) {
        entry->refusal = e;
    }
    // Failures of the stand-in itself (anything but a refusal) are not remembered: nothing was
    // decided, so a resend may try again.
    {
        std::lock_guard lock(mutex_);
        entries_.insert(key, entry);
        byAge_.emplace_back(nowMs, key);
    }
    if (entry->refusal)
        throw *entry->refusal;
    return *entry->reply;
}

qsizetype IdempotencyStore::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void IdempotencyStore::forgetOlderThan(qint64 cutoffMs) {
    while (!byAge_.empty() && byAge_.front().first <= cutoffMs) {
        const Key key = byAge_.front().second;
        byAge_.pop_front();
        const auto it = entries_.find(key);
        if (it != entries_.end() && (*it)->atMs <= cutoffMs)
            entries_.erase(it);
    }
}

} // namespace sim
