#pragma once

// What a benchmark of a phone page needs around it without a back end: preferences in test
// mode, a poll clock that moves only by hand and a provider scope of its own, undone in reverse
// order when it goes. It also settles the page once it has been shown.

#include "platform/preferences.h"
#include "state/poll_clock.h"
#include "state/provider_scope.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

namespace bench {

class PageState {
public:
    PageState() {
        QStandardPaths::setTestModeEnabled(true);
        platform::Preferences::resetInstance();
        state::PollClock::setCurrent(&clock_);
        scope_ = std::make_unique<state::ProviderScope>();
    }
    ~PageState() {
        scope_.reset();
        state::PollClock::setCurrent(nullptr);
    }
    PageState(const PageState&) = delete;
    PageState& operator=(const PageState&) = delete;

    // Shows `page` at phone size and lets its first builds and layouts run.
    static void showAtPhoneSize(QWidget& page) {
        page.resize(390, 844);
        page.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }

private:
    state::ManualPollClock clock_;
    std::unique_ptr<state::ProviderScope> scope_;
};

} // namespace bench
