#include "services/action_keys.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <memory>

ActionKeys& ActionKeys::instance() {
    static ActionKeys* keys = new ActionKeys();
    return *keys;
}

ActionKeys::ActionKeys() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ActionKeys::resendDue);
}

ActionKeys::Kept* ActionKeys::find(const QString& content) {
    const auto kept = std::find_if(attempts_.begin(), attempts_.end(),
                                   [&](const Kept& entry) { return entry.content == content; });
    return kept == attempts_.end() ? nullptr : &*kept;
}

ActionKeys::Kept* ActionKeys::findKey(const QByteArray& key) {
    const auto kept = std::find_if(attempts_.begin(), attempts_.end(),
                                   [&](const Kept& entry) { return entry.key == key; });
    return kept == attempts_.end() ? nullptr : &*kept;
}

const ActionKeys::Ended* ActionKeys::findEnded(const QByteArray& key) const {
    const auto ended = std::find_if(ended_.rbegin(), ended_.rend(),
                                    [&](const Ended& entry) { return entry.key == key; });
    return ended == ended_.rend() ? nullptr : &*ended;
}

bool ActionKeys::isOpen(const QByteArray& key) const {
    return std::any_of(attempts_.begin(), attempts_.end(),
                       [&](const Kept& entry) { return entry.key == key; });
}

ActionKeys::Attempt ActionKeys::begin(const QString& content) {
    if (Kept* kept = find(content)) {
        ++kept->sending;
        lastBegun_ = {kept->key, true};
        return lastBegun_;
    }
    if (attempts_.size() >= maxKept)
        attempts_.pop_front();
    Kept fresh;
    fresh.content = content;
    fresh.key = newIdempotencyKey();
    fresh.sending = 1;
    attempts_.push_back(std::move(fresh));
    lastBegun_ = {attempts_.back().key, false};
    return lastBegun_;
}

void ActionKeys::answered(const QByteArray& key, const ApiReply& reply, Resend resend) {
    // A late answer of an attempt already settled belongs to no attempt kept now.
    Kept* kept = findKey(key);
    if (!kept)
        return;
    kept->sending = std::max(0, kept->sending - 1);
    if (isDone(reply)) {
        end(key, Settled::done, {}, reply);
        return;
    }
    if (isDefiniteRefusal(reply)) {
        end(key, Settled::refused, errorTextOf(reply.body).value_or(reply.description));
        return;
    }
    // Another send of the same attempt still on its way tells more than this one.
    if (kept->sending > 0)
        return;
    kept->open = true;
    kept->unreachable = reply.kind == ApiReply::Kind::noReply;
    // A back end that keeps answering without saying done or refused (a 5xx, a page that is not
    // its own) is not asked for ever.
    if (!kept->unreachable && ++kept->unclearAnswers > maxUnclearAnswers) {
        end(key, Settled::abandoned, {});
        return;
    }
    if (resend)
        kept->resend = std::move(resend);
    const auto pause = std::min(
        lastPause_, std::chrono::milliseconds(firstPause_.count() << std::min(kept->resends, 16)));
    kept->due = std::chrono::steady_clock::now() + pause;
    schedule();
}

void ActionKeys::end(const QByteArray& key, Settled how, const QString& message,
                     std::optional<ApiReply> answer) {
    const auto erased =
        std::erase_if(attempts_, [&](const Kept& entry) { return entry.key == key; });
    if (erased == 0)
        return;
    if (ended_.size() >= maxEnded)
        ended_.pop_front();
    ended_.push_back({key, how, message, std::move(answer)});
    schedule();
    emit settled(key, how, message);
}

void ActionKeys::whenSettled(QObject* context, const QByteArray& key,
                             std::function<void(Settled how, const QString& message)> then) {
    if (!context || key.isEmpty())
        return;
    if (!isOpen(key)) {
        if (const Ended* ended = findEnded(key))
            then(ended->how, ended->message);
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(this, &ActionKeys::settled, context,
                [key, then = std::move(then), connection](const QByteArray& ended, Settled how,
                                                          const QString& message) mutable {
                    if (ended != key)
                        return;
                    // Kept here: the disconnection lets go of this slot.
                    auto call = std::move(then);
                    QObject::disconnect(*connection);
                    call(how, message);
                });
}

std::optional<ApiReply> ActionKeys::doneAnswer(const QByteArray& key) const {
    const Ended* ended = findEnded(key);
    return ended ? ended->answer : std::nullopt;
}

void ActionKeys::backEndAnswered() {
    QList<QByteArray> ready;
    for (const Kept& kept : attempts_) {
        if (kept.open && kept.unreachable && kept.sending == 0)
            ready.append(kept.key);
    }
    for (const QByteArray& key : ready)
        resend(key);
}

void ActionKeys::resend(const QByteArray& key) {
    Kept* kept = findKey(key);
    if (!kept || kept->sending > 0)
        return;
    std::optional<QCoro::Task<ApiReply>> pending;
    if (kept->resend)
        pending = kept->resend();
    if (!pending) {
        end(key, Settled::abandoned, {});
        return;
    }
    ++kept->sending;
    ++kept->resends;
    seeResendThrough(key, std::move(*pending));
}

QCoro::Task<> ActionKeys::seeResendThrough(QByteArray key, QCoro::Task<ApiReply> pending) {
    ApiReply reply = ApiReply::noReply(QStringLiteral("The request failed"));
    try {
        reply = co_await std::move(pending);
    } catch (...) {
        qWarning().noquote() << "[action_keys] a resend failed to run";
    }
    // The resend function stays with the attempt for the next time.
    instance().answered(key, reply, {});
}

void ActionKeys::schedule() {
    const auto now = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const Kept& kept : attempts_) {
        if (kept.open && kept.sending == 0 && (!next || kept.due < *next))
            next = kept.due;
    }
    if (!next) {
        timer_.stop();
        return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now);
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void ActionKeys::resendDue() {
    const auto now = std::chrono::steady_clock::now();
    QList<QByteArray> due;
    for (const Kept& kept : attempts_) {
        if (kept.open && kept.sending == 0 && kept.due <= now)
            due.append(kept.key);
    }
    for (const QByteArray& key : due)
        resend(key);
    schedule();
}

void ActionKeys::setResendPauses(std::chrono::milliseconds first, std::chrono::milliseconds last) {
    firstPause_ = first;
    lastPause_ = std::max(first, last);
}

void ActionKeys::clear() {
    attempts_.clear();
    ended_.clear();
    lastBegun_ = {};
    timer_.stop();
}
