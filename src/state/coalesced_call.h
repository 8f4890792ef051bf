#pragma once

// A call made once on a later turn of the event loop however often it is asked for before then,
// so that a page several streams change at once rebuilds one time, with all of them in.

#include <QObject>

#include <functional>

namespace state {

class CoalescedCall {
public:
    // The call is dropped when `context` is destroyed before its turn comes.
    CoalescedCall(QObject* context, std::function<void()> call);

    // Asks for the call; while one asked for is still to come, this ask joins it.
    void request();

private:
    QObject* context_;
    std::function<void()> call_;
    bool pending_ = false;
};

} // namespace state
