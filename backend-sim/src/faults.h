#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace sim {

// A failure that tests ask the server to produce for matching requests.
struct Fault {
    qint64 id = 0;
    QString path;   // exact path, or a prefix when it ends with "*"
    QString method; // empty: any method
    int delayMs = 0;
    int status = 0; // 0: the kind's default
    QString kind;   // "", "html", "malformed", "truncated", "drop", "statusError", "hold"
    QString body;   // raw body; replaces the kind's default body
    QString contentType;
    QString contentEncoding; // sent as the body's encoding; the body goes out as it is
    int remaining = -1;      // requests still to fail; -1 = unlimited
    int waiting = 0;         // a hold's requests waiting for their release
    bool acting = false;     // a hold that keeps requests back once their action has begun

    bool matches(const QString& method, const QString& path) const;
    QJsonObject toJson() const;
    // Builds a fault from a control request; throws ApiError 400 on bad input.
    static Fault fromJson(const QJsonObject& o);
};

class FaultTable {
public:
    qint64 add(Fault f);
    void clear();
    QJsonObject list() const;
    // The first fault matching the request, counted as used. A matching hold keeps the caller
    // here until it is released (or cleared), and the search then goes on past it.
    std::optional<Fault> take(const QString& method, const QString& path);
    // Whether an "acting" hold matches the request; checked before the broker's lock is let go
    // for holdWhileActing(), so requests that meet none keep the lock.
    bool holdsWhileActing(const QString& method, const QString& path) const;
    // Keeps the caller here while a matching "acting" hold is in force, like take() does with
    // the others.
    void holdWhileActing(const QString& method, const QString& path);
    // Lets a hold's waiting requests go on and removes it; every hold when id is 0. Returns how
    // many requests were let go, or -1 when there is no such hold.
    int release(qint64 id);
    // Removes one fault (not a hold); false when there is none with that id.
    bool remove(qint64 id);

private:
    bool holds(qint64 id) const; // under mutex_
    // Waits out every matching hold of the kind (acting or not), one after the other.
    void waitOnHolds(std::unique_lock<std::mutex>& lock, const QString& method, const QString& path,
                     bool acting);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    QVector<Fault> faults_;
    qint64 nextId_ = 1;
};

// The last request seen on each path, for tests that check what a client sent. Bounded: at
// most maxPaths paths (the least recently seen goes first) and bodies cut to maxBodyBytes.
// Secrets are not kept: the "authorization" and "x-api-key" headers, and every JSON body field
// whose name holds "password", "secret", "token" or "code" (any case, at any depth), read
// "[redacted]".
class RequestLog {
public:
    static constexpr int maxPaths = 256;
    static constexpr int maxBodyBytes = 64 * 1024;

    void record(const httplib::Request& req, qint64 nowMs);
    std::optional<QJsonObject> last(const QString& path) const;
    int size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    QMap<QString, QJsonObject> last_;
    QStringList order_; // paths of last_, least recently seen first
};

// Applies a fault to a response. Returns false when the connection was dropped instead.
void applyFault(const Fault& f, const httplib::Request& req, httplib::Response& res);

} // namespace sim
