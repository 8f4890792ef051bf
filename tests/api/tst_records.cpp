/*
 * Feeds small hand-written JSON records to the readers for positions, pending orders, closed
 * trades, quotes, candles, alerts, accounts, live figures and users, and checks the typed value
 * each one gives back. Every test builds its own objects from literals and shares nothing with the
 * others, so the tests may run in any order. Readers of figures and ids give an empty optional
 * when the record holds nothing usable, while texts such as a side or a currency come back as a
 * default. Together the cases fix which key wins when several are present, which spellings count
 * as numbers, and which figures are treated as if they were not there.
 */
#include "services/records.h"
#include "support/suite_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace records_suite {

namespace {

// An empty object would let all the "is absent" checks below pass for the wrong reason. The
// assertion catches a mistyped literal, which parses to an empty object, in builds that keep
// assertions; a deliberate `{}` would trip it too.
QJsonObject parse(const char* text) {
    const QJsonObject obj = QJsonDocument::fromJson(text).object();
    Q_ASSERT(!obj.isEmpty());
    return obj;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void positionFieldsFollowTheirAlternatives() {
        // None of the main keys is present here, so each value has to come through an alternative:
        // `ticket` for the id, `type` for the side, `size` for the volume. Figures are mixed
        // between JSON numbers and numeric text on purpose, as both must read alike.
        const QJsonObject byTicket = parse(R"({"ticket": 501, "type": "SELL", "size": "0.3",
            "price": "1.2", "swaps": -1.5, "comm": 2, "sl": 0, "tp": "1.1"})");
        // Ids come back as text even when the record holds a number.
        QCOMPARE(records::openTrade::id(byTicket), std::optional<QString>("501"));
        QCOMPARE(records::openTrade::side(byTicket), QString("SELL"));
        QCOMPARE(records::openTrade::volume(byTicket), std::optional<double>(0.3));
        QCOMPARE(records::openTrade::openPrice(byTicket), std::optional<double>(1.2));
        QCOMPARE(records::openTrade::swap(byTicket), std::optional<double>(-1.5));
        QCOMPARE(records::openTrade::commission(byTicket), std::optional<double>(2));
        QVERIFY(!records::openTrade::sl(byTicket)); // 0 means no stop-loss
        QCOMPARE(records::openTrade::tp(byTicket), std::optional<double>(1.1));
        QCOMPARE(records::openTrade::symbol(byTicket), QString("UNKNOWN"));

        // The main key wins over its alternatives; a reader may bring its own order.
        const QJsonObject both =
            parse(R"({"id": "T-1", "_id": "mongo", "ticket": 3, "side": "BUY", "type": "SELL",
                      "volume_lots": 1, "lots": 9})");
        // An id need not be numeric: "T-1" passes through unchanged, ahead of both `_id` and
        // `ticket`.
        QCOMPARE(records::openTrade::id(both), std::optional<QString>("T-1"));
        // The list given by the caller replaces the built-in order: `ticket` is tried first, so 3
        // is read as "3" although `id` is present.
        QCOMPARE(records::openTrade::id(both, {"ticket", "id"}), std::optional<QString>("3"));
        QCOMPARE(records::openTrade::side(both), QString("BUY"));
        QCOMPARE(records::openTrade::volume(both), std::optional<double>(1));

