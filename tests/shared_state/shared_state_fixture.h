#pragma once

// The common ground of the shared-state suites: the stand-in back end, a signed-in user in a
// fresh provider scope, a clock the test moves by hand, a count of the requests one path of the
// stand-in has served and of the answers the terminal has received.

#include "platform/backend_settings.h"
#include "platform/preferences.h"
#include "platform/secure_storage.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/records.h"
#include "state/poll_clock.h"
#include "support/answer_counter.h"
#include "support/sim_backend.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace shared_state_testing {

// JSON written with ' for " so that the texts stay readable in the tests.
inline QString J(QString text) {
    return text.replace(QLatin1Char('\''), QLatin1Char('"'));
}
inline QString J(const char* text) {
    return J(QString::fromUtf8(text));
}

inline QJsonValue parse(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

inline QString compact(const QJsonValue& value) {
    return QString::fromUtf8(json::encodeValue(value));
}

// Counts the requests that the stand-in served on one path. Every request on the path has to
// meet a fault: the canned answers given with answer(), and behind them a delay-only fault of
// one millisecond with a large count, added by arm(), which lets the request through. A fault
// is spent by the request that meets it, so the requests seen are the faults spent. Canned
// answers must all be given before arm(): the first matching fault wins.
class RequestCounter {
public:
    RequestCounter(testing::SimBackend& sim, QString path)
        : sim_(sim)
        , path_(std::move(path)) {}

    // The next request (after the answers given before) gets this status and body.
    void answer(int status, const QString& body, int delayMs = 0) {
        QJsonObject fault{{"path", path_}, {"status", status}, {"count", 1}, {"body", body}};
        if (delayMs > 0)
            fault.insert("delayMs", delayMs);
        QVERIFY(sim_.injectFault(fault) > 0);
        ++budget_;
    }
    // The next request is served normally after a delay.
    void delay(int delayMs) {
        QVERIFY(sim_.injectFault({{"path", path_}, {"delayMs", delayMs}, {"count", 1}}) > 0);
        ++budget_;
    }
    void arm() {
        QVERIFY(sim_.injectFault({{"path", path_}, {"delayMs", 1}, {"count", passThrough}}) > 0);
        budget_ += passThrough;
    }

    int seen() {
        qint64 left = 0;
        const QJsonArray faults = sim_.control("GET", "/faults").toObject()["faults"].toArray();
        for (const QJsonValue& f : faults) {
            // A hold counts nothing: its requests are counted by the faults behind it.
            if (f["path"].toString().endsWith(path_) && f["kind"].toString() != "hold")
                left += f["count"].toInteger();
        }
        return int(budget_ - left);
    }

private:
    static constexpr int passThrough = 1000000;
    testing::SimBackend& sim_;
    QString path_;
    qint64 budget_ = 0;
};

// The "Idempotency-Key" of the last request the stand-in saw on a path. The terminal sends an
// action whose outcome is unknown again with its key: requests after the first that carry the
// first one's key are that same attempt, not another press.
inline QString lastKeyOn(testing::SimBackend& sim, const QString& path) {
    return sim.lastRequest(path)["headers"].toObject()["idempotency-key"].toString();
}

using testing::AnswerCounter;

// One stand-in for the whole suite; each case gets a fresh scope, stores and clock.
class SharedStateFixture {
public:
    std::unique_ptr<testing::SimBackend> sim;
    std::unique_ptr<state::ProviderScope> scope;
    std::unique_ptr<state::ManualPollClock> clock;
    QJsonObject user; // "id", "email", "password", "token", "user", "accounts" (wallet first)

    bool start(quint64 seed) {
        QStandardPaths::setTestModeEnabled(true);
        sim = std::make_unique<testing::SimBackend>(seed);
        if (!sim->isRunning())
            return false;
        const QString root = QStringLiteral("http://127.0.0.1:%1").arg(sim->port());
        platform::BackendSettings::setCurrent(platform::BackendSettings{
            sim->baseUrl(), sim->apiKey(), root + "/win/latest.json", {}, root + "/site"});
        return true;
    }

    // A new run of the program on a hand-moved clock, signed out.
    void freshRun() {
        scope.reset();
        platform::Preferences::resetInstance();
        platform::Preferences::instance().clear();
        platform::SecureStorage::installInMemory();
        sim->clearFaults();
        sim->control("POST", "/requests/clear");
        ApiService::instance().clearToken();
        clock = std::make_unique<state::ManualPollClock>();
        state::PollClock::setCurrent(clock.get());
        scope = std::make_unique<state::ProviderScope>();
        scope->read(authProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!scope->read(authProvider).isInitializing, 5000);
    }

    // Signs a new funded user in through the session.
    bool signIn() {
        user = sim->createUser();
        const bool ok = testing::await(scope->notifier(authProvider)
                                           .loginWithEmail(user["email"].toString(),
                                                           user["password"].toString()))
                            .value_or(false);
        return ok && scope->read(authProvider).hasSession();
    }

    qint64 userId() const { return records::user::id(user).value_or(0); }

    // The id of the user's trading account of one type code ("STANDARD", "RAW", "DEMO").
    qint64 accountId(const QString& typeCode) const {
        for (const QJsonValue& a : user["accounts"].toArray()) {
            if (a["type_code"].toString() == typeCode)
                return records::account::id(a.toObject()).value_or(0);
        }
        return 0;
    }

    void finish() {
        scope.reset();
        state::PollClock::setCurrent(nullptr);
        clock.reset();
    }

    void stop() {
        finish();
        ApiService::instance().clearToken();
        platform::BackendSettings::setCurrent(std::nullopt);
        sim.reset();
    }
};

} // namespace shared_state_testing
