/*
 * Hands out one shared object whose operations finish without waiting for anything: the two init
 * calls write a debug line, and unregister() does nothing.
 */
#include "services/push_service.h"

#include <QDebug>

PushService& PushService::instance() {
    static PushService service;
    return service;
}

QCoro::Task<> PushService::init() {
    qDebug().noquote() << "[PUSH] Skipping init (unsupported platform)";
    co_return;
}

QCoro::Task<> PushService::initFirebase() {
    qDebug().noquote()
        << "[PUSH] Skipping Firebase init (unsupported platform — Windows/Linux/Web)";
    co_return;
}

QCoro::Task<> PushService::unregister() {
    co_return;
}
