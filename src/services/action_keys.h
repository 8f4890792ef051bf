#pragma once

// The "Idempotency-Key" of a user's action that changes state: a money move, an order. A key
// belongs to one attempt: the user's press or confirmation, and the retries of that same attempt.
//
// An attempt is settled by a done answer or a definite refusal. An answer that leaves its outcome
// unknown (none, a time-out, a 5xx, a 409 "Request in progress", a body that cannot be read)
// keeps the attempt open: the same request goes out again with the same key in the background
// until the back end answers, and that answer tells what became of the attempt. It goes out at
// once whenever the back end answers anything again (a poll, the re-read after the action), so a
// re-read that shows the action took effect comes with its settlement. A settled attempt's key is
// gone: the same content made again is a new action and is carried out. While an attempt is open,
// the same content sent again is a retry of it and carries its key.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "services/api_request.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class ActionKeys : public QObject {
    Q_OBJECT

public:
    static ActionKeys& instance();

    // How an attempt ended.
    enum class Settled {
        done,
        refused,
        // Its outcome can no longer be learned (the session that sent it ended).
        abandoned,
    };

    struct Attempt {
        QByteArray key;
        // The content was sent before and its outcome is not known yet: this send is a retry.
        bool retry = false;
    };

    // Sends the attempt's request again, with its key and the credential it first went with;
    // none when that can no longer be done.
    using Resend = std::function<std::optional<QCoro::Task<ApiReply>>()>;

    // The attempt of the action described by `content` (its kind and every field that makes it
    // what it is): the open one, or a fresh one. Each call is one send that answered() ends.
    Attempt begin(const QString& content);
    // What a send with the attempt's key came to; an unknown outcome keeps the attempt open and
    // has `resend` (when given, else the one kept) carry it out again later.
    void answered(const QByteArray& key, const ApiReply& reply, Resend resend);

    // The attempt that begin() gave last. An operation of ApiService sends its request as soon as
    // it is called, so a screen reads here which attempt the call it just made belongs to.
    const Attempt& lastBegun() const { return lastBegun_; }
    // Whether the attempt with this key is still open (sent, and its outcome not yet known).
    bool isOpen(const QByteArray& key) const;

    // Calls `then` once, when the attempt with this key comes to an end, unless `context` has gone
    // by then; at once when it ended lately (while its page read the data again, say). Nothing is
    // called for a key that is neither open nor lately ended.
    void whenSettled(QObject* context, const QByteArray& key,
                     std::function<void(Settled how, const QString& message)> then);

    // The answer that settled a lately ended attempt as done, for a page that shows what the
    // action made (a deposit's payment address) once its outcome is learned late.
    std::optional<ApiReply> doneAnswer(const QByteArray& key) const;

    // The back end answered a request: open attempts that found it unreachable go out again now.
    void backEndAnswered();

    // How long an open attempt waits before it goes out again by itself: the first pause, doubled
    // after every unknown outcome up to the last.
    void setResendPauses(std::chrono::milliseconds first, std::chrono::milliseconds last);
    static constexpr std::chrono::milliseconds defaultFirstPause{5000};
    static constexpr std::chrono::milliseconds defaultLastPause{30000};

    // How many attempts are kept (for tests).
    int size() const { return int(attempts_.size()); }
    void clear();

signals:
    // The attempt with this key came to an end; its key is gone.
    void settled(const QByteArray& key, ActionKeys::Settled how, const QString& message);

private:
    struct Kept {
        QString content;
        QByteArray key;
        int sending = 0;
        // An answer left the outcome unknown; whether that answer was no answer at all.
        bool open = false;
        bool unreachable = false;
        int resends = 0;
        int unclearAnswers = 0;
        std::chrono::steady_clock::time_point due;
        Resend resend;
    };

    ActionKeys();
    Kept* find(const QString& content);
    Kept* findKey(const QByteArray& key);
    void end(const QByteArray& key, Settled how, const QString& message,
             std::optional<ApiReply> answer = std::nullopt);
    void resend(const QByteArray& key);
    static QCoro::Task<> seeResendThrough(QByteArray key, QCoro::Task<ApiReply> pending);
    void schedule();
    void resendDue();

    // The few actions whose outcome is open; the oldest give way beyond a bound that no user
    // reaches by hand.
    static constexpr std::size_t maxKept = 64;
    static constexpr int maxUnclearAnswers = 8;
    std::deque<Kept> attempts_;
    // The attempts that ended last, for a page that asks how one ended just after it did.
    struct Ended {
        QByteArray key;
        Settled how;
        QString message;
        // The done answer.
        std::optional<ApiReply> answer;
    };
    const Ended* findEnded(const QByteArray& key) const;
    static constexpr std::size_t maxEnded = 64;
    std::deque<Ended> ended_;
    Attempt lastBegun_;
    QTimer timer_;
    std::chrono::milliseconds firstPause_ = defaultFirstPause;
    std::chrono::milliseconds lastPause_ = defaultLastPause;
};
