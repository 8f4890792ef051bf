/*
 * Hands out one shared checker that answers from a compile-time constant, false here.
 */
#include "services/mobile_update_service.h"

MobileUpdateService& MobileUpdateService::instance() {
    static MobileUpdateService service;
    return service;
}

QCoro::Task<bool> MobileUpdateService::check() {
    co_return isAndroid;
}
