// Trading on the desktop chart against the stand-in back end: position, pending-order and alert
// lines from the polled lists, their drags and commits, the pending edits with Save and Revert,
// the position menu and edit dialog, orders and alerts from the order menu, and execution of a
// pending order at market. The chart is a bare widget with fixed coordinates; the market is held
// still so that prices are known.

#include "app/action_board.h"
#include "chart/chart_settings.h"
#include "providers/chart_order_intent.h"
#include "providers/desktop_alerts.h"
#include "providers/desktop_selected_account.h"
#include "providers/desktop_trading_streams.h"
#include "providers/market_providers.h"
#include "screens/desktop/chart/chart_order_menu.h"
#include "screens/desktop/chart/chart_overlay.h"
#include "screens/desktop/chart/chart_trading_kit.h"
#include "screens/desktop/chart/pending_edits_bar.h"
#include "screens/desktop/chart/pending_order_menu.h"
#include "screens/desktop/chart/position_edit_dialog.h"
#include "screens/desktop/chart/position_menu.h"
#include "screens/desktop/chart/positions_chip.h"
#include "screens/desktop/chart/trade_lines_layer.h"
#include "services/action_keys.h"
#include "services/action_outcome.h"
#include "support/api_helpers.h"
#include "support/dropping_proxy.h"
#include "support/resend_pauses.h"
#include "support/session_fixture.h"
#include "support/short_deadlines.h"
#include "support/suite_registry.h"

#include "shared_state/shared_state_fixture.h"
#include "widgets/snack_bar.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace chart_trading_suite {

using namespace std::chrono_literals;

using namespace chart;
using namespace shared_state_testing;

namespace {

constexpr double kMarket = 1.1; // EURUSD bid while the market is held

// The plot shows 1.09 .. 1.11 on 400 px: y = (1.11 - price) * 20000, one price step 0.2 px.
ChartCoords plotCoords(double minPrice = 1.09, double maxPrice = 1.11) {
    return ChartCoords(QSizeF(872, 426), 0, minPrice, maxPrice, 0, 8);
}

bool near(std::optional<double> value, double expected) {
    return value && std::abs(*value - expected) < 0.000005;
}

} // namespace

class TestChartTrading : public QObject {
    Q_OBJECT

    SharedStateFixture f;
    qint64 account = 0;
    std::unique_ptr<QWidget> canvas;
    TradeLinesLayer* layer = nullptr;
    ChartCoords coords = plotCoords();
    std::optional<double> lastClose = kMarket;
    QStringList messages; // "text" or "!text" for errors
    int repaints = 0;     // the layer asked its chart to lay out and repaint

    ApiService& api() { return ApiService::instance(); }
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

    void makeChart() {
        canvas = std::make_unique<QWidget>();
        canvas->resize(872, 426);
        canvas->show();
        TradeLinesHost host;
        host.symbol = [] { return QStringLiteral("EURUSD"); };
        host.digits = [] { return 5; };
        host.coords = [this] { return std::optional<ChartCoords>(coords); };
        host.lastClose = [this] { return lastClose; };
        host.changed = [this] {
            ++repaints;
            if (layer)
                layer->rebuild();
        };
        layer = new TradeLinesLayer(canvas.get(), host);
        layer->rebuild();
        connect(layer, &TradeLinesLayer::message, this,
                [this](const QString& text, bool error) { messages << (error ? "!" : "") + text; });
    }

    // One poll of the streams on the hand-moved clock, until its answer has been handled.
    void poll() {
        shared_state_testing::AnswerCounter answers("/trades/open");
        f.clock->advance(desktop_streams::pollPeriod);
        (void)QTest::qWaitFor([&] { return answers.count() > 0; }, 5000);
        testing::drainEvents();
    }

    // Polls until the condition holds, each read given time to answer.
    template <class F> bool pollUntil(F condition) {
        for (int i = 0; i < 10 && !condition(); ++i) {
            f.clock->advance(desktop_streams::pollPeriod);
            (void)QTest::qWaitFor(condition, 300);
        }
        return condition();
    }

    QJsonArray positions() { return *testing::await(api().getOpenTradesStrict(account)); }
    QJsonArray orders() { return *testing::await(api().getPendingOrdersStrict(account)); }

    QJsonObject byId(const QJsonArray& list, const QString& id) {
        for (const QJsonValue& v : list) {
            if (records::openTrade::id(v.toObject()) == id)
                return v.toObject();
        }
        return {};
    }

    // The id of the record of `after` that `before` lacks.
    static QString newId(const QJsonArray& before, const QJsonArray& after) {
        QStringList known;
        for (const QJsonValue& v : before)
            known << records::openTrade::id(v.toObject()).value_or(QString());
        for (const QJsonValue& v : after) {
            const QString id = records::openTrade::id(v.toObject()).value_or(QString());
            if (!known.contains(id))
                return id;
        }
        return {};
    }

    QString openPosition(const QString& side, double lots, std::optional<double> sl,
                         std::optional<double> tp) {
        const QJsonArray before = positions();
        testing::await(api().openTrade(account, "EURUSD", side, lots, sl, tp));
        return newId(before, positions());
    }

    QString placeOrder(const QString& side, double lots, double entry, std::optional<double> sl,
                       std::optional<double> tp) {
        const QJsonArray before = orders();
        testing::await(
            api().openTrade(account, "EURUSD", side, lots, sl, tp, entry, QString("LIMIT")));
        return newId(before, orders());
    }

    std::optional<TradeLine> lineOf(const QList<TradeLine>& lines, const QString& id,
                                    TradeLineKind kind) {
        for (const TradeLine& l : lines) {
            if (l.tradeId == id && l.kind == kind)
                return l;
        }
        return std::nullopt;
    }
    std::optional<double> tradeLinePrice(const QString& id, TradeLineKind kind) {
        const auto l = lineOf(layer->tradeLines(), id, kind);
        return l ? std::optional<double>(l->price) : std::nullopt;
    }
    std::optional<double> pendingLinePrice(const QString& id, TradeLineKind kind) {
        const auto l = lineOf(layer->pendingLines(), id, kind);
        return l ? std::optional<double>(l->price) : std::nullopt;
    }

