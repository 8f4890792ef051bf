#pragma once

// Helpers shared by the test suites.

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QTest>

#include <exception>
#include <optional>

namespace testing {

// Where the picture suites write their PNG files: $BRENVOX_GALLERY_DIR, else a folder under the
// temporary one.
inline QString galleryDir() {
    QString dir = qEnvironmentVariable("BRENVOX_GALLERY_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("brenvox-gallery"));
    QDir().mkpath(dir);
    return dir;
}

// Runs the event loop until the task finishes or the time limit passes. Returns the result, or
// rethrows the task's exception; fails the test (returns nullopt) on time-out.
template <class T> std::optional<T> await(QCoro::Task<T> task, int timeoutMs = 15000) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto t = runner();
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (error)
        std::rethrow_exception(error);
    return result;
}

inline bool await(QCoro::Task<> task, int timeoutMs = 15000) {
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto t = runner();
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (error)
        std::rethrow_exception(error);
    return done;
}

// Lets queued work (end-of-turn rebuilds, disposal checks) run.
inline void drainEvents(int rounds = 3) {
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

} // namespace testing
