#pragma once

// While a case runs, actions whose outcome is unknown go out again after short pauses, so that
// the case learns their outcome fast (or, with long ones, not while it looks). At its end every
// open attempt is forgotten and the terminal's own pauses come back.

#include "services/action_keys.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace testing {

class ResendPauses {
public:
    // `window`: how long after the press copies may go; by default long enough for a few of
    // the pauses, so that long pauses keep an attempt open while the case looks.
    ResendPauses(std::chrono::milliseconds first, std::chrono::milliseconds last,
                 std::optional<std::chrono::milliseconds> window = std::nullopt) {
        ActionKeys::instance().setResendPauses(first, last);
        ActionKeys::instance().setResendWindow(window.value_or(
            std::max<std::chrono::milliseconds>(ActionKeys::defaultWindow, 4 * last)));
    }
    ~ResendPauses() {
        ActionKeys::instance().clear();
        ActionKeys::instance().setResendPauses(ActionKeys::defaultFirstPause,
                                               ActionKeys::defaultLastPause);
        ActionKeys::instance().setResendWindow(ActionKeys::defaultWindow);
    }
    ResendPauses(const ResendPauses&) = delete;
    ResendPauses& operator=(const ResendPauses&) = delete;
};

} // namespace testing
