#pragma once

// Push messaging. This platform has none: every operation logs or returns at once.

#include <QCoro/QCoroTask>

class PushService {
public:
    static PushService& instance();

    QCoro::Task<> init();
    QCoro::Task<> initFirebase();
    QCoro::Task<> unregister();

private:
    PushService() = default;
};
