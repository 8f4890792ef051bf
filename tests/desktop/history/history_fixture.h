#pragma once

// The ground of the desktop history suites: a fixed time zone, the records of the acceptance
// example, and (from the shared-state suites) the stand-in back end with a signed-in user, a
// hand-moved poll clock and a window to show the screen in.

#include "app/app_theme.h"
#include "providers/desktop_selected_account.h"
#include "shared_state/shared_state_fixture.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace history_testing {

// Two hours ahead of UTC all year (POSIX writes the offset the other way round).
inline bool fixTimeZone() {
    qputenv("TZ", "UTC-2");
    tzset();
    return true;
}

inline constexpr const char* acceptanceJson =
    R"([{"id":7,"symbol":"USDJPY","side":"sell","volume_lots":0.5,"open_price":151.2344,)"
    R"("close_price":150.9,"open_time":"2024-03-05T10:00:00Z","close_time":"2024-03-05T14:07:09Z",)"
    R"("pnl":110.5,"swap":-1.25,"commission":3},{"id":"A1","symbol":"EURUSD","side":"BUY",)"
    R"("volume_lots":"0.1","open_price":1.1,"close_price":1.105,"open_time":"2024-03-04T09:00:00Z",)"
    R"("close_time":"2024-03-04T10:00:00Z","profit":50}])";

// A JSON list, written with ' for " where that reads better.
inline QJsonArray tradeList(QString json) {
    return QJsonDocument::fromJson(json.replace(QLatin1Char('\''), QLatin1Char('"')).toUtf8())
        .array();
}

// The pointer moves to `pos` over `w` (sent directly: QTest skips a move to where it was).
inline void hover(QWidget* w, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A top-level window of a fixed size holding one widget.
struct Host {
    Host(QWidget* content, QSize size) {
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        window->resize(size);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    std::unique_ptr<QWidget> window;
};

class HistoryFixture : public shared_state_testing::SharedStateFixture {
public:
    bool startSignedIn(quint64 seed) {
        if (!start(seed))
            return false;
        AppTheme::installStyle();
        return true;
    }

    // A fresh run, signed in, with the user's standard account selected (or none).
    bool freshSignedIn(bool select = true) {
        freshRun();
        sim->freeze(true);
        if (!signIn())
            return false;
        if (select)
            selectAccount();
        return true;
    }

    void selectAccount() {
        scope->notifier(desktopSelectedAccountProvider).set(accountId("STANDARD"));
    }

    // Every history read answers this list (until the faults are cleared).
    void serveHistory(const QJsonArray& list) {
        const QString body =
            QString::fromUtf8(QJsonDocument(QJsonObject{{"status", "ok"}, {"data", list}})
                                  .toJson(QJsonDocument::Compact));
        QVERIFY(sim->injectFault({{"path", "/trades/history"}, {"status", 200}, {"body", body}}) >
                0);
    }

    // One poll period of the history.
    void pollTick() { clock->advance(std::chrono::seconds(5)); }
};

} // namespace history_testing
