#pragma once

#include "api_error.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace sim {

struct Reply;

// The answers to the actions that clients marked with an "Idempotency-Key", kept per user for
// a day, so that a resend after a lost connection gets the first answer instead of acting twice.
//
// A key is taken when its request starts to act, not when it has answered: a resend often
// arrives while the first request still runs (the client gave up on a connection the server
// kept serving). Such a resend waits for the first answer and gets it, status and body; it
// waits with the broker's lock let go, since the first needs that lock to finish. A first
// request that never ends within defaultWaitLimit turns the resend away with 409 "Request in
// progress" instead of letting both act.
//
// Only successes (2xx) are kept. A refusal depends on state that moves (a balance, free
// margin, an open market), so replaying it for a day would refuse a retry that would now
// succeed. A refusal, any other non-2xx answer and an exception give the key back and the
// next request with it acts afresh. Resends that were waiting on such a request act afresh as
// well, one after the other, rather than share its refusal: a resend then gets the same kind
// of answer whether or not it overlapped the first, and waiters need no refusal kept for them.
//
// The same key on another method, path or body is refused with 422, whether the first request
// still runs or has answered: the client reused a key for something else. A key is printable
// ASCII of at most maxKeyLength characters, sent once; anything else is refused with 400
// before acting, rather than trimmed or cut into a key that may belong to another action.
// Requests without the header, and reads, run every time.
class IdempotencyStore {
public:
    static constexpr qint64 retentionMs = 24LL * 60 * 60 * 1000;
    static constexpr int maxKeyLength = 255;
    static constexpr std::chrono::milliseconds defaultWaitLimit = std::chrono::seconds(30);
    // Runs `wait` with the caller's own locks let go, so the request it waits for can finish.
    using Unlocked = std::function<void(const std::function<void()>& wait)>;

    // Runs `act` for the request, or answers it from an earlier run of the same key. `scope` is
    // the signed-in user's id (0 on the routes without a session). `unlocked` is used whenever
    // the request has to wait for another one with its key; without it, waiting keeps every
    // lock the caller holds.
    Reply run(const httplib::Request& req, qint64 scope, qint64 nowMs,
              const std::function<Reply()>& act, const Unlocked& unlocked = {});

    // How many keys are remembered or taken by a running request (for tests).
    qsizetype size() const;
    // How many requests wait for another one with their key (for tests).
    int waiting() const;
    // How long a request waits for another with its key (defaultWaitLimit unless a test
    // changes it).
    void setWaitLimit(std::chrono::milliseconds limit);

private:
    struct Entry;
    using Key = std::pair<qint64, QString>;

    // Keeps a success for the day, or gives the key back; wakes the requests waiting on it.
    void settle(const Key& key, const std::shared_ptr<Entry>& entry, const Reply* success,
                qint64 nowMs);
    void forgetOlderThan(qint64 cutoffMs);

    mutable std::mutex mutex_;
    std::condition_variable settled_;
    QHash<Key, std::shared_ptr<Entry>> entries_;
    std::deque<std::pair<qint64, Key>> byAge_; // remembered successes only, oldest first
    int waiting_ = 0;
    std::chrono::milliseconds waitLimit_ = defaultWaitLimit;
};

} // namespace sim
