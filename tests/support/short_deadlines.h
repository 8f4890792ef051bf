#pragma once

// While it lives (or until restore()), the main connection cuts an action's request after
// 300 ms, so that an action the stand-in holds ends at once without an answer; the terminal's
// own deadlines come back after. Its resends, made once restored, wait for their answer.

#include "services/api_service.h"

#include <chrono>

namespace testing {

class ShortDeadlines {
public:
    ShortDeadlines() {
        using namespace std::chrono_literals;
        ApiService::instance().mainClient().setTimeouts({2000ms, 2000ms, 300ms, {}});
    }
    ~ShortDeadlines() { restore(); }
    void restore() { ApiService::instance().mainClient().setTimeouts(ApiService::mainTimeouts); }
    ShortDeadlines(const ShortDeadlines&) = delete;
    ShortDeadlines& operator=(const ShortDeadlines&) = delete;
};

} // namespace testing