    double y(double price) const { return coords.priceToY(price); }
    int tradesTrigger() { return f.scope->read(desktopTradesRefreshTrigger); }
    int pendingsTrigger() { return f.scope->read(desktopPendingsRefreshTrigger); }

    // A drag from one price to another along x 300.
    void drag(bool (TradeLinesLayer::*start)(QPointF), double from, double to) {
        QVERIFY((layer->*start)(QPointF(300, y(from))));
        layer->updateDrag(QPointF(300, (y(from) + y(to)) / 2));
        layer->updateDrag(QPointF(300, y(to)));
    }

    // Every visible widget of a dialog keeps `margin` px from its panel's edges.
    static bool keepsOffThePanelEdges(QWidget* dialog, int margin) {
        ChartOverlay* overlay = ChartOverlay::of(dialog);
        if (!overlay)
            return false;
        const QRect inner = overlay->panelRect().adjusted(margin, margin, -margin, -margin);
        bool ok = true;
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            const QRect r(w->mapTo(overlay, QPoint(0, 0)), w->size());
            if (!inner.contains(r)) {
                qWarning() << w->metaObject()->className() << w->objectName() << r << "outside"
                           << inner;
                ok = false;
            }
        }
        return ok;
    }

    QList<ChartAlert> alertsOnServer() {
        return desktop_alerts::fromRecords(*testing::await(api().getAlerts(f.userId())));
    }

