#pragma once

#include "api_error.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <httplib.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace sim {

struct Reply;

// The answers to the actions that clients marked with an "Idempotency-Key", kept per user for
// a day. A request that repeats a key (a resend after a lost connection) gets the first answer
// again without the action running a second time; the same key on another method, path or body
// is refused with 422. A key is printable ASCII of at most 255 characters, sent once; anything
// else is refused with 400 before acting, rather than cut into a key that may belong to another
// action. Requests without the header, and reads, run every time.
class IdempotencyStore {
public:
    static constexpr qint64 retentionMs = 24LL * 60 * 60 * 1000;

    // Runs `act` for the request, or answers it from an earlier run of the same key. `scope` is
    // the signed-in user's id (0 on the routes without a session). A refusal thrown by `act`
    // (ApiError) is remembered as its answer and thrown again on a repeat.
    Reply run(const httplib::Request& req, qint64 scope, qint64 nowMs,
              const std::function<Reply()>& act);

    // How many keys are remembered (for tests).
    qsizetype size() const;

private:
    struct Remembered;
    using Key = std::pair<qint64, QString>;

    void forgetOlderThan(qint64 cutoffMs);

    mutable std::mutex mutex_;
    QHash<Key, std::shared_ptr<Remembered>> entries_;
    std::deque<std::pair<qint64, Key>> byAge_;
};

} // namespace sim
