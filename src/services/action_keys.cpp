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
    // A pause of at least five seconds must not end early.
    timer_.setTimerType(Qt::PreciseTimer);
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

const ActionKeys::Kept* ActionKeys::findKey(const QByteArray& key) const {
    return const_cast<ActionKeys*>(this)->findKey(key);
}

const ActionKeys::Ended* ActionKeys::findEnded(const QByteArray& key) const {
    const auto ended = std::find_if(ended_.rbegin(), ended_.rend(),
                                    [&](const Ended& entry) { return entry.key == key; });
    return ended == ended_.rend() ? nullptr : &*ended;
}

bool ActionKeys::isOpen(const QByteArray& key) const {
    return !key.isEmpty() && findKey(key) != nullptr;
}

ActionKeys::Attempt ActionKeys::begin(const QString& content, const ActionLabel& label) {
    if (Kept* kept = find(content)) {
        ++kept->sending;
        lastBegun_ = {kept->key, true};
        return lastBegun_;
    }
    // Far more open attempts than anyone makes by hand: the oldest is told as unknown rather
    // than kept for ever.
    if (attempts_.size() >= maxKept)
        end(attempts_.front().key, Settled::unknown, {});
    Kept fresh;
    fresh.content = content;
    fresh.key = newIdempotencyKey();
    fresh.label = label;
    fresh.pressed = Clock::now();
    fresh.sending = 1;
    attempts_.push_back(std::move(fresh));
    lastBegun_ = {attempts_.back().key, false};
    emit begun(lastBegun_.key);
    return lastBegun_;
}

void ActionKeys::describe(const QByteArray& key, const ActionLabel& label) {
    Kept* kept = findKey(key);
    ActionLabel* target = kept ? &kept->label : nullptr;
    if (!target) {
        const auto ended = std::find_if(ended_.rbegin(), ended_.rend(),
                                        [&](const Ended& entry) { return entry.key == key; });
        if (ended == ended_.rend())
            return;
        target = &ended->label;
    }
    ActionLabel merged = label;
    if (merged.what.isEmpty())
        merged.what = target->what;
    if (merged.account.isEmpty())
        merged.account = target->account;
    if (merged.accountId == 0)
        merged.accountId = target->accountId;
    if (merged.check.isEmpty())
        merged.check = target->check;
    merged.order = merged.order || target->order;
    if (merged.subjectId.isEmpty()) {
        merged.subjectKind = target->subjectKind;
        merged.subjectId = target->subjectId;
    }
    if (merged == *target)
        return;
    *target = std::move(merged);
    emit described(key);
}

std::optional<ActionLabel> ActionKeys::labelOf(const QByteArray& key) const {
    if (const Kept* kept = findKey(key))
        return kept->label;
    if (const Ended* ended = findEnded(key))
        return ended->label;
    return std::nullopt;
}

void ActionKeys::answered(const QByteArray& key, const ApiReply& reply, Resend resend) {
    // A late answer of an attempt already ended belongs to no attempt kept now.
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
    // Nothing of it ever reached the back end: nothing was carried out, and nothing of it goes
    // out later by itself.
    if (reply.notSent && !kept->open) {
        end(key, Settled::notSent, reply.description);
        return;
    }
    const bool first = !kept->open;
    kept->open = true;
    // A back end that keeps answering without saying done or refused (a 5xx, a page that is not
    // its own) is not asked for ever.
    if (!reply.notSent && ++kept->unclearAnswers > maxUnclearAnswers) {
        end(key, Settled::unknown, reply.description);
        return;
    }
    if (resend)
        kept->resend = std::move(resend);
    const auto now = Clock::now();
    const auto pause = std::min(
        lastPause_, std::chrono::milliseconds(firstPause_.count() << std::min(kept->resends, 16)));
    // A little before the window's end, so that a busy event loop cannot push it past.
    const auto lastCopy =
        kept->pressed + window_ - std::min(window_ / 10, std::chrono::milliseconds(250));
    auto due = now + pause;
    // The last copy goes out at the window's end, if that is still a whole first pause away.
    if (due > lastCopy)
        due = lastCopy;
    if (due < now + firstPause_ || !kept->resend) {
        end(key, Settled::unknown, reply.description);
        return;
    }
    kept->due = due;
    schedule();
    if (first)
        emit unsettled(key);
}

void ActionKeys::end(const QByteArray& keyRef, Settled how, const QString& message,
                     std::optional<ApiReply> answer) {
    // Copied: the caller may name the key of the very attempt erased below.
    const QByteArray key = keyRef;
    const auto found = std::find_if(attempts_.begin(), attempts_.end(),
                                    [&](const Kept& entry) { return entry.key == key; });
    if (found == attempts_.end())
        return;
    ActionLabel label = std::move(found->label);
    attempts_.erase(found);
    if (ended_.size() >= maxEnded)
        ended_.pop_front();
    ended_.push_back({key, how, message, std::move(label), std::move(answer)});
    if (how == Settled::unknown)
        reReadPending_ = true;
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
    if (!reReadPending_)
        return;
    reReadPending_ = false;
    emit reReadNeeded();
}

void ActionKeys::endAll() {
    timer_.stop();
    while (!attempts_.empty())
        end(attempts_.front().key, Settled::unknown, {});
}

void ActionKeys::resend(const QByteArray& key) {
    Kept* kept = findKey(key);
    if (!kept || kept->sending > 0)
        return;
    // Never a copy the trader no longer waits for.
    if (Clock::now() > kept->pressed + window_) {
        end(key, Settled::unknown, {});
        return;
    }
    std::optional<QCoro::Task<ApiReply>> pending;
    if (kept->resend)
        pending = kept->resend();
    if (!pending) {
        end(key, Settled::unknown, {});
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
    const auto now = Clock::now();
    std::optional<Clock::time_point> next;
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
    const auto now = Clock::now();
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

void ActionKeys::setResendWindow(std::chrono::milliseconds window) {
    window_ = window;
}

void ActionKeys::clear() {
    attempts_.clear();
    ended_.clear();
    lastBegun_ = {};
    reReadPending_ = false;
    timer_.stop();
}
