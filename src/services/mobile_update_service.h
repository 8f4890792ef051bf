#pragma once

// The phone update check. Only Android phones get update prompts this way; everywhere else the
// answer is that there is no update.

#include <QCoro/QCoroTask>

class MobileUpdateService {
public:
    static MobileUpdateService& instance();

    static constexpr bool isAndroid = false;

    // True when an update should be offered.
    QCoro::Task<bool> check();

private:
    MobileUpdateService() = default;
};
