#pragma once

// The "Idempotency-Key" of a user's action that changes state: a money move, an order. One
// fresh random key per intended action, kept with the action's content while its outcome is not
// known, so that doing the same again (a retry after a time-out, Edit and a second review, a
// dismissed dialog) carries the same key and the back end carries the action out once. A
// success or a definite refusal ends the key: the same content made again later is a new action.

#include <QByteArray>
#include <QString>

#include <deque>
#include <utility>

class ApiException;

class ActionKeys {
public:
    static ActionKeys& instance();

    // The key of the action described by `content` (its kind and every field that makes it
    // what it is, e.g. "withdraw wallet=3 address=9 cents=10000"): the key kept for it, or a
    // fresh one that is kept from now on.
    QByteArray keyFor(const QString& content);
    // The action came to a known end (done): its key is not used again.
    void settle(const QString& content);
    // After a failure: a definite refusal ends the key; any other failure leaves the outcome
    // unknown and keeps it for the retry. Returns whether the outcome is unknown.
    bool settleAfterFailure(const QString& content, const ApiException& failure);

    // How many keys are kept (for tests).
    int size() const { return int(keys_.size()); }
    void clear() { keys_.clear(); }

private:
    // The few actions whose outcome is open; the oldest give way beyond a bound that no user
    // reaches by hand.
    static constexpr std::size_t maxKept = 64;
    std::deque<std::pair<QString, QByteArray>> keys_;
};
