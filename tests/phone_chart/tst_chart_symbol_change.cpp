// A change of the phone chart's symbol against the stand-in: nothing of the old symbol (its
// candles, its live quote) is drawn, pre-filled or used to judge an alert of the new one.

#include "app/app_theme.h"
#include "providers/market_providers.h"
#include "screens/chart/chart_alerts.h"
#include "screens/chart/chart_menu_drawer.h"
#include "screens/chart/chart_order_sheet.h"
#include "screens/chart/chart_screen.h"
#include "screens/chart/chart_trade_drawer.h"
#include "support/suite_registry.h"
#include "widgets/modal_dialogs.h"

#include "shared_state/shared_state_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>

namespace chart_symbol_change_suite {

using namespace shared_state_testing;
using chart_screen::NewOrderMenu;

namespace {

class SwitchingChart : public ChartScreen {
public:
    using ChartScreen::ChartScreen;
    void quote(const QString& symbol, double bid, double ask) {
        takeQuotes({{symbol, QJsonObject{{"bid", bid}, {"ask", ask}}}});
    }
    const chart_screen::CandleState& series() const { return candles_; }
    const QList<phone_chart::AlertObj>& alerts() const { return trading_.alerts; }
};

} // namespace

class TestChartSymbolChange : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    std::unique_ptr<SwitchingChart> page;

    ui_kit::ConfirmDialog* alertDialog() {
        return page->window()->findChild<ui_kit::ConfirmDialog*>("addAlertDialog");
    }
    // "+" and then "Set alert", as the user opens it.
    QLineEdit* openAlertDialog() {
        QTest::mouseClick(page->tradeDrawer()->newOrderButton(), Qt::LeftButton);
        auto* menu = page->window()->findChild<NewOrderMenu*>();
        if (!menu)
            return nullptr;
        QTest::mouseClick(menu->findChild<QAbstractButton*>("menuSetAlert"), Qt::LeftButton);
        return alertDialog() ? alertDialog()->findChild<QLineEdit*>("alertPriceField") : nullptr;
    }

    static constexpr int passThrough = 1000;
    // The alert creations the stand-in served since the counting fault went in.
    int postsSeen() {
        const QJsonArray faults = f.sim->control("GET", "/faults").toObject()["faults"].toArray();
        for (const QJsonValue& fault : faults) {
            if (fault["path"].toString().endsWith("/app/alerts") && fault["method"] == "POST" &&
                fault["kind"].toString() != "hold")
                return passThrough - int(fault["count"].toInteger());
        }
        return -1;
    }

    // Moves the clock by one feed period and waits until the page has taken that quote.
    bool nextQuote() {
        testing::AnswerCounter feed("/feed/bulk");
        f.clock->advance(market::feedPeriod);
        const bool answered = QTest::qWaitFor([&] { return feed.count() > 0; }, 10000);
        testing::drainEvents();
        return answered;
    }

private slots:
    void initTestCase() {
        AppTheme::instance().apply(AppTheme::darkTheme());
        QVERIFY(f.start(131));
    }
    void init() { f.freshRun(); }
    void cleanup() {
        page.reset();
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void oldPricesGoWithTheOldSymbol() {
        QVERIFY(f.signIn());
        page = std::make_unique<SwitchingChart>("EURUSD");
        page->resize(390, 844);
        page->show();
        QTRY_VERIFY(!page->series().candles.isEmpty());
        page->quote("EURUSD", 1.1, 1.1002);
        QCOMPARE(page->painterInputs().bid, 1.1);

        // Silver's history and quotes are held: until they come the page has nothing to show.
        const qint64 quotes = f.sim->hold("/feed/bulk");
        const qint64 held = f.sim->hold("/charts/XAGUSD");
        page->setSymbol("XAGUSD");
        QVERIFY(f.sim->waitUntilHeld(held));
        testing::drainEvents();
        QVERIFY(page->painterInputs().candles.isEmpty());
        QCOMPARE(page->painterInputs().bid, 0.0);
        QCOMPARE(page->painterInputs().ask, 0.0);
        // A quote of the old symbol arriving late changes nothing.
        page->quote("EURUSD", 1.1001, 1.1003);
        QCOMPARE(page->painterInputs().bid, 0.0);
        QLineEdit* field = openAlertDialog();
        QVERIFY(field);
        QCOMPARE(field->text(), QString());
        // No price of silver yet: no direction can be judged, nothing is sent.
        QVERIFY(f.sim->injectFault({{"path", "/app/alerts"},
                                    {"method", "POST"},
                                    {"delayMs", 1},
                                    {"count", passThrough}}) > 0);
        field->setText("27.00");
        QTest::mouseClick(alertDialog()->actionButton(1), Qt::LeftButton);
        QTRY_VERIFY(!alertDialog());
        testing::drainEvents();
        QCOMPARE(postsSeen(), 0);

        f.sim->release(held);
        QTRY_VERIFY(!page->series().candles.isEmpty());
        // Silver's candles, not the euro's.
        QVERIFY(page->series().candles.last().close > 10);
        page->quote("XAGUSD", 27.5, 27.53);
        QCOMPARE(page->painterInputs().bid, 27.5);
        field = openAlertDialog();
        QVERIFY(field);
        QCOMPARE(field->text().toDouble(), 27.5);
        field->setText("27.00");
        QTest::mouseClick(alertDialog()->actionButton(1), Qt::LeftButton);
        // As stored: the list read after the creation brings it in.
        QTRY_COMPARE(page->alerts().size(), 1);
        QCOMPARE(postsSeen(), 1);
        QCOMPARE(page->alerts()[0].symbol, QString("XAGUSD"));
        QCOMPARE(page->alerts()[0].direction, QString("BELOW"));
        f.sim->release(quotes);
    }

    // The Markets tab lists one category; a chart of a symbol outside it is polled as long as
    // it is open, and a changed symbol with it.
    void aChartOutsideTheListedSymbolsMoves() {
        f.scope->notifier(watchlistSymbolsProvider).set({"EURUSD"});
        f.sim->setPrice("XAGUSD", 27.5);
        page = std::make_unique<SwitchingChart>("XAGUSD");
        page->resize(390, 844);
        page->show();
        const auto polled = [&] {
            return parse(f.sim->lastRequest("/feed/bulk")["body"].toString())
                .toObject()["symbols"]
                .toArray()
                .toVariantList();
        };
        QVERIFY(nextQuote());
        QVERIFY(polled().contains("XAGUSD"));
        QVERIFY(polled().contains("EURUSD"));
        // Priced for the account: about the price set.
        QTRY_VERIFY(std::abs(page->painterInputs().bid - 27.5) < 0.01);

        page->setSymbol("USDCHF");
        QTRY_COMPARE(page->symbol(), QString("USDCHF"));
        QVERIFY(nextQuote());
        QVERIFY(polled().contains("USDCHF"));
        QVERIFY(!polled().contains("XAGUSD"));
    }
};

BRENVOX_TEST_MAIN(TestChartSymbolChange)

} // namespace chart_symbol_change_suite

#include "tst_chart_symbol_change.moc"
