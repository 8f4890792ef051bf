#pragma once

// What the trades tab's live suites share: the tab shown at phone size in a navigator, and the
// clock moved one overview period with the wait for the snapshot it asks for.

#include "app/navigator.h"
#include "providers/account_overview.h"

#include "shared_state/shared_state_fixture.h"
#include "support/widget_helpers.h"

#include <QSize>

#include <initializer_list>
#include <memory>
#include <vector>

namespace trades_tab_testing {

// `page` shown as the first page of a phone-sized navigator, which `navigator` then owns.
template <class Page> Page& showOnPhone(std::unique_ptr<Navigator>& navigator, Page* page) {
    navigator = testing::showNavigator(QSize(390, 844), page);
    testing::drainEvents();
    return *page;
}

// Moves the clock one overview period and waits until the stand-in has answered on each of
// `paths`; false when one stays unanswered for ten seconds.
inline bool nextSnapshot(shared_state_testing::SharedStateFixture& f,
                         std::initializer_list<const char*> paths) {
    std::vector<std::unique_ptr<shared_state_testing::AnswerCounter>> counters;
    for (const char* path : paths)
        counters.push_back(
            std::make_unique<shared_state_testing::AnswerCounter>(QString::fromLatin1(path)));
    f.clock->advance(account_overview::pollPeriod);
    const bool answered = QTest::qWaitFor(
        [&] {
            for (const auto& counter : counters) {
                if (counter->count() == 0)
                    return false;
            }
            return true;
        },
        10000);
    testing::drainEvents();
    return answered;
}

} // namespace trades_tab_testing
