#include "idempotency.h"

#include "server.h"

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

bool isPrintableAscii(const std::string& text) {
    for (const char c : text) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

} // namespace

Reply IdempotencyStore::run(const httplib::Request& req, qint64 scope, qint64 nowMs,
                            const std::function<Reply()>& act) {
    const std::string header = req.get_header_value("Idempotency-Key");
    if (header.empty() || req.method == "GET" || req.method == "HEAD")
        return act();
    if (header.size() > maxKeyLength || !isPrintableAscii(header))
        throw ApiError(400, QStringLiteral("Invalid Idempotency-Key"));

    const Key key{scope, QString::fromStdString(header)};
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
