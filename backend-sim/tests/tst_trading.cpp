// Fills, margin, profit, swaps, triggers and refusals of the simulated trading book, on a
// frozen market whose prices the tests set.

#include "api_error.h"
#include "broker.h"
#include "support/suite_registry.h"

#include <QTest>

#include <memory>

using namespace sim;

namespace {

// Wednesday 2024-05-15 12:00:00 UTC
constexpr qint64 kNow = 1715774400000;
constexpr qint64 kSecond = 1000;
constexpr qint64 kDay = 86400 * kSecond;

int idx(const char* s) {
    return instrumentIndex(QString::fromLatin1(s));
}

struct Desk {
    std::unique_ptr<Broker> broker = std::make_unique<Broker>(1, kNow);
    qint64 user = broker->demoUserId();
    qint64 standard = 0, raw = 0, demo = 0, wallet = 0;
    qint64 now = kNow;

    Desk() {
        for (const Account* a : broker->trading.accountsOf(user)) {
            if (a->kind == AccountKind::standard)
                standard = a->id;
            else if (a->kind == AccountKind::raw)
                raw = a->id;
            else if (a->kind == AccountKind::demo)
                demo = a->id;
            else
                wallet = a->id;
        }
        broker->market.setFrozen(true, Market::tickOf(now));
        price("EURUSD", 1.10000);
        price("USDJPY", 150.000);
        price("GBPUSD", 1.25000);
        price("XAUUSD", 2000.00);
        price("BTCUSD", 60000.00);
        price("UK100", 8000.00);
    }

    void price(const char* symbol, double bid) {
        broker->market.setBid(idx(symbol), bid, Market::tickOf(now));
    }
    void step(qint64 ms = kSecond) {
        now += ms;
        broker->evaluate(now);
    }
    QJsonObject open(qint64 account, const char* symbol, const char* side, double lots,
                     std::optional<double> sl = {}, std::optional<double> tp = {},
                     const char* type = "", std::optional<double> entry = {}) {
        OrderRequest r;
        r.accountId = account;
        r.symbol = QString::fromLatin1(symbol);
        r.side = QString::fromLatin1(side);
        r.orderType = QString::fromLatin1(type);
        r.lots = lots;
        r.sl = sl;
        r.tp = tp;
        r.entryPrice = entry;
        return broker->trading.open(user, r, now);
    }
    QJsonObject overview(qint64 account) { return broker->trading.overview(user, account, now); }
    QJsonArray positions(qint64 account) {
        return broker->trading.openPositions(user, account, now);
    }
    QJsonArray history(qint64 account) { return broker->trading.history(user, account); }
};

QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const ApiError& e) {
        return QString::number(e.status()) + QLatin1Char(' ') + e.message();
    }
    return QStringLiteral("accepted");
}

} // namespace

class TestTrading : public QObject {
    Q_OBJECT

private slots:
    void marketOrdersFillAtAskOrBidAndFollowThePrice() {
        Desk d;
        const QJsonObject buy = d.open(d.standard, "EURUSD", "BUY", 0.10);
        const QJsonObject sell = d.open(d.standard, "EURUSD", "SELL", 0.10);
        QCOMPARE(buy.value("open_price").toDouble(), 1.10012);
        QCOMPARE(sell.value("open_price").toDouble(), 1.10000);
        QCOMPARE(buy.value("profit").toDouble(), -1.2); // the spread
        d.price("EURUSD", 1.10100);
        d.step();
        const QJsonArray open = d.positions(d.standard);
        QCOMPARE(open.size(), 2);
        QCOMPARE(open[0].toObject().value("profit").toDouble(), 8.8);   // (1.101 - 1.10012) * 10000
        QCOMPARE(open[1].toObject().value("profit").toDouble(), -11.2); // (1.1 - 1.10112) * 10000
        QCOMPARE(open[0].toObject().value("current_price").toDouble(), 1.101);
    }

    void rawAccountsGetTheTightSpreadAndPayCommission() {
        Desk d;
        const QJsonObject p = d.open(d.raw, "EURUSD", "BUY", 1.0);
        QCOMPARE(p.value("open_price").toDouble(), 1.10001);
        QCOMPARE(p.value("commission").toDouble(), -6.0);
        QCOMPARE(d.overview(d.raw).value("balance").toDouble(), 9994.0);
    }