        // An id has no default and stays empty, whereas the side falls back to BUY. A caller that
        // must tell a missing side from a real BUY cannot do so from this reader's result.
        const QJsonObject bare = parse(R"({"symbol": "EURUSD"})");
        QVERIFY(!records::openTrade::id(bare));
        QCOMPARE(records::openTrade::side(bare), QString("BUY"));
        QVERIFY(!records::openTrade::sl(bare));
    }

    // The word is looked for inside the value whatever its case and whatever joins it to the side,
    // with an underscore or a space. Everything else counts as not a limit order, including a
    // record that does not say.
    void pendingKindIsLimitOnlyWhenItSaysSo_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("limit");
        QTest::newRow("LIMIT") << R"({"order_type": "LIMIT"})" << true;
        QTest::newRow("buy_limit lower case") << R"({"order_type": "buy_limit"})" << true;
        QTest::newRow("type alternative") << R"({"type": "SELL LIMIT"})" << true;
        QTest::newRow("STOP") << R"({"order_type": "STOP"})" << false;
        QTest::newRow("none") << R"({"id": 1})" << false;
        // A kind that is not text must give false like a missing one.
        QTest::newRow("number") << R"({"order_type": 3})" << false;
    }
    void pendingKindIsLimitOnlyWhenItSaysSo() {
        QFETCH(QString, record);
        QFETCH(bool, limit);
        QCOMPARE(records::pendingOrder::isLimit(QJsonDocument::fromJson(record.toUtf8()).object()),
                 limit);
    }

    void pendingEntryPriceAlternativesInOrder() {
        // `price` ranks above `open_price`, so 3 is expected and not 4. The place of a key in the
        // text plays no part, as `open_price` is written first here.
        QCOMPARE(records::pendingOrder::entryPrice(parse(R"({"open_price": 4, "price": 3})")),
                 std::optional<double>(3));
        QCOMPARE(records::pendingOrder::entryPrice(parse(R"({"entryPrice": "2.5", "price": 3})")),
                 std::optional<double>(2.5));
    }

    void closedTradeDefaultsAndDesktopProfit() {
        const QJsonObject r = parse(R"({"id": 9, "profit": 12.5})");
        QCOMPARE(records::closedTrade::symbol(r), QString("UNKNOWN"));
        QCOMPARE(records::closedTrade::side(r), QString("BUY"));
        // `profit` is not among the default keys for the result of a closed trade, so 12.5 is
        // ignored until the caller passes the desktop key list, as the next check does.
        QVERIFY(!records::closedTrade::pnl(r));
        QCOMPARE(records::closedTrade::pnl(r, records::keys::closedPnlDesktop),
                 std::optional<double>(12.5));
    }

    void quoteBidFallsBackToPriceThenClose() {
        // The order is bid, then price, then close: with close 3 and price 2 the bid is 2, and
        // close counts only when it stands alone.
        QCOMPARE(records::quote::bid(parse(R"({"close": 3, "price": 2})")),
                 std::optional<double>(2));
        QCOMPARE(records::quote::bid(parse(R"({"close": "3"})")), std::optional<double>(3));
        QCOMPARE(records::quote::bid(parse(R"({"bid": 1.1, "price": 2})")),
                 std::optional<double>(1.1));
        // The ask borrows nothing from the bid: a one-sided quote leaves it empty.
        QVERIFY(!records::quote::ask(parse(R"({"bid": 1.1})")));
    }

    void candleFieldsAcceptNumericText() {
        // Text that is no number ("x" for the low) and a key that is not there (the close) give
        // the same empty result, so one bad field does not spoil the rest of the candle.
        const QJsonObject c =
            parse(R"({"t": "1700000000", "open": "1.0842", "high": 1.09, "low": "x"})");
        QCOMPARE(records::candle::time(c), std::optional<qint64>(1700000000));
        QCOMPARE(records::candle::open(c), std::optional<double>(1.0842));
        QCOMPARE(records::candle::high(c), std::optional<double>(1.09));
        QVERIFY(!records::candle::low(c));
        QVERIFY(!records::candle::close(c));
    }

    // A sender's absurd figures read as absent in every record, like a missing field.
    void figuresBeyondTheirBoundsAreAbsent() {
        // 1e308 is a finite double, so a check for infinity alone would let it through; it takes
        // bounds to refuse it. Prices are refused for being negative as well (-1.1), and text gets
        // the same treatment as numbers ("1e308", "NaN").
        const QJsonObject trade = parse(R"({"volume_lots": 1e308, "open_price": "1e308",
            "current_price": 2e9, "sl": 1e10, "tp": -1.1, "profit": -1e308, "swap": 1e13,
            "commission": "NaN"})");
        QVERIFY(!records::openTrade::volume(trade));
        QVERIFY(!records::openTrade::openPrice(trade));
        QVERIFY(!records::openTrade::currentPrice(trade));
        QVERIFY(!records::openTrade::sl(trade));
        QVERIFY(!records::openTrade::tp(trade));
        QVERIFY(!records::openTrade::profit(trade));
        QVERIFY(!records::openTrade::swap(trade));
        QVERIFY(!records::openTrade::commission(trade));
        // An absurd first key hides no alternative behind it: it is the sender's one answer.
        QVERIFY(!records::pendingOrder::entryPrice(parse(R"({"entry_price": 1e308, "price": 1})")));
        QVERIFY(!records::pendingOrder::volume(parse(R"({"volume_lots": 1000001})")));

        const QJsonObject closed =
            parse(R"({"volume_lots": 1e7, "close_price": 1e308, "pnl": 1e15, "open_price": 1})");
        QVERIFY(!records::closedTrade::volume(closed));
        QVERIFY(!records::closedTrade::closePrice(closed));
        QVERIFY(!records::closedTrade::pnl(closed));
        // Bounds apply field by field: the ordinary open price is still read from a record whose
        // other figures are all refused.
        QCOMPARE(records::closedTrade::openPrice(closed), std::optional<double>(1));

        // The usual fallback from bid to price does not apply to a refused figure: the result is
        // empty, not 1.
        QVERIFY(!records::quote::bid(parse(R"({"bid": 1e308, "price": 1})")));
        QVERIFY(!records::candle::high(parse(R"({"high": "1e308"})")));
        QVERIFY(!records::alert::targetPrice(parse(R"({"target_price": 1e12})")));
        QVERIFY(!records::account::balance(parse(R"({"balance": 1e308})")));

        // The two sides of the limit for money: a balance of 1e12 is still read while an equity of
        // -1e13 is not, so large negative amounts are refused too.
        const QJsonObject live = parse(R"({"balance": 1e12, "equity": -1e13, "margin": 1e308,
            "free_margin": "inf", "margin_level": 250.5})");
        QCOMPARE(records::overview::balance(live), std::optional<double>(1e12));
        QVERIFY(!records::overview::equity(live));
        QVERIFY(!records::overview::margin(live));
        QVERIFY(!records::overview::freeMargin(live));
        QCOMPARE(records::overview::marginLevel(live), std::optional<double>(250.5));
    }

    void alertAccountAndUserRecords() {
        // The id arrives as text and becomes an integer, the symbol is raised to capitals, `price`
        // serves in place of `target_price`, and a record without a direction reads as ABOVE.
        const QJsonObject a = parse(R"({"id": "14", "symbol": "eurusd", "price": 1.2345})");
        QCOMPARE(records::alert::id(a), std::optional<qint64>(14));
        QCOMPARE(records::alert::symbol(a), QString("EURUSD"));
        QCOMPARE(records::alert::targetPrice(a), std::optional<double>(1.2345));
        QCOMPARE(records::alert::direction(a), QString("ABOVE"));

        // Both spellings of the type code are present with different values, so the two checks at
        // the end show which key list was used: the default one finds STANDARD, the feed's finds
        // raw.
        const QJsonObject acc = parse(R"({"id": 7, "account_number": 100234, "type": "wallet",
            "accountTypeCode": "raw", "type_code": "STANDARD", "archived": true,
            "leverage": "500"})");
        QCOMPARE(records::account::number(acc), QString("100234"));
        QVERIFY(records::account::isWallet(acc));
        QVERIFY(records::account::isArchived(acc));
        QVERIFY(!records::account::isStrategy(acc));
        QCOMPARE(records::account::currency(acc), QString("USD"));
        QCOMPARE(records::account::leverage(acc), std::optional<qint64>(500));
        QCOMPARE(records::account::typeCode(acc), QString("STANDARD"));
        QCOMPARE(records::account::typeCode(acc, records::keys::feedAccountTypeCode),
                 QString("raw"));

        const QJsonObject u = parse(R"({"id": "42", "name": "Ann", "email": "a@b.c"})");
        QCOMPARE(records::user::id(u), std::optional<qint64>(42));
        QCOMPARE(records::user::displayName(u), QString("Ann"));
        QCOMPARE(records::user::kycStatus(u), QString("NONE"));
    }
};

BRENVOX_TEST_MAIN(TestRecords)

} // namespace records_suite

#include "tst_records.moc"
