#pragma once

// The "Idempotency-Key" of a user's action that changes state: a money move, an order. A key
// belongs to one attempt: the user's press or confirmation, and the retries of that same attempt.
//
// An attempt ends in one of four ways:
// - done: a done answer;
// - refused: a definite refusal (a 4xx other than 408, 409 and 429);
// - not sent: its request never reached the back end (the connection was refused, the host was
//   not found, nothing of the request was written): nothing was carried out and nothing of it is
//   sent later;
// - unknown: it may have reached the back end and no answer said what became of it.
// While its outcome is unknown, the same request goes out again with the same key to learn it, on
// pauses of its own (one copy in flight, at least the first pause apart, whatever the polls do),
// but only within the resend window of the press: a copy that reached a back end which never had
// the first would carry the action out at a price the trader no longer waits for. After that
// nothing more is sent for it and it ends unknown; the data it touches is read again as soon as
// the back end answers anything.
//
// An ended attempt's key is gone: the same content made again is a new action and is carried
// out. While an attempt is open, the same content sent again is a retry of it and carries its key.
// How every attempt ends is announced (settled), with what the action was (its label), so that
// the window tells the trader on whatever page he is.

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

// What an action was, as the trader made it, for the words that tell how it ended.
struct ActionLabel {
    // "BUY EURUSD 0.01 lot", "Close trade #12 (SELL GBPUSD 0.10 lot)", "Transfer $100.00".
    QString what;
    // The trading account it acted on ("STANDARD #1000234"), empty when none or not known.
    QString account;
    // The account by its id, for a window that names it when the page did not.
    qint64 accountId = 0;
    // What the trader checks before pressing again when the outcome stays unknown ("positions",
    // "orders", "balances"); empty for positions.
    QString check;
    // Said with every end that comes after the page stopped waiting for it (a two-step action's
    // second step that was therefore not taken).
    QString lateNote;
    // A done order: its price is read from the done answer.
    bool order = false;
    // The position ("trade") or pending order ("order") it acts on, by id; empty for none. A
    // window that knows the lists names its side, symbol and volume.
    QString subjectKind;
    QString subjectId;

    bool operator==(const ActionLabel&) const = default;
};
Q_DECLARE_METATYPE(ActionLabel)

class ActionKeys : public QObject {
    Q_OBJECT

public:
    static ActionKeys& instance();

    // How an attempt ended.
    enum class Settled {
        done,
        refused,
        notSent,
        unknown,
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
    // what it is): the open one, or a fresh one labelled `label`. Each call is one send that
    // answered() ends.
    Attempt begin(const QString& content, const ActionLabel& label = {});
    // What a send with the attempt's key came to; an unknown outcome keeps the attempt open and
    // has `resend` (when given, else the one kept) carry it out again later, within the window.
    void answered(const QByteArray& key, const ApiReply& reply, Resend resend);

    // The page that pressed knows the action better than its request does: its words replace
    // the label (fields left empty keep what the request gave).
    void describe(const QByteArray& key, const ActionLabel& label);
    // The label of an open or lately ended attempt.
    std::optional<ActionLabel> labelOf(const QByteArray& key) const;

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

    // The back end answered a request. Data that an attempt ended unknown may have changed is
    // read again now (reReadNeeded); no attempt is sent again for it.
    void backEndAnswered();

    // Ends every open attempt as unknown, and nothing of theirs goes out any more: the session
    // that sent them has ended, or the program is quitting.
    void endAll();

    // How long an open attempt waits before it goes out again: the first pause, doubled after
    // every unknown outcome up to the last. No copy goes out later than `window` after the press.
    void setResendPauses(std::chrono::milliseconds first, std::chrono::milliseconds last);
    void setResendWindow(std::chrono::milliseconds window);
    static constexpr std::chrono::milliseconds defaultFirstPause{5000};
    static constexpr std::chrono::milliseconds defaultLastPause{30000};
    static constexpr std::chrono::milliseconds defaultWindow{30000};
    // How many attempts are kept open at most; the oldest beyond it ends unknown.
    static constexpr std::size_t maxKept = 64;
    // Answers that neither say done nor refused before an attempt ends unknown.
    static constexpr int maxUnclearAnswers = 8;

    // How many attempts are open (for tests).
    int size() const { return int(attempts_.size()); }
    void clear();

signals:
    // A fresh attempt began, or its label was refined.
    void begun(const QByteArray& key);
    void described(const QByteArray& key);
    // An answer of the attempt left its outcome unknown: copies may follow.
    void unsettled(const QByteArray& key);
    // The attempt with this key came to an end; its key is gone.
    void settled(const QByteArray& key, ActionKeys::Settled how, const QString& message);
    // The back end answers again after an attempt ended unknown: the data it touches is read.
    void reReadNeeded();

private:
    using Clock = std::chrono::steady_clock;
    struct Kept {
        QString content;
        QByteArray key;
        ActionLabel label;
        Clock::time_point pressed;
        int sending = 0;
        // An answer left the outcome unknown.
        bool open = false;
        int resends = 0;
        int unclearAnswers = 0;
        Clock::time_point due;
        Resend resend;
    };

    ActionKeys();
    Kept* find(const QString& content);
    Kept* findKey(const QByteArray& key);
    const Kept* findKey(const QByteArray& key) const;
    void end(const QByteArray& keyRef, Settled how, const QString& message,
             std::optional<ApiReply> answer = std::nullopt);
    void resend(const QByteArray& key);
    static QCoro::Task<> seeResendThrough(QByteArray key, QCoro::Task<ApiReply> pending);
    void schedule();
    void resendDue();

    std::deque<Kept> attempts_;
    // The attempts that ended last, for a page that asks how one ended just after it did.
    struct Ended {
        QByteArray key;
        Settled how;
        QString message;
        ActionLabel label;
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
    std::chrono::milliseconds window_ = defaultWindow;
    // An attempt ended unknown: the next answer of the back end has its data read again.
    bool reReadPending_ = false;
};