    void profitIsConvertedToDollars() {
        Desk d;
        d.open(d.standard, "USDJPY", "BUY", 1.0); // at 150.014
        d.price("USDJPY", 151.014);
        d.step();
        const double profit = d.positions(d.standard)[0].toObject().value("profit").toDouble();
        QCOMPARE(profit, std::round(1.0 * 100000 / 151.014 * 100) / 100); // 662.19
    }

    void marginIsNotionalOverLeverageInDollars_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<double>("lots");
        QTest::addColumn<double>("margin");
        QTest::newRow("EURUSD: 100000 x 1.10012 / 200") << "EURUSD" << 1.0 << 550.06;
        QTest::newRow("USDJPY: 150.014 yen a dollar, at 150") << "USDJPY" << 1.0 << 500.05;
        QTest::newRow("XAUUSD: 100 oz x 2000.30") << "XAUUSD" << 0.5 << 500.08;
        QTest::newRow("BTCUSD capped at 1:20") << "BTCUSD" << 0.1 << 300.18;
        QTest::newRow("UK100 in pounds at 1:100") << "UK100" << 1.0 << 100.02;
    }

    void marginIsNotionalOverLeverageInDollars() {
        QFETCH(QString, symbol);
        QFETCH(double, lots);
        QFETCH(double, margin);
        Desk d;
        const QJsonObject p = d.open(d.standard, symbol.toLatin1().constData(), "BUY", lots);
        QCOMPARE(p.value("margin").toDouble(), margin);
        const QJsonObject o = d.overview(d.standard);
        QCOMPARE(o.value("margin").toDouble(), margin);
        const double equity = o.value("equity").toDouble();
        QVERIFY(std::fabs(o.value("free_margin").toDouble() - (equity - margin)) < 0.011);
        QVERIFY(std::fabs(o.value("margin_level").toDouble() - equity / margin * 100) < 0.5);
    }

    void refusals_data() {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("side");
        QTest::addColumn<double>("lots");
        QTest::addColumn<double>("sl");
        QTest::addColumn<double>("tp");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("entry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no volume")
            << "EURUSD"
            << "BUY" << 0.0 << 0.0 << 0.0 << "" << 0.0 << "400 Invalid volume";
        QTest::newRow("below the minimum")
            << "EURUSD"
            << "BUY" << 0.001 << 0.0 << 0.0 << "" << 0.0 << "400 Invalid volume";
        QTest::newRow("off the lot step")
            << "EURUSD"
            << "BUY" << 0.015 << 0.0 << 0.0 << "" << 0.0 << "400 Invalid volume";
        QTest::newRow("above the maximum")
            << "EURUSD"
            << "BUY" << 101.0 << 0.0 << 0.0 << "" << 0.0 << "400 Invalid volume";
        QTest::newRow("unknown symbol")
            << "EURXXX"
            << "BUY" << 0.1 << 0.0 << 0.0 << "" << 0.0 << "400 Unknown symbol";
        QTest::newRow("empty side") << "EURUSD"
                                    << "" << 0.1 << 0.0 << 0.0 << "" << 0.0 << "400 Invalid side";
        QTest::newRow("buy stop above the bid")
            << "EURUSD"
            << "BUY" << 0.1 << 1.1005 << 0.0 << "" << 0.0 << "400 Invalid stop loss";
        QTest::newRow("sell take-profit above the ask")
            << "EURUSD"
            << "SELL" << 0.1 << 0.0 << 1.2 << "" << 0.0 << "400 Invalid take profit";
        QTest::newRow("too big for the balance")
            << "EURUSD"
            << "BUY" << 40.0 << 0.0 << 0.0 << "" << 0.0 << "422 Insufficient margin";
        QTest::newRow("buy limit above the ask")
            << "EURUSD"
            << "BUY" << 0.1 << 0.0 << 0.0 << "LIMIT" << 1.2 << "400 Invalid entry price";
        QTest::newRow("sell stop above the bid")
            << "EURUSD"
            << "SELL" << 0.1 << 0.0 << 0.0 << "STOP" << 1.2 << "400 Invalid entry price";
        QTest::newRow("pending without entry")
            << "EURUSD"
            << "BUY" << 0.1 << 0.0 << 0.0 << "STOP" << 0.0 << "400 Invalid entry price";
        QTest::newRow("unknown order type")
            << "EURUSD"
            << "BUY" << 0.1 << 0.0 << 0.0 << "OCO" << 0.0 << "400 Invalid order type";
    }

    void refusals() {
        QFETCH(QString, symbol);
        QFETCH(QString, side);
        QFETCH(double, lots);
        QFETCH(double, sl);
        QFETCH(double, tp);
        QFETCH(QString, type);
        QFETCH(double, entry);
        QFETCH(QString, expected);
        Desk d;
        const QString got = refusal([&] {
            d.open(d.standard, symbol.toLatin1().constData(), side.toLatin1().constData(), lots, sl,
                   tp, type.toLatin1().constData(),
                   entry > 0 ? std::optional<double>(entry) : std::nullopt);
        });
        QCOMPARE(got, expected);
        QCOMPARE(d.positions(d.standard).size(), 0);
        QCOMPARE(d.overview(d.standard).value("balance").toDouble(), 10000.0);
    }

    void accountStateRefusals() {
        Desk d;
        d.broker->market.setOpen(idx("EURUSD"), false);
        QCOMPARE(refusal([&] { d.open(d.standard, "EURUSD", "BUY", 0.1); }),
                 QString("422 Market closed"));
        QCOMPARE(refusal([&] { d.open(d.standard, "GBPUSD", "BUY", 0.1); }), QString("accepted"));
        d.broker->trading.account(d.demo)->archived = true;
        QCOMPARE(refusal([&] { d.open(d.demo, "GBPUSD", "BUY", 0.1); }),
                 QString("422 Account is archived"));
        QCOMPARE(refusal([&] { d.open(d.wallet, "GBPUSD", "BUY", 0.1); }),
                 QString("400 Trading is not available on a wallet account"));
    }

    void pendingOrdersFillWhenCrossed_data() {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("entry");
        QTest::addColumn<double>("notYet"); // a bid that must not fill it
        QTest::addColumn<double>("crossing");
        QTest::addColumn<double>("fill");
        QTest::newRow("buy limit fills at the ask")
            << "BUY"
            << "LIMIT" << 1.09900 << 1.09890 << 1.09880 << 1.09892;
        QTest::newRow("buy stop") << "BUY"
                                  << "STOP" << 1.10100 << 1.10080 << 1.10095 << 1.10107;
        QTest::newRow("sell limit fills at the bid")
            << "SELL"
            << "LIMIT" << 1.10100 << 1.10099 << 1.10105 << 1.10105;
        QTest::newRow("sell stop") << "SELL"
                                   << "STOP" << 1.09900 << 1.09901 << 1.09850 << 1.09850;
    }

    void pendingOrdersFillWhenCrossed() {
        QFETCH(QString, side);
        QFETCH(QString, type);
        QFETCH(double, entry);
        QFETCH(double, notYet);
        QFETCH(double, crossing);
        QFETCH(double, fill);
        Desk d;
        const QJsonObject order = d.open(d.standard, "EURUSD", side.toLatin1().constData(), 0.2, {},
                                         {}, type.toLatin1().constData(), entry);
        QCOMPARE(order.value("order_type").toString(), type);
        d.price("EURUSD", notYet);
        d.step();
        QCOMPARE(d.positions(d.standard).size(), 0);
        QCOMPARE(d.broker->trading.pendingOrders(d.user, d.standard, d.now).size(), 1);
        d.price("EURUSD", crossing);
        d.step();
        QCOMPARE(d.broker->trading.pendingOrders(d.user, d.standard, d.now).size(), 0);
        const QJsonArray open = d.positions(d.standard);
        QCOMPARE(open.size(), 1);
        const QJsonObject p = open[0].toObject();
        QCOMPARE(p.value("id"), order.value("id")); // the ticket carries over
        QCOMPARE(p.value("open_price").toDouble(), fill);
        QCOMPARE(p.value("volume_lots").toDouble(), 0.2);
    }

    void stopLossAndTakeProfitClosePositions() {
        Desk d;
        d.open(d.standard, "EURUSD", "BUY", 1.0, 1.09500, 1.10500);
        d.open(d.standard, "EURUSD", "SELL", 1.0, 1.10500, 1.09500);
        d.price("EURUSD", 1.10600); // buy's TP and sell's SL (ask 1.10612)
        d.step();
        QCOMPARE(d.positions(d.standard).size(), 0);
        const QJsonArray h = d.history(d.standard);
        QCOMPARE(h.size(), 2);
        QSet<QString> reasons;
        double pnl = 0;
        for (const QJsonValue& v : h) {
            reasons.insert(v.toObject().value("close_reason").toString());
            pnl += v.toObject().value("pnl").toDouble();
        }
        QCOMPARE(reasons, QSet<QString>({"sl", "tp"}));
        // buy: (1.106 - 1.10012) * 100000 = 588; sell: (1.1 - 1.10612) * 100000 = -612
        QCOMPARE(pnl, -24.0);
        QCOMPARE(d.overview(d.standard).value("balance").toDouble(), 9976.0);
    }

    void triggersSeeAPriceThatCameAndWentBetweenReads() {
        Desk d;
        d.open(d.standard, "EURUSD", "BUY", 0.1, 1.09000);
        const qint64 t0 = Market::tickOf(d.now);
        d.broker->market.setBid(idx("EURUSD"), 1.08000, t0 + 2);
        d.broker->market.setBid(idx("EURUSD"), 1.10000, t0 + 3);
        d.step(2 * kSecond);
        QCOMPARE(d.positions(d.standard).size(), 0);
        const QJsonObject closed = d.history(d.standard)[0].toObject();
        QCOMPARE(closed.value("close_reason").toString(), QString("sl"));
        QCOMPARE(closed.value("close_price").toDouble(), 1.08);
    }

    void partialCloseSplitsThePosition() {
        Desk d;
        const qint64 id = d.open(d.raw, "EURUSD", "BUY", 0.30).value("id").toInteger();
        QCOMPARE(refusal([&] { d.broker->trading.partialClose(d.user, id, 0.35, d.now); }),
                 QString("400 Invalid volume"));
        QCOMPARE(refusal([&] { d.broker->trading.partialClose(d.user, id, 0.0, d.now); }),
                 QString("400 Invalid volume"));
        QCOMPARE(refusal([&] { d.broker->trading.partialClose(d.user, id, 0.295, d.now); }),
                 QString("400 Invalid volume"));
        d.price("EURUSD", 1.10101);
        const QJsonObject part = d.broker->trading.partialClose(d.user, id, 0.10, d.now);
        QCOMPARE(part.value("volume_lots").toDouble(), 0.1);
        QCOMPARE(part.value("remaining_volume").toDouble(), 0.2);
        QCOMPARE(part.value("pnl").toDouble(), 10.0);        // (1.10101 - 1.10001) * 10000
        QCOMPARE(part.value("commission").toDouble(), -0.6); // its share of the -1.80 paid
        const QJsonObject rest = d.positions(d.raw)[0].toObject();
        QCOMPARE(rest.value("volume_lots").toDouble(), 0.2);
        QCOMPARE(rest.value("commission").toDouble(), -1.2);
        // Closing the rest by volume closes the position.
        d.broker->trading.partialClose(d.user, id, 0.2, d.now);
        QCOMPARE(d.positions(d.raw).size(), 0);
        QCOMPARE(d.history(d.raw).size(), 2);
        QCOMPARE(d.overview(d.raw).value("balance").toDouble(), 10000 - 1.8 + 30.0);
    }

    void modifySetsAndRemovesLevels() {
        Desk d;
        const qint64 id = d.open(d.standard, "EURUSD", "BUY", 0.1).value("id").toInteger();
        auto& t = d.broker->trading;
        QCOMPARE(t.modify(d.user, id, 1.09, {}, d.now).value("sl").toDouble(), 1.09);
        QCOMPARE(t.modify(d.user, id, {}, 1.12, d.now).value("sl").toDouble(), 1.09);
        QCOMPARE(t.modify(d.user, id, 0.0, {}, d.now).value("sl").toDouble(), 0.0);
        QCOMPARE(t.modify(d.user, id, {}, {}, d.now).value("tp").toDouble(), 1.12);
        QCOMPARE(refusal([&] { t.modify(d.user, id, {}, 1.05, d.now); }),
                 QString("400 Invalid take profit"));

        const qint64 order = d.open(d.standard, "EURUSD", "SELL", 0.1, {}, {}, "LIMIT", 1.105)
                                 .value("id")
                                 .toInteger();
        const QJsonObject moved = t.modifyPending(d.user, order, 1.107, 1.11, {}, d.now);
        QCOMPARE(moved.value("entry_price").toDouble(), 1.107);
        QCOMPARE(moved.value("sl").toDouble(), 1.11);
        QCOMPARE(refusal([&] { t.modifyPending(d.user, order, 1.09, {}, {}, d.now); }),
                 QString("400 Invalid entry price"));
        QCOMPARE(refusal([&] { t.modifyPending(d.user, order, {}, 1.10, {}, d.now); }),
                 QString("400 Invalid stop loss"));
        t.cancel(d.user, order);
        QCOMPARE(t.pendingOrders(d.user, d.standard, d.now).size(), 0);
        QCOMPARE(refusal([&] { t.cancel(d.user, order); }), QString("404 Order not found"));
    }

    void swapIsChargedPerRollover_data() {
        QTest::addColumn<qint64>("opened");
        QTest::addColumn<qint64>("held");
        QTest::addColumn<double>("swap");
        const qint64 wed = kNow; // Wednesday noon
        QTest::newRow("same day") << wed << 6 * 3600 * kSecond << 0.0;
        QTest::newRow("Wednesday night counts three") << wed << kDay << -21.9;
        QTest::newRow("Tuesday to Thursday") << wed - kDay << 2 * kDay << -29.2;
        QTest::newRow("the weekend is free") << wed + 2 * kDay << 3 * kDay << -7.3;
    }

    void swapIsChargedPerRollover() {
        QFETCH(qint64, opened);
        QFETCH(qint64, held);
        QFETCH(double, swap);
        Desk d;
        d.now = opened;
        d.broker->market.setBid(idx("EURUSD"), 1.1, Market::tickOf(d.now));
        d.open(d.standard, "EURUSD", "BUY", 1.0);
        d.step(held);
        QCOMPARE(d.positions(d.standard)[0].toObject().value("swap").toDouble(), swap);
    }

    void stopOutClosesTheWorstPosition() {
        Desk d;
        d.broker->trading.account(d.standard)->balance = 1000;
        d.open(d.standard, "EURUSD", "BUY", 1.0);  // margin about 550
        d.open(d.standard, "GBPUSD", "SELL", 0.1); // margin 62.5
        d.price("EURUSD", 1.09350); // loss of 662: equity about 340, level about 55 %
        d.step();
        QCOMPARE(d.positions(d.standard).size(), 2);
        d.price("EURUSD", 1.09300); // level below 50 %
        d.step();
        const QJsonArray left = d.positions(d.standard);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].toObject().value("symbol").toString(), QString("GBPUSD"));
        QCOMPARE(d.history(d.standard)[0].toObject().value("close_reason").toString(),
                 QString("stop_out"));
    }

    void anotherUsersTicketsAndAccountsAreRefused() {
        Desk d;
        NewUser other;
        other.email = "other@brenvox.test";
        other.password = "secret-password";
        const qint64 stranger = d.broker->createUser(other, true, d.now).id;
        const qint64 id = d.open(d.standard, "EURUSD", "BUY", 0.1).value("id").toInteger();
        auto& t = d.broker->trading;
        QCOMPARE(refusal([&] { t.close(stranger, id, d.now); }), QString("404 Trade not found"));
        QCOMPARE(refusal([&] { t.modify(stranger, id, 1.0, {}, d.now); }),
                 QString("404 Trade not found"));
        QCOMPARE(refusal([&] { t.openPositions(stranger, d.standard, d.now); }),
                 QString("403 Forbidden"));
        QCOMPARE(refusal([&] { t.overview(stranger, d.standard, d.now); }),
                 QString("403 Forbidden"));
        QCOMPARE(refusal([&] { t.openPositions(d.user, 999999, d.now); }),
                 QString("404 Account not found"));
        OrderRequest r;
        r.accountId = d.standard;
        r.symbol = "EURUSD";
        r.side = "BUY";
        r.lots = 0.1;
        QCOMPARE(refusal([&] { t.open(stranger, r, d.now); }), QString("403 Forbidden"));
        QCOMPARE(d.positions(d.standard).size(), 1);
    }
};

BRENVOX_TEST_GUILESS_MAIN(TestTrading)
#include "tst_trading.moc"
