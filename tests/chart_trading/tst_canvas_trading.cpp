// The trading layers in a live chart canvas against the stand-in, driven by mouse input: a
// position's lines are painted from the polled list, its take-profit is dragged with the mouse
// and sent, secondary presses open the position's menu on its line and the order menu elsewhere,
// and the positions chip shows.

#include "desktop/chart/chart_window_fixture.h"
#include "support/suite_registry.h"

#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/positions_chip.h"

#include <QtTest>

#include <cmath>

namespace canvas_trading_suite {

using namespace chart;
using namespace chart_window_testing;

class TestCanvasTrading : public QObject {
    Q_OBJECT

    ChartWindowFixture f;
    DesktopChartCanvas* canvas = nullptr;
    std::unique_ptr<Host> host;
    ChartViewController controller;
    qint64 account = 0;

    std::optional<TradeLine> stateLine(TradeLineKind kind) {
        for (const TradeLine& l : canvas->state().tradeLines) {
            if (l.kind == kind)
                return l;
        }
        return std::nullopt;
    }

    trading::ChartPopupMenu* popup() {
        return qobject_cast<trading::ChartPopupMenu*>(QApplication::activePopupWidget());
    }

private slots:
    void initTestCase() { QVERIFY(f.startSignedIn(137)); }
    void init() {
        QVERIFY(f.freshSignedIn());
        account = f.accountId("DEMO");
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        DesktopChartCanvas::Params params;
        params.symbol = "EURUSD";
        params.timeframe = TF::m1;
        params.controller = &controller;
        canvas = new DesktopChartCanvas(params);
        host = std::make_unique<Host>(canvas, QSize(872, 426));
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->state().candles.isEmpty(), 10000);
    }
    void cleanup() {
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
        host.reset();
        canvas = nullptr;
        controller = ChartViewController();
        f.sim->freeze(false);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    void positionTradedWithTheMouse() {
        const auto coords = canvas->buildCoords();
        QVERIFY(coords);
        // A take-profit inside the plot on the profit side of the held price.
        const QJsonObject quotes =
            *testing::await(ApiService::instance().getBulkPrices({"EURUSD"}, std::nullopt));
        const double bid = records::quote::bid(quotes["EURUSD"].toObject()).value_or(0);
        const auto grid = [](double p) { return std::round(p * 1e5) / 1e5; };
        const double upper = grid(coords->yToPrice(coords->plotHeight() * 0.25));
        const double lower = grid(coords->yToPrice(coords->plotHeight() * 0.75));
        const bool buy = bid < upper;
        QVERIFY2(buy || bid > lower, qPrintable(QString::number(bid)));
        testing::await(ApiService::instance().openTrade(account, "EURUSD", buy ? "BUY" : "SELL",
                                                        0.1, std::nullopt, buy ? upper : lower));
        f.scope->notifier(desktopTradesRefreshTrigger).bump();
        QTRY_VERIFY_WITH_TIMEOUT(stateLine(TradeLineKind::tp).has_value(), 5000);
        QTRY_VERIFY(canvas->findChild<PositionsChip*>()->isVisible());

        // Dragging the take-profit line 20 px sends the price drawn there.
        const double y = coords->priceToY(stateLine(TradeLineKind::tp)->price);
        const double step = buy ? -20 : 20; // further into profit
        drag(canvas, {300, y}, {300, y + step}, 4);
        const double dropped = coords->yToPrice(std::round(y) + step);
        QTRY_VERIFY_WITH_TIMEOUT(!f.sim->lastRequest("/trades/modify").isEmpty(), 5000);
        const QJsonObject body =
            QJsonDocument::fromJson(
                f.sim->lastRequest("/trades/modify")["body"].toString().toUtf8())
                .object();
        QVERIFY2(std::abs(body["tp"].toDouble() - dropped) <= 0.00001 + 1e-9,
                 qPrintable(QString::number(body["tp"].toDouble(), 'f', 6) + " vs " +
                            QString::number(dropped, 'f', 6)));
        QTRY_VERIFY(std::abs(stateLine(TradeLineKind::tp)->price - dropped) <= 0.00001 + 1e-9);

        // A secondary press on the entry line opens the position's menu.
        const auto entry = stateLine(buy ? TradeLineKind::entryBuy : TradeLineKind::entrySell);
        QVERIFY(entry);
        const double entryY = coords->priceToY(entry->price);
        press(canvas, {300, entryY}, Qt::RightButton);
        release(canvas, {300, entryY}, Qt::RightButton);
        QTRY_VERIFY(popup());
        QCOMPARE(popup()->headerText(), QString(buy ? "BUY EURUSD 0.10" : "SELL EURUSD 0.10"));
        popup()->close();
        QTRY_VERIFY(!popup());

        // Elsewhere, the order menu at the price of the press.
        const double emptyY = buy ? coords->plotHeight() - 5 : 5;
        QTest::qWait(800); // not a repeat of the press above
        press(canvas, {300, emptyY}, Qt::RightButton);
        release(canvas, {300, emptyY}, Qt::RightButton);
        QTRY_VERIFY(popup());
        QVERIFY2(popup()->headerText().startsWith("EURUSD @ "), qPrintable(popup()->headerText()));
    }
};

BRENVOX_TEST_MAIN(TestCanvasTrading)

} // namespace canvas_trading_suite

#include "tst_canvas_trading.moc"
