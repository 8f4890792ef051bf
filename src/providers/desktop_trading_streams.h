#pragma once

// The open positions and pending orders of the desktop's selected account, polled for the
// desktop chart. Each stream reads its list at once, then every three seconds while it is
// watched (in step with the desktop trades pane, whose reads of the same lists it shares), and
// at once whenever its refresh trigger is bumped after an action on the chart.
// A read that fails, and up to four empty answers in a row after a non-empty list, deliver the
// last list again, so the chart's lines do not flicker away on a hiccup of the back end. The read
// a bump asks for is taken as it is: after the user's own close, an empty list is the truth.
// A position whose close the back end has confirmed leaves the open-trades list at once, without
// waiting for a read (desktop_streams::positionsClosed).

#include "state/providers.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <optional>

// A counter whose every increment asks the matching stream for an immediate read. Its value
// means nothing; it lives as long as the process.
class RefreshTrigger : public state::Notifier<int> {
public:
    int build() override { return 0; }
    void bump() { setState(state() + 1); }
};

extern const state::NotifierProvider<RefreshTrigger> desktopTradesRefreshTrigger;
extern const state::NotifierProvider<RefreshTrigger> desktopPendingsRefreshTrigger;

// The positions of the last close the back end confirmed, by id, with a serial so that closing
// the same id twice is announced twice. Only the open-trades stream reads it.
struct ClosedPositions {
    int serial = 0;
    QStringList ids;
    bool operator==(const ClosedPositions&) const = default;
};

class ClosedPositionsNotifier : public state::Notifier<ClosedPositions> {
public:
    ClosedPositions build() override { return {}; }
    void closed(const QStringList& ids) { setState({state().serial + 1, ids}); }
};

extern const state::NotifierProvider<ClosedPositionsNotifier> desktopClosedPositions;

// OpenTradeRecord objects of the desktop's selected account. Delivers nothing for account 0.
extern const state::StreamProvider<QJsonArray> desktopOpenTradesProvider;
// PendingOrderRecord objects of the desktop's selected account. Delivers nothing for account 0.
extern const state::StreamProvider<QJsonArray> desktopPendingOrdersProvider;

namespace desktop_streams {

inline constexpr std::chrono::milliseconds pollPeriod{3000};
// Empty answers after a non-empty list that are taken for a hiccup, in a row.
inline constexpr int ignoredEmptyAnswers = 4;

// What a stream remembers between reads: the list it delivered last, how many empty answers in
// a row it has ignored, and the positions closed here that a read begun before their close may
// still list.
class ListMemory {
public:
    // Taken when a read leaves, and handed back with its answer.
    int readBegins() const { return closes_; }
    // The list to deliver for a successful answer; `asIs` takes it whatever it holds. A read
    // that left before the last close (`begunAt` older than readBegins()) does not list the
    // positions closed since; one that left after it is the back end's word on all of them.
    QJsonArray onAnswer(const QJsonArray& answer, bool asIs = false,
                        std::optional<int> begunAt = std::nullopt);
    // The list to deliver after a failed read: the last one (empty before any answer).
    QJsonArray onFailure() const { return last_; }
    const QJsonArray& last() const { return last_; }
    // Positions whose close the back end confirmed leave the last list at once. Whether the last
    // list held any of them.
    bool dropClosed(const QStringList& ids);

    int emptyStreak() const { return streak_; }

private:
    QJsonArray last_;
    int streak_ = 0;
    int closes_ = 0;
    QSet<QString> closed_;
};

// Every chart drops these positions at once: the back end has confirmed their close. Called by
// whatever closed them (a row of the trades pane, its close-all, the chart's own menu).
void positionsClosed(const QStringList& ids);

} // namespace desktop_streams
