#pragma once

// While a case runs, actions whose outcome is unknown go out again after short pauses, so that
// the case learns their outcome fast (or, with long ones, not while it looks). At its end every
// open attempt is forgotten and the terminal's own pauses come back.

#include "services/action_keys.h"

#include <chrono>

namespace testing {

class ResendPauses {
public:
    ResendPauses(std::chrono::milliseconds first, std::chrono::milliseconds last) {
        ActionKeys::instance().setResendPauses(first, last);
    }
    ~ResendPauses() {
        ActionKeys::instance().clear();
        ActionKeys::instance().setResendPauses(ActionKeys::defaultFirstPause,
                                               ActionKeys::defaultLastPause);
    }
    ResendPauses(const ResendPauses&) = delete;
    ResendPauses& operator=(const ResendPauses&) = delete;
};

} // namespace testing
