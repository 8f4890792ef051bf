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
//
// The store is looked up before the request's credentials and its own checks: a resend is
// judged by its key first, because the first copy may have spent what the resend presents
// (logging out everywhere revokes the resend's token, a confirmed authenticator code is not
// good twice, a changed password no longer matches the old one the resend carries).
//
// Keys are scoped by the credential that sent them, the SHA-256 of the bearer token (see
// scopeOf). Requests without one (sign-in, registration, password reset) are not remembered:
// anyone could fill the store with them, and a replay would hand a stranger the first
// caller's answer. Memory is bounded: a request is known by digests of its content, not by
// its body, and the remembered answers are held to maxEntries and maxBytes, the oldest
// forgotten first.
class IdempotencyStore {
public:
    static constexpr qint64 retentionMs = 24LL * 60 * 60 * 1000;
    static constexpr int maxKeyLength = 255;
    static constexpr qsizetype maxEntries = 10000;
    static constexpr qsizetype maxBytes = 32 * 1024 * 1024;
    static constexpr std::chrono::milliseconds defaultWaitLimit = std::chrono::seconds(30);
    // Runs `wait` with the caller's own locks let go, so the request it waits for can finish.
    using Unlocked = std::function<void(const std::function<void()>& wait)>;

    // The scope of the keys a bearer token sends; empty without a token.
    //
    // Why the token's digest and not its user: the digest needs nothing but the request, so a
    // token that the first copy revoked (or that expired since) still finds its answer, with
    // no list of dead tokens to keep and trust. A replay goes only to whoever holds the very
    // credential that made the first request, never to another user, nor to another session
    // of the same user that happens to reuse a key. A resend after signing in afresh acts
    // again, as any request under a new session does; the terminal resends under the session
    // that sent the first copy.
    static QByteArray scopeOf(const QString& bearerToken);
    // Whether the request's "Idempotency-Key" header, if any, is acceptable (sent once, 1 to
    // maxKeyLength printable ASCII characters). Reads always pass.
    static bool keyHeaderValid(const httplib::Request& req);
    static bool hasKeyHeader(const httplib::Request& req);

    // Runs `act` for the request, or answers it from an earlier run of the same key. `scope` is
    // scopeOf() the request's bearer token; with an empty scope the key is checked but not
    // remembered. `unlocked` is used whenever the request has to wait for another one with its
    // key; without it, waiting keeps every lock the caller holds.
    Reply run(const httplib::Request& req, const QByteArray& scope, qint64 nowMs,
              const std::function<Reply()>& act, const Unlocked& unlocked = {});

    // How many keys are remembered or taken by a running request (for tests).
    qsizetype size() const;
    // The approximate bytes of the remembered answers (for tests).
    qsizetype bytes() const;
    // How many requests wait for another one with their key (for tests).
    int waiting() const;
    // How long a request waits for another with its key (defaultWaitLimit unless a test
    // changes it).
    void setWaitLimit(std::chrono::milliseconds limit);

private:
    struct Entry;
    using Key = std::pair<QByteArray, QByteArray>; // scope, key

    // Keeps a success for the day, or gives the key back; wakes the requests waiting on it.
    void settle(const Key& key, const std::shared_ptr<Entry>& entry, const Reply* success,
                qint64 nowMs);
    // Forgets the successes of before the cutoff, then the oldest ones beyond the bounds.
    void forget(qint64 cutoffMs);

    mutable std::mutex mutex_;
    std::condition_variable settled_;
    QHash<Key, std::shared_ptr<Entry>> entries_;
    // Remembered successes only, oldest first; an entry given back and taken again since is
    // another entry, so each line names the one it queued.
    std::deque<std::pair<Key, std::shared_ptr<Entry>>> byAge_;
    qsizetype rememberedBytes_ = 0;
    int waiting_ = 0;
    std::chrono::milliseconds waitLimit_ = defaultWaitLimit;
};

} // namespace sim
