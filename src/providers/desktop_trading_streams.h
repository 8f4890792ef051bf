#pragma once

// The open positions and pending orders of the desktop's selected account, polled for the
// desktop chart. Each stream reads its list at once, then every three seconds while it is
// watched (in step with the desktop trades pane, whose reads of the same lists it shares), and
// at once whenever its refresh trigger is bumped after an action on the chart.
// A read that fails, and up to four empty answers in a row after a non-empty list, deliver the
// last list again, so the chart's lines do not flicker away on a hiccup of the back end. The read
// a bump asks for is taken as it is: after the user's own close, an empty list is the truth.

#include "state/providers.h"

#include <QJsonArray>

#include <chrono>

// A counter whose every increment asks the matching stream for an immediate read. Its value
// means nothing; it lives as long as the process.
class RefreshTrigger : public state::Notifier<int> {
public:
    int build() override { return 0; }
    void bump() { setState(state() + 1); }
};

extern const state::NotifierProvider<RefreshTrigger> desktopTradesRefreshTrigger;
extern const state::NotifierProvider<RefreshTrigger> desktopPendingsRefreshTrigger;

// OpenTradeRecord objects of the desktop's selected account. Delivers nothing for account 0.
extern const state::StreamProvider<QJsonArray> desktopOpenTradesProvider;
// PendingOrderRecord objects of the desktop's selected account. Delivers nothing for account 0.
extern const state::StreamProvider<QJsonArray> desktopPendingOrdersProvider;

namespace desktop_streams {

inline constexpr std::chrono::milliseconds pollPeriod{3000};
// Empty answers after a non-empty list that are taken for a hiccup, in a row.
inline constexpr int ignoredEmptyAnswers = 4;

// What a stream remembers between reads: the list it delivered last and how many empty
// answers in a row it has ignored.
class ListMemory {
public:
    // The list to deliver for a successful answer; `asIs` takes it whatever it holds.
    QJsonArray onAnswer(const QJsonArray& answer, bool asIs = false);
    // The list to deliver after a failed read: the last one (empty before any answer).
    QJsonArray onFailure() const { return last_; }

    int emptyStreak() const { return streak_; }

private:
    QJsonArray last_;
    int streak_ = 0;
};

} // namespace desktop_streams
