#pragma once

// The ground of the markets-tab suites: the stand-in back end with a signed-in user, a fresh
// provider scope and inbox, a hand-moved poll clock, and the tab shown at phone size.

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "providers/selected_account.h"
#include "screens/markets/markets_header.h"
#include "screens/markets/quote_row.h"
#include "screens/markets/watchlist_screen.h"
#include "services/notification_service.h"
#include "shared_state/shared_state_fixture.h"
#include "widgets/page_view.h"

#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace markets_testing {

using namespace shared_state_testing;

inline constexpr QSize phoneSize{390, 844};

class MarketsFixture : public SharedStateFixture {
public:
    std::unique_ptr<QWidget> window;
    WatchlistScreen* screen = nullptr;
    QStringList tapped; // the symbols the tab handed to its tap callback

    bool startSuite(quint64 seed) {
        if (!start(seed))
            return false;
        AppTheme::installStyle();
        return true;
    }

    // A new run of the program, signed in, with a hand-moved clock and still prices; nothing
    // selected unless the start-up seed says otherwise.
    bool freshSignedIn(qint64 seed = 0) {
        initialSelectedAccountId = seed;
        NotificationService::resetInstance();
        freshRun();
        sim->freeze(true);
        return signIn();
    }

    // The tab in a phone-sized window.
    void show(Qt::LayoutDirection direction = Qt::LeftToRight) {
        tapped.clear();
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(direction);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        screen = new WatchlistScreen([this](const QString& s) { tapped << s; });
        column->addWidget(screen);
        window->resize(phoneSize);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }

    void close() {
        window.reset();
        screen = nullptr;
        testing::drainEvents();
    }

    void teardown() {
        close();
        finish();
        NotificationService::resetInstance();
    }

    QJsonObject lastFeedRequest() {
        return parse(sim->lastRequest("/feed/bulk")["body"].toString()).toObject();
    }

    // A poll already under way when a test changed something still carries the old request, and
    // a tick while it runs sends nothing: tests waiting for the new request tick on each look.
    QJsonObject feedRequestAfterTick() {
        feedTick();
        return lastFeedRequest();
    }

    // Ticks until the feed's latest request satisfies `wanted`, looking once per tick. A look is
    // never taken twice for one answer (as QTRY_* does after a success): while the accounts are
    // read again the feed may ask once more with the state before them.
    bool feedUntilRequest(const std::function<bool(const QJsonObject&)>& wanted) {
        return QTest::qWaitFor([&] { return wanted(feedRequestAfterTick()); }, 15000);
    }

    static QStringList feedSymbols(const QJsonObject& body) {
        QStringList symbols;
        for (const QJsonValue& s : body["symbols"].toArray())
            symbols << s.toString();
        return symbols;
    }

    QStringList lastFeedSymbols() { return feedSymbols(lastFeedRequest()); }

    QStringList published() { return scope->read(watchlistSymbolsProvider); }

    // One feed period on the clock, and time for its answer to arrive.
    void feedTick() { clock->advance(market::feedPeriod); }

    void tapChip(int index) {
        auto* strip = screen->strip();
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->chipRect(index).center());
    }

    // The user's account of a type code ("STANDARD", "RAW", "DEMO") as the back end has it.
    QJsonObject account(const QString& typeCode) const {
        for (const QJsonValue& a : user["accounts"].toArray()) {
            if (a["type_code"].toString() == typeCode)
                return a.toObject();
        }
        return {};
    }

    void changeAccount(const QString& typeCode, QJsonObject change) {
        change.insert("accountId", accountId(typeCode));
        QVERIFY(sim->control("POST", "/account", change).isObject());
    }
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget)
        : QObject(widget) {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace markets_testing
