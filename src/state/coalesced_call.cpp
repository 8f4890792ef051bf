/*
 * Posts one queued call for a burst of requests; the pending flag drops before the call runs, so a
 * request made inside it queues another.
 */
#include "state/coalesced_call.h"

#include <QMetaObject>

namespace state {

CoalescedCall::CoalescedCall(QObject* context, std::function<void()> call)
    : context_(context)
    , call_(std::move(call)) {}

void CoalescedCall::request() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        context_,
        [this] {
            pending_ = false;
            call_();
        },
        Qt::QueuedConnection);
}

} // namespace state