private slots:
    void initTestCase() { QVERIFY(f.start(131)); }
    void init() {
        f.freshRun();
        QVERIFY(f.signIn());
        f.sim->freeze(true);
        f.sim->setPrice("EURUSD", kMarket);
        account = f.accountId("DEMO");
        QVERIFY(account > 0);
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        coords = plotCoords();
        lastClose = kMarket;
        messages.clear();
        makeChart();
    }
    void cleanup() {
        layer = nullptr;
        canvas.reset();
        testing::drainEvents();
        f.sim->control("POST", "/market", {{"open", true}});
        f.sim->freeze(false);
        f.finish();
    }
    void cleanupTestCase() { f.stop(); }

    // --- Lines, selection, chip ----------------------------------------------------------------

    void positionLinesSelectionAndChip() {
        const QString id = openPosition("BUY", 0.2, 1.095, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::tp), 1.105));
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::sl), 1.095));
        QCOMPARE(lineOf(layer->tradeLines(), id, TradeLineKind::entryBuy)->label,
                 QString("BUY 0.20"));
        QTRY_VERIFY(layer->positionsChip()->isVisible());
        QVERIFY(layer->positionsChip()->text().startsWith("1 pos · 0.20 lots · "));
        QCOMPARE(layer->positionsChip()->geometry().right() + 1, 872 - 82);

        // A position with both levels has no handles; without them, selecting shows two.
        QVERIFY(
            layer->toggleTradeSelectionAt({300, y(*tradeLinePrice(id, TradeLineKind::entryBuy))}));
        QCOMPARE(layer->selectedTradeId(), std::optional<QString>(id));
        QVERIFY(layer->ghostHandles().isEmpty());
        testing::await(api().modifyTrade(id, 0.0, 0.0));
        f.scope->notifier(desktopTradesRefreshTrigger).bump();
        QTRY_COMPARE(layer->ghostHandles().size(), 2);
        QTRY_VERIFY(!tradeLinePrice(id, TradeLineKind::tp));
    }

    // Each chart builds its lines from its own symbol's positions: a change to another symbol's
    // leaves it alone, and a chart that switches symbol shows the new symbol's at once.
    void eachChartFollowsItsOwnSymbolsPositions() {
        const QString euro = openPosition("BUY", 0.1, std::nullopt, std::nullopt);
        const QJsonArray before = positions();
        testing::await(api().openTrade(account, "XAUUSD", "SELL", 0.3, std::nullopt, std::nullopt));
        const QString gold = newId(before, positions());
        QVERIFY(!euro.isEmpty() && !gold.isEmpty());

        QWidget otherCanvas;
        otherCanvas.resize(872, 426);
        QString otherSymbol = "XAUUSD";
        int otherChanges = 0;
        TradeLinesHost host;
        host.symbol = [&otherSymbol] { return otherSymbol; };
        host.digits = [] { return 2; };
        host.coords = [] { return std::optional<ChartCoords>(plotCoords(1, 5000)); };
        host.lastClose = [] { return std::optional<double>(2000); };
        TradeLinesLayer* other = nullptr;
        host.changed = [&other, &otherChanges] {
            ++otherChanges;
            if (other)
                other->rebuild();
        };
        other = new TradeLinesLayer(&otherCanvas, host);
        const auto ids = [](const QList<TradeLine>& lines) {
            QSet<QString> out;
            for (const TradeLine& l : lines)
                out.insert(l.tradeId.value_or(QString()));
            return out;
        };
        QVERIFY(pollUntil([&] {
            layer->rebuild();
            other->rebuild();
            return ids(layer->tradeLines()) == QSet<QString>{euro} &&
                   ids(other->tradeLines()) == QSet<QString>{gold};
        }));
        QCOMPARE(other->positions().count, 1);

        // A new level of the euro position: the gold chart is not asked to repaint.
        const int changesBefore = otherChanges;
        testing::await(api().modifyTrade(euro, 1.09, std::nullopt));
        QVERIFY(pollUntil([&] { return tradeLinePrice(euro, TradeLineKind::sl).has_value(); }));
        QCOMPARE(otherChanges, changesBefore);

        otherSymbol = "EURUSD";
        other->rebuild();
        QCOMPARE(ids(other->tradeLines()), QSet<QString>{euro});
        QVERIFY(lineOf(other->tradeLines(), euro, TradeLineKind::sl).has_value());
        QCOMPARE(other->positions().count, 1);
        QCOMPARE(other->positions().lots, 0.1);
    }

    // A poll whose list moved only in what no line shows (the price and with it the profit)
    // leaves the chart's frame alone and updates the chip; one that moved a level repaints.
    void onlyWhatTheLinesShowRepaintsTheChart() {
        const QString id = openPosition("BUY", 0.2, 1.095, std::nullopt);
        testing::await(
            api().openTrade(account, "EURUSD", "BUY", 0.1, 0.0, 0.0, 1.098, QString("LIMIT")));
        QVERIFY(pollUntil([&] {
            return tradeLinePrice(id, TradeLineKind::sl).has_value() &&
                   layer->pendingLines().size() == 1;
        }));
        QTRY_VERIFY(layer->positionsChip()->isVisible());
        const QString chipBefore = layer->positionsChip()->text();
        const QList<TradeLine> linesBefore = layer->tradeLines();

        int before = repaints;
        f.sim->setPrice("EURUSD", kMarket + 0.002);
        poll();
        QVERIFY(pollUntil([&] { return layer->positionsChip()->text() != chipBefore; }));
        QCOMPARE(repaints, before);
        QVERIFY(layer->positionsChip()->text().startsWith("1 pos · 0.20 lots · +$"));
        layer->rebuild();
        QCOMPARE(layer->tradeLines(), linesBefore);

        before = repaints;
        testing::await(api().modifyTrade(id, 1.094, std::nullopt));
        QVERIFY(pollUntil([&] { return near(tradeLinePrice(id, TradeLineKind::sl), 1.094); }));
        QVERIFY(repaints > before);
    }

    // --- Take-profit, stop-loss and ghost drags --------------------------------------------------

    void takeProfitDragCommitsAtOnce() {
        const QString id = openPosition("BUY", 0.2, 1.095, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::tp).has_value(); }));
        const int trigger = tradesTrigger();

        drag(&TradeLinesLayer::startTradeLineDrag, 1.105, 1.107);
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::tp), 1.107)); // follows the pointer
        testing::await(layer->endDrag());

        // The take-profit where it was dropped, the stop-loss sent unchanged.
        const QJsonObject body =
            parse(f.sim->lastRequest("/trades/modify")["body"].toString()).toObject();
        QVERIFY2(near(::json::numberOf(body, {"tp"}), 1.107), qPrintable(compact(body)));
        QVERIFY(near(::json::numberOf(body, {"sl"}), 1.095));
        QVERIFY(near(records::openTrade::tp(byId(positions(), id)), 1.107));
        QCOMPARE(tradesTrigger(), trigger + 1);
        QCOMPARE(lastMessage(), QString("TP updated to 1.10700"));
        QTRY_VERIFY(near(tradeLinePrice(id, TradeLineKind::tp), 1.107));
        poll();
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::tp), 1.107));
    }

    void dragsSendPricesAtTheSymbolsDecimals() {
        const QString id = openPosition("BUY", 0.2, 1.095, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::sl).has_value(); }));
        // The pointer ends between two price steps: 1.0932935 lies under it.
        QVERIFY(layer->startTradeLineDrag(QPointF(300, y(1.095))));
        layer->updateDrag(QPointF(300, y(1.0933) + 0.13));
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::sl), 1.09329));
        testing::await(layer->endDrag());
        const QString raw = f.sim->lastRequest("/trades/modify")["body"].toString();
        QVERIFY2(raw.contains("\"sl\":1.09329,") || raw.contains("\"sl\":1.09329}"),
                 qPrintable(raw));
        QCOMPARE(::json::numberOf(parse(raw).toObject(), {"sl"}), std::optional<double>(1.09329));
        QCOMPARE(lastMessage(), QString("SL updated to 1.09329"));
    }

    void levelDragsThatSendNothing() {
        const QString id = openPosition("BUY", 0.2, std::nullopt, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::tp).has_value(); }));
        f.sim->control("POST", "/requests/clear");

        // Dropped where it started.
        QVERIFY(layer->startTradeLineDrag({300, y(1.105)}));
        testing::await(layer->endDrag());
        // Dropped at or below 0 on a plot that reaches below 0: back with a message.
        coords = plotCoords(-0.5, 1.5);
        layer->rebuild();
        QVERIFY(layer->startTradeLineDrag({300, y(1.105)}));
        layer->updateDrag({300, 420});
        testing::await(layer->endDrag());
        QCOMPARE(messages, QStringList{"!TP must be above 0"});
        QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::tp), 1.105));
        QVERIFY(!layer->isDragging());
    }

    void refusedLevelReturnsToTheServersValue() {
        const QString id = openPosition("BUY", 0.2, 1.095, std::nullopt);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::sl).has_value(); }));
        const int trigger = tradesTrigger();
        // A buy's stop-loss above the market is refused by the back end.
        drag(&TradeLinesLayer::startTradeLineDrag, 1.095, 1.105);
        testing::await(layer->endDrag());
        QCOMPARE(messages, QStringList{"!Invalid stop loss"});
        QCOMPARE(tradesTrigger(), trigger + 1);
        QTRY_VERIFY(near(tradeLinePrice(id, TradeLineKind::sl), 1.095));
    }

    void ghostHandleCreatesTheMissingLevel() {
        const QString id = openPosition("SELL", 0.1, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return tradeLinePrice(id, TradeLineKind::entrySell).has_value(); }));
        const double entry = *tradeLinePrice(id, TradeLineKind::entrySell);
        QVERIFY(layer->toggleTradeSelectionAt({300, y(entry)}));
        QCOMPARE(layer->ghostHandles().size(), 2);
        // A sell's take-profit handle sits below the entry line.
        const GhostHandle tp = layer->ghostHandles().first();
        QVERIFY(tp.kind == GhostKind::tp && !tp.above);
        const QPointF handle = ghostHandleCenter(tp, coords);
        QVERIFY(layer->startGhostDrag(handle));
        QVERIFY(layer->ghostHandles().isEmpty());
        layer->updateDrag({handle.x(), y(1.096)});
        QVERIFY(near(tradeLinePrice(id, TradeLineKind::tp), 1.096));
        testing::await(layer->endDrag());

        const QJsonObject body =
            parse(f.sim->lastRequest("/trades/modify")["body"].toString()).toObject();
        QVERIFY2(!body.contains("sl"), qPrintable(compact(body)));
        QVERIFY(near(records::openTrade::tp(byId(positions(), id)), 1.096));
        QCOMPARE(lastMessage(), QString("TP set at 1.09600"));
        QTRY_COMPARE(layer->ghostHandles().size(), 1); // the stop-loss handle stays
    }

    void secondChangeOfAPositionWaitsForTheFirst() {
        const QString id = openPosition("BUY", 0.2, 1.095, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::tp).has_value(); }));
        // The first change is held back; the stop-loss is dragged meanwhile.
        const qint64 held = f.sim->hold("/trades/modify", {}, 1);
        drag(&TradeLinesLayer::startTradeLineDrag, 1.105, 1.108);
        auto first = layer->endDrag();
        QVERIFY(f.sim->waitUntilHeld(held));
        drag(&TradeLinesLayer::startTradeLineDrag, 1.095, 1.093);
        auto second = layer->endDrag();
        QCOMPARE(f.sim->release(held), 1);
        QVERIFY(testing::await(std::move(second)));
        QVERIFY(testing::await(std::move(first)));
        // The stop-loss change went second and kept the new take-profit.
        const QJsonObject last =
            parse(f.sim->lastRequest("/trades/modify")["body"].toString()).toObject();
        QVERIFY(near(::json::numberOf(last, {"sl"}), 1.093));
        QVERIFY2(near(::json::numberOf(last, {"tp"}), 1.108), qPrintable(compact(last)));
        const QJsonObject position = byId(positions(), id);
        QVERIFY(near(records::openTrade::tp(position), 1.108));
        QVERIFY(near(records::openTrade::sl(position), 1.093));
    }

    // --- Pending orders
    // ----------------------------------------------------------------------------

    void pendingDragSaveAndRevert() {
        const QString id = placeOrder("BUY", 0.1, 1.095, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return pendingLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        QCOMPARE(lineOf(layer->pendingLines(), id, TradeLineKind::entryBuy)->label,
                 QString("BUY LIMIT 0.10"));
        f.sim->control("POST", "/requests/clear");

        // A drag only records an edit; the bar shows it.
        drag(&TradeLinesLayer::startPendingDrag, 1.095, 1.094);
        testing::await(layer->endDrag());
        QCOMPARE(layer->pendingEdits().size(), 1);
        QVERIFY(near(pendingLinePrice(id, TradeLineKind::entryBuy), 1.094));
        QVERIFY(layer->pendingEditsBar()->isVisible());
        QCOMPARE(layer->pendingEditsBar()->text(), QString("1 pending order modified"));
        QVERIFY(f.sim->lastRequest("/trades/modify-pending").isEmpty());

        // Revert puts the order's own price back.
        QTest::mouseClick(layer->pendingEditsBar()->revertButton(), Qt::LeftButton);
        QVERIFY(layer->pendingEdits().isEmpty());
        QVERIFY(!layer->pendingEditsBar()->isVisible());
        QVERIFY(near(pendingLinePrice(id, TradeLineKind::entryBuy), 1.095));

        // Save sends it and refreshes the orders.
        drag(&TradeLinesLayer::startPendingDrag, 1.095, 1.094);
        testing::await(layer->endDrag());
        const int trigger = pendingsTrigger();
        testing::await(layer->savePendings());
        QVERIFY(near(records::pendingOrder::entryPrice(byId(orders(), id)), 1.094));
        QCOMPARE(pendingsTrigger(), trigger + 1);
        QCOMPARE(lastMessage(), QString("Saved 1 pending order"));
        QVERIFY(layer->pendingEdits().isEmpty());
        QTRY_VERIFY(near(pendingLinePrice(id, TradeLineKind::entryBuy), 1.094));
    }

    void failedSaveKeepsWhatWasNotAccepted() {
        const QString a = placeOrder("BUY", 0.1, 1.095, std::nullopt, std::nullopt);
        const QString b = placeOrder("BUY", 0.1, 1.092, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return pendingLinePrice(b, TradeLineKind::entryBuy).has_value(); }));
        drag(&TradeLinesLayer::startPendingDrag, 1.095, 1.094);
        testing::await(layer->endDrag());
        drag(&TradeLinesLayer::startPendingDrag, 1.092, 1.091);
        testing::await(layer->endDrag());
        QCOMPARE(layer->pendingEditsBar()->text(), QString("2 pending orders modified"));

        // The first is accepted, the second refused; the second is dragged again while the
        // save is held back.
        RequestCounter counter(*f.sim, "/trades/modify-pending");
        counter.delay(1);
        counter.answer(400, R"({"status":"error","error":"Invalid entry price"})");
        counter.arm();
        const qint64 held = f.sim->hold("/trades/modify-pending");
        auto save = layer->savePendings();
        QVERIFY(layer->pendingEdits().isEmpty());
        QVERIFY(f.sim->waitUntilHeld(held));
        drag(&TradeLinesLayer::startPendingDrag, 1.092, 1.0905);
        testing::await(layer->endDrag());
        QVERIFY(f.sim->release(held) >= 1);
        QVERIFY(testing::await(std::move(save)));

        QCOMPARE(lastMessage(), QString("!Save failed: Invalid entry price"));
        QVERIFY(near(records::pendingOrder::entryPrice(byId(orders(), a)), 1.094));
        QCOMPARE(layer->pendingEdits().size(), 1);
        QVERIFY(near(layer->pendingEdits().find(b)->entry, 1.0905));
        QTRY_COMPARE(layer->pendingEditsBar()->text(), QString("1 pending order modified"));
    }

    void pendingMenuCancelsRevertsAndExecutes() {
        const QString a = placeOrder("BUY", 0.1, 1.095, 1.09, std::nullopt);
        const QString b = placeOrder("SELL", 0.3, 1.105, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return pendingLinePrice(b, TradeLineKind::entrySell).has_value(); }));

        // "Revert unsaved changes" only for an order with an edit, and only its edit.
        drag(&TradeLinesLayer::startPendingDrag, 1.095, 1.094);
        testing::await(layer->endDrag());
        drag(&TradeLinesLayer::startPendingDrag, 1.105, 1.106);
        testing::await(layer->endDrag());
        QPointer<trading::ChartPopupMenu> menu = showPendingContextMenu(*layer, {10, 10}, a);
        QVERIFY(menu->choice("revert"));
        menu->choice("revert")->trigger();
        QCOMPARE(layer->pendingEdits().size(), 1);
        QVERIFY(layer->pendingEdits().find(b));

        // Execute: asks, then cancels the order and opens the position.
        const QJsonArray before = positions();
        menu = showPendingContextMenu(*layer, {10, 10}, a);
        menu->choice("execute")->trigger();
        auto* dialog = canvas->window()->findChild<ExecuteConfirmDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->message(),
                 QString("This cancels the pending order and opens a new BUY trade at current "
                         "market price."));
        QCOMPARE(dialog->levelsText(), QString("SL: 1.09000"));
        QVERIFY(keepsOffThePanelEdges(dialog, 20));
        QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(), QString("BUY EURUSD 0.10 lots opened"));
        QVERIFY(byId(orders(), a).isEmpty());
        const QJsonObject opened = byId(positions(), newId(before, positions()));
        QCOMPARE(records::openTrade::volume(opened), std::optional<double>(0.1));
        QVERIFY(near(records::openTrade::sl(opened), 1.09));

        // Cancel from the menu: at once, and the order's edit goes with it.
        menu = showPendingContextMenu(*layer, {10, 10}, b);
        QVERIFY(menu->choice("revert"));
        menu->choice("cancel")->trigger();
        QTRY_COMPARE(lastMessage(), QString("Pending order cancelled"));
        QVERIFY(byId(orders(), b).isEmpty());
        QVERIFY(layer->pendingEdits().isEmpty());
    }

    void executionFailures() {
        const QString id = placeOrder("BUY", 0.1, 1.095, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return pendingLinePrice(id, TradeLineKind::entryBuy).has_value(); }));

        // Without a selected account nothing is asked or sent.
        f.scope->notifier(desktopSelectedAccountProvider).set(0);
        QVERIFY(!executePendingNow(*layer, id));
        QCOMPARE(lastMessage(), QString("!Invalid order data"));
        f.scope->notifier(desktopSelectedAccountProvider).set(account);
        QVERIFY(!executePendingNow(*layer, "999999"));
        QCOMPARE(lastMessage(), QString("!Pending order not found"));
        QVERIFY(!byId(orders(), id).isEmpty());

        // The cancel goes through, the market open does not: both facts are told.
        QTRY_VERIFY(!layer->pendings().isEmpty());
        f.sim->control("POST", "/market", {{"symbol", "EURUSD"}, {"open", false}});
        const int trigger = pendingsTrigger();
        const QJsonArray before = positions();
        auto* dialog = executePendingNow(*layer, id);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(),
                     QString("!Pending cancelled but market open failed: Market closed"));
        QCOMPARE(pendingsTrigger(), trigger + 1);
        QVERIFY(byId(orders(), id).isEmpty());
        QCOMPARE(positions().size(), before.size());
    }

    // "Execute Now" whose cancel is answered only after its deadline: no trade goes out on top
    // of a pending order that may still stand, and when a copy of the cancel learns that it was
    // done, the window says so and that no trade was opened. While the feed is silent the menu
    // sends nothing.
    void executeNowWaitsForItsCancel() {
        const testing::ResendPauses pauses(150ms, 300ms, 4000ms);
        QWidget boardWindow;
        auto* column = new QVBoxLayout(&boardWindow);
        auto* space = new QWidget;
        column->addWidget(space);
        column->addStretch();
        auto* board = new ActionBoard(space, &boardWindow);
        boardWindow.resize(900, 200);
        boardWindow.show();

        const QString id = placeOrder("BUY", 0.1, 1.095, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return pendingLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        QTRY_VERIFY(!layer->pendings().isEmpty());
        const qsizetype before = positions().size();
        ClientTimeouts shortLimit = ApiService::mainTimeouts;
        shortLimit.actionTotal = 300ms;
        api().mainClient().setTimeouts(shortLimit);
        const auto restore =
            qScopeGuard([this] { api().mainClient().setTimeouts(ApiService::mainTimeouts); });
        const qint64 cancels = f.sim->hold("/trades/cancel", "POST");
        auto* dialog = executePendingNow(*layer, id);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(cancels, 2));
        api().mainClient().setTimeouts(ApiService::mainTimeouts);
        QVERIFY(f.sim->release(cancels) >= 2);
        const auto said = [&](const QString& part) {
            for (const QString& text : board->texts()) {
                if (text.contains(part))
                    return text;
            }
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!said("Done: Execute Now: cancel pending order #" + id).isEmpty(),
                                 8000);
        QVERIFY2(said("Done: Execute Now").endsWith(" — no trade was opened"),
                 qPrintable(said("Done: Execute Now")));
        QVERIFY(byId(orders(), id).isEmpty());
        QCOMPARE(positions().size(), before);
        QTRY_COMPARE(lastMessage(), QString("Pending order cancelled — no trade was opened"));

        // A silent feed: the menu's choices say why they are off and send nothing.
        const QString other = placeOrder("SELL", 0.2, 1.105, std::nullopt, std::nullopt);
        QVERIFY(pollUntil(
            [&] { return pendingLinePrice(other, TradeLineKind::entrySell).has_value(); }));
        auto& health = f.scope->notifier(feedHealthProvider);
        health.answered();
        for (int i = 0; i < 5; ++i)
            health.polled();
        QVERIFY(f.scope->read(feedHealthProvider).stale);
        QPointer<trading::ChartPopupMenu> menu = showPendingContextMenu(*layer, {10, 10}, other);
        QVERIFY(menu->choice("execute") && menu->choice("cancel"));
        QCOMPARE(menu->choice("execute")->text(), market::noConnectionText());
        QVERIFY(!menu->choice("execute")->isEnabled());
        QVERIFY(!menu->choice("cancel")->isEnabled());
        menu->close();
        QCOMPARE(byId(orders(), other).isEmpty(), false);
    }

    void anOrderWhoseAnswerIsLostIsReadBackAtOnce() {
        const QString id = placeOrder("BUY", 0.1, 1.095, std::nullopt, std::nullopt);
        QVERIFY(
            pollUntil([&] { return pendingLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        QTRY_VERIFY(!layer->pendings().isEmpty());
        const qsizetype before = positions().size();
        // The order's answer is lost twice (Qt's own resend included): the order is in, the
        // window was not told so.
        testing::DroppingProxy proxy(f.sim->port());
        testing::useBaseUrl(proxy.baseUrl(), f.sim->apiKey());
        const auto restore = qScopeGuard([this] { testing::useBackend(*f.sim); });
        proxy.dropAnswers("/api/trades/open", 2);
        const int trades = tradesTrigger();
        auto* dialog = executePendingNow(*layer, id);
        QVERIFY(dialog);
        QTest::mouseClick(dialog->executeButton(), Qt::LeftButton);
        // Not a failure: the result is not known, and the positions are read again at once,
        // showing the one order that was made.
        QTRY_VERIFY(messages.contains(outcome::noAnswer("positions")));
        QVERIFY(tradesTrigger() > trades);
        QCOMPARE(positions().size(), before + 1);
    }

    // --- Position menu and dialog
    // -------------------------------------------------------------------

    void positionMenuPartialAndFullClose() {
        const QString id = openPosition("BUY", 0.2, std::nullopt, std::nullopt);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        QPointer<trading::ChartPopupMenu> menu = showTradeContextMenu(*layer, {10, 10}, id);
        QVERIFY(menu);
        QCOMPARE(menu->headerText(), QString("BUY EURUSD 0.20"));
        menu->choice("edit")->trigger();
        auto* dialog = canvas->window()->findChild<PositionEditDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->marketText(), QString("1.10000"));
        QCOMPARE(dialog->tpHint(), QString("Must be ABOVE market 1.10000"));
        QVERIFY(keepsOffThePanelEdges(dialog, 20));

        // Half of 0.20 from the 50% chip.
        QTest::mouseClick(dialog->partialToggle(), Qt::LeftButton);
        QVERIFY(dialog->isPartialOpen());
        QTest::mouseClick(dialog->chip(50), Qt::LeftButton);
        QCOMPARE(dialog->lotsField()->text(), QString("0.10"));
        QVERIFY(dialog->isChipMarked(50) && !dialog->isChipMarked(25));
        QCOMPARE(dialog->closeButton()->text(), QString("CLOSE 0.10 LOTS"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(), QString("Closed 0.10 lots"));
        QCOMPARE(records::openTrade::volume(byId(positions(), id)), std::optional<double>(0.1));
        QTRY_VERIFY(!canvas->window()->findChild<PositionEditDialog*>());

        // "Close trade" closes the rest at once.
        QTRY_VERIFY(layer->tradesData().has_value());
        menu = showTradeContextMenu(*layer, {10, 10}, id);
        QVERIFY(menu);
        menu->choice("close")->trigger();
        QTRY_COMPARE(lastMessage(), QString("Trade closed"));
        QVERIFY(byId(positions(), id).isEmpty());
        // A position that is gone has no menu (the stream takes a few empty answers for a
        // hiccup before it delivers the empty list).
        QVERIFY(
            pollUntil([&] { return !lineOf(layer->tradeLines(), id, TradeLineKind::entryBuy); }));
        QVERIFY(!showTradeContextMenu(*layer, {10, 10}, id));
    }

    void closeTradeChosenTwiceSendsOneRequest() {
        const QString id = openPosition("BUY", 0.1, std::nullopt, std::nullopt);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        // Both answers would be held; the second choice comes while the first close is out.
        const qint64 hold =
            f.sim->injectFault({{"path", "/trades/close"}, {"delayMs", 1500}, {"count", 2}});
        QVERIFY(hold > 0);
        for (int press = 0; press < 2; ++press) {
            QPointer<trading::ChartPopupMenu> menu = showTradeContextMenu(*layer, {10, 10}, id);
            QVERIFY(menu);
            menu->choice("close")->trigger();
        }
        QTRY_COMPARE(lastMessage(), QString("Trade closed"));
        QVERIFY(byId(positions(), id).isEmpty());
        // One held answer is left over: only one close reached the back end.
        int left = -1;
        for (const QJsonValue& fault : f.sim->control("GET", "/faults")["faults"].toArray()) {
            if (fault["id"].toInteger() == hold)
                left = fault["count"].toInt();
        }
        QCOMPARE(left, 1);
        f.sim->clearFaults();
    }

    // A close whose answer never comes while the back end stays silent: the chart keeps saying
    // that its result is unknown, above everything else, until the back end answers for the
    // attempt, and then says that the trade was closed.
    void closeLearnedLaterIsReported() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        const QString id = openPosition("BUY", 0.1, std::nullopt, std::nullopt);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::entryBuy).has_value(); }));
        const qint64 held = f.sim->hold("/trades/close", "POST", 100);
        testing::ShortDeadlines deadlines;
        showTradeContextMenu(*layer, {10, 10}, id)->choice("close")->trigger();
        QVERIFY(f.sim->waitUntilHeld(held));
        deadlines.restore();
        const QString unknown = outcome::stillUnknown("Close #" + id);
        QTRY_COMPARE_WITH_TIMEOUT(lastMessage(), unknown, 10000);
        QVERIFY(messages.contains(outcome::noAnswer("positions")));
        QVERIFY(f.sim->waitUntilHeld(held, 2));
        QCOMPARE(lastMessage(), unknown);
        QCOMPARE(SnackBar::current(canvas.get())->message(), unknown);

        QVERIFY(f.sim->release(held) >= 2);
        QTRY_COMPARE_WITH_TIMEOUT(lastMessage(), QString("Trade closed"), 10000);
        // The notice gives way at once rather than standing in front of the outcome.
        QTRY_COMPARE(SnackBar::current(canvas.get())->message(), QString("Trade closed"));
        QCOMPARE(ActionKeys::instance().size(), 0);
        QVERIFY(byId(positions(), id).isEmpty());
    }

    void editDialogSavesOrRefusesLevels() {
        const QString id = openPosition("BUY", 0.2, 1.095, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::tp).has_value(); }));
        showTradeContextMenu(*layer, {10, 10}, id)->choice("edit")->trigger();
        auto* dialog = canvas->window()->findChild<PositionEditDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->tpField()->text(), QString("1.10500"));
        QCOMPARE(dialog->slField()->text(), QString("1.09500"));
        f.sim->control("POST", "/requests/clear");

        // A field that is no price is refused in the dialog as typed, never turned into another
        // price by dropping what it cannot take; nothing is sent.
        for (const char* typed : {"1.1O6", "-5abc1.2.3", "."}) {
            dialog->tpField()->setText(typed);
            QCOMPARE(dialog->tpField()->text(), QString(typed));
            testing::await(dialog->save());
            QCOMPARE(dialog->errorText(), QString("TP is not a valid price"));
        }
        dialog->tpField()->setText("1.06");
        testing::await(dialog->save());
        QCOMPARE(dialog->errorText(), QString("TP must be above market 1.10000 for BUY"));
        QVERIFY(f.sim->lastRequest("/trades/modify").isEmpty());

        // An empty field removes its level; the other is sent as typed.
        dialog->tpField()->clear();
        dialog->slField()->setText("1.0925");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(), QString("Trade updated"));
        const QJsonObject position = byId(positions(), id);
        QVERIFY(near(records::openTrade::sl(position), 1.0925));
        QCOMPARE(records::openTrade::tp(position), std::nullopt);
        QTRY_VERIFY(!canvas->window()->findChild<PositionEditDialog*>());
    }

    // A change whose answer is lost is not reported as failed: the dialog stays with what was
    // typed and says so while the positions are read again. Its retries carry one key; once the
    // back end has told what became of it, saving again is a new change with a new key.
    // A change whose answer does not come while the back end stays silent for it: the dialog
    // keeps what was typed and says that the result is unknown until the attempt's resend is
    // answered, then closes as a saved change does. The same change made again after that is a
    // new action with a new key.
    void editDialogWithoutAnAnswerWaitsForTheReRead() {
        using namespace std::chrono_literals;
        const testing::ResendPauses pauses(200ms, 1s);
        const QString id = openPosition("BUY", 0.2, 1.095, 1.105);
        QVERIFY(pollUntil([&] { return tradeLinePrice(id, TradeLineKind::tp).has_value(); }));
        showTradeContextMenu(*layer, {10, 10}, id)->choice("edit")->trigger();
        QPointer<PositionEditDialog> dialog = canvas->window()->findChild<PositionEditDialog*>();
        QVERIFY(dialog);
        const QString path("/trades/modify");
        const qint64 held = f.sim->hold(path, "POST", 100);
        testing::ShortDeadlines deadlines;
        dialog->slField()->setText("1.0925");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(f.sim->waitUntilHeld(held));
        deadlines.restore();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->errorText(), outcome::stillUnknown("Modify #" + id),
                                  10000);
        QVERIFY(f.sim->waitUntilHeld(held, 2));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->slField()->text(), QString("1.0925"));
        const QString firstKey = lastKeyOn(*f.sim, path);
        QVERIFY(!firstKey.isEmpty());

        QVERIFY(f.sim->release(held) >= 2);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 10000);
        QTRY_COMPARE(lastMessage(), QString("Trade updated"));
        QCOMPARE(ActionKeys::instance().size(), 0);
        QCOMPARE(lastKeyOn(*f.sim, path), firstKey);
        QVERIFY(near(records::openTrade::sl(byId(positions(), id)), 1.0925));

        messages.clear();
        showTradeContextMenu(*layer, {10, 10}, id)->choice("edit")->trigger();
        QTRY_VERIFY(dialog = canvas->window()->findChild<PositionEditDialog*>());
        dialog->slField()->setText("1.0925");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(lastMessage(), QString("Trade updated"));
        QVERIFY(lastKeyOn(*f.sim, path) != firstKey);
        QVERIFY(near(records::openTrade::sl(byId(positions(), id)), 1.0925));
    }

    // --- Orders and alerts from the chart -------------------------------------------------------

    void orderMenuPreparesAPendingOrder() {
        QPointer<trading::ChartPopupMenu> menu = layer->openOrderMenu({10, 10}, {300, y(1.102)});
        QVERIFY(menu);
        QCOMPARE(menu->headerText(), QString("EURUSD @ 1.10200"));
        // Above the market: a buy is a stop order, a sell a limit order.
        QCOMPARE(menu->choice("buy")->text(), QString("Buy Stop at 1.10200"));
        QCOMPARE(menu->choice("sell")->text(), QString("Sell Limit at 1.10200"));
        menu->choice("buy")->trigger();
        const auto intent = f.scope->read(chartOrderIntentProvider);
        QVERIFY(intent);
        QCOMPARE(intent->symbol, QString("EURUSD"));
        QVERIFY(intent->side == ChartOrderSide::buy && intent->mode == ChartOrderMode::stop);
        QVERIFY(near(intent->price, 1.102));

        // Below the plot nothing opens; at a price of 0 or less nothing can be chosen.
        QVERIFY(!layer->openOrderMenu({10, 10}, {300, 401}));
        coords = plotCoords(-0.5, 1.5);
        menu = layer->openOrderMenu({10, 10}, {300, 399});
        QVERIFY(!menu->choice("sell")->isEnabled() && !menu->choice("alert")->isEnabled());
        menu->close();
        // A click on the price axis away from any position line opens it at that height.
        coords = plotCoords();
        QVERIFY(layer->handlePriceAxisTap({850, y(1.101)}, {10, 10}));
        QVERIFY(!layer->handlePriceAxisTap({700, y(1.101)}, {10, 10}));
    }

    void oneClickOrderIsPlacedAtOnce() {
        auto& settings = f.scope->notifier(chartSettingsProvider);
        settings.setOneClick(true);
        const QJsonArray before = orders();
        const int trades = tradesTrigger(), pendings = pendingsTrigger();
        // A buy above the market is a stop order, a sell above it a limit order; the intent for
        // the ticket stays untouched.
        const auto intentPrice = [this] {
            const auto& intent = f.scope->read(chartOrderIntentProvider);
            return intent.has_value() ? intent->price : 0.0;
        };
        const double intentBefore = intentPrice();
        QPointer<trading::ChartPopupMenu> menu =
            layer->openOrderMenu({10, 10}, {300, y(1.102) + 0.07});
        QVERIFY(menu);
        menu->choice("buy")->trigger();
        // While it is on its way, a second order sends nothing and the menu offers none.
        placeOneClickOrder(layer, false, 1.104);
        menu = layer->openOrderMenu({10, 10}, {300, y(1.104)});
        QVERIFY(!menu->choice("buy")->isEnabled() && !menu->choice("sell")->isEnabled());
        QVERIFY(menu->choice("alert")->isEnabled());
        menu->close();
        QTRY_COMPARE(lastMessage(), QString("BUY STOP EURUSD 0.01 @ 1.10200 placed"));
        QCOMPARE(intentPrice(), intentBefore);
        QCOMPARE(tradesTrigger(), trades + 1);
        QCOMPARE(pendingsTrigger(), pendings + 1);
        const QJsonArray after = orders();
        QCOMPARE(after.size(), before.size() + 1);
        const QJsonObject order = byId(after, newId(before, after));
        QVERIFY(near(records::pendingOrder::entryPrice(order), 1.102));
        QVERIFY(!records::pendingOrder::isLimit(order));
        QCOMPARE(chartOrderType(false, 1.104, 1.1), QString("LIMIT"));
        QCOMPARE(chartOrderType(true, 1.09, 1.1), QString("LIMIT"));
        QCOMPARE(chartOrderType(false, 1.09, 1.1), QString("STOP"));
        settings.setOneClick(false);
    }

    // A one-click order whose answer is lost: no failure is claimed and the orders are read
    // again. Once the back end has told what became of it, the same order pressed again is a
    // new order and is placed.
    void oneClickOrderWithoutAnAnswerIsCheckedNotFailed() {
        f.scope->notifier(chartSettingsProvider).setOneClick(true);
        const auto oneClickOff =
            qScopeGuard([this] { f.scope->notifier(chartSettingsProvider).setOneClick(false); });
        const QJsonArray before = orders();
        testing::DroppingProxy proxy(f.sim->port());
        testing::useBaseUrl(proxy.baseUrl(), f.sim->apiKey());
        const auto restore = qScopeGuard([this] { testing::useBackend(*f.sim); });
        proxy.dropAnswers("/api/trades/open", 2);
        layer->openOrderMenu({10, 10}, {300, y(1.102) + 0.07})->choice("buy")->trigger();
        const QString placed("BUY STOP EURUSD 0.01 @ 1.10200 placed");
        QTRY_VERIFY(messages.contains(outcome::noAnswer("positions")));
        QTRY_VERIFY(!oneClickOrderInFlight(layer));
        QCOMPARE(orders().size(), before.size() + 1);
        // The attempt's resend (at once when the next read is answered) tells that it was placed.
        QTRY_COMPARE_WITH_TIMEOUT(ActionKeys::instance().size(), 0, 40000);
        QTRY_COMPARE(lastMessage(), placed);

        messages.clear();
        layer->openOrderMenu({10, 10}, {300, y(1.102) + 0.07})->choice("buy")->trigger();
        QTRY_COMPARE(lastMessage(), placed);
        QCOMPARE(orders().size(), before.size() + 2);
    }

    void alertSetMovedAndDeleted() {
        lastClose = 1.1;
        layer->openOrderMenu({10, 10}, {300, y(1.102)})->choice("alert")->trigger();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(lastMessage(), QString("Alert set: EURUSD ABOVE 1.10200"));
        QList<ChartAlert> alerts = alertsOnServer();
        QCOMPARE(alerts.size(), 1);
        QVERIFY(near(alerts[0].price, 1.102));
        QTRY_COMPARE(layer->alertLines().size(), 1);

        // Dragged across the last close: below it now.
        drag(&TradeLinesLayer::startAlertDrag, 1.102, 1.097);
        QVERIFY(near(layer->alertLines()[0].price, 1.097));
        testing::await(layer->endDrag());
        alerts = alertsOnServer();
        QVERIFY(near(alerts[0].price, 1.097));
        QCOMPARE(alerts[0].direction, QString("BELOW"));
        QTRY_COMPARE(layer->alertLines().value(0).direction, QString("BELOW"));

        // Its menu deletes it.
        const auto hits = layer->hitsAt({300, y(1.097)});
        QCOMPARE(hits.size(), 1);
        QVERIFY(hits[0].alert);
        layer->openMenu(hits[0], {10, 10});
        auto* menu = qobject_cast<trading::ChartPopupMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->headerText(), QString("Alert BELOW 1.09700"));
        menu->choice("delete")->trigger();
        QTRY_COMPARE(lastMessage(), QString("Alert deleted"));
        QVERIFY(alertsOnServer().isEmpty());
        QTRY_VERIFY(layer->alertLines().isEmpty());
    }

    void alertNeedsASignedInUser() {
        testing::await(f.scope->notifier(authProvider).logout());
        testing::await(createAlertAt(layer, 1.102));
        QCOMPARE(messages, QStringList{"Sign in to set alerts"});
    }
};

BRENVOX_TEST_MAIN(TestChartTrading)

} // namespace chart_trading_suite

#include "tst_chart_trading.moc"
